// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "offscreencanvas_p.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Easel {

// Zeroed memory for canvas images: calloc takes fresh pages from the system already zeroed, so a
// new block costs no clearing pass.
struct CanvasBlock
{
    explicit CanvasBlock(qsizetype bytes)
        : data(static_cast<uchar *>(std::calloc(size_t(bytes), 1))), capacity(data ? bytes : 0)
    { }
    ~CanvasBlock() { std::free(data); }

    CanvasBlock(const CanvasBlock &) = delete;
    CanvasBlock &operator=(const CanvasBlock &) = delete;

    uchar *const data;
    const qsizetype capacity;
    // How many leading bytes may not be zero: those of draws that could not clear them.
    qsizetype dirtyBytes = 0;
};

namespace {

// Only the application's thread uses the kept block, so it needs no lock.
struct KeptCanvas
{
    std::shared_ptr<CanvasBlock> block;
    bool leased = false;
    // Counts leases, so that the idle check can tell whether any came since the last one.
    quint64 uses = 0;
    quint64 usesAtLastCheck = 0;
    bool checkPending = false;
};

KeptCanvas &kept()
{
    static KeptCanvas canvas;
    return canvas;
}

void checkIdle()
{
    KeptCanvas &canvas = kept();
    canvas.checkPending = false;
    if (canvas.uses == canvas.usesAtLastCheck && !canvas.leased) {
        canvas.block.reset();
        return;
    }
    canvas.usesAtLastCheck = canvas.uses;
    canvas.checkPending = true;
    QTimer::singleShot(OffscreenCanvas::canvasIdleMilliseconds, &checkIdle);
}

bool onApplicationThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

// The image's hold on the block: every copy of the image shares it, and the last one to go lets
// the block go.
void releaseBlock(void *hold)
{
    delete static_cast<std::shared_ptr<CanvasBlock> *>(hold);
}

} // namespace

OffscreenCanvas::OffscreenCanvas(const QSize &size)
{
    if (size.isEmpty())
        return;
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const qint64 bytes = qint64(bytesPerLine) * size.height();
    // The kept block is only ever touched on the application's thread, so that is asked first.
    if (bytes <= canvasBound && onApplicationThread() && !kept().leased)
        takeKeptBlock(size, qsizetype(bytes));
    if (m_block)
        return;
    m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (!m_image.isNull())
        m_image.fill(Qt::transparent);
}

void OffscreenCanvas::takeKeptBlock(const QSize &size, qsizetype bytes)
{
    KeptCanvas &canvas = kept();
    // A block that a lasting copy of an earlier image still shows is left to that copy.
    if (canvas.block && (canvas.block->capacity < bytes || canvas.block.use_count() > 1))
        canvas.block.reset();
    if (!canvas.block) {
        canvas.block = std::make_shared<CanvasBlock>(bytes);
        if (!canvas.block->data) {
            canvas.block.reset();
            return;
        }
    }
    CanvasBlock &block = *canvas.block;
    if (block.dirtyBytes > 0)
        std::memset(block.data, 0, size_t(block.dirtyBytes));
    block.dirtyBytes = 0;
    auto hold = std::make_unique<std::shared_ptr<CanvasBlock>>(canvas.block);
    m_image = QImage(block.data, size.width(), size.height(), size.width() * 4,
        QImage::Format_ARGB32_Premultiplied, &releaseBlock, hold.get());
    if (m_image.isNull())
        return; // the image never took the hold, which goes with it
    static_cast<void>(hold.release()); // the image's cleanup owns it now
    m_block = canvas.block;
    m_bytes = bytes;
    canvas.leased = true;
    ++canvas.uses;
    if (!canvas.checkPending) {
        canvas.checkPending = true;
        canvas.usesAtLastCheck = canvas.uses;
        QTimer::singleShot(canvasIdleMilliseconds, &checkIdle);
    }
}

OffscreenCanvas::~OffscreenCanvas()
{
    if (!m_block)
        return;
    if (ownsBlockAlone()) {
        clearRows(m_clearedRows, m_image.height());
    } else {
        // Written through a copy, or shown by one: clear it when it is next handed out.
        markDirty();
    }
    m_image = QImage();
    kept().leased = false;
}

void OffscreenCanvas::markDirty()
{
    m_block->dirtyBytes = std::max(m_block->dirtyBytes, m_bytes);
}

bool OffscreenCanvas::ownsBlockAlone() const
{
    return m_image.constBits() == m_block->data && m_image.isDetached();
}

void OffscreenCanvas::clearRows(int first, int last)
{
    if (!m_block || !ownsBlockAlone())
        return;
    first = std::max(first, m_clearedRows);
    last = std::min(last, m_image.height());
    if (first >= last)
        return;
    // Rows cleared out of order would leave a gap that the destructor skips.
    if (first != m_clearedRows) {
        markDirty();
        return;
    }
    const qsizetype bytesPerLine = m_image.bytesPerLine();
    std::memset(m_block->data + first * bytesPerLine, 0, size_t((last - first) * bytesPerLine));
    m_clearedRows = last;
}

bool OffscreenCanvas::holdsMemory()
{
    return kept().block != nullptr;
}

} // namespace Easel

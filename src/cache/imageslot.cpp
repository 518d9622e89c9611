// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "imageslot_p.h"

#include <easel/cacheddrawer.h>

#include "common/imagelimits_p.h"

namespace Easel {

namespace {

QImage createCacheImage(const QSize &size)
{
    // Qt 5 would try to allocate (and we would then clear) many gigabytes for an area at an
    // extreme zoom; a null image draws nothing instead.
    if (!fitsImage(size))
        return QImage();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    applyCommonDPI(image);
    return image;
}

// Whether every pixel of a premultiplied ARGB image is opaque; stops at the first row that is not.
bool allOpaque(const QImage &image)
{
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *pixel = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        QRgb together = 0xffffffffu;
        for (int x = 0; x < width; ++x)
            together &= pixel[x];
        if (qAlpha(together) != 255)
            return false;
    }
    return true;
}

} // namespace

void ImageSlot::finish(quint64 generation)
{
    m_built = true;
    m_generation = generation;
    if (!m_image.isNull() && m_image.format() == QImage::Format_ARGB32_Premultiplied
        && allOpaque(m_image))
        m_image.reinterpretAsFormat(QImage::Format_RGB32);
}

QImage &ImageSlot::prepare(const QSize &size)
{
    prepareToOverwrite(size).fill(Qt::transparent);
    return m_image;
}

QImage &ImageSlot::prepareToOverwrite(const QSize &size)
{
    m_built = false;
    m_requestedSize = size;
    // The pixels of an opaque drawing are drawn over as premultiplied ARGB again.
    if (m_image.format() == QImage::Format_RGB32)
        m_image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    if (m_size != size) {
        m_image = QImage(); // release the old pixels before asking for the new ones
        m_image = createCacheImage(size);
        m_size = m_image.size();
        m_byteCount = m_image.sizeInBytes();
    }
    return m_image;
}

void ImageSlot::release()
{
    m_image = QImage();
    m_requestedSize = QSize();
    m_size = QSize(0, 0);
    m_byteCount = 0;
    m_built = false;
}

} // namespace Easel

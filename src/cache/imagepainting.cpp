// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/cacheddrawer.h>

#include "common/painterguards_p.h"
#include "devicescale_p.h"
#include "discardingpaintdevice_p.h"
#include "drawerimages_p.h"
#include "imagedrawing_p.h"
#include "rebuildbudget_p.h"
#include "stalemark_p.h"
#include "visiblepart_p.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <optional>

namespace Easel {

namespace {

// Antialiasing, TextAntialiasing and SmoothPixmapTransform. On Qt 5 also the flag 0x08 that
// Qt 5.15 deprecates as HighQualityAntialiasing (naming it would not compile warning-free), so a
// draw function that reads the hints back sees all four, as it always has. Qt 6 reuses 0x08 for
// VerticalSubpixelPositioning, which would change how text is laid out, so it stays off there.
#if QT_VERSION_MAJOR >= 6
constexpr QPainter::RenderHints cacheRenderHints(0x7);
#else
constexpr QPainter::RenderHints cacheRenderHints(0xf);
#endif

/*
 * The painter that the draw function gets while an image is rebuilt. On a null image it paints
 * into a sink instead: Qt cannot open a painter on a null image and would warn, and so would
 * every call of the draw function on an inactive painter. Destroying it ends the painter, also
 * when the draw function throws.
 */
class ImagePainter
{
public:
    explicit ImagePainter(QImage &image)
    {
        if (image.isNull())
            m_painter.begin(&m_sink);
        else
            m_painter.begin(&image);
    }

    QPainter &painter() { return m_painter; }
    void end() { m_painter.end(); }

private:
    DiscardingPaintDevice m_sink;
    QPainter m_painter;

    Q_DISABLE_COPY(ImagePainter)
};

// Points the context at another painter and puts the host's back however the scope is left.
class PainterSwap
{
public:
    PainterSwap(DrawContext &context, QPainter *painter)
        : m_context(context), m_saved(context.painter)
    {
        m_context.painter = painter;
    }
    ~PainterSwap() { m_context.painter = m_saved; }

private:
    DrawContext &m_context;
    QPainter *const m_saved;

    Q_DISABLE_COPY(PainterSwap)
};

/*
 * Under ImmediateCache and AdaptiveCache the bound image is shown only where the cached image
 * of the size shown cannot be made. Building it anyway costs a second call of the draw function
 * and memory that nobody sees, which the rebuild budget, there to save draw calls, and the image
 * budget, there to save memory, leave out.
 */
bool boundNeverShown(
    const DrawerImages &images, CacheType type, const QSize &size, quint64 generation)
{
    const bool saving = RebuildBudget::isOn() || DrawerImages::budget() > 0;
    if (!saving || (type != ImmediateCache && type != AdaptiveCache))
        return false;
    const ImageSlot *cached = images.current(size, generation);
    return cached && !cached->image().isNull();
}

/*
 * Where the cached image of an area cannot be made (too large), ImmediateCache and AdaptiveCache
 * show the bound image in its place; one drawn for an area of another size would show the
 * content stretched to the wrong places.
 */
bool standInOfAnotherSize(
    DrawerImages &images, CacheType type, const ImageSlot &cached, const QSize &boundSize)
{
    if (type != ImmediateCache && type != AdaptiveCache)
        return false;
    const QSize size = cached.requestedSize();
    if (size.width() <= 0 || size.height() <= 0 || !cached.image().isNull())
        return false;
    const ImageSlot &bound = images.bound();
    return bound.isBuilt() && bound.requestedSize() != boundSize;
}

} // namespace

} // namespace Easel

using namespace Easel;

void Easel::applyCommonDPI(QImage &image)
{
    // 96 dots per inch, to the nearest dot per metre.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
}

void CachedDrawer::updateCachedImage(DrawContext &context, const QSizeF &scale, const QSize &size)
{
    ImageSlot &cached = m_images->cachedSlotFor(size);
    {
        const StaleMarkClearing clearing(m_stale);
        rebuild(context, cached, size, QTransform::fromScale(scale.width(), scale.height()));
    }
    // The stand-in goes with the image it stands in for: a change of the area's size rebuilds
    // both. DeferredCache rebuilds it itself, once the sizes settle.
    if (standInOfAnotherSize(*m_images, m_cacheType, cached, context.boundSize()))
        updateBoundImage(context);
}

void CachedDrawer::updateBoundImage(DrawContext &context)
{
    // One pixel per logical unit: the painter keeps its identity transform.
    rebuild(context, m_images->bound(), context.boundSize(), QTransform());
}

void CachedDrawer::rebuild(DrawContext &context, ImageSlot &slot, const QSize &size,
    const QTransform &toImage, const QRectF *clip)
{
    // Taken before the draw function runs: a mark set while it runs makes this image outdated.
    const quint64 generation = m_generation;
    drawInto(context, slot.prepare(size), toImage, clip);
    slot.finish(generation);
}

void CachedDrawer::drawInto(
    DrawContext &context, QImage &image, const QTransform &toImage, const QRectF *clip)
{
    // Timed for the rebuild budget, which expects the next rebuild to cost as much.
    QElapsedTimer timer;
    timer.start();
    drawOnImage(m_drawFunction, context, image, toImage, clip);
    m_rebuildCost = timer.nsecsElapsed();
    RebuildBudget::spend(m_rebuildCost);
}

void CachedDrawer::paintImage(DrawContext &context, const QSizeF &scale, const QSize &size)
{
    // Rebuilding on a worker, nothing is drawn in the paint; what the worker draws comes in.
    if (!m_backgroundRebuild || m_cacheType == StaticCache) {
        // A slot that was never built, or whose rebuild was left by an exception, is missing.
        if (!m_images->anyCachedBuilt())
            updateCachedImage(context, scale, size);
        if (!m_images->bound().isBuilt()
            && !boundNeverShown(*m_images, m_cacheType, size, m_generation))
            updateBoundImage(context);
    }
    // While a worker rebuilds, what the drawer has stands in, whatever content it shows; once
    // worker rebuilds are off, paints rebuild here and show the content as it is.
    showImage(context, scale, size, m_backgroundRebuild && m_workerRebuild ? 0 : m_generation);
}

void CachedDrawer::showImage(
    DrawContext &context, const QSizeF &scale, const QSize &size, quint64 oldestShown)
{
    QPainter *host = context.painter;
    // Qt warns at every call on a painter that is not active; there is nothing to draw on.
    if (!host || !host->isActive())
        return;
    if (size.width() <= 0 || size.height() <= 0)
        return; // nothing would be visible

    // A static cache keeps its first drawing by design.
    if (m_cacheType == StaticCache)
        oldestShown = 0;
    const ImageSlot *chosen = m_images->nearest(size, oldestShown);
    // The bound image stands in where the cached one could not be made (an extreme zoom), and
    // only ImmediateCache and AdaptiveCache keep it across an invalidation: what is shown must
    // show the content as it is now.
    if (chosen == &m_images->bound() && m_cacheType != StaticCache
        && chosen->generation() < oldestShown) {
        updateBoundImage(context);
        chosen = m_images->nearest(size, oldestShown);
    }
    if (!chosen || chosen->image().isNull())
        return;
    const QImage &image = chosen->image();
    // Qt 5's raster engine may draw nothing at all of an image turned far beyond its coordinate
    // range (the bound image stretched to a deep zoom), so only the part that can show is handed
    // to it there. Elsewhere the whole image is drawn, as the pixels Qt gives for a part differ
    // slightly where it turns an image. Measured before the scale is taken out of the host.
    std::optional<QRect> part;
    if (turnedBeyondRasterRange(*host, scale, size)) {
        part = visibleImagePart(*host, scale, size, image.size());
        if (part && part->isEmpty())
            return; // none of it shows
        if (part && *part == image.rect())
            part.reset();
    }
    // In cache pixels: an image of the current size is copied by its corner, another stretched.
    const auto copyImage = [&] {
        if (part) {
            const qreal perImageX = qreal(size.width()) / image.width();
            const qreal perImageY = qreal(size.height()) / image.height();
            host->drawImage(QRectF(part->x() * perImageX, part->y() * perImageY,
                                part->width() * perImageX, part->height() * perImageY),
                image, QRectF(*part));
        } else if (image.size() == size) {
            host->drawImage(QPointF(0, 0), image);
        } else {
            host->drawImage(QRectF(0, 0, size.width(), size.height()), image, QRectF(image.rect()));
        }
    };

    // At one device pixel per unit the host's own transform already lands the image pixel for
    // pixel: changing it would change nothing, so a hit at that scale is the copy alone.
    if (scale.width() == 1 && scale.height() == 1 && host->worldMatrixEnabled()) {
        copyImage();
        return;
    }

    const TransformRestorer restorer(*host);
    // Take the device scale out first, so that one unit is one cache pixel from here on.
    host->setTransform(
        QTransform::fromScale(scale.width(), scale.height()).inverted() * restorer.effective(),
        false);
    copyImage();
}

void Easel::drawOnImage(const DrawFunction &drawFunction, DrawContext &context, QImage &image,
    const QTransform &toImage, const QRectF *clip)
{
    ImagePainter imagePainter(image);
    QPainter &painter = imagePainter.painter();
    if (!toImage.isIdentity())
        painter.setTransform(toImage, false);
    // A tile shows only part of the area; the clip tells a draw function what it may skip.
    if (clip && painter.isActive())
        painter.setClipRect(*clip);
    painter.setRenderHints(cacheRenderHints, true);
    {
        const PainterSwap swap(context, &painter);
        drawFunction(&context);
    }
    imagePainter.end();
}

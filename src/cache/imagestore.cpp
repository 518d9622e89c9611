// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/cacheddrawer.h>
#include <easel/geometry.h>

#include "common/imagelimits_p.h"
#include "discardingpaintdevice_p.h"

#include <QImage>
#include <QPainter>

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

QImage createCacheImage(const QSize &size)
{
    // Qt 5 would try to allocate (and we would then clear) many gigabytes for an area at an
    // extreme zoom; a null image draws nothing instead.
    if (!Easel::fitsImage(size))
        return QImage();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    applyCommonDPI(image);
    return image;
}

// Keeps the image in the slot when it already has the size, so its memory is reused; clears it.
QImage &prepareSlot(std::unique_ptr<QImage> &slot, const QSize &size)
{
    if (!slot || slot->size() != size) {
        slot.reset(); // release the old pixels before asking for the new ones
        slot = std::make_unique<QImage>(createCacheImage(size));
    }
    slot->fill(Qt::transparent);
    return *slot;
}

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
    Easel::DiscardingPaintDevice m_sink;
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

// Restores a painter's transform however the scope is left.
class TransformRestorer
{
public:
    explicit TransformRestorer(QPainter &painter) : m_painter(painter), m_saved(painter.transform())
    { }
    ~TransformRestorer() { m_painter.setTransform(m_saved, false); }

private:
    QPainter &m_painter;
    const QTransform m_saved;

    Q_DISABLE_COPY(TransformRestorer)
};

qint64 distance(int a, int b)
{
    return qAbs(qint64(a) - qint64(b));
}

} // namespace

void applyCommonDPI(QImage &image)
{
    // 96 dots per inch, to the nearest dot per metre.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
}

void CachedDrawer::updateCachedImage()
{
    QImage &image = prepareSlot(m_cachedImage, m_context->cacheSize());

    ImagePainter imagePainter(image);
    QPainter &painter = imagePainter.painter();
    const QSizeF scale = ExtractScale(m_context->transform);
    painter.setTransform(QTransform::fromScale(scale.width(), scale.height()), false);
    painter.setRenderHints(cacheRenderHints, true);
    {
        const PainterSwap swap(*m_context, &painter);
        m_drawFunction(m_context);
    }
    m_needsUpdate = false;
    imagePainter.end();
}

void CachedDrawer::updateBoundImage()
{
    QImage &image = prepareSlot(m_boundImage, m_context->boundSize());

    ImagePainter imagePainter(image);
    QPainter &painter = imagePainter.painter();
    painter.setRenderHints(cacheRenderHints, true);
    {
        const PainterSwap swap(*m_context, &painter);
        m_drawFunction(m_context);
    }
    imagePainter.end();
}

void CachedDrawer::paintImage()
{
    if (!m_cachedImage)
        updateCachedImage();
    if (!m_boundImage)
        updateBoundImage();

    QPainter *host = m_context->painter;
    // Qt warns at every call on a painter that is not active; there is nothing to draw on.
    if (!host || !host->isActive())
        return;

    const QSize size = m_context->cacheSize();
    const QImage &image = findAppropriateImage(size);
    if (image.isNull() || size.width() <= 0 || size.height() <= 0)
        return; // nothing would be visible

    const TransformRestorer restorer(*host);
    const QSizeF scale = ExtractScale(m_context->transform);
    // Take the device scale out first, so that one unit is one cache pixel from here on.
    host->setTransform(QTransform::fromScale(scale.width(), scale.height()).inverted(), true);
    host->drawImage(QRectF(0, 0, size.width(), size.height()), image, QRectF(image.rect()));
}

QImage &CachedDrawer::findAppropriateImage(QSize size)
{
    const QSize cached = m_cachedImage->size();
    const QSize bound = m_boundImage->size();
    if (cached.width() == size.width() && cached.height() == size.height())
        return *m_cachedImage;
    // Ties go to the cached image, which has the finer resolution.
    if (distance(bound.width(), size.width()) < distance(cached.width(), size.width()))
        return *m_boundImage;
    if (distance(bound.height(), size.height()) < distance(cached.height(), size.height()))
        return *m_boundImage;
    return *m_cachedImage;
}

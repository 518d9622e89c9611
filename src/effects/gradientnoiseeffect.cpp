// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/effects.h>

#include "common/imagelimits_p.h"
#include "common/painterguards_p.h"
#include "noisegenerator_p.h"
#include "offscreencanvas_p.h"
#include "sourceonimage_p.h"
#include "widgetsource_p.h"

#include <QImage>
#include <QPaintEngine>

#include <algorithm>
#include <cmath>

using Easel::NoiseGenerator;

namespace {

// Whether the painter puts one logical unit on one device pixel along both axes, turned or not:
// an offscreen image of logical size then loses nothing of the source.
bool hasUnitScale(const QTransform &device)
{
    return qFuzzyCompare(std::hypot(device.m11(), device.m12()), 1.0)
        && qFuzzyCompare(std::hypot(device.m21(), device.m22()), 1.0);
}

// The rows of image that one band holds: enough to stay in a core's own cache while the noise is
// added to them and they are drawn.
constexpr qsizetype kBandBytes = qsizetype(256) * 1024;

// Whether drawing an image through \a painter puts each of its pixels on one device pixel of a
// raster surface, by whole pixels: drawn band by band it then gives the bytes of one draw.
bool drawsPixelForPixel(const QPainter *painter)
{
    const QPaintEngine *engine = painter->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster)
        return false;
    const QTransform &device = painter->deviceTransform();
    return device.type() <= QTransform::TxTranslate && device.dx() == std::round(device.dx())
        && device.dy() == std::round(device.dy());
}

// Adds the noise to the canvas and draws it one band of rows at a time, each while it is still in
// the cache, and hands each band back to the canvas once drawn.
void drawNoisyInBands(QPainter *painter, Easel::OffscreenCanvas &canvas, NoiseGenerator &noise)
{
    QImage &image = canvas.image();
    const int rows = int(std::max<qsizetype>(1, kBandBytes / image.bytesPerLine()));
    noise.beginApplication();
    for (int top = 0; top < image.height(); top += rows) {
        const int bottom = std::min(image.height(), top + rows);
        noise.applyRows(image, top, bottom);
        const QRectF band(0, top, image.width(), bottom - top);
        painter->drawImage(band, image, band, Qt::AutoColor);
        canvas.clearRows(top, bottom);
    }
}

} // namespace

GraphicsEffectGradientNoise::GraphicsEffectGradientNoise(QObject *parent)
    : QGraphicsEffect(parent), m_noise(std::make_shared<NoiseGenerator>())
{ }

GraphicsEffectGradientNoise::~GraphicsEffectGradientNoise() = default;

void GraphicsEffectGradientNoise::draw(QPainter *painter)
{
    const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
    const double opacity = painter->opacity();
    // The source's paint() may delete this effect (an item that drops or replaces its own
    // effect), so nothing of the effect is read once the source is drawn: the generator is held
    // here for the rest of the draw.
    const std::shared_ptr<NoiseGenerator> noise = m_noise;

    // The image's pixels hold the source from logical (0, 0) to its width and height, whatever
    // the position of the source's bounding rectangle.
    const QSize size(Easel::truncateToInt(source.width()), Easel::truncateToInt(source.height()));
    if (size.width() <= 0 || size.height() <= 0)
        return; // an empty image: nothing to draw
    if (!Easel::fitsImage(size)) {
        // Too large for an offscreen image (Qt would fail and warn): show the source without
        // its noise rather than not at all.
        drawSource(painter);
        return;
    }
    const QRectF logicalArea(QPointF(0, 0), size);

    // At a zoom or a device pixel ratio the source is rendered at device resolution, one image
    // pixel on one device pixel; an image of logical size would be scaled up, blurred, when drawn.
    // (A painter whose world matrix is off could not be put onto device pixels: it keeps the
    // image of logical size.)
    const QTransform device = painter->deviceTransform();
    const QRect pixels
        = hasUnitScale(device) || !device.isInvertible() || !painter->worldMatrixEnabled()
        ? QRect()
        : Easel::devicePixelsHolding(logicalArea, device);
    const QTransform imageToDevice = QTransform::fromTranslate(pixels.left(), pixels.top());
    // On memory kept between draws, transparent, and cleared again as it is drawn.
    Easel::OffscreenCanvas canvas(pixels.isEmpty() ? size : pixels.size());
    QImage &image = canvas.image();
    if (image.isNull())
        return;
    const bool widgetSource = Easel::sourceIsWidget(this, m_sourceWidget, m_sourceKnown);
    {
        QPainter imagePainter(&image);
        // The source looks as it would on the host's painter: antialiased where the view is.
        imagePainter.setRenderHints(painter->renderHints());
        // A widget's source follows the painter's opacity. An item's sets its own, and Qt's kept
        // image of it carries that opacity already: the painter's would fade it a second time.
        imagePainter.setOpacity(widgetSource ? opacity : 1.0);
        // Qt's kept image of the source, which a subclass may have asked for and which
        // drawSource() then paints in device coordinates with the world reset, lands where the
        // source would: at logical units under a world that moves by whole pixels only, and at
        // device resolution under any world whose device pixels reach the image by a whole-pixel
        // shift and a scale that window and viewport hold exactly (the usual device pixel ratios),
        // turned or between pixels as well.
        if (pixels.isEmpty())
            Easel::drawSourceOnImageAsOn(imagePainter, *painter, device.inverted());
        if (!pixels.isEmpty()) {
            // A widget's source does not follow window and viewport: its world carries it all.
            const bool asOnPainter = !widgetSource
                && Easel::drawSourceOnImageAsOn(imagePainter, *painter, imageToDevice.inverted());
            if (!asOnPainter)
                imagePainter.setTransform(device * imageToDevice.inverted());
            // What lies outside the logical area is lost, as at scale 1; a clip that cuts
            // nothing is left out, since under a turn its antialiased edge would soften the
            // source's own.
            if (!logicalArea.contains(source))
                imagePainter.setClipRect(logicalArea);
        }
        drawSource(&imagePainter);
    }

    noise->setLevel(NoiseGenerator::levelForOpacity(opacity));
    const Easel::PainterStateGuard guard(painter);
    // The opacity is in the image already.
    painter->setOpacity(1.0);
    if (pixels.isEmpty() && drawsPixelForPixel(painter)) {
        drawNoisyInBands(painter, canvas, *noise);
        return;
    }
    if (pixels.isEmpty()) {
        noise->apply(image);
    } else {
        const QTransform toLogical = imageToDevice * device.inverted();
        noise->applyMapped(image, size, toLogical);
        // Image pixels on device pixels: the world transform that turns into imageToDevice.
        painter->setWorldTransform(toLogical * painter->worldTransform());
    }
    painter->drawImage(QPointF(0, 0), image, QRectF(0, 0, -1, -1), Qt::AutoColor);
}

void GraphicsEffectGradientNoise::sourceChanged(ChangeFlags flags)
{
    if (flags & (SourceAttached | SourceDetached))
        m_sourceKnown = false;
    QGraphicsEffect::sourceChanged(flags);
}

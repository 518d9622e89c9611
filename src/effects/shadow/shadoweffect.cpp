// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/effects.h>

#include "common/imagelimits_p.h"
#include "common/painterguards_p.h"
#include "effects/offscreencanvas_p.h"
#include "effects/parameterchange_p.h"
#include "effects/sourceonimage_p.h"
#include "effects/widgetsource_p.h"
#include "retainedshadow_p.h"
#include "shadowfilter_p.h"
#include "sourceplacement_p.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <cmath>
#include <optional>
#include <utility>

namespace {

// A source rendered onto device pixels: the image, and the device pixel of its top-left corner.
struct DeviceSource
{
    QPixmap image;
    QPoint corner;
};

// How a source takes the transform of the painter it is rendered on.
enum class SourceTransform
{
    // A widget renders itself under that painter's transform.
    Own,
    // Qt draws an item under the change from the effect's painter to that painter.
    FromEffectPainter
};

/*
 * Renders a source through \a drawSourceOn onto the whole device pixels of \a painter that hold
 * \a padded, given in world coordinates that \a toDevice maps to device pixels, as the painter
 * would draw it there: its render hints and opacity, each device pixel on one image pixel. The
 * image lies on \a canvas, which must outlive it to take its memory back. A null image when those
 * pixels would not fit an image.
 *
 * Qt finds the change from \a painter to the image's painter through the inverse of \a painter's
 * world transform. At a zoom of 1.25 that inverse is inexact, so an item whose edge lay on half a
 * device pixel (43.5, in a view that centres its scene) came out a hair off it and filled the row
 * beyond, and its shadow with it. While an item renders, \a painter's world is the identity: the
 * change is then the image painter's transform itself, exactly, and the item lands on the pixels
 * it has without the effect. The painter on the image is set up by drawSourceOnImageAsOn() where
 * it can be, so that Qt's kept image of the item lands in place too, and \a drawSourceOn is told
 * whether it was.
 */
template<typename DrawSourceOn>
DeviceSource renderOntoDevicePixels(QPainter &painter, const QRectF &padded,
    const QTransform &toDevice, std::optional<Easel::OffscreenCanvas> &canvas,
    SourceTransform sourceTransform, DrawSourceOn drawSourceOn)
{
    const QRect pixels = Easel::devicePixelsHolding(padded, toDevice);
    if (pixels.isEmpty())
        return DeviceSource();
    canvas.emplace(pixels.size());
    QImage &image = canvas->image();
    if (image.isNull())
        return DeviceSource();
    {
        QPainter imagePainter(&image);
        imagePainter.setRenderHints(painter.renderHints());
        // A widget's source follows the painter's opacity. An item's sets its own, and Qt's kept
        // image of it, which drawSource() paints at the painter's opacity, holds it already.
        imagePainter.setOpacity(sourceTransform == SourceTransform::Own ? painter.opacity() : 1.0);
        const QTransform toImage = QTransform::fromTranslate(-pixels.left(), -pixels.top());
        if (sourceTransform == SourceTransform::Own) {
            imagePainter.setTransform(painter.deviceTransform() * toImage);
            drawSourceOn(&imagePainter, false);
        } else {
            const Easel::TransformRestorer world(painter);
            painter.setWorldTransform(QTransform());
            // The device's own part alone: its pixel ratio, and where it puts the painter.
            const bool asOnPainter = Easel::drawSourceOnImageAsOn(imagePainter, painter, toImage);
            if (!asOnPainter)
                imagePainter.setTransform(painter.deviceTransform() * toImage);
            drawSourceOn(&imagePainter, asOnPainter);
        }
    }
    // The pixmap takes the image's memory as it is, without a copy.
    return DeviceSource {QPixmap::fromImage(std::move(image)), pixels.topLeft()};
}

} // namespace

GraphicsEffectShadow::GraphicsEffectShadow(QObject *parent) : QGraphicsEffect(parent)
{
    m_color.setRgb(0, 0, 0, 80);
}

GraphicsEffectShadow::~GraphicsEffectShadow() = default;

double GraphicsEffectShadow::distance() const
{
    return m_distance;
}

void GraphicsEffectShadow::setDistance(double distance)
{
    // Updating the bounding rectangle schedules a repaint of the source: a source whose paint sets
    // the value it has would be painted again and again.
    if (!Easel::parameterChanges(m_distance, distance))
        return;
    m_distance = distance;
    updateBoundingRect();
    Q_EMIT distanceChanged(distance);
}

double GraphicsEffectShadow::blurRadius() const
{
    return m_blurRadius;
}

void GraphicsEffectShadow::setBlurRadius(double blurRadius)
{
    // Updating the bounding rectangle schedules a repaint of the source: a source whose paint sets
    // the value it has would be painted again and again.
    if (!Easel::parameterChanges(m_blurRadius, blurRadius))
        return;
    m_blurRadius = blurRadius;
    updateBoundingRect();
    Q_EMIT blurRadiusChanged(blurRadius);
}

QColor GraphicsEffectShadow::color() const
{
    return m_color;
}

void GraphicsEffectShadow::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT colorChanged(color);
}

bool GraphicsEffectShadow::isShadowRetained() const
{
    return m_retained != nullptr;
}

void GraphicsEffectShadow::setShadowRetained(bool retained)
{
    if (retained == isShadowRetained())
        return;
    if (retained)
        m_retained = std::make_unique<Easel::RetainedShadow>();
    else
        m_retained.reset();
    Q_EMIT shadowRetainedChanged(retained);
}

void GraphicsEffectShadow::sourceChanged(ChangeFlags flags)
{
    if (flags & (SourceAttached | SourceDetached)) {
        m_sourceKnown = false;
    }
    QGraphicsEffect::sourceChanged(flags);
}

QRectF GraphicsEffectShadow::boundingRectFor(const QRectF &rect) const
{
    const double margin = m_blurRadius + m_distance;
    if (!std::isfinite(margin))
        return rect;
    const QRectF grown = rect.united(rect.adjusted(-margin, -margin, margin, margin));
    // Qt sizes the source pixmap after this rectangle; never ask it for an infinite one.
    if (!std::isfinite(grown.x()) || !std::isfinite(grown.y()) || !std::isfinite(grown.width())
        || !std::isfinite(grown.height()))
        return rect;
    return grown;
}

void GraphicsEffectShadow::draw(QPainter *painter)
{
    // The source's paint() may delete this effect (by removing or replacing it) while it renders,
    // so the values are read before and the effect is touched after only while it is still alive.
    const double distance = m_distance;
    const double blurRadius = m_blurRadius;
    const QColor color = m_color;
    const QPointer<GraphicsEffectShadow> alive(this);

    const double reach = distance + blurRadius;
    // A reach or stretch that is not finite has no sensible shadow; the negation catches NaN.
    if (!(reach > 0) || !std::isfinite(reach) || !std::isfinite(distance + distance)) {
        drawSource(painter);
        return;
    }

    // The source image is padded out to the effect's bounding rectangle; when that would be
    // larger than any image can be, there is nothing sensible to shadow.
    const QRectF padded = boundingRectFor(sourceBoundingRect(Qt::DeviceCoordinates));
    if (!Easel::fitsImage(padded.width(), padded.height())) {
        drawSource(painter);
        return;
    }

    /*
     * The source image, and the world transform and position that put its pixels on device
     * pixels. The stretch and the blur are in device pixels, whatever the painter's zoom or
     * rotation; the image has as many pixels per logical unit as the device has.
     *
     * The effect renders the source onto the device pixels it covers without the effect rather
     * than take Qt's image of it (sourcePixmap()). Qt puts that image's corner on a whole logical
     * unit, which at a fractional device pixel ratio (1.25, 1.75) lies between device pixels, so
     * that every edge of the source came out moved; it renders the image at the paint device's
     * ratio, not at the scale the painter maps onto (a widget rendered onto a finer image); and it
     * keeps the image for the next draw with the same world transform, on whatever device, and
     * past changes it is not told of (a child deleted). It is asked for only where the world
     * cannot be undone and there is no device pixel to aim at.
     *
     * An item renders onto the image under the identity world of the host's painter (see
     * renderOntoDevicePixels()), so the image holds its pixels byte for byte, glyphs snapped to
     * whole pixels included, under any zoom or turn. Only where the image's painter cannot carry
     * the device's mapping in its window and viewport, which Qt's kept image of the source would
     * then miss, does the image give only the shadow, and the item is drawn on the host's painter.
     */
    // Declared first, so that it outlives every share of the image rendered on it.
    std::optional<Easel::OffscreenCanvas> canvas;
    QPixmap source;
    QTransform placement;
    QPointF position;
    qreal ratio = 1;
    bool placeable = false;
    bool drawnOnPainter = false;
    const QTransform toDevice = Easel::worldToDevicePixels(*painter, &placeable);
    const QPointer<QWidget> widget
        = placeable && Easel::sourceIsWidget(this, m_sourceWidget, m_sourceKnown) ? m_sourceWidget
                                                                                  : nullptr;
    if (placeable) {
        const DeviceSource rendered = renderOntoDevicePixels(*painter, padded, toDevice, canvas,
            widget ? SourceTransform::Own : SourceTransform::FromEffectPainter,
            [&](QPainter *imagePainter, bool asOnPainter) {
                // Drawn on another painter, a widget's source would come with the window
                // background beneath it; Qt's own image of a widget leaves that out, and so does
                // this one.
                if (widget) {
                    Easel::renderWidgetSource(imagePainter, widget);
                    return;
                }
                drawnOnPainter = !asOnPainter;
                drawSource(imagePainter);
            });
        if (rendered.image.isNull()) {
            drawSource(painter);
            return;
        }
        source = rendered.image;
        // The painter's device transform is its world transform followed by toDevice.
        placement = QTransform::fromTranslate(rendered.corner.x(), rendered.corner.y())
            * toDevice.inverted();
        // Device pixels per logical unit: the device's ratio, or the scale at which a widget is
        // rendered onto a finer image.
        ratio = Easel::devicePixelsPerUnit(toDevice);
    } else {
        QPoint offset(0, 0);
        source = sourcePixmap(Qt::DeviceCoordinates, &offset, PadToEffectiveBoundingRect);
        if (source.isNull())
            return;
        position = QPointF(offset);
        ratio = source.devicePixelRatio();
    }
    // An effect that its source's paint() deleted cannot draw that source again.
    drawnOnPainter = drawnOnPainter && alive;

    {
        // The distance and the blur radius count in logical units, so the shadow is the one at
        // ratio 1 in finer pixels.
        const Easel::PainterStateGuard guard(painter);
        painter->setWorldTransform(placement);
        // The source image already carries the painter's opacity, and the shadow made from it
        // too; painting them at that opacity again would apply it twice.
        painter->setOpacity(1.0);
        const double deviceDistance = distance * ratio;
        // At ratio 1 a fractional distance is placed on whole pixels, as it always was.
        const bool smoothPlacement = ratio != 1 && deviceDistance != std::floor(deviceDistance);
        const Easel::ShadowStyle style {deviceDistance, blurRadius * ratio, color, smoothPlacement};
        if (alive && alive->m_retained) {
            alive->m_retained->draw(painter, position, source, style,
                drawnOnPainter ? Easel::RetainedShadow::SourceDrawnAfter
                               : Easel::RetainedShadow::SourceDrawnHere);
        } else {
            Easel::ShadowFilter::shared().draw(painter, position, source, style);
            if (!drawnOnPainter)
                painter->drawPixmap(position, source, QRectF());
        }
    }
    if (drawnOnPainter) {
        // Qt sets an item's opacity itself as it draws it, but paints its kept image of the item,
        // which holds that opacity already, at the painter's.
        const Easel::PainterStateGuard guard(painter);
        painter->setOpacity(1.0);
        drawSource(painter);
    }
}

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/effects.h>

#include "common/imagelimits_p.h"
#include "common/painterguards_p.h"
#include "effects/offscreencanvas_p.h"
#include "effects/parameterchange_p.h"
#include "effects/widgetsource_p.h"
#include "retainedshadow_p.h"
#include "shadowfilter_p.h"
#include "sourceplacement_p.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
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
 * it has without the effect.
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
        // A widget's source follows the painter's opacity; an item's sets its own.
        imagePainter.setOpacity(painter.opacity());
        const QTransform toImage = QTransform::fromTranslate(-pixels.left(), -pixels.top());
        if (sourceTransform == SourceTransform::Own) {
            imagePainter.setTransform(painter.deviceTransform() * toImage);
            drawSourceOn(&imagePainter);
        } else {
            const Easel::TransformRestorer world(painter);
            painter.setWorldTransform(QTransform());
            // The device's own part alone: its pixel ratio, and where it puts the painter.
            imagePainter.setTransform(painter.deviceTransform() * toImage);
            drawSourceOn(&imagePainter);
        }
    }
    // The pixmap takes the image's memory as it is, without a copy.
    return DeviceSource {QPixmap::fromImage(std::move(image)), pixels.topLeft()};
}

/*
 * Whether Qt's image of the source, made for \a painter now, would hold the whole of \a padded
 * one pixel on one device pixel: \a toDevice is the paint device's own ratio, a whole number, with
 * no rotation or fraction of a pixel beside it, and \a padded lies on the device. Qt puts the
 * image's corner on a whole logical unit, which such a ratio keeps on a whole device pixel, and
 * cuts the image at the device's edges.
 */
bool qtImageFitsDevicePixels(
    const QPainter &painter, const QRectF &padded, const QTransform &toDevice)
{
    const qreal ratio = toDevice.m11();
    const QPaintDevice *device = painter.device();
    return device && toDevice.type() <= QTransform::TxScale && toDevice.m22() == ratio && ratio >= 1
        && ratio <= 16 && ratio == std::floor(ratio) && device->devicePixelRatioF() == ratio
        && toDevice.dx() == std::floor(toDevice.dx()) && toDevice.dy() == std::floor(toDevice.dy())
        && QRect(0, 0, device->width(), device->height()).contains(padded.toAlignedRect());
}

/*
 * Whether Qt can keep its image of the source between draws: one larger than its pixmap cache
 * holds is rendered anew at every draw onto fresh memory, which costs more than the effect's own
 * rendering onto the memory it keeps.
 */
bool qtKeepsImageOf(const QRectF &padded, qreal ratio)
{
    const QRect whole = padded.toAlignedRect();
    const double bytes = double(whole.width()) * ratio * double(whole.height()) * ratio * 4;
    return bytes <= double(QPixmapCache::cacheLimit()) * 1024;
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
        m_qtImageKept = false;
        m_qtImageRefused = false;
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
     * keeps the image for the next draw with the same world transform, on whatever device. Once
     * asked for, that image is what drawSource() paints too, so it is asked for only where the
     * world cannot be undone and there is no device pixel to aim at, and for a retained shadow
     * where it is known to hold the source's device pixels (takeQtImage()), which spares
     * rendering and comparing an unchanged source.
     */
    // Declared first, so that it outlives every share of the image rendered on it.
    std::optional<Easel::OffscreenCanvas> canvas;
    QPixmap source;
    QTransform placement;
    QPointF position;
    qreal ratio = 1;
    bool placeable = false;
    const QTransform toDevice = Easel::worldToDevicePixels(*painter, &placeable);
    const QPointer<QWidget> widget
        = placeable && Easel::sourceIsWidget(this, m_sourceWidget, m_sourceKnown) ? m_sourceWidget
                                                                                  : nullptr;
    if (placeable && !widget)
        placeable = !takeQtImage(*painter, padded, toDevice, &source, &position, &ratio);
    if (placeable) {
        const DeviceSource rendered = renderOntoDevicePixels(*painter, padded, toDevice, canvas,
            widget ? SourceTransform::Own : SourceTransform::FromEffectPainter,
            [&](QPainter *imagePainter) {
                // Drawn on another painter, a widget's source would come with the window
                // background beneath it; Qt's own image of a widget leaves that out, and so does
                // this one.
                if (widget)
                    widget->render(imagePainter, QPoint(), QRegion(), QWidget::DrawChildren);
                else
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
    } else if (source.isNull()) {
        QPoint offset(0, 0);
        source = sourcePixmap(Qt::DeviceCoordinates, &offset, PadToEffectiveBoundingRect);
        // Qt keeps this image for the next draw, on whatever device.
        m_qtImageKept = true;
        if (source.isNull())
            return;
        position = QPointF(offset);
        ratio = source.devicePixelRatio();
    }

    // The distance and the blur radius count in logical units, so the shadow is the one at ratio 1
    // in finer pixels.
    const Easel::PainterStateGuard guard(painter);
    painter->setWorldTransform(placement);
    // The source image already carries the painter's opacity, and the shadow made from it too;
    // painting them at that opacity again would apply it twice.
    painter->setOpacity(1.0);
    const double deviceDistance = distance * ratio;
    // At ratio 1 a fractional distance is placed on whole pixels, as it always was.
    const bool smoothPlacement = ratio != 1 && deviceDistance != std::floor(deviceDistance);
    const Easel::ShadowStyle style {deviceDistance, blurRadius * ratio, color, smoothPlacement};
    if (alive && alive->m_retained) {
        alive->m_retained->draw(painter, position, source, style);
        return;
    }
    Easel::ShadowFilter::shared().draw(painter, position, source, style);
    painter->drawPixmap(position, source, QRectF());
}

bool GraphicsEffectShadow::takeQtImage(const QPainter &painter, const QRectF &padded,
    const QTransform &toDevice, QPixmap *source, QPointF *position, qreal *ratio)
{
    if (m_qtImageRefused)
        return false;
    if (!m_retained || !qtImageFitsDevicePixels(painter, padded, toDevice)
        || !qtKeepsImageOf(padded, toDevice.m11())) {
        if (m_qtImageKept)
            refuseQtImage();
        return false;
    }
    // Qt keeps its image for the next draw with the same world transform, on any device and with
    // any render hints; what it kept must still be the image it would make now.
    QPoint offset(0, 0);
    const QPixmap image = sourcePixmap(Qt::DeviceCoordinates, &offset, PadToEffectiveBoundingRect);
    const bool made = !m_qtImageKept;
    m_qtImageKept = true;
    const QRect whole = padded.toAlignedRect();
    const qreal deviceRatio = toDevice.m11();
    if (image.isNull() || image.devicePixelRatio() != deviceRatio || offset != whole.topLeft()
        || image.size() != whole.size() * deviceRatio
        || (!made && painter.renderHints() != m_qtImageHints)) {
        refuseQtImage();
        return false;
    }
    m_qtImageHints = painter.renderHints();
    *source = image;
    *position = QPointF(offset);
    *ratio = deviceRatio;
    return true;
}

void GraphicsEffectShadow::refuseQtImage()
{
    m_qtImageKept = false;
    m_qtImageRefused = true;
    // Drops the image Qt keeps, which drawSource() would otherwise paint in place of the source.
    // This marks the source changed once; the effect renders its source itself from now on.
    updateBoundingRect();
}

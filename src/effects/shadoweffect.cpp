// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/effects.h>

#include "common/imagelimits_p.h"
#include "painterguards_p.h"
#include "parameterchange_p.h"
#include "shadowrenderer_p.h"
#include "sourceplacement_p.h"
#include "widgetsource_p.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <cmath>
#include <utility>

namespace {

// A source rendered onto device pixels: the image, and the device pixel of its top-left corner.
struct DeviceSource
{
    QPixmap image;
    QPoint corner;
};

/*
 * Renders a source through \a drawSourceOn onto the whole device pixels of \a painter that hold
 * \a padded, given in world coordinates that \a toDevice maps to device pixels, as the painter
 * would draw it there: its render hints and opacity, each device pixel on one image pixel. A null
 * image when those pixels would not fit an image.
 */
template<typename DrawSourceOn>
DeviceSource renderOntoDevicePixels(const QPainter &painter, const QRectF &padded,
    const QTransform &toDevice, DrawSourceOn drawSourceOn)
{
    const QRect pixels = Easel::devicePixelsHolding(padded, toDevice);
    if (pixels.isEmpty())
        return DeviceSource();
    QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return DeviceSource();
    image.fill(Qt::transparent);
    {
        QPainter imagePainter(&image);
        imagePainter.setRenderHints(painter.renderHints());
        // A widget's source follows the painter's opacity; an item's sets its own.
        imagePainter.setOpacity(painter.opacity());
        imagePainter.setTransform(
            painter.deviceTransform() * QTransform::fromTranslate(-pixels.left(), -pixels.top()));
        drawSourceOn(&imagePainter);
    }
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
    // The bounding rectangle is updated for any value, as it always was; only a change is
    // announced.
    const bool changes = Easel::parameterChanges(m_distance, distance);
    m_distance = distance;
    updateBoundingRect();
    if (changes)
        Q_EMIT distanceChanged(distance);
}

double GraphicsEffectShadow::blurRadius() const
{
    return m_blurRadius;
}

void GraphicsEffectShadow::setBlurRadius(double blurRadius)
{
    // The bounding rectangle is updated for any value, as it always was; only a change is
    // announced.
    const bool changes = Easel::parameterChanges(m_blurRadius, blurRadius);
    m_blurRadius = blurRadius;
    updateBoundingRect();
    if (changes)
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
    if (flags & (SourceAttached | SourceDetached))
        m_sourceKnown = false;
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
     * asked for, that image is what drawSource() paints too, so it is not asked for at all, but
     * where the world cannot be undone and there is no device pixel to aim at.
     */
    QPixmap source;
    QTransform placement;
    QPointF position;
    qreal ratio = 1;
    bool placeable = false;
    const QTransform toDevice = Easel::worldToDevicePixels(*painter, &placeable);
    if (placeable) {
        const QPointer<QWidget> widget
            = Easel::sourceIsWidget(this, m_sourceWidget, m_sourceKnown) ? m_sourceWidget : nullptr;
        const DeviceSource rendered
            = renderOntoDevicePixels(*painter, padded, toDevice, [&](QPainter *imagePainter) {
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
        ratio = std::sqrt(std::abs(toDevice.determinant()));
    } else {
        QPoint offset(0, 0);
        source = sourcePixmap(Qt::DeviceCoordinates, &offset, PadToEffectiveBoundingRect);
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
    const Easel::ShadowStyle style {distance * ratio, blurRadius * ratio, color, ratio != 1};
    if (alive && alive->m_retained) {
        alive->m_retained->draw(painter, position, source, style);
        return;
    }
    Easel::drawShadow(painter, position, source, style);
    painter->drawPixmap(position, source, QRectF());
}

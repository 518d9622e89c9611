// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/effects.h>

#include "common/imagelimits_p.h"
#include "painterguards_p.h"
#include "parameterchange_p.h"
#include "shadowrenderer_p.h"

#include <QPixmap>
#include <QPointer>

#include <cmath>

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
    // The source's paint() may delete this effect (by removing or replacing it) while
    // sourcePixmap() renders it, so the values are read before and the effect is touched after
    // only while it is still alive.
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

    // Qt pads the source image out to the effect's bounding rectangle; when that would be larger
    // than any image can be, there is nothing sensible to shadow.
    const QRectF padded = boundingRectFor(sourceBoundingRect(Qt::DeviceCoordinates));
    if (!Easel::fitsImage(padded.width(), padded.height())) {
        drawSource(painter);
        return;
    }

    QPoint offset(0, 0);
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, PadToEffectiveBoundingRect);
    if (source.isNull())
        return;

    // Stretch and blur are in device pixels, whatever the painter's zoom or rotation. The source
    // image has as many pixels per logical unit as the device has, and so has the shadow.
    const Easel::PainterStateGuard guard(painter);
    painter->setWorldTransform(QTransform());
    // The source image already carries the painter's opacity, and the shadow made from it too;
    // painting them at that opacity again would apply it twice.
    painter->setOpacity(1.0);
    const qreal ratio = source.devicePixelRatio();
    const Easel::ShadowStyle style {distance * ratio, blurRadius * ratio, color, ratio != 1};
    const QPointF position(offset);
    if (alive && alive->m_retained) {
        alive->m_retained->draw(painter, position, source, style);
        return;
    }
    Easel::drawShadow(painter, position, source, style);
    painter->drawPixmap(position, source, QRectF());
}

#include <easel/effects.h>

#include "painterguards_p.h"

#include <cmath>

GraphicsEffectClipPathRotated::GraphicsEffectClipPathRotated(double angle,
    const QPainterPath &clipPath, const QPointF &pivot, const QTransform &pathTransform,
    QObject *parent)
    : QGraphicsEffect(parent)
    , m_angle(angle)
    , m_clipPath(clipPath)
    , m_pivot(pivot)
    , m_pathTransform(pathTransform)
{ }

GraphicsEffectClipPathRotated::~GraphicsEffectClipPathRotated() = default;

double GraphicsEffectClipPathRotated::angle() const
{
    return m_angle;
}

void GraphicsEffectClipPathRotated::setAngle(double angle)
{
    m_angle = angle;
}

void GraphicsEffectClipPathRotated::draw(QPainter *painter)
{
    // A rotation by a NaN or infinite angle places the path nowhere: an empty clip.
    if (!std::isfinite(m_angle))
        return;

    // Each call to translate() and rotate() acts before what the transform holds, so points move
    // by minus the pivot first, rotate, and move back.
    QTransform rotation;
    rotation.translate(m_pivot.x(), m_pivot.y());
    rotation.rotate(m_angle, Qt::ZAxis);
    rotation.translate(-m_pivot.x(), -m_pivot.y());
    const QPainterPath placed = m_pathTransform.map(rotation.map(m_clipPath));

    QPainterPath bounds;
    bounds.addRect(boundingRect());
    const QPainterPath clip = placed.intersected(bounds);
    if (clip.isEmpty())
        return;

    const PainterStateGuard guard(painter);
    painter->setClipPath(clip, Qt::ReplaceClip);
    drawSource(painter);
}

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/effects.h>

#include "painterguards_p.h"

#include <QPolygonF>

#include <cmath>

namespace {

/*
 * Qt's path clipper cuts a curve where it crosses an edge of the rectangle. When the curve is
 * many orders of magnitude larger than the rectangle, the cut loses the piece inside and Qt then
 * dereferences an empty path and crashes (Qt 5.15). Lines are cut exactly, so the curves of such
 * a path are flattened first, finely enough for the rectangle. No path on a screen comes near
 * this ratio, so ordinary clips keep their curves.
 */
constexpr double kVastRatio = 1e6;

QPainterPath withVastCurvesFlattened(const QPainterPath &path, const QRectF &rect)
{
    const double rectSize = qMax(rect.width(), rect.height());
    const QRectF extent = path.controlPointRect();
    if (!(rectSize > 0) || !(qMax(extent.width(), extent.height()) > kVastRatio * rectSize))
        return path;
    bool hasCurves = false;
    for (int i = 0; i < path.elementCount() && !hasCurves; ++i)
        hasCurves = path.elementAt(i).isCurveTo();
    if (!hasCurves)
        return path;

    // Flatten where the rectangle is 1024 units wide, so that Qt's flattening tolerance of a
    // fraction of a unit is fine against the rectangle, then scale back.
    const double scale = 1024.0 / rectSize;
    QPainterPath flattened;
    flattened.setFillRule(path.fillRule());
    for (const QPolygonF &polygon : path.toSubpathPolygons(QTransform::fromScale(scale, scale)))
        flattened.addPolygon(polygon);
    return QTransform::fromScale(1.0 / scale, 1.0 / scale).map(flattened);
}

} // namespace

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

    const QRectF sourceBounds = boundingRect();
    QPainterPath bounds;
    bounds.addRect(sourceBounds);
    const QPainterPath clip = withVastCurvesFlattened(placed, sourceBounds).intersected(bounds);
    if (clip.isEmpty())
        return;

    const Easel::PainterStateGuard guard(painter);
    painter->setClipPath(clip, Qt::ReplaceClip);
    drawSource(painter);
}

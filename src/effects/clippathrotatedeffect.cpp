// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/effects.h>

#include "clipnarrowing_p.h"
#include "common/painterguards_p.h"
#include "parameterchange_p.h"
#include "widgetsource_p.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

/*
 * Qt's path clipper cuts a path to a rectangle one edge at a time, and it goes wrong on paths
 * much larger than the rectangle: computed in coordinates that far away, the cut along one edge
 * can leave nothing of a subpath whose bounds still overlap the rectangle, and the cut along the
 * next edge then reads the last element of that empty path and crashes. Curves a few hundred
 * times the rectangle's size do it, and so do straight lines reaching far away next to a small
 * curve.
 *
 * So only a path that lies near the rectangle (within kNearRatio times its size on every side)
 * is cut by Qt, which keeps its curves and gives ordinary clips their usual pixels. Any other
 * path is cut here: its curves are turned into lines, and the resulting polygons are cut to the
 * rectangle one edge at a time with no step that can fail. Qt then only fills the result, which
 * lies within the rectangle.
 *
 * A piece of a curve whose control points all lie outside the rectangle on one side becomes the
 * straight line between its ends: the area between a curve and that line lies within the
 * curve's control points, so outside the rectangle, and no winding number inside the rectangle
 * changes. Pieces near the rectangle are halved until they are flat to a fraction of a device
 * pixel.
 */
constexpr double kNearRatio = 8;
// Halving a piece shrinks it by about half, so this many halvings cover any ratio of sizes that
// matters; deeper pieces are below the precision of their coordinates and become lines.
constexpr int kMaxHalvings = 200;
// How far a line may stray from the curve it stands for, in device pixels.
constexpr double kFlatness = 1.0 / 16;

struct Cubic
{
    QPointF start, control1, control2, end;
};

QPointF midpoint(const QPointF &a, const QPointF &b)
{
    // Halves first, so that coordinates near the largest double do not overflow.
    return a * 0.5 + b * 0.5;
}

QRectF controlBounds(const Cubic &curve)
{
    const double left
        = std::min({curve.start.x(), curve.control1.x(), curve.control2.x(), curve.end.x()});
    const double right
        = std::max({curve.start.x(), curve.control1.x(), curve.control2.x(), curve.end.x()});
    const double top
        = std::min({curve.start.y(), curve.control1.y(), curve.control2.y(), curve.end.y()});
    const double bottom
        = std::max({curve.start.y(), curve.control1.y(), curve.control2.y(), curve.end.y()});
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Whether two rectangles share a point, edges included; QRectF::intersects() says no for a
// rectangle of zero width, which a straight piece of curve has.
bool touches(const QRectF &a, const QRectF &b)
{
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom()
        && b.top() <= a.bottom();
}

double largerSide(const QRectF &rect)
{
    return std::max(rect.width(), rect.height());
}

// The largest distance of the control points from the points a third and two thirds along the
// chord: a bound on how far the curve strays from its chord. Infinite where that overflows.
double deviationFromChord(const Cubic &curve)
{
    const auto distance = [](const QPointF &a, const QPointF &b) {
        return std::max(std::abs(a.x() - b.x()), std::abs(a.y() - b.y()));
    };
    const QPointF third = curve.start * (2.0 / 3) + curve.end * (1.0 / 3);
    const QPointF twoThirds = curve.start * (1.0 / 3) + curve.end * (2.0 / 3);
    return std::max(distance(curve.control1, third), distance(curve.control2, twoThirds));
}

void appendFlattened(std::vector<QPointF> &polygon, const Cubic &curve, const QRectF &rect,
    double tolerance, int halvingsLeft)
{
    if (halvingsLeft == 0 || !touches(controlBounds(curve), rect)
        || deviationFromChord(curve) <= tolerance) {
        polygon.push_back(curve.end);
        return;
    }
    // De Casteljau's halving at t = 0.5.
    const QPointF a = midpoint(curve.start, curve.control1);
    const QPointF b = midpoint(curve.control1, curve.control2);
    const QPointF c = midpoint(curve.control2, curve.end);
    const QPointF ab = midpoint(a, b);
    const QPointF bc = midpoint(b, c);
    const QPointF middle = midpoint(ab, bc);
    appendFlattened(polygon, Cubic {curve.start, a, ab, middle}, rect, tolerance, halvingsLeft - 1);
    appendFlattened(polygon, Cubic {middle, bc, c, curve.end}, rect, tolerance, halvingsLeft - 1);
}

bool isFinite(const QPointF &point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

// The closed polygons of the path's subpaths, its curves turned into lines.
std::vector<std::vector<QPointF>> flattened(
    const QPainterPath &path, const QRectF &rect, double tolerance)
{
    std::vector<std::vector<QPointF>> polygons;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        if (element.isMoveTo() || polygons.empty()) {
            polygons.emplace_back();
            polygons.back().push_back(element);
        } else if (element.isLineTo()) {
            polygons.back().push_back(element);
        } else if (element.isCurveTo() && i + 2 < path.elementCount()) {
            const Cubic curve {
                polygons.back().back(), element, path.elementAt(i + 1), path.elementAt(i + 2)};
            appendFlattened(polygons.back(), curve, rect, tolerance, kMaxHalvings);
            i += 2;
        }
    }
    return polygons;
}

enum class Edge
{
    Left,
    Right,
    Top,
    Bottom
};

bool isInside(const QPointF &point, Edge edge, double at)
{
    switch (edge) {
    case Edge::Left:
        return point.x() >= at;
    case Edge::Right:
        return point.x() <= at;
    case Edge::Top:
        return point.y() >= at;
    case Edge::Bottom:
        break;
    }
    return point.y() <= at;
}

// The value at the fraction \a t of the way from \a a to \a b, finite for any finite ends.
double between(double a, double b, double t)
{
    const double direct = a + (b - a) * t;
    const double value = std::isfinite(direct) ? direct : a * (1 - t) + b * t;
    return std::clamp(
        value, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
}

// Where the segment from \a a to \a b, which has one end on each side, crosses the edge.
QPointF crossing(const QPointF &a, const QPointF &b, Edge edge, double at)
{
    const bool vertical = edge == Edge::Left || edge == Edge::Right;
    const double from = vertical ? a.x() : a.y();
    const double to = vertical ? b.x() : b.y();
    // The ends differ, so the span is not zero; halved, it cannot overflow.
    const double span = to - from;
    const double t = std::isfinite(span) ? (at - from) / span
                                         : (at * 0.5 - from * 0.5) / (to * 0.5 - from * 0.5);
    const double fraction = std::clamp(t, 0.0, 1.0);
    if (vertical)
        return QPointF(at, between(a.y(), b.y(), fraction));
    return QPointF(between(a.x(), b.x(), fraction), at);
}

// The closed polygon cut to the inner side of one edge. Where the polygon leaves and re-enters,
// the cut runs along the edge; every winding number on the inner side stays as it was.
std::vector<QPointF> cutAlong(const std::vector<QPointF> &polygon, Edge edge, double at)
{
    std::vector<QPointF> cut;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const QPointF &from = polygon[i == 0 ? polygon.size() - 1 : i - 1];
        const QPointF &to = polygon[i];
        const bool fromInside = isInside(from, edge, at);
        const bool toInside = isInside(to, edge, at);
        if (fromInside != toInside)
            cut.push_back(crossing(from, to, edge, at));
        if (toInside)
            cut.push_back(to);
    }
    return cut;
}

// The device pixels per unit of the painter's coordinates, along its more stretched axis; 0
// where the painter's transform is degenerate or not finite.
double largestPixelsPerUnit(const QPainter *painter)
{
    const QTransform &transform = painter->deviceTransform();
    const double scale = std::max(
        std::hypot(transform.m11(), transform.m12()), std::hypot(transform.m21(), transform.m22()));
    return std::isfinite(scale) ? scale : 0;
}

// The path cut to the rectangle, its curves turned into lines. A path that a transform carried
// beyond the range of doubles lies nowhere: an empty path.
QPainterPath cutToRect(const QPainterPath &path, const QRectF &rect, double pixelsPerUnit)
{
    const double size = largerSide(rect);
    double tolerance = pixelsPerUnit > 0 ? kFlatness / pixelsPerUnit : size / 1024;
    // Far finer than the rectangle's size would only spend time.
    tolerance = std::max(tolerance, size * 1e-6);

    QPainterPath cut;
    cut.setFillRule(path.fillRule());
    for (std::vector<QPointF> polygon : flattened(path, rect, tolerance)) {
        polygon = cutAlong(polygon, Edge::Left, rect.left());
        polygon = cutAlong(polygon, Edge::Right, rect.right());
        polygon = cutAlong(polygon, Edge::Top, rect.top());
        polygon = cutAlong(polygon, Edge::Bottom, rect.bottom());
        if (polygon.size() < 3)
            continue;
        cut.moveTo(polygon.front());
        for (size_t i = 1; i < polygon.size(); ++i)
            cut.lineTo(polygon[i]);
        cut.closeSubpath();
    }
    return cut;
}

// The path cut to the rectangle: by Qt where the path lies near it, otherwise here.
QPainterPath clippedTo(const QPainterPath &path, const QRectF &rect, double pixelsPerUnit)
{
    const double margin = kNearRatio * largerSide(rect);
    const QRectF near = rect.adjusted(-margin, -margin, margin, margin);
    bool isNear = true;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        if (!isFinite(element))
            return QPainterPath();
        isNear = isNear && touches(QRectF(element, element), near);
    }
    if (!isNear)
        return cutToRect(path, rect, pixelsPerUnit);
    QPainterPath bounds;
    bounds.addRect(rect);
    return path.intersected(bounds);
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
    if (!Easel::parameterChanges(m_angle, angle))
        return;
    m_angle = angle;
    Q_EMIT angleChanged(angle);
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

    const QPainterPath clip = clippedTo(placed, boundingRect(), largestPixelsPerUnit(painter));
    if (clip.isEmpty())
        return;

    const Easel::PainterStateGuard guard(painter);
    painter->setClipPath(clip, Easel::narrowingClipOperation(painter));
    Easel::drawUnderClip(
        painter, Easel::sourceWidget(this, m_sourceWidget, m_sourceKnown),
        [&] { drawSource(painter); }, Easel::QtDrawing::Refused);
}

void GraphicsEffectClipPathRotated::sourceChanged(ChangeFlags flags)
{
    if (flags & (SourceAttached | SourceDetached))
        m_sourceKnown = false;
    QGraphicsEffect::sourceChanged(flags);
}

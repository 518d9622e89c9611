// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/effects.h>

#include "painterguards_p.h"
#include "widgetsource_p.h"

#include <algorithm>
#include <cmath>

namespace {

/*
 * Qt's path clipper cuts a curve where it crosses an edge of the rectangle, and it loses track of
 * the pieces when the curve is much larger than the rectangle: from a few hundred times its size
 * it may dereference an empty path and crash. So the curves that are more than kKeptRatio times
 * larger than the source's rectangle are first cut down to it here, and only the pieces near the
 * rectangle, no larger than that, reach Qt.
 *
 * A piece of a curve whose control points all lie on one side outside the rectangle is replaced
 * by the straight line between its ends. The area between a curve and that line lies within the
 * curve's control points, so outside the rectangle: no winding number inside the rectangle
 * changes, and the cut is exact there. Pieces near the rectangle are halved until they are small
 * enough. A clip of ordinary size has no curve that large and reaches Qt unchanged.
 */
constexpr double kKeptRatio = 8;
// Halving a piece shrinks it by about half, so this many halvings cover any ratio of sizes that
// matters; deeper pieces are below the precision of their coordinates and become lines.
constexpr int kMaxHalvings = 200;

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

void appendCut(
    QPainterPath &out, const Cubic &curve, const QRectF &rect, double keptSize, int halvingsLeft)
{
    const QRectF bounds = controlBounds(curve);
    if (!touches(bounds, rect) || halvingsLeft == 0) {
        out.lineTo(curve.end);
        return;
    }
    if (largerSide(bounds) <= keptSize) {
        out.cubicTo(curve.control1, curve.control2, curve.end);
        return;
    }
    // De Casteljau's halving at t = 0.5.
    const QPointF a = midpoint(curve.start, curve.control1);
    const QPointF b = midpoint(curve.control1, curve.control2);
    const QPointF c = midpoint(curve.control2, curve.end);
    const QPointF ab = midpoint(a, b);
    const QPointF bc = midpoint(b, c);
    const QPointF middle = midpoint(ab, bc);
    appendCut(out, Cubic {curve.start, a, ab, middle}, rect, keptSize, halvingsLeft - 1);
    appendCut(out, Cubic {middle, bc, c, curve.end}, rect, keptSize, halvingsLeft - 1);
}

bool isFinite(const QPointF &point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

// The path with its vast curves cut down to \a rect, the same as the path inside it. A path
// that a transform carried beyond the range of doubles lies nowhere: an empty path.
QPainterPath withVastCurvesCut(const QPainterPath &path, const QRectF &rect)
{
    const double keptSize = kKeptRatio * largerSide(rect);
    bool hasVastCurve = false;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        if (!isFinite(element))
            return QPainterPath();
        if (element.isCurveTo() && i > 0 && i + 2 < path.elementCount()) {
            const Cubic curve {
                path.elementAt(i - 1), element, path.elementAt(i + 1), path.elementAt(i + 2)};
            hasVastCurve = hasVastCurve || !(largerSide(controlBounds(curve)) <= keptSize);
        }
    }
    if (!hasVastCurve)
        return path;

    QPainterPath cut;
    cut.setFillRule(path.fillRule());
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        if (element.isMoveTo()) {
            cut.moveTo(element);
        } else if (element.isLineTo()) {
            cut.lineTo(element);
        } else if (element.isCurveTo() && i + 2 < path.elementCount()) {
            const Cubic curve {
                cut.currentPosition(), element, path.elementAt(i + 1), path.elementAt(i + 2)};
            appendCut(cut, curve, rect, keptSize, kMaxHalvings);
            i += 2;
        }
    }
    return cut;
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
    const QPainterPath clip = withVastCurvesCut(placed, sourceBounds).intersected(bounds);
    if (clip.isEmpty())
        return;

    const Easel::PainterStateGuard guard(painter);
    painter->setClipPath(clip, Qt::ReplaceClip);
    if (!m_sourceKnown) {
        m_sourceWidget = Easel::widgetWithEffect(this);
        m_sourceKnown = true;
    }
    if (m_sourceWidget) {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
        painter->drawPixmap(offset, pixmap);
    } else {
        drawSource(painter);
    }
}

void GraphicsEffectClipPathRotated::sourceChanged(ChangeFlags flags)
{
    if (flags & (SourceAttached | SourceDetached))
        m_sourceKnown = false;
    QGraphicsEffect::sourceChanged(flags);
}

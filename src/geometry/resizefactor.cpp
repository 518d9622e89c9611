// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/geometry.h>

#include "exactquotient_p.h"

#include <cmath>

using Easel::exactQuotient;

namespace {

/*
 * The factor of both axes with the aspect ratio kept: the current point projected onto the line
 * through start and anchor, as the ratio of its distance from the anchor to the start's along
 * that line, (e · w) / (e · e) with e = anchor − start and w = anchor − current. One number, so
 * the two axes are exactly equal. It is taken from the coordinates themselves, exactly, and
 * rounded once: a unit vector along the line would leave a remainder where the projection is
 * exactly zero, and a length near the end of the range of double would overflow. With start
 * equal to anchor there is no line and the ratio is NaN, which later makes both factors 1.
 */
double diagonalRatio(QPointF anchor, QPointF start, QPointF current)
{
    const double ax = anchor.x(), ay = anchor.y(), sx = start.x(), sy = start.y();
    const double cx = current.x(), cy = current.y();
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(sx) || !std::isfinite(sy)
        || !std::isfinite(cx) || !std::isfinite(cy)) {
        const QPointF extent = anchor - start;
        const QPointF remaining = anchor - current;
        return (extent.x() * remaining.x() + extent.y() * remaining.y())
            / (extent.x() * extent.x() + extent.y() * extent.y());
    }
    return exactQuotient(
        {{ax, ax}, {-ax, cx}, {-sx, ax}, {sx, cx}, {ay, ay}, {-ay, cy}, {-sy, ay}, {sy, cy}},
        {{ax, ax}, {-2.0, ax, sx}, {sx, sx}, {ay, ay}, {-2.0, ay, sy}, {sy, sy}});
}

double axisFactor(double before, double now)
{
    return qFuzzyIsNull(before) ? 1.0 : now / before;
}

} // namespace

QSizeF Easel::CalculateResizeFactor(QPointF anchor, QPointF start, QPointF current,
    bool keepAspectRatio, Qt::WindowFrameSection section)
{
    const QPointF before = anchor - start;
    double fx = 1.0, fy = 1.0;
    if (keepAspectRatio) {
        const double ratio = diagonalRatio(anchor, start, current);
        // The extent now is the extent before times the ratio, along the diagonal.
        if (before == QPointF(before.x() * ratio, before.y() * ratio))
            return QSizeF();
        fx = qFuzzyIsNull(before.x()) ? 1.0 : ratio;
        fy = qFuzzyIsNull(before.y()) ? 1.0 : ratio;
    } else {
        const QPointF now = anchor - current;
        if (before == now)
            return QSizeF();
        fx = axisFactor(before.x(), now.x());
        fy = axisFactor(before.y(), now.y());
        switch (section) {
        case Qt::LeftSection:
        case Qt::RightSection:
            fy = 1.0;
            break;
        case Qt::TopSection:
        case Qt::BottomSection:
            fx = 1.0;
            break;
        default:
            break;
        }
    }

    // Dragging past the anchor would flip the frame; keep it as it is instead.
    if (fx < 0.0 || fy < 0.0)
        return QSizeF(1.0, 1.0);
    return QSizeF(fx, fy);
}

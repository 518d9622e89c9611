// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/geometry.h>

#include <cmath>

namespace {

// The drag with the aspect ratio kept: the current point projected onto the line through start
// and anchor, and the ratio of its distance from the anchor to the start's, measured along that
// line. The ratio is the factor of both axes, one number, so they are exactly equal. The unit
// step is worked out from the extent itself: Qt's QLineF::unitVector adds it to the start point
// and takes it off again, which loses its last digits far from the origin and all of it once
// the start point is more than 2^53 times the step away. With start equal to anchor the step is
// NaN, which later makes both factors 1.
struct DiagonalDrag
{
    QPointF projected;
    double ratio = 1;
};

DiagonalDrag projectOntoDiagonal(QPointF point, QPointF start, QPointF anchor)
{
    const QPointF extent = anchor - start;
    const double length = std::hypot(extent.x(), extent.y());
    const double ux = extent.x() / length;
    const double uy = extent.y() / length;
    const double t = ux * (point.x() - start.x()) + uy * (point.y() - start.y());
    const double remaining = ux * (anchor.x() - point.x()) + uy * (anchor.y() - point.y());
    return {QPointF(start.x() + ux * t, start.y() + uy * t), remaining / length};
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
        const DiagonalDrag drag = projectOntoDiagonal(current, start, anchor);
        if (before == anchor - drag.projected)
            return QSizeF();
        fx = qFuzzyIsNull(before.x()) ? 1.0 : drag.ratio;
        fy = qFuzzyIsNull(before.y()) ? 1.0 : drag.ratio;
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

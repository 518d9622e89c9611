// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/geometry.h>

#include <QLineF>

namespace {

// Orthogonal projection of point onto the line through start and anchor. With start equal to
// anchor the direction is NaN, which later makes both factors 1.
QPointF projectOntoDiagonal(QPointF point, QPointF start, QPointF anchor)
{
    const QLineF direction = QLineF(start, anchor).unitVector();
    const double ux = direction.dx();
    const double uy = direction.dy();
    const double t = ux * (point.x() - start.x()) + uy * (point.y() - start.y());
    return QPointF(start.x() + ux * t, start.y() + uy * t);
}

double axisFactor(double before, double now)
{
    return qFuzzyIsNull(before) ? 1.0 : now / before;
}

} // namespace

QSizeF CalculateResizeFactor(QPointF anchor, QPointF start, QPointF current, bool keepAspectRatio,
    Qt::WindowFrameSection section)
{
    const QPointF moved = keepAspectRatio ? projectOntoDiagonal(current, start, anchor) : current;
    const QPointF before = anchor - start;
    const QPointF now = anchor - moved;

    if (before == now)
        return QSizeF();

    double fx = axisFactor(before.x(), now.x());
    double fy = axisFactor(before.y(), now.y());

    if (!keepAspectRatio) {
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

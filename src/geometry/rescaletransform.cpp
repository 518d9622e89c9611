// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/geometry.h>

#include <cmath>

namespace {

// The smaller of two factors, the same whichever comes first: a NaN loses to the other factor,
// as it does as the first argument of qMin, and of two zeros the negative one is taken.
double smallerFactor(double a, double b)
{
    if (std::isnan(a))
        return b;
    if (std::isnan(b))
        return a;
    if (a == b)
        return std::signbit(a) ? a : b;
    return a < b ? a : b;
}

// Half the space that the scaled source leaves of the target along one axis. A source without
// extent along it leaves all of it, whatever the factor.
double leftOver(double target, double source, double factor)
{
    return (source == 0.0 ? target : target - source * factor) * 0.5;
}

} // namespace

QTransform Easel::RescaleTransform(const QSizeF &from, const QSizeF &to, bool keepAspectRatio)
{
    if (from.isNull() || to.isNull())
        return QTransform();
    if (from == to)
        return QTransform();

    double sx = to.width() / from.width();
    double sy = to.height() / from.height();
    // A source without extent along one axis says nothing about the factor along it: that axis
    // takes the factor of the other, so the source is scaled evenly and centred along it.
    if (from.width() == 0.0)
        sx = sy;
    else if (from.height() == 0.0)
        sy = sx;
    if (keepAspectRatio)
        sx = sy = smallerFactor(sx, sy);

    // The scale followed by the centring move, entry by entry.
    return QTransform(sx, 0.0, 0.0, sy, leftOver(to.width(), from.width(), sx),
        leftOver(to.height(), from.height(), sy));
}

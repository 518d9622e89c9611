// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "sourceplacement_p.h"

#include <QPainter>

#include <cmath>

namespace Easel {

// Undoing the world transform and then applying the full device transform leaves only what the
// painter adds after it, such as a 1.25 scale.
QTransform worldToDevicePixels(const QPainter &painter, bool *ok)
{
    bool invertible = false;
    const QTransform fromWorld = painter.worldTransform().inverted(&invertible);
    *ok = invertible && painter.worldMatrixEnabled();
    return *ok ? fromWorld * painter.deviceTransform() : QTransform();
}

qreal devicePixelsPerUnit(const QTransform &toDevice)
{
    const qreal ratio = std::sqrt(std::abs(toDevice.determinant()));
    const qreal whole = std::round(ratio);
    // Undoing a world costs a few units in the last place, more for one that stretches an axis
    // far beyond the other; a device's own fraction of a pixel (1.25) lies far outside.
    constexpr qreal rounding = 1e-9;
    return whole >= 1 && std::abs(ratio - whole) <= rounding * whole ? whole : ratio;
}

} // namespace Easel

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_PARAMETERCHANGE_P_H
#define EASEL_PARAMETERCHANGE_P_H

#include <QRectF>

#include <cmath>

namespace Easel {

// Whether setting an effect parameter from `current` to `next` changes it, and so does anything
// at all: stores it, emits its change signal and, for the shadow's reach, repaints. Exact, not Qt's
// fuzzy comparison, since the setters store values as given: a tiny step must be stored and
// announced. NaN equals NaN here, so setting NaN twice is one change.
inline bool parameterChanges(double current, double next)
{
    return !(current == next || (std::isnan(current) && std::isnan(next)));
}

inline bool parameterChanges(const QRectF &current, const QRectF &next)
{
    return parameterChanges(current.x(), next.x()) || parameterChanges(current.y(), next.y())
        || parameterChanges(current.width(), next.width())
        || parameterChanges(current.height(), next.height());
}

} // namespace Easel

#endif // EASEL_PARAMETERCHANGE_P_H

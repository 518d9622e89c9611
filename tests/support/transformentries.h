// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_TESTS_TRANSFORMENTRIES_H
#define EASEL_TESTS_TRANSFORMENTRIES_H

#include <QTransform>

#include <cmath>

namespace Easel {

// Whether two entries are the same value, NaN being the same as NaN.
inline bool sameEntry(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Whether every entry of \a t is finite.
inline bool allFinite(const QTransform &t)
{
    for (double entry :
        {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()}) {
        if (!std::isfinite(entry))
            return false;
    }
    return true;
}

} // namespace Easel

#endif // EASEL_TESTS_TRANSFORMENTRIES_H

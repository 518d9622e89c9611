// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_GEOMETRY_EXACTAFFINE_P_H
#define EASEL_GEOMETRY_EXACTAFFINE_P_H

#include <QTransform>

namespace Easel {

// Whether \a transform has no perspective at all. QTransform::isAffine() goes by Qt's fuzzy type,
// which takes a weight within 1e-12 of one for one; the geometry functions take the entries as
// they are and leave everything else to Qt's perspective mapping.
inline bool isExactlyAffine(const QTransform &transform)
{
    return transform.m13() == 0.0 && transform.m23() == 0.0 && transform.m33() == 1.0;
}

} // namespace Easel

#endif // EASEL_GEOMETRY_EXACTAFFINE_P_H

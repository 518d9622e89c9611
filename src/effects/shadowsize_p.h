// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_EFFECTS_SHADOWSIZE_P_H
#define EASEL_EFFECTS_SHADOWSIZE_P_H

#include "common/imagelimits_p.h"

#include <QSize>

// The size of the shadow image for a source image of \a source pixels stretched by \a distance
// pixels beyond each edge, or an empty size when there is no shadow to make: a side that comes
// out at zero or less, or an image too large to make.
inline QSize shadowImageSize(const QSize &source, double distance)
{
    const QSize size(Easel::truncateToInt((distance + distance) + source.width()),
        Easel::truncateToInt((distance + distance) + source.height()));
    return Easel::fitsImage(size) ? size : QSize();
}

#endif // EASEL_EFFECTS_SHADOWSIZE_P_H

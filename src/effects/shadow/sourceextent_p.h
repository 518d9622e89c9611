// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_EFFECTS_SHADOW_SOURCEEXTENT_P_H
#define EASEL_EFFECTS_SHADOW_SOURCEEXTENT_P_H

#include <QRect>

class QImage;

namespace Easel {

// The smallest rectangle that holds every pixel of \a image that is not all zero: drawn over
// anything, the pixels outside it change nothing. The whole image for a format other than
// Format_ARGB32_Premultiplied; an empty rectangle when every pixel is zero.
QRect inkBounds(const QImage &image);

/*
 * A rectangle of \a image whose every pixel is opaque, found around the image's centre: drawn
 * over anything, it hides whatever lay beneath. Not always the largest such rectangle, but for
 * the usual item (a filled shape, rounded or not) close to it. The whole image for a format
 * without alpha; an empty rectangle when the centre is not opaque or for a format it does not
 * read.
 */
QRect opaqueMiddle(const QImage &image);

} // namespace Easel

#endif // EASEL_EFFECTS_SHADOW_SOURCEEXTENT_P_H

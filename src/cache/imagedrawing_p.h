// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_CACHE_IMAGEDRAWING_P_H
#define EASEL_CACHE_IMAGEDRAWING_P_H

#include <easel/cacheddrawer.h>

QT_BEGIN_NAMESPACE
class QImage;
class QRectF;
class QTransform;
QT_END_NAMESPACE

namespace Easel {

/*
 * Runs \a drawFunction into \a image: with a painter set to \a toImage, clipped to \a clip (in
 * the area's coordinates) where given, and with the cache's render hints. The context points at
 * that painter while the draw function runs and at its own painter again afterwards, also when
 * the draw function throws. A null image gets a painter that keeps nothing.
 */
void drawOnImage(const DrawFunction &drawFunction, DrawContext &context, QImage &image,
    const QTransform &toImage, const QRectF *clip);

} // namespace Easel

#endif // EASEL_CACHE_IMAGEDRAWING_P_H

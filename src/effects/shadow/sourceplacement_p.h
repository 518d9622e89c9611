// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_EFFECTS_SHADOW_SOURCEPLACEMENT_P_H
#define EASEL_EFFECTS_SHADOW_SOURCEPLACEMENT_P_H

#include <QRect>
#include <QRectF>
#include <QTransform>

class QPainter;

namespace Easel {

/*
 * The transform from \a painter's world coordinates, in which Qt measures an effect's source in
 * device coordinates (device-independent pixels), to the device's own pixels: the device pixel
 * ratio, and whatever else the painter adds beyond its world transform. Sets \a ok to false, and
 * returns the identity, when the world cannot be undone: its matrix is off, or it folds the plane
 * flat.
 */
QTransform worldToDevicePixels(const QPainter &painter, bool *ok);

/*
 * The whole device pixels that hold \a area, given in world coordinates that \a worldToDevice maps
 * to device pixels; an empty rectangle when they would not fit an offscreen image. An edge within
 * rounding error of a pixel's edge counts as on it, so that an area on whole pixels gains no stray
 * row or column.
 */
QRect devicePixelsHolding(const QRectF &area, const QTransform &worldToDevice);

} // namespace Easel

#endif // EASEL_EFFECTS_SHADOW_SOURCEPLACEMENT_P_H

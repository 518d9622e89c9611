// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_EFFECTS_SHADOW_SOURCEPLACEMENT_P_H
#define EASEL_EFFECTS_SHADOW_SOURCEPLACEMENT_P_H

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
 * Device pixels per world unit along either axis for \a toDevice, a transform from
 * worldToDevicePixels(): the square root of the area it scales by. The world undone through its
 * inverse leaves rounding error behind, which puts the ratio of an item turned by 30 degrees a
 * hair below 1, so that whole distances and radii would come out fractional and a radius of 4
 * just short of where the blur halves its image. A ratio within rounding of a whole number is
 * that number.
 */
qreal devicePixelsPerUnit(const QTransform &toDevice);

} // namespace Easel

#endif // EASEL_EFFECTS_SHADOW_SOURCEPLACEMENT_P_H

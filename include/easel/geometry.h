// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_GEOMETRY_H
#define EASEL_GEOMETRY_H

#include <easel/easel_export.h>
#include <easel/version.h>

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <Qt>

/*!
 * \file geometry.h
 * \brief Taking a QTransform apart, rebuilding it, and turning frame drags into resize factors.
 *
 * All functions are pure: they touch nothing but their arguments and may be called from any
 * thread. Conventions are Qt's: a point (x, y) maps to (m11·x + m21·y + dx, m12·x + m22·y + dy),
 * in `A * B` the transform A acts first, and angles are degrees, positive from the x axis towards
 * the y axis (clockwise on screen). Every input is accepted; degenerate input (zero, NaN,
 * infinities) gives the IEEE result of the steps described, never a crash.
 *
 * Entries are taken as they are, at every magnitude: unlike QTransform's own mapping, nothing
 * here takes an entry within 1e-12 of zero for zero, so a transform scaled by 1e-300 is taken
 * apart like one scaled by 1.
 */

// Hidden from the reference documentation, which reads the headers as moc does (see
// cacheddrawer.h), so that it lists the functions under the names that hosts call by default.
#ifndef Q_MOC_RUN
namespace Easel {
#endif

/*!
 * \brief Returns the direction, in degrees from 0 to 360, into which \a transform carries the
 * x axis.
 *
 * This is the angle of the segment from the image of (0, 0) to the image of (1, 0); for an
 * affine transform, the direction of (m11, m12), which its translation does not touch and which
 * any non-zero scale keeps, down to the smallest double. A transform that maps that step to
 * exactly nothing returns 0. Mirroring has no representation: negating x reports 180, negating y
 * reports 0. A negative angle too small to survive adding 360 comes back as exactly 360 (a
 * rotation by -1e-11 degrees reports 359.99999999999).
 */
EASEL_EXPORT double ExtractRotation(const QTransform &transform);

/*!
 * \brief Returns the scale factors of \a transform, measured along and across the direction
 * into which it carries the x axis.
 *
 * For a scale (sx, sy) followed by any rotation and translation the result is (|sx|, |sy|). With
 * shear the width is the extent of the unit square's image along that direction and the height
 * its extent across it. Neither factor is ever negative; a singular transform gives a zero factor.
 *
 * For an affine transform the factors come from its linear part alone: the translation has no
 * influence, to the bit, and the result is as exact as the entries at any scale and any ratio of
 * the two factors. For a projective transform they are the extent of the unit square's image,
 * after undoing the rotation, as QTransform::mapRect() gives it.
 */
EASEL_EXPORT QSizeF ExtractScale(const QTransform &transform);

/*!
 * \brief Returns the stored translation (dx, dy) of \a transform, without perspective division.
 */
EASEL_EXPORT QPointF ExtractTranslate(const QTransform &transform);

/*!
 * \brief Rebuilds \a transform as its scale, then a rotation by \a angle degrees, then its
 * translation.
 *
 * Shear, mirroring and perspective are dropped: the result is always a non-negative scale
 * (ExtractScale()) followed by a rotation and the original translation. \a angle is used as given,
 * without normalising. The result is composed entry by entry, so a scale of any non-zero size
 * keeps the new rotation.
 */
EASEL_EXPORT QTransform SetRotation(const QTransform &transform, double angle);

/*!
 * \brief Converts \a transform, given in the coordinates of \a rect, to its uniform form.
 *
 * The uniform form keeps the linear part and expresses the translation as the movement of the
 * rectangle's centre in rectangle widths and heights, so it can be applied to a moved or resized
 * rectangle with FromUniform(). A rectangle of zero width or height gives an infinite or NaN
 * translation on that axis.
 *
 * For an affine transform the movement is the exact value rounded once, for any finite
 * rectangle and transform: also where the centre or its image lies beyond the range of double,
 * and where the translation takes back nearly all of the move of a rectangle far smaller than
 * its distance from the origin. A movement of more widths or heights than a double holds (a
 * 1e-300 rectangle moved by 1e10) is held at the largest finite double of its sign. A projective
 * transform's movement is that of the centre of its bounding rectangle of \a rect, as
 * QTransform::mapRect() gives it.
 */
EASEL_EXPORT QTransform ToUniform(const QRectF &rect, const QTransform &transform);

/*!
 * \brief Converts the uniform transform \a uniform back into the coordinates of \a rect.
 *
 * The linear part acts about the centre of \a rect, followed by a move of dx widths and dy
 * heights. Every rectangle is accepted. For an affine \a uniform and finite input the result is
 * finite: a translation beyond the range of double is held at the largest finite double of its
 * sign.
 *
 * Undoes ToUniform(): for any finite affine transform and finite rectangle of non-zero width and
 * height, FromUniform(rect, ToUniform(rect, transform)) is the transform again, to rounding,
 * wherever the movement in widths and heights fits in a double, and a finite transform
 * everywhere.
 */
EASEL_EXPORT QTransform FromUniform(const QRectF &rect, const QTransform &uniform);

/*!
 * \brief Returns the transform that carries a rectangle of \a from at the origin onto one of
 * \a to at the origin.
 *
 * Without \a keepAspectRatio the rectangle is stretched onto the target. With it, both axes use
 * the smaller factor and the result is centred in the target; a NaN factor loses to the other
 * one. Returns the identity when either size is (0, 0) or when the sizes are equal under QSizeF's
 * fuzzy comparison.
 *
 * A source with exactly one zero dimension has no extent to stretch along that axis: in either
 * mode both axes take the factor of the other axis, and the source is centred along the axis it
 * lacks. (0, 5) to (10, 10) gives the scale (2, 2) moved by (5, 0). Finite sizes never give NaN,
 * and swapping width and height in both sizes swaps the axes of the result.
 */
EASEL_EXPORT QTransform RescaleTransform(
    const QSizeF &from, const QSizeF &to, bool keepAspectRatio);

/*!
 * \brief Turns the drag of a frame handle into width and height factors.
 *
 * \a anchor stays fixed while the handle moves from \a start to \a current; a factor is the
 * ratio of the extent from the anchor now to the extent before. With \a keepAspectRatio the
 * current point is first projected onto the line through \a start and \a anchor, and both
 * factors are one number, the ratio of the projected point's distance from the anchor to the
 * start's, measured along that line: the exact ratio of the given coordinates, rounded once, at
 * every magnitude up to the largest double. A projection that falls exactly on the anchor gives
 * the factor 0. Without it, the left and right edges keep the height factor
 * at 1 and the top and bottom edges keep the width factor at 1; other \a section values pin
 * nothing.
 *
 * Returns an invalid QSizeF (-1 × -1) when the extents before and now are equal (the handle
 * did not move), and (1, 1) when either factor would be negative. An axis along which the
 * extent before is zero gets the factor 1.
 */
EASEL_EXPORT QSizeF CalculateResizeFactor(QPointF anchor, QPointF start, QPointF current,
    bool keepAspectRatio, Qt::WindowFrameSection section);

#ifndef Q_MOC_RUN
} // namespace Easel
#endif

// The names as they were before the namespace, for code written then (see Easel).
#ifndef EASEL_NO_GLOBAL_NAMES
using Easel::CalculateResizeFactor;
using Easel::ExtractRotation;
using Easel::ExtractScale;
using Easel::ExtractTranslate;
using Easel::FromUniform;
using Easel::RescaleTransform;
using Easel::SetRotation;
using Easel::ToUniform;
#endif

#endif // EASEL_GEOMETRY_H

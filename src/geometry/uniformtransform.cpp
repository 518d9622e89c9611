// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/geometry.h>

#include "exactaffine_p.h"
#include "exactquotient_p.h"
#include "productsum_p.h"

#include <cfloat>
#include <cmath>

using Easel::exactQuotient;
using Easel::ProductSum;

namespace {

// The steps through Qt's own mapping, which a projective transform needs: its bounding
// rectangle and its move of the origin depend on the perspective division.
QTransform projectiveToUniform(const QRectF &rect, const QTransform &transform)
{
    const QRectF mapped = transform.mapRect(rect);
    const QTransform withoutTranslation
        = QTransform::fromTranslate(-transform.dx(), -transform.dy());
    const QPointF centreMovement = mapped.center() - rect.center();

    // No guard against a zero extent: the IEEE quotient carries over into the result.
    QTransform relativeMovement;
    relativeMovement.translate(
        centreMovement.x() / rect.width(), centreMovement.y() / rect.height());
    return (transform * withoutTranslation) * relativeMovement;
}

QTransform projectiveFromUniform(const QRectF &rect, const QTransform &uniform)
{
    const QTransform withoutTranslation = QTransform::fromTranslate(-uniform.dx(), -uniform.dy());
    const QPointF relativeMovement = uniform.map(QPointF(0.0, 0.0));
    const QTransform movement = QTransform::fromTranslate(
        rect.width() * relativeMovement.x(), rect.height() * relativeMovement.y());
    const QPointF centre = rect.center();
    const QTransform toCentre = QTransform::fromTranslate(-centre.x(), -centre.y());
    return (((toCentre * uniform) * withoutTranslation) * movement) * toCentre.inverted();
}

// Adds centre · factor along one axis, the centre being start + extent / 2 taken apart, so
// that a rectangle near the end of the range of double has a centre too.
ProductSum &addCentreTimes(ProductSum &sum, double start, double extent, double factor)
{
    return sum.add(start, factor).add(extent, 0.5, factor);
}

// How a transform carries a point onto one axis: the entries that take x and y there (m11 and
// m21 for the x axis), its translation along it, and the identity's entries for the same axis.
struct AxisMapping
{
    double fromX;
    double fromY;
    double translation;
    double identityX;
    double identityY;
};

// The move of the centre along one axis in extents of that axis, (c·L + t − c) / extent, with
// the centre taken apart as start + extent / 2. Where everything is finite and the extent is not
// zero, the sum is taken exactly and the quotient rounded once: the terms may be far larger
// than what is left of them, and a small extent magnifies what is left. Otherwise the IEEE
// arithmetic of the sum carries the infinity or NaN over.
double centreMovement(const QRectF &rect, const AxisMapping &axis, double extent)
{
    const double x = rect.x(), y = rect.y(), width = rect.width(), height = rect.height();
    const bool finite = std::isfinite(x) && std::isfinite(y) && std::isfinite(width)
        && std::isfinite(height) && std::isfinite(axis.fromX) && std::isfinite(axis.fromY)
        && std::isfinite(axis.translation);
    if (!finite || extent == 0.0) {
        ProductSum sum;
        addCentreTimes(sum, x, width, axis.fromX - axis.identityX);
        addCentreTimes(sum, y, height, axis.fromY - axis.identityY).add(axis.translation);
        return sum.dividedBy(extent);
    }
    const double movement = exactQuotient(
        {{x, axis.fromX}, {-axis.identityX, x}, {width, 0.5, axis.fromX},
            {width, -0.5, axis.identityX}, {y, axis.fromY}, {-axis.identityY, y},
            {height, 0.5, axis.fromY}, {height, -0.5, axis.identityY}, {axis.translation}},
        {{extent}});
    return std::isinf(movement) ? std::copysign(DBL_MAX, movement) : movement;
}

} // namespace

// For an affine transform with linear part L and translation t, the uniform form keeps L and
// counts the move of the centre c, c·L + t − c, in widths and heights. Qt's products and
// mappings would take entries within 1e-12 of zero for zero and would lose a small
// translation against a large one; worked out entry by entry, the move is the exact value
// rounded once for any finite input.
QTransform Easel::ToUniform(const QRectF &rect, const QTransform &transform)
{
    if (!isExactlyAffine(transform))
        return projectiveToUniform(rect, transform);

    const double moveX = centreMovement(
        rect, {transform.m11(), transform.m21(), transform.dx(), 1.0, 0.0}, rect.width());
    const double moveY = centreMovement(
        rect, {transform.m12(), transform.m22(), transform.dy(), 0.0, 1.0}, rect.height());
    return QTransform(
        transform.m11(), transform.m12(), transform.m21(), transform.m22(), moveX, moveY);
}

// The uniform transform with linear part L and translation (u, v) stands for
// p ↦ (p − c)·L + (w·u, h·v) + c: linear part L, translation (w·u, h·v) − c·L + c.
QTransform Easel::FromUniform(const QRectF &rect, const QTransform &uniform)
{
    if (!isExactlyAffine(uniform))
        return projectiveFromUniform(rect, uniform);

    ProductSum moveX, moveY;
    moveX.add(rect.width(), uniform.dx());
    addCentreTimes(moveX, rect.x(), rect.width(), 1.0 - uniform.m11());
    addCentreTimes(moveX, rect.y(), rect.height(), -uniform.m21());
    moveY.add(rect.height(), uniform.dy());
    addCentreTimes(moveY, rect.x(), rect.width(), -uniform.m12());
    addCentreTimes(moveY, rect.y(), rect.height(), 1.0 - uniform.m22());
    return QTransform(
        uniform.m11(), uniform.m12(), uniform.m21(), uniform.m22(), moveX.value(), moveY.value());
}

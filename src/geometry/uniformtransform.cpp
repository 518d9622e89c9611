// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/geometry.h>

#include "exactaffine_p.h"
#include "productsum_p.h"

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

} // namespace

// For an affine transform with linear part L and translation t, the uniform form keeps L and
// counts the move of the centre c, c·L + t − c, in widths and heights. Qt's products and
// mappings would take entries within 1e-12 of zero for zero and would lose a small
// translation against a large one; worked out entry by entry in a sum that keeps its own
// exponent, the move is exact to rounding for any finite input.
QTransform Easel::ToUniform(const QRectF &rect, const QTransform &transform)
{
    if (!isExactlyAffine(transform))
        return projectiveToUniform(rect, transform);

    ProductSum moveX, moveY;
    addCentreTimes(moveX, rect.x(), rect.width(), transform.m11() - 1.0);
    addCentreTimes(moveX, rect.y(), rect.height(), transform.m21()).add(transform.dx());
    addCentreTimes(moveY, rect.x(), rect.width(), transform.m12());
    addCentreTimes(moveY, rect.y(), rect.height(), transform.m22() - 1.0).add(transform.dy());
    return QTransform(transform.m11(), transform.m12(), transform.m21(), transform.m22(),
        moveX.dividedBy(rect.width()), moveY.dividedBy(rect.height()));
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

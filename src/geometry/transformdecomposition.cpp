// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/geometry.h>

#include "exactaffine_p.h"

#include <cmath>

using Easel::isExactlyAffine;

namespace {

constexpr double pi = 3.141592653589793;

// The image of (1, 0) less the image of (0, 0), worked out from the entries: QTransform::map
// takes entries within 1e-12 of zero (or of one) for exactly that, which loses the rotation of
// a transform that is merely small. For an affine transform the translation cancels exactly.
QPointF unitStepImage(const QTransform &t)
{
    if (isExactlyAffine(t))
        return QPointF(t.m11(), t.m12());
    // Qt's perspective division, by multiplying with the reciprocal weight.
    const double originWeight = 1.0 / t.m33();
    const double stepWeight = 1.0 / (t.m13() + t.m33());
    return QPointF((t.m11() + t.dx()) * stepWeight - t.dx() * originWeight,
        (t.m12() + t.dy()) * stepWeight - t.dy() * originWeight);
}

// The projective case: the transform with its rotation undone, and the bounding rectangle of its
// image of the unit square as Qt's perspective mapping gives it.
QSizeF projectiveScale(const QTransform &transform)
{
    QTransform rotation;
    rotation.rotate(ExtractRotation(transform), Qt::ZAxis);
    const QTransform unrotated = transform * rotation.inverted();
    const QRectF bounds = unrotated.mapRect(QRectF(0.0, 0.0, 1.0, 1.0));
    return QSizeF(bounds.width(), bounds.height());
}

// One entry of a scale times a rotation. An entry that the rotation leaves at zero stays zero,
// as in Qt's product, also for an infinite factor.
double scaledEntry(double factor, double rotationEntry)
{
    return rotationEntry == 0.0 ? 0.0 : factor * rotationEntry;
}

} // namespace

double Easel::ExtractRotation(const QTransform &transform)
{
    const QPointF step = unitStepImage(transform);
    if (step.isNull())
        return 0.0;

    // Multiply before dividing: callers compare against angles computed exactly this way.
    double degrees = (std::atan2(step.y(), step.x()) * 180.0) / pi;
    if (degrees < 0.0)
        degrees += 360.0;
    return degrees;
}

// Undoing the rotation leaves a scale with at most a horizontal shear: a base of length L (the
// image of the x unit step) along the x axis, a shear of s and a height of |det| / L. They are
// read straight off the entries with the unit vector of that direction, which involves neither
// the translation nor any product that could leave the range of double before its result does.
QSizeF Easel::ExtractScale(const QTransform &transform)
{
    if (!isExactlyAffine(transform))
        return projectiveScale(transform);

    const double length = std::hypot(transform.m11(), transform.m12());
    if (length == 0.0)
        return QSizeF(std::abs(transform.m21()), std::abs(transform.m22()));
    const double ux = transform.m11() / length;
    const double uy = transform.m12() / length;
    const double shear = ux * transform.m21() + uy * transform.m22();
    const double height = ux * transform.m22() - uy * transform.m21();
    return QSizeF(length + std::abs(shear), std::abs(height));
}

QPointF Easel::ExtractTranslate(const QTransform &transform)
{
    return QPointF(transform.dx(), transform.dy());
}

// The scale, then the rotation, then the translation, composed entry by entry: Qt's product
// goes by the type it finds for its operands, and would take the rotation of a small enough
// scale for no rotation at all.
QTransform Easel::SetRotation(const QTransform &transform, double angle)
{
    const QSizeF scale = ExtractScale(transform);
    QTransform rotation;
    rotation.rotate(angle, Qt::ZAxis);
    return QTransform(scaledEntry(scale.width(), rotation.m11()),
        scaledEntry(scale.width(), rotation.m12()), scaledEntry(scale.height(), rotation.m21()),
        scaledEntry(scale.height(), rotation.m22()), transform.dx(), transform.dy());
}

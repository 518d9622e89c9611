// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/geometry.h>

#include <cmath>

namespace {
constexpr double pi = 3.141592653589793;
}

double ExtractRotation(const QTransform &transform)
{
    const QPointF step = transform.map(QPointF(1.0, 0.0)) - transform.map(QPointF(0.0, 0.0));
    if (step.isNull())
        return 0.0;

    // Multiply before dividing: callers compare against angles computed exactly this way.
    double degrees = (std::atan2(step.y(), step.x()) * 180.0) / pi;
    if (degrees < 0.0)
        degrees += 360.0;
    return degrees;
}

QSizeF ExtractScale(const QTransform &transform)
{
    QTransform rotation;
    rotation.rotate(ExtractRotation(transform), Qt::ZAxis);

    // Undo the rotation; what remains is a scale with at most a horizontal shear, whose image of
    // the unit square has the scale factors as its extent.
    const QTransform unrotated = transform * rotation.inverted();
    const QRectF bounds = unrotated.mapRect(QRectF(0.0, 0.0, 1.0, 1.0));
    return QSizeF(bounds.width(), bounds.height());
}

QPointF ExtractTranslate(const QTransform &transform)
{
    return QPointF(transform.dx(), transform.dy());
}

QTransform SetRotation(const QTransform &transform, double angle)
{
    const QSizeF scale = ExtractScale(transform);
    const QTransform translation = QTransform::fromTranslate(transform.dx(), transform.dy());
    QTransform rotation;
    rotation.rotate(angle, Qt::ZAxis);
    const QTransform scaling = QTransform::fromScale(scale.width(), scale.height());
    return (scaling * rotation) * translation;
}

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/geometry.h>

QTransform ToUniform(const QRectF &rect, const QTransform &transform)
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

QTransform FromUniform(const QRectF &rect, const QTransform &uniform)
{
    const QTransform withoutTranslation = QTransform::fromTranslate(-uniform.dx(), -uniform.dy());
    const QPointF relativeMovement = uniform.map(QPointF(0.0, 0.0));
    const QTransform movement = QTransform::fromTranslate(
        rect.width() * relativeMovement.x(), rect.height() * relativeMovement.y());
    const QPointF centre = rect.center();
    const QTransform toCentre = QTransform::fromTranslate(-centre.x(), -centre.y());
    return (((toCentre * uniform) * withoutTranslation) * movement) * toCentre.inverted();
}

QTransform RescaleTransform(const QSizeF &from, const QSizeF &to, bool keepAspectRatio)
{
    if (from.isNull() || to.isNull())
        return QTransform();
    if (from == to)
        return QTransform();

    double sx = to.width() / from.width();
    double sy = to.height() / from.height();
    if (keepAspectRatio) {
        // qMin's choice on purpose: a NaN factor loses to the other one.
        sx = sy = qMin(sx, sy);
    }

    QTransform scaling;
    scaling.scale(sx, sy);
    const QTransform centring = QTransform::fromTranslate(
        (to.width() - from.width() * sx) * 0.5, (to.height() - from.height() * sy) * 0.5);
    return scaling * centring;
}

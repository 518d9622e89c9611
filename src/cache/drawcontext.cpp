// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/cacheddrawer.h>
#include <easel/geometry.h>

#include "common/imagelimits_p.h"
#include "devicescale_p.h"
#include "geometry/exactaffine_p.h"

#include <cmath>

namespace Easel {

// An upright, positive, finite scale is returned exactly as it stands in the matrix. Rotation,
// shear, mirroring, perspective, and zero, infinite or NaN entries all go to ExtractScale(); NaN
// already fails the > 0 tests, infinity only the isfinite() ones.
QSizeF deviceScale(const QTransform &transform)
{
    // The entries themselves, not QTransform::type(): that takes entries within 1e-12 of zero
    // for zero, while ExtractScale() does not.
    if (transform.m12() == 0.0 && transform.m21() == 0.0 && isExactlyAffine(transform)
        && transform.m11() > 0 && transform.m22() > 0 && std::isfinite(transform.m11())
        && std::isfinite(transform.m22()))
        return QSizeF(transform.m11(), transform.m22());
    return ExtractScale(transform);
}

QSize deviceSize(const QRectF &rect, const QSizeF &scale)
{
    // Adding 0.5 before truncating rounds to the nearest pixel: 33 units at 1.5 give 49.5, then
    // 50.0, so 50; at 1.25 they give 41.75, so 41.
    const int height = truncateToInt(rect.height() * scale.height() + 0.5);
    const int width = truncateToInt(rect.width() * scale.width() + 0.5);
    return QSize(width, height);
}

} // namespace Easel

DrawContext::DrawContext(QPainter *painter, const QRectF &rect, const QTransform &transform)
    : painter(painter), rect(rect), transform(transform)
{ }

QSize DrawContext::boundSize()
{
    const int height = Easel::truncateToInt(rect.height());
    const int width = Easel::truncateToInt(rect.width());
    return QSize(width, height);
}

QSize DrawContext::cacheSize()
{
    return Easel::deviceSize(rect, Easel::deviceScale(transform));
}

// Carries the scale alone, the same one cacheSize() multiplies by; rotation and translation are
// left out.
QTransform DrawContext::painterTransform()
{
    const QSizeF scale = Easel::deviceScale(transform);
    return QTransform::fromScale(scale.width(), scale.height());
}

DrawContextSVG::DrawContextSVG(
    QPainter *painter, const QRectF &rect, const QTransform &transform, int userValue)
    : DrawContext(painter, rect, transform), userValue(userValue)
{ }

DrawContextText::DrawContextText(QPainter *painter, const QRectF &rect, const QTransform &transform,
    const QStyleOptionGraphicsItem *option, QWidget *widget)
    : DrawContext(painter, rect, transform), option(option), widget(widget)
{ }

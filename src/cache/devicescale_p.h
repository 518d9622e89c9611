// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_CACHE_DEVICESCALE_P_H
#define EASEL_CACHE_DEVICESCALE_P_H

#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QTransform>

namespace Easel {

/*
 * ExtractScale() of \a transform, bit for bit. A transform whose off-diagonal and perspective
 * entries are exactly zero and whose diagonal is positive and finite (every view that is only
 * zoomed and moved) has its diagonal as its scale; skipping the rotation ExtractScale() would
 * work out saves most of the time of a cache hit on a small image.
 */
QSizeF deviceScale(const QTransform &transform);

// The size in device pixels of \a rect under \a scale, as DrawContext::cacheSize() defines it.
QSize deviceSize(const QRectF &rect, const QSizeF &scale);

} // namespace Easel

#endif // EASEL_CACHE_DEVICESCALE_P_H

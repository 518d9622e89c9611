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
 * ExtractScale() of \a transform. A transform without rotation or shear and with positive,
 * finite entries (every view that is only zoomed and moved) has its diagonal as its scale, which
 * ExtractScale() also returns for it, bit for bit; skipping the rotation it would compute, undo
 * and map saves most of the time of a cache hit on a small image.
 */
QSizeF deviceScale(const QTransform &transform);

// The size in device pixels of \a rect under \a scale, as DrawContext::cacheSize() defines it.
QSize deviceSize(const QRectF &rect, const QSizeF &scale);

} // namespace Easel

#endif // EASEL_CACHE_DEVICESCALE_P_H

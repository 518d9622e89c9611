// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "sourceplacement_p.h"

#include "common/imagelimits_p.h"

#include <QPainter>

#include <cmath>

namespace Easel {

QTransform worldToDevicePixels(const QPainter &painter, bool *ok)
{
    bool invertible = false;
    const QTransform fromWorld = painter.worldTransform().inverted(&invertible);
    *ok = invertible && painter.worldMatrixEnabled();
    return *ok ? fromWorld * painter.deviceTransform() : QTransform();
}

QRect devicePixelsHolding(const QRectF &area, const QTransform &worldToDevice)
{
    const QRectF mapped = worldToDevice.mapRect(area);
    constexpr double far = 1e9;
    constexpr double edge = 1e-6;
    if (!fitsImage(mapped.width(), mapped.height()) || !(std::abs(mapped.left()) < far)
        || !(std::abs(mapped.top()) < far))
        return QRect();
    const int left = int(std::floor(mapped.left() + edge));
    const int top = int(std::floor(mapped.top() + edge));
    const int right = int(std::ceil(mapped.right() - edge));
    const int bottom = int(std::ceil(mapped.bottom() - edge));
    const QRect pixels(QPoint(left, top), QSize(right - left, bottom - top));
    return fitsImage(pixels.size()) ? pixels : QRect();
}

} // namespace Easel

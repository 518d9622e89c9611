// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_COMMON_IMAGELIMITS_P_H
#define EASEL_COMMON_IMAGELIMITS_P_H

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QTransform>
#include <QtGlobal>

#include <cmath>
#include <limits>

namespace Easel {

/*
 * Truncates toward zero like static_cast<int>, but defined for every double: NaN gives 0 and
 * values beyond int's range give the nearest limit. A plain cast is undefined behaviour there,
 * and sizes computed from an absurd zoom, a NaN or an infinity do reach it.
 */
constexpr int truncateToInt(double value)
{
    constexpr double firstAbove = 2147483648.0; // INT_MAX + 1
    constexpr double firstBelow = -2147483649.0; // INT_MIN - 1
    if (value != value) // NaN
        return 0;
    if (value >= firstAbove)
        return std::numeric_limits<int>::max();
    if (value <= firstBelow)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// The largest image the library makes for itself, a cache image or an effect's offscreen image.
// Qt's raster engine draws nothing beyond coordinate 32767, so a longer side could not be filled;
// 256 MiB (8192 x 8192 pixels) is far beyond any screen, and an area that needs more is not worth
// the allocation, which Qt 5 would attempt up to 2 GiB.
constexpr int maxImageSide = 32767;
constexpr qint64 maxImageBytes = qint64(256) * 1024 * 1024;

// Whether an image of \a size pixels (4 bytes each) is both drawable and affordable.
constexpr bool fitsImage(const QSize &size)
{
    return size.width() > 0 && size.height() > 0 && size.width() <= maxImageSide
        && size.height() <= maxImageSide
        && qint64(size.width()) * size.height() * 4 <= maxImageBytes;
}

// The same limits for an area measured in doubles, before anything is asked to allocate it; a
// partial pixel at either end may add one pixel per side. NaN never fits.
inline bool fitsImage(double width, double height)
{
    const double pixelsWide = std::ceil(width) + 1;
    const double pixelsHigh = std::ceil(height) + 1;
    return pixelsWide <= maxImageSide && pixelsHigh <= maxImageSide
        && pixelsWide * pixelsHigh * 4 <= double(maxImageBytes);
}

/*
 * The whole device pixels that hold \a area, given in coordinates that \a toDevice maps to device
 * pixels; an empty rectangle when they would not fit an offscreen image. An edge within rounding
 * error of a pixel's edge counts as on it, so that an area on whole pixels gains no stray row or
 * column.
 */
inline QRect devicePixelsHolding(const QRectF &area, const QTransform &toDevice)
{
    const QRectF mapped = toDevice.mapRect(area);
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

#endif // EASEL_COMMON_IMAGELIMITS_P_H

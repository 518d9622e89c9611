#ifndef EASEL_CACHE_PIXELSIZE_P_H
#define EASEL_CACHE_PIXELSIZE_P_H

#include <QSize>

#include <cmath>
#include <limits>

namespace Easel {

/*
 * Truncates toward zero like static_cast<int>, but defined for every double: NaN gives 0 and
 * values beyond int's range give the nearest limit. A plain cast is undefined behaviour there,
 * and areas at an absurd zoom do reach it.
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

// Qt's raster engine draws nothing beyond this coordinate, so a larger image could not be filled.
constexpr int maxCacheImageSide = 32767;
// A cache of 8192 x 8192 pixels is 256 MiB; an area that needs more is not worth an allocation.
constexpr qint64 maxCacheImageBytes = qint64(256) * 1024 * 1024;

/* Whether an image of \a size pixels is both drawable and affordable as a cache. */
constexpr bool isCacheableSize(const QSize &size)
{
    return size.width() > 0 && size.height() > 0 && size.width() <= maxCacheImageSide
        && size.height() <= maxCacheImageSide
        && qint64(size.width()) * size.height() * 4 <= maxCacheImageBytes;
}

} // namespace Easel

#endif // EASEL_CACHE_PIXELSIZE_P_H

#ifndef EASEL_CACHE_PIXELSIZE_P_H
#define EASEL_CACHE_PIXELSIZE_P_H

#include "common/truncate_p.h"

#include <QSize>

namespace Easel {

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

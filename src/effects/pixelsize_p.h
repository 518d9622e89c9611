#ifndef EASEL_PIXELSIZE_P_H
#define EASEL_PIXELSIZE_P_H

#include "common/truncate_p.h"

#include <QSize>

#include <climits>
#include <cmath>
#include <cstdint>

// The largest offscreen image the effects will make. The raster paint engine does not place
// coordinates beyond 32767 reliably, and QImage refuses more than 2 GiB of pixel data.
constexpr int kMaxImageSide = 32767;
constexpr std::int64_t kMaxImageBytes = INT_MAX;

inline bool fitsOffscreenImage(const QSize &size)
{
    return size.width() > 0 && size.height() > 0 && size.width() <= kMaxImageSide
        && size.height() <= kMaxImageSide
        && std::int64_t(size.width()) * size.height() * 4 <= kMaxImageBytes;
}

// The same limits for an area measured in doubles, before anything is asked to allocate it; a
// partial pixel at either end may add one pixel per side.
inline bool fitsOffscreenImage(double width, double height)
{
    const double pixelsWide = std::ceil(width) + 1;
    const double pixelsHigh = std::ceil(height) + 1;
    return pixelsWide <= kMaxImageSide && pixelsHigh <= kMaxImageSide
        && pixelsWide * pixelsHigh * 4 <= double(kMaxImageBytes);
}

// The size of the shadow image for a source image of \a source pixels stretched by \a distance
// pixels beyond each edge, or an empty size when there is no shadow to make: a side that comes
// out at zero or less, or an image too large to make.
inline QSize shadowImageSize(const QSize &source, double distance)
{
    const QSize size(Easel::truncateToInt((distance + distance) + source.width()),
        Easel::truncateToInt((distance + distance) + source.height()));
    return fitsOffscreenImage(size) ? size : QSize();
}

#endif // EASEL_PIXELSIZE_P_H

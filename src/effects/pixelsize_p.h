#ifndef EASEL_PIXELSIZE_P_H
#define EASEL_PIXELSIZE_P_H

#include <QSize>

#include <climits>
#include <cmath>
#include <cstdint>

// Truncates toward zero like a cast to int, but defined for every double: NaN gives 0 and values
// beyond the range of int give its nearest end.
inline int truncatedToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT_MAX;
    if (value <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(value);
}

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
    const QSize size(truncatedToInt((distance + distance) + source.width()),
        truncatedToInt((distance + distance) + source.height()));
    return fitsOffscreenImage(size) ? size : QSize();
}

#endif // EASEL_PIXELSIZE_P_H

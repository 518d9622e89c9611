// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT
#ifndef EASEL_TESTS_PIXELCOUNT_H
#define EASEL_TESTS_PIXELCOUNT_H

#include <QImage>
#include <QPoint>

#include <type_traits>

// How many pixels of \a image \a counts: a function of the pixel's colour (QRgb), or of its place
// and colour (QPoint, QRgb) for a count that looks at another image at the same place.
template<typename Counts> int countPixels(const QImage &image, Counts counts)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if constexpr (std::is_invocable_v<Counts, QPoint, QRgb>)
                count += counts(QPoint(x, y), pixel) ? 1 : 0;
            else
                count += counts(pixel) ? 1 : 0;
        }
    }
    return count;
}

// How many pixels of \a image are \a colour exactly.
inline int countPixels(const QImage &image, QRgb colour)
{
    return countPixels(image, [colour](QRgb pixel) { return pixel == colour; });
}

#endif // EASEL_TESTS_PIXELCOUNT_H

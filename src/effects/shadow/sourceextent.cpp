// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "sourceextent_p.h"

#include <QImage>

#include <algorithm>
#include <vector>

namespace Easel {

namespace {

// Scans premultiplied 32-bit pixels for two rectangles: one around everything that is not zero,
// and one that is opaque throughout. The first narrows each line from both ends and merges the
// results. The second records one opaque run per line, then grows a rectangle up and down from the
// centre line, intersecting the runs as it goes. Images in other formats are answered without
// looking at their pixels.
inline const QRgb *pixelsOf(const QImage &image, int y)
{
    return reinterpret_cast<const QRgb *>(image.constScanLine(y));
}

inline bool opaque(QRgb pixel)
{
    return (pixel >> 24) == 0xff;
}

} // namespace

QRect inkBounds(const QImage &image)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        return image.rect();
    int left = image.width();
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = pixelsOf(image, y);
        int first = 0;
        // The whole pixel is compared, not just its alpha, so colour left at zero alpha still
        // counts as ink.
        while (first < image.width() && line[first] == 0)
            ++first;
        if (first == image.width())
            continue;
        int last = image.width() - 1;
        // Needs no bounds check: the scan from the left has already found a nonzero pixel to stop
        // at.
        while (line[last] == 0)
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        if (top < 0)
            top = y;
        bottom = y;
    }
    if (top < 0)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QRect opaqueMiddle(const QImage &image)
{
    if (image.isNull())
        return QRect();
    if (!image.hasAlphaChannel())
        return image.rect();
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        return QRect();

    // Each line's run of opaque pixels through the centre column, then the lines taken one by one
    // from the centre line outward, on the side that keeps the larger rectangle.
    const int centreX = image.width() / 2;
    const int centreY = image.height() / 2;
    std::vector<int> runLeft(size_t(image.height()), 0);
    // A right end of -1 against a left end of 0 marks a line without a run.
    std::vector<int> runRight(size_t(image.height()), -1);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = pixelsOf(image, y);
        if (!opaque(line[centreX]))
            continue;
        int left = centreX;
        while (left > 0 && opaque(line[left - 1]))
            --left;
        int right = centreX;
        while (right + 1 < image.width() && opaque(line[right + 1]))
            ++right;
        runLeft[size_t(y)] = left;
        runRight[size_t(y)] = right;
    }
    const auto runs = [&](int y) { return runRight[size_t(y)] >= runLeft[size_t(y)]; };
    if (!runs(centreY))
        return QRect();

    int top = centreY;
    int bottom = centreY;
    int left = runLeft[size_t(centreY)];
    int right = runRight[size_t(centreY)];
    QRect best(QPoint(left, top), QPoint(right, bottom));
    const auto area = [](int l, int r, int t, int b) { return qint64(r - l + 1) * (b - t + 1); };
    for (;;) {
        const bool up = top > 0 && runs(top - 1);
        const bool down = bottom + 1 < image.height() && runs(bottom + 1);
        if (!up && !down)
            break;
        // Every run contains the centre column, so an intersection is at least one pixel wide and
        // its area always beats the -1 of a closed side. Ties go up.
        const qint64 upArea = up ? area(std::max(left, runLeft[size_t(top) - 1]),
                                  std::min(right, runRight[size_t(top) - 1]), top - 1, bottom)
                                 : -1;
        const qint64 downArea = down ? area(std::max(left, runLeft[size_t(bottom) + 1]),
                                    std::min(right, runRight[size_t(bottom) + 1]), top, bottom + 1)
                                     : -1;
        const int y = upArea >= downArea ? --top : ++bottom;
        left = std::max(left, runLeft[size_t(y)]);
        right = std::min(right, runRight[size_t(y)]);
        const QRect grown(QPoint(left, top), QPoint(right, bottom));
        if (qint64(grown.width()) * grown.height() > qint64(best.width()) * best.height())
            best = grown;
    }
    return best;
}

} // namespace Easel

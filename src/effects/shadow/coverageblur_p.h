// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_EFFECTS_SHADOW_COVERAGEBLUR_P_H
#define EASEL_EFFECTS_SHADOW_COVERAGEBLUR_P_H

#include <QColor>
#include <QtGlobal>

class QImage;

namespace Easel {

/*
 * A shadow only needs the coverage (alpha) of its silhouette: Qt's alpha-only blur changes no
 * other channel, its halving and its smooth upscaling treat every channel alike, and the colour
 * fill that ends the shadow reads alpha alone. So the shadow's blur runs here on one byte per
 * pixel, a quarter of the memory traffic, and with its serial recurrences interleaved, giving the
 * bytes of qt_blurImage's alpha channel in a fraction of its time.
 */

// One byte of coverage per pixel, in memory that the caller owns; lines follow each other.
struct CoveragePlane
{
    uchar *bits = nullptr;
    int width = 0;
    int height = 0;

    uchar *line(int y) const { return bits + qsizetype(y) * width; }
    qsizetype bytes() const { return qsizetype(width) * height; }
};

// The weight, in 1/4096ths, that Qt's exponential blur of \a radius gives each new pixel.
int exponentialBlurWeight(double radius);

/*
 * Blurs \a plane in place as Qt's alpha-only exponential blur (quality off, not transposed) blurs
 * an alpha channel: every row forward and back, then every column from the bottom up and back,
 * each step moving a fixed-point state toward the pixel by \a weight. \a columnState has room for
 * plane.width values.
 */
void blurCoverage(const CoveragePlane &plane, int weight, qint32 *columnState);

/*
 * Fills \a plane with the alpha of \a image (Format_ARGB32_Premultiplied) read through index maps:
 * plane pixel (x, y) takes the pixel in column columns[x] of line rows[y], or 0 where either index
 * is negative. With \a halve, each plane pixel is instead the average of the 2 x 2 pixels at
 * columns 2x, 2x + 1 of lines 2y, 2y + 1, rounded down pairwise as qt_halfScaled rounds a
 * premultiplied image; the maps then have twice the plane's width and height.
 */
void gatherCoverage(const QImage &image, const int *columns, const int *rows, bool halve,
    const CoveragePlane &plane);

// out[x] = fill[coverage[x]] for every x below \a count. A shadow is mostly long runs of one
// coverage (clear outside, full inside), which take their colour sixteen pixels at a time.
void fillFromCoverage(const uchar *coverage, int count, const QRgb *fill, QRgb *out);

/*
 * Scales \a half up to twice its size into \a target (Format_ARGB32_Premultiplied, two or three
 * pixels a side more than twice the half's), writing each pixel as fill[coverage]: the bytes of
 * Qt's painter drawing an alpha-only image at scale 2 with smooth pixmap transformation in Source
 * mode onto a cleared target, and then filling it through \a fill. Qt's bilinear filter places the
 * samples a 256th of a pixel short of the quarters (weights 63 and 191 of 256), interpolates down
 * the columns first and rounds down after each pass. A column or line of the target beyond twice
 * the half takes fill[0]. \a buffer has room for upscaleCoverageTwiceBufferBytes() bytes.
 */
void upscaleCoverageTwice(
    const CoveragePlane &half, const QRgb *fill, QImage &target, uchar *buffer);

// The room that upscaleCoverageTwice needs for a half \a halfWidth pixels wide and a target
// \a targetWidth pixels wide: a line of 16-bit values and a spread line, with room for vectors.
constexpr qsizetype upscaleCoverageTwiceBufferBytes(int halfWidth, int targetWidth)
{
    return (qsizetype(halfWidth) + 9) * 2 + targetWidth + 16;
}

} // namespace Easel

#endif // EASEL_EFFECTS_SHADOW_COVERAGEBLUR_P_H

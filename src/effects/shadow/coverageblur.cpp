// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "coverageblur_p.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Easel {

namespace {

// Qt's blur keeps its state with 10 bits below a pixel's value and its weight with 12 bits.
constexpr int statePrecision = 10;
constexpr int weightPrecision = 12;

// One step of the recurrence: the state moves toward the pixel, which takes the state's value.
inline void blurStep(uchar &pixel, qint32 &state, int weight)
{
    state += weight * ((qint32(pixel) << statePrecision) - (state >> weightPrecision));
    pixel = uchar(state >> (statePrecision + weightPrecision));
}

// Each pixel depends on the one before, so a lone row waits on every multiply. Four rows side by
// side keep four independent chains in flight.
void blurFourRows(uchar *a, uchar *b, uchar *c, uchar *d, int width, int weight)
{
    qint32 sa = 0, sb = 0, sc = 0, sd = 0;
    for (int x = 0; x < width; ++x) {
        blurStep(a[x], sa, weight);
        blurStep(b[x], sb, weight);
        blurStep(c[x], sc, weight);
        blurStep(d[x], sd, weight);
    }
    for (int x = width - 2; x >= 0; --x) {
        blurStep(a[x], sa, weight);
        blurStep(b[x], sb, weight);
        blurStep(c[x], sc, weight);
        blurStep(d[x], sd, weight);
    }
}

void blurRow(uchar *row, int width, int weight)
{
    qint32 state = 0;
    for (int x = 0; x < width; ++x)
        blurStep(row[x], state, weight);
    for (int x = width - 2; x >= 0; --x)
        blurStep(row[x], state, weight);
}

#if defined(__SSE2__)
// The low 32 bits of each lane's product; SSE2 has only the widening unsigned multiply, whose low
// half is the same for signed operands.
inline __m128i multiplyLow(__m128i values, __m128i weight)
{
    const __m128i even = _mm_mul_epu32(values, weight);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(values, 32), weight);
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
        _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// blurStep on four lanes: \a pixels holds four pixel values as 32-bit lanes and takes the results.
inline void blurStepFour(__m128i &pixels, __m128i &state, __m128i weight)
{
    const __m128i target = _mm_slli_epi32(pixels, statePrecision);
    const __m128i difference = _mm_sub_epi32(target, _mm_srai_epi32(state, weightPrecision));
    state = _mm_add_epi32(state, multiplyLow(difference, weight));
    pixels = _mm_srai_epi32(state, statePrecision + weightPrecision);
}

// One step down or up a column for sixteen adjacent columns at once.
inline void blurSixteenColumns(uchar *pixels, qint32 *state, __m128i weight)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pixels));
    const __m128i low = _mm_unpacklo_epi8(bytes, zero);
    const __m128i high = _mm_unpackhi_epi8(bytes, zero);
    __m128i lanes[4] = {_mm_unpacklo_epi16(low, zero), _mm_unpackhi_epi16(low, zero),
        _mm_unpacklo_epi16(high, zero), _mm_unpackhi_epi16(high, zero)};
    for (int i = 0; i < 4; ++i) {
        auto *stateLanes = reinterpret_cast<__m128i *>(state + 4 * std::ptrdiff_t(i));
        __m128i laneState = _mm_loadu_si128(stateLanes);
        blurStepFour(lanes[i], laneState, weight);
        _mm_storeu_si128(stateLanes, laneState);
    }
    // Every result is a pixel value, 0 to 255, so the saturating packs lose nothing.
    const __m128i packed = _mm_packus_epi16(
        _mm_packs_epi32(lanes[0], lanes[1]), _mm_packs_epi32(lanes[2], lanes[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(pixels), packed);
}
#endif

// One step of every column's recurrence along \a line.
void blurColumnsAlong(uchar *line, qint32 *state, int width, int weight)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i weights = _mm_set1_epi32(weight);
    for (; x + 16 <= width; x += 16)
        blurSixteenColumns(line + x, state + x, weights);
#endif
    for (; x < width; ++x)
        blurStep(line[x], state[x], weight);
}

inline uchar alphaAt(const uchar *line, int column)
{
    // Alpha is the high byte of a 32-bit pixel, whatever the byte order.
    return uchar(reinterpret_cast<const QRgb *>(line)[column] >> 24);
}

// The rounded-down average of two values, per byte, as qt_halfScaled takes it.
inline int halfSum(int a, int b)
{
    return (a + b) >> 1;
}

} // namespace

int exponentialBlurWeight(double radius)
{
    // Qt cuts the blur off where a full pixel has faded to two levels out of 255.
    const double cutOffIntensity = 2;
    if (!(radius > 1e-5))
        return (1 << weightPrecision) - 1;
    if (!std::isfinite(radius))
        return 0;
    return qRound(
        (1 << weightPrecision) * (1 - std::pow(cutOffIntensity * (1 / double(255)), 1 / radius)));
}

void blurCoverage(const CoveragePlane &plane, int weight, qint32 *columnState)
{
    const int width = plane.width;
    const int height = plane.height;
    if (width <= 0 || height <= 0)
        return;
    int y = 0;
    for (; y + 4 <= height; y += 4)
        blurFourRows(
            plane.line(y), plane.line(y + 1), plane.line(y + 2), plane.line(y + 3), width, weight);
    for (; y < height; ++y)
        blurRow(plane.line(y), width, weight);

    // Qt turns the image to blur its columns as rows; the turn makes each column run from the
    // bottom up first.
    std::fill(columnState, columnState + width, 0);
    for (y = height - 1; y >= 0; --y)
        blurColumnsAlong(plane.line(y), columnState, width, weight);
    for (y = 1; y < height; ++y)
        blurColumnsAlong(plane.line(y), columnState, width, weight);
}

void gatherCoverage(const QImage &image, const int *columns, const int *rows, bool halve,
    const CoveragePlane &plane)
{
    const int width = plane.width;
    const int step = halve ? 2 : 1;
    // Only a few columns at either edge show nothing; between them every index is valid, and
    // the loop needs no checks.
    int firstFull = 0;
    while (firstFull < width
        && (columns[std::ptrdiff_t(step) * firstFull] < 0
            || columns[std::ptrdiff_t(step) * firstFull + step - 1] < 0))
        ++firstFull;
    int endFull = width;
    while (endFull > firstFull
        && (columns[std::ptrdiff_t(step) * (endFull - 1)] < 0
            || columns[std::ptrdiff_t(step) * (endFull - 1) + step - 1] < 0))
        --endFull;

    for (int y = 0; y < plane.height; ++y) {
        uchar *out = plane.line(y);
        const int top = rows[std::ptrdiff_t(step) * y];
        const int bottom = rows[step * y + step - 1];
        if (top < 0 && bottom < 0) {
            std::fill(out, out + width, uchar(0));
            continue;
        }
        const uchar *topLine = top < 0 ? nullptr : image.constScanLine(top);
        const uchar *bottomLine = bottom < 0 ? nullptr : image.constScanLine(bottom);
        const auto at = [](const uchar *line, int column) {
            return line && column >= 0 ? int(alphaAt(line, column)) : 0;
        };
        const auto pixel = [&](int x) {
            if (!halve)
                return at(topLine, columns[x]);
            const int left = columns[2 * std::ptrdiff_t(x)];
            const int right = columns[2 * x + 1];
            return halfSum(halfSum(at(topLine, left), at(topLine, right)),
                halfSum(at(bottomLine, left), at(bottomLine, right)));
        };
        for (int x = 0; x < firstFull; ++x)
            out[x] = uchar(pixel(x));
        for (int x = endFull; x < width; ++x)
            out[x] = uchar(pixel(x));
        if (!topLine || !bottomLine) {
            for (int x = firstFull; x < endFull; ++x)
                out[x] = uchar(pixel(x));
            continue;
        }
        const auto *topPixels = reinterpret_cast<const QRgb *>(topLine);
        const auto *bottomPixels = reinterpret_cast<const QRgb *>(bottomLine);
        if (!halve) {
            for (int x = firstFull; x < endFull; ++x)
                out[x] = uchar(topPixels[columns[x]] >> 24);
            continue;
        }
        for (int x = firstFull; x < endFull; ++x) {
            const int left = columns[2 * std::ptrdiff_t(x)];
            const int right = columns[2 * x + 1];
            out[x] = uchar(halfSum(halfSum(int(topPixels[left] >> 24), int(topPixels[right] >> 24)),
                halfSum(int(bottomPixels[left] >> 24), int(bottomPixels[right] >> 24))));
        }
    }
}

namespace {

// Qt's bilinear weights for the samples of a two-fold upscale, out of 256: the sample a quarter
// pixel past a source pixel (less a 256th) and the one three quarters past.
constexpr int nearWeight = 63;
constexpr int farWeight = 191;

// One line of the half interpolated between two of its lines, rounded down: \a values gets
// half.width values and one copy of the last beyond them.
void interpolateLines(
    const uchar *upper, const uchar *lower, int width, int lowerWeight, quint16 *values)
{
    const int upperWeight = 256 - lowerWeight;
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i upperWeights = _mm_set1_epi16(short(upperWeight));
    const __m128i lowerWeights = _mm_set1_epi16(short(lowerWeight));
    for (; x + 8 <= width; x += 8) {
        const __m128i a = _mm_unpacklo_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i *>(upper + x)), zero);
        const __m128i b = _mm_unpacklo_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i *>(lower + x)), zero);
        // At most 255 * 256 in all: the sums fit 16 bits without sign.
        const __m128i sum
            = _mm_add_epi16(_mm_mullo_epi16(a, upperWeights), _mm_mullo_epi16(b, lowerWeights));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(values + x), _mm_srli_epi16(sum, 8));
    }
#endif
    for (; x < width; ++x)
        values[x] = quint16((upper[x] * upperWeight + lower[x] * lowerWeight) >> 8);
    values[width] = values[width - 1];
}

// The interpolated line spread over twice its width: out[0] is values[0], and each pair of
// values gives out[2j + 1] and out[2j + 2]. \a out has room for 2 * width + 16 bytes.
void spreadLine(const quint16 *values, int width, uchar *out)
{
    out[0] = uchar(values[0]);
    int j = 0;
#if defined(__SSE2__)
    const __m128i nearLeft = _mm_set1_epi16(256 - nearWeight);
    const __m128i nearRight = _mm_set1_epi16(nearWeight);
    const __m128i farLeft = _mm_set1_epi16(256 - farWeight);
    const __m128i farRight = _mm_set1_epi16(farWeight);
    for (; j + 8 <= width; j += 8) {
        const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i *>(values + j));
        const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i *>(values + j + 1));
        const __m128i nearer = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(left, nearLeft), _mm_mullo_epi16(right, nearRight)), 8);
        const __m128i farther = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(left, farLeft), _mm_mullo_epi16(right, farRight)), 8);
        const __m128i pairs = _mm_packus_epi16(
            _mm_unpacklo_epi16(nearer, farther), _mm_unpackhi_epi16(nearer, farther));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 2 * std::ptrdiff_t(j) + 1), pairs);
    }
#endif
    for (; j < width; ++j) {
        out[2 * j + 1] = uchar((values[j] * (256 - nearWeight) + values[j + 1] * nearWeight) >> 8);
        out[2 * j + 2] = uchar((values[j] * (256 - farWeight) + values[j + 1] * farWeight) >> 8);
    }
}

} // namespace

void fillFromCoverage(const uchar *coverage, int count, const QRgb *fill, QRgb *out)
{
    int x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= count; x += 16) {
        const __m128i values = _mm_loadu_si128(reinterpret_cast<const __m128i *>(coverage + x));
        const uchar first = coverage[x];
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(values, _mm_set1_epi8(char(first)))) != 0xffff) {
            for (int i = 0; i < 16; ++i)
                out[x + i] = fill[coverage[x + i]];
            continue;
        }
        const __m128i colour = _mm_set1_epi32(int(fill[first]));
        for (int i = 0; i < 16; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x + i), colour);
    }
#endif
    for (; x < count; ++x)
        out[x] = fill[coverage[x]];
}

void upscaleCoverageTwice(
    const CoveragePlane &half, const QRgb *fill, QImage &target, uchar *buffer)
{
    const int width = target.width();
    const int covered = 2 * half.width;
    auto *values = reinterpret_cast<quint16 *>(buffer);
    uchar *spread = buffer + (qsizetype(half.width) + 9) * 2;
    for (int y = 0; y < target.height(); ++y) {
        auto *out = reinterpret_cast<QRgb *>(target.scanLine(y));
        if (y >= 2 * half.height) {
            std::fill_n(out, width, fill[0]);
            continue;
        }
        // Line 0 samples the half's first line alone; line 2i + 1 lies a quarter past line i,
        // line 2i + 2 three quarters past it.
        const int upper = y == 0 ? 0 : (y - 1) / 2;
        const int lower = std::min(upper + 1, half.height - 1);
        const int lowerWeight = y == 0 ? 0 : y % 2 ? nearWeight : farWeight;
        interpolateLines(half.line(upper), half.line(lower), half.width, lowerWeight, values);
        spreadLine(values, half.width, spread);
        fillFromCoverage(spread, std::min(covered, width), fill, out);
        for (int x = covered; x < width; ++x)
            out[x] = fill[0];
    }
}

} // namespace Easel

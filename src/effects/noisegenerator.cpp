// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "noisegenerator_p.h"

#include <QImage>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define EASEL_NOISE_CPU_DISPATCH 1
#endif

namespace Easel {

namespace {

constexpr std::uint32_t kMultiplier = 214013u;
constexpr std::uint32_t kIncrement = 2531011u;

// Two's-complement reading of a 32-bit pattern, without relying on an implementation-defined
// conversion.
std::int32_t toSigned(std::uint32_t bits)
{
    return bits <= 0x7fffffffu ? static_cast<std::int32_t>(bits)
                               : -static_cast<std::int32_t>(~bits) - 1;
}

// The state shifted right by 15 as a signed value: the sign bit fills the vacated bits.
std::uint32_t arithmeticShift15(std::uint32_t bits)
{
    return (bits >> 15) | ((bits & 0x80000000u) ? 0xfffe0000u : 0u);
}

// One step of the generator on a bare state: the recurrence, then its output, never above
// 2^31 - 1 because bit 31 is the sign bit XORed with itself.
inline std::uint32_t advance(std::uint32_t &state)
{
    state = state * kMultiplier + kIncrement;
    return state ^ arithmeticShift15(state);
}

// random(0, lastStart) for a read position, with a divisor the compiler knows.
inline int nextStart(std::uint32_t &state, int lastStart)
{
    return static_cast<int>(advance(state) % std::uint32_t(lastStart + 1));
}

int clampToByte(int value)
{
    return std::min(std::max(value, 0), 255);
}

// The per-pixel arithmetic in double precision, from which the lookup tables are built.
int unpremultiplied(int colour, int alpha)
{
    const double f = alpha / 255.0;
    // Both are non-negative, so adding a half and truncating rounds halves up.
    return static_cast<int>(colour / f + 0.5); // NOLINT(bugprone-incorrect-roundings)
}

int premultiplied(int value, int alpha)
{
    const double f = alpha / 255.0;
    return static_cast<int>(value * f) & 0xff;
}

// Every result of the two functions above, for alpha 1 to 255 and colour or value 0 to 255.
// Colours above their alpha (pixels that are not validly premultiplied) are included, so any
// pixel an image can hold is covered.
struct PremultiplyTables
{
    std::int32_t unpremultiply[256][256];
    std::uint8_t premultiply[256][256];
};

std::unique_ptr<PremultiplyTables> buildTables()
{
    auto tables = std::make_unique<PremultiplyTables>();
    for (int c = 0; c < 256; ++c) {
        tables->unpremultiply[0][c] = 0;
        tables->premultiply[0][c] = 0;
    }
    for (int alpha = 1; alpha < 256; ++alpha) {
        for (int c = 0; c < 256; ++c) {
            tables->unpremultiply[alpha][c] = unpremultiplied(c, alpha);
            tables->premultiply[alpha][c] = static_cast<std::uint8_t>(premultiplied(c, alpha));
        }
    }
    return tables;
}

const PremultiplyTables &premultiplyTables()
{
    static const std::unique_ptr<PremultiplyTables> tables = buildTables();
    return *tables;
}

// The table's offsets packed for opaque pixels (see NoiseGenerator::buildOpaqueStreams): for each
// residue of the read position modulo 3, what consecutive visible pixels gain and lose.
struct OpaqueStreams
{
    const std::uint32_t *gain[3];
    const std::uint32_t *loss[3];
    int length[3];
};

// Adds the noise to the leading opaque pixels of pixels[0, count), one run of the table after
// another, drawing a new read position from \a state whenever the reading passes the table's end,
// as apply() does; advances p and returns how many pixels it did. \a addBlocks does one run: it
// adds gain and takes loss in saturating byte arithmetic and stops before a pixel that is not
// opaque. Kept in one loop, so that a run costs a few instructions beyond its pixels.
template<typename AddBlocks>
inline int addToOpaqueSpan(std::uint32_t *pixels, int count, int &p, std::uint32_t &state,
    const OpaqueStreams &streams, AddBlocks addBlocks)
{
    int done = 0;
    while (done < count) {
        const int residue = p % 3;
        const int first = p / 3;
        const int limit = std::min(count - done, streams.length[residue] - first);
        const int run = addBlocks(
            pixels + done, streams.gain[residue] + first, streams.loss[residue] + first, limit);
        done += run;
        p += 3 * run;
        if (p > NoiseGenerator::kLastStart)
            p = nextStart(state, NoiseGenerator::kLastStart);
        if (run < limit)
            break; // a pixel that is not opaque
    }
    return done;
}

std::atomic<NoiseGenerator::Vectors> &vectorLimitSetting()
{
    static std::atomic<NoiseGenerator::Vectors> limit {NoiseGenerator::Vectors::Avx512};
    return limit;
}

[[maybe_unused]] NoiseGenerator::Vectors vectorLimit()
{
    return vectorLimitSetting().load(std::memory_order_relaxed);
}

#if defined(EASEL_NOISE_CPU_DISPATCH)
bool cpuHasAvx2()
{
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    return hasAvx2 && vectorLimit() >= NoiseGenerator::Vectors::Avx2;
}

bool cpuHasAvx512()
{
    static const bool hasAvx512
        = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return hasAvx512 && vectorLimit() >= NoiseGenerator::Vectors::Avx512;
}

// Sixteen opaque pixels at a time, the last one to fifteen through a mask, for processors that
// have AVX-512; returns how many it did, stopping before a block that holds a pixel that is not
// opaque.
__attribute__((target("avx512f,avx512bw"))) inline int addToOpaqueBlocksAvx512(
    std::uint32_t *pixels, const std::uint32_t *gain, const std::uint32_t *loss, int limit)
{
    const __m512i alpha = _mm512_set1_epi32(int(0xff000000u));
    int done = 0;
    for (; done + 16 <= limit; done += 16) {
        const __m512i colours = _mm512_loadu_si512(pixels + done);
        if (_mm512_cmpneq_epi32_mask(_mm512_and_si512(colours, alpha), alpha) != 0)
            return done;
        const __m512i up = _mm512_loadu_si512(gain + done);
        const __m512i down = _mm512_loadu_si512(loss + done);
        _mm512_storeu_si512(pixels + done, _mm512_subs_epu8(_mm512_adds_epu8(colours, up), down));
    }
    const int rest = limit - done;
    if (rest <= 0)
        return done;
    // Masked lanes are neither read nor written, so the tail may end anywhere.
    const __mmask16 lanes = __mmask16((1u << rest) - 1);
    const __m512i colours = _mm512_maskz_loadu_epi32(lanes, pixels + done);
    if (_mm512_mask_cmpneq_epi32_mask(lanes, _mm512_and_si512(colours, alpha), alpha) != 0)
        return done;
    const __m512i up = _mm512_maskz_loadu_epi32(lanes, gain + done);
    const __m512i down = _mm512_maskz_loadu_epi32(lanes, loss + done);
    _mm512_mask_storeu_epi32(
        pixels + done, lanes, _mm512_subs_epu8(_mm512_adds_epu8(colours, up), down));
    return limit;
}

// Whether all eight pixels are opaque.
__attribute__((target("avx2"))) inline bool allOpaque(__m256i colours)
{
    return _mm256_testc_si256(colours, _mm256_set1_epi32(int(0xff000000u)));
}

// Eight opaque pixels at a time, and the last one to seven of \a limit through a mask; returns how
// many it did, stopping before a block that holds a pixel that is not opaque.
__attribute__((target("avx2"))) inline int addToOpaqueBlocksAvx2(
    std::uint32_t *pixels, const std::uint32_t *gain, const std::uint32_t *loss, int limit)
{
    int done = 0;
    for (; done + 8 <= limit; done += 8) {
        auto *block = reinterpret_cast<__m256i *>(pixels + done);
        const __m256i colours = _mm256_loadu_si256(block);
        if (!allOpaque(colours))
            return done;
        const __m256i up = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(gain + done));
        const __m256i down = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(loss + done));
        _mm256_storeu_si256(block, _mm256_subs_epu8(_mm256_adds_epu8(colours, up), down));
    }
    const int rest = limit - done;
    if (rest <= 0)
        return done;
    // Masked lanes are neither read nor written, so the tail may end anywhere, at the end of an
    // image included; they count as opaque.
    const __m256i lanes
        = _mm256_cmpgt_epi32(_mm256_set1_epi32(rest), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    auto *tail = reinterpret_cast<int *>(pixels + done);
    const __m256i colours = _mm256_maskload_epi32(tail, lanes);
    if (!allOpaque(_mm256_or_si256(
            colours, _mm256_andnot_si256(lanes, _mm256_set1_epi32(int(0xff000000u))))))
        return done;
    const __m256i up = _mm256_maskload_epi32(reinterpret_cast<const int *>(gain + done), lanes);
    const __m256i down = _mm256_maskload_epi32(reinterpret_cast<const int *>(loss + done), lanes);
    _mm256_maskstore_epi32(tail, lanes, _mm256_subs_epu8(_mm256_adds_epu8(colours, up), down));
    return limit;
}

// How many of the leading pixels of pixels[0, count) are fully transparent.
__attribute__((target("avx2"))) int transparentRunAvx2(const std::uint32_t *pixels, int count)
{
    const __m256i alpha = _mm256_set1_epi32(int(0xff000000u));
    int done = 0;
    while (done + 8 <= count
        && _mm256_testz_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pixels + done)), alpha))
        done += 8;
    while (done < count && (pixels[done] >> 24) == 0)
        ++done;
    return done;
}
#endif

// Adds one triple of offsets to a pixel that is not fully transparent, with the arithmetic of
// apply(): the one per-pixel formula that every path falls back on.
inline std::uint32_t noisyPixel(
    std::uint32_t pixel, const std::int32_t *offsets, const PremultiplyTables &tables)
{
    const std::uint32_t alpha = pixel >> 24;
    if (alpha == 255) {
        const std::uint32_t r = clampToByte(int((pixel >> 16) & 0xff) + offsets[0]);
        const std::uint32_t g = clampToByte(int((pixel >> 8) & 0xff) + offsets[1]);
        const std::uint32_t b = clampToByte(int(pixel & 0xff) + offsets[2]);
        return 0xff000000u | (r << 16) | (g << 8) | b;
    }
    const std::int32_t *toStraight = tables.unpremultiply[alpha];
    const std::uint8_t *toPremultiplied = tables.premultiply[alpha];
    const int r = clampToByte(toStraight[(pixel >> 16) & 0xff] + offsets[0]);
    const int g = clampToByte(toStraight[(pixel >> 8) & 0xff] + offsets[1]);
    const int b = clampToByte(toStraight[pixel & 0xff] + offsets[2]);
    return (alpha << 24) | (std::uint32_t(toPremultiplied[r]) << 16)
        | (std::uint32_t(toPremultiplied[g]) << 8) | toPremultiplied[b];
}

// The logical column or row that holds the centre of an image column or row, the nearest one for
// a centre outside; defined for every double.
int logicalCell(double coordinate, int count)
{
    if (!(coordinate >= 0))
        return 0; // below the area, or NaN
    if (coordinate >= count)
        return count - 1;
    return static_cast<int>(coordinate);
}

// The offsets of one triple as what each colour byte of an opaque pixel gains (sign 1) or loses
// (sign -1), laid out like the pixel: clamp(c + offset, 0, 255) is a saturating add of the
// positive part followed by a saturating subtract of the negative part. Parts beyond 255 saturate
// alike, so capping them there keeps the result exact.
std::uint32_t packedOffsets(const std::int32_t *triple, int sign)
{
    std::uint32_t word = 0;
    for (int channel = 0; channel < 3; ++channel) {
        const std::int64_t part = std::max<std::int64_t>(0, sign * std::int64_t(triple[channel]));
        word |= std::uint32_t(std::min<std::int64_t>(part, 255)) << (16 - 8 * channel);
    }
    return word;
}

// Adds gain[i] and takes loss[i] from each of the leading opaque pixels of pixels[0, limit), one
// at a time, in saturating byte arithmetic; returns how many it did (0 without SSE2).
int addToLeadingOpaquePixels(
    std::uint32_t *pixels, const std::uint32_t *gain, const std::uint32_t *loss, int limit)
{
#if defined(__SSE2__)
    int done = 0;
    while (done < limit && pixels[done] >= 0xff000000u) {
        const __m128i colour = _mm_cvtsi32_si128(int(pixels[done]));
        const __m128i up = _mm_cvtsi32_si128(int(gain[done]));
        const __m128i down = _mm_cvtsi32_si128(int(loss[done]));
        pixels[done]
            = std::uint32_t(_mm_cvtsi128_si32(_mm_subs_epu8(_mm_adds_epu8(colour, up), down)));
        ++done;
    }
    return done;
#else
    Q_UNUSED(pixels)
    Q_UNUSED(gain)
    Q_UNUSED(loss)
    Q_UNUSED(limit)
    return 0;
#endif
}

// The same, four pixels at a time where SSE2 is all there is.
int addToOpaqueBlocks(
    std::uint32_t *pixels, const std::uint32_t *gain, const std::uint32_t *loss, int limit)
{
    int done = 0;
#if defined(__SSE2__)
    const __m128i alphaOnly = _mm_set1_epi32(0x00ffffff);
    const __m128i allSet = _mm_set1_epi32(-1);
    while (done + 4 <= limit) {
        auto *block = reinterpret_cast<__m128i *>(pixels + done);
        const __m128i colours = _mm_loadu_si128(block);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(colours, alphaOnly), allSet)) != 0xffff)
            break;
        const __m128i up = _mm_loadu_si128(reinterpret_cast<const __m128i *>(gain + done));
        const __m128i down = _mm_loadu_si128(reinterpret_cast<const __m128i *>(loss + done));
        _mm_storeu_si128(block, _mm_subs_epu8(_mm_adds_epu8(colours, up), down));
        done += 4;
    }
#endif
    return done + addToLeadingOpaquePixels(pixels + done, gain + done, loss + done, limit - done);
}

#if defined(EASEL_NOISE_CPU_DISPATCH)
__attribute__((target("avx2"))) inline int addToOpaqueRunAvx2(
    std::uint32_t *pixels, const std::uint32_t *gain, const std::uint32_t *loss, int limit)
{
    const int done = addToOpaqueBlocksAvx2(pixels, gain, loss, limit);
    return done + addToLeadingOpaquePixels(pixels + done, gain + done, loss + done, limit - done);
}

__attribute__((target("avx2"))) int addToOpaqueSpanAvx2(
    std::uint32_t *pixels, int count, int &p, std::uint32_t &state, const OpaqueStreams &streams)
{
    return addToOpaqueSpan(pixels, count, p, state, streams, addToOpaqueRunAvx2);
}
#endif

#if defined(EASEL_NOISE_CPU_DISPATCH)
__attribute__((target("avx512f,avx512bw"))) inline int addToOpaqueRunAvx512(
    std::uint32_t *pixels, const std::uint32_t *gain, const std::uint32_t *loss, int limit)
{
    const int done = addToOpaqueBlocksAvx512(pixels, gain, loss, limit);
    return done + addToLeadingOpaquePixels(pixels + done, gain + done, loss + done, limit - done);
}

__attribute__((target("avx512f,avx512bw"))) int addToOpaqueSpanAvx512(
    std::uint32_t *pixels, int count, int &p, std::uint32_t &state, const OpaqueStreams &streams)
{
    return addToOpaqueSpan(pixels, count, p, state, streams, addToOpaqueRunAvx512);
}
#endif

int addToOpaqueSpanPortable(
    std::uint32_t *pixels, int count, int &p, std::uint32_t &state, const OpaqueStreams &streams)
{
    return addToOpaqueSpan(pixels, count, p, state, streams, addToOpaqueBlocks);
}

using OpaqueSpanRoutine
    = int (*)(std::uint32_t *, int, int &, std::uint32_t &, const OpaqueStreams &);

OpaqueSpanRoutine opaqueSpanRoutine()
{
#if defined(EASEL_NOISE_CPU_DISPATCH)
    if (cpuHasAvx512())
        return addToOpaqueSpanAvx512;
    if (cpuHasAvx2())
        return addToOpaqueSpanAvx2;
#endif
    return addToOpaqueSpanPortable;
}

// How many of the leading pixels of pixels[0, count) are fully transparent.
int transparentRun(const std::uint32_t *pixels, int count)
{
#if defined(EASEL_NOISE_CPU_DISPATCH)
    if (cpuHasAvx2())
        return transparentRunAvx2(pixels, count);
#endif
    int done = 0;
    while (done < count && (pixels[done] >> 24) == 0)
        ++done;
    return done;
}

// Adds gain[i] and takes loss[i] from each of the leading opaque pixels of pixels[0, limit);
// returns how many it did (0 where none, or without SSE2).
int addToOpaquePixels(
    std::uint32_t *pixels, const std::uint32_t *gain, const std::uint32_t *loss, int limit)
{
#if defined(EASEL_NOISE_CPU_DISPATCH)
    if (cpuHasAvx2())
        return addToOpaqueRunAvx2(pixels, gain, loss, limit);
#endif
    return addToOpaqueBlocks(pixels, gain, loss, limit);
}

bool canApply(const QImage &image)
{
    return image.format() == QImage::Format_ARGB32_Premultiplied && !image.isNull();
}

} // namespace

NoiseGenerator::NoiseGenerator() : m_table(kTableSize, 0)
{
    setLevel(10);
}

void NoiseGenerator::limitVectors(Vectors widest)
{
    vectorLimitSetting().store(widest, std::memory_order_relaxed);
}

std::int32_t NoiseGenerator::levelForOpacity(double opacity)
{
    const double o = std::isnan(opacity) ? 0.0 : std::min(std::max(opacity, 0.0), 1.0);
    if (o < 0.5)
        return static_cast<std::int32_t>(100 - 2 * (o * 70));
    return static_cast<std::int32_t>(30 - 2 * ((o - 0.5) * 26));
}

std::uint32_t NoiseGenerator::step()
{
    return advance(m_state);
}

std::int32_t NoiseGenerator::random(std::int32_t low, std::int32_t high)
{
    const std::uint32_t t = step();
    const std::int64_t span = std::int64_t(high) - low + 1;
    if (span <= 0)
        return low;
    return static_cast<std::int32_t>(low + std::int64_t(t) % span);
}

std::int32_t NoiseGenerator::state() const
{
    return toSigned(m_state);
}

void NoiseGenerator::setLevel(std::int32_t level)
{
    if (level == m_level)
        return;
    m_level = level;
    const std::int32_t half = level / 2;
    reseed();
    for (std::int32_t &offset : m_table)
        offset = random(0, level) - half;
    buildOpaqueStreams();
}

void NoiseGenerator::buildOpaqueStreams()
{
    auto packed
        = [this](int start, int sign) { return packedOffsets(m_table.data() + start, sign); };
    // Consecutive visible pixels read the triples at p, p + 3, p + 6 ...: one stream for each
    // residue of p modulo 3 holds them side by side, ready to be added to a row of pixels.
    for (int residue = 0; residue < 3; ++residue) {
        m_gain[residue].clear();
        m_loss[residue].clear();
        for (int start = residue; start <= kLastStart; start += 3) {
            m_gain[residue].push_back(packed(start, 1));
            m_loss[residue].push_back(packed(start, -1));
        }
    }
}

int NoiseGenerator::startPosition()
{
    return nextStart(m_state, kLastStart);
}

void NoiseGenerator::apply(QImage &image)
{
    if (!canApply(image))
        return;
    beginApplication();
    applyRows(image, 0, image.height());
}

void NoiseGenerator::beginApplication()
{
    reseed();
    m_position = startPosition();
}

void NoiseGenerator::applyRows(QImage &image, int first, int last)
{
    if (!canApply(image))
        return;
    first = std::max(first, 0);
    last = std::min(last, image.height());
    const PremultiplyTables &tables = premultiplyTables();
    const std::int32_t *offsets = m_table.data();
    OpaqueStreams streams {};
    for (int residue = 0; residue < 3; ++residue) {
        streams.gain[residue] = m_gain[residue].data();
        streams.loss[residue] = m_loss[residue].data();
        streams.length[residue] = int(m_gain[residue].size());
    }
    const OpaqueSpanRoutine addToOpaqueSpan = opaqueSpanRoutine();
    const int width = image.width();
    const qsizetype stride = image.bytesPerLine();
    uchar *bits = image.bits();

    int p = m_position;
    for (int y = first; y < last; ++y) {
        auto *line = reinterpret_cast<std::uint32_t *>(bits + y * stride);
        int x = 0;
        while (x < width) {
            x += addToOpaqueSpan(line + x, width - x, p, m_state, streams);
            if (x == width)
                break;
            // Transparent pixels take no offsets; anything else one pixel at a time.
            const int gap = transparentRun(line + x, width - x);
            if (gap > 0) {
                x += gap;
                continue;
            }
            line[x] = noisyPixel(line[x], offsets + p, tables);
            ++x;
            p += 3;
            if (p > kLastStart)
                p = startPosition();
        }
    }
    m_position = p;
}

void NoiseGenerator::applyMapped(
    QImage &image, const QSize &logicalSize, const QTransform &toLogical)
{
    if (!canApply(image) || logicalSize.isEmpty())
        return;
    if (toLogical.type() <= QTransform::TxScale)
        applyScaled(image, logicalSize, toLogical);
    else
        applyTransformed(image, logicalSize, toLogical);
}

int NoiseGenerator::assignStarts(std::uint16_t *starts, std::size_t count, int p)
{
    for (std::uint16_t *position = starts; position != starts + count; ++position) {
        if (*position == kNoStart)
            continue;
        *position = std::uint16_t(p);
        p += 3;
        if (p > kLastStart)
            p = startPosition();
    }
    return p;
}

void NoiseGenerator::applyScaled(
    QImage &image, const QSize &logicalSize, const QTransform &toLogical)
{
    const int logicalWidth = logicalSize.width();
    const int width = image.width();
    const int height = image.height();
    std::vector<int> columnOf(static_cast<std::size_t>(width));
    std::vector<int> rowOf(static_cast<std::size_t>(height));
    for (int x = 0; x < width; ++x)
        columnOf[std::size_t(x)]
            = logicalCell(toLogical.map(QPointF(x + 0.5, 0)).x(), logicalWidth);
    for (int y = 0; y < height; ++y)
        rowOf[std::size_t(y)]
            = logicalCell(toLogical.map(QPointF(0, y + 0.5)).y(), logicalSize.height());
    // Logical rows come in order from image rows taken downwards, or upwards in a mirrored view;
    // the image rows of one logical row follow one another.
    const bool downwards = toLogical.m22() >= 0;
    const auto imageRow = [&](int i) { return downwards ? i : height - 1 - i; };

    // Opaque runs take their offsets packed as for apply(), through the same saturating byte
    // arithmetic; the image rows of one logical row share them.
    std::vector<std::uint32_t> gainAt(std::size_t(kNoStart) + 1, 0);
    std::vector<std::uint32_t> lossAt(gainAt.size(), 0);
    for (int position = 0; position <= kLastStart; ++position) {
        gainAt[std::size_t(position)] = m_gain[position % 3][std::size_t(position / 3)];
        lossAt[std::size_t(position)] = m_loss[position % 3][std::size_t(position / 3)];
    }
    const PremultiplyTables &tables = premultiplyTables();
    const std::int32_t *const offsets = m_table.data();
    std::vector<std::uint16_t> starts(static_cast<std::size_t>(logicalWidth));
    std::vector<std::uint32_t> gain(static_cast<std::size_t>(width));
    std::vector<std::uint32_t> loss(static_cast<std::size_t>(width));

    reseed();
    int p = startPosition();
    for (int first = 0; first < height;) {
        const int logicalRow = rowOf[std::size_t(imageRow(first))];
        int end = first;
        while (end < height && rowOf[std::size_t(imageRow(end))] == logicalRow)
            ++end;

        // Which logical pixels of the row are visible, then their read positions in row order.
        std::fill(starts.begin(), starts.end(), kNoStart);
        for (int i = first; i < end; ++i) {
            const auto *line
                = reinterpret_cast<const std::uint32_t *>(image.constScanLine(imageRow(i)));
            for (int x = 0; x < width; ++x) {
                if (line[x] >> 24)
                    starts[std::size_t(columnOf[std::size_t(x)])] = 0;
            }
        }
        p = assignStarts(starts.data(), starts.size(), p);

        for (int x = 0; x < width; ++x) {
            const std::uint16_t position = starts[std::size_t(columnOf[std::size_t(x)])];
            gain[std::size_t(x)] = gainAt[position];
            loss[std::size_t(x)] = lossAt[position];
        }
        for (int i = first; i < end; ++i) {
            auto *line = reinterpret_cast<std::uint32_t *>(image.scanLine(imageRow(i)));
            int x = 0;
            while (x < width) {
                x += addToOpaquePixels(line + x, gain.data() + x, loss.data() + x, width - x);
                if (x == width)
                    break;
                if (line[x] >> 24) {
                    const std::uint16_t position = starts[std::size_t(columnOf[std::size_t(x)])];
                    line[x] = noisyPixel(line[x], offsets + position, tables);
                }
                ++x;
            }
        }
        first = end;
    }
}

void NoiseGenerator::applyTransformed(
    QImage &image, const QSize &logicalSize, const QTransform &toLogical)
{
    const int width = image.width();
    const int height = image.height();
    const auto logicalIndex = [&](int x, int y) {
        const QPointF centre = toLogical.map(QPointF(x + 0.5, y + 0.5));
        return std::size_t(logicalCell(centre.y(), logicalSize.height()))
            * std::size_t(logicalSize.width())
            + std::size_t(logicalCell(centre.x(), logicalSize.width()));
    };
    // The read position of every logical pixel: under a turn its image pixels lie on many rows.
    std::vector<std::uint16_t> starts(
        std::size_t(logicalSize.width()) * std::size_t(logicalSize.height()), kNoStart);
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const std::uint32_t *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            if (line[x] >> 24)
                starts[logicalIndex(x, y)] = 0;
        }
    }
    reseed();
    assignStarts(starts.data(), starts.size(), startPosition());

    const PremultiplyTables &tables = premultiplyTables();
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<std::uint32_t *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (line[x] >> 24)
                line[x] = noisyPixel(line[x], m_table.data() + starts[logicalIndex(x, y)], tables);
        }
    }
}

} // namespace Easel

#include "noisegenerator_p.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr std::uint32_t kMultiplier = 214013u;
constexpr std::uint32_t kIncrement = 2531011u;
constexpr int kLastStart = NoiseGenerator::kTableSize - 3;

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

int clampToByte(int value)
{
    return std::min(std::max(value, 0), 255);
}

// The per-pixel arithmetic in double precision. The reference and the lookup tables both use
// these two functions, so the fast path yields the same bytes by construction.
int unpremultiplied(int colour, int alpha)
{
    const double f = alpha / 255.0;
    return static_cast<int>(colour / f + 0.5);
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

bool canApply(const QImage &image)
{
    return image.format() == QImage::Format_ARGB32_Premultiplied && !image.isNull();
}

} // namespace

NoiseGenerator::NoiseGenerator() : m_table(kTableSize, 0)
{
    setLevel(10);
}

std::int32_t NoiseGenerator::levelForOpacity(double opacity)
{
    const double o = std::isnan(opacity) ? 0.0 : std::min(std::max(opacity, 0.0), 1.0);
    if (o < 0.5)
        return static_cast<std::int32_t>(100 - 2 * (o * 70));
    return static_cast<std::int32_t>(30 - 2 * ((o - 0.5) * 26));
}

std::int32_t NoiseGenerator::random(std::int32_t low, std::int32_t high)
{
    m_state = m_state * kMultiplier + kIncrement;
    // Bit 31 of t is the sign bit XORed with itself, so t is never negative.
    const std::int64_t t = m_state ^ arithmeticShift15(m_state);
    const std::int64_t span = std::int64_t(high) - low + 1;
    if (span <= 0)
        return low;
    return static_cast<std::int32_t>(low + t % span);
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
}

int NoiseGenerator::startPosition()
{
    return random(0, kLastStart);
}

void NoiseGenerator::apply(QImage &image)
{
    if (!canApply(image))
        return;
    const PremultiplyTables &tables = premultiplyTables();
    const std::int32_t *offsets = m_table.data();
    const int width = image.width();
    const int height = image.height();
    const qsizetype stride = image.bytesPerLine();
    uchar *bits = image.bits();

    reseed();
    int p = startPosition();
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<std::uint32_t *>(bits + y * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = line[x];
            const std::uint32_t alpha = pixel >> 24;
            if (alpha == 0)
                continue;
            const std::int32_t *toStraight = tables.unpremultiply[alpha];
            const std::uint8_t *toPremultiplied = tables.premultiply[alpha];
            const int r = clampToByte(toStraight[(pixel >> 16) & 0xff] + offsets[p]);
            const int g = clampToByte(toStraight[(pixel >> 8) & 0xff] + offsets[p + 1]);
            const int b = clampToByte(toStraight[pixel & 0xff] + offsets[p + 2]);
            line[x] = (alpha << 24) | (std::uint32_t(toPremultiplied[r]) << 16)
                | (std::uint32_t(toPremultiplied[g]) << 8) | toPremultiplied[b];
            p += 3;
            if (p > kLastStart)
                p = startPosition();
        }
    }
}

void NoiseGenerator::applyReference(QImage &image)
{
    if (!canApply(image))
        return;
    reseed();
    int p = startPosition();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            if (alpha == 0)
                continue;
            const int r = clampToByte(unpremultiplied(qRed(pixel), alpha) + m_table[p]);
            const int g = clampToByte(unpremultiplied(qGreen(pixel), alpha) + m_table[p + 1]);
            const int b = clampToByte(unpremultiplied(qBlue(pixel), alpha) + m_table[p + 2]);
            line[x] = qRgba(
                premultiplied(r, alpha), premultiplied(g, alpha), premultiplied(b, alpha), alpha);
            p += 3;
            if (p > kLastStart)
                p = startPosition();
        }
    }
}

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_NOISEGENERATOR_P_H
#define EASEL_NOISEGENERATOR_P_H

#include <QImage>
#include <QTransform>

#include <cstdint>
#include <vector>

namespace Easel {

// The pixel work of GraphicsEffectGradientNoise, kept apart from the QObject glue: a small
// pseudo-random generator, a table of colour offsets built for one noise level, and the addition
// of those offsets to a premultiplied image. Every table build and every application starts the
// generator again from the seed, so equal input always gets equal noise.
class NoiseGenerator
{
public:
    static constexpr std::int32_t kSeed = 1231434;
    static constexpr int kTableSize = 768;
    // The last position from which a triple of offsets is read.
    static constexpr int kLastStart = kTableSize - 3;

    // Starts at the seed with a table built for level 10.
    NoiseGenerator();

    // The level that an image drawn at painter opacity \a opacity gets: 100 at 0 down to 30 at
    // 0.5 and 4 at 1. Opacity is clamped to [0, 1] first, as QPainter does; NaN counts as 0.
    static std::int32_t levelForOpacity(double opacity);

    // Advances the generator one step and returns a value from \a low to \a high, both included.
    // An empty range (\a high below \a low) returns \a low.
    std::int32_t random(std::int32_t low, std::int32_t high);

    // Sets the generator back to the seed.
    void reseed() { m_state = static_cast<std::uint32_t>(kSeed); }

    // Rebuilds the table with offsets from -level / 2 to level - level / 2, unless it was last
    // built for \a level already.
    void setLevel(std::int32_t level);

    // Adds the table's offsets to the red, green and blue of every pixel of \a image that is not
    // fully transparent, in row order. Only Format_ARGB32_Premultiplied images are changed.
    // Translucent pixels go through lookup tables of the double-precision conversions, runs of
    // opaque pixels through saturating byte arithmetic; both give the bytes of the plain
    // per-pixel formula, which the tests hold them against.
    void apply(QImage &image);

    // apply() in steps: beginApplication() starts it, and each applyRows() adds the noise to the
    // rows from \a first up to \a last (excluded), going on from where the previous call left
    // off. Rows taken in order, in any number of steps, get apply()'s bytes.
    void beginApplication();
    void applyRows(QImage &image, int first, int last);

    // Adds the noise to an image that holds a source of \a logicalSize logical pixels at another
    // resolution, \a toLogical mapping the image's coordinates to logical ones. Each logical pixel
    // takes the offsets that apply() gives the pixel of an image of logicalSize, and those offsets
    // go to every image pixel whose centre lies in it (the nearest logical pixel for a centre
    // outside). A logical pixel counts as transparent when all of its image pixels are, so an
    // image one pixel per logical pixel gets apply()'s bytes.
    void applyMapped(QImage &image, const QSize &logicalSize, const QTransform &toLogical);

    // The widest vector instructions the opaque paths may use, where the processor has them; all
    // give the same bytes. For tests, which hold each path against the formula.
    enum class Vectors
    {
        Portable,
        Avx2,
        Avx512
    };
    static void limitVectors(Vectors widest);

    std::int32_t state() const;
    std::int32_t level() const { return m_level; }
    const std::vector<std::int32_t> &table() const { return m_table; }

private:
    std::uint32_t step();
    int startPosition();
    void buildOpaqueStreams();
    // applyMapped() for a mapping that only scales and moves, one logical row at a time, and for
    // any other mapping.
    void applyScaled(QImage &image, const QSize &logicalSize, const QTransform &toLogical);
    void applyTransformed(QImage &image, const QSize &logicalSize, const QTransform &toLogical);
    // Gives each visible entry of starts[0, count) (those not kNoStart) its read position, going on
    // from \a p as apply() goes on from pixel to pixel; returns the position after them.
    int assignStarts(std::uint16_t *starts, std::size_t count, int p);

    // The mark of a transparent logical pixel, past every read position.
    static constexpr std::uint16_t kNoStart = kTableSize;

    // Kept unsigned so that the generator's wrap-around is defined arithmetic.
    std::uint32_t m_state = static_cast<std::uint32_t>(kSeed);
    std::int32_t m_level = -1;
    // The read position of the application under way.
    int m_position = 0;
    std::vector<std::int32_t> m_table;
    // The table's offsets as what each colour byte of an opaque pixel gains and loses, one
    // stream per residue of the read position modulo 3, laid out like the pixels themselves.
    std::vector<std::uint32_t> m_gain[3];
    std::vector<std::uint32_t> m_loss[3];
};

} // namespace Easel

#endif // EASEL_NOISEGENERATOR_P_H

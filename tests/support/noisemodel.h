// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT
#ifndef EASEL_TESTS_NOISEMODEL_H
#define EASEL_TESTS_NOISEMODEL_H

#include <QImage>
#include <QSize>
#include <QTransform>

#include <cstdint>
#include <vector>

// The noise written plainly from its definition, in double precision and 64-bit arithmetic,
// sharing nothing with the library's generator: the oracle that the tests, the noise fuzz target
// and the benchmarks hold the library's fast paths against.
struct NoiseModel
{
    static constexpr std::int64_t kSeed = 1231434;
    static constexpr int kTableSize = 768;

    std::int64_t state = kSeed;
    std::vector<int> table;

    // Builds the table for \a level, from the seed.
    explicit NoiseModel(int level);

    // One step of the generator: a value from low to high, both included.
    int next(int low, int high);

    // The noise level at painter opacity \a o, for o in [0, 1].
    static int levelFor(double o);

    // \a image, a Format_ARGB32_Premultiplied image, with the noise added pixel by pixel in row
    // order.
    QImage applied(QImage image);

    // \a image, holding a source of \a logicalSize logical pixels with \a toLogical mapping its
    // coordinates to logical ones, with the noise of each logical pixel added to every image pixel
    // whose centre it holds (the nearest logical pixel for a centre outside). A logical pixel is
    // visible when any of its image pixels is.
    QImage appliedMapped(QImage image, const QSize &logicalSize, const QTransform &toLogical);
};

#endif // EASEL_TESTS_NOISEMODEL_H

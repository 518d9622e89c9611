// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT
#include "noisemodel.h"

#include <QtGlobal>

#include <cmath>
#include <map>

namespace {

// The offsets added to one premultiplied pixel, through its colour before premultiplication.
QRgb noisy(QRgb pixel, const int *offsets)
{
    const int a = qAlpha(pixel);
    // Callers must skip pixels of alpha 0, for which f would be a zero divisor below.
    const double f = a / 255.0;
    const int channel[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    int out[3];
    for (int i = 0; i < 3; ++i) {
        // Alpha 128 gives f of about 0.502, so a channel of 100 becomes 199; an offset of 10 makes
        // 209, which truncates back to 104. Even an offset of 0 returns 99, because the way back
        // does not round.
        const int u = int(channel[i] / f + 0.5);
        const int v = qBound(0, u + offsets[i], 255);
        out[i] = int(v * f) & 0xff;
    }
    return qRgba(out[0], out[1], out[2], a);
}

int nearestCell(double coordinate, int count)
{
    return int(qBound(0.0, std::floor(coordinate), double(count - 1)));
}

} // namespace

NoiseModel::NoiseModel(int level)
{
    // Level 30 gives offsets from -15 to 15; an odd level leans upwards, as 5 gives -2 to 3.
    for (int i = 0; i < kTableSize; ++i)
        table.push_back(next(0, level) - level / 2);
}

int NoiseModel::next(int low, int high)
{
    state = (state * 214013 + 2531011) % 4294967296LL;
    if (state < 0)
        state += 4294967296LL;
    const std::int64_t signedState = state >= 2147483648LL ? state - 4294967296LL : state;
    // floor division by 2^15 is an arithmetic shift.
    std::int64_t shifted = signedState / 32768;
    // Division truncates towards zero, so a negative value with a remainder needs one less: -32769
    // gives -1, then -2.
    if (signedState < 0 && signedState % 32768 != 0)
        shifted -= 1;
    const std::int64_t t = (signedState ^ shifted) & 0xffffffffLL;
    return low + int(t % (high - low + 1));
}

int NoiseModel::levelFor(double o)
{
    // The two branches meet at 30 for o = 0.5, falling from 100 at 0 to 4 at 1.
    return o < 0.5 ? int(100 - 2 * (o * 70)) : int(30 - 2 * ((o - 0.5) * 26));
}

QImage NoiseModel::applied(QImage image)
{
    // The constructor has moved the state on, so it restarts from the seed and repeated calls give
    // the same noise.
    state = kSeed;
    // A pixel reads entries p to p + 2, so p may be at most 765 in the table of 768.
    int p = next(0, kTableSize - 3);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 0) {
                line[x] = noisy(line[x], &table[std::size_t(p)]);
                p += 3;
            }
            if (p > kTableSize - 3)
                p = next(0, kTableSize - 3);
        }
    }
    return image;
}

QImage NoiseModel::appliedMapped(
    QImage image, const QSize &logicalSize, const QTransform &toLogical)
{
    // Each image pixel's logical pixel, and which logical pixels are visible.
    std::vector<std::pair<int, int>> owner;
    std::map<std::pair<int, int>, int> start; // row, column -> read position
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QPointF centre = toLogical.map(QPointF(x + 0.5, y + 0.5));
            const std::pair<int, int> cell(nearestCell(centre.y(), logicalSize.height()),
                nearestCell(centre.x(), logicalSize.width()));
            owner.push_back(cell);
            // One visible image pixel is enough to enter its cell; -1 holds the place until the
            // read positions are handed out below.
            if (qAlpha(reinterpret_cast<const QRgb *>(image.constScanLine(y))[x]) != 0)
                start[cell] = -1;
        }
    }
    // The map is in row order: the visible logical pixels take their triples one after another.
    state = kSeed;
    int p = next(0, kTableSize - 3);
    for (auto &entry : start) {
        entry.second = p;
        p += 3;
        if (p > kTableSize - 3)
            p = next(0, kTableSize - 3);
    }
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 0) {
                const auto cell
                    = owner[std::size_t(y) * std::size_t(image.width()) + std::size_t(x)];
                line[x] = noisy(line[x], &table[std::size_t(start[cell])]);
            }
        }
    }
    return image;
}

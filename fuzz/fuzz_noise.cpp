// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// Differential target: the noise's fast paths against the plain model of its formula, on
// arbitrary image bytes (invalid premultiplied pixels included), arbitrary noise levels and, for
// the application at another resolution, arbitrary scales. Any difference in any byte is a
// finding.
#include "fuzzinput.h"

#include "effects/noisegenerator_p.h"
#include "noisemodel.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using Easel::NoiseGenerator;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const int width = 1 + input.read<uint8_t>() % 96;
    const int height = 1 + input.read<uint8_t>() % 12;
    // Levels come from opacities in [0, 1], but the table takes any level of 0 or more.
    const uint8_t levelChoice = input.read<uint8_t>();
    const std::int32_t level = (levelChoice & 0x80)
        ? NoiseGenerator::levelForOpacity(input.interestingReal())
        : std::int32_t(levelChoice % 120);

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<std::uint32_t *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Mostly whole pixels from the input; some runs of opaque or transparent ones, which
            // the fast path treats apart.
            const uint8_t kind = input.read<uint8_t>();
            std::uint32_t pixel = input.read<std::uint32_t>();
            if ((kind & 0x3) == 1)
                pixel |= 0xff000000u;
            else if ((kind & 0x3) == 2)
                pixel &= 0x00ffffffu;
            line[x] = pixel;
        }
    }

    // Whole logical pixels of one to four image pixels a side, or a scale read from the input.
    const uint8_t scaleChoice = input.read<uint8_t>();
    const bool mapped = scaleChoice & 0x80;
    const double scaleX
        = (scaleChoice & 0x40) ? 0.25 + (scaleChoice & 0x3f) / 16.0 : 1 + (scaleChoice & 0x3);
    const double scaleY = (scaleChoice & 0x40) ? scaleX : 1 + ((scaleChoice >> 2) & 0x3);
    const QSize logicalSize(std::max(1, int(width / scaleX)), std::max(1, int(height / scaleY)));
    const QTransform toLogical = QTransform::fromScale(1 / scaleX, 1 / scaleY);

    QImage fast = image.copy();
    NoiseGenerator generator;
    generator.setLevel(level);
    NoiseModel model(level);
    if (!std::equal(model.table.begin(), model.table.end(), generator.table().begin()))
        check(false);
    QImage plain;
    if (mapped) {
        generator.applyMapped(fast, logicalSize, toLogical);
        plain = model.appliedMapped(image, logicalSize, toLogical);
    } else {
        generator.apply(fast);
        plain = model.applied(image);
    }

    for (int y = 0; y < height; ++y) {
        if (std::memcmp(fast.constScanLine(y), plain.constScanLine(y), size_t(width) * 4) != 0)
            check(false);
    }
    return 0;
}

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// Differential target: the noise's fast path against its plain double-precision formula, on
// arbitrary image bytes (invalid premultiplied pixels included) and arbitrary noise levels. Any
// difference in any byte is a finding.
#include "fuzzinput.h"

#include "effects/noisegenerator_p.h"

#include <QImage>

#include <cstdlib>
#include <cstring>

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

    QImage fast = image.copy();
    QImage plain = image.copy();
    NoiseGenerator fastGenerator;
    NoiseGenerator plainGenerator;
    fastGenerator.setLevel(level);
    plainGenerator.setLevel(level);
    fastGenerator.apply(fast);
    plainGenerator.applyReference(plain);

    for (int y = 0; y < height; ++y) {
        if (std::memcmp(fast.constScanLine(y), plain.constScanLine(y), size_t(width) * 4) != 0)
            check(false);
    }
    return 0;
}

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// Every geometry function on arbitrary doubles, flags and frame sections. Beyond the sanitizers'
// checks it asserts what holds for every input: a rotation within [0, 360] (or NaN), scale
// factors that are never negative, and a SetRotation result that is always affine.
#include "fuzzinput.h"

#include <easel/geometry.h>

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);

    const QTransform transform = input.transform();
    const double rotation = ExtractRotation(transform);
    check(std::isnan(rotation) || (rotation >= 0.0 && rotation <= 360.0));

    const QSizeF scale = ExtractScale(transform);
    check(!(scale.width() < 0.0) && !(scale.height() < 0.0));

    (void)ExtractTranslate(transform);

    const QTransform rotated = SetRotation(transform, input.interestingReal());
    check(rotated.m13() == 0.0 && rotated.m23() == 0.0 && rotated.m33() == 1.0);

    const QRectF rect = input.rect();
    (void)FromUniform(rect, ToUniform(rect, transform));

    const QSizeF from = input.size();
    const QSizeF to = input.size();
    const bool keep = input.flag();
    (void)RescaleTransform(from, to, keep);

    const QPointF anchor = input.point();
    const QPointF start = input.point();
    const QPointF current = input.point();
    const bool keepAspect = input.flag();
    // Qt::WindowFrameSection holds 0 to 15; a value beyond that would be the caller's own
    // undefined behaviour, not the library's.
    const auto section = static_cast<Qt::WindowFrameSection>(input.read<uint8_t>() & 0xf);
    const QSizeF factor = CalculateResizeFactor(anchor, start, current, keepAspect, section);
    check(!(factor.width() < 0.0) || factor == QSizeF());
    return 0;
}

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// Every geometry function on arbitrary doubles, flags and frame sections. Beyond the sanitizers'
// checks it asserts what holds for every input: a rotation within [0, 360] (or NaN), scale
// factors that are never negative, and a SetRotation result that is always affine. Then what
// holds at every magnitude: the scale of an affine transform does not depend on its
// translation; a scale of any non-zero size keeps its rotation, through SetRotation too; swapping
// width and height in RescaleTransform's sizes swaps its result, and finite sizes give no NaN; a
// keep-aspect drag gives one factor for both axes, exactly zero where the handle moves the
// corner exactly onto the anchor; the uniform round trip of a finite affine transform stays
// finite; and a draw context's sizes and painter scale follow ExtractScale().
#include "common/imagelimits_p.h"
#include "fuzzinput.h"
#include "geometry/exactaffine_p.h"
#include "transformentries.h"

#include <easel/cacheddrawer.h>
#include <easel/geometry.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>

using namespace Easel;

namespace {

bool sameTransform(const QTransform &a, const QTransform &b)
{
    return sameEntry(a.m11(), b.m11()) && sameEntry(a.m12(), b.m12()) && sameEntry(a.m21(), b.m21())
        && sameEntry(a.m22(), b.m22()) && sameEntry(a.dx(), b.dx()) && sameEntry(a.dy(), b.dy());
}

QTransform transposed(const QTransform &t)
{
    return QTransform(t.m22(), t.m21(), t.m12(), t.m11(), t.dy(), t.dx());
}

double angleBetween(double a, double b)
{
    const double difference = std::fmod(std::abs(a - b), 360.0);
    return difference < 360.0 - difference ? difference : 360.0 - difference;
}

double degreesOf(double y, double x)
{
    return std::atan2(y, x) * 180.0 / 3.141592653589793;
}

} // namespace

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
    // A draw context's sizes and painter scale are the rectangle's under ExtractScale().
    DrawContext context(nullptr, rect, transform);
    check(context.cacheSize()
        == QSize(truncateToInt(rect.width() * scale.width() + 0.5),
            truncateToInt(rect.height() * scale.height() + 0.5)));
    const QTransform painterScale = context.painterTransform();
    check(sameEntry(painterScale.m11(), scale.width())
        && sameEntry(painterScale.m22(), scale.height()));

    const QTransform roundTrip = FromUniform(rect, ToUniform(rect, transform));
    if (isExactlyAffine(transform) && allFinite(transform) && std::isfinite(rect.x())
        && std::isfinite(rect.y()) && std::isfinite(rect.width()) && std::isfinite(rect.height())
        && rect.width() != 0.0 && rect.height() != 0.0)
        check(allFinite(roundTrip));

    const QSizeF from = input.size();
    const QSizeF to = input.size();
    const bool keep = input.flag();
    const QTransform rescale = RescaleTransform(from, to, keep);
    check(sameTransform(
        transposed(RescaleTransform(from.transposed(), to.transposed(), keep)), rescale));
    if (std::isfinite(from.width()) && std::isfinite(from.height()) && std::isfinite(to.width())
        && std::isfinite(to.height())) {
        for (double entry : {rescale.m11(), rescale.m22(), rescale.dx(), rescale.dy()})
            check(!std::isnan(entry));
    }

    const QPointF anchor = input.point();
    const QPointF start = input.point();
    const QPointF current = input.point();
    const bool keepAspect = input.flag();
    // Qt::WindowFrameSection holds 0 to 15; a value beyond that would be the caller's own
    // undefined behaviour, not the library's.
    const auto section = static_cast<Qt::WindowFrameSection>(input.read<uint8_t>() & 0xf);
    const QSizeF factor = CalculateResizeFactor(anchor, start, current, keepAspect, section);
    check(!(factor.width() < 0.0) || factor == QSizeF());
    const QPointF before = anchor - start;
    if (keepAspect && !qFuzzyIsNull(before.x()) && !qFuzzyIsNull(before.y()))
        check(sameEntry(factor.width(), factor.height()));

    // A handle dragged along the perpendicular to the diagonal through the anchor, here the
    // origin, moves the frame's corner exactly onto the anchor: the factor is exactly zero on
    // each axis that had an extent, unless the start itself lay on the anchor.
    const double perpendicularScale = std::ldexp(1.0, input.read<int8_t>() % 64);
    const auto exactlyScalable = [](double value) {
        return value == 0.0 || (std::abs(value) >= 0x1p-900 && std::abs(value) <= 0x1p900);
    };
    if (exactlyScalable(start.x()) && exactlyScalable(start.y())) {
        const QPointF origin(0.0, 0.0);
        const QPointF perpendicular(
            start.y() * perpendicularScale, -start.x() * perpendicularScale);
        const QSizeF level = CalculateResizeFactor(origin, start, perpendicular, true, section);
        const QPointF extent = origin - start;
        check(level == QSizeF()
            || (level.width() == (qFuzzyIsNull(extent.x()) ? 1.0 : 0.0)
                && level.height() == (qFuzzyIsNull(extent.y()) ? 1.0 : 0.0)));
    }

    // The same transform moved elsewhere has the same scale, to the bit.
    const QTransform moved(transform.m11(), transform.m12(), transform.m21(), transform.m22(),
        input.interestingReal(), input.interestingReal());
    if (isExactlyAffine(transform)) {
        const QSizeF movedScale = ExtractScale(moved);
        check(sameEntry(movedScale.width(), scale.width())
            && sameEntry(movedScale.height(), scale.height()));
    }

    // A scale (sx, sy) of any size from the smallest normal double up, a rotation and a move.
    const double sx = input.interestingReal();
    const double sy = input.interestingReal();
    const double radians = input.interestingReal();
    const double dx = input.interestingReal();
    const double dy = input.interestingReal();
    const double angle = input.interestingReal();
    const double c = std::cos(radians), s = std::sin(radians);
    if (std::abs(sx) >= DBL_MIN && std::isfinite(sx) && std::isfinite(sy) && std::isfinite(c)
        && std::isfinite(s) && std::isfinite(dx) && std::isfinite(dy)) {
        const QTransform built(sx * c, sx * s, -sy * s, sy * c, dx, dy);
        const double expected = degreesOf(s, c) + (sx < 0.0 ? 180.0 : 0.0);
        check(angleBetween(ExtractRotation(built), expected) <= 1e-9);

        const QSizeF builtScale = ExtractScale(built);
        const QTransform turned = SetRotation(built, angle);
        const QTransform turn = QTransform().rotate(angle);
        if (std::isfinite(turn.m11()) && std::isfinite(turn.m12()) && builtScale.width() >= DBL_MIN
            && std::isfinite(builtScale.width())) {
            check(angleBetween(ExtractRotation(turned), degreesOf(turn.m12(), turn.m11())) <= 1e-9);
            check(turned.dx() == dx && turned.dy() == dy);
        }
    }
    return 0;
}

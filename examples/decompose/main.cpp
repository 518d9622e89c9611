// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// Prints how Easel takes a few transforms apart and what a frame-handle drag does to a frame.
// Needs no display.
#include <easel/geometry.h>

#include <QCoreApplication>

#include <cstdio>

namespace {

// Runs a fixed set of sample transforms and drags through the library's geometry functions and
// writes one line to standard output for each. The literals sit in main, which passes them to two
// small formatters, one per kind of sample. Nothing is stored between calls, so samples can be
// added or moved freely.
void describe(const char *name, const QTransform &transform)
{
    const QSizeF scale = ExtractScale(transform);
    const QPointF translation = ExtractTranslate(transform);
    std::printf("  %-38s rotation %7.3f deg   scale %6.3f x %-6.3f   translation (%g, %g)\n", name,
        ExtractRotation(transform), scale.width(), scale.height(), translation.x(),
        translation.y());
}

// Seen from the anchor, a drag to (150, 100) takes the corner from 100 x 50 to 150 x 100, ratios
// of 1.5 and 2. An invalid QSizeF, one with a negative component, prints as not moved.
void drag(const char *name, QPointF current, bool keepAspectRatio, Qt::WindowFrameSection section)
{
    const QPointF anchor(0, 0), start(100, 50);
    const QSizeF factor = CalculateResizeFactor(anchor, start, current, keepAspectRatio, section);
    if (!factor.isValid())
        std::printf("  %-46s -> not moved\n", name);
    else
        std::printf("  %-46s -> width x %g, height x %g\n", name, factor.width(), factor.height());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    std::printf("Decomposition (ExtractRotation, ExtractScale, ExtractTranslate):\n");
    describe("identity", QTransform());
    describe("rotate 30", QTransform().rotate(30));
    // QTransform products apply the left factor first, so this order matches the label.
    describe("scale (2, 3), rotate 30, move (5, 7)",
        QTransform::fromScale(2, 3) * QTransform().rotate(30) * QTransform::fromTranslate(5, 7));
    // Scaling unevenly after the turn skews the axes: (1, 0) ends at about (1.73, 1.5) and (0, 1)
    // at (-1, 2.60), which are no longer perpendicular.
    describe("rotate 30, then scale (2, 3)", QTransform().rotate(30) * QTransform::fromScale(2, 3));
    describe("mirror x: scale (-2, 3)", QTransform::fromScale(-2, 3));
    describe("shear (x + 0.5 y, y)", QTransform(1, 0, 0.5, 1, 0, 0));

    const QTransform rotated = SetRotation(
        QTransform::fromScale(2, 3) * QTransform().rotate(30) * QTransform::fromTranslate(5, 7),
        45);
    describe("the same, SetRotation to 45", rotated);

    std::printf("\nDragging a frame corner from (100, 50), anchored at (0, 0) "
                "(CalculateResizeFactor):\n");
    drag("to (150, 100), bottom-right corner", QPointF(150, 100), false, Qt::BottomRightSection);
    drag("to (150, 100), right edge", QPointF(150, 100), false, Qt::RightSection);
    drag("to (150, 100), bottom edge", QPointF(150, 100), false, Qt::BottomSection);
    drag(
        "to (150, 100), keeping the aspect ratio", QPointF(150, 100), true, Qt::BottomRightSection);
    drag("to (-10, 100), past the anchor", QPointF(-10, 100), false, Qt::BottomRightSection);
    drag("nowhere", QPointF(100, 50), false, Qt::BottomRightSection);
    return 0;
}

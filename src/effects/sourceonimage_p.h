// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_EFFECTS_SOURCEONIMAGE_P_H
#define EASEL_EFFECTS_SOURCEONIMAGE_P_H

#include <QPainter>
#include <QRect>
#include <QTransform>

#include <cmath>

namespace Easel {

/*
 * Sets up \a imagePainter, on an offscreen image, to draw an effect's source with drawSource() as
 * \a painter would, with the painter's device pixels carried onto the image by \a toImage (a
 * translation, or a mapping back to logical units). Returns false, leaving \a imagePainter alone,
 * where that cannot be done.
 *
 * Once Qt keeps an image of the source in device coordinates (sourcePixmap(), asked for by the
 * effect or by a subclass of it), drawSource() paints that image instead, at its place in device
 * coordinates with the world transform reset. On a painter whose world transform carries the
 * whole mapping onto the image, that place is taken as image pixels and the source lands away
 * from its own. So the painter on the image takes \a painter's world transform as it is, and the
 * rest of the mapping goes into its window and viewport, which resetting the world keeps: the
 * source then lands in one place, kept image or not. Window and viewport are whole numbers, so
 * this holds where the rest is a scale by a fraction of small powers of two (the device pixel
 * ratios 1, 1.25, 1.5, 2, ...) and a translation by whole pixels.
 */
inline bool drawSourceOnImageAsOn(
    QPainter &imagePainter, const QPainter &painter, const QTransform &toImage)
{
    if (!painter.worldMatrixEnabled())
        return false;
    bool invertible = false;
    const QTransform world = painter.worldTransform();
    const QTransform rest = world.inverted(&invertible) * painter.deviceTransform() * toImage;
    if (!invertible)
        return false;
    const double scale = rest.m11();
    const double tolerance = 1e-9;
    if (!(scale > 0) || std::abs(rest.m12()) > tolerance * scale
        || std::abs(rest.m21()) > tolerance * scale
        || std::abs(rest.m22() - scale) > tolerance * scale || std::abs(rest.m13()) > tolerance
        || std::abs(rest.m23()) > tolerance)
        return false;
    const double dx = std::round(rest.dx());
    const double dy = std::round(rest.dy());
    constexpr double far = 1e9;
    if (!(std::abs(dx) < far) || !(std::abs(dy) < far) || std::abs(rest.dx() - dx) > 1e-6
        || std::abs(rest.dy() - dy) > 1e-6)
        return false;
    // The scale as Qt forms it from the two rectangles, viewport width over window width.
    for (int shift = 0; shift <= 16; ++shift) {
        const int windowSide = 1 << shift;
        const double viewportSide = std::round(scale * windowSide);
        if (viewportSide < 1 || viewportSide > (1 << 24))
            return false;
        if (std::abs(viewportSide / windowSide - scale) > tolerance * scale)
            continue;
        const int side = int(viewportSide);
        imagePainter.setWindow(QRect(0, 0, windowSide, windowSide));
        imagePainter.setViewport(QRect(int(dx), int(dy), side, side));
        imagePainter.setWorldTransform(world);
        return true;
    }
    return false;
}

} // namespace Easel

#endif // EASEL_EFFECTS_SOURCEONIMAGE_P_H

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_EFFECTS_SHADOWRENDERER_P_H
#define EASEL_EFFECTS_SHADOWRENDERER_P_H

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QRect>
#include <QSize>

class QPainter;

namespace Easel {

// How a shadow looks, in the pixels of the image it is made from: the stretch beyond each edge,
// the blur radius and the colour.
struct ShadowStyle
{
    double distance = 0;
    double blurRadius = 0;
    QColor color;
    // Stretch and place the silhouette with bilinear filtering rather than by nearest pixels. On
    // a high-DPI device the distance is seldom whole, and the nearest pixel would move the
    // shadow by up to a device pixel toward the right and bottom.
    bool smooth = false;

    bool operator==(const ShadowStyle &other) const
    {
        return distance == other.distance && blurRadius == other.blurRadius && color == other.color
            && smooth == other.smooth;
    }
};

// The size of the shadow image for a source image of \a source pixels stretched by \a distance
// pixels beyond each edge, or an empty size when there is no shadow to make: a side that comes
// out at zero or less, or an image too large to make.
QSize shadowImageSize(const QSize &source, double distance);

/*
 * Makes the shadow of \a source into \a target, an image of Format_ARGB32_Premultiplied whose
 * size is shadowImageSize(source.size(), style.distance) and whose earlier pixels do not matter:
 * the source stretched by the distance beyond each of its edges, blurred and filled with the
 * colour. The source's device pixel ratio is ignored: the work is in its pixels.
 *
 * It gives the same bytes as the plain steps: QPixmap::scaled to the shadow size (fast, or smooth
 * for a smooth style), drawn in Source mode at (-distance, -distance) onto a transparent image
 * (with smooth pixmap transformation for a smooth style), qt_blurImage onto a second transparent
 * image (alpha only, quality off), then a SourceIn fill of the colour.
 */
void renderShadow(const QPixmap &source, const ShadowStyle &style, QImage &target);

/*
 * Draws the shadow of \a source with its top-left corner at \a position on \a painter, as
 * renderShadow makes it, in work memory that the draw gives back when it ends. The shadow image
 * takes the source's device pixel ratio. Draws nothing when the shadow would be empty.
 */
void drawShadow(
    QPainter *painter, const QPointF &position, const QPixmap &source, const ShadowStyle &style);

// Whose pixel work makes a shadow: the library's own, after checking once that it gives the
// bytes of Qt's blur (the default), or always one of the two.
enum class ShadowPixelWork
{
    Checked,
    Own,
    Qt
};

// For tests that pin either way.
void setShadowPixelWorkForTesting(ShadowPixelWork work);

// Whether shadows are made by the library's own pixel work now.
bool shadowUsesOwnPixelWork();

// A finished shadow kept between draws, made again whenever the source image's pixels, the style
// or the device pixel ratio change. Its memory is the one shadow image, and a share of the source
// image it was made from (which keeps that image alive once its pixmap is gone).
class RetainedShadow
{
public:
    // The shadow of \a source in \a style, made now or kept from an earlier call; a null image
    // when the shadow would be empty.
    const QImage &shadowFor(const QPixmap &source, const ShadowStyle &style);

    /*
     * Draws the shadow of \a source, made now or kept, and then the source itself, both with their
     * top-left corner at \a position: the bytes of drawing the two images whole. Where the painter
     * composes over and maps the images' pixels one to one onto device pixels, the parts that
     * cannot change the result are left out: the shadow beneath the source's opaque middle, and
     * the source's clear border.
     */
    void draw(QPainter *painter, const QPointF &position, const QPixmap &source,
        const ShadowStyle &style);

private:
    QImage m_shadow;
    // The source the shadow was made from, and of it, in its pixels, what shows.
    QImage m_source;
    QRect m_sourceInk;
    QRect m_sourceOpaque;
    qint64 m_sourceKey = 0;
    QSize m_sourceSize;
    qreal m_ratio = 0;
    ShadowStyle m_style;
    bool m_made = false;
};

} // namespace Easel

#endif // EASEL_EFFECTS_SHADOWRENDERER_P_H

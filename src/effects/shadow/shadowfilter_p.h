// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_EFFECTS_SHADOW_SHADOWFILTER_P_H
#define EASEL_EFFECTS_SHADOW_SHADOWFILTER_P_H

#include "shadowworkmemory_p.h"
#include "sourceincolorfill_p.h"
#include "stretchmaps_p.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointF>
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
    // Place the stretched silhouette at a fractional distance with bilinear filtering rather than
    // on the nearest whole pixel. On a high-DPI device the distance in device pixels may be
    // fractional (3 at ratio 1.5), and rounding would move the shadow by up to half a device pixel
    // toward the top and left. The stretch itself takes the nearest pixels at every ratio: the
    // blur that follows hides its steps, and a smooth stretch would cost most of the draw.
    bool smoothPlacement = false;

    bool operator==(const ShadowStyle &other) const
    {
        return distance == other.distance && blurRadius == other.blurRadius && color == other.color
            && smoothPlacement == other.smoothPlacement;
    }
};

// The size of the shadow image for a source image of \a source pixels stretched by \a distance
// pixels beyond each edge, or an empty size when there is no shadow to make: a side that comes
// out at zero or less, or an image too large to make.
QSize shadowImageSize(const QSize &source, double distance);

/*
 * Makes shadows, and owns what making them keeps between draws: the work memory, the stretch
 * maps of the last pair of sizes and the colour table of the last colour. The effect hands it a
 * source image and a style; everything about pixels happens here.
 *
 * A shadow is the source stretched by the distance beyond each of its edges, blurred and filled
 * with the colour. Qt's steps make it so: QPixmap::scaled to the shadow size (fast), drawn in
 * Source mode at (-distance, -distance) onto a transparent image (with smooth pixmap
 * transformation for a smooth placement), qt_blurImage onto a second transparent image
 * (alpha only, quality off), then a SourceIn fill of the colour. The library's own pixel work
 * gives the same bytes in a fraction of the time: it blurs the coverage alone, one byte a pixel,
 * with the arithmetic of Qt's halving, exponential blur and bilinear upscale. The build option
 * EASEL_SHADOW_QT_STEPS makes the library's shadows take Qt's steps instead; the tests hold both
 * ways against the plain steps.
 *
 * GUI thread only, like every effect.
 */
class ShadowFilter
{
public:
    enum class PixelWork
    {
        Own,
        QtSteps
    };

    // The way this build makes its shadows.
    static const PixelWork builtPixelWork;

    explicit ShadowFilter(PixelWork work = builtPixelWork);

    ShadowFilter(const ShadowFilter &) = delete;
    ShadowFilter &operator=(const ShadowFilter &) = delete;

    // The filter that every shadow of the process shares, so that they share its work memory.
    static ShadowFilter &shared();

    PixelWork pixelWork() const { return m_work; }

    /*
     * Makes the shadow of \a source into \a target, an image of Format_ARGB32_Premultiplied whose
     * size is shadowImageSize(source.size(), style.distance) and whose earlier pixels do not
     * matter. The source's device pixel ratio is ignored: the work is in its pixels.
     */
    void render(const QPixmap &source, const ShadowStyle &style, QImage &target);

    /*
     * Draws the shadow of \a source with its top-left corner at \a position on \a painter, as
     * render() makes it, with the shadow image itself in work memory that the draw gives back
     * when it ends. The shadow image takes the source's device pixel ratio. Draws nothing when
     * the shadow would be empty.
     */
    void draw(QPainter *painter, const QPointF &position, const QPixmap &source,
        const ShadowStyle &style);

    const ShadowWorkMemory &workMemory() const { return m_memory; }

private:
    struct Job;
    void renderInto(const Job &job, QImage &target, uchar *block);
    void renderOwn(const Job &job, QImage &target, uchar *block);
    void renderQtSteps(const Job &job, QImage &target, uchar *block);

    const PixelWork m_work;
    ShadowWorkMemory m_memory;
    LastStretchMaps m_stretchMaps;
    LastSourceInFillTable m_fillTable;
};

} // namespace Easel

#endif // EASEL_EFFECTS_SHADOW_SHADOWFILTER_P_H

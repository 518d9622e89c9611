// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_EFFECTS_SHADOW_RETAINEDSHADOW_P_H
#define EASEL_EFFECTS_SHADOW_RETAINEDSHADOW_P_H

#include "shadowfilter_p.h"

#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QRect>
#include <QSize>

class QPainter;

namespace Easel {

// A finished shadow kept between draws, made again by \a filter whenever the source image's
// pixels, the style or the device pixel ratio change. Its memory is the one shadow image, and a
// share of the source image it was made from (which keeps that image alive once its pixmap is
// gone).
class RetainedShadow
{
public:
    explicit RetainedShadow(ShadowFilter &filter = ShadowFilter::shared()) : m_filter(filter) { }

    // The shadow of \a source in \a style, made now or kept from an earlier call; a null image
    // when the shadow would be empty.
    const QImage &shadowFor(const QPixmap &source, const ShadowStyle &style);

    // Who draws the source over its shadow: draw() itself from the image, or the caller after it,
    // with pixels of its own that need not match the image's.
    enum SourceDrawing
    {
        SourceDrawnHere,
        SourceDrawnAfter
    };

    /*
     * Draws the shadow of \a source, made now or kept, and then (\a drawing) the source itself,
     * both with their top-left corner at \a position: the bytes of drawing the two images whole.
     * Where the painter composes over and maps the images' pixels one to one onto device pixels,
     * the parts that cannot change the result are left out: the shadow beneath the source's
     * opaque middle, and the source's clear border. The shadow beneath a source drawn after is
     * drawn whole, since those pixels need not cover it as the image's would.
     */
    void draw(QPainter *painter, const QPointF &position, const QPixmap &source,
        const ShadowStyle &style, SourceDrawing drawing = SourceDrawnHere);

private:
    ShadowFilter &m_filter;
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

#endif // EASEL_EFFECTS_SHADOW_RETAINEDSHADOW_P_H

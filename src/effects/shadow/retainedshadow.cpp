// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "retainedshadow_p.h"

#include "common/painterguards_p.h"
#include "sourceextent_p.h"

#include <QPainter>

#include <array>
#include <cmath>

namespace Easel {

const QImage &RetainedShadow::shadowFor(const QPixmap &source, const ShadowStyle &style)
{
    const qreal ratio = source.devicePixelRatio();
    const bool sameKind
        = m_made && m_sourceSize == source.size() && m_ratio == ratio && m_style == style;
    if (sameKind && m_sourceKey == source.cacheKey())
        return m_shadow;
    // A source rendered anew with the same pixels (the effect renders its source at every draw)
    // has the same shadow.
    const QImage sourceImage = source.toImage();
    if (sameKind && sourceImage == m_source) {
        // The image kept is the one compared with from now on; the new one, whose memory the next
        // draw may render on again, is let go.
        m_sourceKey = source.cacheKey();
        return m_shadow;
    }

    m_made = false;
    const QSize size = shadowImageSize(source.size(), style.distance);
    if (size.isEmpty()) {
        m_shadow = QImage();
    } else {
        constexpr QImage::Format format = QImage::Format_ARGB32_Premultiplied;
        if (m_shadow.size() != size || m_shadow.format() != format)
            m_shadow = QImage(size, format);
        m_shadow.setDevicePixelRatio(1);
        m_filter.render(source, style, m_shadow);
        m_shadow.setDevicePixelRatio(ratio);
    }
    m_sourceInk = inkBounds(sourceImage);
    m_sourceOpaque = opaqueMiddle(sourceImage);
    m_source = sourceImage;
    m_sourceKey = source.cacheKey();
    m_sourceSize = source.size();
    m_ratio = ratio;
    m_style = style;
    m_made = true;
    return m_shadow;
}

namespace {

// Whether images drawn in their own pixels at \a corner land pixel for pixel on whole device
// pixels, composed over what lies beneath at full opacity: then a pixel that is clear changes
// nothing and an opaque one hides everything, and parts of the images can be left out without
// changing a byte.
bool drawsPixelForPixel(QPainter *painter, const QPointF &corner)
{
    if (painter->compositionMode() != QPainter::CompositionMode_SourceOver
        || painter->opacity() != 1.0)
        return false;
    const QTransform &device = painter->deviceTransform();
    if (device.type() > QTransform::TxTranslate)
        return false;
    const QPointF mapped = device.map(corner);
    return mapped.x() == std::floor(mapped.x()) && mapped.y() == std::floor(mapped.y());
}

// What of \a outer lies outside \a hole, which it holds: the full-width bands above and below the
// hole, and the pieces to its left and right.
std::array<QRect, 4> bandsAround(const QRect &outer, const QRect &hole)
{
    return {QRect(QPoint(outer.left(), outer.top()), QPoint(outer.right(), hole.top() - 1)),
        QRect(QPoint(outer.left(), hole.bottom() + 1), QPoint(outer.right(), outer.bottom())),
        QRect(QPoint(outer.left(), hole.top()), QPoint(hole.left() - 1, hole.bottom())),
        QRect(QPoint(hole.right() + 1, hole.top()), QPoint(outer.right(), hole.bottom()))};
}

} // namespace

void RetainedShadow::draw(QPainter *painter, const QPointF &position, const QPixmap &source,
    const ShadowStyle &style, SourceDrawing drawing)
{
    const QImage &shadow = shadowFor(source, style);
    // Drawn in the images' own pixels: an image of a device pixel ratio drawn at its logical size
    // takes Qt's scaled draw, several times slower, even where it lands pixel for pixel.
    const TransformRestorer restorer(*painter);
    const qreal ratio = source.devicePixelRatio();
    QPointF corner = position;
    if (ratio != 1) {
        painter->scale(1 / ratio, 1 / ratio);
        corner = position * ratio;
    }
    const auto drawShadow = [&](const QRect &part) {
        painter->drawImage(QRectF(corner + part.topLeft(), part.size()), shadow, QRectF(part));
    };
    const auto drawSource = [&](const QRect &part) {
        painter->drawPixmap(QRectF(corner + part.topLeft(), part.size()), source, QRectF(part));
    };
    if (!drawsPixelForPixel(painter, corner)) {
        drawShadow(shadow.rect());
        if (drawing == SourceDrawnHere)
            drawSource(source.rect());
        return;
    }
    const QRect hidden = drawing == SourceDrawnHere ? m_sourceOpaque & shadow.rect() : QRect();
    if (hidden.isEmpty()) {
        drawShadow(shadow.rect());
    } else {
        for (const QRect &band : bandsAround(shadow.rect(), hidden)) {
            if (!band.isEmpty())
                drawShadow(band);
        }
    }
    if (drawing != SourceDrawnHere || m_sourceInk.isEmpty())
        return;
    const QRect opaque = m_sourceOpaque & m_sourceInk;
    if (opaque.isEmpty()) {
        drawSource(m_sourceInk);
        return;
    }
    for (const QRect &band : bandsAround(m_sourceInk, opaque)) {
        if (!band.isEmpty())
            drawSource(band);
    }
    // Composed over anything, an opaque pixel lands as it is: replacing gives the same bytes and
    // spares the blend.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    drawSource(opaque);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

} // namespace Easel

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "shadowrenderer_p.h"

#include "common/imagelimits_p.h"
#include "qtblur_p.h"
#include "shadowscratch_p.h"
#include "sourceincolorfill_p.h"

#include <QPainter>

#include <cstdlib>
#include <cstring>

namespace Easel {

namespace {

constexpr QImage::Format shadowFormat = QImage::Format_ARGB32_Premultiplied;

// Moves every pixel of \a image by (-shift, -shift) and clears what nothing moved into: the same
// bytes as drawing the image at (-shift, -shift) onto a transparent one in Source mode.
void shiftUpLeft(QImage &image, int shift)
{
    const int width = image.width();
    const int height = image.height();
    if (std::abs(shift) >= width || std::abs(shift) >= height) {
        image.fill(0);
        return;
    }
    const qsizetype stride = image.bytesPerLine();
    uchar *bits = image.bits();
    const int pixelBytes = 4;
    const int kept = (width - std::abs(shift)) * pixelBytes;
    const int from = shift > 0 ? shift * pixelBytes : 0;
    const int to = shift > 0 ? 0 : -shift * pixelBytes;
    // Rows move up for a positive shift, so run the way that reads each row before it is written.
    for (int i = 0; i < height; ++i) {
        const int y = shift > 0 ? i : height - 1 - i;
        uchar *line = bits + y * stride;
        const int sourceRow = y + shift;
        if (sourceRow < 0 || sourceRow >= height) {
            std::memset(line, 0, size_t(width * pixelBytes));
            continue;
        }
        std::memmove(line + to, bits + sourceRow * stride + from, size_t(kept));
        std::memset(shift > 0 ? line + kept : line, 0, size_t(width * pixelBytes - kept));
    }
}

// An image of \a size over \a memory when there is some, else one of its own.
QImage workImage(const QSize &size, uchar *memory)
{
    if (!memory)
        return QImage(size, shadowFormat);
    return QImage(memory, size.width(), size.height(), size.width() * 4, shadowFormat);
}

// The source stretched to \a size and drawn at (-distance, -distance) onto a transparent image of
// that size; \a memory, if not null, holds room for that image.
QImage silhouetteOf(
    const QPixmap &source, const QSize &size, double distance, bool smooth, uchar *memory)
{
    QPixmap stretched = source.scaled(
        size, Qt::IgnoreAspectRatio, smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
    // The work is in pixels: a device pixel ratio would make the painters below draw the
    // stretched image at a fraction of its size.
    stretched.setDevicePixelRatio(1);
    const int shift = int(distance);
    if (shift == distance && !smooth) {
        // A whole-pixel offset copies pixels unchanged, so the stretched image can be moved in
        // place and become the blur's input rather than be drawn into a second image.
        QImage moved = stretched.toImage();
        if (moved.format() == shadowFormat && moved.size() == size) {
            stretched = QPixmap();
            shiftUpLeft(moved, shift);
            return moved;
        }
    }
    QImage silhouette = workImage(size, memory);
    silhouette.fill(0);
    QPainter painter(&silhouette);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.drawPixmap(QPointF(-distance, -distance), stretched);
    painter.end();
    return silhouette;
}

void renderShadowWith(
    const QPixmap &source, const ShadowStyle &style, QImage &target, uchar *silhouetteMemory)
{
    QImage silhouette
        = silhouetteOf(source, target.size(), style.distance, style.smooth, silhouetteMemory);
    target.fill(0);
    {
        // Only the coverage matters: the colour comes from the fill below.
        QPainter painter(&target);
        qt_blurImage(&painter, silhouette, style.blurRadius, false, true, 0);
    }
    // Each pixel becomes the colour weighted by the blurred coverage.
    fillSourceIn(target, style.color);
}

qsizetype imageBytes(const QSize &size)
{
    return qsizetype(size.width()) * size.height() * 4;
}

} // namespace

QSize shadowImageSize(const QSize &source, double distance)
{
    const QSize size(truncateToInt((distance + distance) + source.width()),
        truncateToInt((distance + distance) + source.height()));
    return fitsImage(size) ? size : QSize();
}

void renderShadow(const QPixmap &source, const ShadowStyle &style, QImage &target)
{
    // Only a fractional distance needs room for the silhouette besides the stretched image.
    const bool wholeDistance = int(style.distance) == style.distance && !style.smooth;
    const ShadowScratchLease silhouetteMemory(wholeDistance ? 0 : imageBytes(target.size()));
    renderShadowWith(source, style, target, silhouetteMemory.data());
}

void drawShadow(
    QPainter *painter, const QPointF &position, const QPixmap &source, const ShadowStyle &style)
{
    const QSize size = shadowImageSize(source.size(), style.distance);
    if (size.isEmpty())
        return;
    // One block holds the shadow image and, for a fractional distance, the silhouette.
    const qsizetype bytes = imageBytes(size);
    const bool wholeDistance = int(style.distance) == style.distance && !style.smooth;
    const ShadowScratchLease memory(wholeDistance ? bytes : 2 * bytes);
    QImage shadow = workImage(size, memory.data());
    renderShadowWith(source, style, shadow, wholeDistance ? nullptr : memory.data() + bytes);
    shadow.setDevicePixelRatio(source.devicePixelRatio());
    painter->drawImage(position, shadow);
}

const QImage &RetainedShadow::shadowFor(const QPixmap &source, const ShadowStyle &style)
{
    const qreal ratio = source.devicePixelRatio();
    if (m_made && m_sourceKey == source.cacheKey() && m_sourceSize == source.size()
        && m_ratio == ratio && m_style == style)
        return m_shadow;

    m_made = false;
    const QSize size = shadowImageSize(source.size(), style.distance);
    if (size.isEmpty()) {
        m_shadow = QImage();
    } else {
        if (m_shadow.size() != size || m_shadow.format() != shadowFormat)
            m_shadow = QImage(size, shadowFormat);
        m_shadow.setDevicePixelRatio(1);
        renderShadow(source, style, m_shadow);
        m_shadow.setDevicePixelRatio(ratio);
    }
    m_sourceKey = source.cacheKey();
    m_sourceSize = source.size();
    m_ratio = ratio;
    m_style = style;
    m_made = true;
    return m_shadow;
}

} // namespace Easel

#include <easel/effects.h>

#include "painterguards_p.h"
#include "shadowcolour_p.h"
#include "shadowsize_p.h"

#include <QImage>
#include <QPixmap>

#include <cmath>
#include <cstdlib>
#include <cstring>

// Qt's Widgets module exports its blur without declaring it in a public header.
QT_BEGIN_NAMESPACE
void qt_blurImage(
    QPainter *p, QImage &blurImage, qreal radius, bool quality, bool alphaOnly, int transposed = 0);
QT_END_NAMESPACE

namespace {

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

// The source stretched to \a size and drawn at (-distance, -distance) onto a transparent image of
// that size.
QImage silhouetteOf(const QPixmap &source, const QSize &size, double distance)
{
    QPixmap stretched = source.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const int shift = int(distance);
    if (shift == distance) {
        // A whole-pixel offset copies pixels unchanged, so the stretched image can be moved in
        // place rather than drawn into a second one.
        QImage moved = stretched.toImage();
        if (moved.format() == QImage::Format_ARGB32_Premultiplied && moved.size() == size) {
            stretched = QPixmap();
            shiftUpLeft(moved, shift);
            return moved;
        }
    }
    QImage silhouette(size, QImage::Format_ARGB32_Premultiplied);
    silhouette.fill(0);
    QPainter painter(&silhouette);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(QPointF(-distance, -distance), stretched);
    painter.end();
    return silhouette;
}

// The source stretched by \a distance beyond each of its edges, blurred by \a blurRadius and
// filled with \a color, in an image of \a size.
QImage makeShadow(const QPixmap &source, const QSize &size, double distance, double blurRadius,
    const QColor &color)
{
    QImage silhouette = silhouetteOf(source, size, distance);

    QImage shadow(size, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(0);
    {
        // Only the coverage matters: the colour comes from the fill below.
        QPainter painter(&shadow);
        qt_blurImage(&painter, silhouette, blurRadius, false, true, 0);
    }

    // Each pixel becomes the colour weighted by the blurred coverage.
    fillSourceIn(shadow, color);
    return shadow;
}

} // namespace

GraphicsEffectShadow::GraphicsEffectShadow(QObject *parent) : QGraphicsEffect(parent)
{
    m_color.setRgb(0, 0, 0, 80);
}

GraphicsEffectShadow::~GraphicsEffectShadow() = default;

double GraphicsEffectShadow::distance() const
{
    return m_distance;
}

void GraphicsEffectShadow::setDistance(double distance)
{
    m_distance = distance;
    updateBoundingRect();
}

double GraphicsEffectShadow::blurRadius() const
{
    return m_blurRadius;
}

void GraphicsEffectShadow::setBlurRadius(double blurRadius)
{
    m_blurRadius = blurRadius;
    updateBoundingRect();
}

QColor GraphicsEffectShadow::color() const
{
    return m_color;
}

void GraphicsEffectShadow::setColor(const QColor &color)
{
    m_color = color;
}

QRectF GraphicsEffectShadow::boundingRectFor(const QRectF &rect) const
{
    const double margin = m_blurRadius + m_distance;
    if (!std::isfinite(margin))
        return rect;
    const QRectF grown = rect.united(rect.adjusted(-margin, -margin, margin, margin));
    // Qt sizes the source pixmap after this rectangle; never ask it for an infinite one.
    if (!std::isfinite(grown.x()) || !std::isfinite(grown.y()) || !std::isfinite(grown.width())
        || !std::isfinite(grown.height()))
        return rect;
    return grown;
}

void GraphicsEffectShadow::draw(QPainter *painter)
{
    // The source's paint() may delete this effect (by removing or replacing it) while
    // sourcePixmap() renders it, so everything read of the effect is read before.
    const double distance = m_distance;
    const double blurRadius = m_blurRadius;
    const QColor color = m_color;

    const double reach = distance + blurRadius;
    // A reach or stretch that is not finite has no sensible shadow; the negation catches NaN.
    if (!(reach > 0) || !std::isfinite(reach) || !std::isfinite(distance + distance)) {
        drawSource(painter);
        return;
    }

    // Qt pads the source image out to the effect's bounding rectangle; when that would be larger
    // than any image can be, there is nothing sensible to shadow.
    const QRectF padded = boundingRectFor(sourceBoundingRect(Qt::DeviceCoordinates));
    if (!Easel::fitsImage(padded.width(), padded.height())) {
        drawSource(painter);
        return;
    }

    QPoint offset(0, 0);
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, PadToEffectiveBoundingRect);
    if (source.isNull())
        return;

    // Stretch and blur are in device pixels, whatever the painter's zoom or rotation.
    const DeviceSpaceGuard deviceSpace(painter);
    const QSize size = shadowImageSize(source.size(), distance);
    if (!size.isEmpty())
        painter->drawImage(QPointF(offset), makeShadow(source, size, distance, blurRadius, color));
    painter->drawPixmap(QPointF(offset), source, QRectF());
}

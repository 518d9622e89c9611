// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "shadowrenderer_p.h"

#include "common/imagelimits_p.h"
#include "coverageblur_p.h"
#include "shadowscratch_p.h"
#include "sourceextent_p.h"
#include "sourceincolorfill_p.h"

#include <QPainter>

#include <array>
#include <cmath>
#include <vector>

namespace Easel {

namespace {

constexpr QImage::Format shadowFormat = QImage::Format_ARGB32_Premultiplied;

qsizetype imageBytes(const QSize &size)
{
    return qsizetype(size.width()) * size.height() * 4;
}

// Qt's blur halves an image first when the radius is large enough, and blurs the half at half the
// radius.
bool blurHalves(const QSize &size, double blurRadius)
{
    return blurRadius >= 4 && size.width() >= 2 && size.height() >= 2;
}

// Hands out pieces of one block of work memory, each aligned for 16-byte loads.
class WorkMemory
{
public:
    static constexpr qsizetype alignment = 16;

    static qsizetype rounded(qsizetype bytes)
    {
        return (bytes + alignment - 1) / alignment * alignment;
    }

    explicit WorkMemory(uchar *block) : m_next(block) { }

    uchar *take(qsizetype bytes)
    {
        uchar *piece = m_next;
        m_next += rounded(bytes);
        return piece;
    }

private:
    uchar *m_next;
};

// An image of \a size over \a memory when there is some, else one of its own.
QImage workImage(const QSize &size, uchar *memory)
{
    if (!memory)
        return QImage(size, shadowFormat);
    return QImage(memory, size.width(), size.height(), size.width() * 4, shadowFormat);
}

/*
 * Which source column each column of a stretched image shows, and which source line each line
 * shows, for QPixmap::scaled with Qt::FastTransformation from one size to another. A nearest-pixel
 * scaling picks columns and lines independently, so Qt itself tells them by scaling one line and
 * one column whose pixels hold their own index. Kept for the last pair of sizes: an item seldom
 * changes its size from one draw to the next. GUI thread only, like every effect.
 */
struct StretchMaps
{
    QSize from;
    QSize to;
    std::vector<int> columns;
    std::vector<int> rows;
};

std::vector<int> nearestIndices(int from, int to, bool alongColumns)
{
    QImage probe(alongColumns ? QSize(from, 1) : QSize(1, from), shadowFormat);
    auto *pixels = reinterpret_cast<QRgb *>(probe.bits());
    const qsizetype step = alongColumns ? 1 : probe.bytesPerLine() / 4;
    for (int i = 0; i < from; ++i)
        pixels[i * step] = 0xff000000u | QRgb(i);
    const QImage scaled = QPixmap::fromImage(probe)
                              .scaled(alongColumns ? QSize(to, 1) : QSize(1, to),
                                  Qt::IgnoreAspectRatio, Qt::FastTransformation)
                              .toImage()
                              .convertToFormat(shadowFormat);
    std::vector<int> indices(size_t(to), 0);
    for (int i = 0; i < to && i < (alongColumns ? scaled.width() : scaled.height()); ++i) {
        const QRgb pixel = alongColumns
            ? reinterpret_cast<const QRgb *>(scaled.constScanLine(0))[i]
            : reinterpret_cast<const QRgb *>(scaled.constScanLine(i))[0];
        indices[size_t(i)] = qBound(0, int(pixel & 0xffffffu), from - 1);
    }
    return indices;
}

const StretchMaps &stretchMaps(const QSize &from, const QSize &to)
{
    static StretchMaps maps;
    if (maps.from != from || maps.to != to) {
        maps.columns = nearestIndices(from.width(), to.width(), true);
        maps.rows = nearestIndices(from.height(), to.height(), false);
        maps.from = from;
        maps.to = to;
    }
    return maps;
}

// The index map of a silhouette made from a stretch moved by -shift: the stretched image's pixel
// behind each of the first \a count columns (or lines), -1 where nothing was moved in.
void movedMap(const std::vector<int> &stretch, int shift, int count, int *indices)
{
    for (int i = 0; i < count; ++i) {
        const int moved = i + shift;
        indices[i] = moved >= 0 && moved < int(stretch.size()) ? stretch[size_t(moved)] : -1;
    }
}

// The index map of a silhouette read as it is.
void identityMap(int count, int *indices)
{
    for (int i = 0; i < count; ++i)
        indices[i] = i;
}

// The source stretched to \a size and drawn at (-distance, -distance) onto a transparent image of
// that size, as Qt paints it; \a memory holds room for that image.
QImage paintedSilhouette(
    const QPixmap &source, const QSize &size, double distance, bool smooth, uchar *memory)
{
    QPixmap stretched = source.scaled(
        size, Qt::IgnoreAspectRatio, smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
    // The work is in pixels: a device pixel ratio would make the painter below draw the stretched
    // image at a fraction of its size.
    stretched.setDevicePixelRatio(1);
    QImage silhouette = workImage(size, memory);
    silhouette.fill(0);
    QPainter painter(&silhouette);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.drawPixmap(QPointF(-distance, -distance), stretched);
    painter.end();
    return silhouette;
}

// Whether the silhouette's coverage can be read straight from the source through the stretch's
// index maps: a whole-pixel move of a nearest-pixel stretch copies pixels unchanged.
bool readsSourceDirectly(const QPixmap &source, const ShadowStyle &style, QImage *sourceImage)
{
    if (style.smooth || int(style.distance) != style.distance)
        return false;
    *sourceImage = source.toImage();
    return sourceImage->format() == shadowFormat;
}

// The blurred half scaled up into \a target as Qt's blur scales it, with the same painter calls;
// \a memory holds room for the half as an image. Its other channels do not reach the alpha, so
// they are left clear.
void upscaleWithPainter(const CoveragePlane &coverage, QImage &target, uchar *memory)
{
    QImage half = workImage(QSize(coverage.width, coverage.height), memory);
    for (int y = 0; y < coverage.height; ++y) {
        const uchar *in = coverage.line(y);
        auto *out = reinterpret_cast<QRgb *>(half.scanLine(y));
        for (int x = 0; x < coverage.width; ++x)
            out[x] = QRgb(in[x]) << 24;
    }
    // Qt paints the half over a transparent target. Its pixels hold nothing but alpha, so over
    // transparency they land as they are, and replacing in Source mode gives the same bytes
    // without clearing first; only an odd last column or line lies beyond the scaled half.
    const QSize size = target.size();
    if (size.width() % 2)
        for (int y = 0; y < size.height(); ++y)
            reinterpret_cast<QRgb *>(target.scanLine(y))[size.width() - 1] = 0;
    if (size.height() % 2)
        std::fill_n(reinterpret_cast<QRgb *>(target.scanLine(size.height() - 1)), size.width(), 0u);
    QPainter painter(&target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.scale(2, 2);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), half.size()), half);
}

qsizetype upscaleBufferBytes(const QSize &size)
{
    return (qsizetype(size.width() / 2) + 9) * 2 + size.width() + 16;
}

ShadowUpscale &chosenUpscale()
{
    static ShadowUpscale chosen = ShadowUpscale::Checked;
    return chosen;
}

/*
 * Whether the library's own two-fold upscale gives the bytes of Qt's painter here. It was built to
 * the arithmetic of Qt's bilinear filter; should a Qt build or processor path ever round
 * otherwise, the shadow keeps Qt's bytes by drawing through the painter. Asked of Qt once, on an
 * image whose columns and lines run through every alpha and both sample phases.
 */
bool upscaleMatchesPainter()
{
    if (chosenUpscale() != ShadowUpscale::Checked)
        return chosenUpscale() == ShadowUpscale::Own;
    static const bool matches = [] {
        constexpr int halfWidth = 37;
        constexpr int halfHeight = 29;
        std::vector<uchar> bits(size_t(halfWidth * halfHeight));
        quint32 state = 12345;
        for (uchar &value : bits) {
            state = state * 1103515245u + 12345u;
            value = uchar(state >> 23);
        }
        const CoveragePlane half {bits.data(), halfWidth, halfHeight};
        const QSize size(2 * halfWidth + 1, 2 * halfHeight + 1);
        std::array<QRgb, 256> identity;
        for (int alpha = 0; alpha < 256; ++alpha)
            identity[size_t(alpha)] = QRgb(alpha) << 24;

        QImage own(size, shadowFormat);
        std::vector<uchar> buffer(size_t(upscaleBufferBytes(size)));
        upscaleCoverageTwice(half, identity.data(), own, buffer.data());
        QImage painted(size, shadowFormat);
        std::vector<uchar> halfImage(size_t(imageBytes(QSize(halfWidth, halfHeight))));
        upscaleWithPainter(half, painted, halfImage.data());
        return own == painted;
    }();
    return matches;
}

// The bytes of work memory that renderShadowWith needs for a shadow of \a size.
qsizetype workBytes(const QSize &size, bool direct, bool halves)
{
    const QSize plane = halves ? QSize(size.width() / 2, size.height() / 2) : size;
    qsizetype bytes = WorkMemory::rounded(qsizetype(size.width()) * 4) // index maps
        + WorkMemory::rounded(qsizetype(size.height()) * 4)
        + WorkMemory::rounded(qsizetype(plane.width()) * plane.height())
        + WorkMemory::rounded(qsizetype(plane.width()) * 4); // column states
    if (halves) // the blurred half as an image for the painter, or the upscale's lines
        bytes += WorkMemory::rounded(std::max(imageBytes(plane), upscaleBufferBytes(size)));
    if (!direct)
        bytes += WorkMemory::rounded(imageBytes(size)); // the painted silhouette
    return bytes;
}

void renderShadowWith(const QPixmap &source, const ShadowStyle &style, QImage &target, bool direct,
    const QImage &sourceImage, WorkMemory memory)
{
    const QSize size = target.size();
    const bool halves = blurHalves(size, style.blurRadius);
    const CoveragePlane plane {nullptr, halves ? size.width() / 2 : size.width(),
        halves ? size.height() / 2 : size.height()};
    const int mapped = halves ? 2 : 1;
    auto *columns = reinterpret_cast<int *>(memory.take(qsizetype(size.width()) * 4));
    auto *rows = reinterpret_cast<int *>(memory.take(qsizetype(size.height()) * 4));
    CoveragePlane coverage = plane;
    coverage.bits = memory.take(plane.bytes());
    auto *columnState = reinterpret_cast<qint32 *>(memory.take(qsizetype(plane.width) * 4));

    if (direct) {
        const StretchMaps &maps = stretchMaps(source.size(), size);
        const int shift = int(style.distance);
        movedMap(maps.columns, shift, plane.width * mapped, columns);
        movedMap(maps.rows, shift, plane.height * mapped, rows);
        gatherCoverage(sourceImage, columns, rows, halves, coverage);
    } else {
        const QImage silhouette = paintedSilhouette(
            source, size, style.distance, style.smooth, memory.take(imageBytes(size)));
        identityMap(plane.width * mapped, columns);
        identityMap(plane.height * mapped, rows);
        gatherCoverage(silhouette, columns, rows, halves, coverage);
    }

    blurCoverage(coverage,
        exponentialBlurWeight(halves ? style.blurRadius * 0.5 : style.blurRadius), columnState);

    const std::array<QRgb, 256> &fill = lastSourceInFillTable(style.color);
    if (!halves) {
        // Unscaled, the blurred image lands on the transparent target as it is.
        for (int y = 0; y < size.height(); ++y) {
            const uchar *in = coverage.line(y);
            auto *out = reinterpret_cast<QRgb *>(target.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                out[x] = fill[in[x]];
        }
        return;
    }
    if (upscaleMatchesPainter()) {
        upscaleCoverageTwice(coverage, fill.data(), target, memory.take(upscaleBufferBytes(size)));
        return;
    }
    upscaleWithPainter(coverage, target, memory.take(imageBytes(QSize(plane.width, plane.height))));
    // Each pixel becomes the colour weighted by the blurred coverage.
    fillSourceIn(target, style.color);
}

} // namespace

void setShadowUpscaleForTesting(ShadowUpscale upscale)
{
    chosenUpscale() = upscale;
}

QSize shadowImageSize(const QSize &source, double distance)
{
    const QSize size(truncateToInt((distance + distance) + source.width()),
        truncateToInt((distance + distance) + source.height()));
    return fitsImage(size) ? size : QSize();
}

void renderShadow(const QPixmap &source, const ShadowStyle &style, QImage &target)
{
    QImage sourceImage;
    const bool direct = readsSourceDirectly(source, style, &sourceImage);
    const ShadowScratchLease memory(
        workBytes(target.size(), direct, blurHalves(target.size(), style.blurRadius)));
    renderShadowWith(source, style, target, direct, sourceImage, WorkMemory(memory.data()));
}

void drawShadow(
    QPainter *painter, const QPointF &position, const QPixmap &source, const ShadowStyle &style)
{
    const QSize size = shadowImageSize(source.size(), style.distance);
    if (size.isEmpty())
        return;
    // One block holds the shadow image and all the work besides.
    QImage sourceImage;
    const bool direct = readsSourceDirectly(source, style, &sourceImage);
    const qsizetype shadowBytes = WorkMemory::rounded(imageBytes(size));
    const ShadowScratchLease memory(
        shadowBytes + workBytes(size, direct, blurHalves(size, style.blurRadius)));
    WorkMemory work(memory.data());
    QImage shadow = workImage(size, work.take(shadowBytes));
    renderShadowWith(source, style, shadow, direct, sourceImage, work);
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
    const QImage sourceImage = source.toImage();
    m_sourceInk = inkBounds(sourceImage);
    m_sourceOpaque = opaqueMiddle(sourceImage);
    m_sourceKey = source.cacheKey();
    m_sourceSize = source.size();
    m_ratio = ratio;
    m_style = style;
    m_made = true;
    return m_shadow;
}

namespace {

// Whether images drawn at \a position land pixel for pixel on whole device pixels, composed over
// what lies beneath at full opacity: then a pixel that is clear changes nothing and an opaque one
// hides everything, and parts of the images can be left out without changing a byte.
bool drawsPixelForPixel(QPainter *painter, const QPointF &position, const QPixmap &source)
{
    if (painter->compositionMode() != QPainter::CompositionMode_SourceOver
        || painter->opacity() != 1.0 || source.devicePixelRatio() != 1.0)
        return false;
    const QTransform device = painter->deviceTransform();
    if (device.type() > QTransform::TxTranslate)
        return false;
    const QPointF corner = device.map(position);
    return corner.x() == std::floor(corner.x()) && corner.y() == std::floor(corner.y());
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

void RetainedShadow::draw(
    QPainter *painter, const QPointF &position, const QPixmap &source, const ShadowStyle &style)
{
    const QImage &shadow = shadowFor(source, style);
    if (!drawsPixelForPixel(painter, position, source)) {
        painter->drawImage(position, shadow);
        painter->drawPixmap(position, source, QRectF());
        return;
    }
    const QRect hidden = m_sourceOpaque & shadow.rect();
    if (hidden.isEmpty()) {
        painter->drawImage(position, shadow);
    } else {
        for (const QRect &band : bandsAround(shadow.rect(), hidden)) {
            if (!band.isEmpty())
                painter->drawImage(position + QPointF(band.topLeft()), shadow, QRectF(band));
        }
    }
    if (m_sourceInk.isEmpty())
        return;
    const QRect opaque = m_sourceOpaque & m_sourceInk;
    if (opaque.isEmpty()) {
        painter->drawPixmap(position + QPointF(m_sourceInk.topLeft()), source, QRectF(m_sourceInk));
        return;
    }
    for (const QRect &band : bandsAround(m_sourceInk, opaque)) {
        if (!band.isEmpty())
            painter->drawPixmap(position + QPointF(band.topLeft()), source, QRectF(band));
    }
    // Composed over anything, an opaque pixel lands as it is: replacing gives the same bytes and
    // spares the blend.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawPixmap(position + QPointF(opaque.topLeft()), source, QRectF(opaque));
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

} // namespace Easel

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "shadowrenderer_p.h"

#include "common/imagelimits_p.h"
#include "coverageblur_p.h"
#include "qtblur_p.h"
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

qsizetype upscaleBufferBytes(const QSize &size)
{
    return (qsizetype(size.width() / 2) + 9) * 2 + size.width() + 16;
}

// The bytes of work memory that the library's own pixel work needs for a shadow of \a size.
qsizetype workBytes(const QSize &size, bool direct, bool halves)
{
    const QSize plane = halves ? QSize(size.width() / 2, size.height() / 2) : size;
    qsizetype bytes = WorkMemory::rounded(qsizetype(size.width()) * 4) // index maps
        + WorkMemory::rounded(qsizetype(size.height()) * 4)
        + WorkMemory::rounded(qsizetype(plane.width()) * plane.height())
        + WorkMemory::rounded(qsizetype(plane.width()) * 4); // column states
    if (halves) // the upscale's lines
        bytes += WorkMemory::rounded(upscaleBufferBytes(size));
    if (!direct)
        bytes += WorkMemory::rounded(imageBytes(size)); // the painted silhouette
    return bytes;
}

void renderOwnShadow(const QPixmap &source, const ShadowStyle &style, QImage &target, bool direct,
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
    upscaleCoverageTwice(coverage, fill.data(), target, memory.take(upscaleBufferBytes(size)));
}

// The shadow made with Qt's own blur, step by step; \a memory holds room for the silhouette.
void renderQtShadow(const QPixmap &source, const ShadowStyle &style, QImage &target, uchar *memory)
{
    // qt_blurImage works on the silhouette in place, or replaces it by its half.
    QImage silhouette
        = paintedSilhouette(source, target.size(), style.distance, style.smooth, memory);
    target.fill(0);
    {
        // Only the coverage matters: the colour comes from the fill below.
        QPainter painter(&target);
        qt_blurImage(&painter, silhouette, style.blurRadius, false, true, 0);
    }
    fillSourceIn(target, style.color);
}

ShadowPixelWork &chosenPixelWork()
{
    static ShadowPixelWork chosen = ShadowPixelWork::Checked;
    return chosen;
}

/*
 * Whether the library's own pixel work gives the bytes of Qt's blur here. It follows the
 * arithmetic of Qt's halving, exponential blur and bilinear upscaling; should a Qt version or
 * processor path ever round otherwise, the shadow keeps Qt's bytes by taking Qt's steps. Asked of
 * Qt once, on a source of every kind of alpha, with and without halving, read directly and painted.
 */
bool ownPixelWorkMatchesQt()
{
    if (chosenPixelWork() != ShadowPixelWork::Checked)
        return chosenPixelWork() == ShadowPixelWork::Own;
    static const bool matches = [] {
        QImage probe(41, 31, shadowFormat);
        quint32 state = 12345;
        for (int y = 0; y < probe.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(probe.scanLine(y));
            for (int x = 0; x < probe.width(); ++x) {
                state = state * 1103515245u + 12345u;
                const uint alpha = state >> 24;
                line[x] = alpha < 40 ? 0 : alpha > 200 ? 0xff000000u : alpha << 24;
            }
        }
        const QPixmap source = QPixmap::fromImage(probe);
        const ShadowStyle styles[] = {{3.0, 10.0, QColor(0, 0, 0, 80)},
            {1.0, 2.5, QColor(200, 40, 10, 230)}, {2.5, 6.0, QColor(0, 90, 255)}};
        for (const ShadowStyle &style : styles) {
            const QSize size = shadowImageSize(source.size(), style.distance);
            QImage own(size, shadowFormat);
            QImage sourceImage;
            const bool direct = readsSourceDirectly(source, style, &sourceImage);
            std::vector<uchar> work(
                size_t(workBytes(size, direct, blurHalves(size, style.blurRadius))));
            renderOwnShadow(source, style, own, direct, sourceImage, WorkMemory(work.data()));
            QImage qt(size, shadowFormat);
            renderQtShadow(source, style, qt, nullptr);
            if (own != qt)
                return false;
        }
        return true;
    }();
    return matches;
}

// Makes the shadow into \a target by the library's own pixel work or by Qt's steps, in
// \a memory of shadowWorkBytes() for the same choice.
void renderShadowWith(const QPixmap &source, const ShadowStyle &style, QImage &target, bool own,
    bool direct, const QImage &sourceImage, WorkMemory memory)
{
    if (own)
        renderOwnShadow(source, style, target, direct, sourceImage, memory);
    else
        renderQtShadow(source, style, target, memory.take(imageBytes(target.size())));
}

// The work memory that renderShadowWith needs for a shadow of \a size, either way.
qsizetype shadowWorkBytes(const QSize &size, const ShadowStyle &style, bool own, bool direct)
{
    return own ? workBytes(size, direct, blurHalves(size, style.blurRadius))
               : WorkMemory::rounded(imageBytes(size));
}

} // namespace

void setShadowPixelWorkForTesting(ShadowPixelWork work)
{
    chosenPixelWork() = work;
}

bool shadowUsesOwnPixelWork()
{
    return ownPixelWorkMatchesQt();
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
    const bool own = ownPixelWorkMatchesQt();
    const bool direct = own && readsSourceDirectly(source, style, &sourceImage);
    const ShadowScratchLease memory(shadowWorkBytes(target.size(), style, own, direct));
    renderShadowWith(source, style, target, own, direct, sourceImage, WorkMemory(memory.data()));
}

void drawShadow(
    QPainter *painter, const QPointF &position, const QPixmap &source, const ShadowStyle &style)
{
    const QSize size = shadowImageSize(source.size(), style.distance);
    if (size.isEmpty())
        return;
    // One block holds the shadow image and all the work besides.
    QImage sourceImage;
    const bool own = ownPixelWorkMatchesQt();
    const bool direct = own && readsSourceDirectly(source, style, &sourceImage);
    const qsizetype shadowBytes = WorkMemory::rounded(imageBytes(size));
    const ShadowScratchLease memory(shadowBytes + shadowWorkBytes(size, style, own, direct));
    WorkMemory work(memory.data());
    QImage shadow = workImage(size, work.take(shadowBytes));
    renderShadowWith(source, style, shadow, own, direct, sourceImage, work);
    shadow.setDevicePixelRatio(source.devicePixelRatio());
    painter->drawImage(position, shadow);
}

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
        m_sourceKey = source.cacheKey();
        m_source = sourceImage;
        return m_shadow;
    }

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

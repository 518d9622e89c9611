// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// The cached drawer at deep zoom: where the area's whole image would be much larger than what a
// paint shows of it, only the tiles that show are drawn and kept.

#include <easel/cacheddrawer.h>

#include "common/painterguards_p.h"
#include "drawerimages_p.h"
#include "stalemark_p.h"
#include "visiblepart_p.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <cmath>
#include <cstring>
#include <vector>

namespace Easel {

namespace {

constexpr int side = DrawerImages::tileSide;
// Beyond this many device pixels a side (2^24) an area is no longer an image worth tiling.
constexpr int maxTiledSide = 1 << 24;

// The columns and rows of the tiles that cover \a part of an image of \a size.
QRect tileRange(const QRect &part, const QSize &size)
{
    const QRect clipped = part & QRect(QPoint(0, 0), size);
    if (clipped.isEmpty())
        return QRect();
    return QRect(QPoint(clipped.left() / side, clipped.top() / side),
        QPoint(clipped.right() / side, clipped.bottom() / side));
}

QSize tileSize(const QPoint &index, const QSize &size)
{
    return QSize(
        qMin(side, size.width() - index.x() * side), qMin(side, size.height() - index.y() * side));
}

bool onWholePixel(qreal coordinate)
{
    return std::isfinite(coordinate) && std::abs(coordinate - std::round(coordinate)) < 1e-6;
}

bool sameScale(const QSizeF &a, const QSizeF &b)
{
    return a.width() == b.width() && a.height() == b.height();
}

} // namespace

} // namespace Easel

using namespace Easel;

// A tile that a paint draws into: what the pass draws for it, in cache pixels of the whole
// image, and what it holds afterwards.
struct CachedDrawer::TileWork
{
    QPoint index;
    QRect strip;
    QRect grown;
    bool fresh; // it held nothing of the content as it is now
};

bool CachedDrawer::tiledPart(
    DrawContext &context, const QSizeF &scale, const QSize &size, QRect *visible)
{
    // Cheap enough for a cache hit on a small area: most areas stop at the size. Sizes that
    // saturated (an infinite area or zoom) stand for no real image and are left whole.
    if (double(qMax(size.width(), 0)) * double(qMax(size.height(), 0)) <= 4.0 * 1024 * 1024
        || size.width() > maxTiledSide || size.height() > maxTiledSide)
        return false;
    QPainter *host = context.painter;
    if (!host || !host->isActive())
        return false;
    // Tiles meet without a seam only where each lands one cache pixel on one device pixel: a
    // host turned, or at a fraction of a pixel, gets the whole image, resampled as one.
    const QTransform cacheToDevice
        = QTransform::fromScale(1 / scale.width(), 1 / scale.height()) * host->deviceTransform();
    if (cacheToDevice.type() > QTransform::TxTranslate || !onWholePixel(cacheToDevice.dx())
        || !onWholePixel(cacheToDevice.dy()))
        return false;
    const std::optional<QRect> part = visibleCachePart(*host, scale, size);
    if (!part || !worthTiling(size, *part))
        return false;
    *visible = *part;
    return true;
}

void CachedDrawer::paintTiles(
    DrawContext &context, const QSizeF &scale, const QSize &size, const QRect &visible)
{
    // The parts of tiles that show are drawn as the content is now; the rest when it comes to
    // show.
    const StaleMarkClearing clearing(m_stale);
    const QRect shown = visible & QRect(QPoint(0, 0), size);
    const QRect range = tileRange(shown, size);
    const QTransform toCache = QTransform::fromScale(scale.width(), scale.height());
    std::vector<TileWork> work;
    QRect pass;
    bool allNew = true;
    for (int row = range.top(); row <= range.bottom() && !range.isEmpty(); ++row) {
        for (int column = range.left(); column <= range.right(); ++column) {
            const QPoint index(column, row);
            DrawerImages::Tile *tile = m_images->tile(scale, index);
            if (!tile)
                tile = &m_images->addTile(scale, index);
            m_images->useTile(*tile);
            const QRect needed = QRect(index * side, tileSize(index, size)) & shown;
            const bool current = tile->slot.isBuilt() && tile->slot.generation() == m_generation;
            if (current && tile->valid.contains(needed)) {
                allNew = false;
                continue;
            }
            const QRect kept = current ? tile->valid : QRect();
            allNew = allNew && kept.isEmpty();
            // The tile stays one rectangle: what it held, what shows now, and any gap between.
            const QRect grown = kept | needed;
            const QRect strip = (QRegion(grown) - QRegion(kept)).boundingRect();
            work.push_back({index, strip, grown, kept.isEmpty()});
            pass |= strip;
        }
    }
    QImage drawn;
    if (!work.empty())
        drawn = drawTiles(context, toCache, pass, work, size);
    QPainter *host = context.painter;
    if (host && host->isActive() && !range.isEmpty()) {
        const TransformRestorer restorer(*host);
        host->setTransform(toCache.inverted() * restorer.effective(), false);
        // Everything that shows was drawn just now, in one piece: one copy of that piece.
        if (allNew && int(work.size()) == range.width() * range.height()) {
            if (!drawn.isNull())
                host->drawImage(QPointF(pass.topLeft()), drawn);
        } else {
            for (int row = range.top(); row <= range.bottom(); ++row) {
                for (int column = range.left(); column <= range.right(); ++column) {
                    const QPoint index(column, row);
                    const DrawerImages::Tile *tile = m_images->tile(scale, index);
                    if (!tile || !tile->slot.isBuilt() || tile->slot.image().isNull())
                        continue;
                    // Only the part that holds the drawing; what shows lies within it.
                    const QRect part = tile->valid & shown;
                    host->drawImage(QPointF(part.topLeft()), tile->slot.image(),
                        QRectF(part.translated(-index * side)));
                }
            }
        }
    }

    // Kept: the tiles that show and, as far as they were drawn before, a ring of one tile beyond
    // them, so that a short pan back costs nothing; memory stays near a screenful.
    const QRect around = range.isEmpty() ? QRect() : range.adjusted(-1, -1, 1, 1);
    m_images->trimTiles(scale, around, qMax(1, around.width() * around.height()));
}

QImage CachedDrawer::drawTiles(DrawContext &context, const QTransform &toCache, const QRect &part,
    const std::vector<TileWork> &work, const QSize &size)
{
    // One pass of the draw function for all of them, into one image that is then cut into the
    // tiles: a draw function that does not skip what lies outside its clip costs once, not once
    // a tile.
    const quint64 generation = m_generation;
    // Made for the pass and returned, so that a paint that drew everything it shows copies it
    // once; only the tiles stay between paints.
    QImage drawn(part.size(), QImage::Format_ARGB32_Premultiplied);
    if (!drawn.isNull()) {
        applyCommonDPI(drawn);
        drawn.fill(Qt::transparent);
    }
    const QTransform toPart = toCache * QTransform::fromTranslate(-part.left(), -part.top());
    const QRectF shown = toPart.inverted().mapRect(QRectF(QPointF(0, 0), QSizeF(part.size())));
    drawInto(context, drawn, toPart, &shown);
    const QImage &source = drawn;
    const QSizeF scale(toCache.m11(), toCache.m22());
    for (const TileWork &piece : work) {
        DrawerImages::Tile *tile = m_images->tile(scale, piece.index);
        if (!tile)
            continue;
        const QPoint corner = piece.index * side;
        // A tile drawn afresh starts transparent, so that no pixel of it is ever undefined; one
        // that grows keeps what it holds.
        const QSize tilePixels = tileSize(piece.index, size);
        QImage &image = piece.fresh ? tile->slot.prepare(tilePixels)
                                    : tile->slot.prepareToOverwrite(tilePixels);
        if (!source.isNull() && !image.isNull()) {
            const QRect from = piece.strip.translated(-part.topLeft());
            const QPoint to = piece.strip.topLeft() - corner;
            const qsizetype rowBytes = qsizetype(from.width()) * 4;
            for (int y = 0; y < from.height(); ++y)
                std::memcpy(image.scanLine(to.y() + y) + qsizetype(to.x()) * 4,
                    source.constScanLine(from.top() + y) + qsizetype(from.left()) * 4,
                    size_t(rowBytes));
        }
        tile->valid = piece.grown;
        tile->slot.finish(generation);
    }
    return drawn;
}

void CachedDrawer::paintTilesStretched(
    DrawContext &context, const QSizeF &scale, const QSize &size, const QRect &visible)
{
    QPainter *host = context.painter;
    if (!host || !host->isActive())
        return;
    const QTransform toCache = QTransform::fromScale(scale.width(), scale.height());
    const TransformRestorer restorer(*host);
    host->setTransform(toCache.inverted() * restorer.effective(), false);
    const QRectF target(visible);

    // The bound image under the tiles, for what no tile of the last zoom covers.
    const ImageSlot &bound = m_images->bound();
    if (bound.isBuilt() && bound.generation() == m_generation && !bound.image().isNull())
        host->drawImage(
            QRectF(0, 0, size.width(), size.height()), bound.image(), QRectF(bound.image().rect()));

    const QSizeF from = m_images->lastTileScale();
    if (from.isEmpty() || sameScale(from, scale))
        return;
    const qreal stretchX = scale.width() / from.width();
    const qreal stretchY = scale.height() / from.height();
    for (const DrawerImages::Tile &tile : m_images->tiles()) {
        if (!sameScale(tile.scale, from) || !tile.slot.isBuilt()
            || tile.slot.generation() != m_generation || tile.slot.image().isNull())
            continue;
        // Only the part that holds the drawing.
        const QRect part = tile.valid;
        const QRectF placed(part.x() * stretchX, part.y() * stretchY, part.width() * stretchX,
            part.height() * stretchY);
        if (placed.intersects(target))
            host->drawImage(placed, tile.slot.image(), QRectF(part.translated(-tile.index * side)));
    }
}

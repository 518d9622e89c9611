// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_CACHE_DRAWERIMAGES_P_H
#define EASEL_CACHE_DRAWERIMAGES_P_H

#include "changehistory_p.h"
#include "imageslot_p.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QVarLengthArray>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace Easel {

class ImageRegistry;

/*
 * The images of one drawer, and the views they are shown in.
 *
 * A view is what the drawer is painted for: a view's viewport, a widget, an image. Each remembers
 * the device size of its last paint, and what AdaptiveCache and DeferredCache need to judge it
 * against its own history rather than another view's. The cached images are kept one per size
 * that a view uses, up to a small bound, so that several views of one scene at different zooms
 * each copy their own image. With a single view this is one cached image, replaced when the size
 * changes, and one bound image at logical size.
 *
 * All drawers' images are also counted against an optional process-wide budget, past which the
 * images of the drawers painted least recently (on the same thread) are released.
 *
 * One drawer is used by one thread at a time; drawers on different threads share only the
 * registry, which locks.
 */
class DrawerImages
{
public:
    // Cached images are kept one per size in use, for at most this many sizes.
    static constexpr int maxImages = 4;
    // Views beyond this many forget the least recently painted one. More than the images, so
    // that a few views more than there are images each still compare with their own last paint
    // (and cost a rebuild when they paint) rather than counting as new at every paint.
    static constexpr int maxViews = 12;

    struct View
    {
        const void *key = nullptr;
        QSize size = QSize(); // -1 x -1 before the first paint
        quint64 builtGeneration = 0; // the drawer's stale count when this view last rebuilt
        quint64 seenGeneration = 0; // the drawer's stale count at this view's last paint
        ChangeHistory history; // AdaptiveCache's record of this view's last three paints
        quint64 lastPaint = 0;
    };

    DrawerImages();
    ~DrawerImages();
    DrawerImages(const DrawerImages &) = delete;
    DrawerImages &operator=(const DrawerImages &) = delete;

    /*
     * The view that paints for \a key. A key not seen before starts from the view painted last,
     * so that a host painting one view through changing devices (a fresh image each time)
     * behaves as one view.
     */
    View &view(const void *key);
    // Starts every view's AdaptiveCache record afresh, as after three changes.
    void restartHistories();

    // The built cached image prepared for exactly \a size at \a generation, if there is one.
    const ImageSlot *current(const QSize &size, quint64 generation) const;
    // Whether any cached image is built.
    bool anyCachedBuilt() const;
    // The slot to rebuild at \a size: the one of that size, else one no view uses any more, else
    // a free one, else the least recently used.
    ImageSlot &cachedSlotFor(const QSize &size);
    ImageSlot &bound() { return m_bound; }

    /*
     * The image to show at device \a size: the nearest built cached image drawn at
     * \a oldestShown or later (0 for any), the bound image winning where it is strictly nearer in
     * width or in height. Null when nothing is built.
     */
    const ImageSlot *nearest(const QSize &size, quint64 oldestShown) const;

    /*
     * Tiles: square pieces of the cached image at one device scale, for an area whose whole
     * image would be much larger than what a paint can show of it (deep zoom). A tile is
     * \c tileSide cache pixels wide and high (less at the area's right and bottom edges), at
     * column and row \a index.
     */
    static constexpr int tileSide = 256;
    struct Tile
    {
        QSizeF scale;
        QPoint index;
        ImageSlot slot;
        // The part of the tile, in cache pixels of the whole image, that holds the drawing: a
        // tile is drawn only as far as it has shown, and grows as pans bring more of it in.
        QRect valid;
        quint64 lastUse = 0;
    };
    // The tile at \a scale and \a index, or null.
    Tile *tile(const QSizeF &scale, const QPoint &index);
    // A new tile at \a scale and \a index, not yet drawn.
    Tile &addTile(const QSizeF &scale, const QPoint &index);
    void useTile(Tile &tile) { tile.lastUse = ++m_tick; }
    // The scale of the tiles painted last (empty without tiles).
    QSizeF lastTileScale() const;
    const std::vector<Tile> &tiles() const { return m_tiles; }
    // Keeps at most \a count tiles: first those at \a scale within \a keep (in tile indices),
    // then the most recently used.
    void trimTiles(const QSizeF &scale, const QRect &keep, int count);

    // Gives every image back. The views keep their sizes and records, so a paint after a release
    // is no change of size; each view rebuilds what it shows.
    void release();

    // Paint bookkeeping: marks the images in use (never released by the budget meanwhile) and
    // records the order of paints, which the budget releases by.
    void beginPaint();
    // Recounts the images' bytes and, past the budget, releases other drawers' images.
    void endPaint();

    static void setBudget(qint64 bytes);
    static qint64 budget();

private:
    friend class ImageRegistry;

    struct Cached
    {
        ImageSlot slot;
        quint64 lastUse = 0;
    };

    bool inUse(const QSize &size) const;
    qint64 countBytes() const;
    void releaseSlots();

    // What every paint reads comes first and together, the first view and the bound image
    // included: in a scene of many drawers each paint finds them out of the processor's caches,
    // so every further place a paint reads costs it a fetch from memory.

    // Kept by the registry, under its lock: the thread the drawer was last painted on, the bytes
    // counted for it and whether it is in the registry's list.
    std::thread::id m_thread;
    qint64 m_bytes = 0;
    bool m_linked = false;
    // The process-wide order of this drawer's last paint; read by other threads at setBudget().
    std::atomic<quint64> m_lastPaint {0};
    int m_painting = 0;
    int m_cachedCount = 0;
    quint64 m_tick = 0;
    // Counted at every paint, so kept here rather than past the cached images.
    std::vector<Tile> m_tiles;
    // Most drawers are painted in one view, held in place; further views grow the records.
    QVarLengthArray<View, 1> m_views;
    ImageSlot m_bound;
    std::array<Cached, maxImages> m_cached;

    // The registry's list of the drawers holding images, newest paint first.
    DrawerImages *m_newer = nullptr;
    DrawerImages *m_older = nullptr;
};

} // namespace Easel

#endif // EASEL_CACHE_DRAWERIMAGES_P_H

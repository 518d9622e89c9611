// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_CACHE_DRAWERIMAGES_P_H
#define EASEL_CACHE_DRAWERIMAGES_P_H

#include "imageslot_p.h"

#include <QSize>
#include <QtGlobal>

#include <array>

namespace Easel {

/*
 * The images of one drawer, and the views they are shown in.
 *
 * A view is a paint device the drawer is painted on (a view's viewport, a widget, an image); each
 * remembers the device size of its last paint. The cached images are kept one per size that a
 * view uses, up to a small bound, so that several views of one scene at different zooms each
 * copy their own image. With a single view this is one cached image, replaced when the size
 * changes, and one bound image at logical size, as a drawer has always kept.
 *
 * All drawers' images are also counted against an optional process-wide budget, past which the
 * images of the drawers painted least recently are released.
 */
class DrawerImages
{
public:
    // Views beyond this many forget the least recently painted one; one cached image is kept
    // per size in use, so never more than this many.
    static constexpr int maxViews = 4;

    struct View
    {
        const void *device = nullptr;
        QSize size = QSize(); // -1 x -1 before the first paint
        quint64 builtGeneration = 0; // the drawer's stale count when this view last rebuilt
        quint64 lastPaint = 0;
    };

    DrawerImages();
    ~DrawerImages();
    DrawerImages(const DrawerImages &) = delete;
    DrawerImages &operator=(const DrawerImages &) = delete;

    // The view that paints on \a device. A device not seen before starts from the state of the
    // view painted last, so that a host painting one view through changing devices (a fresh
    // image each time) behaves as one view.
    View &view(const void *device);

    // The built cached image prepared for exactly \a size at \a generation, if there is one.
    const ImageSlot *current(const QSize &size, quint64 generation) const;
    // Whether any cached image is built.
    bool anyCachedBuilt() const;
    // The slot to rebuild at \a size: the one of that size, else one no view uses any more, else
    // a free one, else the least recently used.
    ImageSlot &cachedSlotFor(const QSize &size);
    ImageSlot &bound() { return m_bound; }

    /*
     * The image to show at device \a size: a built cached image of that size, else the nearest
     * one (only those drawn at \a generation unless \a anyGeneration), the bound image winning
     * where it is strictly nearer in width or in height. Null when nothing is built.
     */
    const ImageSlot *nearest(const QSize &size, quint64 generation, bool anyGeneration) const;

    // Gives every image back and forgets the views: the next paint starts as a new drawer's.
    void release();

    // Paint bookkeeping: marks the images in use (never released by the budget meanwhile) and,
    // when a budget is set, makes them the most recently painted.
    void beginPaint();
    // Recounts the images' bytes and, past the budget, releases other drawers' images.
    void endPaint();

    static void setBudget(qint64 bytes);
    static qint64 budget();

private:
    struct Cached
    {
        ImageSlot slot;
        quint64 lastUse = 0;
    };

    bool inUse(const QSize &size) const;
    void recount();
    void unlink();
    void linkNewest();
    static void enforceBudget();

    std::array<Cached, maxViews> m_cached;
    int m_cachedCount = 0;
    ImageSlot m_bound;
    std::array<View, maxViews> m_views;
    int m_viewCount = 0;
    quint64 m_tick = 0;

    // Membership of the process-wide list, newest paint first.
    DrawerImages *m_newer = nullptr;
    DrawerImages *m_older = nullptr;
    qint64 m_bytes = 0;
    int m_painting = 0;
};

} // namespace Easel

#endif // EASEL_CACHE_DRAWERIMAGES_P_H

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "drawerimages_p.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace Easel {

namespace {

qint64 distance(int a, int b)
{
    return qAbs(qint64(a) - qint64(b));
}

} // namespace

/*
 * What the drawers of the process share: the bytes their images hold, the budget for them, and
 * the drawers that hold images, newest paint first, which the budget releases from the oldest.
 * Drawers on any thread meet here, so all of it is under one lock. A paint takes the lock only
 * when its drawer's bytes change, its thread changes, or a budget is set; a copy from the cache
 * without a budget takes none.
 *
 * A drawer is released by the budget only on the thread that painted it last, so no thread ever
 * touches the images of a drawer that another thread uses.
 */
class ImageRegistry
{
public:
    static ImageRegistry &instance()
    {
        static ImageRegistry registry;
        return registry;
    }

    quint64 nextPaint() { return m_clock.fetch_add(1, std::memory_order_relaxed) + 1; }
    qint64 budget() const { return m_budget.load(std::memory_order_relaxed); }

    // At the start of a paint on the calling thread.
    void touch(DrawerImages &images)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        images.m_thread = std::this_thread::get_id();
        if (images.m_linked && budget() > 0 && m_newest != &images) {
            unlink(images);
            linkNewest(images);
        }
    }

    // Counts \a bytes for \a images; past the budget, releases drawers of the calling thread.
    void settle(DrawerImages &images, qint64 bytes, bool enforce)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        setBytes(images, bytes);
        if (enforce)
            enforceBudget();
    }

    void forget(DrawerImages &images)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        setBytes(images, 0);
    }

    void setBudget(qint64 bytes)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const qint64 previous = m_budget.exchange(qMax<qint64>(bytes, 0));
        // Without a budget the list is not kept in paint order; each paint recorded its place.
        if (previous == 0)
            sortByLastPaint();
        enforceBudget();
    }

private:
    ImageRegistry() = default;

    void setBytes(DrawerImages &images, qint64 bytes)
    {
        m_total += bytes - images.m_bytes;
        images.m_bytes = bytes;
        if (bytes > 0 && !images.m_linked)
            linkNewest(images);
        else if (bytes == 0 && images.m_linked)
            unlink(images);
    }

    void enforceBudget()
    {
        const qint64 limit = budget();
        if (limit <= 0 || m_total <= limit)
            return;
        const std::thread::id self = std::this_thread::get_id();
        // Oldest paint first; images in use by a paint in progress stay.
        for (DrawerImages *images = m_oldest; images && m_total > limit;) {
            DrawerImages *newer = images->m_newer;
            if (images->m_thread == self && images->m_painting == 0) {
                images->releaseSlots();
                setBytes(*images, 0);
            }
            images = newer;
        }
    }

    void sortByLastPaint()
    {
        // Read once: drawers painting on other threads go on advancing their places, and a sort
        // needs keys that hold still.
        std::vector<std::pair<quint64, DrawerImages *>> all;
        for (DrawerImages *images = m_newest; images; images = images->m_older)
            all.emplace_back(images->m_lastPaint.load(std::memory_order_relaxed), images);
        std::sort(all.begin(), all.end());
        m_newest = m_oldest = nullptr;
        for (const auto &entry : all)
            linkNewest(*entry.second);
    }

    void unlink(DrawerImages &images)
    {
        (images.m_newer ? images.m_newer->m_older : m_newest) = images.m_older;
        (images.m_older ? images.m_older->m_newer : m_oldest) = images.m_newer;
        images.m_newer = images.m_older = nullptr;
        images.m_linked = false;
    }

    void linkNewest(DrawerImages &images)
    {
        images.m_older = m_newest;
        images.m_newer = nullptr;
        (m_newest ? m_newest->m_newer : m_oldest) = &images;
        m_newest = &images;
        images.m_linked = true;
    }

    std::mutex m_mutex;
    DrawerImages *m_newest = nullptr;
    DrawerImages *m_oldest = nullptr;
    qint64 m_total = 0;
    std::atomic<qint64> m_budget {0};
    std::atomic<quint64> m_clock {0};
};

DrawerImages::DrawerImages() : m_thread(std::this_thread::get_id()) { }

DrawerImages::~DrawerImages()
{
    if (m_bytes != 0)
        ImageRegistry::instance().forget(*this);
}

DrawerImages::View &DrawerImages::view(const void *key)
{
    View *latest = nullptr;
    View *oldest = nullptr;
    for (View &candidate : m_views) {
        if (candidate.key == key) {
            candidate.lastPaint = ++m_tick;
            return candidate;
        }
        if (!latest || candidate.lastPaint > latest->lastPaint)
            latest = &candidate;
        if (!oldest || candidate.lastPaint < oldest->lastPaint)
            oldest = &candidate;
    }
    View fresh = latest ? *latest : View();
    fresh.key = key;
    fresh.lastPaint = ++m_tick;
    if (int(m_views.size()) < maxViews) {
        m_views.push_back(fresh);
        return m_views.back();
    }
    // All maxViews records are in use, so the loop above found the oldest.
    Q_ASSERT(oldest);
    *oldest = fresh;
    return *oldest;
}

void DrawerImages::restartHistories()
{
    for (View &view : m_views)
        view.history.restart();
}

bool DrawerImages::inUse(const QSize &size) const
{
    for (const View &view : m_views) {
        if (view.size == size)
            return true;
    }
    return false;
}

const ImageSlot *DrawerImages::current(const QSize &size, quint64 generation) const
{
    for (int i = 0; i < m_cachedCount; ++i) {
        const ImageSlot &slot = m_cached[i].slot;
        if (slot.isBuilt() && slot.generation() == generation && slot.requestedSize() == size)
            return &slot;
    }
    return nullptr;
}

bool DrawerImages::anyCachedBuilt() const
{
    for (int i = 0; i < m_cachedCount; ++i) {
        if (m_cached[i].slot.isBuilt())
            return true;
    }
    return false;
}

ImageSlot &DrawerImages::cachedSlotFor(const QSize &size)
{
    Cached *chosen = nullptr;
    for (int i = 0; i < m_cachedCount && !chosen; ++i) {
        if (m_cached[i].slot.requestedSize() == size)
            chosen = &m_cached[i];
    }
    for (int i = 0; i < m_cachedCount && !chosen; ++i) {
        if (!inUse(m_cached[i].slot.requestedSize()))
            chosen = &m_cached[i];
    }
    if (!chosen && m_cachedCount < maxImages)
        chosen = &m_cached[m_cachedCount++];
    if (!chosen) {
        chosen = &m_cached[0];
        for (int i = 1; i < m_cachedCount; ++i) {
            if (m_cached[i].lastUse < chosen->lastUse)
                chosen = &m_cached[i];
        }
    }
    chosen->lastUse = ++m_tick;
    return chosen->slot;
}

const ImageSlot *DrawerImages::nearest(const QSize &size, quint64 oldestShown) const
{
    const ImageSlot *best = nullptr;
    for (int i = 0; i < m_cachedCount; ++i) {
        const ImageSlot &slot = m_cached[i].slot;
        // An image drawn before the latest stale mark is not shown, whatever its size: another
        // view's image of this size may predate an invalidation that this view already rebuilt
        // for.
        if (!slot.isBuilt() || slot.generation() < oldestShown)
            continue;
        if (slot.size() == size)
            return &slot;
        if (!best
            || distance(slot.size().width(), size.width())
                < distance(best->size().width(), size.width())
            || distance(slot.size().height(), size.height())
                < distance(best->size().height(), size.height()))
            best = &slot;
    }
    if (!m_bound.isBuilt())
        return best;
    if (!best)
        return &m_bound;
    // Ties go to the cached image, which has the finer resolution.
    const QSize bound = m_bound.size();
    const QSize cached = best->size();
    if (distance(bound.width(), size.width()) < distance(cached.width(), size.width()))
        return &m_bound;
    if (distance(bound.height(), size.height()) < distance(cached.height(), size.height()))
        return &m_bound;
    return best;
}

DrawerImages::Tile *DrawerImages::tile(const QSizeF &scale, const QPoint &index)
{
    for (Tile &candidate : m_tiles) {
        if (candidate.index == index && candidate.scale.width() == scale.width()
            && candidate.scale.height() == scale.height())
            return &candidate;
    }
    return nullptr;
}

DrawerImages::Tile &DrawerImages::addTile(const QSizeF &scale, const QPoint &index)
{
    Tile fresh;
    fresh.scale = scale;
    fresh.index = index;
    fresh.lastUse = ++m_tick;
    m_tiles.push_back(std::move(fresh));
    return m_tiles.back();
}

QSizeF DrawerImages::lastTileScale() const
{
    const Tile *latest = nullptr;
    for (const Tile &candidate : m_tiles) {
        if (candidate.slot.isBuilt() && (!latest || candidate.lastUse > latest->lastUse))
            latest = &candidate;
    }
    return latest ? latest->scale : QSizeF();
}

void DrawerImages::trimTiles(const QSizeF &scale, const QRect &keep, int count)
{
    if (int(m_tiles.size()) <= count)
        return;
    const auto wanted = [&](const Tile &tile) {
        return tile.scale.width() == scale.width() && tile.scale.height() == scale.height()
            && keep.contains(tile.index);
    };
    // Wanted tiles first, each group newest first; whatever is beyond the count goes.
    std::stable_sort(m_tiles.begin(), m_tiles.end(), [&](const Tile &a, const Tile &b) {
        const bool aWanted = wanted(a);
        const bool bWanted = wanted(b);
        if (aWanted != bWanted)
            return aWanted;
        return a.lastUse > b.lastUse;
    });
    m_tiles.resize(size_t(count));
}

void DrawerImages::releaseSlots()
{
    m_tiles.clear();
    for (int i = 0; i < m_cachedCount; ++i)
        m_cached[i].slot.release();
    m_cachedCount = 0;
    m_bound.release();
    // Each view rebuilds what it shows at its next paint; its size and record stay, so that
    // paint is no change of size.
    for (View &view : m_views)
        view.builtGeneration = 0;
}

void DrawerImages::release()
{
    releaseSlots();
    if (m_bytes != 0)
        ImageRegistry::instance().settle(*this, 0, false);
}

qint64 DrawerImages::countBytes() const
{
    qint64 bytes = m_bound.byteCount();
    for (int i = 0; i < m_cachedCount; ++i)
        bytes += m_cached[i].slot.byteCount();
    for (const Tile &tile : m_tiles)
        bytes += tile.slot.byteCount();
    return bytes;
}

void DrawerImages::beginPaint()
{
    ImageRegistry &registry = ImageRegistry::instance();
    // Taken first: while this thread is not yet recorded, another thread may release the images.
    if (m_thread != std::this_thread::get_id() || (m_linked && registry.budget() > 0))
        registry.touch(*this);
    ++m_painting;
    m_lastPaint.store(registry.nextPaint(), std::memory_order_relaxed);
}

void DrawerImages::endPaint()
{
    ImageRegistry &registry = ImageRegistry::instance();
    const qint64 bytes = countBytes();
    const bool enforce = registry.budget() > 0;
    if (bytes != m_bytes || enforce)
        registry.settle(*this, bytes, enforce);
    --m_painting;
}

void DrawerImages::setBudget(qint64 bytes)
{
    ImageRegistry::instance().setBudget(bytes);
}

qint64 DrawerImages::budget()
{
    return ImageRegistry::instance().budget();
}

} // namespace Easel

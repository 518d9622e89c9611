// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "drawerimages_p.h"

namespace Easel {

namespace {

qint64 distance(int a, int b)
{
    return qAbs(qint64(a) - qint64(b));
}

bool sameSize(const QSize &a, const QSize &b)
{
    return a.width() == b.width() && a.height() == b.height();
}

// Every drawer's images, newest paint first, and the budget they share. The drawers live on the
// GUI thread, so nothing is locked.
struct Registry
{
    DrawerImages *newest = nullptr;
    DrawerImages *oldest = nullptr;
    qint64 total = 0;
    qint64 budget = 0; // none
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

} // namespace

DrawerImages::DrawerImages()
{
    linkNewest();
}

DrawerImages::~DrawerImages()
{
    unlink();
    registry().total -= m_bytes;
}

DrawerImages::View &DrawerImages::view(const void *device)
{
    View *latest = nullptr;
    View *oldest = nullptr;
    for (int i = 0; i < m_viewCount; ++i) {
        View &candidate = m_views[i];
        if (candidate.device == device) {
            candidate.lastPaint = ++m_tick;
            return candidate;
        }
        if (!latest || candidate.lastPaint > latest->lastPaint)
            latest = &candidate;
        if (!oldest || candidate.lastPaint < oldest->lastPaint)
            oldest = &candidate;
    }
    View fresh = latest ? *latest : View();
    fresh.device = device;
    fresh.lastPaint = ++m_tick;
    View &slot = m_viewCount < maxViews ? m_views[m_viewCount++] : *oldest;
    slot = fresh;
    return slot;
}

bool DrawerImages::inUse(const QSize &size) const
{
    for (int i = 0; i < m_viewCount; ++i) {
        if (sameSize(m_views[i].size, size))
            return true;
    }
    return false;
}

const ImageSlot *DrawerImages::current(const QSize &size, quint64 generation) const
{
    for (int i = 0; i < m_cachedCount; ++i) {
        const ImageSlot &slot = m_cached[i].slot;
        if (slot.isBuilt() && slot.generation() == generation
            && sameSize(slot.requestedSize(), size))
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
        if (sameSize(m_cached[i].slot.requestedSize(), size))
            chosen = &m_cached[i];
    }
    for (int i = 0; i < m_cachedCount && !chosen; ++i) {
        if (!inUse(m_cached[i].slot.requestedSize()))
            chosen = &m_cached[i];
    }
    if (!chosen && m_cachedCount < maxViews)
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

const ImageSlot *DrawerImages::nearest(
    const QSize &size, quint64 generation, bool anyGeneration) const
{
    const ImageSlot *best = nullptr;
    for (int i = 0; i < m_cachedCount; ++i) {
        const ImageSlot &slot = m_cached[i].slot;
        if (!slot.isBuilt())
            continue;
        if (sameSize(slot.size(), size))
            return &slot;
        if (!anyGeneration && slot.generation() != generation)
            continue;
        if (!best)
            best = &slot;
        else if (distance(slot.size().width(), size.width())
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

void DrawerImages::release()
{
    for (int i = 0; i < m_cachedCount; ++i)
        m_cached[i].slot.release();
    m_cachedCount = 0;
    m_bound.release();
    m_viewCount = 0;
    recount();
}

void DrawerImages::recount()
{
    qint64 bytes = m_bound.byteCount();
    for (int i = 0; i < m_cachedCount; ++i)
        bytes += m_cached[i].slot.byteCount();
    registry().total += bytes - m_bytes;
    m_bytes = bytes;
}

void DrawerImages::beginPaint()
{
    ++m_painting;
    if (registry().budget > 0 && registry().newest != this) {
        unlink();
        linkNewest();
    }
}

void DrawerImages::endPaint()
{
    recount();
    if (registry().budget > 0 && registry().total > registry().budget)
        enforceBudget();
    --m_painting;
}

void DrawerImages::unlink()
{
    Registry &all = registry();
    (m_newer ? m_newer->m_older : all.newest) = m_older;
    (m_older ? m_older->m_newer : all.oldest) = m_newer;
    m_newer = m_older = nullptr;
}

void DrawerImages::linkNewest()
{
    Registry &all = registry();
    m_older = all.newest;
    m_newer = nullptr;
    (all.newest ? all.newest->m_newer : all.oldest) = this;
    all.newest = this;
}

void DrawerImages::enforceBudget()
{
    Registry &all = registry();
    // Oldest paint first; images in use by a paint in progress stay.
    for (DrawerImages *images = all.oldest; images && all.total > all.budget;) {
        DrawerImages *newer = images->m_newer;
        if (!images->m_painting && images->m_bytes > 0)
            images->release();
        images = newer;
    }
}

void DrawerImages::setBudget(qint64 bytes)
{
    registry().budget = qMax<qint64>(bytes, 0);
    if (registry().budget > 0 && registry().total > registry().budget)
        enforceBudget();
}

qint64 DrawerImages::budget()
{
    return registry().budget;
}

} // namespace Easel

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/cacheddrawer.h>

#include "changehistory_p.h"

#include <QImage>
#include <QTimer>

namespace {

// Forgets the context of the paint in progress however paint() is left.
class ContextScope
{
public:
    ContextScope(DrawContext *&slot, DrawContext *context) : m_slot(slot) { m_slot = context; }
    ~ContextScope() { m_slot = nullptr; }

private:
    DrawContext *&m_slot;

    Q_DISABLE_COPY(ContextScope)
};

bool differs(const QSize &a, const QSize &b)
{
    return a.width() != b.width() || a.height() != b.height();
}

} // namespace

CachedDrawer::CachedDrawer(DrawFunction drawFunction)
    : QObject()
    , m_drawFunction(std::move(drawFunction))
    , m_cacheType(NoCache)
    , m_needsUpdate(true)
    , m_lastCacheSize()
    , m_timer(new QTimer(this))
    , m_context(nullptr)
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(200);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_needsUpdate = true;
        Q_EMIT paintNeeded();
    });
}

// Members go in reverse order: the bound image, the cached image, the history, the draw
// function; the QObject base then deletes the timer.
CachedDrawer::~CachedDrawer() = default;

void CachedDrawer::paint(DrawContext *context)
{
    const ContextScope scope(m_context, context);

    const QSize size = context->cacheSize();
    const bool sizeChanged = differs(size, m_lastCacheSize);
    m_lastCacheSize = size;

    switch (static_cast<unsigned>(m_cacheType)) {
    case NoCache:
        m_drawFunction(context);
        break;
    case ImmediateCache:
        if (sizeChanged || m_needsUpdate)
            updateCachedImage();
        paintImage();
        break;
    case StaticCache:
        paintImage();
        break;
    case AdaptiveCache: {
        const bool previousChanged = m_history->newest();
        const bool changed = m_needsUpdate || sizeChanged;
        m_history->push(changed);
        if (m_history->anyUnchanged()) {
            // After a direct paint the image missed what was drawn, so rebuild it even now.
            if (changed || previousChanged)
                updateCachedImage();
            paintImage();
        } else {
            // Everything keeps changing: an image would be rebuilt and used only once.
            m_drawFunction(context);
        }
        m_needsUpdate = false;
        break;
    }
    case DeferredCache:
        if (sizeChanged)
            m_timer->start();
        if (m_needsUpdate) {
            updateCachedImage();
            updateBoundImage();
        }
        paintImage();
        break;
    default:
        break;
    }
}

void CachedDrawer::setCacheType(CacheType type)
{
    m_cacheType = type;
    m_needsUpdate = true;
    if (type != DeferredCache)
        m_timer->stop();
    if (type == AdaptiveCache)
        m_history = std::make_unique<ChangeHistory>();
}

CacheType CachedDrawer::cacheType() const
{
    return m_cacheType;
}

void CachedDrawer::invalidate()
{
    m_needsUpdate = true;
}

bool CachedDrawer::isValid() const
{
    return m_needsUpdate;
}

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/cacheddrawer.h>

#include "changehistory_p.h"
#include "devicescale_p.h"
#include "drawerimages_p.h"
#include "stalemark_p.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionGraphicsItem>
#include <QTimer>

#include <optional>

namespace Easel {

namespace {

// Marks a paint in progress, and the drawer's images in use, however paint() is left.
class PaintScope
{
public:
    PaintScope(bool &painting, DrawerImages &images) : m_painting(painting), m_images(images)
    {
        m_painting = true;
        m_images.beginPaint();
    }
    ~PaintScope()
    {
        m_images.endPaint();
        m_painting = false;
    }
    PaintScope(const PaintScope &) = delete;
    PaintScope &operator=(const PaintScope &) = delete;

private:
    bool &m_painting;
    DrawerImages &m_images;
};

// Puts a painter's transform back exactly, bit for bit, however the scope is left.
class TransformKeeper
{
public:
    explicit TransformKeeper(QPainter &painter) : m_painter(painter), m_saved(painter.transform())
    { }
    ~TransformKeeper() { m_painter.setTransform(m_saved, false); }
    TransformKeeper(const TransformKeeper &) = delete;
    TransformKeeper &operator=(const TransformKeeper &) = delete;

private:
    QPainter &m_painter;
    const QTransform m_saved;
};

bool differs(const QSize &a, const QSize &b)
{
    return a.width() != b.width() || a.height() != b.height();
}

constexpr QStyle::State drawnItemState = QStyle::State_Selected | QStyle::State_MouseOver
    | QStyle::State_Sunken | QStyle::State_Enabled;

} // namespace

} // namespace Easel

using namespace Easel;

CachedDrawer::CachedDrawer(DrawFunction drawFunction)
    : QObject()
    , m_drawFunction(std::move(drawFunction))
    , m_cacheType(NoCache)
    , m_stale(true)
    , m_generation(1)
    , m_history(std::make_unique<ChangeHistory>())
    , m_images(std::make_unique<DrawerImages>())
    , m_timer(new QTimer(this))
    , m_painting(false)
    , m_itemState(-1)
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(200);
    connect(m_timer, &QTimer::timeout, this, [this] {
        markStale();
        Q_EMIT paintNeeded();
    });
}

// Members go in reverse order: the images, the history, the draw function; the QObject base then
// deletes the timer.
CachedDrawer::~CachedDrawer() = default;

void CachedDrawer::paint(DrawContext *context)
{
    // A draw function that paints its own drawer again: the images belong to the paint in
    // progress, and drawing directly would call the draw function again, so the inner call does
    // nothing. The outer paint draws the area.
    if (m_painting)
        return;
    const PaintScope scope(m_painting, *m_images);
    paintPolicy(*context);
}

void CachedDrawer::paintPolicy(DrawContext &context)
{
    // Computed once per paint: on a small image a hit costs little more than this.
    const QSizeF scale = deviceScale(context.transform);
    const QSize size = deviceSize(context.rect, scale);
    DrawerImages::View &view
        = m_images->view(context.painter ? context.painter->device() : nullptr);
    // Each view compares with its own last paint, so views at different zooms do not count as a
    // change of size at every paint.
    const bool sizeChanged = differs(size, view.size);
    view.size = size;

    switch (static_cast<unsigned>(m_cacheType)) {
    case NoCache:
        m_drawFunction(&context);
        break;
    case ImmediateCache:
        // A size this drawer already holds a current image of (another view's) needs none.
        if (m_stale || !m_images->current(size, m_generation))
            updateCachedImage(context, scale, size);
        paintImage(context, scale, size);
        break;
    case StaticCache:
        paintImage(context, scale, size);
        break;
    case AdaptiveCache: {
        const bool previousChanged = m_history->newest();
        const bool changed = m_stale || sizeChanged;
        const StaleMarkClearing clearing(m_stale);
        m_history->push(changed);
        if (m_history->anyUnchanged()) {
            // After a direct paint the image missed what was drawn, so rebuild it even now.
            if (changed || previousChanged || !m_images->current(size, m_generation))
                updateCachedImage(context, scale, size);
            paintImage(context, scale, size);
        } else {
            // Everything keeps changing: an image would be rebuilt and used only once.
            m_drawFunction(&context);
        }
        break;
    }
    case DeferredCache:
        if (sizeChanged)
            m_timer->start();
        // Stale, or this view has not rebuilt since the last mark (another view did).
        if (m_stale || view.builtGeneration != m_generation) {
            const quint64 generation = m_generation;
            const bool stale = m_stale;
            if (stale || !m_images->current(size, m_generation))
                updateCachedImage(context, scale, size);
            // Another view may have rebuilt the bound image since the mark already.
            const ImageSlot &bound = m_images->bound();
            if (stale || !bound.isBuilt() || bound.generation() != generation
                || differs(bound.requestedSize(), context.boundSize()))
                updateBoundImage(context);
            view.builtGeneration = generation;
        }
        paintImage(context, scale, size);
        break;
    default:
        break;
    }
}

void CachedDrawer::paintItem(
    QPainter *painter, const QRectF &area, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    if (!painter || m_painting)
        return;
    const int state = option ? int(option->state & drawnItemState) : 0;
    if (m_itemState >= 0 && state != m_itemState)
        invalidate();
    m_itemState = state;

    // The cached area starts at (0, 0): an area elsewhere moves the painter there for the paint.
    std::optional<TransformKeeper> keeper;
    if (!area.topLeft().isNull()) {
        keeper.emplace(*painter);
        painter->translate(area.topLeft());
    }
    // Copies, so the context cannot outlive what it refers to.
    const QRectF rect(QPointF(0, 0), area.size());
    const QTransform toDevice = painter->deviceTransform();
    DrawContextText context(painter, rect, toDevice, option, widget);
    paint(&context);
}

void CachedDrawer::releaseImages()
{
    if (!m_painting)
        m_images->release();
}

void CachedDrawer::setImageBudget(qint64 bytes)
{
    DrawerImages::setBudget(bytes);
}

qint64 CachedDrawer::imageBudget()
{
    return DrawerImages::budget();
}

void CachedDrawer::setCacheType(CacheType type)
{
    m_cacheType = type;
    markStale();
    if (type != DeferredCache)
        m_timer->stop();
    if (type == AdaptiveCache)
        m_history->restart();
}

CacheType CachedDrawer::cacheType() const
{
    return m_cacheType;
}

void CachedDrawer::invalidate()
{
    markStale();
}

void CachedDrawer::markStale()
{
    m_stale = true;
    ++m_generation;
}

bool CachedDrawer::isValid() const
{
    return m_stale;
}

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/cacheddrawer.h>

#include "common/painterguards_p.h"
#include "devicescale_p.h"
#include "drawerimages_p.h"
#include "rebuildbudget_p.h"
#include "stalemark_p.h"
#include "workerrebuild_p.h"

#include <QPaintEngine>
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

// Printers, PDF and SVG writers and pictures keep vector drawing at their own resolution; an
// image copied onto them would be a raster at the screen's.
bool drawsStraightOnto(const QPainter *painter)
{
    if (!painter)
        return false;
    if (const QPaintDevice *device = painter->device()) {
        if (device->devType() == QInternal::Printer || device->devType() == QInternal::Picture)
            return true;
    }
    const QPaintEngine *engine = painter->paintEngine();
    if (!engine)
        return false;
    switch (engine->type()) {
    case QPaintEngine::Pdf:
    case QPaintEngine::SVG:
    case QPaintEngine::Picture:
    case QPaintEngine::MacPrinter:
#if QT_VERSION_MAJOR < 6
    case QPaintEngine::PostScript:
#endif
        return true;
    default:
        return false;
    }
}

bool isCachingPolicy(CacheType type)
{
    return type == ImmediateCache || type == StaticCache || type == AdaptiveCache
        || type == DeferredCache;
}

const void *deviceOf(const QPainter *painter)
{
    return painter ? static_cast<const void *>(painter->device()) : nullptr;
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
    , m_contentGeneration(1)
    , m_rebuildCost(0)
    , m_images(std::make_unique<DrawerImages>())
    , m_timer(new QTimer(this))
    , m_painting(false)
    , m_backgroundRebuild(false)
    , m_itemState(-1)
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(200);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // The zoom has ended, the content has not changed: the images of other sizes still show
        // it, so the rebuild budget may put the rebuilds at the final size off.
        markStale(false);
        Q_EMIT paintNeeded();
    });
}

// Members go in reverse order: the images, the draw function; the QObject base then deletes the
// timer.
CachedDrawer::~CachedDrawer()
{
    // The draw function must not run after its drawer is gone, nor its completion arrive.
    if (m_workerRebuild)
        m_workerRebuild->cancel();
}

void CachedDrawer::paint(DrawContext *context)
{
    paintFor(*context, deviceOf(context->painter));
}

void CachedDrawer::paint(DrawContextText *context)
{
    // Qt draws an item that carries a graphics effect into an offscreen pixmap first, a new
    // device each time; the widget it passes is still the view's, so it names the view.
    const void *view = context->widget
        ? static_cast<const void *>(static_cast<const QPaintDevice *>(context->widget))
        : deviceOf(context->painter);
    paintFor(*context, view);
}

void CachedDrawer::paintFor(DrawContext &context, const void *view)
{
    // A draw function that paints its own drawer again: the images belong to the paint in
    // progress, and drawing directly would call the draw function again, so the inner call does
    // nothing. The outer paint draws the area.
    if (m_painting)
        return;
    const PaintScope scope(m_painting, *m_images);
    if (isCachingPolicy(m_cacheType) && drawsStraightOnto(context.painter)) {
        m_drawFunction(&context);
        return;
    }
    paintPolicy(context, view);
}

// What each policy's paint works from: the context and its device size, and the view it paints.
struct CachedDrawer::PolicyPaint
{
    DrawContext &context;
    const QSizeF scale;
    const QSize size;
    DrawerImages::View &view;
    // Each view compares with its own last paint, so views at different zooms do not count as a
    // change of size at every paint.
    const bool sizeChanged;
    // Whether the content changed since this view last painted, as another view may have
    // painted since the mark and cleared it.
    const bool contentChanged;
};

void CachedDrawer::paintPolicy(DrawContext &context, const void *viewKey)
{
    // Computed once per paint: on a small image a hit costs little more than this.
    const QSizeF scale = deviceScale(context.transform);
    const QSize size = deviceSize(context.rect, scale);
    DrawerImages::View &view = m_images->view(viewKey);
    const PolicyPaint paint {context, scale, size, view, size != view.size,
        m_stale || view.seenGeneration != m_generation};
    view.size = size;
    view.seenGeneration = m_generation;

    switch (static_cast<unsigned>(m_cacheType)) {
    case NoCache:
        m_drawFunction(&context);
        break;
    case ImmediateCache:
        paintImmediate(paint);
        break;
    case StaticCache:
        paintImage(context, scale, size);
        break;
    case AdaptiveCache:
        paintAdaptive(paint);
        break;
    case DeferredCache:
        paintDeferred(paint);
        break;
    default:
        break;
    }
}

void CachedDrawer::paintImmediate(const PolicyPaint &paint)
{
    QRect visible;
    if (tiledPart(paint.context, paint.scale, paint.size, &visible)) {
        paintTiles(paint.context, paint.scale, paint.size, visible);
        return;
    }
    // A size this drawer already holds a current image of (another view's) needs none.
    if (m_stale || !m_images->current(paint.size, m_generation)) {
        if (putsRebuildOff(paint) || rebuildsInBackground(paint))
            return;
        updateCachedImage(paint.context, paint.scale, paint.size);
    }
    paintImage(paint.context, paint.scale, paint.size);
}

void CachedDrawer::paintAdaptive(const PolicyPaint &paint)
{
    // Each view keeps its own record, so one view's zoom does not make a still one redraw.
    ChangeHistory &history = paint.view.history;
    const StaleMarkClearing clearing(m_stale);
    history.push(paint.contentChanged || paint.sizeChanged);
    if (!history.anyUnchanged()) {
        // Everything keeps changing: an image would be rebuilt and used only once.
        m_drawFunction(&paint.context);
        return;
    }
    QRect visible;
    if (tiledPart(paint.context, paint.scale, paint.size, &visible)) {
        paintTiles(paint.context, paint.scale, paint.size, visible);
        return;
    }
    // Rebuilt where no image shows this size as it is now: also after direct paints, whose
    // drawing no image holds; an image that does is not drawn again.
    if (!m_images->current(paint.size, m_generation)) {
        if (putsRebuildOff(paint) || rebuildsInBackground(paint))
            return;
        updateCachedImage(paint.context, paint.scale, paint.size);
    }
    paintImage(paint.context, paint.scale, paint.size);
}

void CachedDrawer::paintDeferred(const PolicyPaint &paint)
{
    DrawContext &context = paint.context;
    // Only a view's own change of size restarts the countdown, so several still views let it
    // run out.
    if (paint.sizeChanged)
        m_timer->start();
    QRect visible;
    const bool tiled = tiledPart(context, paint.scale, paint.size, &visible);
    // Stale, or this view has not rebuilt since the last mark (another view did).
    if (m_stale || paint.view.builtGeneration != m_generation) {
        if (!tiled && (putsRebuildOff(paint) || rebuildsInBackground(paint)))
            return;
        const quint64 generation = m_generation;
        const bool stale = m_stale;
        if (tiled)
            paintTiles(context, paint.scale, paint.size, visible);
        else if (stale || !m_images->current(paint.size, m_generation))
            updateCachedImage(context, paint.scale, paint.size);
        // Another view may have rebuilt the bound image since the mark already.
        const ImageSlot &bound = m_images->bound();
        if (stale || !bound.isBuilt() || bound.generation() != generation
            || bound.requestedSize() != context.boundSize())
            updateBoundImage(context);
        paint.view.builtGeneration = generation;
        if (tiled)
            return;
    }
    if (!tiled) {
        paintImage(context, paint.scale, paint.size);
        return;
    }
    // While the zoom goes on, the tiles of the last zoom are stretched; once it has settled, a
    // pan draws the tiles it brings into view.
    const QSizeF tiledAt = m_images->lastTileScale();
    if (m_timer->isActive()
        && (tiledAt.width() != paint.scale.width() || tiledAt.height() != paint.scale.height()))
        paintTilesStretched(context, paint.scale, paint.size, visible);
    else
        paintTiles(context, paint.scale, paint.size, visible);
}

bool CachedDrawer::putsRebuildOff(const PolicyPaint &paint)
{
    // A rebuild on a worker takes no time of the frame.
    if (m_backgroundRebuild || RebuildBudget::allows(m_rebuildCost))
        return false;
    // Only an image that shows the content as it is now may stand in: a change of size waits,
    // a change of content does not.
    const ImageSlot *standIn = m_images->nearest(paint.size, m_contentGeneration);
    if (!standIn || standIn->image().isNull())
        return false;
    RebuildBudget::putOff(this);
    showImage(paint.context, paint.scale, paint.size, m_contentGeneration);
    return true;
}

bool CachedDrawer::rebuildsInBackground(const PolicyPaint &paint)
{
    if (!m_backgroundRebuild)
        return false;
    if (!m_workerRebuild) {
        WorkerRebuild::Request request;
        request.drawFunction = m_drawFunction;
        request.areaSize = paint.context.rect.size();
        request.scale = paint.scale;
        request.size = paint.size;
        request.boundSize = paint.context.boundSize();
        request.generation = m_generation;
        // Cleared as a rebuild in the paint clears it: a mark set from here on survives.
        m_stale = false;
        paint.view.builtGeneration = m_generation;
        m_workerRebuild
            = WorkerRebuild::start(std::move(request), this, [this] { takeBackgroundRebuild(); });
    }
    // Until the new image is in, the one nearest in size stands in, whatever it shows.
    showImage(paint.context, paint.scale, paint.size, 0);
    return true;
}

void CachedDrawer::takeBackgroundRebuild()
{
    if (!m_workerRebuild)
        return;
    // A draw function spinning an event loop: the images belong to the paint in progress.
    if (m_painting) {
        QMetaObject::invokeMethod(
            this, [this] { takeBackgroundRebuild(); }, Qt::QueuedConnection);
        return;
    }
    const std::shared_ptr<WorkerRebuild> rebuild = std::move(m_workerRebuild);
    m_workerRebuild.reset();
    // A paint may have drawn the same size since, with worker rebuilds switched off: the newer
    // image stays.
    const QSize size = rebuild->request().size;
    if (rebuild->cached().isBuilt() && !m_images->current(size, m_generation)) {
        // Counted, and under the image budget, as a paint's images are.
        const PaintScope scope(m_painting, *m_images);
        m_images->cachedSlotFor(size) = std::move(rebuild->cached());
        if (rebuild->bound().isBuilt())
            m_images->bound() = std::move(rebuild->bound());
    }
    // Last: the host may delete the drawer from its slot.
    Q_EMIT paintNeeded();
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
    // A painter whose world matrix is off draws in device coordinates, so the move is all the
    // transform it gets; either way the host gets its transform and world matrix back.
    std::optional<TransformRestorer> restorer;
    if (!area.topLeft().isNull()) {
        restorer.emplace(*painter);
        QTransform moved = restorer->effective();
        moved.translate(area.left(), area.top());
        painter->setTransform(moved, false);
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

void CachedDrawer::setBackgroundRebuild(bool enabled)
{
    m_backgroundRebuild = enabled;
    // A rebuild still on a worker counted as done for the paints that started it; paints on
    // this thread from now on draw for themselves.
    if (!enabled && m_workerRebuild)
        m_stale = true;
}

bool CachedDrawer::backgroundRebuild() const
{
    return m_backgroundRebuild;
}

void CachedDrawer::setRebuildBudget(int milliseconds)
{
    RebuildBudget::setMilliseconds(milliseconds);
}

int CachedDrawer::rebuildBudget()
{
    return RebuildBudget::milliseconds();
}

void CachedDrawer::setCacheType(CacheType type)
{
    m_cacheType = type;
    markStale();
    if (type != DeferredCache)
        m_timer->stop();
    if (type == AdaptiveCache)
        m_images->restartHistories();
}

CacheType CachedDrawer::cacheType() const
{
    return m_cacheType;
}

void CachedDrawer::invalidate()
{
    markStale();
}

void CachedDrawer::markStale(bool contentChanged)
{
    m_stale = true;
    ++m_generation;
    if (contentChanged)
        m_contentGeneration = m_generation;
}

bool CachedDrawer::isStale() const
{
    return m_stale;
}

bool CachedDrawer::isValid() const
{
    return m_stale;
}

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_CACHEDDRAWER_H
#define EASEL_CACHEDDRAWER_H

#include <easel/easel_export.h>
#include <easel/version.h>

#include <QObject>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QTransform>

#include <functional>
#include <memory>
#include <vector>

QT_BEGIN_NAMESPACE
class QImage;
class QPoint;
class QPainter;
class QStyleOptionGraphicsItem;
class QTimer;
class QWidget;
QT_END_NAMESPACE

namespace Easel {
class DrawerImages;
class ImageSlot;
class WorkerRebuild;
} // namespace Easel

/*!
 * \file cacheddrawer.h
 * \brief Drawing through a cache of device-pixel images: the draw contexts, the caching policies
 * and CachedDrawer.
 *
 * A host gives a CachedDrawer one draw function and, at every paint, builds a DrawContext for
 * that paint and calls CachedDrawer::paint() with it. Depending on its CacheType the drawer runs
 * the draw function straight onto the host's painter, or into an image of the area's size in
 * device pixels and from then on only copies that image, one image pixel onto one device pixel.
 *
 * \section context Building the context so that the cache lands pixel for pixel
 *
 * The cached area always runs from (0, 0) to (width, height) of the painter's coordinates; only
 * the size of the context's rectangle is used. The context's transform must carry the whole
 * scale from those coordinates to device pixels, including the device pixel ratio of a high
 * resolution screen. QPainter::deviceTransform() is exactly that transform:
 *
 * \code
 * void Item::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
 * {
 *     const QRectF area(QPointF(0, 0), boundingRect().size());
 *     painter->translate(boundingRect().topLeft()); // the cached area starts at (0, 0)
 *     const QTransform toDevice = painter->deviceTransform(); // view zoom and device pixel ratio
 *     DrawContextText context(painter, area, toDevice, option, widget);
 *     m_drawer->paint(&context);
 * }
 *
 * void Widget::paintEvent(QPaintEvent *)
 * {
 *     QPainter painter(this);
 *     const QRectF area = rect();
 *     const QTransform toDevice = painter.deviceTransform(); // includes devicePixelRatioF()
 *     DrawContext context(&painter, area, toDevice);
 *     m_drawer->paint(&context);
 * }
 * \endcode
 *
 * With a device pixel ratio of 2 a widget of 100 × 50 gets a cached image of 200 × 100 pixels,
 * and the draw function draws in the widget's own coordinates with a painter scaled by 2. The
 * rectangle and the transform are held by reference: keep them alive until paint() returns (a
 * context built from temporaries does not compile). An item can leave all of this to
 * CachedDrawer::paintItem(), which does the same from copies in one call.
 */

/*!
 * \namespace Easel
 * \brief Every class, function and policy of the library.
 *
 * The public headers declare the whole library in this namespace, and also make each name
 * reachable without it, as \c CachedDrawer, \c NoCache or \c ExtractScale, the way code written
 * before the namespace uses them. A host whose own names collide with those (a \c NoCache of its
 * own, say) defines \c EASEL_NO_GLOBAL_NAMES before it includes any Easel header, for instance
 * with <tt>target_compile_definitions(app PRIVATE EASEL_NO_GLOBAL_NAMES)</tt>, and then writes
 * \c Easel::CachedDrawer, \c Easel::NoCache and \c Easel::ExtractScale. The switch changes only
 * what the host's code can name: the library and its symbols are the same either way, and the
 * meta-objects keep the plain class names (\c "CachedDrawer", \c "GraphicsEffectShadow"), with or
 * without it.
 *
 * This reference lists every name as a host writes it by default, without the namespace: with
 * \c EASEL_NO_GLOBAL_NAMES, put \c Easel:: before each.
 */

// moc does not see the namespace, as Qt hides its own from moc, so that the meta-objects carry
// the plain class names that hosts have always read from className() and passed to inherits().
// The reference documentation reads the headers as moc does, and lists the names that way too.
#ifndef Q_MOC_RUN
namespace Easel {
#endif

/*!
 * \brief What a draw function receives: where to draw, what area, and how it maps to device
 * pixels.
 *
 * A plain record, built on the stack for one paint. It owns nothing: the painter, the rectangle
 * and the transform belong to the caller, and the rectangle and transform are referred to, not
 * copied. A context cannot be built from a temporary rectangle or transform (those constructors
 * are deleted), since it would refer to them after they are gone.
 * Nothing is validated; a null painter, an empty or negative rectangle and a degenerate transform
 * are accepted and give the sizes described below.
 */
struct EASEL_EXPORT DrawContext
{
    /*!
     * \brief Stores \a painter and references to \a rect and \a transform; nothing else.
     */
    DrawContext(QPainter *painter, const QRectF &rect, const QTransform &transform);
    /*!
     * \brief A context would refer to a temporary that is gone by the time it is used, as in
     * <tt>DrawContext(painter, item.boundingRect(), painter->deviceTransform())</tt>: keep the
     * rectangle and the transform in variables instead.
     */
    DrawContext(QPainter *, const QRectF &&, const QTransform &) = delete;
    DrawContext(QPainter *, const QRectF &, const QTransform &&) = delete;
    DrawContext(QPainter *, const QRectF &&, const QTransform &&) = delete;

    /*!
     * \brief Returns the logical size of the area: the rectangle's width and height, each
     * truncated toward zero.
     *
     * The transform plays no part: 10.9 × 20.2 gives 10 × 20. A value beyond the range of int
     * gives the nearest limit of int; NaN gives 0.
     */
    QSize boundSize();

    /*!
     * \brief Returns the size of the area in device pixels.
     *
     * Each side is the rectangle's side times the transform's scale factor along that axis (as
     * ExtractScale() reports it), plus 0.5, truncated toward zero: the nearest whole pixel with
     * halves going up for the usual products (1.25 scaled by 2 gives 3), -0.7 gives 0 and -1.7
     * gives -1. Beyond the range of int the nearest limit of int is returned; NaN gives 0.
     */
    QSize cacheSize();

    /*!
     * \brief Returns the pure scale from logical coordinates to device pixels: the transform's
     * scale factors as ExtractScale() reports them, without its rotation, shear or translation.
     */
    QTransform painterTransform();

    /*!
     * \brief The painter to draw with.
     *
     * The host's painter when the host builds the context. While the drawer renders into one of
     * its images it points this field at the image's painter and puts the host's painter back
     * afterwards, also when the draw function throws. A draw function must therefore always
     * draw through this field, never through a painter captured elsewhere.
     */
    QPainter *painter;
    /*! \brief The logical area; only its width and height are used. */
    const QRectF &rect;
    /*! \brief The mapping from the area's coordinates to device pixels; only its scale is used. */
    const QTransform &transform;
};

/*!
 * \brief A DrawContext that carries an integer for the host's own draw function.
 *
 * The library stores userValue and never reads it. A draw function that knows it receives this
 * variant converts the DrawContext pointer itself.
 */
struct EASEL_EXPORT DrawContextSVG : DrawContext
{
    /*! \brief Stores the three context arguments and \a userValue. */
    DrawContextSVG(
        QPainter *painter, const QRectF &rect, const QTransform &transform, int userValue);
    /*! \brief Not from temporaries, which the context would outlive. */
    DrawContextSVG(QPainter *, const QRectF &&, const QTransform &, int) = delete;
    DrawContextSVG(QPainter *, const QRectF &, const QTransform &&, int) = delete;
    DrawContextSVG(QPainter *, const QRectF &&, const QTransform &&, int) = delete;

    /*! \brief The host's own value, stored as given. */
    int userValue;
};

/*!
 * \brief A DrawContext that carries the style option and widget of QGraphicsItem::paint(), for
 * a draw function that draws text.
 *
 * Neither pointer is owned or read by the library.
 */
struct EASEL_EXPORT DrawContextText : DrawContext
{
    /*! \brief Stores the three context arguments, \a option and \a widget. */
    DrawContextText(QPainter *painter, const QRectF &rect, const QTransform &transform,
        const QStyleOptionGraphicsItem *option, QWidget *widget);
    /*! \brief Not from temporaries, which the context would outlive. */
    DrawContextText(QPainter *, const QRectF &&, const QTransform &,
        const QStyleOptionGraphicsItem *, QWidget *)
        = delete;
    DrawContextText(QPainter *, const QRectF &, const QTransform &&,
        const QStyleOptionGraphicsItem *, QWidget *)
        = delete;
    DrawContextText(QPainter *, const QRectF &&, const QTransform &&,
        const QStyleOptionGraphicsItem *, QWidget *)
        = delete;

    /*! \brief The style option passed to QGraphicsItem::paint(), or null. */
    const QStyleOptionGraphicsItem *option;
    /*! \brief The widget passed to QGraphicsItem::paint(), or null. */
    QWidget *widget;
};

/*!
 * \brief The host's drawing code: draws the area of the context through its \c painter field.
 *
 * It may be empty; calling an empty one throws std::bad_function_call out of
 * CachedDrawer::paint().
 */
using DrawFunction = std::function<void(DrawContext *)>;

/*!
 * \brief The caching policy of a CachedDrawer.
 *
 * The underlying type is int, so any int converts to a CacheType without surprise; values
 * outside the enumerators make paint() draw nothing.
 */
enum CacheType : int
{
    /*!
     * No cache: every paint runs the draw function on the host's painter. For content that is
     * cheap to draw or changes at every paint. The default.
     */
    NoCache = 0,
    /*!
     * The cache is rebuilt at the paint where the area's size in device pixels changed or after
     * CachedDrawer::invalidate(); every other paint only copies the image. The usual choice for
     * content that is costly to draw and changes now and then.
     */
    ImmediateCache = 1,
    /*!
     * The images are drawn once, at the first paint, and never again, whatever the size or
     * invalidate() say; later sizes stretch them. For content that never changes and whose
     * blurring when zoomed is acceptable.
     */
    StaticCache = 2,
    /*!
     * Like ImmediateCache, but when each of the last three paints brought a change (an
     * animation, a continuous resize), the draw function runs straight onto the host's painter
     * instead of rebuilding an image nobody sees twice; once the changes stop, the cache is
     * rebuilt and used again. For content that is sometimes animated and sometimes still.
     */
    AdaptiveCache = 3,
    /*!
     * The images are rebuilt only at a paint that finds the drawer stale. While the size keeps
     * changing (a zoom or a resize), paints stretch the stored image of nearest size; 200 ms
     * after the last size change the drawer marks itself stale and emits
     * CachedDrawer::paintNeeded(), so that the next paint rebuilds the images once at the final
     * size. Connect paintNeeded() to a repaint of the area. For costly content under live zoom.
     */
    DeferredCache = 4
};

/*!
 * \brief Runs a draw function directly or from cached images, by policy.
 *
 * The drawer owns a copy of the draw function and its images, all
 * QImage::Format_ARGB32_Premultiplied at 96 dots per inch: the cached image, at the area's size
 * in device pixels (DrawContext::cacheSize()), and the bound image, at its logical size
 * (DrawContext::boundSize()). Each costs 4 bytes a pixel; nothing else grows.
 *
 * \section views Several views
 *
 * Each view that the drawer is painted for counts on its own and is compared with its own
 * previous paint: the paint device (a view's viewport, a widget, an image), or, for a
 * DrawContextText with a widget (and so for paintItem()), that widget, since Qt draws an item that
 * carries a graphics effect into an offscreen pixmap of the view it is drawn for. A drawer shown
 * in several views at different zooms keeps one cached image per size in use, for up to four
 * sizes, so each view copies its own image instead of rebuilding at every paint; a view whose size
 * and content did not change makes no draw call, whatever the other views do. It remembers up to
 * twelve views: views beyond four sizes cost a rebuild when they paint, as the images go round,
 * but still count no change of size, so they never keep the DeferredCache countdown going. Under
 * AdaptiveCache each view keeps its own record of changes; under DeferredCache only a view whose
 * own size changes starts the countdown, so once no view changes the drawer is idle (no timer, no
 * paintNeeded(), no draw call). No paint shows an image drawn before the latest invalidate(),
 * whichever view drew it (StaticCache, which never redraws, excepted).
 *
 * Painted on one device, a drawer keeps exactly one cached image and one bound image, and behaves
 * as described for each policy. A device not seen before continues from the view painted last,
 * so a host that paints onto a fresh image each time is still one view. Images are released with
 * the drawer, by releaseImages(), or under a process-wide budget (setImageBudget()).
 *
 * \section painting What a paint does
 *
 * An image is built
 * transparent, then the draw function draws into it with a painter scaled to the image
 * (antialiasing, text antialiasing and smooth pixmap transforms on). A paint copies the stored
 * image whose size is nearest the current device size, with the scale taken out of the host
 * painter's transform, so an image of the current size lands one pixel on one device pixel; the
 * host painter's transform (and whether its world matrix is on) is restored afterwards, also when
 * something throws. A host painter whose world matrix is off gets the image in its device
 * coordinates, as its own drawing would be.
 *
 * On a print or vector device (a QPrinter, QPdfWriter, QSvgGenerator or QPicture) every policy
 * runs the draw function straight onto the host's painter, so an export keeps vector drawing and
 * text at the device's own resolution; such a paint touches no image and no record of the
 * drawer's views.
 *
 * \section deepzoom Deep zoom
 *
 * Where the area's whole cached image would be large (above 16 MiB) and at least four times
 * larger than what the host painter can show of it (the part inside its clip and its device),
 * ImmediateCache, AdaptiveCache and DeferredCache keep only the part that shows, as tiles of
 * 256 × 256 device pixels at the current device scale, each drawn only as far as it has shown.
 * What shows and no tile holds yet (or holds from before the latest invalidate()) is drawn in one
 * call of the draw function, into one image cut into the tiles: its painter is moved and clipped
 * to that part, so the draw function draws the whole area in its own coordinates as always and
 * may skip what lies outside QPainter::clipBoundingRect(). A first frame draws the view's pixels,
 * a pan only the strip it brings into view; the tiles around the view are kept, others released
 * first. Under DeferredCache a zoom stretches the tiles of the
 * last zoom (over the bound image) until the countdown ends. Tiles are used only where each lands
 * one cache pixel on one device pixel (a host that is not turned and sits on whole device pixels),
 * so that they meet without a seam. Areas whose whole image is small enough, the usual case, are
 * cached whole as described above; StaticCache always caches whole.
 *
 * An area of zero (or negative) size, or one too large to cache (a side above 32767 pixels, the
 * limit of Qt's raster engine, or an image above 256 MiB), gets an empty image: the draw function
 * is still called, with an active painter that keeps nothing and prints nothing, and nothing is
 * drawn from that image. Where the bound image stands in for a cached image that could not be
 * made, it is rebuilt after invalidate() too, so what is shown always reflects the latest
 * invalidation (StaticCache excepted, which never redraws); under ImmediateCache and
 * AdaptiveCache it is also rebuilt with the cached image when the area's size changes, so the
 * content stays at its place (DeferredCache stretches it until its countdown ends). Nothing is
 * drawn from the cache onto a null or inactive host painter.
 *
 * The drawer has no parent: the host owns it. A drawer is used by one thread at a time, usually
 * the GUI thread; drawers on different threads (a thumbnail renderer painting QImages on worker
 * threads, say) may paint at the same time, since all they share, the count of image bytes and
 * the budget, is locked. Its DeferredCache timer needs an event loop on its thread. A paint()
 * that the draw function makes on its own drawer (directly or through anything it calls) returns
 * at once and draws nothing, records no size and changes no state; the paint in progress draws
 * the area. Exceptions from the draw function pass through paint() unchanged; the context then
 * holds the host's painter again, the image whose rebuild was interrupted counts as missing (its
 * half-drawn pixels are never shown, under any policy, StaticCache included), and the next paint
 * builds it again.
 */
class EASEL_EXPORT CachedDrawer : public QObject
{
    Q_OBJECT

public:
    /*!
     * \brief Creates a drawer that draws with a copy of \a drawFunction, under NoCache.
     *
     * The drawer starts stale (isStale() returns true) and without images.
     */
    explicit CachedDrawer(DrawFunction drawFunction);
    ~CachedDrawer() override;

    /*!
     * \brief Draws the area of \a context according to the policy.
     *
     * \a context must not be null and is used only during the call. Called again from the
     * draw function while this paint runs, it does nothing. The draw function runs at
     * most twice: once onto the host's painter (NoCache, or AdaptiveCache while everything
     * changes), or once for each image that is rebuilt. An unknown policy value draws nothing.
     */
    void paint(DrawContext *context);

    /*!
     * \brief Draws the area of \a context as paint(DrawContext *) does, for the view of the
     * context's widget.
     *
     * The widget, where it is not null, names the view instead of the painter's device: Qt draws
     * an item that carries a graphics effect into an offscreen pixmap, yet passes the view's
     * widget, so the effect's source and the view are one view. Without a widget the device
     * names it.
     */
    void paint(DrawContextText *context);

    /*!
     * \brief Paints the drawer as a QGraphicsItem::paint() would, in one call.
     *
     * Call it from the item's paint() with its own arguments and the area to draw, usually
     * boundingRect(). It builds a DrawContextText from copies of the area's size and of the
     * painter's device transform (so nothing can dangle), with the painter moved to the area's
     * top-left corner (the draw function draws from (0, 0) to the area's size), and paints it.
     * When the parts of the style option's state that an item draws (QStyle::State_Selected,
     * State_MouseOver, State_Sunken and State_Enabled) differ from those of the previous call,
     * the drawer is invalidated first, so a selection or hover change is redrawn. The painter's
     * transform, and whether its world matrix is on, are as they were afterwards (a painter
     * whose world matrix is off draws the area in device coordinates, moved to its corner). The
     * widget names the view (see paint(DrawContextText *)). A null painter draws nothing; a null
     * option counts as an empty state.
     *
     * \code
     * void Item::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
     * {
     *     m_drawer.paintItem(painter, boundingRect(), option, widget);
     * }
     * \endcode
     */
    void paintItem(QPainter *painter, const QRectF &area, const QStyleOptionGraphicsItem *option,
        QWidget *widget);

    /*!
     * \brief Gives every image of the drawer back.
     *
     * The next paint under a caching policy rebuilds the images it needs; the policy, the stale
     * mark, the sizes of the views and their AdaptiveCache records are kept, so that paint is no
     * change of size (under DeferredCache it starts no countdown, so a paintNeeded() slot that
     * releases and repaints settles as a new drawer does). Call it for
     * drawers whose content is out of view for a while (items scrolled far away, a closed tab),
     * or after a zoom that left large images behind. Called while the drawer paints (from its
     * draw function) it does nothing.
     */
    void releaseImages();

    /*!
     * \brief Sets a budget, in bytes, for the images of all drawers of the process; 0 (the
     * default) or less sets none.
     *
     * With a budget, whenever a paint (or setting the budget) leaves the drawers' images above
     * it, the images of the drawers painted least recently are released (as by releaseImages())
     * until the total is within it again. The order of paints is recorded with or without a
     * budget, so one set after drawers have painted releases the oldest first too. A drawer that
     * is painting keeps its images, so a single drawer larger than the budget still works. The
     * total counts the drawers of every thread, but a thread releases only the drawers it
     * painted last, never those another thread uses. Use it in applications with thousands of
     * drawers that a user pans and zooms over, where each drawer keeping its images for good
     * would add up; without one, images live as long as their drawer. With a budget,
     * ImmediateCache and AdaptiveCache build the bound image only where it is shown, that is
     * where the cached image cannot be made, so a drawer costs one call of its draw function and
     * one image where it would cost two. It may be called from any thread.
     */
    static void setImageBudget(qint64 bytes);
    /*! \brief Returns the process-wide image budget in bytes; 0 means none. */
    static qint64 imageBudget();

    /*!
     * \brief Sets how long, in \a milliseconds, the GUI thread may spend rebuilding images in one
     * frame, for all drawers together; 0 (the default) or less sets none.
     *
     * Without a budget, a zoom step makes every visible drawer rebuild in the frame that follows
     * it, and that frame takes as long as all their draw functions together. With one, once the
     * rebuilds of a frame have taken the budget, a drawer whose rebuild (as long as its last one)
     * would go beyond it shows the image it holds of the content at another size, stretched, and
     * emits paintNeeded() when the frame ends, so that a later frame rebuilds it: connect
     * paintNeeded() to a repaint of the area under every policy. The first rebuild of a frame
     * always runs, so every frame makes progress. Only a change of size is put off: content
     * after invalidate() or setCacheType() is always drawn as it is now, as is a drawer that
     * holds no image. Under DeferredCache the rebuilds that follow the end of a zoom spread over
     * frames the same way. Also, ImmediateCache and AdaptiveCache then build the bound image only
     * where it is shown, that is where the cached image cannot be made.
     *
     * A frame is what runs between two returns to the event loop of the application's thread;
     * drawers painted on other threads, or in a process without a QCoreApplication, rebuild
     * unbudgeted. The tiles of a deep zoom count against the budget but are not put off. May be
     * called from any thread.
     */
    static void setRebuildBudget(int milliseconds);
    /*! \brief Returns the per-frame rebuild budget in milliseconds; 0 means none. */
    static int rebuildBudget();

    /*!
     * \brief Sets whether the cached image is rebuilt on a worker thread (of
     * QThreadPool::globalInstance()) instead of in the paint; off by default.
     *
     * For draw functions that are costly and safe to run on another thread. While a rebuild
     * runs, paints show the image the drawer holds that is nearest in size, whatever content it
     * shows (nothing before the first image is ready), and make no call of the draw function;
     * when the rebuild has finished, the drawer takes the image in and emits paintNeeded(), so
     * connect it to a repaint of the area. A drawer rebuilds one image at a time; a size or
     * content asked for meanwhile is rebuilt after it, so no invalidate() is lost; switched off
     * meanwhile, the next paint rebuilds in the paint again. It applies to
     * ImmediateCache, AdaptiveCache and DeferredCache, whose bound image is then not built (a
     * zoom stretches the nearest cached image), except where the cached image cannot be made;
     * StaticCache and the tiles of a deep zoom still draw in the paint.
     *
     * On the worker the draw function gets a DrawContextText whose painter draws into the image,
     * whose rect has the area's size, whose transform is the pure scale to device pixels and
     * whose option and widget are null (the host's belong to its paint), whatever the context of
     * the paint was. It must touch nothing that the GUI thread changes meanwhile (no widget, no
     * scene, no QPixmap; QImage, QPainter on it, fonts and paths are fine) and must not
     * throw: an exception is caught on the worker and the image counts as missing. The drawer's
     * destructor waits for a rebuild that runs (a queued one never starts), so the draw function
     * never runs after its drawer is gone; keep what it touches alive until then. The drawer's
     * thread needs a running event loop to take images in.
     */
    void setBackgroundRebuild(bool enabled);
    /*! \brief Returns whether the cached image is rebuilt on a worker thread. */
    bool backgroundRebuild() const;

    /*!
     * \brief Changes the policy to \a type and marks the drawer stale.
     *
     * Any policy other than DeferredCache cancels a pending paintNeeded(). Setting AdaptiveCache
     * starts its record of changes afresh, so the next paint draws directly. The images are kept.
     * A value outside the enumeration is stored and reported, and paints then draw nothing.
     */
    void setCacheType(CacheType type);
    /*! \brief Returns the policy; NoCache by default. */
    CacheType cacheType() const;

    /*!
     * \brief Marks the drawer stale: the next caching paint rebuilds the cached image.
     *
     * Drops no image, emits nothing and requests no repaint. StaticCache ignores it.
     */
    void invalidate();

    /*!
     * \brief Returns whether the drawer is stale: \c true means the next caching paint rebuilds
     * the cached image.
     *
     * True after construction, invalidate(), setCacheType() and the expiry of the DeferredCache
     * timer, until a paint rebuilds the cached image or an AdaptiveCache paint ends; false
     * otherwise. The mark is cleared before the draw function runs, so one set while it runs (by
     * the draw function itself, or by the timer expiring in an event loop it spins) stays set,
     * and the next paint rebuilds.
     */
    bool isStale() const;
    /*!
     * \brief The same as isStale(), under its first name: \c true means the cache \e must be
     * rebuilt, not that it is valid. New code reads better with isStale().
     */
    bool isValid() const;

Q_SIGNALS:
    /*!
     * \brief Asks the host to repaint the area: connect it to the area's update().
     *
     * Emitted under DeferredCache, once, 200 ms after the last paint that changed the size (the
     * drawer is then stale); under the rebuild budget (setRebuildBudget()) at the end of a frame
     * that put this drawer's rebuild off; with setBackgroundRebuild() when a rebuilt image is in.
     */
    void paintNeeded();

private:
    struct PolicyPaint;
    void paintFor(DrawContext &context, const void *view);
    void paintPolicy(DrawContext &context, const void *view);
    void paintImmediate(const PolicyPaint &paint);
    void paintAdaptive(const PolicyPaint &paint);
    void paintDeferred(const PolicyPaint &paint);
    void paintImage(DrawContext &context, const QSizeF &scale, const QSize &size);
    void showImage(
        DrawContext &context, const QSizeF &scale, const QSize &size, quint64 oldestShown);
    void updateCachedImage(DrawContext &context, const QSizeF &scale, const QSize &size);
    void updateBoundImage(DrawContext &context);
    void rebuild(DrawContext &context, Easel::ImageSlot &slot, const QSize &size,
        const QTransform &toImage, const QRectF *clip = nullptr);
    void drawInto(
        DrawContext &context, QImage &image, const QTransform &toImage, const QRectF *clip);
    bool tiledPart(DrawContext &context, const QSizeF &scale, const QSize &size, QRect *visible);
    void paintTiles(
        DrawContext &context, const QSizeF &scale, const QSize &size, const QRect &visible);
    struct TileWork;
    QImage drawTiles(DrawContext &context, const QTransform &toCache, const QRect &part,
        const std::vector<TileWork> &work, const QSize &size);
    void paintTilesStretched(
        DrawContext &context, const QSizeF &scale, const QSize &size, const QRect &visible);
    bool putsRebuildOff(const PolicyPaint &paint);
    bool rebuildsInBackground(const PolicyPaint &paint);
    void takeBackgroundRebuild();
    void markStale(bool contentChanged = true);

    DrawFunction m_drawFunction;
    CacheType m_cacheType;
    // The stale mark that isStale() reports: true means the images must be rebuilt.
    bool m_stale;
    // Counts the stale marks; each image records the count it was drawn at, so an image drawn
    // before the latest mark is never shown in place of a rebuilt one.
    quint64 m_generation;
    // The count at the latest change of content (invalidate(), a policy), not of size: an image
    // drawn since shows the content as it is, at some size.
    quint64 m_contentGeneration;
    // How long the last rebuild took, in nanoseconds: what the next one is expected to cost.
    qint64 m_rebuildCost;
    const std::unique_ptr<Easel::DrawerImages> m_images;
    QTimer *m_timer;
    bool m_painting;
    bool m_backgroundRebuild;
    // The rebuild running on a worker, if any.
    std::shared_ptr<Easel::WorkerRebuild> m_workerRebuild;
    // The drawn part of the style state at the last paintItem(), or -1 before the first.
    int m_itemState;

    Q_DISABLE_COPY(CachedDrawer)
};

/*!
 * \brief Sets \a image to 3780 dots per metre on both axes (96 dots per inch), so that a painter
 * on it converts font point sizes at 96 dots per inch whatever the screen says.
 *
 * Changes nothing else; a null image stays as it is.
 */
EASEL_EXPORT void applyCommonDPI(QImage &image);

#ifndef Q_MOC_RUN
} // namespace Easel
#endif

// The names as they were before the namespace, for code written then (see Easel).
#ifndef EASEL_NO_GLOBAL_NAMES
using Easel::AdaptiveCache;
using Easel::applyCommonDPI;
using Easel::CachedDrawer;
using Easel::CacheType;
using Easel::DeferredCache;
using Easel::DrawContext;
using Easel::DrawContextSVG;
using Easel::DrawContextText;
using Easel::DrawFunction;
using Easel::ImmediateCache;
using Easel::NoCache;
using Easel::StaticCache;
#endif

#endif // EASEL_CACHEDDRAWER_H

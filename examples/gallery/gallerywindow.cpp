// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "gallerywindow.h"

#include "cachedflowitem.h"
#include "controlpanel.h"
#include "deepzoomitem.h"
#include "galleryview.h"
#include "guardpaditem.h"
#include "policyrun.h"
#include "policystripitem.h"
#include "samples.h"
#include "tile.h"
#include "transformframeitem.h"

#include <easel/effects.h>
#include <easel/geometry.h>
#include <easel/mouseguard.h>

#include <QCoreApplication>
#include <QFont>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include <cmath>

#include <utility>

namespace {

// Builds the gallery's scene row by row, wires the side panel to the items in it, and keeps the
// readouts current. The panel exists before any tile because its slider values set the effects'
// first state, and the controls are connected only after every tile is built. From then on a
// change goes from a panel signal to a view or item, and comes back to the panel as the value that
// really took hold. An interactive window refreshes its readouts from a timer; a still frame
// instead acts out a fixed sequence once shown, and signals when the picture is complete.
constexpr qreal kMargin = 18;
constexpr qreal kHeadingHeight = 26;
constexpr qreal kRowGap = 14;
// Used both to fix the panel's width and in sizeHint(), so the two agree.
constexpr int kPanelWidth = 300;
constexpr qreal kPolicyStripHeight = 34;
constexpr qreal kDeepZoomTileHeight = 300;
constexpr qreal kDeepZoomReadoutHeight = 30;
// Where a still frame zooms into the sheet (the trace where it crosses this line, in the sheet's
// units), and how far it then pans, in the view's pixels.
constexpr qreal kStillZoomLine = 506;
// The first paint stops half of this, 25 pixels, short of a tile's edge, so the pan ends 25 pixels
// beyond it. It must stay well under a tile's side of 256 for the pan to bring in one column only.
constexpr qreal kStillPan = 50;

// Takes a double because the sizes can pass what an int holds. Units are binary, and the switch
// comes at exactly 1024 MiB: 20 tiles of 256 × 256 pixels at 4 bytes each give "5.0 MiB", and
// 3221225472 bytes give "3.0 GiB".
QString bytesText(double bytes)
{
    constexpr double mebibyte = 1024.0 * 1024.0;
    if (bytes >= 1024 * mebibyte)
        return QStringLiteral("%1 GiB").arg(bytes / (1024 * mebibyte), 0, 'f', 1);
    return QStringLiteral("%1 MiB").arg(bytes / mebibyte, 0, 'f', 1);
}

// Lists the kinds of draw that happened and leaves out those with a count of zero. One draw that
// covered three tiles reads "1 draw call: 1 into 3 tiles". The strings go through
// GalleryWindow::tr() because a free function has no translation context of its own.
QString drawsText(const DeepZoomItem::Draws &draws)
{
    // Must come first: with no calls the list of parts would be empty and the text would end in a
    // bare colon.
    if (draws.calls() == 0)
        return GalleryWindow::tr("no draw call, the images held were copied");
    QStringList parts;
    if (draws.ontoView > 0)
        parts << GalleryWindow::tr("%1 onto the view").arg(draws.ontoView);
    if (draws.intoWholeImage > 0)
        parts << GalleryWindow::tr("%1 into a whole image").arg(draws.intoWholeImage);
    if (draws.intoTiles > 0)
        parts << (draws.tiles == 1
                ? GalleryWindow::tr("%1 into 1 tile").arg(draws.intoTiles)
                : GalleryWindow::tr("%1 into %2 tiles").arg(draws.intoTiles).arg(draws.tiles));
    return (draws.calls() == 1 ? GalleryWindow::tr("1 draw call")
                               : GalleryWindow::tr("%1 draw calls").arg(draws.calls()))
        + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

// Rounds to whole units so that centring adds no half pixel at 1×, which would blur a pixmap: 164
// in 201 gives 18.5, hence 19. An inner size larger than the outer gives a negative offset and
// hangs over both sides.
QPointF centredIn(const QSizeF &outer, const QSizeF &inner)
{
    return QPointF(
        qRound((outer.width() - inner.width()) / 2), qRound((outer.height() - inner.height()) / 2));
}

QFont monospaceFont(qreal pointSize)
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    // If the named family is not installed, the hint makes Qt look for another fixed-width font;
    // the aligned columns of the readouts depend on one.
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(pointSize);
    return font;
}

} // namespace

GalleryWindow::GalleryWindow(const GalleryOptions &options, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
    , m_scene(new QGraphicsScene(this))
    , m_view(new GalleryView(m_scene, this))
    , m_panel(new ControlPanel(this))
{
    setWindowTitle(tr("Easel gallery"));
    m_scene->setBackgroundBrush(QColor(0xe9, 0xec, 0xf1));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    m_panel->setFixedWidth(kPanelWidth);
    layout->addWidget(m_panel);

    // A running cursor down the scene: addHeading() returns where its row of tiles starts, and
    // each row then moves it on by a tile's height and a gap. A row inserted here shifts the ones
    // below it.
    qreal top = kMargin;
    top = addHeading(tr("Graphics effects: attach one to any item with setGraphicsEffect()"), top);
    buildEffectTiles(top);
    top += Tile::Height + kRowGap;
    top = addHeading(tr("CachedDrawer: draw calls per frame as a view zooms from 1× to 2× and "
                        "pauses (blue: into the cache, orange: onto the view)"),
        top);
    buildCacheTiles(top);
    top += Tile::Height + kRowGap;
    top = addHeading(tr("Transform geometry and input"), top);
    buildGeometryTile(top);
    buildGuardTile(top);
    top += Tile::Height + kRowGap;
    top = addHeading(tr("CachedDrawer at deep zoom: an item far larger than the view, cached as "
                        "tiles of what shows"),
        top);
    buildDeepZoomTile(top);
    // Set once, after the last tile. An explicit scene rectangle no longer grows with the items,
    // so a longer readout or a frame dragged far out does not change the scroll range or the size
    // hint.
    m_scene->setSceneRect(
        m_scene->itemsBoundingRect().adjusted(-kMargin, -kMargin, kMargin, kMargin));

    // One guard serves any number of widgets; the window owns it.
    if (!m_options.servicesOff) {
        m_guard = new GraphicsViewportMouseGuard(this);
        // The filter goes on the viewport, not the view, because a scroll area's mouse events are
        // delivered to its viewport.
        m_view->viewport()->installEventFilter(m_guard);
    }

    // Has to follow the build functions, since it connects to the items and effects that they
    // create.
    connectControls();

    // Readouts change from a timer, never from inside paint(): changing an item while it is
    // painted would schedule the next paint, for ever. A still frame shows no timings.
    if (!m_options.stillFrame) {
        m_readoutTimer = new QTimer(this);
        connect(m_readoutTimer, &QTimer::timeout, this, &GalleryWindow::refreshReadouts);
        m_readoutTimer->start(250);
        // Fills the readouts at once instead of leaving them blank until the timer first fires
        // after 250 ms.
        refreshReadouts();
    }
}

GalleryWindow::~GalleryWindow() = default;

// Large enough to show the whole scene at zoom 1 beside the panel. The layout has no margins or
// spacing and the view no frame, so nothing else has to be added; fractions round up so that the
// last pixel is not cut.
QSize GalleryWindow::sizeHint() const
{
    const QRectF scene = m_scene->sceneRect();
    return QSize(int(std::ceil(scene.width())) + kPanelWidth, int(std::ceil(scene.height())));
}

// Maps through the scene, the viewport and the window in turn, so the result follows the view's
// current zoom and scroll position. The pixel ratio is applied last: a viewport rectangle at (20,
// 41) of 180 × 120 with a ratio of 1.5 becomes (30, 62) of 270 × 180. An empty input gives a null
// rectangle.
QRect GalleryWindow::inWindow(const Tile *tile, const QRectF &inTile, qreal pixelRatio) const
{
    if (inTile.isEmpty())
        return QRect();
    const QRect inViewport = m_view->mapFromScene(tile->mapRectToScene(inTile)).boundingRect();
    const QPoint topLeft = m_view->viewport()->mapTo(this, inViewport.topLeft());
    const QRectF scaled(QPointF(topLeft) * pixelRatio, QSizeF(inViewport.size()) * pixelRatio);
    return QRect(
        qRound(scaled.x()), qRound(scaled.y()), qRound(scaled.width()), qRound(scaled.height()));
}

// The order is that in which the tiles were added. Call it once the window has its final size,
// zoom and scroll position, since the rectangles are not updated afterwards.
QVector<TilePlacement> GalleryWindow::tilePlacements(qreal pixelRatio) const
{
    QVector<TilePlacement> placements;
    for (const Tile *tile : m_tiles) {
        placements.append(
            {tile->name(), tile->kind(), inWindow(tile, tile->contentRect(), pixelRatio),
                inWindow(tile, tile->figureRect(), pixelRatio)});
    }
    return placements;
}

void GalleryWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Acted out once the window is on screen, since a still frame measures real paints.
    if (m_options.stillFrame && !m_staged) {
        // Set before the timer fires, so that hiding and showing the window again does not stage
        // the frame twice.
        m_staged = true;
        QTimer::singleShot(0, this, &GalleryWindow::stageStillFrame);
    }
}

// Works as a loop spread over the event loop: it stops at the first unfinished run, lets that
// run's finished() call it again, and checks from the start each time. The runs may therefore end
// in any order. The steps that change the view begin only when all of them are done.
void GalleryWindow::stageStillFrame()
{
    // A run that emits finished() again later still calls this slot; without the check the pan and
    // the drag would be repeated over the finished picture.
    if (m_ready)
        return;
    for (const PolicyRun *run : std::as_const(m_policyRuns)) {
        if (!run->isFinished()) {
            // The slot can meet the same unfinished run more than once; a unique connection keeps
            // finished() from calling it several times.
            connect(run, &PolicyRun::finished, this, &GalleryWindow::stageStillFrame,
                Qt::UniqueConnection);
            return;
        }
    }
    zoomDeepAndPan();
    // The readout is taken after the drag and while its button still counts as held, so the order
    // of these two calls decides what it says.
    dragOutOfTheWindow();
    refreshGuardReadout();
    // Setting readouts only schedules a paint. This one runs at once, so whoever grabs the window
    // on stillFrameReady() gets the final texts.
    m_view->viewport()->repaint();
    m_ready = true;
    Q_EMIT stillFrameReady();
}

// Hands the tile to the scene, which owns and deletes it; m_tiles only refers to it, in the order
// of building. It returns its argument so that a tile can be created and placed in one expression.
Tile *GalleryWindow::addTile(Tile *tile, const QPointF &position)
{
    tile->setPos(position);
    m_scene->addItem(tile);
    m_tiles.append(tile);
    return tile;
}

// Returns the top of the row beneath. The step is a fixed height, not the text's measured one, so
// the rows stand in the same place whatever the font or translation.
qreal GalleryWindow::addHeading(const QString &text, qreal top)
{
    auto *heading = m_scene->addSimpleText(text);
    QFont font;
    font.setPointSizeF(10);
    font.setBold(true);
    heading->setFont(font);
    heading->setBrush(QColor(0x33, 0x3a, 0x48));
    heading->setPos(0, top);
    return top + kHeadingHeight;
}

void GalleryWindow::buildEffectTiles(qreal top)
{
    const QString family = QStringLiteral("GraphicsEffect");
    const qreal step = Tile::ColumnWidth + Tile::Gap;
    const QPixmap landscape = QPixmap::fromImage(makeLandscapeImage(QSize(164, 112)));

    // Background colour behind a block of text.
    Tile *tile = addTile(new Tile(QStringLiteral("GraphicsEffectBackgroundColor"),
                             Tile::Kind::Effect, family, QStringLiteral("BackgroundColor"),
                             tr("Fills the item's bounding rectangle with one colour, then "
                                "paints the item on top.")),
        QPointF(0, top));
    auto *text
        = new QGraphicsSimpleTextItem(tr("Any item,\nfilled behind\nits bounds"), tile->content());
    QFont textFont;
    textFont.setPointSizeF(14);
    textFont.setBold(true);
    text->setFont(textFont);
    text->setBrush(QColor(0x3a, 0x2a, 0x10));
    // Comes after setFont(), because the bounding rectangle that is centred depends on the font.
    text->setPos(centredIn(tile->contentRect().size(), text->boundingRect().size()));
    attachEffect(text, new GraphicsEffectBackgroundColor(QColor(0xff, 0xd8, 0x6b)));

    // A clip rectangle over a picture; a faint copy underneath shows what the clip takes away.
    const auto addLandscape = [&](Tile *owner, qreal opacity) {
        // The copies share one pixmap's data, so the extra pictures cost almost nothing.
        auto *item = new QGraphicsPixmapItem(landscape, owner->content());
        item->setPos(centredIn(owner->contentRect().size(), landscape.size()));
        item->setOpacity(opacity);
        return item;
    };
    tile = addTile(new Tile(QStringLiteral("GraphicsEffectClip"), Tile::Kind::Effect, family,
                       QStringLiteral("Clip"),
                       tr("Paints the item clipped to one fixed rectangle, here inset from the "
                          "picture.")),
        QPointF(step, top));
    // Added first so that it lies underneath: siblings with the same z value are stacked in the
    // order of insertion.
    addLandscape(tile, 0.22);
    // In the picture's own coordinates and centred in it: (164 − 112) / 2 = 26 and (112 − 76) / 2
    // = 18.
    attachEffect(addLandscape(tile, 1.0), new GraphicsEffectClip(QRectF(26, 18, 112, 76)));

    // A star-shaped clip that turns about its centre, through the effect's angle property.
    tile = addTile(new Tile(QStringLiteral("GraphicsEffectClipPathRotated"), Tile::Kind::Effect,
                       family, QStringLiteral("ClipPathRotated"),
                       tr("Clips to a path turned about a pivot; its angle property animates.")),
        QPointF(2 * step, top));
    addLandscape(tile, 0.22);
    // Kept beside the effect because setting the angle repaints nothing; whoever changes it must
    // also update this item.
    m_clipPathSource = addLandscape(tile, 1.0);
    // The pivot is the path's own origin, and the translation by (82, 56), half of 164 × 112,
    // carries it to the middle of the picture. Starting from the panel's angle keeps the first
    // picture and the slider in step.
    m_clipPath = new GraphicsEffectClipPathRotated(m_panel->clipAngle(), makeStarPath(56),
        QPointF(0, 0), QTransform::fromTranslate(landscape.width() / 2, landscape.height() / 2));
    attachEffect(m_clipPathSource, m_clipPath);

    // Noise over shapes; the item's opacity sets how strong it is.
    tile = addTile(new Tile(QStringLiteral("GraphicsEffectGradientNoise"), Tile::Kind::Effect,
                       family, QStringLiteral("GradientNoise"),
                       tr("Adds a fixed colour noise, the stronger the more transparent the "
                          "painter.")),
        QPointF(3 * step, top));
    const QSizeF badge(164, 112);
    m_noiseSource = new SampleShapesItem(badge, tile->content());
    m_noiseSource->setPos(centredIn(tile->contentRect().size(), badge));
    m_noiseSource->setOpacity(m_panel->noiseOpacity());
    attachEffect(m_noiseSource, new GraphicsEffectGradientNoise);

    // A soft halo under a smaller badge, leaving room for the shadow to spread.
    tile = addTile(new Tile(QStringLiteral("GraphicsEffectShadow"), Tile::Kind::Effect, family,
                       QStringLiteral("Shadow"),
                       tr("Paints a blurred halo of one colour under the item, in device "
                          "pixels.")),
        QPointF(4 * step, top));
    const QSizeF smallBadge(124, 82);
    m_shadowSource = new SampleShapesItem(smallBadge, tile->content());
    m_shadowSource->setPos(centredIn(tile->contentRect().size(), smallBadge));
    m_shadow = new GraphicsEffectShadow;
    m_shadow->setDistance(m_panel->shadowDistance());
    m_shadow->setBlurRadius(m_panel->shadowBlurRadius());
    m_shadow->setColor(m_panel->shadowColor());
    attachEffect(m_shadowSource, m_shadow);
}

// With the services off an effect stays attached but disabled: the item paints as it would
// without it, through the same code path.
void GalleryWindow::attachEffect(QGraphicsItem *item, QGraphicsEffect *effect)
{
    effect->setEnabled(!m_options.servicesOff);
    // The item takes ownership of the effect and deletes it, so an effect can serve one item only,
    // and the pointers kept to it are valid only as long as its item lives.
    item->setGraphicsEffect(effect);
}

// Adds one entry per policy to m_cacheTiles, m_policyRuns and m_drawCounts. refreshReadouts()
// reads the tiles and the counts by the same index, so the lists must grow together.
void GalleryWindow::buildCacheTiles(qreal top)
{
    struct Policy
    {
        CacheType type;
        QString name;
        QString caption;
    };
    const Policy policies[] = {
        {NoCache, QStringLiteral("NoCache"), tr("Runs the draw function at every paint.")},
        {ImmediateCache, QStringLiteral("ImmediateCache"),
            tr("Rebuilds when the size in device pixels changes, else copies the image.")},
        {StaticCache, QStringLiteral("StaticCache"),
            tr("Draws once; zooming only stretches that first image.")},
        {AdaptiveCache, QStringLiteral("AdaptiveCache"),
            tr("Draws directly while every paint changes, caches once it is still.")},
        {DeferredCache, QStringLiteral("DeferredCache"),
            tr("Stretches during a zoom, rebuilds once 200 ms after it settles.")},
    };

    const qreal step = Tile::ColumnWidth + Tile::Gap;
    qreal left = 0;
    for (const Policy &policy : policies) {
        Tile *tile
            = addTile(new Tile(QStringLiteral("CachedDrawer ") + policy.name, Tile::Kind::Cache,
                          QStringLiteral("CachedDrawer"), policy.name, policy.caption),
                QPointF(left, top));
        // Called before the content and figure rectangles are read, so that the items below are
        // built to the sizes that hold once the strip has its place.
        tile->reserveFigure(kPolicyStripHeight);
        // Without its service a drawer paints directly, which is what a cached image must
        // reproduce pixel for pixel.
        const CacheType type = m_options.servicesOff ? NoCache : policy.type;
        auto *flow = new CachedFlowItem(tile->contentRect().size(), type, tile->content());
        m_cacheTiles.append(qMakePair(tile, flow));

        // The same drawing under the same policy, painted through a zoom off screen: the tile's
        // own drawer shows what the view asks of it, the strip what the policy makes of a zoom.
        auto *run = new PolicyRun(type, tile->contentRect().size(), this);
        auto *strip = new PolicyStripItem(tile->figureRect().size(), run, tile->figure());
        connect(run, &PolicyRun::finished, this, [strip] { strip->update(); });
        m_policyRuns.append(run);
        // Started after the connection is made, so that the strip cannot miss the end of the run.
        run->start();
        // Starting from zero makes the first draw count as a change, so it reads as a rebuild.
        m_drawCounts.append(0);
        left += step;
    }
}

void GalleryWindow::buildGeometryTile(qreal top)
{
    Tile *tile = addTile(new Tile(QStringLiteral("Transform geometry"), Tile::Kind::Geometry,
                             tr("Transform geometry"),
                             QStringLiteral("CalculateResizeFactor · ExtractRotation · "
                                            "ExtractScale · ExtractTranslate"),
                             tr("A frame under a scaled, sheared and rotated QTransform. Drag a "
                                "corner handle: the opposite corner is the anchor, Shift keeps "
                                "the aspect ratio. The decomposition follows live."),
                             3),
        QPointF(0, top));
    tile->setClipsContent(true);

    const QPointF centre(150, tile->contentRect().height() / 2);
    const QTransform placement = QTransform::fromTranslate(centre.x(), centre.y());
    // Qt applies the leftmost factor first: scale, shear, rotate, then move into place. The point
    // (0, 10) is scaled to (0, 9) and sheared to (4.05, 9) before it turns. With the move last,
    // the rotation is about the frame's own origin and not the tile's corner.
    const QTransform initial = QTransform::fromScale(1.25, 0.9) * QTransform(1, 0, 0.45, 1, 0, 0)
        * QTransform().rotate(-24) * placement;
    m_frame = new TransformFrameItem(m_options.servicesOff ? placement : initial, tile->content());

    m_decomposition = new QGraphicsSimpleTextItem(tile->content());
    m_decomposition->setFont(monospaceFont(8.5));
    m_decomposition->setBrush(QColor(0x20, 0x24, 0x2c));
    m_decomposition->setPos(310, 16);
    // The signal reports changes only, so the starting transform has to be shown by hand.
    showDecomposition();
    connect(m_frame, &TransformFrameItem::frameTransformChanged, this,
        &GalleryWindow::showDecomposition);
}

// Starts at the fourth column, after the geometry tile's three, and takes two, which fills the
// same five columns as the rows above.
void GalleryWindow::buildGuardTile(qreal top)
{
    m_guardTile = addTile(new Tile(QStringLiteral("GraphicsViewportMouseGuard"), Tile::Kind::Guard,
                              tr("Input"), QStringLiteral("GraphicsViewportMouseGuard"),
                              tr("Installed on the view's viewport: while the left button, "
                                 "pressed there, stays down, the viewport holds the mouse grab."),
                              2),
        QPointF(3 * (Tile::ColumnWidth + Tile::Gap), top));
    m_guardPad = new GuardPadItem(m_guardTile->contentRect().size(), m_guardTile->content());
}

void GalleryWindow::buildDeepZoomTile(qreal top)
{
    Tile *tile = addTile(new Tile(QStringLiteral("CachedDrawer deep zoom"), Tile::Kind::DeepZoom,
                             QStringLiteral("CachedDrawer"), tr("Deep zoom under ImmediateCache"),
                             tr("One item, a sheet of graph paper, painted through one drawer. "
                                "Wheel over it to zoom up to 64×, drag to pan. Where the whole "
                                "image of the sheet would pass 16 MiB, the drawer draws and keeps "
                                "only tiles of 256 × 256 device pixels of what shows, and a pan "
                                "draws only the tiles it brings in; the draw function skips what "
                                "lies outside its painter's clip."),
                             5, kDeepZoomTileHeight),
        QPointF(0, top));
    tile->reserveFigure(kDeepZoomReadoutHeight);
    tile->setClipsContent(true);
    m_deepZoom = new DeepZoomItem(tile->contentRect().size(),
        m_options.servicesOff ? NoCache : ImmediateCache, tile->content());
    // Stays empty until refreshDeepZoomReadout() first runs, from the timer's refresh or, in a
    // still frame, after the staged pan.
    m_deepZoomReadout = new QGraphicsSimpleTextItem(tile->figure());
    m_deepZoomReadout->setFont(monospaceFont(8));
    m_deepZoomReadout->setBrush(QColor(0x1f, 0x5f, 0xa8));
}

// Chooses its text from what the drawer did since the zoom last changed, and from the sizes of the
// last paint when those counts cannot tell.
void GalleryWindow::refreshDeepZoomReadout(const QString &lastPaintName)
{
    const QSize whole = m_deepZoom->wholeImageSize();
    // Starting with 4.0, the bytes per pixel, makes the whole product a double. At 64× a sheet of
    // 1000 × 200 is 64000 × 12800 pixels, over 3 GiB, which an int would overflow.
    const double wholeBytes = 4.0 * whole.width() * whole.height();
    const DeepZoomItem::Draws last = m_deepZoom->lastPaint();
    const DeepZoomItem::Draws since = m_deepZoom->sinceZoom();
    const QString zoom = tr("%1×").arg(m_deepZoom->zoom(), 0, 'f', m_deepZoom->zoom() < 10 ? 2 : 0);
    QString state;
    if (m_deepZoom->cacheType() == NoCache) {
        // The draws counted are the evidence. If only held images were copied, both counts are
        // zero and wouldTile() decides from the sizes; a draw into a whole image, with none into
        // tiles, rules tiles out.
        state = tr("NoCache: the draw function draws straight onto the view at every paint");
    } else if (since.intoTiles > 0 || (since.intoWholeImage == 0 && m_deepZoom->wouldTile())) {
        const int side = DeepZoomItem::TileSide;
        state = tr("the whole image would be %1 × %2 px (%3); the drawer keeps tiles of %4 × %4 "
                   "px instead, %5 of them in view (%6)")
                    .arg(whole.width())
                    .arg(whole.height())
                    .arg(bytesText(wholeBytes))
                    .arg(side)
                    .arg(m_deepZoom->tilesInView())
                    .arg(bytesText(4.0 * side * side * m_deepZoom->tilesInView()));
    } else {
        state = tr("one whole image of %1 × %2 px (%3)")
                    .arg(whole.width())
                    .arg(whole.height())
                    .arg(bytesText(wholeBytes));
    }
    m_deepZoomReadout->setText(zoom + QStringLiteral(" · ") + state + QLatin1Char('\n')
        + lastPaintName + QStringLiteral(": ") + drawsText(last) + QStringLiteral(" · ")
        + tr("since the zoom: ") + drawsText(since));
}

// At deep zoom, then a pan: the second paint draws only the column of tiles that the pan brings
// into view. The first paint leaves the view's right edge just short of a tile's, so that the
// pan crosses it.
void GalleryWindow::zoomDeepAndPan()
{
    // At zoom 1 with the origin at (0, 0) the sheet's coordinates equal the item's, so the trace's
    // point can serve as the item point to zoom about. The zoom also clears the counts that the
    // readout later reports.
    const QPointF onTrace = m_deepZoom->paper().tracePoint(kStillZoomLine);
    m_deepZoom->zoomAbout(DeepZoomItem::MaximumZoom, onTrace);
    const qreal scale = m_deepZoom->zoom() * m_view->zoom();
    // The view's right edge in the sheet's pixels, counted from the sheet's left edge, where a
    // tile boundary falls at each multiple of 256.
    const qreal rightEdge
        = m_deepZoom->origin().x() * scale + m_deepZoom->boundingRect().width() * m_view->zoom();
    const qreal side = DeepZoomItem::TileSide;
    const qreal shortOfTile = kStillPan / 2;
    // The distance to move so that the right edge ends 25 pixels before a boundary. An edge at
    // 1100 is 76 into its tile, so 256 − 76 − 25 + 256 = 411, which wraps to 155; the edge comes
    // to 1255, and the boundary is at 1280. The added side keeps the value from going negative
    // when the edge is already closer than 25.
    const qreal toEdge = std::fmod(side - std::fmod(rightEdge, side) - shortOfTile + side, side);
    m_deepZoom->panBy(QPointF(-toEdge / m_view->zoom(), 0));
    // Both paints must be immediate. With update() the two pans would merge into one paint, and
    // the last paint's counts would not be those of the second pan alone.
    m_view->viewport()->repaint();
    m_deepZoom->panBy(QPointF(-kStillPan / m_view->zoom(), 0));
    m_view->viewport()->repaint();
    refreshDeepZoomReadout(tr("a pan by %1 px").arg(kStillPan));
}

// The zoom connections run in a circle, from panel to item and back. It comes to rest because
// setting a zoom that is already in force emits nothing, and the way back shows the panel the
// value after clamping.
void GalleryWindow::connectControls()
{
    connect(m_panel, &ControlPanel::zoomRequested, m_view, &GalleryView::setZoom);
    connect(m_view, &GalleryView::zoomChanged, m_panel, &ControlPanel::showZoom);
    connect(m_panel, &ControlPanel::deepZoomRequested, m_deepZoom, &DeepZoomItem::setZoom);
    connect(m_deepZoom, &DeepZoomItem::zoomChanged, m_panel, &ControlPanel::showDeepZoom);
    // Asks for a paint without changing anything, so the tiles' readouts can show which policies
    // copy their image and which draw again.
    connect(m_panel, &ControlPanel::repaintCachesRequested, this, [this] {
        for (const auto &cacheTile : std::as_const(m_cacheTiles))
            cacheTile.second->update();
    });

    // The effects' setters request no repaint; the gallery asks for one after each change.
    connect(m_panel, &ControlPanel::noiseOpacityChanged, this,
        [this](double opacity) { m_noiseSource->setOpacity(opacity); });
    connect(m_panel, &ControlPanel::shadowDistanceChanged, this, [this](double distance) {
        m_shadow->setDistance(distance);
        m_shadowSource->update();
    });
    connect(m_panel, &ControlPanel::shadowBlurRadiusChanged, this, [this](double radius) {
        m_shadow->setBlurRadius(radius);
        m_shadowSource->update();
    });
    connect(m_panel, &ControlPanel::shadowColorChanged, this, [this](const QColor &color) {
        m_shadow->setColor(color);
        m_shadowSource->update();
    });
    connect(m_panel, &ControlPanel::clipAngleChanged, this, [this](double angle) {
        m_clipPath->setAngle(angle);
        m_clipPathSource->update();
    });
    connect(m_panel, &ControlPanel::resetFrameRequested, m_frame, &TransformFrameItem::resetFrame);

    // The animation writes the effect's angle property by name, before valueChanged() is emitted;
    // the handler only has to repaint the picture and move the slider. One turn in 8000 ms is 45°
    // a second, and since 360° looks like 0° the endless loop shows no jump.
    m_clipAnimation = new QPropertyAnimation(m_clipPath, QByteArrayLiteral("angle"), this);
    m_clipAnimation->setStartValue(0.0);
    m_clipAnimation->setEndValue(360.0);
    m_clipAnimation->setDuration(8000);
    m_clipAnimation->setLoopCount(-1);
    connect(
        m_clipAnimation, &QPropertyAnimation::valueChanged, this, [this](const QVariant &angle) {
            m_clipPathSource->update();
            m_panel->showClipAngle(angle.toDouble());
        });
    connect(m_panel, &ControlPanel::clipAnimationToggled, this, [this](bool animated) {
        // Pausing keeps the position, so switching back on resumes at the angle where it stopped;
        // start() is for an animation that is not paused, and begins a stopped one at 0.
        if (!animated)
            m_clipAnimation->pause();
        else if (m_clipAnimation->state() == QAbstractAnimation::Paused)
            m_clipAnimation->resume();
        else
            m_clipAnimation->start();
    });

    if (m_panel->clipAnimated() && !m_options.stillFrame) {
        // Start where the slider stands rather than jumping back to 0.
        m_clipAnimation->start();
        // Has to follow start(), which sets a stopped animation's time back to 0. A slider at 90°
        // gives 90 / 360 × 8000 = 2000 ms.
        m_clipAnimation->setCurrentTime(
            qRound(m_panel->clipAngle() / 360.0 * m_clipAnimation->duration()));
    }
}

// Compares each tile's draw count with the one stored at the previous call, then stores the new
// one. A count that went from 3 to 4 reads as rebuilt; if it is still 4 next time, as a cache hit.
// A negative time stands for a tile that has not been painted.
void GalleryWindow::refreshReadouts()
{
    for (int i = 0; i < m_cacheTiles.size(); ++i) {
        const CachedFlowItem *flow = m_cacheTiles[i].second;
        const double milliseconds = flow->lastPaintMilliseconds();
        const int drawCount = flow->drawCount();
        // The draw function runs at a rebuild and never at a hit, so a draw count that moved
        // since the last readout tells one from the other.
        QString readout;
        if (milliseconds < 0)
            readout = tr("not painted yet");
        else if (drawCount != m_drawCounts[i])
            readout = tr("%1 ms · rebuilt · drawn %2×").arg(milliseconds, 0, 'f', 2).arg(drawCount);
        else
            readout
                = tr("%1 ms · cache hit · drawn %2×").arg(milliseconds, 0, 'f', 2).arg(drawCount);
        m_drawCounts[i] = drawCount;
        m_cacheTiles[i].first->setReadout(readout);
    }
    refreshDeepZoomReadout(tr("last paint"));
    refreshGuardReadout();
}

void GalleryWindow::refreshGuardReadout()
{
    // Null when no widget holds the grab, which is why the viewport is compared first and any
    // other non-null widget second.
    QWidget *grabber = QWidget::mouseGrabber();
    m_guardTile->setReadout(tr("QWidget::mouseGrabber(): %1")
                                .arg(grabber == m_view->viewport() ? tr("the viewport")
                                        : grabber                  ? tr("another widget")
                                                                   : tr("none")));
}

// A left drag as the window system would deliver it: a press on the guard's pad, then moves
// that leave the view and the window, with the button held. The window routes them as it routes
// real ones, to whichever widget holds the mouse.
void GalleryWindow::dragOutOfTheWindow()
{
    // Null until the window has a native window, and for a widget embedded in another; the drag is
    // then left out and the readout reports the grab as it stands.
    QWindow *handle = windowHandle();
    if (!handle)
        return;
    const QPointF padCentre = m_guardPad->mapToScene(m_guardPad->boundingRect().center());
    const QPoint start = m_view->viewport()->mapTo(this, m_view->mapFromScene(padCentre));
    // 140 pixels beyond the right edge and 60 above the press, so the later moves fall outside the
    // window.
    const QPoint end(width() + 140, start.y() - 60);
    const auto send = [handle](QEvent::Type type, const QPoint &at, Qt::MouseButton button) {
        // A move names no button as its cause but still reports the left one as held, as real
        // events do. The event can live on the stack because sendEvent() returns only after
        // delivery.
        QMouseEvent event(type, QPointF(at), QPointF(at), QPointF(handle->mapToGlobal(at)), button,
            Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    // Evenly spaced steps, the last exactly at the end point: with start x 700 and end x 1340,
    // each advances 80 pixels. No release follows, so the button still counts as held when the
    // readout is taken.
    constexpr int kMoves = 8;
    for (int move = 1; move <= kMoves; ++move)
        send(QEvent::MouseMove, start + (end - start) * move / kMoves, Qt::NoButton);
}

void GalleryWindow::showDecomposition()
{
    // Reads the item's own transform, without its position or its parents' transforms, so the
    // numbers are those of the matrix being dragged.
    const QTransform transform = m_frame->transform();
    const QSizeF scale = ExtractScale(transform);
    const QPointF translation = ExtractTranslate(transform);
    // Signed numbers of one width, so that the columns line up.
    const auto number = [](qreal value) { return QStringLiteral("%1").arg(value, 6, 'f', 3); };
    const QString lines[] = {
        QStringLiteral("ExtractRotation   %1°").arg(ExtractRotation(transform), 0, 'f', 1),
        QStringLiteral("ExtractScale      %1 × %2")
            .arg(scale.width(), 0, 'f', 3)
            .arg(scale.height(), 0, 'f', 3),
        QStringLiteral("ExtractTranslate  (%1, %2)")
            .arg(translation.x(), 0, 'f', 1)
            .arg(translation.y(), 0, 'f', 1),
        QString(),
        QStringLiteral("QTransform  m11 %1   m12 %2")
            .arg(number(transform.m11()), number(transform.m12())),
        QStringLiteral("            m21 %1   m22 %2")
            .arg(number(transform.m21()), number(transform.m22())),
        QStringLiteral("            dx  %1   dy  %2")
            .arg(transform.dx(), 6, 'f', 1)
            .arg(transform.dy(), 6, 'f', 1),
    };
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1Char('\n');
    // Removes the newline after the last row, which would add an empty line to the item's bounds.
    text.chop(1);
    m_decomposition->setText(text);
}

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_GALLERY_GALLERYWINDOW_H
#define EASEL_GALLERY_GALLERYWINDOW_H

#include "galleryoptions.h"
#include "tile.h"

#include <QRect>
#include <QVector>
#include <QWidget>

QT_BEGIN_NAMESPACE
class QGraphicsEffect;
class QGraphicsItem;
class QGraphicsScene;
class QGraphicsSimpleTextItem;
class QPropertyAnimation;
class QTimer;
QT_END_NAMESPACE

class CachedFlowItem;
class ControlPanel;
class DeepZoomItem;
class GalleryView;
namespace Easel {
class GraphicsEffectClipPathRotated;
class GraphicsEffectShadow;
class GraphicsViewportMouseGuard;
} // namespace Easel
using Easel::GraphicsEffectClipPathRotated;
using Easel::GraphicsEffectShadow;
using Easel::GraphicsViewportMouseGuard;
class GuardPadItem;
class PolicyRun;
class TransformFrameItem;

// Where a tile lies in the window, in its pixels: what the tile demonstrates (its samples) and,
// for the tiles that measure something, the figure of those measurements.
struct TilePlacement
{
    QString name;
    Tile::Kind kind;
    QRect content;
    QRect figure;
};

// The gallery: a view of labelled tiles, one per service of the library, beside a panel of
// controls that drive them. It builds every tile as \a options say.
class GalleryWindow : public QWidget
{
    Q_OBJECT

public:
    explicit GalleryWindow(const GalleryOptions &options = {}, QWidget *parent = nullptr);
    ~GalleryWindow() override;

    // The size that shows every tile at a zoom of 1 beside the panel.
    QSize sizeHint() const override;

    // Each tile's areas in the window's pixels times \a pixelRatio, so that a screenshot of the
    // window can be cut into its tiles.
    QVector<TilePlacement> tilePlacements(qreal pixelRatio = 1) const;

Q_SIGNALS:
    // In a still frame: everything the tiles measure has been acted out and shows.
    void stillFrameReady();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Tile *addTile(Tile *tile, const QPointF &position);
    void attachEffect(QGraphicsItem *item, QGraphicsEffect *effect);
    QRect inWindow(const Tile *tile, const QRectF &inTile, qreal pixelRatio) const;
    void stageStillFrame();
    qreal addHeading(const QString &text, qreal top);
    void buildEffectTiles(qreal top);
    void buildCacheTiles(qreal top);
    void buildGeometryTile(qreal top);
    void buildGuardTile(qreal top);
    void buildDeepZoomTile(qreal top);
    void refreshDeepZoomReadout(const QString &lastPaintName);
    void zoomDeepAndPan();
    void connectControls();
    void refreshReadouts();
    void refreshGuardReadout();
    void dragOutOfTheWindow();
    void showDecomposition();

    const GalleryOptions m_options;
    QGraphicsScene *m_scene;
    GalleryView *m_view;
    ControlPanel *m_panel;
    QVector<Tile *> m_tiles;

    QGraphicsItem *m_noiseSource = nullptr;
    QGraphicsItem *m_shadowSource = nullptr;
    GraphicsEffectShadow *m_shadow = nullptr;
    QGraphicsItem *m_clipPathSource = nullptr;
    GraphicsEffectClipPathRotated *m_clipPath = nullptr;
    QPropertyAnimation *m_clipAnimation = nullptr;
    QVector<QPair<Tile *, CachedFlowItem *>> m_cacheTiles;
    QVector<PolicyRun *> m_policyRuns;
    // Each drawer's draw count at the last readout.
    QVector<int> m_drawCounts;
    TransformFrameItem *m_frame = nullptr;
    QGraphicsSimpleTextItem *m_decomposition = nullptr;
    DeepZoomItem *m_deepZoom = nullptr;
    QGraphicsSimpleTextItem *m_deepZoomReadout = nullptr;
    Tile *m_guardTile = nullptr;
    GuardPadItem *m_guardPad = nullptr;
    GraphicsViewportMouseGuard *m_guard = nullptr;
    QTimer *m_readoutTimer = nullptr;
    bool m_staged = false;
    bool m_ready = false;
};

#endif // EASEL_GALLERY_GALLERYWINDOW_H

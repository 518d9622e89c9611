// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_GALLERY_GALLERYWINDOW_H
#define EASEL_GALLERY_GALLERYWINDOW_H

#include <QVector>
#include <QWidget>

QT_BEGIN_NAMESPACE
class QGraphicsItem;
class QGraphicsScene;
class QGraphicsSimpleTextItem;
class QPropertyAnimation;
class QTimer;
QT_END_NAMESPACE

class CachedFlowItem;
class ControlPanel;
class GalleryView;
namespace Easel {
class GraphicsEffectClipPathRotated;
class GraphicsEffectShadow;
class GraphicsViewportMouseGuard;
} // namespace Easel
using Easel::GraphicsEffectClipPathRotated;
using Easel::GraphicsEffectShadow;
using Easel::GraphicsViewportMouseGuard;
class Tile;
class TransformFrameItem;

// The gallery: a view of labelled tiles, one per service of the library, beside a panel of
// controls that drive them.
class GalleryWindow : public QWidget
{
    Q_OBJECT

public:
    explicit GalleryWindow(QWidget *parent = nullptr);
    ~GalleryWindow() override;

private:
    // The screenshot and the test reach in through galleryhooks.cpp.
    friend class GalleryHooks;

    Tile *addTile(Tile *tile, const QPointF &position);
    qreal addHeading(const QString &text, qreal top);
    void buildEffectTiles(qreal top);
    void buildCacheTiles(qreal top);
    void buildGeometryTile(qreal top);
    void buildGuardTile(qreal top);
    void connectControls();
    void refreshReadouts();
    void showDecomposition();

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
    // Each drawer's draw count at the last readout.
    QVector<int> m_drawCounts;
    TransformFrameItem *m_frame = nullptr;
    QGraphicsSimpleTextItem *m_decomposition = nullptr;
    Tile *m_guardTile = nullptr;
    GraphicsViewportMouseGuard *m_guard = nullptr;
    QTimer *m_readoutTimer = nullptr;
};

#endif // EASEL_GALLERY_GALLERYWINDOW_H

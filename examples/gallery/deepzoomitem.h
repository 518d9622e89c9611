// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_GALLERY_DEEPZOOMITEM_H
#define EASEL_GALLERY_DEEPZOOMITEM_H

#include "graphpaper.h"

#include <easel/cacheddrawer.h>

#include <QGraphicsObject>
#include <QSize>

#include <memory>

QT_BEGIN_NAMESPACE
class QPaintDevice;
QT_END_NAMESPACE

// A window onto one large item, a sheet of graph paper painted through one CachedDrawer, that
// the user zooms into (the wheel, up to 64×) and pans (a left drag). It counts what the drawer's
// draw function does at each paint: where the whole image of the sheet would be far larger than
// what shows, the drawer draws and keeps only tiles of what shows.
class DeepZoomItem : public QGraphicsObject
{
    Q_OBJECT

public:
    enum
    {
        Type = UserType + 1
    };

    static constexpr double MaximumZoom = 64;
    // The tiles' side in device pixels, as the drawer documents it.
    static constexpr int TileSide = 256;

    // What the draw function did during one paint, or since the zoom last changed.
    struct Draws
    {
        int ontoView = 0;
        int intoWholeImage = 0;
        int intoTiles = 0;
        // The tiles that the draws into tiles covered.
        int tiles = 0;

        int calls() const { return ontoView + intoWholeImage + intoTiles; }
    };

    DeepZoomItem(const QSizeF &size, CacheType cacheType, QGraphicsItem *parent = nullptr);
    ~DeepZoomItem() override;

    CacheType cacheType() const;
    double zoom() const { return m_zoom; }
    // Zooms to \a zoom (between 1 and MaximumZoom) keeping the sheet's point under \a itemPoint
    // where it is.
    void zoomAbout(double zoom, const QPointF &itemPoint);
    void setZoom(double zoom);
    // Moves the sheet by \a itemDistance, in the item's coordinates, within its bounds.
    void panBy(const QPointF &itemDistance);
    // The sheet's point at the item's top-left corner.
    QPointF origin() const { return m_origin; }
    const GraphPaper &paper() const { return m_paper; }

    Draws lastPaint() const { return m_lastPaint; }
    Draws sinceZoom() const { return m_sinceZoom; }
    // The whole image of the sheet at the last paint's scale, in device pixels.
    QSize wholeImageSize() const { return m_wholeImage; }
    // How many tiles cover what the last paint showed of the sheet.
    int tilesInView() const { return m_tilesInView; }
    // Whether the last paint's sizes are those for which the drawer documents tiles (a whole
    // image above 16 MiB and at least four times what shows), for a paint that drew nothing to
    // tell by.
    bool wouldTile() const;

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

Q_SIGNALS:
    void zoomChanged(double zoom);

protected:
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void draw(DrawContext *context);
    void setOrigin(const QPointF &origin);
    void countTilesInView(const QPainter &painter);

    QSizeF m_size;
    GraphPaper m_paper;
    std::unique_ptr<CachedDrawer> m_drawer;
    double m_zoom = 1;
    // The sheet's point at the item's top-left corner.
    QPointF m_origin;
    QPointF m_lastDragPoint;

    // The device of the paint in progress, to tell drawing onto it from drawing into an image.
    const QPaintDevice *m_paintDevice = nullptr;
    Draws m_lastPaint;
    Draws m_sinceZoom;
    QSize m_wholeImage;
    int m_tilesInView = 0;
    QSize m_pixelsInView;
};

#endif // EASEL_GALLERY_DEEPZOOMITEM_H

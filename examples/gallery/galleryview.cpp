// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "galleryview.h"

#include "deepzoomitem.h"

#include <QWheelEvent>

#include <cmath>

GalleryView::GalleryView(QGraphicsScene *scene, QWidget *parent) : QGraphicsView(scene, parent)
{
    setRenderHints(
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setFrameShape(QFrame::NoFrame);
    setDragMode(QGraphicsView::NoDrag);
}

GalleryView::~GalleryView() = default;

void GalleryView::setZoom(double zoom)
{
    applyZoom(zoom, AnchorViewCenter);
}

void GalleryView::wheelEvent(QWheelEvent *event)
{
    // Over the deep zoom tile the wheel zooms the tile, through the scene; elsewhere the view.
    const QList<QGraphicsItem *> under = items(event->position().toPoint());
    for (const QGraphicsItem *item : under) {
        if (item->type() == DeepZoomItem::Type) {
            QGraphicsView::wheelEvent(event);
            return;
        }
    }

    // One notch of an ordinary wheel (120 units) zooms by 15 %.
    const double steps = event->angleDelta().y() / 120.0;
    applyZoom(m_zoom * std::pow(1.15, steps), AnchorUnderMouse);
    event->accept();
}

void GalleryView::applyZoom(double zoom, ViewportAnchor anchor)
{
    zoom = qBound(MinimumZoom, zoom, MaximumZoom);
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    m_zoom = zoom;
    setTransformationAnchor(anchor);
    setTransform(QTransform::fromScale(zoom, zoom));
    Q_EMIT zoomChanged(zoom);
}

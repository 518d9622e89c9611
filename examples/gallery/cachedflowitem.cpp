// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "cachedflowitem.h"

#include <QElapsedTimer>

CachedFlowItem::CachedFlowItem(const QSizeF &size, CacheType cacheType, QGraphicsItem *parent)
    : QGraphicsItem(parent)
    , m_field(size)
    , m_drawer(std::make_unique<CachedDrawer>([this](DrawContext *context) {
        ++m_drawCount;
        // Always the context's painter: while the drawer fills its image it points this field
        // at the image's painter.
        m_field.draw(context->painter);
    }))
{
    m_drawer->setCacheType(cacheType);
    // Under the deferred policy the drawer asks for one more paint once a zoom has settled, and
    // rebuilds its image at the final size during that paint.
    QObject::connect(
        m_drawer.get(), &CachedDrawer::paintNeeded, m_drawer.get(), [this] { update(); });
}

CachedFlowItem::~CachedFlowItem() = default;

double CachedFlowItem::lastPaintMilliseconds() const
{
    return m_lastPaintNanoseconds < 0 ? -1.0 : m_lastPaintNanoseconds / 1e6;
}

QRectF CachedFlowItem::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_field.size());
}

void CachedFlowItem::paint(
    QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    QElapsedTimer timer;
    timer.start();

    // One call: the drawer takes the painter's device transform (the view's zoom and the
    // screen's pixel ratio, so that the cached image lands one pixel on one device pixel), and
    // redraws when the tile's selection or hover state changes.
    m_drawer->paintItem(painter, boundingRect(), option, widget);

    m_lastPaintNanoseconds = timer.nsecsElapsed();
}

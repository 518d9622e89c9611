// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_GALLERY_CACHEDFLOWITEM_H
#define EASEL_GALLERY_CACHEDFLOWITEM_H

#include "flowfield.h"

#include <easel/cacheddrawer.h>

#include <QGraphicsItem>

#include <memory>

// A flow field painted through a CachedDrawer under one policy.
class CachedFlowItem : public QGraphicsItem
{
public:
    CachedFlowItem(const QSizeF &size, CacheType cacheType, QGraphicsItem *parent = nullptr);
    ~CachedFlowItem() override;

    // How long the last paint took, in milliseconds; negative before the first paint.
    double lastPaintMilliseconds() const;
    // How many times the draw function ran: once per paint without a cache, once per rebuild
    // with one.
    int drawCount() const { return m_drawCount; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    FlowField m_field;
    std::unique_ptr<CachedDrawer> m_drawer;
    qint64 m_lastPaintNanoseconds = -1;
    int m_drawCount = 0;
};

#endif // EASEL_GALLERY_CACHEDFLOWITEM_H

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_GALLERY_CACHEDFLOWITEM_H
#define EASEL_GALLERY_CACHEDFLOWITEM_H

#include <easel/cacheddrawer.h>

#include <QColor>
#include <QGraphicsItem>
#include <QPainterPath>

#include <memory>
#include <vector>

// A flow field of a few thousand antialiased strokes: costly enough that the difference between
// drawing it at every paint and copying a cached image shows in the time each paint takes.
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
    struct Stroke
    {
        QPainterPath path;
        QColor color;
    };

    void drawFlowField(DrawContext *context);

    QSizeF m_size;
    std::vector<Stroke> m_strokes;
    std::unique_ptr<CachedDrawer> m_drawer;
    qint64 m_lastPaintNanoseconds = -1;
    int m_drawCount = 0;
};

#endif // EASEL_GALLERY_CACHEDFLOWITEM_H

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// Builds draw contexts the way a QGraphicsItem::paint might. EASEL_CONTEXT_CASE 0 keeps the
// rectangle and the transform in variables, as the contexts require, and must compile; every
// other case hands a context temporaries that are gone before it is used, and must not.
#include <easel/cacheddrawer.h>

#include <QGraphicsRectItem>
#include <QPainter>

void buildContexts(QPainter &painter, const QGraphicsItem &item,
    const QStyleOptionGraphicsItem *option, QWidget *widget)
{
#if EASEL_CONTEXT_CASE == 0
    const QRectF area = item.boundingRect();
    const QTransform toDevice = painter.deviceTransform();
    DrawContext plain(&painter, area, toDevice);
    DrawContextSVG svg(&painter, area, toDevice, 1);
    DrawContextText text(&painter, area, toDevice, option, widget);
    (void)plain;
    (void)svg;
    (void)text;
#elif EASEL_CONTEXT_CASE == 1
    DrawContext context(&painter, item.boundingRect(), painter.deviceTransform());
    (void)context;
    (void)option;
    (void)widget;
#elif EASEL_CONTEXT_CASE == 2
    DrawContextSVG context(&painter, item.boundingRect(), painter.deviceTransform(), 1);
    (void)context;
    (void)option;
    (void)widget;
#elif EASEL_CONTEXT_CASE == 3
    DrawContextText context(
        &painter, item.boundingRect(), painter.deviceTransform(), option, widget);
    (void)context;
#endif
}

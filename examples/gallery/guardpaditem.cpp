// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "guardpaditem.h"

#include <QCursor>
#include <QFont>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

GuardPadItem::GuardPadItem(const QSizeF &size, QGraphicsItem *parent)
    : QGraphicsItem(parent), m_size(size)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setCursor(Qt::CrossCursor);
}

QRectF GuardPadItem::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_size);
}

void GuardPadItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF pad = boundingRect().adjusted(1, 1, -1, -1);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(0x8a, 0x63, 0xd2), 1.5, Qt::DashLine));
    painter->setBrush(QColor(0xf3, 0xee, 0xfc));
    painter->drawRoundedRect(pad, 8, 8);

    if (m_dragging) {
        // The pointer may be far outside the pad, even outside the window: draw the part of the
        // way that crosses the pad.
        painter->setClipRect(pad);
        painter->setPen(QPen(QColor(0x8a, 0x63, 0xd2), 2));
        painter->drawLine(m_pressPoint, m_currentPoint);
        painter->setBrush(QColor(0x8a, 0x63, 0xd2));
        painter->drawEllipse(m_pressPoint, 4, 4);
    } else {
        QFont font;
        font.setPointSizeF(9);
        painter->setFont(font);
        painter->setPen(QColor(0x4b, 0x35, 0x7a));
        painter->drawText(pad.adjusted(10, 6, -10, -6), Qt::AlignCenter | Qt::TextWordWrap,
            QObject::tr("Press here and drag out of the window:\nthe view keeps the mouse."));
    }
    painter->restore();
}

void GuardPadItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    m_dragging = true;
    m_pressPoint = m_currentPoint = event->pos();
    update();
}

void GuardPadItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    m_currentPoint = event->pos();
    update();
}

void GuardPadItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    m_dragging = false;
    QGraphicsItem::mouseReleaseEvent(event);
    update();
}

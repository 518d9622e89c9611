// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "guardpaditem.h"

#include <QCursor>
#include <QFont>
#include <QGraphicsSceneMouseEvent>
#include <QLineF>
#include <QPainter>
#include <QWidget>

namespace {

// Paints a pad that responds to a left-button drag and shows whether the view keeps the mouse
// meanwhile. The press and move handlers pass their event to follow(), which records the pointer,
// counts events from beyond the view and asks for a repaint. paint() chooses its picture from that
// state: an invitation while idle, or the line, arrow and counts of paintDrag() during a drag.
const QColor kInk(0x8a, 0x63, 0xd2);
const QColor kText(0x4b, 0x35, 0x7a);

// How far \a point lies outside \a rect along each axis; (0, 0) inside it.
QPoint outsideBy(const QRect &rect, const QPoint &point)
{
    // QRect::right() is the last column inside, left + width - 1, so a point just past the edge is
    // already 1 away. For a rect 100 wide from 0, x = 99 gives 0, x = 100 gives 1 and x = -3 gives
    // -3.
    const int dx = point.x() < rect.left() ? point.x() - rect.left()
        : point.x() > rect.right()         ? point.x() - rect.right()
                                           : 0;
    const int dy = point.y() < rect.top() ? point.y() - rect.top()
        : point.y() > rect.bottom()       ? point.y() - rect.bottom()
                                          : 0;
    return QPoint(dx, dy);
}

} // namespace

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
    // A solid border while the view holds the grab, dashed otherwise.
    painter->setPen(QPen(kInk, m_viewHoldsGrab ? 2.5 : 1.5,
        m_dragging && m_viewHoldsGrab ? Qt::SolidLine : Qt::DashLine));
    painter->setBrush(QColor(0xf3, 0xee, 0xfc));
    painter->drawRoundedRect(pad, 8, 8);

    if (m_dragging) {
        paintDrag(painter, pad);
    } else {
        QFont font;
        font.setPointSizeF(9);
        painter->setFont(font);
        painter->setPen(kText);
        painter->drawText(pad.adjusted(10, 6, -10, -6), Qt::AlignCenter | Qt::TextWordWrap,
            QObject::tr("Press here and drag out of the window:\nthe view keeps the mouse."));
    }
    painter->restore();
}

void GuardPadItem::paintDrag(QPainter *painter, const QRectF &pad) const
{
    // The pointer may be far outside the pad, even outside the window: draw the part of the way
    // that crosses the pad, and an arrow where it leaves.
    painter->save();
    painter->setClipRect(pad);
    painter->setPen(QPen(kInk, 2));
    painter->drawLine(m_pressPoint, m_currentPoint);
    painter->setBrush(kInk);
    painter->drawEllipse(m_pressPoint, 4, 4);
    const QLineF way(m_pressPoint, m_currentPoint);
    if (!pad.contains(m_currentPoint) && way.length() > 0) {
        // Where the way crosses the pad's edge, found by halving: the pad is convex.
        QPointF inside = m_pressPoint;
        QPointF outside = m_currentPoint;
        // Each step halves the stretch that holds the edge, so 24 steps cut a way of 1000 units to
        // about 0.00006.
        for (int step = 0; step < 24; ++step) {
            const QPointF middle = (inside + outside) / 2;
            (pad.contains(middle) ? inside : outside) = middle;
        }
        // Points from the edge back towards the press point; turned 25 degrees to either side it
        // gives the two rear corners of the arrowhead.
        QLineF back(inside, m_pressPoint);
        back.setLength(12);
        QLineF left = back;
        left.setAngle(back.angle() + 25);
        QLineF right = back;
        right.setAngle(back.angle() - 25);
        painter->drawPolygon(QPolygonF({inside, left.p2(), right.p2()}));
    }
    painter->restore();

    QFont font;
    font.setPointSizeF(8.5);
    painter->setFont(font);
    painter->setPen(kText);
    QString pointer;
    if (m_movesOutside == 0)
        pointer = QObject::tr("No move has come from outside the view yet.");
    else
        pointer = (m_movesOutside == 1
                          ? QObject::tr("1 move came from outside the view,")
                          : QObject::tr("%1 moves came from outside the view,").arg(m_movesOutside))
            + QLatin1Char('\n')
            + QObject::tr("the last one (%1, %2) px beyond its edge.")
                  .arg(m_outsideBy.x())
                  .arg(m_outsideBy.y());
    const QString grab = m_viewHoldsGrab ? QObject::tr("The view holds the mouse grab.")
                                         : QObject::tr("No widget holds the mouse grab.");
    painter->drawText(pad.adjusted(10, 6, -10, -6), Qt::AlignLeft | Qt::AlignTop,
        pointer + QLatin1Char('\n') + grab);
}

void GuardPadItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // QGraphicsItem's own handler ignores a press on an item that is neither movable nor
    // selectable, and the moves would then not reach this item. Without that call the press stays
    // accepted and the item becomes the scene's mouse grabber.
    m_dragging = true;
    m_pressPoint = event->pos();
    // The counts are reset before follow() runs, so that each drag starts from zero.
    m_movesOutside = 0;
    m_outsideBy = QPoint();
    follow(event);
}

void GuardPadItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    follow(event);
}

void GuardPadItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    m_dragging = false;
    // Release does not go through follow(), so the flag is cleared here; otherwise the idle pad
    // would keep the wide border.
    m_viewHoldsGrab = false;
    QGraphicsItem::mouseReleaseEvent(event);
    update();
}

void GuardPadItem::follow(QGraphicsSceneMouseEvent *event)
{
    m_currentPoint = event->pos();
    if (QWidget *view = event->widget()) {
        const QPoint offset = outsideBy(view->rect(), view->mapFromGlobal(event->screenPos()));
        // An offset on one axis is enough. A move back inside leaves the count and the last offset
        // as they were.
        if (!offset.isNull()) {
            ++m_movesOutside;
            m_outsideBy = offset;
        }
        // With a QGraphicsView, event->widget() is the viewport, so the grabber is compared with
        // that and not with the view around it.
        m_viewHoldsGrab = QWidget::mouseGrabber() == view;
    }
    update();
}

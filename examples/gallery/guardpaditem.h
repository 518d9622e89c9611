// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_GALLERY_GUARDPADITEM_H
#define EASEL_GALLERY_GUARDPADITEM_H

#include <QGraphicsItem>

// A pad to press on and drag away from: it follows the pointer wherever it goes while the left
// button stays down, draws the way from the press point towards it, and tells how many moves
// reached the view from outside it and which widget holds the mouse grab.
class GuardPadItem : public QGraphicsItem
{
public:
    explicit GuardPadItem(const QSizeF &size, QGraphicsItem *parent = nullptr);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void follow(QGraphicsSceneMouseEvent *event);
    void paintDrag(QPainter *painter, const QRectF &pad) const;

    QSizeF m_size;
    bool m_dragging = false;
    QPointF m_pressPoint;
    QPointF m_currentPoint;
    // What the drag has shown so far: moves that came while the pointer was outside the view,
    // how far outside it the last one was (in the view's pixels), and whether the view held the
    // mouse grab at the last event.
    int m_movesOutside = 0;
    QPoint m_outsideBy;
    bool m_viewHoldsGrab = false;
};

#endif // EASEL_GALLERY_GUARDPADITEM_H

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_GALLERY_GUARDPADITEM_H
#define EASEL_GALLERY_GUARDPADITEM_H

#include <QGraphicsItem>

// A pad to press on and drag away from: it follows the pointer wherever it goes while the left
// button stays down, and draws the way from the press point towards it.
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
    QSizeF m_size;
    bool m_dragging = false;
    QPointF m_pressPoint;
    QPointF m_currentPoint;
};

#endif // EASEL_GALLERY_GUARDPADITEM_H

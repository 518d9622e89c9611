// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_GALLERY_TRANSFORMFRAMEITEM_H
#define EASEL_GALLERY_TRANSFORMFRAMEITEM_H

#include <QGraphicsObject>
#include <QTransform>

// A frame under a rotated, scaled and sheared transform, with a handle on each corner. Dragging a
// handle resizes the frame about the opposite corner through CalculateResizeFactor(); Shift keeps
// the aspect ratio. The whole placement lives in the item's transform, so that its decomposition
// describes everything the user sees.
class TransformFrameItem : public QGraphicsObject
{
    Q_OBJECT

public:
    TransformFrameItem(const QTransform &initialTransform, QGraphicsItem *parent = nullptr);
    ~TransformFrameItem() override;

    // The frame in its own coordinates, before the transform.
    static QRectF frameRect();

    void resetFrame();

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

Q_SIGNALS:
    void frameTransformChanged();

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    // The corner handle under a point given in the parent's coordinates, or Qt::NoSection.
    Qt::WindowFrameSection handleAt(const QPointF &parentPoint) const;
    void applyTransform(const QTransform &transform);

    QTransform m_initialTransform;
    // The drag in progress, in the frame's coordinates as they were at the press.
    Qt::WindowFrameSection m_section = Qt::NoSection;
    QTransform m_pressTransform;
    QPointF m_anchor;
    QPointF m_start;
};

#endif // EASEL_GALLERY_TRANSFORMFRAMEITEM_H

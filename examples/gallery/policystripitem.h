// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_GALLERY_POLICYSTRIPITEM_H
#define EASEL_GALLERY_POLICYSTRIPITEM_H

#include <QGraphicsItem>

class PolicyRun;

// The frames of a PolicyRun as a strip: over each frame a bar as tall as its zoom, under it a cell
// with the number of draw calls, blue where the draw function drew into the drawer's image and
// orange where it drew straight onto the frame. A gap marks the pause.
class PolicyStripItem : public QGraphicsItem
{
public:
    // \a run is borrowed and must outlive the item.
    PolicyStripItem(const QSizeF &size, const PolicyRun *run, QGraphicsItem *parent = nullptr);

    static QColor intoImageColor();
    static QColor ontoFrameColor();

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QSizeF m_size;
    const PolicyRun *m_run;
};

#endif // EASEL_GALLERY_POLICYSTRIPITEM_H

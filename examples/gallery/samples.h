// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_GALLERY_SAMPLES_H
#define EASEL_GALLERY_SAMPLES_H

#include <QGraphicsItem>
#include <QImage>
#include <QPainterPath>

// Sample content for the effect tiles, all generated here so that the gallery needs no files.

// A small landscape (sky, sun, hills) of the given size; the same picture at every call.
QImage makeLandscapeImage(const QSize &size);

// A five-pointed star of the given outer radius, centred on (0, 0).
QPainterPath makeStarPath(qreal outerRadius);

// A badge of shapes on a gradient. Its bounding rectangle starts at (0, 0), which the noise
// effect needs: it renders only the part of its source at non-negative coordinates.
class SampleShapesItem : public QGraphicsItem
{
public:
    explicit SampleShapesItem(const QSizeF &size, QGraphicsItem *parent = nullptr);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QSizeF m_size;
};

#endif // EASEL_GALLERY_SAMPLES_H

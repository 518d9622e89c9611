// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT
#include "effectprobes.h"

#include <QGraphicsPathItem>
#include <QLinearGradient>

// Captures painter state and builds the fixed inputs that effect tests compare against. A SpyItem
// takes its snapshot through PainterState::of before it paints, so its own drawing cannot alter
// what is recorded, and operator== then compares snapshots field by field. With clipping off the
// clip is stored as an empty rectangle, so two unclipped snapshots cannot differ by a leftover
// one.
PainterState PainterState::of(QPainter *painter)
{
    PainterState state;
    state.opacity = painter->opacity();
    state.transform = painter->worldTransform();
    state.clipping = painter->hasClipping();
    state.clip = state.clipping ? painter->clipBoundingRect() : QRectF();
    state.composition = painter->compositionMode();
    state.hints = painter->renderHints();
    return state;
}

bool PainterState::operator==(const PainterState &other) const
{
    return opacity == other.opacity && transform == other.transform && clipping == other.clipping
        && clip == other.clip && composition == other.composition && hints == other.hints;
}

void SpyItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    ++paints;
    seen = PainterState::of(painter);
    if (painting)
        painting(painter, m_rect);
    else
        painter->fillRect(m_rect, m_color);
}

QImage filled(const QSize &size, const QRect &rect, const QColor &color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so they are cleared to transparent before the
    // rectangle is drawn.
    image.fill(0);
    QPainter painter(&image);
    painter.fillRect(rect, color);
    return image;
}

void paintGradientDisc(QPainter *painter, const QRectF &rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, QColor(255, 0, 40, 255));
    gradient.setColorAt(0.5, QColor(20, 200, 255, 128));
    gradient.setColorAt(1, QColor(250, 250, 0, 10));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawEllipse(rect.adjusted(2, 2, -2, -2));
}

QPainterPath square(const QRectF &rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

QPainterPath placedAsItem(
    const QPainterPath &path, double angle, const QPointF &pivot, const QTransform &pathTransform)
{
    // Qt itself composes the steps, and the item needs no scene for it: with angle 90, pivot (0,
    // 0) and a pathTransform that moves by (10, 0), the point (1, 0) first turns to (0, 1) and
    // then lands on (10, 1).
    QGraphicsPathItem item(path);
    item.setTransform(pathTransform);
    item.setTransformOriginPoint(pivot);
    item.setRotation(angle);
    return item.sceneTransform().map(path);
}

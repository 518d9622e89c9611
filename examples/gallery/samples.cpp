// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "samples.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <QtMath>

#include <cmath>

// Generates the sample pictures in code, with sizes and positions derived mostly from the
// requested size. The landscape is painted back to front into an image: sky, sun, then three
// ranges of hills. The star is a plain path around the origin, which lets
// SampleShapesItem::paint() place it by moving the painter before drawing it on its badge.
QImage makeLandscapeImage(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const qreal w = size.width();
    const qreal h = size.height();

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(0x2b, 0x4c, 0x9a));
    sky.setColorAt(0.55, QColor(0xf2, 0x8c, 0x5a));
    sky.setColorAt(1, QColor(0xfc, 0xd7, 0x7f));
    // A QImage starts with undefined pixels; this opaque fill covers all of them before anything
    // is blended on top.
    painter.fillRect(image.rect(), sky);

    QRadialGradient sun(QPointF(w * 0.68, h * 0.5), h * 0.22);
    sun.setColorAt(0, QColor(0xff, 0xf6, 0xc8));
    sun.setColorAt(0.7, QColor(0xff, 0xd4, 0x5e));
    // The same yellow with zero alpha, reached exactly at the ellipse's radius, so the sun fades
    // out instead of ending in a hard rim.
    sun.setColorAt(1, QColor(0xff, 0xd4, 0x5e, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(sun);
    painter.drawEllipse(QPointF(w * 0.68, h * 0.5), h * 0.22, h * 0.22);

    // Three ranges of hills, each a sum of two sines, darker towards the front.
    const QColor hills[]
        = {QColor(0x7a, 0x4e, 0x8c), QColor(0x4a, 0x35, 0x6e), QColor(0x24, 0x1d, 0x3f)};
    for (int range = 0; range < 3; ++range) {
        QPainterPath path(QPointF(0, h));
        const qreal base = h * (0.62 + 0.12 * range);
        for (int x = 0; x <= size.width(); x += 4) {
            // The sines take x in pixels, so the waves are about 140 and 57 pixels long at any
            // size: a wider image shows more hills, not broader ones. The offsets by range keep
            // the three ridges from running parallel.
            const qreal y = base - h * 0.07 * std::sin(x * 0.045 + range * 1.7)
                - h * 0.04 * std::sin(x * 0.11 + range);
            path.lineTo(x, y);
        }
        path.lineTo(w, h);
        path.closeSubpath();
        painter.setBrush(hills[range]);
        painter.drawPath(path);
    }
    return image;
}

QPainterPath makeStarPath(qreal outerRadius)
{
    QPainterPath star;
    const qreal innerRadius = outerRadius * 0.45;
    for (int corner = 0; corner < 10; ++corner) {
        const qreal radius = corner % 2 == 0 ? outerRadius : innerRadius;
        // Starts straight up, as y grows downwards, and turns 36 degrees per corner. With an outer
        // radius of 10, corner 0 is (0, -10) and corner 1, on the inner radius of 4.5, is about
        // (2.6, -3.6).
        const qreal angle = -M_PI / 2 + corner * M_PI / 5;
        const QPointF point(radius * std::cos(angle), radius * std::sin(angle));
        if (corner == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    return star;
}

SampleShapesItem::SampleShapesItem(const QSizeF &size, QGraphicsItem *parent)
    : QGraphicsItem(parent), m_size(size)
{ }

QRectF SampleShapesItem::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_size);
}

void SampleShapesItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF area = boundingRect();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    QLinearGradient background(area.topLeft(), area.bottomRight());
    background.setColorAt(0, QColor(0x1c, 0xb5, 0xa3));
    background.setColorAt(1, QColor(0x3b, 0x3f, 0xb6));
    painter->setPen(Qt::NoPen);
    painter->setBrush(background);
    painter->drawRoundedRect(area, 12, 12);

    // Radii follow the shorter side, so the circle and the star keep their shape in a wide or a
    // tall item.
    const qreal unit = qMin(area.width(), area.height());
    painter->setBrush(QColor(255, 255, 255, 220));
    painter->drawEllipse(
        QPointF(area.width() * 0.3, area.height() * 0.5), unit * 0.24, unit * 0.24);

    painter->save();
    painter->translate(area.width() * 0.68, area.height() * 0.52);
    painter->setBrush(QColor(0xff, 0xc8, 0x3d));
    painter->drawPath(makeStarPath(unit * 0.3));
    painter->restore();

    painter->setPen(QPen(QColor(255, 255, 255, 160), 2));
    // The restore above brought back the white brush of the circle; without this the frame would
    // be filled and cover the shapes.
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(area.adjusted(5, 5, -5, -5), 8, 8);
    painter->restore();
}

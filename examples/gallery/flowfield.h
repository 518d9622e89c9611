// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_GALLERY_FLOWFIELD_H
#define EASEL_GALLERY_FLOWFIELD_H

#include <QColor>
#include <QPainterPath>
#include <QSizeF>

#include <vector>

QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

// A flow field of a few thousand antialiased strokes over a dark card: costly enough that the
// difference between drawing it at every paint and copying a cached image shows. The same size
// gives the same field at every run.
class FlowField
{
public:
    explicit FlowField(const QSizeF &size);

    QSizeF size() const { return m_size; }
    // Draws the field from (0, 0) to its size and leaves the painter as it came.
    void draw(QPainter *painter) const;

private:
    struct Stroke
    {
        QPainterPath path;
        QColor color;
    };

    QSizeF m_size;
    std::vector<Stroke> m_strokes;
};

#endif // EASEL_GALLERY_FLOWFIELD_H

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_GALLERY_GRAPHPAPER_H
#define EASEL_GALLERY_GRAPHPAPER_H

#include <QPointF>
#include <QSizeF>

QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

// A sheet of graph paper with a measured trace across it, detailed enough to zoom into: finer
// grids, finer wiggles of the trace and coordinate labels appear as the scale grows. It draws only
// what lies inside the painter's clip, so that drawing a small part of a deep zoom costs little.
class GraphPaper
{
public:
    explicit GraphPaper(const QSizeF &size) : m_size(size) { }

    QSizeF size() const { return m_size; }
    // Where the trace crosses the vertical line at \a x, in the sheet's units.
    QPointF tracePoint(qreal x) const;
    // Draws the sheet from (0, 0) to its size at the painter's scale, and leaves the painter as
    // it came.
    void draw(QPainter *painter) const;

private:
    QSizeF m_size;
};

#endif // EASEL_GALLERY_GRAPHPAPER_H

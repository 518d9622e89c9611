// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "policystripitem.h"

#include "policyrun.h"

#include <QFont>
#include <QPainter>

namespace {

// Lays out the frames of a borrowed PolicyRun from left to right, reading its counts afresh at
// every paint and keeping no copy. One pass finds the largest zoom, which scales the bars; a
// second draws each frame's bar and cell while a running left edge moves along. The item does not
// listen to the run, so a repaint after the counts change has to be requested from outside.
constexpr qreal kCellGap = 2;
constexpr qreal kPauseGap = 8;
constexpr qreal kBarsHeight = 12;
constexpr qreal kBarsGap = 2;

} // namespace

PolicyStripItem::PolicyStripItem(const QSizeF &size, const PolicyRun *run, QGraphicsItem *parent)
    : QGraphicsItem(parent), m_size(size), m_run(run)
{ }

QColor PolicyStripItem::intoImageColor()
{
    return QColor(0x2f, 0x6f, 0xd0);
}

QColor PolicyStripItem::ontoFrameColor()
{
    return QColor(0xe0, 0x7b, 0x20);
}

QRectF PolicyStripItem::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_size);
}

void PolicyStripItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const std::vector<PolicyRun::Frame> &frames = m_run->frames();
    if (frames.empty())
        return;
    const int count = int(frames.size());
    // The cells share what the gaps leave over, with room set aside for one pause. Ten frames in a
    // width of 200 get (200 - 8 - 18) / 10 = 17.4 each.
    const qreal cellWidth = (m_size.width() - kPauseGap - (count - 1) * kCellGap) / count;
    const QRectF cells(
        0, kBarsHeight + kBarsGap, m_size.width(), m_size.height() - kBarsHeight - kBarsGap);
    double largestZoom = 0;
    for (const PolicyRun::Frame &frame : frames)
        largestZoom = qMax(largestZoom, frame.zoom);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QFont font;
    font.setPointSizeF(7.5);
    font.setBold(true);
    painter->setFont(font);
    qreal left = 0;
    for (int i = 0; i < count; ++i) {
        const PolicyRun::Frame &frame = frames[size_t(i)];
        if (i > 0 && frame.afterPause && !frames[size_t(i) - 1].afterPause) {
            painter->setPen(QPen(QColor(0x9a, 0xa1, 0xad), 1, Qt::DotLine));
            // left is already past the ordinary cell gap, so the whole space runs from left - 2 to
            // left + 8, and its middle is left + 3.
            const qreal middle = left + (kPauseGap - kCellGap) / 2;
            painter->drawLine(QPointF(middle, 0), QPointF(middle, m_size.height()));
            left += kPauseGap;
        }
        // With a largest zoom of 2, a frame at zoom 1 gets a bar 6 high, standing on the same base
        // line as the full 12.
        const qreal barHeight = kBarsHeight * frame.zoom / largestZoom;
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0xc5, 0xcb, 0xd6));
        painter->drawRect(QRectF(left, kBarsHeight - barHeight, cellWidth, barHeight));

        const QRectF cell(left, cells.top(), cellWidth, cells.height());
        const int draws = frame.intoImage + frame.ontoFrame;
        // Zero means that the drawer painted without calling its draw function, or that the run
        // has not reached this frame yet.
        if (draws == 0) {
            painter->setBrush(QColor(0xee, 0xf0, 0xf4));
            painter->drawRoundedRect(cell, 2, 2);
            painter->setPen(QColor(0x9a, 0xa1, 0xad));
        } else {
            // A frame that did both shows both, the share of each as wide as its count.
            const qreal split = cell.width() * frame.intoImage / draws;
            painter->setBrush(intoImageColor());
            painter->drawRoundedRect(QRectF(cell.left(), cell.top(), split, cell.height()), 2, 2);
            painter->setBrush(ontoFrameColor());
            painter->drawRoundedRect(
                QRectF(cell.left() + split, cell.top(), cell.width() - split, cell.height()), 2, 2);
            painter->setPen(Qt::white);
        }
        painter->drawText(cell, Qt::AlignCenter, QString::number(draws));
        left += cellWidth + kCellGap;
    }
    painter->restore();
}

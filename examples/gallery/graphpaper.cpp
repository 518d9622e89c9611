// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "graphpaper.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Grid spacings, coarsest first, in the sheet's units.
constexpr qreal kSpacings[] = {50, 10, 1, 0.1};
// A grid shows once its lines lie this many device pixels apart.
constexpr qreal kFinestGridPixels = 5;
// Labels sit on the finest grid whose lines lie this many device pixels apart.
constexpr qreal kLabelGridPixels = 56;
// The trace is sampled this finely, in the sheet's units, at the deepest zoom.
constexpr qreal kFinestStep = 0.01;

// The trace's height at \a x: slow waves with ever finer wiggles on them, which only a deep zoom
// resolves.
qreal trace(qreal x)
{
    return 0.5 + 0.22 * std::sin(x * 0.021) + 0.1 * std::sin(x * 0.13 + 1)
        + 0.03 * std::sin(x * 1.7) + 0.002 * std::sin(x * 23.0) + 0.0005 * std::sin(x * 190.0);
}

void drawGrid(QPainter *painter, const QRectF &shown, const QSizeF &size, qreal scale)
{
    for (qreal spacing : kSpacings) {
        const qreal pixels = spacing * scale;
        if (pixels < kFinestGridPixels)
            break;
        // About one device pixel wide whatever the zoom, the coarser grids a little wider.
        const qreal width = qBound(0.6, pixels / 60, 2.0) / scale;
        const int shade = int(qBound(0.0, 200 + 40 * std::log10(50 / spacing), 236.0));
        painter->setPen(QPen(QColor(shade - 40, shade - 16, shade), width));
        const qreal firstX = std::ceil(shown.left() / spacing) * spacing;
        for (qreal x = firstX; x <= shown.right() && x <= size.width(); x += spacing)
            painter->drawLine(QPointF(x, 0), QPointF(x, size.height()));
        const qreal firstY = std::ceil(shown.top() / spacing) * spacing;
        for (qreal y = firstY; y <= shown.bottom() && y <= size.height(); y += spacing)
            painter->drawLine(QPointF(0, y), QPointF(size.width(), y));
    }
}

void drawTrace(QPainter *painter, const QRectF &shown, const QSizeF &size, qreal scale)
{
    // A sample every two device pixels or so, never finer than the trace's finest wiggle needs.
    const qreal step = qMax(kFinestStep, 2 / scale);
    const qreal from = qMax<qreal>(0, std::floor(shown.left() / step) * step - step);
    const qreal to = qMin(size.width(), shown.right() + step);
    QPainterPath path(QPointF(from, trace(from) * size.height()));
    for (qreal x = from + step; x <= to; x += step)
        path.lineTo(x, trace(x) * size.height());
    painter->setPen(
        QPen(QColor(0xc2, 0x3b, 0x5a), 1.6 / scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
}

void drawLabels(QPainter *painter, const QRectF &shown, const QSizeF &size, qreal scale)
{
    qreal spacing = 0;
    for (qreal candidate : kSpacings) {
        if (candidate * scale >= kLabelGridPixels)
            spacing = candidate;
    }
    if (spacing <= 0)
        return;
    // Text at a whole pixel size, scaled down to the sheet: fonts of a fraction of a pixel are
    // not what Qt lays out well.
    QFont font;
    font.setPixelSize(10);
    painter->setFont(font);
    painter->setPen(QColor(0x4a, 0x5b, 0x70));
    const qreal textScale = 1 / scale;
    const int decimals = spacing < 1 ? 1 : 0;
    // Labels reach right of and below their corner; those whose corner lies outside what shows
    // may still reach into it.
    const qreal margin = qMax(spacing, 120 / scale);
    const qreal firstX = std::ceil((shown.left() - margin) / spacing) * spacing;
    const qreal firstY = std::ceil((shown.top() - margin) / spacing) * spacing;
    for (qreal y = qMax<qreal>(firstY, 0); y <= shown.bottom() && y <= size.height();
         y += spacing) {
        for (qreal x = qMax<qreal>(firstX, 0); x <= shown.right() && x <= size.width();
             x += spacing) {
            painter->save();
            painter->translate(x, y);
            painter->scale(textScale, textScale);
            painter->drawText(QPointF(3, 12),
                QStringLiteral("%1, %2").arg(x, 0, 'f', decimals).arg(y, 0, 'f', decimals));
            painter->restore();
        }
    }
}

} // namespace

QPointF GraphPaper::tracePoint(qreal x) const
{
    return QPointF(x, trace(x) * m_size.height());
}

void GraphPaper::draw(QPainter *painter) const
{
    const QRectF sheet(QPointF(0, 0), m_size);
    // Only what shows: the painter's clip is the part being drawn (one tile or a few of them at a
    // deep zoom), the whole sheet otherwise.
    const QRectF shown = painter->hasClipping() ? painter->clipBoundingRect() & sheet : sheet;
    if (shown.isEmpty())
        return;
    const QTransform toDevice = painter->deviceTransform();
    const qreal scale = std::sqrt(std::abs(toDevice.determinant()));
    if (!(scale > 0) || !std::isfinite(scale))
        return;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QLinearGradient paper(sheet.topLeft(), sheet.bottomRight());
    paper.setColorAt(0, QColor(0xfb, 0xf8, 0xef));
    paper.setColorAt(1, QColor(0xee, 0xf3, 0xf8));
    painter->fillRect(shown, paper);
    drawGrid(painter, shown, m_size, scale);
    drawTrace(painter, shown, m_size, scale);
    drawLabels(painter, shown, m_size, scale);
    painter->restore();
}

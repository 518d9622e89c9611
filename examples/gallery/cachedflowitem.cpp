// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "cachedflowitem.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>

#include <cmath>

namespace {

constexpr int kStrokeCount = 3000;
constexpr int kStepsPerStroke = 12;
constexpr qreal kStepLength = 2.2;

// The direction of the flow at a point: a few overlapping waves, so that the strokes curl.
qreal flowAngle(qreal x, qreal y)
{
    return std::sin(x * 0.031) * 2.1 + std::cos(y * 0.043) * 1.7 + std::sin((x + y) * 0.017);
}

} // namespace

CachedFlowItem::CachedFlowItem(const QSizeF &size, CacheType cacheType, QGraphicsItem *parent)
    : QGraphicsItem(parent)
    , m_size(size)
    , m_drawer(
          std::make_unique<CachedDrawer>([this](DrawContext *context) { drawFlowField(context); }))
{
    // A fixed seed: every item, and every run, draws the same field.
    QRandomGenerator random(20240605);
    m_strokes.reserve(kStrokeCount);
    for (int i = 0; i < kStrokeCount; ++i) {
        QPointF point(random.bounded(size.width()), random.bounded(size.height()));
        QPainterPath path(point);
        for (int step = 0; step < kStepsPerStroke; ++step) {
            const qreal angle = flowAngle(point.x(), point.y());
            point += QPointF(std::cos(angle), std::sin(angle)) * kStepLength;
            path.lineTo(point);
        }
        const qreal hue
            = std::fmod(flowAngle(path.elementAt(0).x, path.elementAt(0).y) + 8, 1.6) / 1.6;
        m_strokes.push_back({path, QColor::fromHsvF(0.45 + hue * 0.5, 0.6, 1.0, 0.55)});
    }

    m_drawer->setCacheType(cacheType);
    // Under the deferred policy the drawer asks for one more paint once a zoom has settled, and
    // rebuilds its image at the final size during that paint.
    QObject::connect(
        m_drawer.get(), &CachedDrawer::paintNeeded, m_drawer.get(), [this] { update(); });
}

CachedFlowItem::~CachedFlowItem() = default;

double CachedFlowItem::lastPaintMilliseconds() const
{
    return m_lastPaintNanoseconds < 0 ? -1.0 : m_lastPaintNanoseconds / 1e6;
}

QRectF CachedFlowItem::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_size);
}

void CachedFlowItem::paint(
    QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    QElapsedTimer timer;
    timer.start();

    // One call: the drawer takes the painter's device transform (the view's zoom and the
    // screen's pixel ratio, so that the cached image lands one pixel on one device pixel), and
    // redraws when the tile's selection or hover state changes.
    m_drawer->paintItem(painter, boundingRect(), option, widget);

    m_lastPaintNanoseconds = timer.nsecsElapsed();
}

void CachedFlowItem::drawFlowField(DrawContext *context)
{
    ++m_drawCount;
    // Always the context's painter: while the drawer fills its image it points this field at
    // the image's painter.
    QPainter *painter = context->painter;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Strokes wander past the edges; without a cache nothing else would keep them inside the item.
    painter->setClipRect(QRectF(QPointF(0, 0), m_size));
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0x1b, 0x20, 0x2e));
    painter->drawRoundedRect(QRectF(QPointF(0, 0), m_size), 6, 6);
    painter->setBrush(Qt::NoBrush);
    for (const Stroke &stroke : m_strokes) {
        painter->setPen(QPen(stroke.color, 1.1, Qt::SolidLine, Qt::RoundCap));
        painter->drawPath(stroke.path);
    }
    painter->restore();
}

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "flowfield.h"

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

FlowField::FlowField(const QSizeF &size) : m_size(size)
{
    // A fixed seed: every field of one size, and every run, is the same.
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
}

void FlowField::draw(QPainter *painter) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Strokes wander past the edges; without a cache nothing else would keep them inside.
    painter->setClipRect(QRectF(QPointF(0, 0), m_size), Qt::IntersectClip);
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

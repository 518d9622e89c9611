// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/effects.h>

#include "common/painterguards_p.h"
#include "widgetsource_p.h"

#include <utility>

GraphicsEffectBackgroundColor::GraphicsEffectBackgroundColor(
    QColor backgroundColor, QObject *parent)
    : QGraphicsEffect(parent), m_backgroundColor(std::move(backgroundColor))
{ }

GraphicsEffectBackgroundColor::~GraphicsEffectBackgroundColor() = default;

QColor GraphicsEffectBackgroundColor::backgroundColor() const
{
    return m_backgroundColor;
}

// QColor is a small value, taken by value as the class's other colour functions give it.
void GraphicsEffectBackgroundColor::setBackgroundColor(
    QColor backgroundColor) // NOLINT(performance-unnecessary-value-param)
{
    if (m_backgroundColor == backgroundColor)
        return;
    m_backgroundColor = backgroundColor;
    Q_EMIT backgroundColorChanged(m_backgroundColor);
}

void GraphicsEffectBackgroundColor::draw(QPainter *painter)
{
    {
        const Easel::PainterStateGuard guard(painter);
        // The fill must not fade with the painter's opacity; only the colour's alpha counts.
        painter->setOpacity(1.0);
        painter->fillRect(sourceBoundingRect(Qt::LogicalCoordinates), m_backgroundColor);
    }
    Easel::drawUnderClip(
        painter, Easel::sourceWidget(this, m_sourceWidget, m_sourceKnown),
        [&] { drawSource(painter); }, Easel::QtDrawing::Allowed);
}

void GraphicsEffectBackgroundColor::sourceChanged(ChangeFlags flags)
{
    if (flags & (SourceAttached | SourceDetached))
        m_sourceKnown = false;
    QGraphicsEffect::sourceChanged(flags);
}

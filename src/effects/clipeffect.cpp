// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/effects.h>

#include "clipnarrowing_p.h"
#include "common/painterguards_p.h"
#include "parameterchange_p.h"
#include "widgetsource_p.h"

// Limits the drawing of a graphics item or widget to a rectangle: draw() narrows the painter's
// clip to the stored rectangle, then has the source painted under it.
GraphicsEffectClip::GraphicsEffectClip(QRectF clipRect, QObject *parent)
    : QGraphicsEffect(parent), m_clipRect(clipRect)
{ }

GraphicsEffectClip::~GraphicsEffectClip() = default;

QRectF GraphicsEffectClip::clipRect() const
{
    return m_clipRect;
}

void GraphicsEffectClip::setClipRect(QRectF clipRect)
{
    if (!Easel::parameterChanges(m_clipRect, clipRect))
        return;
    m_clipRect = clipRect;
    // Emitted after the store, so a slot that calls clipRect() reads the new value.
    Q_EMIT clipRectChanged(m_clipRect);
}

void GraphicsEffectClip::draw(QPainter *painter)
{
    const Easel::PainterStateGuard guard(painter);
    // Taken in the painter's logical coordinates; a host clip spanning x 0 to 50 and a rectangle
    // spanning 20 to 80 leave 20 to 50.
    painter->setClipRect(m_clipRect, Easel::narrowingClipOperation(painter));
    Easel::drawUnderClip(
        painter, Easel::sourceWidget(this, m_sourceWidget, m_sourceKnown),
        [&] { drawSource(painter); }, Easel::QtDrawing::Refused);
}

void GraphicsEffectClip::sourceChanged(ChangeFlags flags)
{
    // Only a change of source resets this; a new bounding rectangle alone does not.
    if (flags & (SourceAttached | SourceDetached))
        m_sourceKnown = false;
    QGraphicsEffect::sourceChanged(flags);
}

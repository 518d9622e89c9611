// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/cacheddrawer.h>
#include <easel/geometry.h>

#include "common/imagelimits_p.h"

using Easel::truncateToInt;

DrawContext::DrawContext(QPainter *painter, const QRectF &rect, const QTransform &transform)
    : painter(painter), rect(rect), transform(transform)
{ }

QSize DrawContext::boundSize()
{
    const int height = truncateToInt(rect.height());
    const int width = truncateToInt(rect.width());
    return QSize(width, height);
}

QSize DrawContext::cacheSize()
{
    const QSizeF scale = ExtractScale(transform);
    const int height = truncateToInt(rect.height() * scale.height() + 0.5);
    const int width = truncateToInt(rect.width() * scale.width() + 0.5);
    return QSize(width, height);
}

QTransform DrawContext::painterTransform()
{
    const QSizeF scale = ExtractScale(transform);
    return QTransform::fromScale(scale.width(), scale.height());
}

DrawContextSVG::DrawContextSVG(
    QPainter *painter, const QRectF &rect, const QTransform &transform, int userValue)
    : DrawContext(painter, rect, transform), userValue(userValue)
{ }

DrawContextText::DrawContextText(QPainter *painter, const QRectF &rect, const QTransform &transform,
    const QStyleOptionGraphicsItem *option, QWidget *widget)
    : DrawContext(painter, rect, transform), option(option), widget(widget)
{ }

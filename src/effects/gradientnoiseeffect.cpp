// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/effects.h>

#include "common/imagelimits_p.h"
#include "noisegenerator_p.h"
#include "painterguards_p.h"

#include <QImage>

GraphicsEffectGradientNoise::GraphicsEffectGradientNoise(QObject *parent)
    : QGraphicsEffect(parent), m_noise(std::make_unique<NoiseGenerator>())
{ }

GraphicsEffectGradientNoise::~GraphicsEffectGradientNoise() = default;

void GraphicsEffectGradientNoise::draw(QPainter *painter)
{
    const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
    const double opacity = painter->opacity();

    // The image's pixel (x, y) holds the source at logical (x, y), whatever the position of the
    // source's bounding rectangle.
    const QSize size(Easel::truncateToInt(source.width()), Easel::truncateToInt(source.height()));
    if (size.width() <= 0 || size.height() <= 0)
        return; // an empty image: nothing to draw
    if (!Easel::fitsImage(size)) {
        // Too large for an offscreen image (Qt would fail and warn): show the source without
        // its noise rather than not at all.
        drawSource(painter);
        return;
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return;
    image.fill(Qt::transparent);
    {
        QPainter imagePainter(&image);
        imagePainter.setOpacity(opacity);
        drawSource(&imagePainter);
    }

    m_noise->setLevel(NoiseGenerator::levelForOpacity(opacity));
    m_noise->apply(image);

    const Easel::PainterStateGuard guard(painter);
    // The opacity is in the image already.
    painter->setOpacity(1.0);
    painter->drawImage(QPointF(0, 0), image, QRectF(0, 0, -1, -1), Qt::AutoColor);
}

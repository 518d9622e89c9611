// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT
#include "shadowmodel.h"

#include <QPainter>

// Builds the expected shadow through two images of one size: the source stretched and shifted,
// then its blurred alpha filled with the colour. Each painter ends with its block, before its
// image is read or returned.
QT_BEGIN_NAMESPACE
// Qt's Widgets module exports its blur without declaring it in a public header.
void qt_blurImage(
    QPainter *p, QImage &blurImage, qreal radius, bool quality, bool alphaOnly, int transposed = 0);
QT_END_NAMESPACE

QImage plainShadow(const QPixmap &source, double distance, double blurRadius, const QColor &colour)
{
    // The casts cut fractions: a 20 x 10 source at distance 4 gives 28 x 18.
    const QSize size(
        int((distance + distance) + source.width()), int((distance + distance) + source.height()));
    QImage silhouette(size, QImage::Format_ARGB32_Premultiplied);
    silhouette.fill(0);
    {
        QPainter painter(&silhouette);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // At distance 4 the shift leaves the last four columns and rows transparent.
        painter.drawPixmap(QPointF(-distance, -distance),
            source.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
    QImage blurred(size, QImage::Format_ARGB32_Premultiplied);
    blurred.fill(0);
    {
        QPainter painter(&blurred);
        qt_blurImage(&painter, silhouette, blurRadius, false, true, 0);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(blurred.rect(), colour);
    }
    return blurred;
}

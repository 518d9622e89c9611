// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_EFFECTS_SHADOW_QTBLUR_P_H
#define EASEL_EFFECTS_SHADOW_QTBLUR_P_H

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QImage;
class QPainter;

// Qt's Widgets module exports its blur without declaring it in a public header. It blurs
// \a blurImage (which it may replace by a smaller copy) and paints the result onto \a p.
void qt_blurImage(
    QPainter *p, QImage &blurImage, qreal radius, bool quality, bool alphaOnly, int transposed = 0);
QT_END_NAMESPACE

#endif // EASEL_EFFECTS_SHADOW_QTBLUR_P_H

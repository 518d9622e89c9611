// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT
#ifndef EASEL_TESTS_SHADOWMODEL_H
#define EASEL_TESTS_SHADOWMODEL_H

#include <QColor>
#include <QImage>
#include <QPixmap>

/*
 * The oracle of the shadow's pixel work: the shadow of a source image made step by step, plainly,
 * with Qt's own calls, as the effect defines it. The source image stretched by the distance on
 * every side into a shadow image, blurred by Qt's blur, coloured. The library's pixel work (the
 * coverage read from the source through the stretch's index maps, halved, blurred and scaled back
 * up one byte a pixel, work memory shared between draws, the table-driven colour fill) and Qt's
 * steps as the library takes them must both give these bytes.
 */
QImage plainShadow(const QPixmap &source, double distance, double blurRadius, const QColor &colour);

#endif // EASEL_TESTS_SHADOWMODEL_H

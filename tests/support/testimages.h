// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT
#ifndef EASEL_TESTS_TESTIMAGES_H
#define EASEL_TESTS_TESTIMAGES_H

#include <QImage>
#include <QString>

// The first pixel in which two images differ, and how many do, for a readable failure message;
// empty when they are equal.
QString firstDifference(const QImage &actual, const QImage &expected);

// Compares two images and names the first pixel that differs, for checks whose failure must be
// located; QCOMPARE serves where an image must only equal another whole (a blank one, a repeat).
#define COMPARE_IMAGES(actual, expected)                                                           \
    do {                                                                                           \
        const QString difference = firstDifference(actual, expected);                              \
        QVERIFY2(difference.isEmpty(), qPrintable(difference));                                    \
    } while (false)

// Every alpha against every colour value, colours above their alpha included, plus random rows:
// a Format_ARGB32_Premultiplied image of 256 x 512 pixels, the same for the same seed.
QImage everyPixelKind(quint32 seed);

// Opaque pixels of every colour with, here and there, a translucent or transparent one: a
// Format_ARGB32_Premultiplied image of 1021 x 97 pixels, the same for the same seed.
QImage mostlyOpaqueImage(quint32 seed);

#endif // EASEL_TESTS_TESTIMAGES_H

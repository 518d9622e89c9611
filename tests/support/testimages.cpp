// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT
#include "testimages.h"

#include <QRandomGenerator>

QString firstDifference(const QImage &actual, const QImage &expected)
{
    // The loops take their bounds from actual alone, so equal sizes keep each pixel() call inside
    // expected too.
    if (actual.size() != expected.size())
        return QStringLiteral("sizes differ");
    QString first;
    int differing = 0;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            if (actual.pixel(x, y) == expected.pixel(x, y))
                continue;
            // Every mismatch is counted, but only the first in row order is formatted; eight
            // zero-padded hex digits show opaque red as ffff0000.
            if (differing++ == 0)
                first = QStringLiteral("at (%1, %2): %3, expected %4")
                            .arg(x)
                            .arg(y)
                            .arg(actual.pixel(x, y), 8, 16, QLatin1Char('0'))
                            .arg(expected.pixel(x, y), 8, 16, QLatin1Char('0'));
        }
    }
    return differing == 0 ? QString()
                          : QStringLiteral("%1 (%2 pixels differ)").arg(first).arg(differing);
}

QImage everyPixelKind(quint32 seed)
{
    QImage image(256, 512, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < 256; ++x) {
            // In the upper half the row number is the alpha: at x = 200, y = 10, red is 200 and
            // green 55, both above alpha 10. The lower half is random in all four channels.
            line[x] = y < 256 ? qRgba(x, 255 - x, int(random.bounded(256)), y) : random.generate();
        }
    }
    return image;
}

QImage mostlyOpaqueImage(quint32 seed)
{
    QImage image(1021, 97, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const quint32 roll = random.bounded(200);
            const QRgb colour = random.generate();
            // Roll 0 clears the alpha but keeps the colour bits (80123456 becomes 00123456), roll
            // 1 keeps the random alpha, and the other 198 force it to ff.
            line[x] = roll == 0 ? colour & 0x00ffffffu : roll == 1 ? colour : colour | 0xff000000u;
        }
    }
    return image;
}

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// A minimal application of the installed library: it must compile against the installed headers
// alone, link against the installed library and produce the expected numbers.
#include <easel/geometry.h>
#include <easel/mouseguard.h>

#include <QCoreApplication>

#include <cmath>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    GraphicsViewportMouseGuard guard(&app);

    const QSizeF scale = ExtractScale(QTransform::fromScale(2.0, 3.0) * QTransform().rotate(30.0));
    const double rotation = ExtractRotation(QTransform().rotate(30.0));
    if (std::abs(scale.width() - 2.0) > 1e-9 || std::abs(scale.height() - 3.0) > 1e-9
        || std::abs(rotation - 30.0) > 1e-9) {
        std::fprintf(stderr, "unexpected results from the installed library\n");
        return 1;
    }
    // The package tests read which Qt the program got from this line.
    std::printf("installed Easel works with Qt %d: rotation %g, scale %g x %g\n", EASEL_QT_MAJOR,
        rotation, scale.width(), scale.height());
    return 0;
}

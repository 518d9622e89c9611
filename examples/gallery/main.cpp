// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// The Easel gallery: one tile per drawing service of the library, live, with controls to play
// with them. With --screenshot it renders itself into a PNG instead and exits, which needs no
// display (QT_QPA_PLATFORM=offscreen).
#include "galleryhooks.h"
#include "gallerywindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QPixmap>

#include <cstdio>

namespace {

// A fixed size, so that every screenshot lays the tiles out the same way.
const QSize kWindowSize(1400, 900);

bool writeFile(const QString &fileName, const QByteArray &contents)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(contents) == contents.size();
}

void complain(const QString &message)
{
    std::fprintf(stderr, "easel-gallery: %s\n", qPrintable(message));
}

int takeScreenshot(GalleryWindow &window, const QString &imageFile, const QString &tilesFile)
{
    window.setFixedSize(kWindowSize);
    window.show();
    // Let the layouts settle and every item paint once before grabbing.
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
    const QPixmap shot = window.grab();
    if (!shot.save(imageFile, "PNG")) {
        complain(QCoreApplication::translate("main", "cannot write %1").arg(imageFile));
        return 1;
    }
    if (!tilesFile.isEmpty()
        && !writeFile(
            tilesFile, GalleryHooks::tileGeometry(window, shot.devicePixelRatio()).toJson())) {
        complain(QCoreApplication::translate("main", "cannot write %1").arg(tilesFile));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("easel-gallery"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("main",
        "Shows every drawing service of the Easel library at work: the five graphics effects, "
        "the cached drawer under each policy, the transform geometry and the mouse guard."));
    parser.addHelpOption();
    const QCommandLineOption screenshot(QStringList {QStringLiteral("screenshot")},
        QCoreApplication::translate("main", "Render the window into <file> (PNG) and exit."),
        QStringLiteral("file"));
    const QCommandLineOption tiles(QStringList {QStringLiteral("tiles")},
        QCoreApplication::translate("main",
            "With --screenshot, also write each tile's name and content rectangle, in the "
            "screenshot's pixels, to <file> (JSON)."),
        QStringLiteral("file"));
    const QCommandLineOption servicesOff(QStringList {QStringLiteral("effects-off")},
        QCoreApplication::translate("main",
            "Show every tile with its service off: effects disabled, drawers uncached, the "
            "frame untransformed, no mouse guard."));
    parser.addOption(screenshot);
    parser.addOption(tiles);
    parser.addOption(servicesOff);
    parser.process(app);

    GalleryOptions options;
    options.servicesOff = parser.isSet(servicesOff);
    options.stillFrame = parser.isSet(screenshot);
    GalleryWindow window;
    GalleryHooks::apply(window, options);

    if (options.stillFrame)
        return takeScreenshot(window, parser.value(screenshot), parser.value(tiles));

    window.resize(kWindowSize);
    window.show();
    return app.exec();
}

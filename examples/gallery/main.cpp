// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// The Easel gallery: one tile per drawing service of the library, live, with controls to play
// with them. With --screenshot it acts out what each tile measures, renders itself into a PNG
// and exits; that needs no display.
#include "gallerywindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

// Long enough for the slowest machine (a sanitized build) to act out the still frame.
constexpr int kStillFrameTimeoutMilliseconds = 60000;

void complain(const QString &message)
{
    std::fprintf(stderr, "easel-gallery: %s\n", qPrintable(message));
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
bool asksForScreenshot(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0
            || std::strncmp(argv[i], "--screenshot=", 13) == 0)
            return true;
    }
    return false;
}
#endif

// A screenshot needs no window system, but Qt aborts when the platform it picks by default
// cannot reach a display; without one, and unless the caller chose a platform, render
// offscreen. This has to happen before the application object is made.
void renderOffscreenWithoutDisplay(int argc, char **argv)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    if (asksForScreenshot(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
        && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
#else
    Q_UNUSED(argc)
    Q_UNUSED(argv)
#endif
}

int takeScreenshot(QApplication &app, GalleryWindow &window, const QString &imageFile)
{
    int result = 1;
    QObject::connect(&window, &GalleryWindow::stillFrameReady, &app, [&] {
        if (window.grab().save(imageFile, "PNG"))
            result = 0;
        else
            complain(QCoreApplication::translate("main", "cannot write %1").arg(imageFile));
        app.quit();
    });
    QTimer::singleShot(kStillFrameTimeoutMilliseconds, &app, [&] {
        complain(QCoreApplication::translate("main", "the still frame never got ready"));
        app.quit();
    });
    // A fixed size, so that every screenshot lays the tiles out the same way.
    window.setFixedSize(window.sizeHint());
    window.show();
    app.exec();
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    renderOffscreenWithoutDisplay(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("easel-gallery"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("main",
        "Shows every drawing service of the Easel library at work: the five graphics effects, "
        "the cached drawer under each policy and at deep zoom, the transform geometry and the "
        "mouse guard."));
    parser.addHelpOption();
    const QCommandLineOption screenshot(QStringList {QStringLiteral("screenshot")},
        QCoreApplication::translate("main",
            "Act out what each tile measures, render the window into <file> (PNG) and exit. "
            "Without a display this renders offscreen."),
        QStringLiteral("file"));
    const QCommandLineOption servicesOff(QStringList {QStringLiteral("effects-off")},
        QCoreApplication::translate("main",
            "Show every tile with its service off: effects disabled, drawers uncached, the "
            "frame untransformed, no mouse guard."));
    parser.addOption(screenshot);
    parser.addOption(servicesOff);
    parser.process(app);

    GalleryOptions options;
    options.servicesOff = parser.isSet(servicesOff);
    options.stillFrame = parser.isSet(screenshot);
    GalleryWindow window(options);
    if (options.stillFrame)
        return takeScreenshot(app, window, parser.value(screenshot));

    window.resize(window.sizeHint());
    window.show();
    return app.exec();
}

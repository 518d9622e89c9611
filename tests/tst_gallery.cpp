// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// Builds the gallery's window as a user sees it, once with every service on and once with every
// service off, and checks each tile of the two pictures; then runs the gallery program as a user
// would for a screenshot.
#include "gallerywindow.h"

#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <utility>

namespace {

struct Screenshot
{
    QImage image;
    QHash<QString, TilePlacement> tiles;
};

// Every service of the library must have its tile.
const QStringList kExpectedTiles = {
    QStringLiteral("GraphicsEffectBackgroundColor"),
    QStringLiteral("GraphicsEffectClip"),
    QStringLiteral("GraphicsEffectClipPathRotated"),
    QStringLiteral("GraphicsEffectGradientNoise"),
    QStringLiteral("GraphicsEffectShadow"),
    QStringLiteral("CachedDrawer NoCache"),
    QStringLiteral("CachedDrawer ImmediateCache"),
    QStringLiteral("CachedDrawer StaticCache"),
    QStringLiteral("CachedDrawer AdaptiveCache"),
    QStringLiteral("CachedDrawer DeferredCache"),
    QStringLiteral("CachedDrawer deep zoom"),
    QStringLiteral("Transform geometry"),
    QStringLiteral("GraphicsViewportMouseGuard"),
};

// Two ways of painting the same thing (through a cache or not) may differ by this much in a
// channel where antialiasing and rounding meet.
constexpr int kRoundingTolerance = 24;
// The faintest change an effect makes that still counts: the noise at half opacity moves a
// channel by up to 15.
constexpr int kEffectTolerance = 4;

// Long enough for a sanitized build to act out the still frame.
constexpr int kStillFrameTimeoutMilliseconds = 60000;

bool differ(QRgb a, QRgb b, int tolerance = kRoundingTolerance)
{
    return std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance
        || std::abs(qBlue(a) - qBlue(b)) > tolerance;
}

// The share of the pixels of \a rect for which \a differs holds.
template<typename Predicate> double shareOfPixels(const QRect &rect, Predicate differs)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (differs(x, y))
                ++count;
        }
    }
    return rect.isEmpty() ? 0.0 : double(count) / (rect.width() * rect.height());
}

// The window built from \a options at the size it asks for, pictured once its still frame is
// ready; a null image if it never gets ready.
Screenshot shoot(const GalleryOptions &options)
{
    GalleryWindow window(options);
    QSignalSpy ready(&window, &GalleryWindow::stillFrameReady);
    window.setFixedSize(window.sizeHint());
    window.show();
    Screenshot shot;
    if (!ready.wait(kStillFrameTimeoutMilliseconds))
        return shot;
    const QPixmap picture = window.grab();
    shot.image = picture.toImage().convertToFormat(QImage::Format_RGB32);
    const QVector<TilePlacement> placements = window.tilePlacements(picture.devicePixelRatio());
    for (const TilePlacement &placement : placements)
        shot.tiles.insert(placement.name, placement);
    return shot;
}

} // namespace

class TestGallery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void showsEveryService();
    void tileRendersSomething_data();
    void tileRendersSomething();
    void tileShowsItsService_data();
    void tileShowsItsService();
    void policyFiguresTellPoliciesApart();
    void wheelZoomsTheDeepZoomTileOnly();
    void screenshotWithoutDisplay();

private:
    void addTileRows();

    Screenshot m_on;
    Screenshot m_off;
};

void TestGallery::initTestCase()
{
    GalleryOptions on;
    on.stillFrame = true;
    GalleryOptions off = on;
    off.servicesOff = true;
    m_on = shoot(on);
    m_off = shoot(off);
    QVERIFY(!m_on.image.isNull());
    QVERIFY(!m_off.image.isNull());
    QCOMPARE(m_off.image.size(), m_on.image.size());
}

void TestGallery::showsEveryService()
{
    QStringList names = m_on.tiles.keys();
    names.sort();
    QStringList expected = kExpectedTiles;
    expected.sort();
    QCOMPARE(names, expected);
    const QRect window = m_on.image.rect();
    for (const TilePlacement &tile : std::as_const(m_on.tiles)) {
        // The same layout either way, or comparing the two pictures would mean nothing.
        const TilePlacement &off = m_off.tiles[tile.name];
        QCOMPARE(off.content, tile.content);
        QCOMPARE(off.figure, tile.figure);
        QVERIFY2(window.contains(tile.content) && window.contains(tile.figure | tile.content),
            qPrintable(tile.name + QStringLiteral(" leaves the window")));
    }
}

void TestGallery::addTileRows()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : kExpectedTiles)
        QTest::newRow(qPrintable(name)) << name;
}

void TestGallery::tileRendersSomething_data()
{
    addTileRows();
}

void TestGallery::tileRendersSomething()
{
    QFETCH(QString, name);
    const QRect rect = m_on.tiles.value(name).content;
    QVERIFY(!rect.isEmpty());
    const QRgb card = Tile::cardColor().rgb();
    const double share
        = shareOfPixels(rect, [&](int x, int y) { return differ(m_on.image.pixel(x, y), card); });
    QVERIFY2(share > 0.05, qPrintable(QStringLiteral("only %1 of the tile is painted").arg(share)));
}

void TestGallery::tileShowsItsService_data()
{
    addTileRows();
}

void TestGallery::tileShowsItsService()
{
    QFETCH(QString, name);
    const TilePlacement tile = m_on.tiles.value(name);
    const auto shareDiffering = [&](int tolerance) {
        return shareOfPixels(tile.content, [&](int x, int y) {
            return differ(m_on.image.pixel(x, y), m_off.image.pixel(x, y), tolerance);
        });
    };

    switch (tile.kind) {
    case Tile::Kind::Cache:
    case Tile::Kind::DeepZoom: {
        // A drawer that caches must show what drawing directly shows: its images land one pixel
        // on one device pixel, and tiles meet without a seam.
        const double share = shareDiffering(kRoundingTolerance);
        QVERIFY2(share < 0.002,
            qPrintable(
                QStringLiteral("%1 of the cached tile differs from direct drawing").arg(share)));
        break;
    }
    case Tile::Kind::Effect:
    case Tile::Kind::Geometry:
    // The still frame drags out of the window: the pad shows whether the view kept the grab.
    case Tile::Kind::Guard: {
        const double share = shareDiffering(kEffectTolerance);
        QVERIFY2(share > 0.01,
            qPrintable(QStringLiteral("the tile looks the same without its service (%1 differs)")
                           .arg(share)));
        break;
    }
    }
}

// Under each policy the figure counts the draw calls of the same zoom: five policies make five
// different figures, and with every drawer uncached the five are one and the same.
void TestGallery::policyFiguresTellPoliciesApart()
{
    const auto cacheFigures = [](const Screenshot &shot) {
        QVector<QImage> figures;
        for (const QString &name : kExpectedTiles) {
            const TilePlacement tile = shot.tiles.value(name);
            if (tile.kind == Tile::Kind::Cache)
                figures.append(shot.image.copy(tile.figure));
        }
        return figures;
    };
    const QVector<QImage> on = cacheFigures(m_on);
    const QVector<QImage> off = cacheFigures(m_off);
    QCOMPARE(on.size(), 5);
    QCOMPARE(off.size(), on.size());
    for (int i = 0; i < on.size(); ++i) {
        QVERIFY(!on[i].isNull());
        QCOMPARE(off[i], off[0]);
        for (int j = 0; j < i; ++j)
            QVERIFY2(on[i] != on[j],
                qPrintable(QStringLiteral("policies %1 and %2 look alike").arg(j).arg(i)));
    }
}

// The wheel over the deep zoom tile zooms into its sheet; the rest of the view stays as it was.
void TestGallery::wheelZoomsTheDeepZoomTileOnly()
{
    GalleryWindow window;
    window.setFixedSize(window.sizeHint());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QHash<QString, TilePlacement> tiles;
    const QVector<TilePlacement> placements = window.tilePlacements();
    for (const TilePlacement &placement : placements)
        tiles.insert(placement.name, placement);
    const QRect deepZoom = tiles.value(QStringLiteral("CachedDrawer deep zoom")).content;
    const QRect still = tiles.value(QStringLiteral("GraphicsEffectBackgroundColor")).content;
    QVERIFY(!deepZoom.isEmpty());
    QWidget *viewport = window.childAt(deepZoom.center());
    QVERIFY(viewport);

    const QImage before = window.grab().toImage();
    const QPoint at = viewport->mapFrom(&window, deepZoom.center());
    QWheelEvent wheel(QPointF(at), QPointF(viewport->mapToGlobal(at)), QPoint(), QPoint(0, 4 * 120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    const QImage after = window.grab().toImage();

    QVERIFY(before.copy(deepZoom) != after.copy(deepZoom));
    QCOMPARE(after.copy(still), before.copy(still));
}

// A newcomer's first screenshot runs where there is no display and no platform chosen: the
// program must pick one that needs no display instead of aborting.
void TestGallery::screenshotWithoutDisplay()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString imageFile = directory.filePath(QStringLiteral("gallery.png"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name : {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("DISPLAY"),
             QStringLiteral("WAYLAND_DISPLAY")})
        environment.remove(name);

    QProcess gallery;
    gallery.setProcessEnvironment(environment);
    gallery.setProcessChannelMode(QProcess::ForwardedChannels);
    gallery.start(QString::fromUtf8(EASEL_GALLERY_EXECUTABLE),
        QStringList {QStringLiteral("--screenshot"), imageFile});
    QVERIFY(gallery.waitForFinished(kStillFrameTimeoutMilliseconds + 10000));
    QCOMPARE(gallery.exitStatus(), QProcess::NormalExit);
    QCOMPARE(gallery.exitCode(), 0);
    QCOMPARE(QImage(imageFile).size(), m_on.image.size());
}

QTEST_MAIN(TestGallery)
#include "tst_gallery.moc"

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// Runs the gallery as a user would, once with every service on and once with every service off,
// and checks each tile of the two screenshots.
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <utility>

namespace {

struct Screenshot
{
    QImage image;
    QColor cardColor;
    QHash<QString, QRect> contentRects;
    QHash<QString, QString> kinds;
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
    QStringLiteral("Transform geometry"),
    QStringLiteral("GraphicsViewportMouseGuard"),
};

// Two ways of painting the same thing (through a cache or not) may differ by this much in a
// channel where antialiasing and rounding meet.
constexpr int kRoundingTolerance = 24;
// The faintest change an effect makes that still counts: the noise at half opacity moves a
// channel by up to 15.
constexpr int kEffectTolerance = 4;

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

private:
    Screenshot render(const QStringList &extraArguments);
    void addTileRows();

    QTemporaryDir m_directory;
    Screenshot m_on;
    Screenshot m_off;
};

Screenshot TestGallery::render(const QStringList &extraArguments)
{
    const QString name = extraArguments.isEmpty() ? QStringLiteral("on") : QStringLiteral("off");
    const QString imageFile = m_directory.filePath(name + QStringLiteral(".png"));
    const QString tilesFile = m_directory.filePath(name + QStringLiteral(".json"));

    QProcess gallery;
    gallery.setProcessChannelMode(QProcess::ForwardedChannels);
    gallery.start(QString::fromUtf8(EASEL_GALLERY_EXECUTABLE),
        QStringList {
            QStringLiteral("--screenshot"), imageFile, QStringLiteral("--tiles"), tilesFile}
            + extraArguments);
    Screenshot shot;
    if (!gallery.waitForFinished(60000) || gallery.exitStatus() != QProcess::NormalExit
        || gallery.exitCode() != 0) {
        qWarning("the gallery failed: exit code %d", gallery.exitCode());
        return shot;
    }

    shot.image = QImage(imageFile).convertToFormat(QImage::Format_RGB32);
    QFile tiles(tilesFile);
    if (!tiles.open(QIODevice::ReadOnly))
        return shot;
    const QJsonObject root = QJsonDocument::fromJson(tiles.readAll()).object();
    shot.cardColor = QColor(root.value(QStringLiteral("cardColor")).toString());
    const QJsonArray entries = root.value(QStringLiteral("tiles")).toArray();
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        const QString tileName = entry.value(QStringLiteral("name")).toString();
        shot.contentRects.insert(tileName,
            QRect(entry.value(QStringLiteral("x")).toInt(),
                entry.value(QStringLiteral("y")).toInt(),
                entry.value(QStringLiteral("width")).toInt(),
                entry.value(QStringLiteral("height")).toInt()));
        shot.kinds.insert(tileName, entry.value(QStringLiteral("kind")).toString());
    }
    return shot;
}

void TestGallery::initTestCase()
{
    QVERIFY(m_directory.isValid());
    m_on = render({});
    m_off = render({QStringLiteral("--effects-off")});
    QVERIFY(!m_on.image.isNull());
    QVERIFY(!m_off.image.isNull());
    QCOMPARE(m_on.image.size(), QSize(1400, 900));
    QCOMPARE(m_off.image.size(), m_on.image.size());
}

void TestGallery::showsEveryService()
{
    QStringList names = m_on.contentRects.keys();
    names.sort();
    QStringList expected = kExpectedTiles;
    expected.sort();
    QCOMPARE(names, expected);
    // The same layout either way, or comparing the two pictures would mean nothing.
    QCOMPARE(m_off.contentRects, m_on.contentRects);
    const QRect window = m_on.image.rect();
    for (const QRect &rect : std::as_const(m_on.contentRects))
        QVERIFY2(window.contains(rect), qPrintable(QStringLiteral("a tile leaves the window")));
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
    const QRect rect = m_on.contentRects.value(name);
    QVERIFY(!rect.isEmpty());
    const QRgb card = m_on.cardColor.rgb();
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
    const QRect rect = m_on.contentRects.value(name);
    const QString kind = m_on.kinds.value(name);
    const auto shareDiffering = [&](int tolerance) {
        return shareOfPixels(rect, [&](int x, int y) {
            return differ(m_on.image.pixel(x, y), m_off.image.pixel(x, y), tolerance);
        });
    };

    if (kind == QStringLiteral("cache")) {
        // A drawer that caches must show what drawing directly shows: its image lands one pixel
        // on one device pixel.
        const double share = shareDiffering(kRoundingTolerance);
        QVERIFY2(share < 0.002,
            qPrintable(
                QStringLiteral("%1 of the cached tile differs from direct drawing").arg(share)));
    } else if (kind == QStringLiteral("guard")) {
        // The guard changes how the mouse is delivered, not how anything looks.
        QCOMPARE(shareDiffering(0), 0.0);
    } else {
        const double share = shareDiffering(kEffectTolerance);
        QVERIFY2(share > 0.01,
            qPrintable(QStringLiteral("the tile looks the same without its service (%1 differs)")
                           .arg(share)));
    }
}

QTEST_GUILESS_MAIN(TestGallery)
#include "tst_gallery.moc"

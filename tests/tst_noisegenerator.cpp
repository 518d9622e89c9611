// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// The noise generator on its own: its steps, its tables, and its application to images, held
// against the plain model of the formula.
#include "effects/noisegenerator_p.h"
#include "noisemodel.h"
#include "testimages.h"

#include <QImage>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include <vector>

using Easel::NoiseGenerator;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

QImage premultipliedRow(const QVector<QRgb> &pixels)
{
    QImage image(pixels.size(), 1, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < pixels.size(); ++x)
        reinterpret_cast<QRgb *>(image.scanLine(0))[x] = pixels[x];
    return image;
}

} // namespace

class TestNoiseGenerator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void generatorFirstStep();
    void generatorTables_data();
    void generatorTables();
    void generatorRangeGuards();
    void setLevelForBuiltLevelKeepsState();
    void levelForOpacity_data();
    void levelForOpacity();
    void applyWorkedExample();
    void applySkipsTransparentPixels();
    void applyMatchesModel_data();
    void applyMatchesModel();
    void applyFastPathMatchesReference_data();
    void applyFastPathMatchesReference();
    void applyLeavesOtherFormatsAlone();
    void applyMappedOnePixelPerLogicalMatchesApply_data();
    void applyMappedOnePixelPerLogicalMatchesApply();
    void applyMappedMatchesModel_data();
    void applyMappedMatchesModel();
};

void TestNoiseGenerator::generatorFirstStep()
{
    NoiseGenerator generator;
    generator.reseed();
    QCOMPARE(generator.state(), NoiseGenerator::kSeed);
    // Over the whole non-negative range the step returns t itself.
    QCOMPARE(generator.random(0, INT_MAX), 1552375530);
    QCOMPARE(generator.state(), 1552410597);

    // The start position of an application.
    generator.reseed();
    QCOMPARE(generator.random(0, NoiseGenerator::kTableSize - 3), 696);

    // A state with the sign bit set, checked against the independent model.
    NoiseModel model(0);
    generator.reseed();
    model.state = 1231434;
    for (int i = 0; i < 1000; ++i)
        QCOMPARE(generator.random(-7, 1000), model.next(-7, 1000));
}

void TestNoiseGenerator::generatorTables_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QVector<int>>("beginning");

    QTest::newRow("level 10") << 10 << QVector<int> {-3, 5, 1, 3, 4, -1};
    QTest::newRow("level 4") << 4 << QVector<int> {-2, 1, -2, -1, -1, 0};
    QTest::newRow("level 17, odd") << 17 << QVector<int>();
    QTest::newRow("level 30") << 30 << QVector<int>();
    QTest::newRow("level 100") << 100 << QVector<int>();
    QTest::newRow("level 0") << 0 << QVector<int>();
}

void TestNoiseGenerator::generatorTables()
{
    QFETCH(int, level);
    QFETCH(QVector<int>, beginning);

    NoiseGenerator generator;
    QCOMPARE(generator.level(), 10);
    generator.setLevel(level);
    QCOMPARE(generator.level(), level);
    const std::vector<std::int32_t> &table = generator.table();
    QCOMPARE(int(table.size()), 768);
    for (int i = 0; i < beginning.size(); ++i)
        QCOMPARE(table[i], beginning[i]);
    const auto [low, high] = std::minmax_element(table.begin(), table.end());
    QCOMPARE(*low, -(level / 2));
    QCOMPARE(*high, level - level / 2);
    const std::vector<int> model = NoiseModel(level).table;
    QVERIFY(std::equal(table.begin(), table.end(), model.begin(), model.end()));
}

void TestNoiseGenerator::generatorRangeGuards()
{
    NoiseGenerator generator;
    for (int i = 0; i < 100; ++i) {
        const int full = generator.random(INT_MIN, INT_MAX);
        Q_UNUSED(full)
        QCOMPARE(generator.random(5, 5), 5);
        QCOMPARE(generator.random(5, 4), 5);
        const int wide = generator.random(-2, INT_MAX);
        QVERIFY(wide >= -2);
    }
    // Extreme levels build a table without overflow.
    generator.setLevel(INT_MAX);
    QVERIFY(generator.table().front() >= -(INT_MAX / 2));
    generator.setLevel(-5);
    QCOMPARE(generator.table().front(), 2);
}

void TestNoiseGenerator::setLevelForBuiltLevelKeepsState()
{
    NoiseGenerator generator;
    generator.setLevel(4);
    const std::int32_t state = generator.state();
    const std::vector<std::int32_t> table = generator.table();
    generator.setLevel(4);
    QCOMPARE(generator.state(), state);
    QVERIFY(generator.table() == table);
    generator.setLevel(30);
    generator.setLevel(4);
    QVERIFY(generator.table() == table);
}

void TestNoiseGenerator::levelForOpacity_data()
{
    QTest::addColumn<double>("opacity");
    QTest::addColumn<int>("level");

    QTest::newRow("0") << 0.0 << 100;
    QTest::newRow("0.25") << 0.25 << 65;
    QTest::newRow("0.5") << 0.5 << 30;
    QTest::newRow("0.75") << 0.75 << 17;
    QTest::newRow("0.9") << 0.9 << 9;
    QTest::newRow("1") << 1.0 << 4;
    QTest::newRow("below 0") << -3.0 << 100;
    QTest::newRow("above 1") << 7.0 << 4;
    QTest::newRow("NaN") << kNaN << 100;
    QTest::newRow("infinite") << kInf << 4;
    QTest::newRow("minus infinite") << -kInf << 100;
}

void TestNoiseGenerator::levelForOpacity()
{
    QFETCH(double, opacity);
    QFETCH(int, level);
    QCOMPARE(NoiseGenerator::levelForOpacity(opacity), level);
}

void TestNoiseGenerator::applyWorkedExample()
{
    NoiseGenerator generator;
    generator.setLevel(4);
    QImage image = premultipliedRow(
        {qRgba(254, 254, 1, 255), qRgba(64, 32, 16, 128), 0u, qRgba(128, 128, 128, 255)});
    generator.apply(image);

    const auto *pixels = reinterpret_cast<const QRgb *>(image.constScanLine(0));
    QCOMPARE(pixels[0], qRgba(252, 255, 2, 255));
    QCOMPARE(pixels[1], qRgba(64, 31, 16, 128));
    QCOMPARE(pixels[2], 0u);
    QCOMPARE(pixels[3], qRgba(126, 127, 126, 255));
}

void TestNoiseGenerator::applySkipsTransparentPixels()
{
    // A transparent pixel keeps its stray colour bits and hands its offsets to the next one.
    const QRgb stray = 0x00ff7f01;
    QImage withGap = premultipliedRow({qRgba(10, 20, 30, 255), stray, qRgba(40, 50, 60, 255)});
    QImage without = premultipliedRow({qRgba(10, 20, 30, 255), qRgba(40, 50, 60, 255)});
    NoiseGenerator generator;
    generator.apply(withGap);
    generator.apply(without);

    const auto *gap = reinterpret_cast<const QRgb *>(withGap.constScanLine(0));
    const auto *dense = reinterpret_cast<const QRgb *>(without.constScanLine(0));
    QCOMPARE(gap[0], dense[0]);
    QCOMPARE(gap[1], stray);
    QCOMPARE(gap[2], dense[1]);
}

void TestNoiseGenerator::applyMatchesModel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QSize>("size");

    // Long rows read past the end of the table several times.
    QTest::newRow("level 4, one long row") << 4 << QSize(2000, 1);
    QTest::newRow("level 30, square") << 30 << QSize(97, 61);
    QTest::newRow("level 100, one column") << 100 << QSize(1, 900);
}

void TestNoiseGenerator::applyMatchesModel()
{
    QFETCH(int, level);
    QFETCH(QSize, size);

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(level);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // One pixel in four transparent, the rest validly premultiplied.
            const int a = random.bounded(4) == 0 ? 0 : int(random.bounded(1, 256));
            image.setPixel(x, y,
                qRgba(int(random.bounded(a + 1)), int(random.bounded(a + 1)),
                    int(random.bounded(a + 1)), a));
        }
    }
    NoiseModel model(level);
    const QImage expected = model.applied(image);
    NoiseGenerator generator;
    generator.setLevel(level);
    generator.apply(image);
    COMPARE_IMAGES(image, expected);
}

void TestNoiseGenerator::applyFastPathMatchesReference_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("mostlyOpaque");

    for (int level : {4, 17, 65, 100, 600}) {
        QTest::addRow("level %d, every alpha and colour", level) << level << false;
        QTest::addRow("level %d, mostly opaque", level) << level << true;
    }
}

void TestNoiseGenerator::applyFastPathMatchesReference()
{
    QFETCH(int, level);
    QFETCH(bool, mostlyOpaque);

    // Mostly opaque rows of odd width run the block paths into every kind of end: the row's, the
    // table's and a translucent or transparent pixel's.
    QImage fast = mostlyOpaque ? mostlyOpaqueImage(quint32(level)) : everyPixelKind(quint32(level));
    const QImage original = fast;
    NoiseGenerator generator;
    generator.setLevel(level);
    generator.apply(fast);
    const QImage reference = NoiseModel(level).applied(original);
    QVERIFY(fast != original);
    QCOMPARE(fast.sizeInBytes(), reference.sizeInBytes());
    QVERIFY(std::memcmp(fast.constBits(), reference.constBits(), size_t(fast.sizeInBytes())) == 0);
}

void TestNoiseGenerator::applyLeavesOtherFormatsAlone()
{
    NoiseGenerator generator;
    for (QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGB32, QImage::Format_RGB16,
             QImage::Format_Grayscale8}) {
        QImage image(7, 3, format);
        image.fill(QColor(100, 100, 100));
        const QImage before = image;
        generator.apply(image);
        QCOMPARE(image, before);
    }
    QImage null;
    generator.apply(null);
    QVERIFY(null.isNull());
}

void TestNoiseGenerator::applyMappedOnePixelPerLogicalMatchesApply_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("mostlyOpaque");

    for (int level : {4, 30, 100}) {
        QTest::addRow("level %d, every alpha and colour", level) << level << false;
        QTest::addRow("level %d, mostly opaque", level) << level << true;
    }
}

void TestNoiseGenerator::applyMappedOnePixelPerLogicalMatchesApply()
{
    QFETCH(int, level);
    QFETCH(bool, mostlyOpaque);

    QImage plain
        = mostlyOpaque ? mostlyOpaqueImage(quint32(level)) : everyPixelKind(quint32(level));
    QImage mapped = plain;
    // The image mirrored across its diagonal, mapped back pixel by pixel.
    const QTransform swapAxes(0, 1, 1, 0, 0, 0);
    QImage transposed = plain.transformed(swapAxes);
    NoiseGenerator generator;
    generator.setLevel(level);
    generator.apply(plain);
    generator.applyMapped(mapped, mapped.size(), QTransform());
    COMPARE_IMAGES(mapped, plain);

    generator.applyMapped(transposed, plain.size(), swapAxes);
    COMPARE_IMAGES(transposed.transformed(swapAxes), plain);
}

void TestNoiseGenerator::applyMappedMatchesModel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QTransform>("toLogical");

    // Image pixels to logical ones: the inverse of the view's zoom and device pixel ratio.
    QTest::newRow("two pixels a side") << 4 << QTransform::fromScale(0.5, 0.5);
    QTest::newRow("one and a half pixels a side") << 30 << QTransform::fromScale(1 / 1.5, 1 / 1.5);
    QTest::newRow("three by one") << 100 << QTransform::fromScale(1 / 3.0, 1);
    QTest::newRow("half a pixel a side") << 17 << QTransform::fromScale(2, 2);
    QTest::newRow("offset by a fraction")
        << 4 << QTransform::fromScale(0.25, 0.25) * QTransform::fromTranslate(-0.3, 0.6);
    QTest::newRow("turned 30 degrees")
        << 65 << QTransform().translate(20, -10).rotate(30).scale(0.5, 0.5);
    // A mirrored view meets the logical rows from the bottom of the image up.
    QTest::newRow("mirrored both ways")
        << 30 << QTransform::fromScale(-0.5, -0.5) * QTransform::fromTranslate(90, 140);
    QTest::newRow("in perspective") << 9 << QTransform(0.5, 0, 0.001, 0, 0.5, 0.0005, 0, 0, 1);
}

void TestNoiseGenerator::applyMappedMatchesModel()
{
    QFETCH(int, level);
    QFETCH(QTransform, toLogical);

    // Mapped area and image differ in size, so that centres fall outside the logical area too.
    const QImage original = everyPixelKind(quint32(level)).copy(0, 0, 200, 300);
    const QSize logicalSize(90, 140);
    QImage image = original;
    NoiseGenerator generator;
    generator.setLevel(level);
    generator.applyMapped(image, logicalSize, toLogical);
    COMPARE_IMAGES(image, NoiseModel(level).appliedMapped(original, logicalSize, toLogical));
    QVERIFY(image != original);
}

QTEST_MAIN(TestNoiseGenerator)
#include "tst_noisegenerator.moc"

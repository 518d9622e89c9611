// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// The noise generator on its own: its steps, its tables, and its application to images, held
// against the plain model of the formula; the offscreen canvas it works on, kept between draws;
// and the effect's draw on that canvas in the cases a host can make hard for it.
#include <easel/effects.h>

#include "effects/noisegenerator_p.h"
#include "effects/offscreencanvas_p.h"
#include "noisemodel.h"
#include "testimages.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPicture>
#include <QPointer>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using Easel::NoiseGenerator;
using Easel::OffscreenCanvas;

Q_DECLARE_METATYPE(NoiseGenerator::Vectors)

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

bool isTransparent(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        if (std::any_of(line, line + image.width(), [](QRgb pixel) { return pixel != 0; }))
            return false;
    }
    return true;
}

// An item that paints what it is told, by default a disc with a soft alpha edge and saturated
// colours, so that the noise meets transparent, translucent and opaque pixels.
class PaintedItem : public QGraphicsItem
{
public:
    explicit PaintedItem(const QRectF &rect, QGraphicsItem *parent = nullptr)
        : QGraphicsItem(parent), m_rect(rect)
    { }

    std::function<void(QPainter *, const QRectF &)> painting;
    int paints = 0;

    QRectF boundingRect() const override { return m_rect; }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        ++paints;
        if (painting) {
            painting(painter, m_rect);
            return;
        }
        QRadialGradient gradient(m_rect.center(), std::max(m_rect.width(), m_rect.height()) / 2);
        gradient.setColorAt(0, QColor(255, 250, 3));
        gradient.setColorAt(0.8, QColor(20, 90, 255, 200));
        gradient.setColorAt(1, QColor(200, 0, 90, 0));
        painter->fillRect(m_rect, gradient);
    }

private:
    QRectF m_rect;
};

QImage render(QGraphicsScene &scene, const QSize &size)
{
    scene.setSceneRect(0, 0, size.width(), size.height());
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter painter(&image);
    scene.render(&painter, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
    return image;
}

// What the noise effect must draw for the item at \a area of the scene: the plain render with the
// model's noise over that area.
QImage expectedNoise(QGraphicsScene &scene, QGraphicsItem *item, const QRect &area,
    const QSize &size, double opacity)
{
    QGraphicsEffect *effect = item->graphicsEffect();
    if (effect)
        effect->setEnabled(false);
    const QImage plain = render(scene, size);
    if (effect)
        effect->setEnabled(true);
    QImage expected = plain;
    NoiseModel model(NoiseModel::levelFor(opacity));
    QPainter painter(&expected);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(area.topLeft(), model.applied(plain.copy(area)));
    return expected;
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
    void applyRowsInStepsMatchesApply_data();
    void applyRowsInStepsMatchesApply();

    void canvasGivenBackWhenIdle();
    void canvasReusedAcrossSizes_data();
    void canvasReusedAcrossSizes();
    void canvasLeavesLastingCopiesAlone();
    void canvasNestedOrOffThreadHasItsOwn();

    void drawInBandsMatchesModel_data();
    void drawInBandsMatchesModel();
    void drawOnRecordingDeviceKeepsItsImage();
    void drawTwoSizesAlternately();
    void drawNoisyItemInsideNoisyItem();
    void drawSurvivesItsDeletionInTallItem();
    void drawOnAnotherThread();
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
    QTest::addColumn<NoiseGenerator::Vectors>("vectors");

    // Each vector path the processor has, and the ones below it.
    const std::pair<NoiseGenerator::Vectors, const char *> paths[]
        = {{NoiseGenerator::Vectors::Avx512, "widest vectors"},
            {NoiseGenerator::Vectors::Avx2, "at most AVX2"},
            {NoiseGenerator::Vectors::Portable, "portable"}};
    for (const auto &[vectors, name] : paths) {
        for (int level : {4, 17, 65, 100, 600}) {
            QTest::addRow("level %d, every alpha and colour, %s", level, name)
                << level << false << vectors;
            QTest::addRow("level %d, mostly opaque, %s", level, name) << level << true << vectors;
        }
    }
}

void TestNoiseGenerator::applyFastPathMatchesReference()
{
    QFETCH(int, level);
    QFETCH(bool, mostlyOpaque);
    QFETCH(NoiseGenerator::Vectors, vectors);

    NoiseGenerator::limitVectors(vectors);
    const auto restore
        = qScopeGuard([] { NoiseGenerator::limitVectors(NoiseGenerator::Vectors::Avx512); });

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

void TestNoiseGenerator::applyRowsInStepsMatchesApply_data()
{
    QTest::addColumn<QVector<int>>("steps");

    QTest::newRow("one step") << QVector<int> {97};
    QTest::newRow("row by row") << QVector<int>(97, 1);
    QTest::newRow("uneven bands") << QVector<int> {5, 40, 1, 51};
    QTest::newRow("empty steps between") << QVector<int> {0, 30, 0, 0, 67};
}

void TestNoiseGenerator::applyRowsInStepsMatchesApply()
{
    QFETCH(QVector<int>, steps);

    QImage whole = mostlyOpaqueImage(3);
    QImage inSteps = whole;
    NoiseGenerator generator;
    generator.setLevel(30);
    generator.apply(whole);
    generator.beginApplication();
    int top = 0;
    for (const int rows : steps) {
        generator.applyRows(inSteps, top, top + rows);
        top += rows;
    }
    QCOMPARE(top, inSteps.height());
    COMPARE_IMAGES(inSteps, whole);
}

// The kept block outlives a draw only until the event loop has gone a few seconds without one.
void TestNoiseGenerator::canvasGivenBackWhenIdle()
{
    {
        OffscreenCanvas canvas(QSize(300, 200));
        QVERIFY(canvas.isOnKeptMemory());
        canvas.image().fill(Qt::red);
    }
    QVERIFY(OffscreenCanvas::holdsMemory());
    QTRY_VERIFY_WITH_TIMEOUT(
        !OffscreenCanvas::holdsMemory(), 4 * OffscreenCanvas::canvasIdleMilliseconds);

    // A draw that keeps coming keeps the block.
    for (int i = 0; i < 4; ++i) {
        const OffscreenCanvas canvas(QSize(30, 20));
        QVERIFY(OffscreenCanvas::holdsMemory());
        QTest::qWait(OffscreenCanvas::canvasIdleMilliseconds / 2);
    }
    QVERIFY(OffscreenCanvas::holdsMemory());

    // An image beyond the bound is an image of its own, and keeps nothing after.
    QTRY_VERIFY_WITH_TIMEOUT(
        !OffscreenCanvas::holdsMemory(), 4 * OffscreenCanvas::canvasIdleMilliseconds);
    {
        const int side = 4200;
        QVERIFY(qint64(side) * side * 4 > OffscreenCanvas::canvasBound);
        OffscreenCanvas large(QSize(side, side));
        QVERIFY(!large.isOnKeptMemory());
        QCOMPARE(large.image().size(), QSize(side, side));
        QVERIFY(isTransparent(large.image()));
    }
    QVERIFY(!OffscreenCanvas::holdsMemory());
}

void TestNoiseGenerator::canvasReusedAcrossSizes_data()
{
    QTest::addColumn<QVector<QSize>>("sizes");
    QTest::addColumn<bool>("inBands");

    // The first is the largest; the others fit in its block, one by a single pixel.
    const QVector<QSize> sizes {QSize(400, 300), QSize(100, 70), QSize(300, 400), QSize(1, 1),
        QSize(800, 20), QSize(401, 299), QSize(119999, 1), QSize(400, 300)};
    QTest::newRow("cleared whole at the end") << sizes << false;
    QTest::newRow("cleared band by band") << sizes << true;
}

void TestNoiseGenerator::canvasReusedAcrossSizes()
{
    QFETCH(QVector<QSize>, sizes);
    QFETCH(bool, inBands);

    const uchar *first = nullptr;
    for (const QSize &size : sizes) {
        OffscreenCanvas canvas(size);
        QImage &image = canvas.image();
        QCOMPARE(image.size(), size);
        QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
        QVERIFY2(isTransparent(image),
            qPrintable(
                QStringLiteral("%1 x %2 handed out unclear").arg(size.width()).arg(size.height())));
        QVERIFY(canvas.isOnKeptMemory());
        // The largest comes first, so every other size fits its block.
        if (!first)
            first = image.constBits();
        QCOMPARE(image.constBits(), first);
        image.fill(QColor(10, 200, 30, 128));
        if (inBands) {
            // Bands from the top, one given twice and one past the bottom.
            canvas.clearRows(0, 3);
            canvas.clearRows(0, 3);
            canvas.clearRows(3, size.height() / 2);
            canvas.clearRows(size.height() / 2, size.height() + 10);
        }
    }
    // A band out of order leaves the rest to be cleared on the next hand-out.
    {
        OffscreenCanvas canvas(QSize(50, 50));
        canvas.image().fill(Qt::blue);
        canvas.clearRows(10, 20);
    }
    {
        OffscreenCanvas canvas(QSize(50, 50));
        QVERIFY(isTransparent(canvas.image()));
    }

    // A size beyond the block takes a new, larger one, transparent too, which the sizes before
    // then fit in.
    OffscreenCanvas larger(QSize(401, 300));
    QVERIFY(larger.isOnKeptMemory());
    QVERIFY(isTransparent(larger.image()));
}

// A copy of the image that outlives its canvas (a paint device that records images) keeps its
// pixels, whatever later draws do.
void TestNoiseGenerator::canvasLeavesLastingCopiesAlone()
{
    QImage lasting;
    {
        OffscreenCanvas canvas(QSize(64, 64));
        canvas.image().fill(Qt::green);
        lasting = canvas.image();
        canvas.clearRows(0, 64);
    }
    const QImage green = [] {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::green);
        return image;
    }();
    QCOMPARE(lasting, green);
    for (int i = 0; i < 3; ++i) {
        OffscreenCanvas canvas(QSize(64, 64));
        QVERIFY(isTransparent(canvas.image()));
        QVERIFY(canvas.image().constBits() != lasting.constBits());
        canvas.image().fill(Qt::red);
    }
    QCOMPARE(lasting, green);

    // Written through a copy made during the draw: the block is cleared before it is used again.
    {
        OffscreenCanvas canvas(QSize(64, 64));
        canvas.image().fill(Qt::red);
        QImage during = canvas.image();
        during.fill(Qt::blue); // detaches the copy
        canvas.clearRows(0, 64);
    }
    lasting = QImage();
    OffscreenCanvas canvas(QSize(64, 64));
    QVERIFY(isTransparent(canvas.image()));
}

void TestNoiseGenerator::canvasNestedOrOffThreadHasItsOwn()
{
    OffscreenCanvas outer(QSize(64, 64));
    QVERIFY(outer.isOnKeptMemory());
    outer.image().fill(Qt::red);
    {
        OffscreenCanvas inner(QSize(32, 32));
        QVERIFY(!inner.isOnKeptMemory());
        QVERIFY(isTransparent(inner.image()));
        inner.image().fill(Qt::blue);
    }
    QCOMPARE(outer.image().pixel(40, 40), qRgb(255, 0, 0));

    bool kept = true;
    bool transparent = false;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        OffscreenCanvas canvas(QSize(32, 32));
        kept = canvas.isOnKeptMemory();
        transparent = isTransparent(canvas.image());
    }));
    thread->start();
    QVERIFY(thread->wait(10000));
    QVERIFY(!kept);
    QVERIFY(transparent);

    QVERIFY(OffscreenCanvas(QSize(0, 5)).image().isNull());
}

void TestNoiseGenerator::drawInBandsMatchesModel_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<double>("opacity");

    // 256 KiB bands: a 300-pixel-wide item has 218 rows a band, so these take several.
    QTest::newRow("tall, opaque painter") << QRectF(0, 0, 300, 1000) << QPointF(7, 3) << 1.0;
    QTest::newRow("tall, translucent") << QRectF(0, 0, 300, 1000) << QPointF(7, 3) << 0.4;
    QTest::newRow("wide, two rows a band") << QRectF(0, 0, 32000, 5) << QPointF(0, 1) << 1.0;
    // A position between pixels is drawn in one piece.
    QTest::newRow("between pixels") << QRectF(0, 0, 300, 600) << QPointF(7.5, 3.25) << 0.75;
}

void TestNoiseGenerator::drawInBandsMatchesModel()
{
    QFETCH(QRectF, rect);
    QFETCH(QPointF, position);
    QFETCH(double, opacity);

    QGraphicsScene scene;
    auto *item = new PaintedItem(rect);
    scene.addItem(item);
    item->setPos(position);
    item->setOpacity(opacity);
    item->setGraphicsEffect(new GraphicsEffectGradientNoise);
    const QSize size = (rect.size() + QSizeF(10, 6)).toSize();
    const QImage noisy = render(scene, size);
    if (position == position.toPoint()) {
        COMPARE_IMAGES(noisy,
            expectedNoise(
                scene, item, QRect(position.toPoint(), rect.size().toSize()), size, opacity));
    }
    // Drawn again on the kept block, the same.
    COMPARE_IMAGES(render(scene, size), noisy);
}

// A QPicture records the draw rather than rasterising it: the noise is drawn in one piece there,
// plays back as drawn directly, and later draws over the same memory leave the recording alone.
void TestNoiseGenerator::drawOnRecordingDeviceKeepsItsImage()
{
    QGraphicsScene scene;
    auto *item = new PaintedItem(QRectF(0, 0, 120, 90));
    scene.addItem(item);
    item->setPos(5, 5);
    item->setGraphicsEffect(new GraphicsEffectGradientNoise);
    const QSize size(130, 100);
    scene.setSceneRect(0, 0, size.width(), size.height());
    const QImage direct = render(scene, size);

    QPicture picture;
    {
        QPainter painter(&picture);
        scene.render(&painter, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
    }
    const auto playBack = [&] {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(0);
        QPainter painter(&image);
        painter.drawPicture(0, 0, picture);
        return image;
    };
    const QImage first = playBack();
    COMPARE_IMAGES(first, direct);

    // Other draws, of another item over the same memory.
    item->painting
        = [](QPainter *painter, const QRectF &rect) { painter->fillRect(rect, Qt::black); };
    item->update();
    QVERIFY(render(scene, size) != direct);
    COMPARE_IMAGES(playBack(), first);
}

void TestNoiseGenerator::drawTwoSizesAlternately()
{
    QGraphicsScene small;
    QGraphicsScene large;
    auto *smallItem = new PaintedItem(QRectF(0, 0, 60, 300));
    auto *largeItem = new PaintedItem(QRectF(0, 0, 500, 400));
    small.addItem(smallItem);
    large.addItem(largeItem);
    smallItem->setGraphicsEffect(new GraphicsEffectGradientNoise);
    largeItem->setGraphicsEffect(new GraphicsEffectGradientNoise);
    const QSize smallSize(60, 300);
    const QSize largeSize(500, 400);
    const QImage smallExpected
        = expectedNoise(small, smallItem, QRect(QPoint(0, 0), smallSize), smallSize, 1.0);
    const QImage largeExpected
        = expectedNoise(large, largeItem, QRect(QPoint(0, 0), largeSize), largeSize, 1.0);
    for (int i = 0; i < 3; ++i) {
        COMPARE_IMAGES(render(small, smallSize), smallExpected);
        COMPARE_IMAGES(render(large, largeSize), largeExpected);
    }
}

// The children of an item are part of its source, so a noisy child draws while its parent's
// draw holds the kept image.
void TestNoiseGenerator::drawNoisyItemInsideNoisyItem()
{
    QGraphicsScene scene;
    auto *parent = new PaintedItem(QRectF(0, 0, 200, 150));
    auto *child = new PaintedItem(QRectF(0, 0, 80, 60), parent);
    child->setPos(30, 40);
    // Opaque, so that the child's noisy image covers what lies below it.
    child->painting = [](QPainter *painter, const QRectF &rect) {
        painter->fillRect(rect, QColor(30, 160, 90));
    };
    scene.addItem(parent);
    const QSize size(200, 150);

    // The child's noise, then the parent's over the whole: the model applied twice.
    const QImage plain = render(scene, size);
    parent->setGraphicsEffect(new GraphicsEffectGradientNoise);
    child->setGraphicsEffect(new GraphicsEffectGradientNoise);
    QImage expected = plain;
    {
        QPainter painter(&expected);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(30, 40), NoiseModel(4).applied(plain.copy(30, 40, 80, 60)));
    }
    expected = NoiseModel(4).applied(expected);
    for (int i = 0; i < 3; ++i)
        COMPARE_IMAGES(render(scene, size), expected);
}

void TestNoiseGenerator::drawSurvivesItsDeletionInTallItem()
{
    // The item drops its effect in its first paint, while the draw is about to go through its
    // bands: a read of the deleted effect after that shows under the address sanitizer.
    QGraphicsScene scene;
    auto *item = new PaintedItem(QRectF(0, 0, 300, 900));
    scene.addItem(item);
    const QPointer<QGraphicsEffect> noise = new GraphicsEffectGradientNoise;
    item->setGraphicsEffect(noise);
    item->painting = [item](QPainter *painter, const QRectF &rect) {
        painter->fillRect(rect, Qt::red);
        if (item->paints == 1)
            item->setGraphicsEffect(nullptr);
    };
    const QImage first = render(scene, QSize(300, 900));
    QVERIFY(noise.isNull());
    QCOMPARE(item->paints, 1);
    // The noise of that draw still came out.
    QVERIFY(first.pixel(150, 450) != qRgb(255, 0, 0) || first.pixel(151, 450) != qRgb(255, 0, 0));
    QCOMPARE(render(scene, QSize(300, 900)).pixel(150, 450), qRgb(255, 0, 0));
}

// A scene that lives on a worker thread and renders there: the draw takes an image of its own and
// gives the bytes of the application's thread.
void TestNoiseGenerator::drawOnAnotherThread()
{
    const auto renderNoisy = [] {
        QGraphicsScene scene;
        auto *item = new PaintedItem(QRectF(0, 0, 256, 700));
        scene.addItem(item);
        item->setPos(2, 2);
        item->setGraphicsEffect(new GraphicsEffectGradientNoise);
        return render(scene, QSize(260, 704));
    };
    const QImage here = renderNoisy();
    QImage there;
    std::unique_ptr<QThread> thread(QThread::create([&] { there = renderNoisy(); }));
    thread->start();
    QVERIFY(thread->wait(30000));
    COMPARE_IMAGES(there, here);
}

QTEST_MAIN(TestNoiseGenerator)
#include "tst_noisegenerator.moc"

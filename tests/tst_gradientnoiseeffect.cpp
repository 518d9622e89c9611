// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// GraphicsEffectGradientNoise in a scene: the noise of the plain model over the source, at any
// opacity, zoom and device pixel ratio.

#include <easel/effects.h>

#include "effectprobes.h"
#include "noisemodel.h"
#include "pixelcount.h"
#include "scenerendering.h"
#include "testimages.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QWidget>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// The largest difference in any channel between two images of one size, and in how many pixels
// some channel differs by more than tolerance.
struct ImageDifference
{
    int largest = 0;
    int beyondTolerance = 0;

    static ImageDifference of(const QImage &a, const QImage &b, int tolerance)
    {
        ImageDifference difference;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                const int largest
                    = qMax(qMax(std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q))),
                        qMax(std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))));
                difference.largest = qMax(difference.largest, largest);
                difference.beyondTolerance += largest > tolerance;
            }
        }
        return difference;
    }
};

} // namespace

class TestGradientNoiseEffect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noiseMatchesModel_data();
    void noiseMatchesModel();
    void noiseFollowsOpacityChanges();
    void noiseImageStartsAtLogicalOrigin();
    void noiseOfTinySourceDrawsNothing();
    void noiseOfHugeSourceDrawsItPlain();
    void noiseKeepsHostRenderHints();
    void noiseKeepsDeviceResolution_data();
    void noiseKeepsDeviceResolution();
    void noisePatternFollowsLogicalPixels_data();
    void noisePatternFollowsLogicalPixels();
    void noiseKeepsWidgetSharpAtDevicePixelRatio();
    void noiseOnPainterWithWorldMatrixOff();
    void noiseAsIfSourceImageNeverAskedFor_data();
    void noiseAsIfSourceImageNeverAskedFor();
};

void TestGradientNoiseEffect::noiseMatchesModel_data()
{
    QTest::addColumn<double>("opacity");
    QTest::newRow("opaque") << 1.0;
    QTest::newRow("0.75") << 0.75;
    QTest::newRow("0.5") << 0.5;
    QTest::newRow("0.3") << 0.3;
    QTest::newRow("0.05") << 0.05;
}

void TestGradientNoiseEffect::noiseMatchesModel()
{
    QFETCH(double, opacity);

    const auto item = std::make_unique<SpyItem>(QRectF(0, 0, 64, 48));
    item->painting = paintGradientDisc;
    item->setPos(6, 5);
    item->setOpacity(opacity);
    const QImage plain = renderItem(item.get(), QSize(80, 60));
    const QImage noisy = renderItem(item.get(), QSize(80, 60), new GraphicsEffectGradientNoise);

    // The noise image covers exactly the item, so the model applies to that part alone.
    const QRect area(6, 5, 64, 48);
    QImage expected = plain;
    {
        NoiseModel model(NoiseModel::levelFor(opacity));
        QPainter painter(&expected);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(area.topLeft(), model.applied(plain.copy(area)));
    }
    COMPARE_IMAGES(noisy, expected);
    QVERIFY(noisy != plain);
    QCOMPARE(item->seen.opacity, opacity);
}

void TestGradientNoiseEffect::noiseFollowsOpacityChanges()
{
    QGraphicsScene scene;
    const auto item = std::make_unique<SpyItem>(QRectF(0, 0, 30, 30), QColor(120, 130, 140));
    scene.addItem(item.get());
    item->setGraphicsEffect(new GraphicsEffectGradientNoise);

    const QImage first = renderScene(scene, QSize(30, 30));
    QCOMPARE(renderScene(scene, QSize(30, 30)), first);
    item->setOpacity(0.5);
    const QImage half = renderScene(scene, QSize(30, 30));
    item->setOpacity(1.0);
    QCOMPARE(renderScene(scene, QSize(30, 30)), first);

    // Opaque grey gets offsets of at most 2 at opacity 1, and up to 15 at 0.5.
    int largestOpaque = 0, largestHalf = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            largestOpaque = qMax(largestOpaque, std::abs(qRed(first.pixel(x, y)) - 120));
            largestHalf = qMax(largestHalf, std::abs(qRed(half.pixel(x, y)) - 60));
        }
    }
    QCOMPARE(largestOpaque, 2);
    QVERIFY(largestHalf > 2 && largestHalf <= 8);
}

void TestGradientNoiseEffect::noiseImageStartsAtLogicalOrigin()
{
    const auto item = std::make_unique<SpyItem>(QRectF(-10, -10, 100, 100), QColor(0, 0, 200));
    item->setPos(20, 20);
    const QImage image = renderItem(item.get(), QSize(130, 130), new GraphicsEffectGradientNoise);

    // Item coordinates 0 to 90 are drawn; negative ones are lost and 90 to 100 stays empty.
    for (int y = 0; y < 130; ++y) {
        for (int x = 0; x < 130; ++x) {
            const bool drawn = x >= 20 && x < 110 && y >= 20 && y < 110;
            QVERIFY2(qAlpha(image.pixel(x, y)) == (drawn ? 255 : 0),
                qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
        }
    }
}

void TestGradientNoiseEffect::noiseOfTinySourceDrawsNothing()
{
    const auto item = std::make_unique<SpyItem>(QRectF(0, 0, 0.5, 10));
    const QImage image = renderItem(item.get(), QSize(10, 10), new GraphicsEffectGradientNoise);
    QCOMPARE(image, filled(QSize(10, 10), QRect(), Qt::red));
    QCOMPARE(item->paints, 0);
}

void TestGradientNoiseEffect::noiseOfHugeSourceDrawsItPlain()
{
    // Wider than any offscreen image can be: rather than fail (Qt would warn), the item shows
    // without its noise.
    QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
              QFAIL(qPrintable(QStringLiteral("unexpected message: ") + message));
          });
    const auto item = std::make_unique<SpyItem>(QRectF(0, 0, 40000, 10));
    const QImage image = renderItem(item.get(), QSize(10, 10), new GraphicsEffectGradientNoise);
    qInstallMessageHandler(previous);
    COMPARE_IMAGES(image, filled(QSize(10, 10), QRect(0, 0, 10, 10), Qt::red));
    QCOMPARE(item->paints, 1);
}

void TestGradientNoiseEffect::noiseKeepsHostRenderHints()
{
    // The item relies on the view's antialiasing for its soft edge, as items usually do.
    auto softEdgePixels = [](bool withNoise) {
        QGraphicsScene scene;
        auto *item = new SpyItem(QRectF(0, 0, 40, 40));
        item->painting = [](QPainter *painter, const QRectF &rect) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(200, 60, 30));
            painter->drawEllipse(rect.adjusted(2, 2, -2, -2));
        };
        scene.addItem(item);
        if (withNoise)
            item->setGraphicsEffect(new GraphicsEffectGradientNoise);
        const QImage image
            = renderScene(scene, SceneRendering(QSize(40, 40)).withHints(QPainter::Antialiasing));
        return countPixels(
            image, [](QRgb pixel) { return qAlpha(pixel) > 0 && qAlpha(pixel) < 255; });
    };
    const int plain = softEdgePixels(false);
    QVERIFY(plain > 0);
    // The noise at opacity 1 changes colours only, so the edge keeps every soft pixel.
    QCOMPARE(softEdgePixels(true), plain);
}

void TestGradientNoiseEffect::noiseKeepsDeviceResolution_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("devicePixelRatio");
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<bool>("antialiased");
    QTest::addColumn<double>("angle");

    QTest::newRow("zoom 4") << 4.0 << 1.0 << QPointF(6, 5) << false << 0.0;
    QTest::newRow("device pixel ratio 2") << 1.0 << 2.0 << QPointF(6, 5) << false << 0.0;
    QTest::newRow("device pixel ratio 1.5") << 1.0 << 1.5 << QPointF(6, 4) << false << 0.0;
    QTest::newRow("zoom 2 at ratio 3") << 2.0 << 3.0 << QPointF(6, 5) << false << 0.0;
    QTest::newRow("zoom 0.5") << 0.5 << 1.0 << QPointF(6, 4) << false << 0.0;
    QTest::newRow("zoom 4, antialiased") << 4.0 << 1.0 << QPointF(6, 5) << true << 0.0;
    QTest::newRow("fractional position at ratio 2")
        << 1.0 << 2.0 << QPointF(6.25, 5.5) << true << 0.0;
    // The image then covers the turned area's bounding box, and the source keeps its own edges.
    QTest::newRow("ratio 2, turned 30 degrees") << 1.0 << 2.0 << QPointF(6, 5) << false << 30.0;
    QTest::newRow("zoom 3, turned 90 degrees") << 3.0 << 1.0 << QPointF(6, 5) << false << 90.0;
}

void TestGradientNoiseEffect::noiseKeepsDeviceResolution()
{
    QFETCH(double, zoom);
    QFETCH(double, devicePixelRatio);
    QFETCH(QPointF, position);
    QFETCH(bool, antialiased);
    QFETCH(double, angle);

    // A checkerboard of one device pixel per cell and a thin diagonal: any resampling of the
    // source shows. At opacity 1 the noise moves colours by at most 2.
    const double cell = 1.0 / (zoom * devicePixelRatio);
    auto *item = new SpyItem(QRectF(0, 0, 24, 16));
    item->painting = [cell](QPainter *painter, const QRectF &rect) {
        painter->fillRect(rect, QColor(230, 220, 210));
        const int columns = qRound(rect.width() / cell);
        const int rows = qRound(rect.height() / cell);
        for (int row = 0; row < rows; ++row) {
            for (int column = row % 2; column < columns; column += 2)
                painter->fillRect(
                    QRectF(column * cell, row * cell, cell, cell), QColor(20, 30, 40));
        }
        painter->setPen(QPen(QColor(200, 0, 0), 2 * cell, Qt::SolidLine, Qt::FlatCap));
        painter->drawLine(rect.topLeft() + QPointF(3, 3), rect.bottomRight() - QPointF(3, 3));
    };
    item->setPos(position);
    QGraphicsScene scene;
    scene.addItem(item);
    const QPainter::RenderHints hints
        = antialiased ? QPainter::Antialiasing : QPainter::RenderHints();
    SceneRendering view(QSize(36, 24));
    view.zoomed(zoom).atRatio(devicePixelRatio).withHints(hints).turned(QTransform().rotate(angle));
    const QImage plain = renderScene(scene, view);
    item->setGraphicsEffect(new GraphicsEffectGradientNoise);
    const QImage noisy = renderScene(scene, view);

    const ImageDifference difference = ImageDifference::of(noisy, plain, 2);
    QVERIFY2(difference.beyondTolerance == 0,
        qPrintable(QStringLiteral("%1 pixels differ by more than 2, by up to %2")
                       .arg(difference.beyondTolerance)
                       .arg(difference.largest)));
    QVERIFY(difference.largest > 0);
}

void TestGradientNoiseEffect::noisePatternFollowsLogicalPixels_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("devicePixelRatio");
    QTest::addColumn<double>("opacity");

    QTest::newRow("zoom 4") << 4.0 << 1.0 << 1.0;
    QTest::newRow("device pixel ratio 2") << 1.0 << 2.0 << 1.0;
    QTest::newRow("device pixel ratio 2, opacity 0.5") << 1.0 << 2.0 << 0.5;
    QTest::newRow("device pixel ratio 1.5") << 1.0 << 1.5 << 1.0;
    QTest::newRow("zoom 3 at ratio 2, opacity 0.3") << 3.0 << 2.0 << 0.3;
}

void TestGradientNoiseEffect::noisePatternFollowsLogicalPixels()
{
    QFETCH(double, zoom);
    QFETCH(double, devicePixelRatio);
    QFETCH(double, opacity);

    // A flat colour with holes, so that transparent pixels take their part in the pattern: each
    // device pixel shows the value that its logical pixel gets at scale 1. The holes' edges lie
    // on device pixel edges at every scale of the table.
    auto *item = new SpyItem(QRectF(0, 0, 30, 20));
    item->painting = [](QPainter *painter, const QRectF &rect) {
        painter->fillRect(rect, QColor(120, 130, 140));
        painter->setCompositionMode(QPainter::CompositionMode_Clear);
        painter->fillRect(QRectF(4, 2, 6, 4), Qt::transparent);
        painter->fillRect(QRectF(20, 10, 2, 6), Qt::transparent);
    };
    item->setPos(2, 2);
    item->setOpacity(opacity);
    item->setGraphicsEffect(new GraphicsEffectGradientNoise);
    QGraphicsScene scene;
    scene.addItem(item);
    const QImage logical = renderScene(scene, QSize(34, 24));
    const QImage device
        = renderScene(scene, SceneRendering(QSize(34, 24)).zoomed(zoom).atRatio(devicePixelRatio));

    const double scale = zoom * devicePixelRatio;
    for (int y = 0; y < device.height(); ++y) {
        for (int x = 0; x < device.width(); ++x) {
            const QPoint at(int((x + 0.5) / scale), int((y + 0.5) / scale));
            QVERIFY2(device.pixel(x, y) == logical.pixel(at),
                qPrintable(QStringLiteral("device pixel (%1, %2): %3, logical pixel (%4, %5): %6")
                               .arg(x)
                               .arg(y)
                               .arg(device.pixel(x, y), 8, 16, QLatin1Char('0'))
                               .arg(at.x())
                               .arg(at.y())
                               .arg(logical.pixel(at), 8, 16, QLatin1Char('0'))));
        }
    }
}

void TestGradientNoiseEffect::noiseKeepsWidgetSharpAtDevicePixelRatio()
{
    // A child widget with the noise, rendered as a window on a screen of ratio 2 paints it.
    class Checkerboard : public QWidget
    {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            painter.fillRect(rect(), QColor(230, 220, 210));
            for (int row = 0; row < 2 * height(); ++row) {
                for (int column = row % 2; column < 2 * width(); column += 2)
                    painter.fillRect(QRectF(column / 2.0, row / 2.0, 0.5, 0.5), QColor(20, 30, 40));
            }
        }
    };
    auto renderWindow = [](bool withNoise) {
        QWidget window;
        window.resize(40, 30);
        auto *board = new Checkerboard(&window);
        board->setGeometry(5, 5, 24, 16);
        if (withNoise)
            board->setGraphicsEffect(new GraphicsEffectGradientNoise);
        QImage image(80, 60, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(0);
        window.render(&image);
        image.setDevicePixelRatio(1);
        return image;
    };
    const ImageDifference difference
        = ImageDifference::of(renderWindow(true), renderWindow(false), 2);
    QCOMPARE(difference.beyondTolerance, 0);
    QVERIFY(difference.largest > 0);
}

namespace {

// An effect's draw on a painter whose world matrix is off, as a host may hand it one: the effect
// then paints in device coordinates, and Qt paints its source with the world transform on again.
template<class Effect> class WorldMatrixOff : public Effect
{
protected:
    void draw(QPainter *painter) override
    {
        painter->setWorldMatrixEnabled(false);
        Effect::draw(painter);
    }
};

} // namespace

// A painter whose world matrix is off cannot be put onto device pixels: the noise is that of the
// model on an image of logical size, which lands where the painter now puts logical (0, 0), the
// device's origin (a plain draw of the source lands where its world would put it).
void TestGradientNoiseEffect::noiseOnPainterWithWorldMatrixOff()
{
    const auto item = std::make_unique<SpyItem>(QRectF(0, 0, 64, 48));
    item->painting = paintGradientDisc;
    const QImage logical = renderItem(item.get(), QSize(64, 48));
    item->setPos(6, 5);
    const QImage noisy = renderItem(item.get(), SceneRendering(QSize(80, 60)).zoomed(2),
        new WorldMatrixOff<GraphicsEffectGradientNoise>);

    QImage expected(noisy.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(0);
    {
        NoiseModel model(NoiseModel::levelFor(1.0));
        QPainter painter(&expected);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), model.applied(logical));
    }
    COMPARE_IMAGES(noisy, expected);
    QVERIFY(noisy.copy(logical.rect()) != logical);
}

void TestGradientNoiseEffect::noiseAsIfSourceImageNeverAskedFor_data()
{
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<bool>("padded");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("devicePixelRatio");
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("opacity");

    QTest::newRow("at (6, 5)") << QPointF(6, 5) << true << 1.0 << 1.0 << 0.0 << 1.0;
    QTest::newRow("at (6, 5), unpadded image")
        << QPointF(6, 5) << false << 1.0 << 1.0 << 0.0 << 1.0;
    QTest::newRow("at (0, 0)") << QPointF(0, 0) << true << 1.0 << 1.0 << 0.0 << 1.0;
    QTest::newRow("zoom 2") << QPointF(6, 5) << true << 2.0 << 1.0 << 0.0 << 1.0;
    QTest::newRow("zoom 1.5") << QPointF(6, 5) << true << 1.5 << 1.0 << 0.0 << 1.0;
    QTest::newRow("device pixel ratio 2") << QPointF(6, 5) << true << 1.0 << 2.0 << 0.0 << 1.0;
    // Qt puts its image's corner on a whole unit, here one that is a whole device pixel too.
    QTest::newRow("device pixel ratio 1.5, unpadded image")
        << QPointF(6, 4) << false << 1.0 << 1.5 << 0.0 << 1.0;
    QTest::newRow("zoom 2, fractional position")
        << QPointF(6.25, 5.5) << true << 2.0 << 1.0 << 0.0 << 1.0;
    QTest::newRow("device pixel ratio 2, fractional position")
        << QPointF(6.3, 5.7) << true << 1.0 << 2.0 << 0.0 << 1.0;
    QTest::newRow("zoom 2, turned 30 degrees")
        << QPointF(6, 5) << true << 2.0 << 1.0 << 30.0 << 1.0;
    QTest::newRow("device pixel ratio 2, turned 90 degrees")
        << QPointF(6, 5) << true << 1.0 << 2.0 << 90.0 << 1.0;
    // The item's own opacity is in Qt's image of it already.
    QTest::newRow("at (6, 5), item opacity 0.5")
        << QPointF(6, 5) << true << 1.0 << 1.0 << 0.0 << 0.5;
    QTest::newRow("zoom 2, item opacity 0.3") << QPointF(6, 5) << true << 2.0 << 1.0 << 0.0 << 0.3;
}

// A subclass that takes Qt's image of the source after the noise is drawn leaves the next draws
// as they are without it: Qt paints that image from drawSource() from then on, at its place in
// device coordinates with the world transform reset.
void TestGradientNoiseEffect::noiseAsIfSourceImageNeverAskedFor()
{
    QFETCH(QPointF, position);
    QFETCH(bool, padded);
    QFETCH(double, zoom);
    QFETCH(double, devicePixelRatio);
    QFETCH(double, angle);
    QFETCH(double, opacity);

    QGraphicsScene scene;
    auto *item = new SpyItem(QRectF(0, 0, 64, 48)); // the scene owns it
    item->painting = paintGradientDisc;
    item->setPos(position);
    item->setRotation(angle);
    item->setOpacity(opacity);
    scene.addItem(item);
    item->setGraphicsEffect(new GraphicsEffectGradientNoise);
    SceneRendering view(QSize(80, 60));
    view.zoomed(zoom).atRatio(devicePixelRatio);
    const QImage expected = renderScene(scene, view);

    auto *keeper = new SourceImageKeeper<GraphicsEffectGradientNoise>;
    keeper->padMode = padded ? QGraphicsEffect::PadToEffectiveBoundingRect : QGraphicsEffect::NoPad;
    item->setGraphicsEffect(keeper);
    for (int draw = 0; draw < 3; ++draw)
        COMPARE_IMAGES(renderScene(scene, view), expected);
    QVERIFY(!keeper->kept.isNull());
}

QTEST_MAIN(TestGradientNoiseEffect)
#include "tst_gradientnoiseeffect.moc"

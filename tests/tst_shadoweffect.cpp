// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// GraphicsEffectShadow as an application sees it: what it draws around a source in a scene, a
// view or a widget, at any device pixel ratio, retained or not.

#include <easel/effects.h>

#include "effectprobes.h"
#include "pixelcount.h"
#include "scenerendering.h"
#include "shadowmodel.h"
#include "testimages.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleOptionGraphicsItem>
#include <QWidget>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// What shows a shadowed source: a scene rendered straight onto the image, a view of the scene
// rendered as a widget, a child widget of a window rendered as a whole or by itself, or a widget
// in a scene through a proxy.
enum class ShadowHost
{
    Scene,
    View,
    Widget,
    RenderedWidget,
    ProxiedWidget
};

} // namespace

Q_DECLARE_METATYPE(ShadowHost)

class TestShadowEffect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shadowDefaults();
    void shadowBoundingRect_data();
    void shadowBoundingRect();
    void shadowPaintsHaloUnderSource();
    void shadowFollowsItsSteps_data();
    void shadowFollowsItsSteps();
    void shadowFollowsItsStepsInDevicePixels_data();
    void shadowFollowsItsStepsInDevicePixels();
    void shadowOfZoomedItemOnHalfPixels_data();
    void shadowOfZoomedItemOnHalfPixels();
    void shadowRetainedDrawsAsWithout();
    void shadowWithoutShadowDrawsSourceOnly_data();
    void shadowWithoutShadowDrawsSourceOnly();
    void shadowsOfTwoColoursDrawnByTurns_data();
    void shadowsOfTwoColoursDrawnByTurns();
    void shadowedItemPaintingAnotherShadowedItem();
    void shadowAtDevicePixelRatio_data();
    void shadowAtDevicePixelRatio();
    void shadowLeavesSourcePixelsAlone_data();
    void shadowLeavesSourcePixelsAlone();
    void shadowFollowsTheDeviceItIsDrawnOn_data();
    void shadowFollowsTheDeviceItIsDrawnOn();
    void retainedShadowAsksForNoRepaint_data();
    void retainedShadowAsksForNoRepaint();
    void shadowOfTranslucentItem_data();
    void shadowOfTranslucentItem();
    void retainedShadowShowsChangesAtOnce_data();
    void retainedShadowShowsChangesAtOnce();
    void retainedShadowOfPartlyExposedItem();
    void shadowAsIfSourceImageNeverAskedFor_data();
    void shadowAsIfSourceImageNeverAskedFor();
    void shadowLeavesGlyphsAlone_data();
    void shadowLeavesGlyphsAlone();
    void retainedShadowOfDeletedChild();
    void retainedShadowDroppedWhileDrawn();
};

void TestShadowEffect::shadowDefaults()
{
    const GraphicsEffectShadow shadow;
    QCOMPARE(shadow.distance(), 4.0);
    QCOMPARE(shadow.blurRadius(), 10.0);
    QCOMPARE(shadow.color(), QColor(0, 0, 0, 80));
}

void TestShadowEffect::shadowBoundingRect_data()
{
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("blurRadius");
    QTest::addColumn<QRectF>("expected");

    const QRectF given(0, 0, 100, 50);
    QTest::newRow("defaults") << 4.0 << 10.0 << QRectF(-14, -14, 128, 78);
    QTest::newRow("no reach") << 0.0 << 0.0 << given;
    QTest::newRow("negative reach keeps the rectangle") << 1.0 << -3.0 << given;
    QTest::newRow("negative distance, larger blur") << -5.0 << 6.0 << QRectF(-1, -1, 102, 52);
    QTest::newRow("huge but finite") << 1e9 << 0.0 << QRectF(-1e9, -1e9, 100 + 2e9, 50 + 2e9);
    QTest::newRow("NaN distance") << kNaN << 10.0 << given;
    QTest::newRow("NaN blur radius") << 4.0 << kNaN << given;
    QTest::newRow("infinite blur radius") << 4.0 << kInf << given;
    QTest::newRow("infinities cancelling") << kInf << -kInf << given;
    QTest::newRow("grown rectangle not finite") << 1e308 << 0.0 << given;
}

void TestShadowEffect::shadowBoundingRect()
{
    QFETCH(double, distance);
    QFETCH(double, blurRadius);
    QFETCH(QRectF, expected);

    GraphicsEffectShadow shadow;
    shadow.setDistance(distance);
    shadow.setBlurRadius(blurRadius);
    QCOMPARE(shadow.boundingRectFor(QRectF(0, 0, 100, 50)), expected);
}

void TestShadowEffect::shadowPaintsHaloUnderSource()
{
    const auto item = std::make_unique<SpyItem>(QRectF(0, 0, 20, 20), QColor(200, 10, 10));
    item->setPos(40, 40);
    auto *shadow = new GraphicsEffectShadow;
    shadow->setColor(QColor(0, 0, 255, 255));
    const QImage image = renderItem(item.get(), QSize(100, 100), shadow);

    // The source lies on top, unchanged.
    for (int y = 40; y < 60; ++y)
        for (int x = 40; x < 60; ++x)
            QCOMPARE(image.pixel(x, y), qRgb(200, 10, 10));

    // A blue halo on all four sides, none of it beyond the reach of 14 pixels.
    const QPoint nearEdges[] = {{37, 50}, {62, 50}, {50, 37}, {50, 62}};
    for (const QPoint &point : nearEdges) {
        const QRgb pixel = image.pixel(point);
        QVERIFY2(qAlpha(pixel) > 0 && qRed(pixel) == 0 && qGreen(pixel) == 0
                && qBlue(pixel) == qAlpha(pixel),
            qPrintable(QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y())));
    }
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            if (!QRect(26, 26, 48, 48).contains(x, y))
                QCOMPARE(image.pixel(x, y), 0u);
        }
    }
    // Centred: the halo is as strong on the left as on the right, above as below, within the
    // blur's rounding.
    QVERIFY(std::abs(qAlpha(image.pixel(37, 50)) - qAlpha(image.pixel(62, 50))) <= 16);
    QVERIFY(std::abs(qAlpha(image.pixel(50, 37)) - qAlpha(image.pixel(50, 62))) <= 16);
}

void TestShadowEffect::shadowFollowsItsSteps_data()
{
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("blurRadius");
    QTest::addColumn<double>("ratio");

    QTest::newRow("defaults") << 4.0 << 10.0 << 1.0;
    QTest::newRow("no distance") << 0.0 << 10.0 << 1.0;
    QTest::newRow("no blur") << 4.0 << 0.0 << 1.0;
    QTest::newRow("fractional distance") << 2.6 << 3.0 << 1.0;
    QTest::newRow("negative distance") << -3.0 << 8.0 << 1.0;
    QTest::newRow("shadow shallower than the distance") << -6.0 << 7.0 << 1.0;
    QTest::newRow("small blur") << 1.5 << 2.5 << 1.0;
    // Where the distance comes out whole in device pixels, a finer screen shows the steps taken
    // in its own pixels, with the distance and the blur radius scaled to them.
    QTest::newRow("defaults, ratio 2") << 4.0 << 10.0 << 2.0;
    QTest::newRow("defaults, ratio 1.5") << 4.0 << 10.0 << 1.5;
    QTest::newRow("small blur, ratio 2") << 1.5 << 2.5 << 2.0;
    QTest::newRow("negative distance, ratio 1.5") << -2.0 << 6.0 << 1.5;
}

namespace {

// What the effect draws for an item that fills \a itemRect (on whole device pixels) in
// \a itemColour, onto \a image, in device pixels at \a ratio: the oracle's shadow of the source
// image padded by the reach, beneath that image.
void drawOracleShadowed(QImage &image, const QRectF &itemRect, const QColor &itemColour,
    double distance, double blurRadius, const QColor &shadowColour, double ratio)
{
    const double reach = distance + blurRadius;
    const QRectF paddedArea = itemRect.united(itemRect.adjusted(-reach, -reach, reach, reach));
    const QTransform toDevice = QTransform::fromScale(ratio, ratio);
    const QRect padded = toDevice.mapRect(paddedArea).toAlignedRect();
    QImage sourceImage(padded.size(), QImage::Format_ARGB32_Premultiplied);
    sourceImage.fill(0);
    QPainter(&sourceImage)
        .fillRect(toDevice.mapRect(itemRect).translated(-padded.topLeft()), itemColour);
    const QPixmap source = QPixmap::fromImage(sourceImage);
    QPainter painter(&image);
    painter.drawImage(QPointF(padded.topLeft()),
        plainShadow(source, distance * ratio, blurRadius * ratio, shadowColour));
    painter.drawPixmap(QPointF(padded.topLeft()), source);
}

} // namespace

// The effect draws the oracle's shadow beneath the padded source image.
void TestShadowEffect::shadowFollowsItsSteps()
{
    QFETCH(double, distance);
    QFETCH(double, blurRadius);
    QFETCH(double, ratio);

    const QRect itemRect(40, 40, 20, 12);
    const QColor itemColour(10, 200, 30, 180);
    const QColor shadowColour(40, 0, 120, 200);
    const auto item = std::make_unique<SpyItem>(QRectF(QPointF(0, 0), itemRect.size()), itemColour);
    item->setPos(itemRect.topLeft());
    auto *shadow = new GraphicsEffectShadow;
    shadow->setDistance(distance);
    shadow->setBlurRadius(blurRadius);
    shadow->setColor(shadowColour);
    const QImage image
        = renderItem(item.get(), SceneRendering(QSize(100, 100)).atRatio(ratio), shadow);

    QImage expected(QSize(100, 100) * ratio, QImage::Format_ARGB32_Premultiplied);
    expected.fill(0);
    drawOracleShadowed(expected, itemRect, itemColour, distance, blurRadius, shadowColour, ratio);
    COMPARE_IMAGES(image, expected);
}

void TestShadowEffect::shadowFollowsItsStepsInDevicePixels_data()
{
    QTest::addColumn<ShadowHost>("host");
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("blurRadius");

    // An item turned and scaled by 1.5 lands on as many device pixels per unit as the device has;
    // undone through the painter's world, that ratio comes out within rounding of the whole number
    // (a hair below 1 at 30 degrees, exact at 31), and a blur radius of 4 either side of where the
    // blur starts to halve its image.
    for (const double angle : {30.0, 31.0, 45.0, 60.0}) {
        for (const double ratio : {1.0, 2.0}) {
            QTest::addRow("turned %g, ratio %g", angle, ratio)
                << ShadowHost::Scene << angle << 1.0 << ratio << 4.0;
        }
    }
    QTest::newRow("turned 30, default blur") << ShadowHost::Scene << 30.0 << 1.0 << 1.0 << 10.0;
    QTest::newRow("turned 30, in a view") << ShadowHost::View << 30.0 << 1.0 << 1.0 << 4.0;
    QTest::newRow("turned 30, zoom 1.25, blur 12")
        << ShadowHost::Scene << 30.0 << 1.25 << 1.0 << 12.0;
    // A zoomed view puts the source on device pixels at fractions of a unit; large blurs halve
    // the image and scale it back up.
    for (const double blurRadius : {4.0, 8.0, 12.0, 16.0, 20.0, 31.0}) {
        QTest::addRow("zoom 1.25, blur %g, in a view", blurRadius)
            << ShadowHost::View << 0.0 << 1.25 << 1.0 << blurRadius;
    }
    QTest::newRow("zoom 1.25, blur 16") << ShadowHost::Scene << 0.0 << 1.25 << 1.0 << 16.0;
    QTest::newRow("zoom 1.25, blur 16, ratio 2, in a view")
        << ShadowHost::View << 0.0 << 1.25 << 2.0 << 16.0;
    QTest::newRow("zoom 1.25, blur 20, ratio 1.25, in a view")
        << ShadowHost::View << 0.0 << 1.25 << 1.25 << 20.0;
}

namespace {

// How many pixels of two images of one size differ by more than \a tolerance levels, and by how
// many levels at most.
QString pixelsDiffering(const QImage &actual, const QImage &expected, int tolerance = 0)
{
    int count = 0;
    int largest = 0;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            if (a == b)
                continue;
            int levels = 0;
            for (const int shift : {0, 8, 16, 24})
                levels = std::max(
                    levels, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
            if (levels <= tolerance)
                continue;
            ++count;
            largest = std::max(largest, levels);
        }
    }
    return count == 0 ? QString()
                      : QStringLiteral("%1 pixels differ, up to %2 levels; %3")
                            .arg(count)
                            .arg(largest)
                            .arg(firstDifference(actual, expected));
}

} // namespace

// Whatever the item's transform and the view's zoom, the shadow is made by its steps from the
// source as it lands on device pixels, with the distance and the blur radius in the device's
// pixels.
void TestShadowEffect::shadowFollowsItsStepsInDevicePixels()
{
    QFETCH(ShadowHost, host);
    QFETCH(double, angle);
    QFETCH(double, zoom);
    QFETCH(double, ratio);
    QFETCH(double, blurRadius);

    const double distance = 4;
    const QColor shadowColour(40, 0, 120, 200);
    QGraphicsScene scene(0, 0, 100, 100);
    auto *item = new SpyItem(QRectF(0, 0, 21, 13), QColor(10, 200, 30, 180));
    item->setPos(41, 39);
    item->setRotation(angle);
    item->setScale(angle == 0 ? 1 : 1.5);
    scene.addItem(item);
    auto *shadow = new GraphicsEffectShadow;
    shadow->setDistance(distance);
    shadow->setBlurRadius(blurRadius);
    item->setGraphicsEffect(shadow);

    QGraphicsView view(&scene);
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.viewport()->setAutoFillBackground(false);
    view.setTransform(QTransform::fromScale(zoom, zoom));
    view.resize(int(100 * zoom), int(100 * zoom));
    const auto render = [&] {
        if (host == ShadowHost::Scene)
            return renderScene(scene, SceneRendering(QSize(100, 100)).zoomed(zoom).atRatio(ratio));
        QImage image(QSize(100, 100) * zoom * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(0);
        static_cast<QWidget &>(view).render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        image.setDevicePixelRatio(1);
        return image;
    };
    // The source as the effect lays it on device pixels, beneath a shadow that shows nothing.
    shadow->setColor(Qt::transparent);
    const QImage source = render();
    shadow->setColor(shadowColour);
    const QImage image = render();

    // The padded source: the device pixels that hold the item's bounds grown by the reach, in
    // device-independent pixels.
    const double reach = distance + blurRadius;
    const QTransform toView
        = host == ShadowHost::View ? view.viewportTransform() : QTransform::fromScale(zoom, zoom);
    const QRectF padded = QTransform::fromScale(ratio, ratio)
                              .mapRect((item->sceneTransform() * toView)
                                           .mapRect(item->boundingRect())
                                           .adjusted(-reach, -reach, reach, reach));
    // An edge within rounding of a pixel's edge counts as on it.
    const QPoint corner(
        int(std::floor(padded.left() + 1e-6)), int(std::floor(padded.top() + 1e-6)));
    const QPoint end(int(std::ceil(padded.right() - 1e-6)), int(std::ceil(padded.bottom() - 1e-6)));
    const QPixmap paddedSource = QPixmap::fromImage(source.copy(QRect(corner, end - QPoint(1, 1))));
    QImage expected(image.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(0);
    {
        QPainter painter(&expected);
        painter.drawImage(
            corner, plainShadow(paddedSource, distance * ratio, blurRadius * ratio, shadowColour));
        painter.drawImage(0, 0, source);
    }
    // A turned item on show is drawn on the host's painter, as without the effect, and its shadow
    // from a second rendering of it onto an image at another offset; Qt's raster engine does not
    // cover a turned antialiased edge quite alike at every offset, which moves the shadow beneath
    // it by a few levels.
    const int tolerance = angle == 0 ? 0 : 4;
    const QString difference = pixelsDiffering(image, expected, tolerance);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestShadowEffect::shadowOfZoomedItemOnHalfPixels_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("blurRadius");
    QTest::addColumn<bool>("retained");

    for (const double zoom : {1.0, 1.25}) {
        for (const double blurRadius : {4.0, 8.0, 12.0, 16.0, 20.0}) {
            QTest::addRow("zoom %g, blur %g", zoom, blurRadius) << zoom << blurRadius << false;
        }
    }
    QTest::newRow("zoom 1.25, blur 4, retained") << 1.25 << 4.0 << true;
    QTest::newRow("zoom 1.25, blur 20, retained") << 1.25 << 20.0 << true;
}

// A view that centres its zoomed scene can put an item's edges on half device pixels, where the
// least error in the transform that the source is rendered under fills the pixel row beyond. The
// shadow is made by its steps from the item as it lands on device pixels without the effect, and
// the item keeps those pixels.
void TestShadowEffect::shadowOfZoomedItemOnHalfPixels()
{
    QFETCH(double, zoom);
    QFETCH(double, blurRadius);
    QFETCH(bool, retained);

    const double distance = 4;
    const QColor shadowColour(0, 0, 0, 80);
    QGraphicsScene scene(0, 0, 100, 100);
    auto *item = new SpyItem(QRectF(0, 0, 30, 20), QColor(200, 30, 30, 128));
    // At zoom 1.25, with the view's own pixel down, its top and bottom lie at 43.5 and 68.5.
    item->setPos(30, 34);
    scene.addItem(item);
    QGraphicsView view(&scene);
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.viewport()->setAutoFillBackground(false);
    view.setTransform(QTransform::fromScale(zoom, zoom));
    // Three pixels taller than the zoomed scene, which the view centres a whole pixel down.
    const QSize viewSize(int(100 * zoom), int(100 * zoom) + 3);
    view.resize(viewSize);
    const auto render = [&] {
        QImage image(viewSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(0);
        static_cast<QWidget &>(view).render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const QImage plain = render();
    auto *shadow = new GraphicsEffectShadow;
    shadow->setDistance(distance);
    shadow->setBlurRadius(blurRadius);
    shadow->setColor(shadowColour);
    shadow->setShadowRetained(retained);
    item->setGraphicsEffect(shadow);
    const QImage image = render();

    const double reach = distance + blurRadius;
    const QRect padded = view.viewportTransform()
                             .mapRect(item->sceneBoundingRect())
                             .adjusted(-reach, -reach, reach, reach)
                             .toAlignedRect();
    QImage expected(viewSize, QImage::Format_ARGB32_Premultiplied);
    expected.fill(0);
    {
        QPainter painter(&expected);
        painter.drawImage(padded.topLeft(),
            plainShadow(
                QPixmap::fromImage(plain.copy(padded)), distance, blurRadius, shadowColour));
        painter.drawImage(0, 0, plain);
    }
    const QString difference = pixelsDiffering(image, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// With the shadow retained, the effect draws what it draws without, and shows every change.
void TestShadowEffect::shadowRetainedDrawsAsWithout()
{
    QGraphicsScene scene;
    auto *item = new SpyItem(QRectF(0, 0, 20, 12), QColor(10, 200, 30, 180));
    item->setPos(40, 40);
    scene.addItem(item);
    auto *shadow = new GraphicsEffectShadow;
    QVERIFY(!shadow->isShadowRetained());
    item->setGraphicsEffect(shadow);
    const QImage made = renderScene(scene, QSize(100, 100));

    shadow->setShadowRetained(true);
    QVERIFY(shadow->isShadowRetained());
    COMPARE_IMAGES(renderScene(scene, QSize(100, 100)), made);
    COMPARE_IMAGES(renderScene(scene, QSize(100, 100)), made);

    shadow->setColor(QColor(0, 0, 255, 200));
    const QImage blue = renderScene(scene, QSize(100, 100));
    shadow->setShadowRetained(false);
    COMPARE_IMAGES(renderScene(scene, QSize(100, 100)), blue);
    shadow->setShadowRetained(true);

    item->painting = [](QPainter *painter, const QRectF &rect) {
        painter->fillRect(rect.adjusted(0, 0, -10, 0), Qt::red);
    };
    item->update();
    const QImage changed = renderScene(scene, QSize(100, 100));
    shadow->setShadowRetained(false);
    COMPARE_IMAGES(renderScene(scene, QSize(100, 100)), changed);
    QVERIFY(changed != blue);

    shadow->setShadowRetained(true);
    shadow->setDistance(7);
    const QImage further = renderScene(scene, QSize(100, 100));
    shadow->setShadowRetained(false);
    COMPARE_IMAGES(renderScene(scene, QSize(100, 100)), further);
}

void TestShadowEffect::shadowWithoutShadowDrawsSourceOnly_data()
{
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("blurRadius");

    QTest::newRow("no reach") << 0.0 << 0.0;
    QTest::newRow("blur cancels distance") << 5.0 << -5.0;
    QTest::newRow("empty shadow") << -20.0 << 30.0;
    // From here on the rows would size images from NaN or beyond int's range: undefined
    // behaviour that only the sanitizers report if the result happens to look right.
    QTest::newRow("NaN distance") << kNaN << 10.0;
    QTest::newRow("NaN blur radius") << 4.0 << kNaN;
    QTest::newRow("infinite distance") << kInf << 10.0;
    QTest::newRow("infinite blur radius") << 4.0 << kInf;
    QTest::newRow("minus infinite distance") << -kInf << 10.0;
    QTest::newRow("stretch not finite") << 1e308 << -1e308 + 1e300;
    QTest::newRow("huge distance") << 1e9 << 10.0;
}

void TestShadowEffect::shadowWithoutShadowDrawsSourceOnly()
{
    QFETCH(double, distance);
    QFETCH(double, blurRadius);

    const auto item = std::make_unique<SpyItem>(QRectF(0, 0, 20, 20), QColor(10, 200, 30, 180));
    item->setPos(40, 40);
    const QImage plain = renderItem(item.get(), QSize(100, 100));
    auto *shadow = new GraphicsEffectShadow;
    shadow->setDistance(distance);
    shadow->setBlurRadius(blurRadius);
    const QImage image = renderItem(item.get(), QSize(100, 100), shadow);
    COMPARE_IMAGES(image, plain);
}

void TestShadowEffect::shadowsOfTwoColoursDrawnByTurns_data()
{
    QTest::addColumn<bool>("retained");

    QTest::newRow("made at every draw") << false;
    QTest::newRow("retained") << true;
}

// Two shadows of other colours and sizes in one scene, drawn by turns: each draws the oracle's
// shadow every time, whatever the other left in what the shadows share (the colour table of the
// last colour, the stretch maps of the last sizes, the work memory).
void TestShadowEffect::shadowsOfTwoColoursDrawnByTurns()
{
    QFETCH(bool, retained);

    struct Shadowed
    {
        QRect rect;
        QColor colour;
    };
    const Shadowed items[]
        = {{QRect(30, 40, 20, 20), QColor(200, 0, 0, 200)}, {QRect(130, 40, 36, 12), Qt::blue}};
    const QColor itemColour(10, 200, 30, 180);
    QGraphicsScene scene;
    QImage expected(200, 100, QImage::Format_ARGB32_Premultiplied);
    expected.fill(0);
    for (const Shadowed &each : items) {
        auto *item = new SpyItem(QRectF(QPointF(0, 0), each.rect.size()), itemColour);
        item->setPos(each.rect.topLeft());
        scene.addItem(item); // the scene owns it
        auto *shadow = new GraphicsEffectShadow;
        shadow->setColor(each.colour);
        shadow->setShadowRetained(retained);
        item->setGraphicsEffect(shadow); // the item owns it
        drawOracleShadowed(expected, each.rect, itemColour, 4.0, 10.0, each.colour, 1.0);
    }
    for (int turn = 0; turn < 3; ++turn)
        COMPARE_IMAGES(renderScene(scene, QSize(200, 100)), expected);
}

// An item whose paint renders another scene with a shadowed item of its own, in the middle of its
// own shadow's draw, draws what it draws when it paints that picture made beforehand.
void TestShadowEffect::shadowedItemPaintingAnotherShadowedItem()
{
    QGraphicsScene inner;
    auto *innerItem = new SpyItem(QRectF(0, 0, 16, 10), QColor(0, 0, 200));
    innerItem->setPos(12, 12);
    inner.addItem(innerItem); // the scene owns it
    auto *innerShadow = new GraphicsEffectShadow;
    innerShadow->setColor(QColor(255, 0, 0, 200));
    innerShadow->setDistance(2);
    innerShadow->setBlurRadius(4);
    innerItem->setGraphicsEffect(innerShadow); // the item owns it
    const QSize innerArea(40, 34);
    const QImage picture = renderScene(inner, innerArea);
    QVERIFY(
        countPixels(picture, [](QRgb pixel) { return qRed(pixel) > 0 && qBlue(pixel) == 0; }) > 0);

    QGraphicsScene outer;
    auto *item = new SpyItem(QRectF(QPointF(0, 0), innerArea));
    item->setPos(30, 30);
    outer.addItem(item); // the scene owns it
    item->setGraphicsEffect(new GraphicsEffectShadow); // the item owns it
    item->painting = [&picture](QPainter *painter, const QRectF &) {
        painter->drawImage(QPointF(0, 0), picture);
    };
    const QImage expected = renderScene(outer, QSize(100, 100));

    item->painting = [&inner, innerArea](QPainter *painter, const QRectF &) {
        painter->drawImage(QPointF(0, 0), renderScene(inner, innerArea));
    };
    item->update();
    COMPARE_IMAGES(renderScene(outer, QSize(100, 100)), expected);
}
namespace {

// How far the halo reaches beyond an opaque red source along one row or column: the pixels of
// its stronger part (alpha 64 or more; the faint tail rounds differently on either side) before
// the first red one and after the last.
struct HaloReach
{
    int before = -1;
    int after = -1;
};

HaloReach haloAlong(const QImage &image, bool row, int at)
{
    const int length = row ? image.width() : image.height();
    int firstPainted = -1, lastPainted = -1, firstRed = -1, lastRed = -1;
    for (int i = 0; i < length; ++i) {
        const QRgb pixel = row ? image.pixel(i, at) : image.pixel(at, i);
        if (qAlpha(pixel) < 64)
            continue;
        if (firstPainted < 0)
            firstPainted = i;
        lastPainted = i;
        if (pixel == qRgb(255, 0, 0)) {
            if (firstRed < 0)
                firstRed = i;
            lastRed = i;
        }
    }
    if (firstRed < 0)
        return HaloReach();
    return HaloReach {firstRed - firstPainted, lastPainted - lastRed};
}

} // namespace

void TestShadowEffect::shadowAtDevicePixelRatio_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<double>("distance");

    for (const qreal ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 3.0}) {
        for (const double distance : {4.0, 4.5, 2.5}) {
            QTest::addRow("ratio %g, distance %g", ratio, distance) << ratio << distance;
        }
    }
}

// On a high-DPI device the source image has more pixels than logical units; the shadow must keep
// its place around it and be the shadow at ratio 1 in finer pixels.
void TestShadowEffect::shadowAtDevicePixelRatio()
{
    QFETCH(qreal, ratio);
    QFETCH(double, distance);

    const QSize sceneSize(100, 100);
    QGraphicsScene scene;
    auto *item = new SpyItem(QRectF(0, 0, 20, 20), Qt::red);
    item->setPos(40, 40);
    scene.addItem(item);
    auto *shadow = new GraphicsEffectShadow;
    shadow->setDistance(distance);
    shadow->setBlurRadius(6);
    shadow->setColor(QColor(0, 0, 255));
    item->setGraphicsEffect(shadow);

    const QImage image = renderScene(scene, SceneRendering(sceneSize).atRatio(ratio));
    const int middle = qRound(50 * ratio);
    const HaloReach across = haloAlong(image, true, middle);
    const HaloReach down = haloAlong(image, false, middle);
    const QString reaches = QStringLiteral("left %1, right %2, top %3, bottom %4")
                                .arg(across.before)
                                .arg(across.after)
                                .arg(down.before)
                                .arg(down.after);
    // Even within the rounding of a fractional distance, which at ratio 1 moves the shadow by up
    // to a pixel: a logical pixel, as many device pixels as the ratio.
    const int rounding = std::max(1, int(ratio));
    QVERIFY2(across.before > 0 && down.before > 0, qPrintable(reaches));
    QVERIFY2(std::abs(across.before - across.after) <= rounding, qPrintable(reaches));
    QVERIFY2(std::abs(down.before - down.after) <= rounding, qPrintable(reaches));
    QVERIFY2(std::abs(across.before - down.before) <= 1, qPrintable(reaches));

    // The shadow at ratio 1, scaled up, within the blur's rounding. Along the source's edge the
    // scaled image blends source and shadow, so the comparison starts a logical pixel outside.
    const QImage expected
        = renderScene(scene, sceneSize)
              .scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRectF around = QRectF(39, 39, 22, 22);
    // A stretched silhouette is placed on whole pixels at ratio 1: there a fractional distance
    // moves the shadow up to half a logical pixel. At this ratio a fractional distance in device
    // pixels is placed smoothly, within half a device pixel. On the halo's steep slope the largest
    // difference is taken against the scaled shadow as far off as the two together.
    const double movedAtOne = distance == std::floor(distance) ? 0 : 0.5 * ratio;
    const double deviceDistance = distance * ratio;
    const double movedHere = deviceDistance == std::floor(deviceDistance) ? 0 : 0.5;
    // The stretch takes the nearest pixels, which at this ratio puts an edge of the silhouette up
    // to a device pixel from where the stretch at ratio 1, scaled up, puts it.
    const double stretchedHere = ratio == 1 ? 0 : 1;
    const int shift = int(std::ceil(movedAtOne + movedHere + stretchedHere));
    const auto expectedAlpha = [&](int x, int y) {
        return qAlpha(expected.pixel(
            qBound(0, x, expected.width() - 1), qBound(0, y, expected.height() - 1)));
    };
    int largest = 0;
    qint64 total = 0;
    int compared = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (around.contains(QPointF(x + 0.5, y + 0.5) / ratio))
                continue;
            const int alpha = qAlpha(image.pixel(x, y));
            const int difference = std::abs(alpha - expectedAlpha(x, y));
            int nearest = difference;
            for (int dy = -shift; dy <= shift; ++dy) {
                for (int dx = -shift; dx <= shift; ++dx)
                    nearest = std::min(nearest, std::abs(alpha - expectedAlpha(x + dx, y + dy)));
            }
            largest = std::max(largest, nearest);
            total += difference;
            ++compared;
        }
    }
    const double mean = double(total) / compared;
    const QString differences = QStringLiteral("alpha differs by up to %1, %2 on average; %3")
                                    .arg(largest)
                                    .arg(mean)
                                    .arg(reaches);
    QVERIFY2(largest <= 48 && mean <= 2.0, qPrintable(differences));
}

namespace {

// A source with every kind of pixel: an opaque middle, a translucent antialiased disc with
// saturated colours around it, clear corners.
void paintCard(QPainter *painter, const QRectF &rect)
{
    painter->fillRect(rect.adjusted(6, 6, -6, -6), QColor(200, 10, 10));
    paintGradientDisc(painter, rect);
}

class CardWidget : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintCard(&painter, rect());
    }
};

// A 30 x 22 card at a place in a 100 x 100 area, shown by one host on a clear background, and
// rendered onto an image of any device pixel ratio as a screen of that ratio would show it.
class ShadowedCard
{
public:
    ShadowedCard(
        ShadowHost host, const QPointF &position, const QTransform &viewTransform, qreal opacity)
        : m_host(host)
    {
        const QRectF card(0, 0, 30, 22);
        if (host == ShadowHost::ProxiedWidget) {
            m_widget = new CardWidget;
            m_widget->resize(card.size().toSize());
            // The scene owns the proxy, and the proxy the widget.
            m_scene.addWidget(m_widget)->setPos(position);
            return;
        }
        if (host == ShadowHost::Widget || host == ShadowHost::RenderedWidget) {
            m_window.resize(100, 100);
            m_widget = new CardWidget(&m_window); // the window owns it
            m_widget->setGeometry(QRect(position.toPoint(), card.size().toSize()));
            // Rendered by itself, a widget is clipped to its rectangle; without a background of
            // its own the halo shows through the card's clear corners.
            if (host == ShadowHost::RenderedWidget)
                m_widget->setAttribute(Qt::WA_NoSystemBackground);
            return;
        }
        m_scene.setSceneRect(0, 0, 100, 100);
        m_item = new SpyItem(card); // the scene owns it
        m_item->painting = paintCard;
        m_item->setPos(position);
        m_item->setOpacity(opacity);
        m_scene.addItem(m_item);
        if (host == ShadowHost::View) {
            m_view = std::make_unique<QGraphicsView>(&m_scene);
            m_view->setFrameShape(QFrame::NoFrame);
            m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_view->viewport()->setAutoFillBackground(false);
            m_view->setTransform(viewTransform);
            m_view->resize(100, 100);
        }
    }

    // Puts the effect on the card, which then owns it; null takes the card's effect away.
    void setEffect(QGraphicsEffect *effect)
    {
        if (m_widget)
            m_widget->setGraphicsEffect(effect);
        else
            m_item->setGraphicsEffect(effect);
    }

    QGraphicsScene *scene() { return &m_scene; }

    QImage render(qreal ratio)
    {
        if (m_host == ShadowHost::Scene || m_host == ShadowHost::ProxiedWidget)
            return renderScene(m_scene, SceneRendering(QSize(100, 100)).atRatio(ratio));
        QImage image(
            QSize(qRound(100 * ratio), qRound(100 * ratio)), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(0);
        switch (m_host) {
        case ShadowHost::Scene:
        case ShadowHost::ProxiedWidget:
            break;
        case ShadowHost::View:
            static_cast<QWidget &>(*m_view).render(
                &image, QPoint(), QRegion(), QWidget::DrawChildren);
            break;
        case ShadowHost::Widget:
            m_window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            break;
        case ShadowHost::RenderedWidget:
            m_widget->render(&image, m_widget->pos());
            break;
        }
        image.setDevicePixelRatio(1);
        return image;
    }

private:
    ShadowHost m_host;
    QGraphicsScene m_scene;
    SpyItem *m_item = nullptr;
    std::unique_ptr<QGraphicsView> m_view;
    QWidget m_window;
    CardWidget *m_widget = nullptr;
};

// Where a black halo lies beneath a source, each pixel is the source composed over the halo:
// the source's premultiplied colour channels unchanged, its alpha where it is opaque, and at
// least its alpha elsewhere. Names the first pixel that is not.
QString sourceOverBlackHalo(const QImage &shaded, const QImage &plain)
{
    for (int y = 0; y < plain.height(); ++y) {
        const auto *with = reinterpret_cast<const QRgb *>(shaded.constScanLine(y));
        const auto *without = reinterpret_cast<const QRgb *>(plain.constScanLine(y));
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb p = with[x];
            const QRgb q = without[x];
            const bool colourKept = (p & 0xffffffu) == (q & 0xffffffu);
            const bool alphaKept = qAlpha(q) == 255 ? qAlpha(p) == 255 : qAlpha(p) >= qAlpha(q);
            if (!colourKept || !alphaKept)
                return QStringLiteral("at (%1, %2): %3 with the shadow, %4 without")
                    .arg(x)
                    .arg(y)
                    .arg(p, 8, 16, QLatin1Char('0'))
                    .arg(q, 8, 16, QLatin1Char('0'));
        }
    }
    return QString();
}

} // namespace

void TestShadowEffect::shadowLeavesSourcePixelsAlone_data()
{
    QTest::addColumn<ShadowHost>("host");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<QTransform>("viewTransform");
    QTest::addColumn<qreal>("opacity");
    QTest::addColumn<bool>("retained");

    const struct
    {
        ShadowHost host;
        const char *name;
    } hosts[] = {{ShadowHost::Scene, "scene"}, {ShadowHost::View, "view"},
        {ShadowHost::Widget, "widget"}, {ShadowHost::RenderedWidget, "widget rendered by itself"},
        {ShadowHost::ProxiedWidget, "widget in a proxy"}};
    // Whole logical units whose padded corner falls on an even and on an odd unit, and a place
    // between units (not for a widget, which sits on whole units).
    const QPointF positions[] = {QPointF(40, 40), QPointF(41, 43), QPointF(40.3, 40.6)};
    for (const auto &host : hosts) {
        for (const qreal ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0}) {
            for (const QPointF &position : positions) {
                if (host.host != ShadowHost::Scene && host.host != ShadowHost::View
                    && position != position.toPoint())
                    continue;
                for (const bool retained : {false, true}) {
                    QTest::addRow("%s, ratio %g, at (%g, %g)%s", host.name, ratio, position.x(),
                        position.y(), retained ? ", retained" : "")
                        << host.host << ratio << position << QTransform() << 1.0 << retained;
                }
            }
        }
    }
    // Over the device's right and bottom edges, where Qt's own image of the source is cut.
    for (const qreal ratio : {1.0, 2.0, 1.25}) {
        QTest::addRow("scene, ratio %g, over the edge, retained", ratio)
            << ShadowHost::Scene << ratio << QPointF(80, 90) << QTransform() << 1.0 << true;
        QTest::addRow("view, ratio %g, over the edge, retained", ratio)
            << ShadowHost::View << ratio << QPointF(80, 90) << QTransform() << 1.0 << true;
    }
    for (const qreal ratio : {1.0, 1.25, 2.0}) {
        QTest::addRow("view turned 30 degrees, ratio %g", ratio)
            << ShadowHost::View << ratio << QPointF(40, 40) << QTransform().rotate(30) << 1.0
            << false;
        QTest::addRow("view zoomed 1.5, ratio %g", ratio)
            << ShadowHost::View << ratio << QPointF(30, 30) << QTransform::fromScale(1.5, 1.5)
            << 1.0 << false;
    }
    // The source image carries the item's opacity once, wherever it is rendered.
    for (const qreal ratio : {1.0, 1.25, 1.75, 2.0}) {
        QTest::addRow("scene, ratio %g, item at opacity 0.5", ratio)
            << ShadowHost::Scene << ratio << QPointF(41, 43) << QTransform() << 0.5 << false;
        QTest::addRow("view, ratio %g, item at opacity 0.3, retained", ratio)
            << ShadowHost::View << ratio << QPointF(40.3, 40.6) << QTransform() << 0.3 << true;
    }
}

// The shadow only adds its halo: where the source is opaque the result is the source drawn
// without the effect, and elsewhere the source composed over the halo, at every device pixel
// ratio. Qt's source image is offset by whole logical units, which at a fractional ratio fall
// between device pixels.
void TestShadowEffect::shadowLeavesSourcePixelsAlone()
{
    QFETCH(ShadowHost, host);
    QFETCH(qreal, ratio);
    QFETCH(QPointF, position);
    QFETCH(QTransform, viewTransform);
    QFETCH(qreal, opacity);
    QFETCH(bool, retained);

    ShadowedCard card(host, position, viewTransform, opacity);
    const QImage plain = card.render(ratio);
    auto *shadow = new GraphicsEffectShadow;
    shadow->setShadowRetained(retained);
    card.setEffect(shadow);

    // A clear halo shows nothing: every pixel is the plain one. Twice, for a retained shadow
    // drawn again as it was kept.
    shadow->setColor(Qt::transparent);
    shadow->setShadowRetained(qEnvironmentVariableIsSet("RETAIN"));
    COMPARE_IMAGES(card.render(ratio), plain);
    COMPARE_IMAGES(card.render(ratio), plain);

    // The default halo lies beneath the source, and around it.
    shadow->setColor(GraphicsEffectShadow().color());
    for (int draw = 0; draw < 2; ++draw) {
        const QImage shaded = card.render(ratio);
        const QString fault = sourceOverBlackHalo(shaded, plain);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY(shaded != plain);
    }
}

void TestShadowEffect::shadowFollowsTheDeviceItIsDrawnOn_data()
{
    QTest::addColumn<ShadowHost>("host");
    QTest::addColumn<qreal>("before");
    QTest::addColumn<qreal>("after");
    QTest::addColumn<bool>("retained");

    const std::pair<qreal, qreal> moves[]
        = {{1.0, 2.0}, {2.0, 1.0}, {1.0, 1.25}, {1.25, 1.0}, {2.0, 1.75}, {1.5, 3.0}};
    for (const auto &move : moves) {
        for (const bool retained : {false, true}) {
            QTest::addRow(
                "scene, ratio %g then %g%s", move.first, move.second, retained ? ", retained" : "")
                << ShadowHost::Scene << move.first << move.second << retained;
        }
        QTest::addRow("view, ratio %g then %g", move.first, move.second)
            << ShadowHost::View << move.first << move.second << false;
    }
}

// An unchanged source drawn with the same world transform on a device of another ratio (a window
// moved to another screen, a scene exported at a finer ratio) is drawn at that ratio: Qt keeps
// its image of the source across devices, and drawing it showed the first device's pixels scaled.
void TestShadowEffect::shadowFollowsTheDeviceItIsDrawnOn()
{
    QFETCH(ShadowHost, host);
    QFETCH(qreal, before);
    QFETCH(qreal, after);
    QFETCH(bool, retained);

    ShadowedCard card(host, QPointF(41, 43), QTransform(), 1);
    const QImage plain = card.render(after);
    auto *shadow = new GraphicsEffectShadow;
    shadow->setShadowRetained(retained);
    card.setEffect(shadow);

    shadow->setColor(Qt::transparent);
    shadow->setShadowRetained(qEnvironmentVariableIsSet("RETAIN"));
    card.render(before);
    COMPARE_IMAGES(card.render(after), plain);

    shadow->setColor(GraphicsEffectShadow().color());
    card.render(before);
    const QString fault = sourceOverBlackHalo(card.render(after), plain);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestShadowEffect::retainedShadowAsksForNoRepaint_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<qreal>("other");

    QTest::newRow("ratio 1, and 2") << 1.0 << 2.0;
    QTest::newRow("ratio 2, and 1") << 2.0 << 1.0;
    QTest::newRow("ratio 1, and 1.25") << 1.0 << 1.25;
    QTest::newRow("ratio 1.25, and 1") << 1.25 << 1.0;
}

// A retained shadow drawn again on the same device marks its scene changed no more, and one
// drawn on devices of two ratios by turns (a view beside an export of its scene, each made when
// the scene changes) marks it changed at most once: else a view would repaint for ever.
void TestShadowEffect::retainedShadowAsksForNoRepaint()
{
    QFETCH(qreal, ratio);
    QFETCH(qreal, other);

    ShadowedCard card(ShadowHost::Scene, QPointF(41, 43), QTransform(), 1);
    auto *shadow = new GraphicsEffectShadow;
    shadow->setShadowRetained(true);
    card.setEffect(shadow);
    card.render(ratio);
    QCoreApplication::processEvents();
    QSignalSpy changed(card.scene(), &QGraphicsScene::changed);
    for (int draw = 0; draw < 3; ++draw) {
        card.render(ratio);
        QCoreApplication::processEvents();
    }
    QCOMPARE(changed.count(), 0);
    for (int draw = 0; draw < 4; ++draw) {
        card.render(draw % 2 == 0 ? other : ratio);
        QCoreApplication::processEvents();
    }
    QVERIFY2(changed.count() <= 1, qPrintable(QString::number(changed.count())));
}

void TestShadowEffect::shadowOfTranslucentItem_data()
{
    QTest::addColumn<qreal>("opacity");
    QTest::addColumn<bool>("parentTranslucent");

    QTest::newRow("opaque") << 1.0 << false;
    QTest::newRow("own opacity 0.5") << 0.5 << false;
    QTest::newRow("parent's opacity 0.5") << 0.5 << true;
    QTest::newRow("own opacity 0.3") << 0.3 << false;
    QTest::newRow("own opacity 0.75") << 0.75 << false;
}

// The source image that Qt hands to the effect already carries the item's opacity: the item
// must look as it does without the effect, and its shadow fade with it once.
void TestShadowEffect::shadowOfTranslucentItem()
{
    QFETCH(qreal, opacity);
    QFETCH(bool, parentTranslucent);

    const QSize sceneSize(100, 100);
    QGraphicsScene scene;
    auto *parent = new QGraphicsRectItem(QRectF(0, 0, 1, 1));
    parent->setPen(Qt::NoPen);
    scene.addItem(parent);
    auto *item = new SpyItem(QRectF(0, 0, 20, 20), Qt::red);
    item->setParentItem(parent);
    item->setPos(40, 40);
    (parentTranslucent ? static_cast<QGraphicsItem *>(parent) : item)->setOpacity(opacity);

    // On white, with a shadow that shows nothing (a translucent source would show a visible one
    // through itself), every pixel is the item's without the effect.
    const QImage plain
        = renderScene(scene, SceneRendering(sceneSize).onBackground(qRgb(255, 255, 255)));
    auto *shadow = new GraphicsEffectShadow;
    shadow->setColor(Qt::transparent);
    shadow->setShadowRetained(qEnvironmentVariableIsSet("RETAIN"));
    item->setGraphicsEffect(shadow);
    const QImage shaded
        = renderScene(scene, SceneRendering(sceneSize).onBackground(qRgb(255, 255, 255)));
    QVERIFY2(shaded == plain,
        qPrintable(QStringLiteral("green %1 with the effect, %2 without; %3")
                       .arg(qGreen(shaded.pixel(50, 50)))
                       .arg(qGreen(plain.pixel(50, 50)))
                       .arg(firstDifference(shaded, plain))));

    shadow->setColor(QColor(0, 0, 255));
    const QImage halo = renderScene(scene, sceneSize);

    // The halo at opacity 1, for comparison.
    (parentTranslucent ? static_cast<QGraphicsItem *>(parent) : item)->setOpacity(1.0);
    const QImage fullHalo = renderScene(scene, sceneSize);
    for (const QPoint &point : {QPoint(36, 50), QPoint(63, 50), QPoint(50, 30), QPoint(50, 68)}) {
        const int expected = qRound(qAlpha(fullHalo.pixel(point)) * opacity);
        // The blur works in whole levels, so a fainter silhouette rounds a little differently.
        QVERIFY2(std::abs(qAlpha(halo.pixel(point)) - expected) <= std::max(3, expected / 8),
            qPrintable(QStringLiteral("at (%1, %2): alpha %3, expected %4")
                           .arg(point.x())
                           .arg(point.y())
                           .arg(qAlpha(halo.pixel(point)))
                           .arg(expected)));
    }
}

namespace {

// Keeps Qt's pixmap cache at a limit for one test, as an application may set it.
class PixmapCacheLimit
{
public:
    explicit PixmapCacheLimit(int kilobytes) : m_saved(QPixmapCache::cacheLimit())
    {
        QPixmapCache::clear();
        QPixmapCache::setCacheLimit(kilobytes);
    }
    ~PixmapCacheLimit()
    {
        QPixmapCache::clear();
        QPixmapCache::setCacheLimit(m_saved);
    }
    Q_DISABLE_COPY(PixmapCacheLimit)

private:
    const int m_saved;
};

// A shadowed item in a scene, rendered again and again onto one image, as a view repaints onto
// its own device.
struct RepaintedItem
{
    QGraphicsScene scene;
    SpyItem *item = new SpyItem(QRectF(0, 0, 30, 20), QColor(10, 200, 30, 180));
    GraphicsEffectShadow *shadow = new GraphicsEffectShadow;
    QImage image;

    explicit RepaintedItem(qreal ratio)
        : image(QSize(100, 100) * ratio, QImage::Format_ARGB32_Premultiplied)
    {
        scene.setSceneRect(0, 0, 100, 100);
        item->setPos(30, 30);
        scene.addItem(item);
        shadow->setDistance(3);
        shadow->setBlurRadius(5);
        item->setGraphicsEffect(shadow);
        image.setDevicePixelRatio(ratio);
    }

    QImage render(const QTransform &view = QTransform())
    {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setTransform(view);
        scene.render(&painter, scene.sceneRect(), scene.sceneRect());
        painter.end();
        return image.copy();
    }

    // What the shadow draws when it keeps nothing from an earlier draw.
    QImage renderedAnew(const QTransform &view = QTransform())
    {
        shadow->setShadowRetained(false);
        const QImage anew = render(view);
        shadow->setShadowRetained(true);
        return anew;
    }
};

} // namespace

void TestShadowEffect::retainedShadowShowsChangesAtOnce_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<bool>("pixmapCache");

    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        QTest::addRow("ratio %g", ratio) << ratio << true;
        QTest::addRow("ratio %g, no pixmap cache", ratio) << ratio << false;
    }
}

// A retained shadow shows a change of its item in a paint that follows at once, before the event
// loop runs: Qt tells an effect of a change only when the scene next processes its changes, while
// an export or a view's repaint() may come first. Also where Qt keeps no image of the item (one
// larger than the pixmap cache), after a new view transform, and under a paint that updates its
// own item.
void TestShadowEffect::retainedShadowShowsChangesAtOnce()
{
    QFETCH(qreal, ratio);
    QFETCH(bool, pixmapCache);

    const PixmapCacheLimit limit(pixmapCache ? QPixmapCache::cacheLimit() : 0);
    RepaintedItem repainted(ratio);
    SpyItem &item = *repainted.item;
    const QImage expected = repainted.renderedAnew();
    repainted.shadow->setShadowRetained(true);
    COMPARE_IMAGES(repainted.render(), expected);
    COMPARE_IMAGES(repainted.render(), expected);

    item.painting = [](QPainter *painter, const QRectF &rect) {
        painter->fillRect(rect.adjusted(0, 0, -12, 0), Qt::red);
    };
    item.update();
    const QImage changed = repainted.render();
    COMPARE_IMAGES(changed, repainted.renderedAnew());
    QVERIFY(changed != expected);

    const QTransform zoomed = QTransform::fromScale(1.5, 1.5);
    COMPARE_IMAGES(repainted.render(zoomed), repainted.renderedAnew(zoomed));
    COMPARE_IMAGES(repainted.render(), changed);

    // A paint that changes with every draw and says so from within the paint.
    int draws = 0;
    item.painting = [&item, &draws](QPainter *painter, const QRectF &rect) {
        painter->fillRect(rect.adjusted(0, 0, -(++draws % 3) * 5, 0), Qt::blue);
        item.update();
    };
    item.update();
    for (int draw = 0; draw < 3; ++draw) {
        const int before = draws;
        const QImage drawn = repainted.render();
        // The same paint again, without the effect keeping anything.
        draws = before;
        COMPARE_IMAGES(drawn, repainted.renderedAnew());
    }
}

// An item that paints only the part Qt exposes, first drawn in a repaint of a part of the scene:
// the retained shadow keeps no image of that part for a later repaint of the whole.
void TestShadowEffect::retainedShadowOfPartlyExposedItem()
{
    class ExposedPartItem : public QGraphicsItem
    {
    public:
        ExposedPartItem() { setFlag(ItemUsesExtendedStyleOption); }
        QRectF boundingRect() const override { return QRectF(0, 0, 40, 30); }
        void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *) override
        {
            painter->fillRect(option->exposedRect, QColor(200, 40, 40));
        }
    };

    QGraphicsScene scene(0, 0, 100, 100);
    auto *item = new ExposedPartItem;
    item->setPos(30, 30);
    scene.addItem(item);
    auto *shadow = new GraphicsEffectShadow;
    item->setGraphicsEffect(shadow);
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    const auto render = [&](const QRectF &part) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setClipRect(part);
        scene.render(&painter, part, part);
        painter.end();
        return image.copy();
    };
    const QRectF whole = scene.sceneRect();
    const QImage expected = render(whole);

    shadow->setShadowRetained(true);
    render(QRectF(40, 40, 10, 10));
    COMPARE_IMAGES(render(whole), expected);
    COMPARE_IMAGES(render(whole), expected);
}

void TestShadowEffect::shadowAsIfSourceImageNeverAskedFor_data()
{
    QTest::addColumn<ShadowHost>("host");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QTransform>("viewTransform");
    QTest::addColumn<bool>("retained");
    QTest::addColumn<bool>("padded");
    QTest::addColumn<qreal>("opacity");

    for (const qreal ratio : {1.0, 2.0}) {
        for (const bool retained : {false, true}) {
            const char *kind = retained ? ", retained" : "";
            QTest::addRow("scene, ratio %g%s", ratio, kind)
                << ShadowHost::Scene << ratio << QTransform() << retained << true << 1.0;
            QTest::addRow("scene, ratio %g, unpadded image%s", ratio, kind)
                << ShadowHost::Scene << ratio << QTransform() << retained << false << 1.0;
            // Qt's kept image holds the item at its opacity already.
            QTest::addRow("scene, ratio %g, item opacity 0.5%s", ratio, kind)
                << ShadowHost::Scene << ratio << QTransform() << retained << true << 0.5;
        }
    }
    QTest::newRow("widget") << ShadowHost::Widget << 1.0 << QTransform() << false << true << 1.0;
    QTest::newRow("widget, ratio 2, retained")
        << ShadowHost::Widget << 2.0 << QTransform() << true << true << 1.0;
    // (Qt's image itself is what drawSource() paints once it is kept: at a fractional ratio it
    // lies between device pixels, and a view rendered onto an image finer than its screen has it
    // at the screen's ratio, so those draws show Qt's image and are left out here.)
    for (const bool retained : {false, true}) {
        const char *kind = retained ? ", retained" : "";
        QTest::addRow("view zoomed 1.5%s", kind)
            << ShadowHost::View << 1.0 << QTransform::fromScale(1.5, 1.5) << retained << true
            << 1.0;
        QTest::addRow("view zoomed 1.5, item opacity 0.5%s", kind)
            << ShadowHost::View << 1.0 << QTransform::fromScale(1.5, 1.5) << retained << true
            << 0.5;
    }
}

// A subclass that takes Qt's image of the source after the shadow is drawn (a thumbnail) leaves
// the next draws as they are without it: Qt paints that image from drawSource() from then on, at
// its place in device coordinates with the world transform reset.
void TestShadowEffect::shadowAsIfSourceImageNeverAskedFor()
{
    QFETCH(ShadowHost, host);
    QFETCH(qreal, ratio);
    QFETCH(QTransform, viewTransform);
    QFETCH(bool, retained);
    QFETCH(bool, padded);
    QFETCH(qreal, opacity);

    ShadowedCard card(host, QPointF(41, 43), viewTransform, opacity);
    auto *plain = new GraphicsEffectShadow;
    plain->setShadowRetained(retained);
    card.setEffect(plain);
    const QImage expected = card.render(ratio);

    auto *keeper = new SourceImageKeeper<GraphicsEffectShadow>;
    keeper->setShadowRetained(retained);
    keeper->padMode = padded ? QGraphicsEffect::PadToEffectiveBoundingRect : QGraphicsEffect::NoPad;
    card.setEffect(keeper);
    // Under a zoom the item on show is drawn by Qt, from its kept image once there is one; that
    // image holds the item faded once, as it should, but rounded apart from a direct draw by one
    // level at some edge pixels.
    const int tolerance = opacity != 1 && !viewTransform.isIdentity() ? 1 : 0;
    for (int draw = 0; draw < 3; ++draw) {
        const QString difference = pixelsDiffering(card.render(ratio), expected, tolerance);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
    QVERIFY(!keeper->kept.isNull());
}

void TestShadowEffect::shadowLeavesGlyphsAlone_data()
{
    QTest::addColumn<double>("itemScale");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QTransform>("turn");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<bool>("retained");

    // A scale whose inverse times itself is not exactly 1.
    const double scale = 1.2814052782702885;
    const QTransform turned = QTransform().rotate(30);
    for (const bool retained : {false, true}) {
        const char *kind = retained ? ", retained" : "";
        QTest::addRow("item scaled 1.2814%s", kind)
            << scale << 1.0 << QTransform() << 1.0 << retained;
        QTest::addRow("turned 30 degrees, zoomed 1.25%s", kind)
            << 1.0 << 1.25 << turned << 1.0 << retained;
        QTest::addRow("zoomed 1.2814%s", kind) << 1.0 << scale << QTransform() << 1.0 << retained;
        QTest::addRow("item scaled 1.2814, ratio 1.25%s", kind)
            << scale << 1.0 << QTransform() << 1.25 << retained;
        QTest::addRow("at rest%s", kind) << 1.0 << 1.0 << QTransform() << 1.0 << retained;
    }
}

// Glyphs are placed on whole pixels: a text item drawn through the world transform multiplied
// by its inverse (never exactly the identity) can have glyphs a pixel away. With a clear halo the
// shadowed text is the text without the effect.
void TestShadowEffect::shadowLeavesGlyphsAlone()
{
    QFETCH(double, itemScale);
    QFETCH(double, zoom);
    QFETCH(QTransform, turn);
    QFETCH(qreal, ratio);
    QFETCH(bool, retained);

    QGraphicsSimpleTextItem text(QStringLiteral("The quick brown fox jumps over the lazy dog"));
    text.setBrush(Qt::black);
    text.setPos(10, 10);
    text.setScale(itemScale);
    const SceneRendering how = SceneRendering(QSize(200, 100))
                                   .zoomed(zoom)
                                   .turned(turn)
                                   .atRatio(ratio)
                                   .onBackground(qRgb(255, 255, 255));
    const QImage plain = renderItem(&text, how);

    auto *shadow = new GraphicsEffectShadow;
    shadow->setShadowRetained(retained);
    shadow->setColor(Qt::transparent);
    text.setGraphicsEffect(shadow);
    for (int draw = 0; draw < 2; ++draw)
        COMPARE_IMAGES(renderItem(&text, how), plain);
}

// A child deleted from under an item leaves no trace in a retained shadow: Qt keeps its image of
// the item across that change, so the shadow and the source shown are those of the item now.
void TestShadowEffect::retainedShadowOfDeletedChild()
{
    const auto makeCard = [](QGraphicsScene &scene) {
        auto *card = new SpyItem(QRectF(0, 0, 30, 22)); // the scene owns it
        card->painting = paintCard;
        card->setPos(41, 43);
        scene.addItem(card);
        auto *shadow = new GraphicsEffectShadow;
        shadow->setShadowRetained(true);
        card->setGraphicsEffect(shadow);
        return card;
    };
    for (const qreal ratio : {1.0, 2.0}) {
        QGraphicsScene fresh(0, 0, 100, 100);
        makeCard(fresh);
        const QImage expected = renderScene(fresh, SceneRendering(QSize(100, 100)).atRatio(ratio));

        QGraphicsScene scene(0, 0, 100, 100);
        SpyItem *card = makeCard(scene);
        auto *child = new SpyItem(QRectF(0, 0, 12, 10), Qt::blue);
        child->setParentItem(card);
        child->setPos(10, 6);
        const SceneRendering how = SceneRendering(QSize(100, 100)).atRatio(ratio);
        const QImage withChild = renderScene(scene, how);
        QVERIFY(withChild != expected);
        delete child;
        COMPARE_IMAGES(renderScene(scene, how), expected);
        QCoreApplication::processEvents();
        COMPARE_IMAGES(renderScene(scene, how), expected);
    }
}

// An item whose paint drops its retained shadow deletes the effect in the middle of its draw:
// the draw touches nothing of it afterwards (the sanitized build reports a use after free), and
// the item is shown plain from the next render on.
void TestShadowEffect::retainedShadowDroppedWhileDrawn()
{
    QGraphicsScene scene(0, 0, 100, 100);
    auto *item = new SpyItem(QRectF(0, 0, 20, 20)); // the scene owns it
    item->setPos(40, 40);
    scene.addItem(item);
    auto *shadow = new GraphicsEffectShadow;
    shadow->setShadowRetained(true);
    const QPointer<QGraphicsEffect> alive(shadow);
    item->setGraphicsEffect(shadow);
    item->painting = [item](QPainter *painter, const QRectF &rect) {
        painter->fillRect(rect, Qt::red);
        if (item->paints == 1)
            item->setGraphicsEffect(nullptr);
    };
    renderScene(scene, QSize(100, 100));
    QVERIFY(alive.isNull());

    const QImage after = renderScene(scene, QSize(100, 100));
    QCOMPARE(countPixels(after, qRgb(255, 0, 0)), 400);
    QCOMPARE(countPixels(after, 0u), 100 * 100 - 400);
}

QTEST_MAIN(TestShadowEffect)
#include "tst_shadoweffect.moc"

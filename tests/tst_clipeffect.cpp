// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// GraphicsEffectClip, and the clipping that it shares with GraphicsEffectClipPathRotated: the
// effect's clip narrows the painter's, on items and on widgets, and never reaches outside the
// host's clip, at any zoom or turn of the painter.

#include <easel/effects.h>

#include "effectprobes.h"
#include "pixelcount.h"
#include "scenerendering.h"
#include "testimages.h"

#include <QGraphicsItem>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <memory>

class TestClipEffect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clipNarrowsPainterClip_data();
    void clipNarrowsPainterClip();
    void clipEffectsClipWidgets_data();
    void clipEffectsClipWidgets();
    void clipEffectsStayInsideHostClip_data();
    void clipEffectsStayInsideHostClip();
    void clipEffectsOnWidgetsStayInsideHostClip_data();
    void clipEffectsOnWidgetsStayInsideHostClip();
};

void TestClipEffect::clipNarrowsPainterClip_data()
{
    QTest::addColumn<ProbedEffectMaker>("makeEffect");
    QTest::addColumn<QRectF>("entryClip");
    QTest::addColumn<QRect>("painted");
    QTest::addColumn<QRectF>("seenClip");
    QTest::addColumn<int>("paints");

    // The item fills (0, 0, 20, 20) and sits at (10, 10); painted is in image coordinates,
    // entryClip and seenClip in item coordinates. A null entry clip is a painter whose clip is
    // off: the effect's clip then applies alone.
    const QRectF painterClip(0, 0, 6, 6);
    const QRectF unclipped;
    const auto clip = [](const QRectF &rect) {
        return ProbedEffectMaker([rect] { return probed<GraphicsEffectClip>(rect); });
    };
    const auto clipPath = [](const QRectF &rect) {
        return ProbedEffectMaker([rect] {
            return probed<GraphicsEffectClipPathRotated>(
                0.0, square(rect), QPointF(), QTransform());
        });
    };

    QTest::newRow("rectangle across the painter's clip")
        << clip(QRectF(4, 4, 8, 8)) << painterClip << QRect(14, 14, 2, 2) << QRectF(4, 4, 2, 2)
        << 1;
    QTest::newRow("rectangle around the painter's clip")
        << clip(QRectF(-5, -5, 30, 30)) << painterClip << QRect(10, 10, 6, 6) << QRectF(0, 0, 6, 6)
        << 1;
    QTest::newRow("rectangle outside the painter's clip")
        << clip(QRectF(10, 12, 6, 4)) << painterClip << QRect() << QRectF() << 1;
    QTest::newRow("rectangle of negative size") << clip(QRectF(8, 8, -4, -4)) << painterClip
                                                << QRect(14, 14, 2, 2) << QRectF(4, 4, 2, 2) << 1;
    QTest::newRow("empty rectangle")
        << clip(QRectF(5, 5, 0, 0)) << painterClip << QRect() << QRectF() << 1;

    QTest::newRow("rectangle, unclipped painter")
        << clip(QRectF(4, 4, 8, 8)) << unclipped << QRect(14, 14, 8, 8) << QRectF(4, 4, 8, 8) << 1;
    QTest::newRow("rectangle beyond the source, unclipped painter")
        << clip(QRectF(18, 18, 20, 20)) << unclipped << QRect(28, 28, 2, 2)
        << QRectF(18, 18, 20, 20) << 1;
    QTest::newRow("rectangle outside the source, unclipped painter")
        << clip(QRectF(40, 40, 5, 5)) << unclipped << QRect() << QRectF() << 1;
    QTest::newRow("rectangle of negative size, unclipped painter")
        << clip(QRectF(8, 8, -4, -4)) << unclipped << QRect(14, 14, 4, 4) << QRectF(4, 4, 4, 4)
        << 1;
    QTest::newRow("empty rectangle, unclipped painter")
        << clip(QRectF(5, 5, 0, 0)) << unclipped << QRect() << QRectF() << 1;

    // The rotated clip draws nothing of a source that its own clip misses, whatever the painter's.
    QTest::newRow("path across the painter's clip")
        << clipPath(QRectF(4, 4, 8, 8)) << painterClip << QRect(14, 14, 2, 2) << QRectF(4, 4, 2, 2)
        << 1;
    QTest::newRow("path outside the painter's clip")
        << clipPath(QRectF(10, 12, 6, 4)) << painterClip << QRect() << QRectF() << 1;
    QTest::newRow("path outside the source")
        << clipPath(QRectF(40, 40, 5, 5)) << painterClip << QRect() << QRectF() << 0;
    QTest::newRow("path, unclipped painter") << clipPath(QRectF(4, 4, 8, 8)) << unclipped
                                             << QRect(14, 14, 8, 8) << QRectF(4, 4, 8, 8) << 1;
}

void TestClipEffect::clipNarrowsPainterClip()
{
    QFETCH(ProbedEffectMaker, makeEffect);
    QFETCH(QRectF, entryClip);
    QFETCH(QRect, painted);
    QFETCH(QRectF, seenClip);
    QFETCH(int, paints);

    const auto item = std::make_unique<SpyItem>(QRectF(0, 0, 20, 20));
    item->setPos(10, 10);
    const ProbedEffect probe = makeEffect();
    probe.record->entryClip = entryClip;
    probe.record->entryUnclipped = entryClip.isNull();
    const QImage image = renderItem(item.get(), QSize(40, 40), probe.effect);

    COMPARE_IMAGES(image, filled(QSize(40, 40), painted, Qt::red));
    QCOMPARE(item->paints, paints);
    if (!painted.isEmpty()) {
        QVERIFY(item->seen.clipping);
        QCOMPARE(item->seen.clip.normalized(), seenClip);
        QCOMPARE(item->seen.transform, QTransform::fromTranslate(10, 10));
    }
    QCOMPARE(probe.record->entry.clipping, !entryClip.isNull());
    QVERIFY(probe.record->exit == probe.record->entry);
}

void TestClipEffect::clipEffectsClipWidgets_data()
{
    QTest::addColumn<EffectMaker>("makeEffect");

    QTest::newRow("clip rectangle")
        << EffectMaker([] { return new GraphicsEffectClip(QRectF(0, 0, 50, 15)); });
    QTest::newRow("clip path") << EffectMaker([] {
        return new GraphicsEffectClipPathRotated(
            0, square(QRectF(0, 0, 50, 15)), QPointF(), QTransform());
    });
    QTest::newRow("clip path turned a quarter and moved") << EffectMaker([] {
        return new GraphicsEffectClipPathRotated(
            90, square(QRectF(0, 0, 15, 50)), QPointF(), QTransform::fromTranslate(50, 0));
    });
}

namespace {

// A 200 x 100 white window with a red 110 x 30 child at (10, 10) that carries the effect; the
// child's clip to (0, 0, 50, 15), in all the rows that use it, leaves 750 of its pixels.
std::unique_ptr<QWidget> windowWithClippedChild(QGraphicsEffect *effect)
{
    auto window = std::make_unique<QWidget>();
    window->setGeometry(0, 0, 200, 100);
    QPalette windowPalette = window->palette();
    windowPalette.setColor(QPalette::Window, Qt::white);
    window->setPalette(windowPalette);
    auto *child = new QWidget(window.get()); // the window owns it
    child->setGeometry(10, 10, 110, 30);
    QPalette childPalette = child->palette();
    childPalette.setColor(QPalette::Window, Qt::red);
    child->setPalette(childPalette);
    child->setAutoFillBackground(true);
    child->setGraphicsEffect(effect); // the child owns it
    return window;
}

} // namespace

void TestClipEffect::clipEffectsClipWidgets()
{
    QFETCH(EffectMaker, makeEffect);

    // Qt paints a widget source through a painter state of its own, which drops a clip set
    // before the source is drawn: the whole 110 x 30 child showed, 3,300 pixels for 750.
    const std::unique_ptr<QWidget> window = windowWithClippedChild(makeEffect());
    QWidget *child = window->findChild<QWidget *>();
    QCOMPARE(countPixels(window->grab().toImage(), qRgb(255, 0, 0)), 750);
    QCOMPARE(countPixels(child->grab().toImage(), qRgb(255, 0, 0)), 750);

    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QImage onScreen = window->windowHandle()->screen()->grabWindow(window->winId()).toImage();
    QCOMPARE(countPixels(onScreen, qRgb(255, 0, 0)), 750);

    // Rendered by itself onto an image, or in a scene through a proxy, the child is the widget
    // being rendered, of which Qt's image of the source held nothing: no red at all.
    QImage rendered(200, 100, QImage::Format_ARGB32_Premultiplied);
    rendered.fill(Qt::white);
    child->render(&rendered, QPoint(20, 10));
    QCOMPARE(countPixels(rendered, qRgb(255, 0, 0)), 750);

    window->hide();
    child->setParent(nullptr);
    QGraphicsScene scene;
    scene.addWidget(child)->setPos(20, 10); // the scene owns the proxy and the child
    QImage inScene(200, 100, QImage::Format_ARGB32_Premultiplied);
    inScene.fill(Qt::white);
    QPainter painter(&inScene);
    scene.render(&painter, QRectF(0, 0, 200, 100), QRectF(0, 0, 200, 100));
    painter.end();
    QCOMPARE(countPixels(inScene, qRgb(255, 0, 0)), 750);
}

// ---- Both clip effects under the host's clip ----

namespace {

// Where the clip that the host puts on the painter comes from.
enum class HostClip
{
    // QGraphicsScene::render() into the 100 x 100 middle of the 200 x 200 image.
    RenderTarget,
    // A parent item that clips its children to its 50 x 50 rectangle, in the image's middle.
    ClippingParent,
};

constexpr QRgb kBackground = 0xff203040;

// An item filling (0, 0, 200, 200), whose coordinates are the scene's, drawn under the host's
// clip onto a 200 x 200 image of kBackground through a painter zoomed and turned about the
// image's centre. With an effect, the item carries it; with a path, the item is drawn as the
// child of an item that clips its children to that path, which is how Qt itself narrows a clip.
QImage renderUnderHostClip(HostClip host, double zoom, double angle,
    QGraphicsEffect *effect = nullptr, const QPainterPath &clippingPath = QPainterPath())
{
    QGraphicsScene scene;
    scene.setSceneRect(0, 0, 200, 200);
    QGraphicsItem *parent = nullptr;
    if (host == HostClip::ClippingParent) {
        parent = scene.addRect(QRectF(75, 75, 50, 50), Qt::NoPen);
        parent->setFlag(QGraphicsItem::ItemClipsChildrenToShape);
    }
    if (!clippingPath.isEmpty()) {
        QGraphicsItem *clipping = scene.addPath(clippingPath, Qt::NoPen);
        clipping->setFlag(QGraphicsItem::ItemClipsChildrenToShape);
        clipping->setParentItem(parent);
        parent = clipping;
    }
    auto *item = new SpyItem(QRectF(0, 0, 200, 200));
    scene.addItem(item); // the scene owns it
    item->setParentItem(parent);
    item->setGraphicsEffect(effect); // the item owns it

    SceneRendering rendering(QSize(200, 200));
    rendering.turned(QTransform().rotate(angle).scale(zoom, zoom)).onBackground(kBackground);
    if (host == HostClip::RenderTarget)
        rendering.only(QRectF(50, 50, 100, 100));
    return renderScene(scene, rendering);
}

// The pixels that \a drawn changes where \a plain, the same scene without the effect, leaves the
// background: the effect's paint outside the host's clip.
int changedOutside(const QImage &drawn, const QImage &plain)
{
    return countPixels(drawn, [&plain](const QPoint &at, QRgb pixel) {
        return plain.pixel(at) == kBackground && pixel != kBackground;
    });
}

} // namespace

Q_DECLARE_METATYPE(HostClip)

void TestClipEffect::clipEffectsStayInsideHostClip_data()
{
    QTest::addColumn<EffectMaker>("makeEffect");
    QTest::addColumn<QPainterPath>("effectClip");
    QTest::addColumn<HostClip>("host");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("angle");

    // Each effect's clip reaches past the host's clip on three sides and covers part of it.
    const QRectF rightHalf(100, 0, 100, 200);
    const QPainterPath strip = square(QRectF(100, -100, 60, 400));
    const QPointF pivot(130, 100);
    QPainterPath itemBounds;
    itemBounds.addRect(QRectF(0, 0, 200, 200));
    const QPainterPath turnedStrip
        = placedAsItem(strip, 30, pivot, QTransform()).intersected(itemBounds);
    const struct
    {
        const char *name;
        EffectMaker make;
        QPainterPath clip;
    } effects[] = {
        {"clip rectangle", [rightHalf] { return new GraphicsEffectClip(rightHalf); },
            square(rightHalf)},
        {"rotated clip path",
            [strip, pivot] {
                return new GraphicsEffectClipPathRotated(30, strip, pivot, QTransform());
            },
            turnedStrip},
    };
    const struct
    {
        const char *name;
        HostClip host;
    } hosts[] = {
        {"render target", HostClip::RenderTarget},
        {"clipping parent", HostClip::ClippingParent},
    };
    const struct
    {
        const char *name;
        double zoom;
        double angle;
    } views[] = {{"", 1, 0}, {", zoom 1.25", 1.25, 0}, {", zoom 2", 2, 0},
        {", zoom 1.5 turned 30 degrees", 1.5, 30}, {", zoom 0.75 turned 90 degrees", 0.75, 90}};
    for (const auto &effect : effects) {
        for (const auto &host : hosts) {
            for (const auto &view : views) {
                QTest::addRow("%s in a %s%s", effect.name, host.name, view.name)
                    << effect.make << effect.clip << host.host << view.zoom << view.angle;
            }
        }
    }
}

void TestClipEffect::clipEffectsStayInsideHostClip()
{
    QFETCH(EffectMaker, makeEffect);
    QFETCH(QPainterPath, effectClip);
    QFETCH(HostClip, host);
    QFETCH(double, zoom);
    QFETCH(double, angle);

    // An effect that replaced the host's clip painted outside it: 15,000 pixels beyond the
    // render target and 18,750 beyond the clipping parent, for the rectangle at zoom 1.
    const QImage plain = renderUnderHostClip(host, zoom, angle);
    const QImage clipped = renderUnderHostClip(host, zoom, angle, makeEffect());
    QCOMPARE(changedOutside(clipped, plain), 0);

    // Within the host's clip the effect's clip narrows it as a clipping item would, at any
    // zoom and turn of the painter.
    const QImage narrowed = renderUnderHostClip(host, zoom, angle, nullptr, effectClip);
    QVERIFY(changedOutside(narrowed, plain) == 0 && narrowed != plain);
    QImage blank(narrowed.size(), narrowed.format());
    blank.fill(kBackground);
    QVERIFY(narrowed != blank);
    COMPARE_IMAGES(clipped, narrowed);
}

namespace {

// How a host draws a widget that carries a clip effect.
enum class WidgetHost
{
    // QWidget::render() onto a painter, clipped to deviceClip unless that is the whole image,
    // then scaled by zoom: the clip is in other terms than the painter's transform.
    Render,
    // A QGraphicsProxyWidget under an item that clips its children to deviceClip.
    ProxyUnderClippingParent,
};

} // namespace

Q_DECLARE_METATYPE(WidgetHost)

void TestClipEffect::clipEffectsOnWidgetsStayInsideHostClip_data()
{
    QTest::addColumn<EffectMaker>("makeEffect");
    QTest::addColumn<WidgetHost>("host");
    QTest::addColumn<QRect>("deviceClip");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("visible");

    const QRect wholeImage(0, 0, 200, 100);
    const QRect corner(0, 0, 40, 20);
    const struct
    {
        const char *name;
        EffectMaker make;
    } effects[] = {
        {"clip rectangle", [] { return new GraphicsEffectClip(QRectF(0, 0, 50, 15)); }},
        {"rotated clip path",
            [] {
                return new GraphicsEffectClipPathRotated(
                    90, square(QRectF(0, 0, 15, 50)), QPointF(), QTransform::fromTranslate(50, 0));
            }},
    };
    // The child's 50 x 15 that the effect keeps, at (10, 10) of the window, cut by the host's
    // clip: the corner keeps 30 x 10 of it; zoomed twice, the child's clip covers (20, 20) to
    // (120, 50) of the image, of which the clip to (0, 0, 80, 40) keeps 60 x 20.
    for (const auto &effect : effects) {
        QTest::addRow("%s, unclipped painter", effect.name)
            << effect.make << WidgetHost::Render << wholeImage << 1.0 << 750;
        QTest::addRow("%s, clipped painter", effect.name)
            << effect.make << WidgetHost::Render << corner << 1.0 << 300;
        QTest::addRow("%s, clipped painter zoomed afterwards", effect.name)
            << effect.make << WidgetHost::Render << QRect(0, 0, 80, 40) << 2.0 << 1200;
        QTest::addRow("%s, proxy under a clipping parent", effect.name)
            << effect.make << WidgetHost::ProxyUnderClippingParent << corner << 1.0 << 300;
    }
}

void TestClipEffect::clipEffectsOnWidgetsStayInsideHostClip()
{
    QFETCH(EffectMaker, makeEffect);
    QFETCH(WidgetHost, host);
    QFETCH(QRect, deviceClip);
    QFETCH(double, zoom);
    QFETCH(int, visible);

    std::unique_ptr<QWidget> window = windowWithClippedChild(makeEffect());
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(kBackground);
    if (host == WidgetHost::Render) {
        QPainter painter(&image);
        if (deviceClip != image.rect())
            painter.setClipRect(deviceClip);
        painter.scale(zoom, zoom);
        window->render(
            &painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    } else {
        QGraphicsScene scene;
        QGraphicsItem *parent = scene.addRect(QRectF(deviceClip), Qt::NoPen);
        parent->setFlag(QGraphicsItem::ItemClipsChildrenToShape);
        QGraphicsProxyWidget *proxy = scene.addWidget(window.release()); // the proxy owns it
        proxy->setParentItem(parent);
        image = renderScene(scene, SceneRendering(image.size()).onBackground(kBackground));
    }

    QCOMPARE(countPixels(image, qRgb(255, 0, 0)), visible);
    QCOMPARE(countPixels(image,
                 [deviceClip](const QPoint &at, QRgb pixel) {
                     return !deviceClip.contains(at) && pixel != kBackground;
                 }),
        0);
}

QTEST_MAIN(TestClipEffect)
#include "tst_clipeffect.moc"

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// What every effect of the library keeps to, checked on all of them: its class and properties as
// Qt's property system and bindings see them, change signals, repaints, the painter restored,
// ownership, and a scene that drops or deletes an effect, even in the middle of its draw.

#include <easel/effects.h>

#include "effectprobes.h"
#include "scenerendering.h"
#include "testimages.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMetaProperty>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

// Puts the library's effects through tests that are mostly driven by tables. The tables hold
// functions that make an effect instead of effects, because the item, widget or smart pointer that
// receives an effect owns and deletes it, and a row must start from a fresh one. Where painting
// matters, the test hosts the effect on a SpyItem or SpyWidget, which counts its paints and can
// run code in the middle of one. Results are read through the meta-object, signal spies, the
// painter state recorded around a draw, and QPointers that turn null when an effect is deleted.
class TestEffectConventions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void effectsAreTheirOwnClass_data();
    void effectsAreTheirOwnClass();
    void propertiesReadAndWrite_data();
    void propertiesReadAndWrite();
    void propertiesNotifyChanges_data();
    void propertiesNotifyChanges();
    void settersRepaintOnlyWhenTheReachChanges_data();
    void settersRepaintOnlyWhenTheReachChanges();
    void settingTheValueHeldWhilePaintingLeavesTheViewIdle_data();
    void settingTheValueHeldWhilePaintingLeavesTheViewIdle();
    void drawRestoresPainterState_data();
    void drawRestoresPainterState();
    void parentOwnsEffect();
    void effectReplacedOrItemDeletedInScene();
    void effectSurvivesItsItemDroppingIt_data();
    void effectSurvivesItsItemDroppingIt();
};

// ---- Conventions shared by every effect ----

void TestEffectConventions::effectsAreTheirOwnClass_data()
{
    QTest::addColumn<EffectMaker>("makeEffect");
    QTest::addColumn<QByteArray>("className");

    // The stream operator of a test row takes its type from the argument, which must match the
    // column's type, so the lambda has to be wrapped in EffectMaker explicitly.
    QTest::newRow("background colour")
        << EffectMaker([] { return new GraphicsEffectBackgroundColor(Qt::blue); })
        << QByteArray("GraphicsEffectBackgroundColor");
    QTest::newRow("clip") << EffectMaker([] { return new GraphicsEffectClip(QRectF(0, 0, 5, 5)); })
                          << QByteArray("GraphicsEffectClip");
    QTest::newRow("rotated clip path") << EffectMaker([] {
        return new GraphicsEffectClipPathRotated(0, QPainterPath(), QPointF(), QTransform());
    }) << QByteArray("GraphicsEffectClipPathRotated");
    QTest::newRow("gradient noise") << EffectMaker([] { return new GraphicsEffectGradientNoise; })
                                    << QByteArray("GraphicsEffectGradientNoise");
    QTest::newRow("shadow") << EffectMaker([] { return new GraphicsEffectShadow; })
                            << QByteArray("GraphicsEffectShadow");
}

// Each effect is a QGraphicsEffect with a class of its own in Qt's meta-object system: inspectors,
// style sheets and bindings name it, and a cast by class name finds it.
void TestEffectConventions::effectsAreTheirOwnClass()
{
    QFETCH(EffectMaker, makeEffect);
    QFETCH(QByteArray, className);

    const std::unique_ptr<QGraphicsEffect> effect(makeEffect());
    // A class without a Q_OBJECT macro of its own would report the name of its nearest base class
    // here.
    QCOMPARE(QByteArray(effect->metaObject()->className()), className);
    QVERIFY(effect->inherits(className.constData()));
    QVERIFY(effect->inherits("QGraphicsEffect"));
}

void TestEffectConventions::propertiesReadAndWrite_data()
{
    QTest::addColumn<EffectMaker>("makeEffect");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("initial");
    QTest::addColumn<QVariant>("written");

    const EffectMaker background
        = [] { return new GraphicsEffectBackgroundColor(QColor(1, 2, 3, 4)); };
    const EffectMaker clip = [] { return new GraphicsEffectClip(QRectF(1, 2, 3, 4)); };
    const EffectMaker rotated = [] {
        return new GraphicsEffectClipPathRotated(12.5, QPainterPath(), QPointF(), QTransform());
    };
    const EffectMaker shadow = [] { return new GraphicsEffectShadow; };

    // The written colour is in the HSV model on purpose. QColor's comparison includes the model,
    // so a setter or getter that converted to RGB on the way would fail this row.
    QTest::newRow("backgroundColor")
        << background << QByteArray("backgroundColor") << QVariant(QColor(1, 2, 3, 4))
        << QVariant(QColor::fromHsv(120, 50, 60, 70));
    QTest::newRow("backgroundColor invalid") << background << QByteArray("backgroundColor")
                                             << QVariant(QColor(1, 2, 3, 4)) << QVariant(QColor());
    // A negative width and a zero height must come back as written, so the rectangle may be
    // neither normalized nor replaced by an empty one.
    QTest::newRow("clipRect") << clip << QByteArray("clipRect") << QVariant(QRectF(1, 2, 3, 4))
                              << QVariant(QRectF(5, 6, -7, 0));
    // The angle is kept as given and not wrapped into one turn: -400 reads back as -400, not as
    // 320 or -40.
    QTest::newRow("angle") << rotated << QByteArray("angle") << QVariant(12.5) << QVariant(-400.0);
    // The shadow is made without arguments, so the initial values in this row and the next three
    // also fix its defaults: distance 4, blur radius 10, black at alpha 80, not retained.
    QTest::newRow("distance") << shadow << QByteArray("distance") << QVariant(4.0)
                              << QVariant(-2.5);
    QTest::newRow("blurRadius") << shadow << QByteArray("blurRadius") << QVariant(10.0)
                                << QVariant(0.25);
    QTest::newRow("color") << shadow << QByteArray("color") << QVariant(QColor(0, 0, 0, 80))
                           << QVariant(QColor(10, 20, 30));
    QTest::newRow("shadowRetained")
        << shadow << QByteArray("shadowRetained") << QVariant(false) << QVariant(true);
}

void TestEffectConventions::propertiesReadAndWrite()
{
    QFETCH(EffectMaker, makeEffect);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, initial);
    QFETCH(QVariant, written);

    const std::unique_ptr<QGraphicsEffect> effect(makeEffect());
    QCOMPARE(effect->property(property.constData()), initial);
    // setProperty() returns false for a name the class does not declare, yet stores the value as a
    // dynamic property that reads back correctly. Without this check a misspelled or missing
    // property would pass the comparison below.
    QVERIFY(effect->setProperty(property.constData(), written));
    QCOMPARE(effect->property(property.constData()), written);

    // The getters see what the property system wrote.
    if (auto *background = qobject_cast<GraphicsEffectBackgroundColor *>(effect.get()))
        QCOMPARE(background->backgroundColor(), written.value<QColor>());
    if (auto *clip = qobject_cast<GraphicsEffectClip *>(effect.get()))
        QCOMPARE(clip->clipRect(), written.toRectF());
    if (auto *rotated = qobject_cast<GraphicsEffectClipPathRotated *>(effect.get()))
        QCOMPARE(rotated->angle(), written.toDouble());
    if (auto *shadow = qobject_cast<GraphicsEffectShadow *>(effect.get())) {
        // The last branch takes whatever name is left, which is shadowRetained for the rows above.
        // A row for a further shadow property needs a branch of its own, or it is compared with
        // the retained flag.
        const QVariant read = property == "distance" ? QVariant(shadow->distance())
            : property == "blurRadius"               ? QVariant(shadow->blurRadius())
            : property == "color"                    ? QVariant(shadow->color())
                                                     : QVariant(shadow->isShadowRetained());
        QCOMPARE(read, written);
    }
}

void TestEffectConventions::propertiesNotifyChanges_data()
{
    QTest::addColumn<EffectMaker>("makeEffect");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("changed");

    const EffectMaker background = [] { return new GraphicsEffectBackgroundColor(Qt::blue); };
    const EffectMaker clip = [] { return new GraphicsEffectClip(QRectF(0, 0, 5, 5)); };
    const EffectMaker rotated = [] {
        return new GraphicsEffectClipPathRotated(0, QPainterPath(), QPointF(), QTransform());
    };
    const EffectMaker shadow = [] { return new GraphicsEffectShadow; };
    const double nan = std::numeric_limits<double>::quiet_NaN();

    QTest::newRow("background colour")
        << background << QByteArray("backgroundColor") << QVariant(QColor(Qt::green));
    // This is the same blue to the eye, but QColor's comparison tells the HSV model from the RGB
    // one, so the write counts as a change and must be announced.
    QTest::newRow("background colour, another model")
        << background << QByteArray("backgroundColor") << QVariant(QColor(Qt::blue).toHsv());
    QTest::newRow("clip rectangle")
        << clip << QByteArray("clipRect") << QVariant(QRectF(1, 1, 8, 8));
    // Qt's fuzzy comparison would call this the same rectangle; it is stored, so it is a change.
    QTest::newRow("clip rectangle, a tiny step")
        << clip << QByteArray("clipRect") << QVariant(QRectF(0, 0, 5 + 1e-13, 5));
    QTest::newRow("angle") << rotated << QByteArray("angle") << QVariant(45.0);
    // NaN is unequal to itself, so a setter that compared with != alone would take every repeated
    // write of NaN for a change. The last step of the test writes it twice and expects one signal.
    QTest::newRow("angle, NaN") << rotated << QByteArray("angle") << QVariant(nan);
    QTest::newRow("shadow distance") << shadow << QByteArray("distance") << QVariant(6.0);
    QTest::newRow("shadow distance, NaN") << shadow << QByteArray("distance") << QVariant(nan);
    QTest::newRow("shadow blur radius") << shadow << QByteArray("blurRadius") << QVariant(2.5);
    QTest::newRow("shadow colour") << shadow << QByteArray("color") << QVariant(QColor(Qt::red));
    QTest::newRow("shadow retained") << shadow << QByteArray("shadowRetained") << QVariant(true);
}

void TestEffectConventions::propertiesNotifyChanges()
{
    QFETCH(EffectMaker, makeEffect);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, changed);

    const std::unique_ptr<QGraphicsEffect> effect(makeEffect());
    const QMetaObject *metaObject = effect->metaObject();
    // An unknown name gives index -1 and with it an invalid QMetaProperty, which the check below
    // reports before the notify signal is used.
    const QMetaProperty meta
        = metaObject->property(metaObject->indexOfProperty(property.constData()));
    QVERIFY(meta.isValid() && meta.hasNotifySignal());
    // Bindings find the change signal by the property's name.
    QCOMPARE(QByteArray(meta.notifySignal().name()), property + "Changed");
    QSignalSpy spy(effect.get(), meta.notifySignal());
    QVERIFY(spy.isValid());

    // Writing the value held announces nothing.
    QVERIFY(effect->setProperty(property.constData(), effect->property(property.constData())));
    QCOMPARE(spy.count(), 0);

    // A change is announced once, with the new value; writing it again announces nothing more.
    QVERIFY(effect->setProperty(property.constData(), changed));
    // For the rectangle widened by 1e-13 this count is what proves the change, since the fuzzy
    // comparisons below take 5 and 5 + 1e-13 for equal.
    QCOMPARE(spy.count(), 1);
    // The signal must carry the new value as its first argument; a signal without arguments would
    // leave nothing to read here.
    const QVariant announced = spy.at(0).at(0);
    const QVariant stored = effect->property(property.constData());
    // NaN cannot be checked with QCOMPARE against the written value, as the two would never be
    // equal, so both the announced and the stored value are tested with std::isnan().
    if (changed.userType() == QMetaType::Double && std::isnan(changed.toDouble())) {
        QVERIFY(std::isnan(announced.toDouble()) && std::isnan(stored.toDouble()));
    } else {
        QCOMPARE(announced, changed);
        QCOMPARE(stored, changed);
    }
    QVERIFY(effect->setProperty(property.constData(), changed));
    QCOMPARE(spy.count(), 1);
}

void TestEffectConventions::settersRepaintOnlyWhenTheReachChanges_data()
{
    QTest::addColumn<EffectMaker>("makeEffect");
    QTest::addColumn<EffectChange>("change");
    QTest::addColumn<bool>("repaints");

    const EffectMaker background = [] { return new GraphicsEffectBackgroundColor(Qt::blue); };
    const EffectMaker clip = [] { return new GraphicsEffectClip(QRectF(0, 0, 5, 5)); };
    const EffectMaker rotated = [] {
        return new GraphicsEffectClipPathRotated(
            0, square(QRectF(0, 0, 10, 10)), QPointF(), QTransform());
    };
    const EffectMaker shadow = [] { return new GraphicsEffectShadow; };
    // The cast is unchecked, so it may only be used in rows whose effect comes from the shadow
    // maker.
    const auto shadowOf
        = [](QGraphicsEffect *effect) { return static_cast<GraphicsEffectShadow *>(effect); };

    // With false expected, the setter itself schedules no repaint: a new colour, clip rectangle or
    // angle becomes visible at the next paint that something else brings about.
    QTest::newRow("background colour") << background << EffectChange([](QGraphicsEffect *effect) {
        effect->setProperty("backgroundColor", QColor(Qt::green));
    }) << false;
    QTest::newRow("clip rectangle") << clip << EffectChange([](QGraphicsEffect *effect) {
        effect->setProperty("clipRect", QRectF(1, 1, 8, 8));
    }) << false;
    QTest::newRow("angle") << rotated << EffectChange([](QGraphicsEffect *effect) {
        effect->setProperty("angle", 45.0);
    }) << false;
    QTest::newRow("shadow colour") << shadow << EffectChange([shadowOf](QGraphicsEffect *effect) {
        shadowOf(effect)->setColor(Qt::red);
    }) << false;
    // The shadow's reach decides its bounding rectangle, which its setters update when the reach
    // changes, and leave alone for the value it already has.
    QTest::newRow("shadow distance") << shadow << EffectChange([shadowOf](QGraphicsEffect *effect) {
        shadowOf(effect)->setDistance(6.0);
    }) << true;
    QTest::newRow("shadow blur radius")
        << shadow << EffectChange([shadowOf](QGraphicsEffect *effect) {
               shadowOf(effect)->setBlurRadius(2.5);
           })
        << true;
    // This row and the next write the defaults of a new shadow, 4 and 10. If a default changes,
    // the value here must follow, or the row turns into a real change and expects the wrong
    // result.
    QTest::newRow("shadow distance, same value")
        << shadow
        << EffectChange([shadowOf](QGraphicsEffect *effect) { shadowOf(effect)->setDistance(4.0); })
        << false;
    QTest::newRow("shadow blur radius, same value")
        << shadow << EffectChange([shadowOf](QGraphicsEffect *effect) {
               shadowOf(effect)->setBlurRadius(10.0);
           })
        << false;
}

void TestEffectConventions::settersRepaintOnlyWhenTheReachChanges()
{
    QFETCH(EffectMaker, makeEffect);
    QFETCH(EffectChange, change);
    QFETCH(bool, repaints);

    QGraphicsScene scene(0, 0, 100, 100);
    // The item is declared after the scene and so destroyed first, which takes it out of the
    // scene. In the reverse order the scene would delete the item it still holds, and the smart
    // pointer would delete it again.
    const auto item = std::make_unique<SpyItem>(QRectF(0, 0, 20, 20));
    scene.addItem(item.get());
    item->setPos(40, 40);
    QGraphicsEffect *const effect = makeEffect();
    item->setGraphicsEffect(effect);
    renderScene(scene, QSize(100, 100));
    // The scene gathers its changes and emits changed() from the event loop. Those caused by
    // adding, moving and decorating the item must be delivered before the spy exists, or they
    // would be counted as the setter's.
    QCoreApplication::processEvents();

    QSignalSpy changed(&scene, &QGraphicsScene::changed);
    change(effect);
    // Without another round of events the spy would still be empty, and the rows that expect no
    // repaint would pass whatever the setter did.
    QCoreApplication::processEvents();

    QCOMPARE(!changed.isEmpty(), repaints);
}

void TestEffectConventions::settingTheValueHeldWhilePaintingLeavesTheViewIdle_data()
{
    QTest::addColumn<EffectMaker>("makeEffect");
    QTest::addColumn<EffectChange>("setHeld");
    QTest::addColumn<bool>("onWidget");

    const EffectMaker background = [] { return new GraphicsEffectBackgroundColor(Qt::blue); };
    const EffectMaker clip = [] { return new GraphicsEffectClip(QRectF(0, 0, 5, 5)); };
    const EffectMaker rotated = [] {
        return new GraphicsEffectClipPathRotated(
            30, square(QRectF(0, 0, 10, 10)), QPointF(5, 5), QTransform());
    };
    const EffectMaker noise = [] { return new GraphicsEffectGradientNoise; };
    const EffectMaker shadow = [] { return new GraphicsEffectShadow; };
    // Two difficulties are joined here: a shadow that is retained between paints, and a distance
    // that is unequal to itself. Writing NaN back must still be recognized as the value held, or
    // each paint would ask for the next.
    const EffectMaker retainedShadow = [] {
        auto *effect = new GraphicsEffectShadow;
        effect->setShadowRetained(true);
        effect->setDistance(std::numeric_limits<double>::quiet_NaN());
        return effect;
    };
    const auto shadowOf
        = [](QGraphicsEffect *effect) { return static_cast<GraphicsEffectShadow *>(effect); };
    // Every property Qt's property system can write, the base class's included, written back.
    const EffectChange everyProperty = [](QGraphicsEffect *effect) {
        const QMetaObject *metaObject = effect->metaObject();
        // Counting from 0 instead of propertyOffset() takes in the inherited properties, such as
        // objectName of QObject and enabled of QGraphicsEffect.
        for (int i = 0; i < metaObject->propertyCount(); ++i) {
            const QMetaProperty property = metaObject->property(i);
            if (property.isWritable())
                property.write(effect, property.read(effect));
        }
    };

    // An effect reaches its source through a different route on a widget than on a graphics item,
    // so each case is run on both, with the host named in the row.
    for (const bool onWidget : {false, true}) {
        const char *host = onWidget ? "widget" : "item";
        QTest::addRow("background colour, every property, %s", host)
            << background << everyProperty << onWidget;
        QTest::addRow("clip, every property, %s", host) << clip << everyProperty << onWidget;
        QTest::addRow("rotated clip path, every property, %s", host)
            << rotated << everyProperty << onWidget;
        QTest::addRow("gradient noise, every property, %s", host)
            << noise << everyProperty << onWidget;
        QTest::addRow("shadow, every property, %s", host) << shadow << everyProperty << onWidget;
        QTest::addRow("shadow distance, %s", host)
            << shadow << EffectChange([shadowOf](QGraphicsEffect *effect) {
                   shadowOf(effect)->setDistance(shadowOf(effect)->distance());
               })
            << onWidget;
        QTest::addRow("shadow blur radius, %s", host)
            << shadow << EffectChange([shadowOf](QGraphicsEffect *effect) {
                   shadowOf(effect)->setBlurRadius(shadowOf(effect)->blurRadius());
               })
            << onWidget;
        QTest::addRow("shadow colour, %s", host)
            << shadow << EffectChange([shadowOf](QGraphicsEffect *effect) {
                   shadowOf(effect)->setColor(shadowOf(effect)->color());
               })
            << onWidget;
        QTest::addRow("shadow distance property, %s", host)
            << shadow << EffectChange([](QGraphicsEffect *effect) {
                   effect->setProperty("distance", effect->property("distance"));
               })
            << onWidget;
        QTest::addRow("retained shadow, NaN distance, every property, %s", host)
            << retainedShadow << everyProperty << onWidget;
    }
}

namespace {

// A widget that runs a paint of its own and counts its paints, as SpyItem does for an item.
class SpyWidget : public QWidget
{
public:
    std::function<void()> painting;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        // The hook runs before the painter is opened, so the effect's setters are called inside
        // the paint event but with no painter of this widget active.
        if (painting)
            painting();
        QPainter(this).fillRect(rect(), Qt::red);
    }
};

} // namespace

// A source whose paint sets its effect's values to those it holds, as code that applies its
// settings on every paint does, must not be asked to paint again: the view goes idle.
void TestEffectConventions::settingTheValueHeldWhilePaintingLeavesTheViewIdle()
{
    QFETCH(EffectMaker, makeEffect);
    QFETCH(EffectChange, setHeld);
    QFETCH(bool, onWidget);

    QGraphicsEffect *const effect = makeEffect();
    // Points at the counter inside the widget or item, whichever hosts the effect, so that the
    // waiting and counting below are the same for both. It is valid as long as that host lives.
    int *paints = nullptr;
    std::unique_ptr<QWidget> window;
    QGraphicsScene scene(0, 0, 100, 100);
    if (onWidget) {
        window = std::make_unique<QWidget>();
        window->resize(100, 100);
        auto *widget = new SpyWidget; // the window owns it
        widget->setParent(window.get());
        widget->setGeometry(30, 30, 40, 40);
        widget->setGraphicsEffect(effect);
        // The raw pointer to the effect is good for as long as the hook can run, because the
        // widget that holds the hook also owns the effect.
        widget->painting = [effect, setHeld] { setHeld(effect); };
        paints = &widget->paints;
    } else {
        auto *item = new SpyItem(QRectF(0, 0, 20, 20)); // the scene owns it
        item->setPos(40, 40);
        scene.addItem(item);
        item->setGraphicsEffect(effect);
        item->painting = [effect, setHeld](QPainter *painter, const QRectF &rect) {
            setHeld(effect);
            painter->fillRect(rect, Qt::red);
        };
        paints = &item->paints;
        auto *view = new QGraphicsView(&scene);
        view->resize(120, 120);
        window.reset(view);
    }
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // An exposed window need not have painted yet. Without a first paint the hook would not have
    // run, and an idle view would prove nothing.
    QTRY_VERIFY(*paints > 0);
    // Showing a window can bring more than one paint. This pause lets those pass, so that they are
    // not taken for repaints caused by the setters.
    QTest::qWait(50);

    const int settled = *paints;
    QTest::qWait(300);
    // The count must stay exactly the same. If setting a held value asked for an update, each
    // paint would cause another, and the 300 ms would collect a whole run of them.
    QCOMPARE(*paints - settled, 0);
}

void TestEffectConventions::drawRestoresPainterState_data()
{
    QTest::addColumn<ProbedEffectMaker>("makeEffect");

    QTest::newRow("background colour")
        << ProbedEffectMaker([] { return probed<GraphicsEffectBackgroundColor>(Qt::blue); });
    QTest::newRow("clip") << ProbedEffectMaker(
        [] { return probed<GraphicsEffectClip>(QRectF(2, 2, 5, 5)); });
    QTest::newRow("rotated clip path") << ProbedEffectMaker([] {
        return probed<GraphicsEffectClipPathRotated>(
            30.0, square(QRectF(0, 0, 5, 5)), QPointF(2, 2), QTransform());
    });
    // Turned by 30 degrees about (2, 2), the corner (50, 50) lands near (19.6, 67.6), and the rest
    // of the square lies lower still. It misses the 20 x 20 source, so this row covers a draw with
    // nothing left to show, which must hand back the painter unchanged as well.
    QTest::newRow("rotated clip path, empty clip") << ProbedEffectMaker([] {
        return probed<GraphicsEffectClipPathRotated>(
            30.0, square(QRectF(50, 50, 5, 5)), QPointF(2, 2), QTransform());
    });
    QTest::newRow("gradient noise")
        << ProbedEffectMaker([] { return probed<GraphicsEffectGradientNoise>(); });
    QTest::newRow("shadow") << ProbedEffectMaker([] { return probed<GraphicsEffectShadow>(); });
    QTest::newRow("shadow without reach") << ProbedEffectMaker([] {
        // The probe comes back as a pair: the effect as a plain QGraphicsEffect pointer, hence the
        // cast, and the record of what its draw saw. Values the constructor does not take are set
        // here, before the effect has an item.
        const ProbedEffect shadow = probed<GraphicsEffectShadow>();
        static_cast<GraphicsEffectShadow *>(shadow.effect)->setBlurRadius(-4);
        return shadow;
    });
    QTest::newRow("shadow, empty shadow") << ProbedEffectMaker([] {
        const ProbedEffect shadow = probed<GraphicsEffectShadow>();
        static_cast<GraphicsEffectShadow *>(shadow.effect)->setDistance(-30);
        static_cast<GraphicsEffectShadow *>(shadow.effect)->setBlurRadius(40);
        return shadow;
    });
}

void TestEffectConventions::drawRestoresPainterState()
{
    QFETCH(ProbedEffectMaker, makeEffect);

    // A painter that arrives scaled, translucent, clipped and with a hint set.
    const ProbedEffect probe = makeEffect();
    // The clip is smaller than the 20 x 20 item, so an effect that removed or replaced the clip
    // and did not put it back leaves a different state at exit.
    probe.record->entryClip = QRectF(0, 0, 15, 15);

    QGraphicsScene scene;
    const auto item = std::make_unique<SpyItem>(QRectF(0, 0, 20, 20));
    item->setPos(10, 10);
    item->setScale(2);
    item->setOpacity(0.6);
    scene.addItem(item.get());
    item->setGraphicsEffect(probe.effect);
    renderScene(scene, SceneRendering(QSize(80, 80)).withHints(QPainter::SmoothPixmapTransform));

    // This comes first because, had the effect not been drawn, entry and exit would both be
    // untouched and comparing them would say nothing.
    QCOMPARE(probe.record->draws, 1);
    // The opacity and the clip must really have arrived at the effect. Only with a state that
    // differs from a new painter's can restoring it be told from resetting it.
    QCOMPARE(probe.record->entry.opacity, 0.6);
    QVERIFY(probe.record->entry.clipping);
    QVERIFY(probe.record->exit == probe.record->entry);
}

void TestEffectConventions::parentOwnsEffect()
{
    QObject parent;
    // A QPointer does not own its effect and turns null when the effect is destroyed, so the last
    // loop can ask about deleted effects without touching their memory.
    QPointer<QGraphicsEffect> effects[] = {
        new GraphicsEffectBackgroundColor(Qt::red, &parent),
        new GraphicsEffectClip(QRectF(), &parent),
        new GraphicsEffectClipPathRotated(0, QPainterPath(), QPointF(), QTransform(), &parent),
        new GraphicsEffectGradientNoise(&parent),
        new GraphicsEffectShadow(&parent),
    };
    for (const auto &effect : effects)
        QCOMPARE(effect->parent(), &parent);
    qDeleteAll(parent.children());
    for (const auto &effect : effects)
        QVERIFY(effect.isNull());
}

void TestEffectConventions::effectReplacedOrItemDeletedInScene()
{
    const std::function<QGraphicsEffect *()> makers[] = {
        [] { return new GraphicsEffectBackgroundColor(Qt::blue); },
        [] { return new GraphicsEffectClip(QRectF(0, 0, 10, 10)); },
        [] {
            QPainterPath square;
            square.addRect(0, 0, 10, 10);
            return new GraphicsEffectClipPathRotated(30, square, QPointF(5, 5), QTransform());
        },
        [] { return new GraphicsEffectGradientNoise; },
        [] { return new GraphicsEffectShadow; },
    };
    for (const auto &make : makers) {
        QGraphicsScene scene;
        auto item = std::make_unique<SpyItem>(QRectF(0, 0, 20, 20));
        scene.addItem(item.get());
        // The item owns the effect once it is set; the QPointer only watches it.
        const QPointer<QGraphicsEffect> first = make();
        item->setGraphicsEffect(first);
        // The first effect draws once before it is replaced, so the replacement meets an effect
        // that has been in use and not just a newly made one.
        renderScene(scene, QSize(40, 40));

        // Replacing the effect deletes the old one; the new one draws at the next render. A read
        // of a deleted effect or item here shows only under the address sanitizer.
        item->setGraphicsEffect(new GraphicsEffectClip(QRectF(0, 0, 10, 10)));
        QVERIFY(first.isNull());
        const QImage clipped = renderScene(scene, QSize(40, 40));
        // The point (5, 5) lies inside the new 10 x 10 clip and is red. The point (15, 15) lies in
        // the 20 x 20 item but outside the clip, so it must stay transparent; if the old effect
        // still drew, or none did, one of the two would differ.
        QCOMPARE(clipped.pixel(5, 5), qRgb(255, 0, 0));
        QCOMPARE(clipped.pixel(15, 15), 0u);

        // Deleting the item deletes its effect and leaves the scene usable.
        const QPointer<QGraphicsEffect> second = item->graphicsEffect();
        // The item is deleted while it is still in the scene, so its removal has to reach the
        // scene too. The render below would otherwise meet a dangling item.
        item.reset();
        QVERIFY(second.isNull());
        QCOMPARE(renderScene(scene, QSize(40, 40)), filled(QSize(40, 40), QRect(), Qt::red));
    }
}

void TestEffectConventions::effectSurvivesItsItemDroppingIt_data()
{
    QTest::addColumn<EffectMaker>("makeEffect");
    QTest::addColumn<EffectMaker>("makeReplacement");

    // Setting a null effect on an item removes the current one and deletes it, so this maker
    // stands for dropping without a replacement.
    const EffectMaker none = []() -> QGraphicsEffect * { return nullptr; };
    const EffectMaker background = [] { return new GraphicsEffectBackgroundColor(Qt::blue); };
    const EffectMaker clip = [] { return new GraphicsEffectClip(QRectF(0, 0, 10, 10)); };
    const EffectMaker rotated = [] {
        return new GraphicsEffectClipPathRotated(
            30, square(QRectF(0, 0, 10, 10)), QPointF(5, 5), QTransform());
    };
    const EffectMaker noise = [] { return new GraphicsEffectGradientNoise; };
    const EffectMaker shadow = [] { return new GraphicsEffectShadow; };

    QTest::newRow("noise, removed") << noise << none;
    QTest::newRow("noise, replaced by a clip") << noise << clip;
    QTest::newRow("shadow, removed") << shadow << none;
    // The same maker is called for both, but each call returns a new object, so the old shadow is
    // deleted while another of its class takes its place.
    QTest::newRow("shadow, replaced by another shadow") << shadow << shadow;
    QTest::newRow("background colour, removed") << background << none;
    QTest::newRow("clip, replaced by a shadow") << clip << shadow;
    QTest::newRow("rotated clip path, removed") << rotated << none;
}

// An item that drops or replaces its own effect while the effect draws it deletes the effect in
// the middle of its draw(). A draw that still reads the effect afterwards is a heap-use-after-free,
// which only the sanitized build reports; the plain build checks that the scene stays usable and
// draws the item as it now is.
void TestEffectConventions::effectSurvivesItsItemDroppingIt()
{
    QFETCH(EffectMaker, makeEffect);
    QFETCH(EffectMaker, makeReplacement);

    QGraphicsScene scene;
    auto *item = new SpyItem(QRectF(0, 0, 20, 20));
    item->setPos(40, 40);
    scene.addItem(item); // the scene owns it
    const QPointer<QGraphicsEffect> first = makeEffect();
    item->setGraphicsEffect(first);
    item->painting = [item, makeReplacement](QPainter *painter, const QRectF &rect) {
        painter->fillRect(rect, Qt::red);
        // Only the first paint swaps the effect. The second render runs this hook again and must
        // find the replacement left in place, or the image would once more come from a draw whose
        // effect was deleted under it.
        if (item->paints == 1)
            item->setGraphicsEffect(makeReplacement());
    };
    // What this one render shows is Qt's affair (a replaced effect's source reports no offset);
    // the effect must only not touch itself once deleted.
    renderScene(scene, QSize(100, 100));
    // This proves that the swap happened during the render above and that the old effect was
    // deleted at once, which is the situation the test is about.
    QVERIFY(first.isNull());
    // Dropping the effect in mid-draw must not make the same render paint the item a second time.
    QCOMPARE(item->paints, 1);

    // The next render draws the item as it now is: plain, or under the new effect.
    const QImage after = renderScene(scene, QSize(100, 100));
    // The reference is a new item at the same place that has had the replacement from the start.
    // For rows without a replacement the maker returns null, and the item is rendered plain.
    const auto fresh = std::make_unique<SpyItem>(QRectF(0, 0, 20, 20));
    fresh->setPos(40, 40);
    COMPARE_IMAGES(after, renderItem(fresh.get(), QSize(100, 100), makeReplacement()));
}

QTEST_MAIN(TestEffectConventions)
#include "tst_effectconventions.moc"

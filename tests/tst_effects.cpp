// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/effects.h>

#include "effects/shadow/coverageblur_p.h"
#include "effects/shadow/qtblur_p.h"
#include "effects/shadow/retainedshadow_p.h"
#include "effects/shadow/shadowfilter_p.h"
#include "effects/shadow/shadowworkmemory_p.h"
#include "effects/shadow/sourceincolorfill_p.h"
#include "noisemodel.h"
#include "testimages.h"

#include <QGraphicsItem>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// What a painter looked like at one moment; compared whole to show that a draw restored it.
struct PainterState
{
    double opacity = 1.0;
    QTransform transform;
    bool clipping = false;
    QRectF clip;
    QPainter::CompositionMode composition = QPainter::CompositionMode_SourceOver;
    QPainter::RenderHints hints;

    static PainterState of(QPainter *painter)
    {
        PainterState state;
        state.opacity = painter->opacity();
        state.transform = painter->worldTransform();
        state.clipping = painter->hasClipping();
        state.clip = state.clipping ? painter->clipBoundingRect() : QRectF();
        state.composition = painter->compositionMode();
        state.hints = painter->renderHints();
        return state;
    }

    bool operator==(const PainterState &other) const
    {
        return opacity == other.opacity && transform == other.transform
            && clipping == other.clipping && clip == other.clip && composition == other.composition
            && hints == other.hints;
    }
};

// An item that fills its rectangle (or runs a custom paint) and records the painter state its own
// paint() sees.
class SpyItem : public QGraphicsItem
{
public:
    explicit SpyItem(const QRectF &rect, const QColor &color = Qt::red)
        : m_rect(rect), m_color(color)
    { }

    std::function<void(QPainter *, const QRectF &)> painting;
    int paints = 0;
    PainterState seen;

    QRectF boundingRect() const override { return m_rect; }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        ++paints;
        seen = PainterState::of(painter);
        if (painting)
            painting(painter, m_rect);
        else
            painter->fillRect(m_rect, m_color);
    }

private:
    QRectF m_rect;
    QColor m_color;
};

// Wraps an effect's draw() to record the painter state on entry and on return. An entry clip, if
// set, is put on the painter first, to show what the effect does with a clip it is given; an
// unclipped entry switches the painter's clip off, as a host may hand the effect a painter.
struct ProbeRecord
{
    PainterState entry;
    PainterState exit;
    QRectF entryClip;
    bool entryUnclipped = false;
    int draws = 0;
};

template<class Effect> class Probe : public Effect, public ProbeRecord
{
public:
    using Effect::Effect;

protected:
    void draw(QPainter *painter) override
    {
        ++draws;
        if (entryUnclipped)
            painter->setClipping(false);
        else if (!entryClip.isNull())
            painter->setClipRect(entryClip);
        entry = PainterState::of(painter);
        Effect::draw(painter);
        exit = PainterState::of(painter);
    }
};

// Renders the scene's area from (0, 0) to size onto a zero-filled premultiplied image, one scene
// unit on one pixel.
QImage render(QGraphicsScene &scene, const QSize &size)
{
    scene.setSceneRect(0, 0, size.width(), size.height());
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter painter(&image);
    scene.render(&painter, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
    painter.end();
    return image;
}

// Renders the scene's area from (0, 0) to logicalSize as a view at zoom, turned by angle about its
// centre, would show it on a screen of devicePixelRatio: the image has logicalSize * zoom *
// devicePixelRatio device pixels.
QImage renderScaled(QGraphicsScene &scene, const QSize &logicalSize, double zoom,
    double devicePixelRatio, QPainter::RenderHints hints = {}, double angle = 0)
{
    const QRectF source(QPointF(0, 0), logicalSize);
    scene.setSceneRect(source);
    const QSizeF viewSize = QSizeF(logicalSize) * zoom;
    QImage image((viewSize * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(0);
    QPainter painter(&image);
    painter.setRenderHints(hints);
    const QPointF centre(viewSize.width() / 2, viewSize.height() / 2);
    painter.translate(centre);
    painter.rotate(angle);
    painter.translate(-centre);
    scene.render(&painter, QRectF(QPointF(0, 0), viewSize), source);
    painter.end();
    image.setDevicePixelRatio(1);
    return image;
}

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

// Renders one item at pos onto an image of size, with or without an effect.
QImage renderItem(QGraphicsItem *item, const QSize &size, QGraphicsEffect *effect = nullptr)
{
    QGraphicsScene scene;
    scene.addItem(item);
    if (effect)
        item->setGraphicsEffect(effect);
    const QImage image = render(scene, size);
    scene.removeItem(item);
    return image;
}

// An image of size with rect filled in color, as the raster engine paints it.
QImage filled(const QSize &size, const QRect &rect, const QColor &color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter painter(&image);
    painter.fillRect(rect, color);
    return image;
}

// A source with transparent corners, a soft alpha gradient and saturated colours.
void paintGradientDisc(QPainter *painter, const QRectF &rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, QColor(255, 0, 40, 255));
    gradient.setColorAt(0.5, QColor(20, 200, 255, 128));
    gradient.setColorAt(1, QColor(250, 250, 0, 10));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawEllipse(rect.adjusted(2, 2, -2, -2));
}

QPainterPath square(const QRectF &rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

} // namespace

Q_DECLARE_METATYPE(const QMetaObject *)
Q_DECLARE_METATYPE(QPainterPath)

// The columns of the tables that run one check on every effect.
using EffectMaker = std::function<QGraphicsEffect *()>;
using EffectChange = std::function<void(QGraphicsEffect *)>;
// An effect wrapped in a Probe, with the record of what its draw() saw.
struct ProbedEffect
{
    QGraphicsEffect *effect;
    ProbeRecord *record;
};
using ProbedEffectMaker = std::function<ProbedEffect()>;
Q_DECLARE_METATYPE(EffectMaker)
Q_DECLARE_METATYPE(EffectChange)
Q_DECLARE_METATYPE(ProbedEffectMaker)

template<class Effect, class... Arguments> ProbedEffect probed(Arguments &&...arguments)
{
    auto *probe = new Probe<Effect>(std::forward<Arguments>(arguments)...);
    return {probe, probe};
}

class TestEffects : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void metaObjects_data();
    void metaObjects();
    void propertiesReadAndWrite_data();
    void propertiesReadAndWrite();
    void propertiesNotifyChanges_data();
    void propertiesNotifyChanges();
    void settersRepaintOnlyWhenTheReachChanges_data();
    void settersRepaintOnlyWhenTheReachChanges();
    void drawRestoresPainterState_data();
    void drawRestoresPainterState();
    void parentOwnsEffect();

    void backgroundFillsAtFullOpacityUnderSource();
    void transparentBackgroundShowsSourceAlone();
    void clipNarrowsPainterClip_data();
    void clipNarrowsPainterClip();
    void clipEffectsClipWidgets_data();
    void clipEffectsClipWidgets();

    void rotatedClip_data();
    void rotatedClip();
    void rotatedClipFoundByFuzzing_data();
    void rotatedClipFoundByFuzzing();
    void rotatedClipOfLargeCurveAtEveryAngle();
    void rotatedClipOfLargeClosedCurve_data();
    void rotatedClipOfLargeClosedCurve();
    void rotatedClipOfOrdinaryPathKeepsItsPixels_data();
    void rotatedClipOfOrdinaryPathKeepsItsPixels();
    void angleAnimates();

    void clipEffectsStayInsideHostClip_data();
    void clipEffectsStayInsideHostClip();
    void clipEffectsOnWidgetsStayInsideHostClip_data();
    void clipEffectsOnWidgetsStayInsideHostClip();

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
    void noiseSurvivesItsItemDroppingIt_data();
    void noiseSurvivesItsItemDroppingIt();
    void effectReplacedOrItemDeletedInScene();

    void shadowDefaults();
    void shadowBoundingRect_data();
    void shadowBoundingRect();
    void shadowSize_data();
    void shadowSize();
    void shadowColourFillMatchesPainter_data();
    void shadowColourFillMatchesPainter();
    void shadowPaintsHaloUnderSource();
    void shadowFollowsItsSteps_data();
    void shadowFollowsItsSteps();
    void shadowRendererMatchesOracle_data();
    void shadowRendererMatchesOracle();
    void shadowRendererMatchesOracleOnAnyCoverage_data();
    void shadowRendererMatchesOracleOnAnyCoverage();
    void coverageUpscaleMatchesQtsPainter_data();
    void coverageUpscaleMatchesQtsPainter();
    void retainedShadowKeptUntilSomethingChanges();
    void retainedShadowDrawsBothImagesBytes_data();
    void retainedShadowDrawsBothImagesBytes();
    void shadowWorkMemoryGivenBackWhenIdle();
    void shadowRetainedDrawsAsWithout();
    void shadowWithoutShadowDrawsSourceOnly_data();
    void shadowWithoutShadowDrawsSourceOnly();
    void shadowSurvivesItsRemovalDuringPaint_data();
    void shadowSurvivesItsRemovalDuringPaint();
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
};

// ---- Conventions shared by every effect ----

void TestEffects::metaObjects_data()
{
    QTest::addColumn<const QMetaObject *>("metaObject");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QStringList>("properties");

    QTest::newRow("background colour") << &GraphicsEffectBackgroundColor::staticMetaObject
                                       << QStringLiteral("GraphicsEffectBackgroundColor")
                                       << QStringList {QStringLiteral("backgroundColor")};
    QTest::newRow("clip") << &GraphicsEffectClip::staticMetaObject
                          << QStringLiteral("GraphicsEffectClip")
                          << QStringList {QStringLiteral("clipRect")};
    QTest::newRow("rotated clip path")
        << &GraphicsEffectClipPathRotated::staticMetaObject
        << QStringLiteral("GraphicsEffectClipPathRotated") << QStringList {QStringLiteral("angle")};
    QTest::newRow("gradient noise")
        << &GraphicsEffectGradientNoise::staticMetaObject
        << QStringLiteral("GraphicsEffectGradientNoise") << QStringList();
    QTest::newRow("shadow") << &GraphicsEffectShadow::staticMetaObject
                            << QStringLiteral("GraphicsEffectShadow")
                            << QStringList {QStringLiteral("distance"),
                                   QStringLiteral("blurRadius"), QStringLiteral("color"),
                                   QStringLiteral("shadowRetained")};
}

void TestEffects::metaObjects()
{
    QFETCH(const QMetaObject *, metaObject);
    QFETCH(QString, className);
    QFETCH(QStringList, properties);

    QCOMPARE(QString::fromLatin1(metaObject->className()), className);
    QCOMPARE(metaObject->superClass(), &QGraphicsEffect::staticMetaObject);
    // The only methods of its own are the properties' change signals, as on Qt's own effects.
    QCOMPARE(metaObject->methodCount() - metaObject->methodOffset(), properties.size());
    QCOMPARE(metaObject->enumeratorCount(), metaObject->enumeratorOffset());
    QStringList own;
    for (int i = metaObject->propertyOffset(); i < metaObject->propertyCount(); ++i) {
        const QMetaProperty property = metaObject->property(i);
        own << QString::fromLatin1(property.name());
        QVERIFY(property.isReadable() && property.isWritable());
        QVERIFY(property.hasNotifySignal() && !property.isResettable());
        QCOMPARE(property.notifySignal().methodType(), QMetaMethod::Signal);
        QCOMPARE(QString::fromLatin1(property.notifySignal().name()),
            QString::fromLatin1(property.name()) + QStringLiteral("Changed"));
        QCOMPARE(property.notifySignal().parameterCount(), 1);
        QVERIFY(!property.isConstant() && !property.isFinal());
        QVERIFY(property.isDesignable() && property.isScriptable() && property.isStored());
    }
    QCOMPARE(own, properties);
}

void TestEffects::propertiesReadAndWrite_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("initial");
    QTest::addColumn<QVariant>("written");

    QTest::newRow("backgroundColor")
        << QByteArray("backgroundColor") << QVariant(QColor(1, 2, 3, 4))
        << QVariant(QColor::fromHsv(120, 50, 60, 70));
    QTest::newRow("backgroundColor invalid")
        << QByteArray("backgroundColor") << QVariant(QColor(1, 2, 3, 4)) << QVariant(QColor());
    QTest::newRow("clipRect") << QByteArray("clipRect") << QVariant(QRectF(1, 2, 3, 4))
                              << QVariant(QRectF(5, 6, -7, 0));
    QTest::newRow("angle") << QByteArray("angle") << QVariant(12.5) << QVariant(-400.0);
}

void TestEffects::propertiesReadAndWrite()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, initial);
    QFETCH(QVariant, written);

    std::unique_ptr<QGraphicsEffect> effect;
    if (property == "backgroundColor")
        effect = std::make_unique<GraphicsEffectBackgroundColor>(initial.value<QColor>());
    else if (property == "clipRect")
        effect = std::make_unique<GraphicsEffectClip>(initial.toRectF());
    else
        effect = std::make_unique<GraphicsEffectClipPathRotated>(
            initial.toDouble(), QPainterPath(), QPointF(), QTransform());

    QCOMPARE(effect->property(property.constData()), initial);
    QVERIFY(effect->setProperty(property.constData(), written));
    QCOMPARE(effect->property(property.constData()), written);

    // The getters see what the property system wrote.
    if (auto *background = qobject_cast<GraphicsEffectBackgroundColor *>(effect.get()))
        QCOMPARE(background->backgroundColor(), written.value<QColor>());
    if (auto *clip = qobject_cast<GraphicsEffectClip *>(effect.get()))
        QCOMPARE(clip->clipRect(), written.toRectF());
    if (auto *rotated = qobject_cast<GraphicsEffectClipPathRotated *>(effect.get()))
        QCOMPARE(rotated->angle(), written.toDouble());
}

void TestEffects::propertiesNotifyChanges_data()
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
    QTest::newRow("background colour, another model")
        << background << QByteArray("backgroundColor") << QVariant(QColor(Qt::blue).toHsv());
    QTest::newRow("clip rectangle")
        << clip << QByteArray("clipRect") << QVariant(QRectF(1, 1, 8, 8));
    // Qt's fuzzy comparison would call this the same rectangle; it is stored, so it is a change.
    QTest::newRow("clip rectangle, a tiny step")
        << clip << QByteArray("clipRect") << QVariant(QRectF(0, 0, 5 + 1e-13, 5));
    QTest::newRow("angle") << rotated << QByteArray("angle") << QVariant(45.0);
    QTest::newRow("angle, NaN") << rotated << QByteArray("angle") << QVariant(nan);
    QTest::newRow("shadow distance") << shadow << QByteArray("distance") << QVariant(6.0);
    QTest::newRow("shadow distance, NaN") << shadow << QByteArray("distance") << QVariant(nan);
    QTest::newRow("shadow blur radius") << shadow << QByteArray("blurRadius") << QVariant(2.5);
    QTest::newRow("shadow colour") << shadow << QByteArray("color") << QVariant(QColor(Qt::red));
    QTest::newRow("shadow retained") << shadow << QByteArray("shadowRetained") << QVariant(true);
}

void TestEffects::propertiesNotifyChanges()
{
    QFETCH(EffectMaker, makeEffect);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, changed);

    const std::unique_ptr<QGraphicsEffect> effect(makeEffect());
    const QMetaObject *metaObject = effect->metaObject();
    const QMetaProperty meta
        = metaObject->property(metaObject->indexOfProperty(property.constData()));
    QVERIFY(meta.isValid() && meta.hasNotifySignal());
    QSignalSpy spy(effect.get(), meta.notifySignal());
    QVERIFY(spy.isValid());

    // Writing the value held announces nothing.
    QVERIFY(effect->setProperty(property.constData(), effect->property(property.constData())));
    QCOMPARE(spy.count(), 0);

    // A change is announced once, with the new value; writing it again announces nothing more.
    QVERIFY(effect->setProperty(property.constData(), changed));
    QCOMPARE(spy.count(), 1);
    const QVariant announced = spy.at(0).at(0);
    const QVariant stored = effect->property(property.constData());
    if (changed.userType() == QMetaType::Double && std::isnan(changed.toDouble())) {
        QVERIFY(std::isnan(announced.toDouble()) && std::isnan(stored.toDouble()));
    } else {
        QCOMPARE(announced, changed);
        QCOMPARE(stored, changed);
    }
    QVERIFY(effect->setProperty(property.constData(), changed));
    QCOMPARE(spy.count(), 1);
}

void TestEffects::settersRepaintOnlyWhenTheReachChanges_data()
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
    const auto shadowOf
        = [](QGraphicsEffect *effect) { return static_cast<GraphicsEffectShadow *>(effect); };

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
    // The shadow's reach decides its bounding rectangle, which its setters update even for the
    // value it already has.
    QTest::newRow("shadow distance, same value")
        << shadow
        << EffectChange([shadowOf](QGraphicsEffect *effect) { shadowOf(effect)->setDistance(4.0); })
        << true;
    QTest::newRow("shadow blur radius, same value")
        << shadow << EffectChange([shadowOf](QGraphicsEffect *effect) {
               shadowOf(effect)->setBlurRadius(10.0);
           })
        << true;
}

void TestEffects::settersRepaintOnlyWhenTheReachChanges()
{
    QFETCH(EffectMaker, makeEffect);
    QFETCH(EffectChange, change);
    QFETCH(bool, repaints);

    QGraphicsScene scene(0, 0, 100, 100);
    const auto item = std::make_unique<SpyItem>(QRectF(0, 0, 20, 20));
    scene.addItem(item.get());
    item->setPos(40, 40);
    QGraphicsEffect *const effect = makeEffect();
    item->setGraphicsEffect(effect);
    render(scene, QSize(100, 100));
    QCoreApplication::processEvents();

    QSignalSpy changed(&scene, &QGraphicsScene::changed);
    change(effect);
    QCoreApplication::processEvents();

    QCOMPARE(!changed.isEmpty(), repaints);
}

void TestEffects::drawRestoresPainterState_data()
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
    QTest::newRow("rotated clip path, empty clip") << ProbedEffectMaker([] {
        return probed<GraphicsEffectClipPathRotated>(
            30.0, square(QRectF(50, 50, 5, 5)), QPointF(2, 2), QTransform());
    });
    QTest::newRow("gradient noise")
        << ProbedEffectMaker([] { return probed<GraphicsEffectGradientNoise>(); });
    QTest::newRow("shadow") << ProbedEffectMaker([] { return probed<GraphicsEffectShadow>(); });
    QTest::newRow("shadow without reach") << ProbedEffectMaker([] {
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

void TestEffects::drawRestoresPainterState()
{
    QFETCH(ProbedEffectMaker, makeEffect);

    // A painter that arrives scaled, translucent, clipped and with a hint set.
    const ProbedEffect probe = makeEffect();
    probe.record->entryClip = QRectF(0, 0, 15, 15);

    QGraphicsScene scene;
    const auto item = std::make_unique<SpyItem>(QRectF(0, 0, 20, 20));
    item->setPos(10, 10);
    item->setScale(2);
    item->setOpacity(0.6);
    scene.addItem(item.get());
    item->setGraphicsEffect(probe.effect);
    {
        QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(0);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        scene.render(&painter, QRectF(0, 0, 80, 80), QRectF(0, 0, 80, 80));
    }

    QCOMPARE(probe.record->draws, 1);
    QCOMPARE(probe.record->entry.opacity, 0.6);
    QVERIFY(probe.record->entry.clipping);
    QVERIFY(probe.record->exit == probe.record->entry);
}

void TestEffects::parentOwnsEffect()
{
    QObject parent;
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

// ---- Background colour and clip rectangle ----

void TestEffects::backgroundFillsAtFullOpacityUnderSource()
{
    const auto item = std::make_unique<SpyItem>(QRectF(0, 0, 20, 10), Qt::blue);
    // The source covers only the left half of its bounding rectangle.
    item->painting = [](QPainter *painter, const QRectF &rect) {
        painter->fillRect(QRectF(rect.topLeft(), QSizeF(10, 10)), Qt::blue);
    };
    item->setPos(5, 5);
    item->setOpacity(0.5);
    auto *effect = new Probe<GraphicsEffectBackgroundColor>(QColor(0, 255, 0));
    const QImage image = renderItem(item.get(), QSize(30, 20), effect);

    QImage expected = filled(QSize(30, 20), QRect(5, 5, 20, 10), QColor(0, 255, 0));
    {
        QPainter painter(&expected);
        painter.setOpacity(0.5);
        painter.fillRect(QRect(5, 5, 10, 10), Qt::blue);
    }
    COMPARE_IMAGES(image, expected);
    QCOMPARE(item->seen.opacity, 0.5);
    QCOMPARE(effect->exit.opacity, 0.5);
}

void TestEffects::transparentBackgroundShowsSourceAlone()
{
    const auto item = std::make_unique<SpyItem>(QRectF(0, 0, 10, 10), QColor(200, 0, 0, 200));
    item->setPos(3, 4);
    const QImage plain = renderItem(item.get(), QSize(20, 20));
    const QImage withEffect
        = renderItem(item.get(), QSize(20, 20), new GraphicsEffectBackgroundColor(Qt::transparent));
    COMPARE_IMAGES(withEffect, plain);
}

void TestEffects::clipNarrowsPainterClip_data()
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

void TestEffects::clipNarrowsPainterClip()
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

void TestEffects::clipEffectsClipWidgets_data()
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

int redPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == qRgb(255, 0, 0);
    return count;
}

} // namespace

void TestEffects::clipEffectsClipWidgets()
{
    QFETCH(EffectMaker, makeEffect);

    // Qt paints a widget source through a painter state of its own, which drops a clip set
    // before the source is drawn: the whole 110 x 30 child showed, 3,300 pixels for 750.
    const std::unique_ptr<QWidget> window = windowWithClippedChild(makeEffect());
    QWidget *child = window->findChild<QWidget *>();
    QCOMPARE(redPixels(window->grab().toImage()), 750);
    QCOMPARE(redPixels(child->grab().toImage()), 750);

    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QImage onScreen = window->windowHandle()->screen()->grabWindow(window->winId()).toImage();
    QCOMPARE(redPixels(onScreen), 750);
}

// ---- Rotated clip path ----

namespace {

// The clip path rotated about the pivot and then mapped through the path transform.
QPainterPath placedClip(
    double angle, const QPainterPath &path, const QPointF &pivot, const QTransform &pathTransform)
{
    QTransform rotation;
    rotation.translate(pivot.x(), pivot.y());
    rotation.rotate(angle, Qt::ZAxis);
    rotation.translate(-pivot.x(), -pivot.y());
    return pathTransform.map(rotation.map(path));
}

// Clips its source as the rotated clip did before it cut vast curves: the placed path cut to the
// source's rectangle by Qt's path clipper alone. Only for paths on which that clipper is sound.
class PlainIntersectionClip : public QGraphicsEffect
{
public:
    explicit PlainIntersectionClip(const QPainterPath &placed) : m_placed(placed) { }

protected:
    void draw(QPainter *painter) override
    {
        QPainterPath bounds;
        bounds.addRect(boundingRect());
        const QPainterPath clip = m_placed.intersected(bounds);
        if (clip.isEmpty())
            return;
        painter->save();
        painter->setClipPath(clip, Qt::IntersectClip);
        drawSource(painter);
        painter->restore();
    }

private:
    QPainterPath m_placed;
};

// Clips its source to the exact shape, through the painter's clip alone: the source's rectangle,
// then the placed path, with no path clipper involved.
class PainterOnlyClip : public QGraphicsEffect
{
public:
    explicit PainterOnlyClip(const QPainterPath &placed) : m_placed(placed) { }

protected:
    void draw(QPainter *painter) override
    {
        painter->save();
        painter->setClipRect(boundingRect(), Qt::IntersectClip);
        painter->setClipPath(m_placed, Qt::IntersectClip);
        drawSource(painter);
        painter->restore();
    }

private:
    QPainterPath m_placed;
};

// An item filling sourceRect at (10, 10), drawn through the effect onto a 100 x 100 image.
QImage renderThrough(QGraphicsEffect *effect, const QRectF &sourceRect, bool antialiased)
{
    auto item = std::make_unique<SpyItem>(sourceRect);
    item->setPos(10, 10);
    QGraphicsScene scene;
    scene.addItem(item.get());
    item->setGraphicsEffect(effect);
    scene.setSceneRect(0, 0, 100, 100);
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    scene.render(&painter, QRectF(0, 0, 100, 100), QRectF(0, 0, 100, 100));
    painter.end();
    scene.removeItem(item.get());
    return image;
}

// How an image differs from the exact one: the largest difference of a channel, and the number
// of differing pixels that are away from the clip's edge (all nine pixels around them alike in
// the exact image).
struct EdgeDifference
{
    int largest = 0;
    int differing = 0;
    int awayFromEdge = 0;
};

EdgeDifference differenceAlongEdge(const QImage &actual, const QImage &exact)
{
    EdgeDifference difference;
    for (int y = 0; y < exact.height(); ++y) {
        for (int x = 0; x < exact.width(); ++x) {
            const QRgb a = actual.pixel(x, y);
            const QRgb e = exact.pixel(x, y);
            if (a == e)
                continue;
            ++difference.differing;
            difference.largest = std::max(
                {difference.largest, std::abs(qRed(a) - qRed(e)), std::abs(qGreen(a) - qGreen(e)),
                    std::abs(qBlue(a) - qBlue(e)), std::abs(qAlpha(a) - qAlpha(e))});
            bool uniform = true;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const QPoint near(x + dx, y + dy);
                    if (exact.rect().contains(near) && exact.pixel(near) != e)
                        uniform = false;
                }
            }
            if (uniform)
                ++difference.awayFromEdge;
        }
    }
    return difference;
}

} // namespace

void TestEffects::rotatedClip_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<QPainterPath>("path");
    QTest::addColumn<QPointF>("pivot");
    QTest::addColumn<QTransform>("pathTransform");
    QTest::addColumn<QRect>("painted");

    // The source runs from (-20, -20) to (120, 120) and sits at (30, 30); painted is in item
    // coordinates.
    const QPainterPath unit = square(QRectF(0, 0, 10, 10));
    QTest::newRow("angle 0, pivot has no effect")
        << 0.0 << unit << QPointF(77, -3) << QTransform() << QRect(0, 0, 10, 10);
    QTest::newRow("quarter turn about the centre keeps the square")
        << 90.0 << unit << QPointF(5, 5) << QTransform() << QRect(0, 0, 10, 10);
    QTest::newRow("quarter turn about the origin")
        << 90.0 << unit << QPointF(0, 0) << QTransform() << QRect(-10, 0, 10, 10);
    QTest::newRow("rotation before path transform")
        << 90.0 << unit << QPointF(0, 0) << QTransform::fromTranslate(100, 0)
        << QRect(90, 0, 10, 10);
    QTest::newRow("half turn about a corner, then scaled")
        << 180.0 << unit << QPointF(10, 10) << QTransform::fromScale(2, 1) << QRect(20, 10, 20, 10);
    QTest::newRow("clipped by the source's bounds")
        << 0.0 << square(QRectF(110, 110, 50, 50)) << QPointF() << QTransform()
        << QRect(110, 110, 10, 10);
    QTest::newRow("outside the source draws nothing")
        << 0.0 << square(QRectF(200, 0, 10, 10)) << QPointF() << QTransform() << QRect();
    QTest::newRow("rotated out of the source draws nothing")
        << 180.0 << square(QRectF(100, 100, 10, 10)) << QPointF(0, 0) << QTransform() << QRect();
    QTest::newRow("empty path draws nothing")
        << 0.0 << QPainterPath() << QPointF() << QTransform() << QRect();
    QTest::newRow("NaN angle draws nothing")
        << kNaN << unit << QPointF() << QTransform() << QRect();
}

void TestEffects::rotatedClip()
{
    QFETCH(double, angle);
    QFETCH(QPainterPath, path);
    QFETCH(QPointF, pivot);
    QFETCH(QTransform, pathTransform);
    QFETCH(QRect, painted);

    const auto item = std::make_unique<SpyItem>(QRectF(-20, -20, 140, 140));
    item->setPos(30, 30);
    auto *effect = new Probe<GraphicsEffectClipPathRotated>(angle, path, pivot, pathTransform);
    // A painter clip around the whole source: what shows is the effect's clip alone.
    effect->entryClip = QRectF(-20, -20, 140, 140);
    const QImage image = renderItem(item.get(), QSize(160, 160), effect);

    const QRect expected = painted.translated(30, 30);
    COMPARE_IMAGES(image, filled(QSize(160, 160), expected, Qt::red));
    QCOMPARE(item->paints, painted.isEmpty() ? 0 : 1);
    if (!painted.isEmpty()) {
        QCOMPARE(item->seen.clip, QRectF(painted));
        QCOMPARE(item->seen.transform, QTransform::fromTranslate(30, 30));
    }
    QVERIFY(effect->exit == effect->entry);
}

void TestEffects::rotatedClipFoundByFuzzing_data()
{
    QTest::addColumn<QPainterPath>("path");

    // A curve some 1e11 units long against a source one unit wide. Cutting it to the source's
    // rectangle made Qt's path clipper lose the curve's piece inside and dereference an empty
    // path.
    QPainterPath vastCurve;
    vastCurve.moveTo(2, 0.5);
    vastCurve.cubicTo(233333333335.33334, 4666666667.166667, 150000000002, 3000000000.5,
        -249999999998, -4999999999.5);
    QTest::newRow("vast curve") << vastCurve;

    // A small curve along the line y = x - 1, through the corner of the source, closed by
    // straight lines reaching 1e19 units away. No curve is large, but Qt's path clipper, cutting
    // the lines that far away, left nothing of the path along one edge of the source and then
    // read the last element of that empty path.
    QPainterPath farLines;
    farLines.moveTo(0, -1);
    farLines.cubicTo(0, -1, 2, 1, 6.1, 5.1);
    farLines.lineTo(1e17, 3e16);
    farLines.lineTo(-1e19, -1e19);
    QTest::newRow("far lines beside small curve") << farLines;
}

void TestEffects::rotatedClipFoundByFuzzing()
{
    QFETCH(QPainterPath, path);
    const auto item = std::make_unique<SpyItem>(QRectF(5, 5, 1, 1));
    auto *effect = new GraphicsEffectClipPathRotated(0, path, QPointF(), QTransform());
    const QImage image = renderItem(item.get(), QSize(10, 10), effect);

    // Both paths miss the source's one unit, so nothing of it is drawn.
    QCOMPARE(image, filled(QSize(10, 10), QRect(), Qt::red));
}

void TestEffects::rotatedClipOfLargeCurveAtEveryAngle()
{
    // A curve some 300 times larger than the source: at a few whole-degree angles Qt's path
    // clipper lost track of its pieces and crashed. The clip must come out as the exact shape at
    // every angle, up to the rasterizing of its edge: as filed, and moved so that the curve runs
    // through the source at every angle (the pivot on the curve, carried to the source's centre).
    QPainterPath path;
    path.moveTo(768.09, -4201.32);
    path.quadTo(1664.64, 5211.26, -1114.56, -4264.18);
    const QPointF onCurve(745.7025, 489.255); // the curve at t = 0.5
    const QRectF source(0, 0, 40, 30);
    struct Placement
    {
        QPointF pivot;
        QTransform pathTransform;
    };
    const Placement placements[] = {{QPointF(20, 15), QTransform()},
        {onCurve, QTransform::fromTranslate(20 - onCurve.x(), 15 - onCurve.y())}};
    for (const Placement &placement : placements) {
        for (int angle = 0; angle < 360; ++angle) {
            for (const bool antialiased : {false, true}) {
                const QImage image = renderThrough(new GraphicsEffectClipPathRotated(angle, path,
                                                       placement.pivot, placement.pathTransform),
                    source, antialiased);
                const QImage exact = renderThrough(new PainterOnlyClip(placedClip(angle, path,
                                                       placement.pivot, placement.pathTransform)),
                    source, antialiased);
                const EdgeDifference difference = differenceAlongEdge(image, exact);
                QVERIFY2(difference.awayFromEdge == 0,
                    qPrintable(QStringLiteral("angle %1: %2")
                                   .arg(angle)
                                   .arg(firstDifference(image, exact))));
                // Rasterized with antialiasing, the exact clip and Qt's own cut of an ordinary
                // curve differ by up to about 20 levels along the edge; aliased, by a few pixels.
                if (antialiased)
                    QVERIFY2(difference.largest <= 48, qPrintable(QString::number(angle)));
                else
                    QVERIFY2(difference.differing <= 10, qPrintable(QString::number(angle)));
            }
        }
    }
}

void TestEffects::rotatedClipOfLargeClosedCurve_data()
{
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<int>("visiblePixels");

    // Four cubics that approximate a circle 20,000 units across, around a 40 x 40 source.
    QTest::newRow("source inside") << QPointF(20, 20) << 1600;
    QTest::newRow("edge through the source") << QPointF(-9980, 20) << 800;
    QTest::newRow("source outside") << QPointF(-10100, 20) << 0;
}

void TestEffects::rotatedClipOfLargeClosedCurve()
{
    QFETCH(QPointF, centre);
    QFETCH(int, visiblePixels);

    const double radius = 10000;
    const double k = 0.5522847498 * radius;
    const double cx = centre.x();
    const double cy = centre.y();
    QPainterPath circle;
    circle.moveTo(cx + radius, cy);
    circle.cubicTo(cx + radius, cy + k, cx + k, cy + radius, cx, cy + radius);
    circle.cubicTo(cx - k, cy + radius, cx - radius, cy + k, cx - radius, cy);
    circle.cubicTo(cx - radius, cy - k, cx - k, cy - radius, cx, cy - radius);
    circle.cubicTo(cx + k, cy - radius, cx + radius, cy - k, cx + radius, cy);
    circle.closeSubpath();

    const QRectF source(0, 0, 40, 40);
    for (const double angle : {0.0, 1.0, 45.0, 90.0, 180.0, 265.0, 266.0, 359.0}) {
        const QPointF pivot = centre;
        const QPainterPath placed = placedClip(angle, circle, pivot, QTransform());
        const QImage image = renderThrough(
            new GraphicsEffectClipPathRotated(angle, circle, pivot, QTransform()), source, false);
        const QImage exact = renderThrough(new PainterOnlyClip(placed), source, false);
        const EdgeDifference difference = differenceAlongEdge(image, exact);
        QCOMPARE(difference.awayFromEdge, 0);
        int visible = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                visible += qAlpha(image.pixel(x, y)) != 0;
        QVERIFY2(std::abs(visible - visiblePixels) <= 40, qPrintable(QString::number(visible)));
    }
}

void TestEffects::rotatedClipOfOrdinaryPathKeepsItsPixels_data()
{
    QTest::addColumn<QPainterPath>("path");
    QTest::addColumn<QPointF>("pivot");
    QTest::addColumn<QTransform>("pathTransform");

    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(-10, 5, 70, 30));
    QPainterPath quad;
    quad.moveTo(-30, -20);
    quad.quadTo(100, 10, -20, 80);
    QPainterPath loop;
    loop.moveTo(0, 0);
    loop.cubicTo(150, -60, -110, -60, 40, 30);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(-60, -50, 160, 130), 40, 40);
    QTest::newRow("ellipse across the source") << ellipse << QPointF(20, 15) << QTransform();
    QTest::newRow("quadratic curve") << quad << QPointF(0, 0) << QTransform();
    QTest::newRow("self-crossing cubic") << loop << QPointF(20, 15) << QTransform();
    QTest::newRow("rounded rectangle four times the source")
        << rounded << QPointF(20, 15) << QTransform();
    QTest::newRow("scaled ellipse") << ellipse << QPointF(20, 15) << QTransform::fromScale(3, 2);
}

void TestEffects::rotatedClipOfOrdinaryPathKeepsItsPixels()
{
    QFETCH(QPainterPath, path);
    QFETCH(QPointF, pivot);
    QFETCH(QTransform, pathTransform);

    const QRectF source(0, 0, 40, 30);
    for (int angle = 0; angle < 360; angle += 7) {
        for (const bool antialiased : {false, true}) {
            const QImage image = renderThrough(
                new GraphicsEffectClipPathRotated(angle, path, pivot, pathTransform), source,
                antialiased);
            const QImage plain = renderThrough(
                new PlainIntersectionClip(placedClip(angle, path, pivot, pathTransform)), source,
                antialiased);
            COMPARE_IMAGES(image, plain);
        }
    }
}

void TestEffects::angleAnimates()
{
    GraphicsEffectClipPathRotated effect(0, square(QRectF(0, 0, 10, 10)), QPointF(), QTransform());
    QPropertyAnimation animation(&effect, "angle");
    animation.setStartValue(0.0);
    animation.setEndValue(90.0);
    animation.setDuration(40);

    // An animation writes the property only while it runs.
    animation.start();
    animation.pause();
    animation.setCurrentTime(20);
    QCOMPARE(effect.angle(), 45.0);

    animation.resume();
    QTRY_COMPARE(animation.state(), QAbstractAnimation::Stopped);
    QCOMPARE(effect.angle(), 90.0);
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

    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(kBackground);
    QPainter painter(&image);
    painter.translate(100, 100);
    painter.rotate(angle);
    painter.scale(zoom, zoom);
    painter.translate(-100, -100);
    const QRectF area
        = host == HostClip::RenderTarget ? QRectF(50, 50, 100, 100) : QRectF(0, 0, 200, 200);
    scene.render(&painter, area, area);
    return image;
}

// The pixels that \a drawn changes where \a plain, the same scene without the effect, leaves the
// background: the effect's paint outside the host's clip.
int changedOutside(const QImage &drawn, const QImage &plain)
{
    int count = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            count += plain.pixel(x, y) == kBackground && drawn.pixel(x, y) != kBackground;
    return count;
}

} // namespace

Q_DECLARE_METATYPE(HostClip)

void TestEffects::clipEffectsStayInsideHostClip_data()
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
        = placedClip(30, strip, pivot, QTransform()).intersected(itemBounds);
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

void TestEffects::clipEffectsStayInsideHostClip()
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

void TestEffects::clipEffectsOnWidgetsStayInsideHostClip_data()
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

void TestEffects::clipEffectsOnWidgetsStayInsideHostClip()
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
        scene.setSceneRect(image.rect());
        QGraphicsItem *parent = scene.addRect(QRectF(deviceClip), Qt::NoPen);
        parent->setFlag(QGraphicsItem::ItemClipsChildrenToShape);
        QGraphicsProxyWidget *proxy = scene.addWidget(window.release()); // the proxy owns it
        proxy->setParentItem(parent);
        QPainter painter(&image);
        scene.render(&painter, image.rect(), image.rect());
    }

    QCOMPARE(redPixels(image), visible);
    int changedOutside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            changedOutside += !deviceClip.contains(x, y) && image.pixel(x, y) != kBackground;
    QCOMPARE(changedOutside, 0);
}

// ---- Gradient noise effect ----

void TestEffects::noiseMatchesModel_data()
{
    QTest::addColumn<double>("opacity");
    QTest::newRow("opaque") << 1.0;
    QTest::newRow("0.75") << 0.75;
    QTest::newRow("0.5") << 0.5;
    QTest::newRow("0.3") << 0.3;
    QTest::newRow("0.05") << 0.05;
}

void TestEffects::noiseMatchesModel()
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

void TestEffects::noiseFollowsOpacityChanges()
{
    QGraphicsScene scene;
    const auto item = std::make_unique<SpyItem>(QRectF(0, 0, 30, 30), QColor(120, 130, 140));
    scene.addItem(item.get());
    item->setGraphicsEffect(new GraphicsEffectGradientNoise);

    const QImage first = render(scene, QSize(30, 30));
    QCOMPARE(render(scene, QSize(30, 30)), first);
    item->setOpacity(0.5);
    const QImage half = render(scene, QSize(30, 30));
    item->setOpacity(1.0);
    QCOMPARE(render(scene, QSize(30, 30)), first);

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

void TestEffects::noiseImageStartsAtLogicalOrigin()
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

void TestEffects::noiseOfTinySourceDrawsNothing()
{
    const auto item = std::make_unique<SpyItem>(QRectF(0, 0, 0.5, 10));
    const QImage image = renderItem(item.get(), QSize(10, 10), new GraphicsEffectGradientNoise);
    QCOMPARE(image, filled(QSize(10, 10), QRect(), Qt::red));
    QCOMPARE(item->paints, 0);
}

void TestEffects::noiseOfHugeSourceDrawsItPlain()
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

void TestEffects::noiseKeepsHostRenderHints()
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
        scene.setSceneRect(0, 0, 40, 40);
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(0);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        scene.render(&painter, QRectF(0, 0, 40, 40), QRectF(0, 0, 40, 40));
        painter.end();
        int soft = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int alpha = qAlpha(image.pixel(x, y));
                soft += alpha > 0 && alpha < 255;
            }
        }
        return soft;
    };
    const int plain = softEdgePixels(false);
    QVERIFY(plain > 0);
    // The noise at opacity 1 changes colours only, so the edge keeps every soft pixel.
    QCOMPARE(softEdgePixels(true), plain);
}

void TestEffects::noiseKeepsDeviceResolution_data()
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

void TestEffects::noiseKeepsDeviceResolution()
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
    const QImage plain = renderScaled(scene, QSize(36, 24), zoom, devicePixelRatio, hints, angle);
    item->setGraphicsEffect(new GraphicsEffectGradientNoise);
    const QImage noisy = renderScaled(scene, QSize(36, 24), zoom, devicePixelRatio, hints, angle);

    const ImageDifference difference = ImageDifference::of(noisy, plain, 2);
    QVERIFY2(difference.beyondTolerance == 0,
        qPrintable(QStringLiteral("%1 pixels differ by more than 2, by up to %2")
                       .arg(difference.beyondTolerance)
                       .arg(difference.largest)));
    QVERIFY(difference.largest > 0);
}

void TestEffects::noisePatternFollowsLogicalPixels_data()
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

void TestEffects::noisePatternFollowsLogicalPixels()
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
    const QImage logical = renderScaled(scene, QSize(34, 24), 1, 1);
    const QImage device = renderScaled(scene, QSize(34, 24), zoom, devicePixelRatio);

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

void TestEffects::noiseKeepsWidgetSharpAtDevicePixelRatio()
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

void TestEffects::noiseSurvivesItsItemDroppingIt_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("removed") << false;
    QTest::newRow("replaced") << true;
}

void TestEffects::noiseSurvivesItsItemDroppingIt()
{
    // An item that drops its own effect while the effect draws it deletes the effect under its
    // draw(). A draw that still reads the effect afterwards is a heap-use-after-free, which only
    // the sanitized build reports; the plain build checks that the scene stays usable.
    QFETCH(bool, replace);

    QGraphicsScene scene;
    auto *item = new SpyItem(QRectF(0, 0, 20, 20));
    scene.addItem(item);
    const QPointer<QGraphicsEffect> noise = new GraphicsEffectGradientNoise;
    item->setGraphicsEffect(noise);
    item->painting = [item, replace](QPainter *painter, const QRectF &rect) {
        painter->fillRect(rect, Qt::red);
        if (item->paints == 1)
            item->setGraphicsEffect(
                replace ? new GraphicsEffectClip(QRectF(0, 0, 10, 10)) : nullptr);
    };
    render(scene, QSize(40, 40));
    QVERIFY(noise.isNull());
    QCOMPARE(item->paints, 1);

    const QImage after = render(scene, QSize(40, 40));
    QCOMPARE(after.pixel(5, 5), qRgb(255, 0, 0));
    QCOMPARE(after.pixel(15, 15), replace ? 0u : qRgb(255, 0, 0));
}

void TestEffects::effectReplacedOrItemDeletedInScene()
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
        const QPointer<QGraphicsEffect> first = make();
        item->setGraphicsEffect(first);
        render(scene, QSize(40, 40));

        // Replacing the effect deletes the old one; the new one draws at the next render. A read
        // of a deleted effect or item here shows only under the address sanitizer.
        item->setGraphicsEffect(new GraphicsEffectClip(QRectF(0, 0, 10, 10)));
        QVERIFY(first.isNull());
        const QImage clipped = render(scene, QSize(40, 40));
        QCOMPARE(clipped.pixel(5, 5), qRgb(255, 0, 0));
        QCOMPARE(clipped.pixel(15, 15), 0u);

        // Deleting the item deletes its effect and leaves the scene usable.
        const QPointer<QGraphicsEffect> second = item->graphicsEffect();
        item.reset();
        QVERIFY(second.isNull());
        QCOMPARE(render(scene, QSize(40, 40)), filled(QSize(40, 40), QRect(), Qt::red));
    }
}

// ---- Shadow ----

void TestEffects::shadowDefaults()
{
    const GraphicsEffectShadow shadow;
    QCOMPARE(shadow.distance(), 4.0);
    QCOMPARE(shadow.blurRadius(), 10.0);
    QCOMPARE(shadow.color(), QColor(0, 0, 0, 80));
}

void TestEffects::shadowBoundingRect_data()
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

void TestEffects::shadowBoundingRect()
{
    QFETCH(double, distance);
    QFETCH(double, blurRadius);
    QFETCH(QRectF, expected);

    GraphicsEffectShadow shadow;
    shadow.setDistance(distance);
    shadow.setBlurRadius(blurRadius);
    QCOMPARE(shadow.boundingRectFor(QRectF(0, 0, 100, 50)), expected);
}

void TestEffects::shadowSize_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<double>("distance");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("distance 4") << QSize(100, 60) << 4.0 << QSize(108, 68);
    QTest::newRow("distance 2.6 truncates") << QSize(10, 10) << 2.6 << QSize(15, 15);
    QTest::newRow("distance 0") << QSize(33, 7) << 0.0 << QSize(33, 7);
    QTest::newRow("shrinking") << QSize(30, 20) << -4.5 << QSize(21, 11);
    QTest::newRow("one side truncates to zero") << QSize(30, 10) << -4.9 << QSize();
    QTest::newRow("one side negative") << QSize(30, 10) << -8.0 << QSize();
    // The next four rows convert NaN or values beyond int's range, which only the undefined
    // behaviour sanitizer reports when the conversion is not saturated.
    QTest::newRow("NaN") << QSize(10, 10) << kNaN << QSize();
    QTest::newRow("minus infinity") << QSize(10, 10) << -kInf << QSize();
    QTest::newRow("infinity") << QSize(10, 10) << kInf << QSize();
    QTest::newRow("beyond int") << QSize(10, 10) << 1e9 << QSize();
    QTest::newRow("side beyond the raster limit") << QSize(10, 10) << 20000.0 << QSize();
    QTest::newRow("more than 256 MiB") << QSize(10, 10) << 4100.0 << QSize();
    QTest::newRow("largest that fits") << QSize(10, 10) << 4091.0 << QSize(8192, 8192);
}

void TestEffects::shadowSize()
{
    QFETCH(QSize, source);
    QFETCH(double, distance);
    QFETCH(QSize, expected);
    QCOMPARE(Easel::shadowImageSize(source, distance), expected);
}

void TestEffects::shadowColourFillMatchesPainter_data()
{
    QTest::addColumn<QColor>("color");

    QTest::newRow("default shadow colour") << QColor(0, 0, 0, 80);
    QTest::newRow("opaque") << QColor(20, 140, 255);
    QTest::newRow("translucent") << QColor(255, 30, 90, 200);
    QTest::newRow("transparent") << QColor(Qt::transparent);
    QTest::newRow("sixteen bits a channel") << QColor::fromRgba64(0x1234, 0x5678, 0x9abc, 0x8001);
    QTest::newRow("invalid") << QColor();
}

void TestEffects::shadowColourFillMatchesPainter()
{
    QFETCH(QColor, color);

    // Every alpha, with colour bits of every kind, as a blur can leave them.
    QImage fast = everyPixelKind(5);
    QImage painted = fast;
    Easel::fillSourceIn(fast, Easel::sourceInFillTable(color));
    {
        QPainter painter(&painted);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(painted.rect(), color);
    }
    COMPARE_IMAGES(fast, painted);
}

void TestEffects::shadowPaintsHaloUnderSource()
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

void TestEffects::shadowFollowsItsSteps_data()
{
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("blurRadius");

    QTest::newRow("defaults") << 4.0 << 10.0;
    QTest::newRow("no distance") << 0.0 << 10.0;
    QTest::newRow("no blur") << 4.0 << 0.0;
    QTest::newRow("fractional distance") << 2.6 << 3.0;
    QTest::newRow("negative distance") << -3.0 << 8.0;
    QTest::newRow("shadow shallower than the distance") << -6.0 << 7.0;
    QTest::newRow("small blur") << 1.5 << 2.5;
}

namespace {

// The oracle of the shadow's pixel work: the shadow of a source image made step by step, plainly,
// as the effect defines it. The source image stretched by the distance on every side into a
// shadow image, blurred, coloured. The renderer's fast paths (the coverage read from the source
// through the stretch's index maps, halved, blurred and scaled back up one byte a pixel, work
// memory shared between draws, the table-driven colour fill) must give these bytes.
QImage plainShadow(const QPixmap &source, double distance, double blurRadius, const QColor &colour)
{
    const QSize size(
        int((distance + distance) + source.width()), int((distance + distance) + source.height()));
    QImage silhouette(size, QImage::Format_ARGB32_Premultiplied);
    silhouette.fill(0);
    {
        QPainter painter(&silhouette);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawPixmap(QPointF(-distance, -distance),
            source.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
    QImage blurred(size, QImage::Format_ARGB32_Premultiplied);
    blurred.fill(0);
    {
        QPainter painter(&blurred);
        qt_blurImage(&painter, silhouette, blurRadius, false, true, 0);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(blurred.rect(), colour);
    }
    return blurred;
}

} // namespace

// The effect draws the oracle's shadow beneath the padded source image.
void TestEffects::shadowFollowsItsSteps()
{
    QFETCH(double, distance);
    QFETCH(double, blurRadius);

    const QRect itemRect(40, 40, 20, 12);
    const QColor itemColour(10, 200, 30, 180);
    const QColor shadowColour(40, 0, 120, 200);
    const auto item = std::make_unique<SpyItem>(QRectF(QPointF(0, 0), itemRect.size()), itemColour);
    item->setPos(itemRect.topLeft());
    auto *shadow = new GraphicsEffectShadow;
    shadow->setDistance(distance);
    shadow->setBlurRadius(blurRadius);
    shadow->setColor(shadowColour);
    const QImage image = renderItem(item.get(), QSize(100, 100), shadow);

    const double reach = distance + blurRadius;
    const QRect padded = QRectF(itemRect)
                             .united(QRectF(itemRect).adjusted(-reach, -reach, reach, reach))
                             .toAlignedRect();
    QImage sourceImage(padded.size(), QImage::Format_ARGB32_Premultiplied);
    sourceImage.fill(0);
    QPainter(&sourceImage).fillRect(itemRect.translated(-padded.topLeft()), itemColour);
    const QPixmap source = QPixmap::fromImage(sourceImage);

    QImage expected(100, 100, QImage::Format_ARGB32_Premultiplied);
    expected.fill(0);
    {
        QPainter painter(&expected);
        painter.drawImage(
            QPointF(padded.topLeft()), plainShadow(source, distance, blurRadius, shadowColour));
        painter.drawPixmap(QPointF(padded.topLeft()), source);
    }
    COMPARE_IMAGES(image, expected);
}

void TestEffects::shadowRendererMatchesOracle_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("blurRadius");

    QTest::newRow("whole distance, moved in place") << QSize(61, 37) << 4.0 << 10.0;
    QTest::newRow("even sizes") << QSize(64, 40) << 2.0 << 6.0;
    QTest::newRow("fractional distance, drawn") << QSize(61, 37) << 2.6 << 3.0;
    QTest::newRow("negative whole distance") << QSize(50, 30) << -3.0 << 8.0;
    QTest::newRow("negative fractional distance") << QSize(50, 30) << -2.5 << 8.0;
    QTest::newRow("no distance") << QSize(33, 21) << 0.0 << 10.0;
    QTest::newRow("small blur, not halved") << QSize(45, 28) << 1.0 << 2.5;
    QTest::newRow("no blur") << QSize(45, 28) << 4.0 << 0.0;
    QTest::newRow("large blur") << QSize(120, 90) << 6.0 << 30.0;
    QTest::newRow("one pixel") << QSize(1, 1) << 1.0 << 4.0;
}

// The renderer's fast paths against the oracle, through both of its doors, with the shared work
// memory left dirty by a larger shadow first.
void TestEffects::shadowRendererMatchesOracle()
{
    QFETCH(QSize, size);
    QFETCH(double, distance);
    QFETCH(double, blurRadius);

    QImage sourceImage(size, QImage::Format_ARGB32_Premultiplied);
    sourceImage.fill(0);
    {
        QPainter painter(&sourceImage);
        paintGradientDisc(&painter, QRectF(QPointF(0, 0), size));
    }
    const QPixmap source = QPixmap::fromImage(sourceImage);
    const QColor colour(200, 40, 10, 230);
    const QImage expected = plainShadow(source, distance, blurRadius, colour);

    const QPixmap dirt = QPixmap::fromImage(mostlyOpaqueImage(3));
    const Easel::ShadowStyle dirtStyle {2.5, 4.0, QColor(Qt::green)};
    QImage dirtTarget(
        Easel::shadowImageSize(dirt.size(), 2.5), QImage::Format_ARGB32_Premultiplied);
    QImage drawnDirt = dirtTarget;
    {
        QPainter painter(&drawnDirt);
        Easel::ShadowFilter::shared().draw(&painter, QPointF(0, 0), dirt, dirtStyle);
    }

    const Easel::ShadowStyle style {distance, blurRadius, colour};
    QImage rendered(
        Easel::shadowImageSize(source.size(), distance), QImage::Format_ARGB32_Premultiplied);
    rendered.fill(0x5a5a5a5a); // whatever was there before does not matter
    Easel::ShadowFilter::shared().render(source, style, rendered);
    COMPARE_IMAGES(rendered, expected);

    QImage drawn(expected.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(0);
    {
        QPainter painter(&drawn);
        Easel::ShadowFilter::shared().draw(&painter, QPointF(0, 0), source, style);
    }
    COMPARE_IMAGES(drawn, expected);

    Easel::RetainedShadow retained;
    COMPARE_IMAGES(retained.shadowFor(source, style), expected);
}

void TestEffects::shadowRendererMatchesOracleOnAnyCoverage_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("blurRadius");
    QTest::addColumn<QImage::Format>("format");

    // Lines and columns of one pixel, odd and even sides; distances that move the stretched image
    // by whole and by partial pixels, either way, or shrink it to almost nothing; radii on both
    // sides of where the blur starts to halve its image, and far beyond the image.
    const QSize sizes[] = {QSize(1, 1), QSize(1, 9), QSize(9, 1), QSize(2, 2), QSize(3, 5),
        QSize(61, 37), QSize(64, 40), QSize(203, 3)};
    const double distances[] = {0.0, 1.0, 4.0, 7.0, -3.0, 2.6, -2.5};
    const double radii[] = {-3.0, 0.0, 0.5, 2.5, 3.99, 4.0, 5.0, 7.99, 8.0, 10.0, 30.0, 300.0};
    for (const QSize &size : sizes) {
        for (const double distance : distances) {
            for (const double radius : radii) {
                if (Easel::shadowImageSize(size, distance).isEmpty() || !(distance + radius > 0))
                    continue;
                QTest::addRow(
                    "%dx%d, distance %g, radius %g", size.width(), size.height(), distance, radius)
                    << size << distance << radius << QImage::Format_ARGB32_Premultiplied;
            }
        }
    }
    // Sources of other formats come through Qt's own drawing.
    QTest::newRow("opaque source") << QSize(61, 37) << 4.0 << 10.0 << QImage::Format_RGB32;
    QTest::newRow("unpremultiplied source")
        << QSize(61, 37) << 4.0 << 10.0 << QImage::Format_ARGB32;
    QTest::newRow("16-bit source")
        << QSize(30, 20) << 3.0 << 6.0 << QImage::Format_ARGB4444_Premultiplied;
}

// Every alpha, beside colours above their alpha, through every size and radius of the blur's
// work: the coverage alone decides the shadow, whatever the colour channels hold.
void TestEffects::shadowRendererMatchesOracleOnAnyCoverage()
{
    QFETCH(QSize, size);
    QFETCH(double, distance);
    QFETCH(double, blurRadius);
    QFETCH(QImage::Format, format);

    const QImage kinds = everyPixelKind(11);
    const QPixmap source
        = QPixmap::fromImage(kinds.copy(QRect(QPoint(17, 230), size)).convertToFormat(format));
    const QColor colour(200, 40, 10, 230);
    const Easel::ShadowStyle style {distance, blurRadius, colour};
    const QImage expected = plainShadow(source, distance, blurRadius, colour);
    // Both ways: the library's own pixel work, and Qt's steps, which the build option keeps.
    for (const Easel::ShadowFilter::PixelWork work :
        {Easel::ShadowFilter::PixelWork::Own, Easel::ShadowFilter::PixelWork::QtSteps}) {
        Easel::ShadowFilter filter(work);
        QImage rendered(
            Easel::shadowImageSize(source.size(), distance), QImage::Format_ARGB32_Premultiplied);
        rendered.fill(0x5a5a5a5a);
        filter.render(source, style, rendered);
        COMPARE_IMAGES(rendered, expected);
    }
}

void TestEffects::coverageUpscaleMatchesQtsPainter_data()
{
    QTest::addColumn<QSize>("half");
    QTest::addColumn<QSize>("margin");

    QTest::newRow("one pixel") << QSize(1, 1) << QSize(0, 0);
    QTest::newRow("one pixel, odd target") << QSize(1, 1) << QSize(1, 1);
    QTest::newRow("one line") << QSize(9, 1) << QSize(1, 0);
    QTest::newRow("one column") << QSize(1, 9) << QSize(0, 1);
    QTest::newRow("a vector and a half") << QSize(12, 5) << QSize(1, 0);
    QTest::newRow("vectors exactly") << QSize(16, 16) << QSize(0, 0);
    QTest::newRow("odd") << QSize(37, 29) << QSize(1, 1);
    // Qt works through a line in pieces of 2048 pixels.
    QTest::newRow("wider than Qt's line buffer") << QSize(1100, 3) << QSize(1, 1);
}

// The library's two-fold upscale of a coverage plane against Qt's painter doing it, on every
// alpha value in both sample phases.
void TestEffects::coverageUpscaleMatchesQtsPainter()
{
    QFETCH(QSize, half);
    QFETCH(QSize, margin);

    QRandomGenerator random(quint32(half.width() * 131 + half.height()));
    std::vector<uchar> bits(size_t(half.width() * half.height()));
    QImage halfImage(half, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < half.height(); ++y) {
        for (int x = 0; x < half.width(); ++x) {
            const uchar value = uchar(random.bounded(256));
            bits[size_t(y * half.width() + x)] = value;
            reinterpret_cast<QRgb *>(halfImage.scanLine(y))[x] = QRgb(value) << 24;
        }
    }
    const QSize size = half * 2 + margin;
    QImage expected(size, QImage::Format_ARGB32_Premultiplied);
    expected.fill(0);
    {
        QPainter painter(&expected);
        painter.scale(2, 2);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), half), halfImage);
    }

    std::array<QRgb, 256> identity;
    for (int alpha = 0; alpha < 256; ++alpha)
        identity[size_t(alpha)] = QRgb(alpha) << 24;
    QImage upscaled(size, QImage::Format_ARGB32_Premultiplied);
    upscaled.fill(0x5a5a5a5a);
    std::vector<uchar> buffer(size_t((half.width() + 9) * 2 + size.width() + 16));
    Easel::upscaleCoverageTwice(Easel::CoveragePlane {bits.data(), half.width(), half.height()},
        identity.data(), upscaled, buffer.data());
    COMPARE_IMAGES(upscaled, expected);
}

void TestEffects::retainedShadowKeptUntilSomethingChanges()
{
    QImage sourceImage(40, 30, QImage::Format_ARGB32_Premultiplied);
    sourceImage.fill(0);
    QPainter(&sourceImage).fillRect(10, 10, 20, 10, Qt::red);
    QPixmap source = QPixmap::fromImage(sourceImage);
    const Easel::ShadowStyle style {4.0, 6.0, QColor(0, 0, 0, 80)};

    Easel::RetainedShadow retained;
    const qint64 first = retained.shadowFor(source, style).cacheKey();
    QCOMPARE(retained.shadowFor(source, style).cacheKey(), first);
    QCOMPARE(retained.shadowFor(QPixmap(source), style).cacheKey(), first);
    // A source image made anew with the same pixels keeps the shadow too.
    QCOMPARE(retained.shadowFor(QPixmap::fromImage(sourceImage.copy()), style).cacheKey(), first);

    // Each of these makes the shadow anew, with the pixels of a fresh one.
    Easel::ShadowStyle otherColour = style;
    otherColour.color = Qt::blue;
    Easel::ShadowStyle otherBlur = style;
    otherBlur.blurRadius = 3;
    Easel::ShadowStyle otherDistance = style;
    otherDistance.distance = 2;
    for (const Easel::ShadowStyle &changed : {otherColour, otherBlur, otherDistance}) {
        const QImage &shadow = retained.shadowFor(source, changed);
        COMPARE_IMAGES(
            shadow, plainShadow(source, changed.distance, changed.blurRadius, changed.color));
    }
    QPainter(&source).fillRect(0, 0, 5, 5, Qt::green); // a new cache key
    COMPARE_IMAGES(retained.shadowFor(source, style), plainShadow(source, 4.0, 6.0, style.color));
    QPixmap finer = source;
    finer.setDevicePixelRatio(2);
    QCOMPARE(retained.shadowFor(finer, style).devicePixelRatio(), 2.0);

    // A shadow that comes out empty is kept as a null image.
    Easel::ShadowStyle shrinking = style;
    shrinking.distance = -40;
    QVERIFY(retained.shadowFor(source, shrinking).isNull());
}

namespace {

enum class CardKind
{
    Opaque,
    Rounded,
    Ring,
    ClearButColoured,
    EveryPixelKind,
    OpaqueOffCentre,
    Clear
};

// A 64 x 48 source image of the kind asked for.
QImage cardImage(CardKind kind)
{
    if (kind == CardKind::EveryPixelKind)
        return everyPixelKind(5).copy(QRect(20, 200, 64, 48));
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF card(8, 8, 48, 32);
    switch (kind) {
    case CardKind::Opaque:
        painter.fillRect(card, QColor(90, 140, 200));
        break;
    case CardKind::Rounded:
        painter.setBrush(QColor(250, 240, 10));
        painter.drawRoundedRect(card, 9, 9);
        break;
    case CardKind::Ring:
        painter.setPen(QPen(Qt::darkRed, 6));
        painter.drawEllipse(card);
        break;
    case CardKind::ClearButColoured:
        painter.fillRect(card, QColor(90, 140, 200));
        painter.end();
        image.setPixel(1, 1, 0x00ff00ffu); // colour without alpha still adds when drawn
        image.setPixel(62, 46, 0x00102030u);
        break;
    case CardKind::OpaqueOffCentre:
        painter.fillRect(QRectF(2, 2, 20, 40), Qt::black);
        break;
    case CardKind::EveryPixelKind:
    case CardKind::Clear:
        break;
    }
    return image;
}

} // namespace

Q_DECLARE_METATYPE(CardKind)
Q_DECLARE_METATYPE(QPainter::CompositionMode)

void TestEffects::retainedShadowDrawsBothImagesBytes_data()
{
    QTest::addColumn<CardKind>("card");
    QTest::addColumn<QPainter::CompositionMode>("mode");
    QTest::addColumn<QTransform>("transform");

    const auto over = QPainter::CompositionMode_SourceOver;
    QTest::newRow("opaque card") << CardKind::Opaque << over << QTransform();
    QTest::newRow("rounded card") << CardKind::Rounded << over << QTransform();
    QTest::newRow("ring") << CardKind::Ring << over << QTransform();
    QTest::newRow("clear but coloured") << CardKind::ClearButColoured << over << QTransform();
    QTest::newRow("every pixel kind") << CardKind::EveryPixelKind << over << QTransform();
    QTest::newRow("opaque off centre") << CardKind::OpaqueOffCentre << over << QTransform();
    QTest::newRow("clear") << CardKind::Clear << over << QTransform();
    QTest::newRow("multiplied") << CardKind::Rounded << QPainter::CompositionMode_Multiply
                                << QTransform();
    QTest::newRow("replacing") << CardKind::Opaque << QPainter::CompositionMode_Source
                               << QTransform();
    QTest::newRow("between pixels")
        << CardKind::Opaque << over << QTransform::fromTranslate(0.5, 0.25);
    QTest::newRow("whole pixels away")
        << CardKind::Rounded << over << QTransform::fromTranslate(-7, 3);
    QTest::newRow("zoomed") << CardKind::Opaque << over << QTransform::fromScale(2, 2);
}

// Leaving out the shadow beneath the source's opaque middle and the source's clear border gives
// the bytes of drawing both images whole, on a background of every colour, or is not done. Drawn
// twice: once as the shadow is made, once as it is kept.
void TestEffects::retainedShadowDrawsBothImagesBytes()
{
    QFETCH(CardKind, card);
    QFETCH(QPainter::CompositionMode, mode);
    QFETCH(QTransform, transform);

    const QPixmap source = QPixmap::fromImage(cardImage(card));
    const Easel::ShadowStyle style {4.0, 6.0, QColor(20, 0, 90, 160)};
    const QPointF position(9, 11);
    const QImage background = everyPixelKind(8).copy(0, 250, 90, 80);

    QImage expected = background;
    QImage drawn = background;
    Easel::RetainedShadow plain;
    Easel::RetainedShadow retained;
    for (int i = 0; i < 2; ++i) {
        QPainter expectedPainter(&expected);
        expectedPainter.setTransform(transform);
        expectedPainter.setCompositionMode(mode);
        expectedPainter.drawImage(position, plain.shadowFor(source, style));
        expectedPainter.drawPixmap(position, source, QRectF());

        QPainter painter(&drawn);
        painter.setTransform(transform);
        painter.setCompositionMode(mode);
        retained.draw(&painter, position, source, style);
    }
    COMPARE_IMAGES(drawn, expected);
}

// The work memory that shadows share outlives a draw only until the event loop has been idle of
// shadows for a few seconds.
void TestEffects::shadowWorkMemoryGivenBackWhenIdle()
{
    QImage target(200, 200, QImage::Format_ARGB32_Premultiplied);
    target.fill(0);
    {
        QPainter painter(&target);
        Easel::ShadowFilter::shared().draw(&painter, QPointF(0, 0), QPixmap::fromImage(mostlyOpaqueImage(1)),
            Easel::ShadowStyle {2.5, 4.0, QColor(Qt::black)});
    }
    Easel::ShadowFilter &filter = Easel::ShadowFilter::shared();
    QVERIFY(filter.workMemory().holdsMemory());
    QTRY_VERIFY_WITH_TIMEOUT(
        !filter.workMemory().holdsMemory(), 4 * Easel::ShadowWorkMemory::idleMilliseconds);

    // A request beyond the bound gets memory of its own, and keeps none after.
    Easel::ShadowWorkMemory memory;
    {
        const Easel::ShadowWorkMemory::Claim large(memory, Easel::ShadowWorkMemory::bound + 4);
        QVERIFY(large.data() != nullptr);
    }
    QVERIFY(!memory.holdsMemory());
}

// With the shadow retained, the effect draws what it draws without, and shows every change.
void TestEffects::shadowRetainedDrawsAsWithout()
{
    QGraphicsScene scene;
    auto *item = new SpyItem(QRectF(0, 0, 20, 12), QColor(10, 200, 30, 180));
    item->setPos(40, 40);
    scene.addItem(item);
    auto *shadow = new GraphicsEffectShadow;
    QVERIFY(!shadow->isShadowRetained());
    item->setGraphicsEffect(shadow);
    const QImage made = render(scene, QSize(100, 100));

    shadow->setShadowRetained(true);
    QVERIFY(shadow->isShadowRetained());
    COMPARE_IMAGES(render(scene, QSize(100, 100)), made);
    COMPARE_IMAGES(render(scene, QSize(100, 100)), made);

    shadow->setColor(QColor(0, 0, 255, 200));
    const QImage blue = render(scene, QSize(100, 100));
    shadow->setShadowRetained(false);
    COMPARE_IMAGES(render(scene, QSize(100, 100)), blue);
    shadow->setShadowRetained(true);

    item->painting = [](QPainter *painter, const QRectF &rect) {
        painter->fillRect(rect.adjusted(0, 0, -10, 0), Qt::red);
    };
    item->update();
    const QImage changed = render(scene, QSize(100, 100));
    shadow->setShadowRetained(false);
    COMPARE_IMAGES(render(scene, QSize(100, 100)), changed);
    QVERIFY(changed != blue);

    shadow->setShadowRetained(true);
    shadow->setDistance(7);
    const QImage further = render(scene, QSize(100, 100));
    shadow->setShadowRetained(false);
    COMPARE_IMAGES(render(scene, QSize(100, 100)), further);
}

void TestEffects::shadowWithoutShadowDrawsSourceOnly_data()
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

void TestEffects::shadowWithoutShadowDrawsSourceOnly()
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

namespace {

// Renders the scene's area from (0, 0) to size onto a premultiplied image of ratio device pixels
// per scene unit, filled with background first.
QImage renderAtRatio(QGraphicsScene &scene, const QSize &size, qreal ratio, QRgb background = 0)
{
    scene.setSceneRect(0, 0, size.width(), size.height());
    QImage image(QSize(qRound(size.width() * ratio), qRound(size.height() * ratio)),
        QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(background);
    QPainter painter(&image);
    scene.render(&painter, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
    painter.end();
    return image;
}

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

void TestEffects::shadowAtDevicePixelRatio_data()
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
void TestEffects::shadowAtDevicePixelRatio()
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

    const QImage image = renderAtRatio(scene, sceneSize, ratio);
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
        = renderAtRatio(scene, sceneSize, 1.0)
              .scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRectF around = QRectF(39, 39, 22, 22);
    // A stretched silhouette is placed on whole pixels: at ratio 1 a fractional distance moves
    // the shadow up to half a logical pixel, and at this ratio a fractional distance in device
    // pixels moves it up to half a device pixel. On the halo's steep slope the largest difference
    // is taken against the scaled shadow as far off as the two together.
    const double movedAtOne = distance == std::floor(distance) ? 0 : 0.5 * ratio;
    const double deviceDistance = distance * ratio;
    const double movedHere = deviceDistance == std::floor(deviceDistance) ? 0 : 0.5;
    const int shift = int(std::ceil(movedAtOne + movedHere));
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

// What shows a shadowed source: a scene rendered straight onto the image, a view of the scene
// rendered as a widget, or a child widget of a window rendered as a whole.
enum class ShadowHost
{
    Scene,
    View,
    Widget
};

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
        if (host == ShadowHost::Widget) {
            m_window.resize(100, 100);
            m_widget = new CardWidget(&m_window); // the window owns it
            m_widget->setGeometry(QRect(position.toPoint(), card.size().toSize()));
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
        QImage image(
            QSize(qRound(100 * ratio), qRound(100 * ratio)), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(0);
        switch (m_host) {
        case ShadowHost::Scene: {
            QPainter painter(&image);
            m_scene.render(&painter, QRectF(0, 0, 100, 100), QRectF(0, 0, 100, 100));
            break;
        }
        case ShadowHost::View:
            static_cast<QWidget &>(*m_view).render(
                &image, QPoint(), QRegion(), QWidget::DrawChildren);
            break;
        case ShadowHost::Widget:
            m_window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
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

Q_DECLARE_METATYPE(ShadowHost)

void TestEffects::shadowLeavesSourcePixelsAlone_data()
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
    } hosts[] = {
        {ShadowHost::Scene, "scene"}, {ShadowHost::View, "view"}, {ShadowHost::Widget, "widget"}};
    // Whole logical units whose padded corner falls on an even and on an odd unit, and a place
    // between units (not for a widget, which sits on whole units).
    const QPointF positions[] = {QPointF(40, 40), QPointF(41, 43), QPointF(40.3, 40.6)};
    for (const auto &host : hosts) {
        for (const qreal ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0}) {
            for (const QPointF &position : positions) {
                if (host.host == ShadowHost::Widget && position != position.toPoint())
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
void TestEffects::shadowLeavesSourcePixelsAlone()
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

void TestEffects::shadowFollowsTheDeviceItIsDrawnOn_data()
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
void TestEffects::shadowFollowsTheDeviceItIsDrawnOn()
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
    card.render(before);
    COMPARE_IMAGES(card.render(after), plain);

    shadow->setColor(GraphicsEffectShadow().color());
    card.render(before);
    const QString fault = sourceOverBlackHalo(card.render(after), plain);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestEffects::retainedShadowAsksForNoRepaint_data()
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
void TestEffects::retainedShadowAsksForNoRepaint()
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

void TestEffects::shadowOfTranslucentItem_data()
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
void TestEffects::shadowOfTranslucentItem()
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
    const QImage plain = renderAtRatio(scene, sceneSize, 1.0, qRgb(255, 255, 255));
    auto *shadow = new GraphicsEffectShadow;
    shadow->setColor(Qt::transparent);
    item->setGraphicsEffect(shadow);
    const QImage shaded = renderAtRatio(scene, sceneSize, 1.0, qRgb(255, 255, 255));
    QVERIFY2(shaded == plain,
        qPrintable(QStringLiteral("green %1 with the effect, %2 without; %3")
                       .arg(qGreen(shaded.pixel(50, 50)))
                       .arg(qGreen(plain.pixel(50, 50)))
                       .arg(firstDifference(shaded, plain))));

    shadow->setColor(QColor(0, 0, 255));
    const QImage halo = renderAtRatio(scene, sceneSize, 1.0);

    // The halo at opacity 1, for comparison.
    (parentTranslucent ? static_cast<QGraphicsItem *>(parent) : item)->setOpacity(1.0);
    const QImage fullHalo = renderAtRatio(scene, sceneSize, 1.0);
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

void TestEffects::shadowSurvivesItsRemovalDuringPaint_data()
{
    QTest::addColumn<bool>("replace");

    QTest::newRow("removed") << false;
    QTest::newRow("replaced by another shadow") << true;
}

// An item that drops or replaces its own effect while the effect renders it deletes the effect in
// the middle of its draw. Reading the deleted effect only bites under the sanitizers.
void TestEffects::shadowSurvivesItsRemovalDuringPaint()
{
    QFETCH(bool, replace);

    QGraphicsScene scene;
    auto *item = new SpyItem(QRectF(0, 0, 20, 20));
    item->setPos(40, 40);
    scene.addItem(item);
    const QPointer<QGraphicsEffect> first = new GraphicsEffectShadow;
    item->setGraphicsEffect(first);
    item->painting = [item, replace](QPainter *painter, const QRectF &rect) {
        painter->fillRect(rect, Qt::red);
        if (item->graphicsEffect() == nullptr || item->paints > 1)
            return;
        item->setGraphicsEffect(replace ? new GraphicsEffectShadow : nullptr);
    };
    // What this one render shows is Qt's affair (a replaced effect's source reports no offset);
    // the effect must only not touch itself once deleted.
    render(scene, QSize(100, 100));
    QVERIFY(first.isNull());

    // The next render draws the item as it now is: plain, or under the new shadow.
    item->painting = nullptr;
    const QImage after = render(scene, QSize(100, 100));
    QCOMPARE(after.pixel(50, 50), qRgb(255, 0, 0));
    QCOMPARE(qAlpha(after.pixel(37, 50)) > 0, replace);
}

QTEST_MAIN(TestEffects)
#include "tst_effects.moc"

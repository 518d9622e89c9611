// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/cacheddrawer.h>
#include <easel/effects.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QGraphicsEffect>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionGraphicsItem>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <climits>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const QRgb kCachedColour = qRgb(255, 0, 0);
const QRgb kBoundColour = qRgb(0, 0, 255);
const QRgb kHostColour = qRgb(0, 255, 0);

// "a|b||c" gives the four strings "a", "b", "", "c".
QStringList parts(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char('|'));
}

QImage transparentImage(const QSize &size, qreal devicePixelRatio = 1)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

/*
 * A draw function that notes which painter each call gets: 'H' the host's, 'C' a painter scaled
 * like the context (the cached image), 'B' an unscaled one (the bound image). It fills the area
 * with a colour of its own for each, so pixels on the host show which image was drawn.
 */
struct Probe
{
    QPainter *host = nullptr;
    QString calls;
    QList<QPainter *> painters;
    QList<QPaintDevice *> devices;
    std::function<void(DrawContext *, QChar)> extra;

    QChar classify(DrawContext *context) const
    {
        if (context->painter == host)
            return QLatin1Char('H');
        return context->painter->transform().isIdentity() ? QLatin1Char('B') : QLatin1Char('C');
    }

    DrawFunction function()
    {
        return [this](DrawContext *context) {
            const QChar kind = classify(context);
            calls += kind;
            painters << context->painter;
            devices << (context->painter ? context->painter->device() : nullptr);
            if (extra)
                extra(context, kind);
            if (context->painter && context->painter->isActive()) {
                const QRgb colour = kind == QLatin1Char('H') ? kHostColour
                    : kind == QLatin1Char('C')               ? kCachedColour
                                                             : kBoundColour;
                context->painter->fillRect(
                    QRectF(0, 0, context->rect.width(), context->rect.height()),
                    QColor::fromRgba(colour));
            }
        };
    }
};

// Paints once through the drawer onto a fresh painter on \a target.
void paintOnto(CachedDrawer &drawer, Probe &probe, QImage &target, const QRectF &rect,
    const QTransform &transform)
{
    QPainter painter(&target);
    probe.host = &painter;
    DrawContext context(&painter, rect, transform);
    drawer.paint(&context);
    QCOMPARE(context.painter, &painter);
    probe.host = nullptr;
}

// Collects the warnings Qt (or anyone) prints while it lives.
class WarningCatcher
{
public:
    WarningCatcher()
    {
        s_messages.clear();
        m_previous = qInstallMessageHandler(&WarningCatcher::handle);
    }
    ~WarningCatcher() { qInstallMessageHandler(m_previous); }
    QStringList messages() const { return s_messages; }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        s_messages << message;
    }
    static QStringList s_messages;
    QtMessageHandler m_previous;
};
QStringList WarningCatcher::s_messages;

const char *policyName(CacheType policy)
{
    switch (policy) {
    case NoCache:
        return "no cache";
    case ImmediateCache:
        return "immediate";
    case StaticCache:
        return "static";
    case AdaptiveCache:
        return "adaptive";
    case DeferredCache:
        return "deferred";
    }
    return "out of range";
}

// The table of a test that runs each of its cases under each of \a policies: one row per pair,
// named "policy, case", with the columns "policy" and "variant".
void addPolicyRows(
    std::initializer_list<CacheType> policies, std::initializer_list<const char *> cases)
{
    QTest::addColumn<CacheType>("policy");
    QTest::addColumn<QString>("variant");
    for (const char *variant : cases) {
        for (CacheType policy : policies)
            QTest::addRow("%s, %s", policyName(policy), variant)
                << policy << QString::fromLatin1(variant);
    }
}

struct DrawFailure : std::runtime_error
{
    DrawFailure() : std::runtime_error("draw failed") { }
};

} // namespace

Q_DECLARE_METATYPE(CacheType)

class TestCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newDrawer();
    void policies_data();
    void policies();
    void deferredTimer();
    void leavingDeferredCancelsTimer();
    void severalViews_data();
    void severalViews();
    void manyViews();
    void releaseImages();
    void imageBudget();
    void drawerInsideDrawerUnderBudget_data();
    void drawerInsideDrawerUnderBudget();
    void paintItem();
    void markedStaleDuringDraw_data();
    void markedStaleDuringDraw();
    void invalidatedImageOfAnotherView();
    void stillViewBesideZoomingView_data();
    void stillViewBesideZoomingView();
    void effectSourceIsItsView_data();
    void effectSourceIsItsView();
    void releasingFromPaintNeededSettles();
    void moreViewsThanKeptSettle();
    void budgetSetAfterPainting();
    void drawersOnWorkerThreads();
    void vectorDevicesDrawStraight_data();
    void vectorDevicesDrawStraight();
    void deepZoomDrawsWhatShows_data();
    void deepZoomDrawsWhatShows();
    void deepZoomTilesOnlyOnWholePixels_data();
    void deepZoomTilesOnlyOnWholePixels();
    void deepZoomDeferred();

    void imageProperties();
    void opaqueImagesShowTheSamePixels_data();
    void opaqueImagesShowTheSamePixels();
    void nearestImage_data();
    void nearestImage();
    void oneToOneCopy_data();
    void oneToOneCopy();
    void imagesAreClippedToArea();
    void rebuildReusesAndClearsImage();
    void hostPainterRestored_data();
    void hostPainterRestored();

    void exceptionDuringPaint_data();
    void exceptionDuringPaint();
    void emptyDrawFunction_data();
    void emptyDrawFunction();
    void deletedFromPaintNeeded();
    void reentrantPaint_data();
    void reentrantPaint();
    void degenerateSizes_data();
    void degenerateSizes();
    void invalidatedBeyondTheLimit_data();
    void invalidatedBeyondTheLimit();
    void resizedBeyondTheLimit_data();
    void resizedBeyondTheLimit();
    void turnedBeyondTheLimit_data();
    void turnedBeyondTheLimit();
    void nullHostPainter();
    void applyCommonDPIKeepsPixels();
    void budgetCountsImagesAsTheyAre();
};

void TestCache::newDrawer()
{
    CachedDrawer drawer(DrawFunction {});
    QCOMPARE(drawer.cacheType(), NoCache);
    QVERIFY(drawer.isValid());
    QVERIFY(!drawer.parent());
    QCOMPARE(drawer.metaObject()->className(), "CachedDrawer");
    QVERIFY(drawer.metaObject()->indexOfSignal("paintNeeded()") >= 0);
}

/*
 * Steps: "p" paints the 100 x 50 area at scale 2, "w<n>" paints it n units wider, "inv"
 * invalidates, "set<n>" sets policy n. Each step lists the draw calls it causes (see Probe;
 * "-" for a step that is no paint) and what isValid() then says.
 */
void TestCache::policies_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("calls");
    // After each step, the stale mark that isValid() returns: 1 means stale.
    QTest::addColumn<QString>("stale");

    QTest::newRow("no cache") << int(NoCache) << parts("p|p|w10") << parts("H|H|H")
                              << QStringLiteral("111");
    QTest::newRow("immediate") << int(ImmediateCache) << parts("p|p|inv|p|w10|w10")
                               << parts("CB||-|C|C|") << QStringLiteral("001000");
    QTest::newRow("static") << int(StaticCache) << parts("p|p|inv|p|w10") << parts("CB||-||")
                            << QStringLiteral("00111");
    QTest::newRow("adaptive") << int(AdaptiveCache) << parts("p|p|p|w1|w2|w3|w3|w3")
                              << parts("H|CB||C|C|H|C|") << QStringLiteral("00000000");
    QTest::newRow("adaptive set again") << int(AdaptiveCache) << parts("p|p|p|set3|p|p")
                                        << parts("H|CB||-|H|C") << QStringLiteral("000100");
    // The image rebuilt after the invalidation shows the content as it is: no second rebuild.
    QTest::newRow("adaptive invalidated") << int(AdaptiveCache) << parts("p|p|p|inv|p|p")
                                          << parts("H|CB||-|C|") << QStringLiteral("000100");
    QTest::newRow("deferred while resizing") << int(DeferredCache) << parts("p|w10|w20|inv|w20")
                                             << parts("CB|||-|CB") << QStringLiteral("00010");
    QTest::newRow("unknown policy") << 7 << parts("p|w10") << parts("|") << QStringLiteral("11");
}

void TestCache::policies()
{
    QFETCH(int, policy);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, calls);
    QFETCH(QString, stale);

    Probe probe;
    CachedDrawer drawer(probe.function());
    drawer.setCacheType(CacheType(policy));
    QCOMPARE(int(drawer.cacheType()), policy);

    for (int i = 0; i < steps.size(); ++i) {
        const QString step = steps.at(i);
        probe.calls.clear();
        QImage target = transparentImage(QSize(300, 150));
        if (step == QLatin1String("inv")) {
            drawer.invalidate();
        } else if (step.startsWith(QLatin1String("set"))) {
            drawer.setCacheType(CacheType(step.mid(3).toInt()));
        } else {
            const double extra = step == QLatin1String("p") ? 0 : step.mid(1).toDouble();
            paintOnto(
                drawer, probe, target, QRectF(0, 0, 100 + extra, 50), QTransform::fromScale(2, 2));
            if (policy == 7)
                QCOMPARE(target, transparentImage(QSize(300, 150)));
        }
        const QString expected = calls.at(i) == QLatin1String("-") ? QString() : calls.at(i);
        QVERIFY2(probe.calls == expected,
            qPrintable(QStringLiteral("step %1 (%2): calls \"%3\", expected \"%4\"")
                           .arg(i)
                           .arg(step, probe.calls, expected)));
        QVERIFY2(drawer.isStale() == (stale.at(i) == QLatin1Char('1')),
            qPrintable(QStringLiteral("isStale() after step %1").arg(i)));
        QCOMPARE(drawer.isValid(), drawer.isStale());
    }
}

void TestCache::deferredTimer()
{
    Probe probe;
    CachedDrawer drawer(probe.function());
    drawer.setCacheType(DeferredCache);
    QSignalSpy spy(&drawer, &CachedDrawer::paintNeeded);
    QImage target = transparentImage(QSize(300, 150));
    // Qt's coarse timers may fire up to 5 % early, and the event loop rounds to whole
    // milliseconds: a wide margin below 200 ms, still far above an expiry at the next event.
    constexpr qint64 countdown = 150;
    QElapsedTimer sinceChange;

    // Without a later change of size the first paint alone leads to one request, 200 ms on.
    sinceChange.start();
    paintOnto(drawer, probe, target, QRectF(0, 0, 100, 50), QTransform::fromScale(2, 2));
    QCOMPARE(probe.calls, QStringLiteral("CB"));
    QVERIFY(spy.wait(2000));
    QVERIFY(sinceChange.elapsed() >= countdown);
    QCOMPARE(spy.count(), 1);
    QVERIFY(drawer.isStale());

    // A paint at the same size rebuilds and starts no countdown.
    probe.calls.clear();
    paintOnto(drawer, probe, target, QRectF(0, 0, 100, 50), QTransform::fromScale(2, 2));
    QCOMPARE(probe.calls, QStringLiteral("CB"));
    QVERIFY(!spy.wait(400));

    // Each resize restarts the countdown and draws nothing new.
    for (int width : {110, 120, 130}) {
        QTest::qWait(60); // far less than the countdown: it never ends between two resizes
        sinceChange.start();
        paintOnto(drawer, probe, target, QRectF(0, 0, width, 50), QTransform::fromScale(2, 2));
    }
    QCOMPARE(probe.calls, QStringLiteral("CB"));
    QCOMPARE(spy.count(), 1);
    QVERIFY(!drawer.isStale());
    QVERIFY(spy.wait(2000));
    QVERIFY(sinceChange.elapsed() >= countdown);
    QCOMPARE(spy.count(), 2);
    QVERIFY(drawer.isStale());
    QVERIFY(!spy.wait(400)); // once

    probe.calls.clear();
    paintOnto(drawer, probe, target, QRectF(0, 0, 130, 50), QTransform::fromScale(2, 2));
    QCOMPARE(probe.calls, QStringLiteral("CB"));
    QCOMPARE(target.pixel(10, 10), kCachedColour);
}

void TestCache::leavingDeferredCancelsTimer()
{
    Probe probe;
    CachedDrawer drawer(probe.function());
    drawer.setCacheType(DeferredCache);
    QSignalSpy spy(&drawer, &CachedDrawer::paintNeeded);
    QImage target = transparentImage(QSize(300, 150));
    paintOnto(drawer, probe, target, QRectF(0, 0, 100, 50), QTransform::fromScale(2, 2));
    QTimer *timer = drawer.findChild<QTimer *>();
    QVERIFY(timer->isActive());

    drawer.setCacheType(DeferredCache); // setting it again keeps the countdown
    QVERIFY(timer->isActive());
    drawer.setCacheType(ImmediateCache);
    QVERIFY(!timer->isActive());
    QVERIFY(!spy.wait(400));
    QCOMPARE(spy.count(), 0);
}

/*
 * One drawer shown in two views at different zooms (a main view and an overview): once each
 * view has its image, repainting both calls nothing, each shows its own image one to one, an
 * invalidation rebuilds each once, and DeferredCache falls idle: no timer, no signal.
 */
void TestCache::severalViews_data()
{
    QTest::addColumn<CacheType>("policy");
    QTest::addColumn<int>("settlingRounds"); // rounds of painting both views before they hit

    QTest::newRow("immediate") << ImmediateCache << 1;
    QTest::newRow("adaptive") << AdaptiveCache << 3;
    QTest::newRow("deferred") << DeferredCache << 1;
}

void TestCache::severalViews()
{
    QFETCH(CacheType, policy);
    QFETCH(int, settlingRounds);

    Probe probe;
    CachedDrawer drawer(probe.function());
    drawer.setCacheType(policy);
    QSignalSpy requests(&drawer, &CachedDrawer::paintNeeded);
    QTimer *timer = drawer.findChild<QTimer *>();
    QImage main = transparentImage(QSize(300, 150));
    QImage overview = transparentImage(QSize(300, 150));
    const QRectF area(0, 0, 100, 50);
    const auto paintBoth = [&] {
        probe.calls.clear();
        paintOnto(drawer, probe, main, area, QTransform::fromScale(2, 2));
        paintOnto(drawer, probe, overview, area, QTransform::fromScale(3, 3));
        return probe.calls;
    };
    for (int i = 0; i < settlingRounds; ++i)
        paintBoth();
    if (policy == DeferredCache) {
        QVERIFY(requests.wait(2000));
        QCOMPARE(paintBoth(), QStringLiteral("CBC")); // each view rebuilds once
    }
    QCOMPARE(paintBoth(), QString());
    QCOMPARE(paintBoth(), QString());
    QVERIFY(!timer->isActive());

    // Each view got its own image at its own size, copied one to one.
    main.fill(Qt::transparent);
    overview.fill(Qt::transparent);
    {
        QPainter painter(&main);
        painter.scale(2, 2);
        const QTransform toDevice = painter.deviceTransform();
        DrawContext context(&painter, area, toDevice);
        drawer.paint(&context);
    }
    {
        QPainter painter(&overview);
        painter.scale(3, 3);
        const QTransform toDevice = painter.deviceTransform();
        DrawContext context(&painter, area, toDevice);
        drawer.paint(&context);
    }
    QCOMPARE(main.pixel(199, 99), kCachedColour);
    QCOMPARE(main.pixel(200, 50), 0u);
    QCOMPARE(overview.pixel(299, 149), kCachedColour);

    drawer.invalidate();
    const QString rebuilt = paintBoth();
    QCOMPARE(rebuilt, policy == DeferredCache ? QStringLiteral("CBC") : QStringLiteral("CC"));
    if (policy == DeferredCache) {
        // Idle: nothing changed size, so no countdown and no request follow.
        QVERIFY(!timer->isActive());
        const int before = requests.count();
        QTest::qWait(300);
        QCOMPARE(requests.count(), before);
    }
    QCOMPARE(paintBoth(), QString());
}

// More views than the drawer keeps images for: each paint still shows the right content, and
// the drawer keeps no more than its bound of images (checked through the rebuilds it makes).
void TestCache::manyViews()
{
    Probe probe;
    CachedDrawer drawer(probe.function());
    drawer.setCacheType(ImmediateCache);
    std::vector<QImage> views;
    for (int i = 0; i < 6; ++i)
        views.push_back(transparentImage(QSize(400, 200)));
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 6; ++i) {
            probe.calls.clear();
            const qreal scale = 1.5 + 0.25 * i;
            paintOnto(drawer, probe, views[i], QRectF(0, 0, 100, 50),
                QTransform::fromScale(scale, scale));
            // Six sizes in turn with room for four: every paint rebuilds, none shows another's.
            QCOMPARE(
                probe.calls, round == 0 && i == 0 ? QStringLiteral("CB") : QStringLiteral("C"));
        }
    }
}

void TestCache::releaseImages()
{
    for (CacheType policy : {ImmediateCache, StaticCache, DeferredCache}) {
        Probe probe;
        CachedDrawer drawer(probe.function());
        drawer.setCacheType(policy);
        QImage target = transparentImage(QSize(300, 150));
        paintOnto(drawer, probe, target, QRectF(0, 0, 100, 50), QTransform::fromScale(2, 2));
        probe.calls.clear();
        paintOnto(drawer, probe, target, QRectF(0, 0, 100, 50), QTransform::fromScale(2, 2));
        QCOMPARE(probe.calls, QString());

        drawer.releaseImages();
        QCOMPARE(drawer.cacheType(), policy);
        target.fill(Qt::transparent);
        paintOnto(drawer, probe, target, QRectF(0, 0, 100, 50), QTransform::fromScale(2, 2));
        QCOMPARE(probe.calls, QStringLiteral("CB")); // as a new drawer's first paint
        QCOMPARE(target.pixel(50, 25), kCachedColour);
    }
}

void TestCache::imageBudget()
{
    QCOMPARE(CachedDrawer::imageBudget(), qint64(0)); // none by default
    // A drawer at 100 x 50 scaled by 2 holds 200 x 100 + 100 x 50 pixels of 4 bytes.
    const qint64 oneDrawer = (200 * 100 + 100 * 50) * 4;
    Probe first, second, third;
    CachedDrawer a(first.function()), b(second.function()), c(third.function());
    for (CachedDrawer *drawer : {&a, &b, &c})
        drawer->setCacheType(ImmediateCache);
    QImage target = transparentImage(QSize(300, 150));
    const QRectF area(0, 0, 100, 50);
    const QTransform toDevice = QTransform::fromScale(2, 2);
    const auto paintAll = [&] {
        first.calls.clear();
        second.calls.clear();
        third.calls.clear();
        paintOnto(a, first, target, area, toDevice);
        paintOnto(b, second, target, area, toDevice);
        paintOnto(c, third, target, area, toDevice);
        return QStringList {first.calls, second.calls, third.calls};
    };

    QCOMPARE(paintAll(), parts("CB|CB|CB"));
    CachedDrawer::setImageBudget(2 * oneDrawer);
    QCOMPARE(CachedDrawer::imageBudget(), 2 * oneDrawer);
    // Over budget at once: the least recently painted drawer, a, gave its images back. Under a
    // budget ImmediateCache makes no bound image, which it would not show.
    QCOMPARE(paintAll(), parts("C|C|C"));
    paintOnto(c, third, target, area, toDevice);
    third.calls.clear();
    paintOnto(c, third, target, area, toDevice);
    QCOMPARE(third.calls, QString());

    // Each paint above pushed out the one painted longest ago: a, then b, then c, then a. Without
    // a budget the bound images are made again, as for a new drawer.
    CachedDrawer::setImageBudget(0);
    QCOMPARE(CachedDrawer::imageBudget(), qint64(0));
    QCOMPARE(paintAll(), parts("CB|B|B"));
    QCOMPARE(paintAll(), parts("||"));

    // A single drawer larger than the budget keeps working from its images.
    CachedDrawer::setImageBudget(1);
    paintOnto(a, first, target, area, toDevice);
    first.calls.clear();
    paintOnto(a, first, target, area, toDevice);
    QCOMPARE(first.calls, QString());
    CachedDrawer::setImageBudget(-5);
    QCOMPARE(CachedDrawer::imageBudget(), qint64(0));
}

/*
 * A drawer whose draw function paints another drawer (a composite item drawing its parts) under
 * a budget smaller than either: the inner paint's budget check must not take the images of the
 * outer drawer, which is painting, and each shows what it draws.
 */
void TestCache::drawerInsideDrawerUnderBudget_data()
{
    QTest::addColumn<CacheType>("inner");
    QTest::newRow("inner immediate") << ImmediateCache;
    QTest::newRow("inner deferred") << DeferredCache;
    QTest::newRow("inner uncached") << NoCache;
}

void TestCache::drawerInsideDrawerUnderBudget()
{
    QFETCH(CacheType, inner);
    CachedDrawer part([](DrawContext *context) {
        context->painter->fillRect(
            QRectF(0, 0, context->rect.width(), context->rect.height()), QColor(0, 0, 200));
    });
    part.setCacheType(inner);
    int outerDraws = 0;
    CachedDrawer whole([&](DrawContext *context) {
        ++outerDraws;
        QPainter *painter = context->painter;
        painter->fillRect(
            QRectF(0, 0, context->rect.width(), context->rect.height()), QColor(200, 0, 0));
        painter->save();
        painter->translate(10, 10);
        const QRectF partArea(0, 0, 20, 20);
        const QTransform toDevice = painter->deviceTransform();
        DrawContext partContext(painter, partArea, toDevice);
        part.paint(&partContext);
        painter->restore();
    });
    whole.setCacheType(ImmediateCache);
    CachedDrawer::setImageBudget(1);
    QImage target = transparentImage(QSize(120, 120));
    const QRectF area(0, 0, 50, 50);
    for (int i = 0; i < 3; ++i) {
        target.fill(Qt::transparent);
        QPainter painter(&target);
        const QTransform toDevice = QTransform::fromScale(2, 2);
        painter.setTransform(toDevice);
        DrawContext context(&painter, area, toDevice);
        whole.paint(&context);
    }
    CachedDrawer::setImageBudget(0);
    // The outer drawer kept its image (it was painting) and drew it once; under a budget it makes
    // no bound image.
    QCOMPARE(outerDraws, 1);
    QCOMPARE(target.pixel(5, 5), qRgb(200, 0, 0));
    QCOMPARE(target.pixel(40, 40), qRgb(0, 0, 200));
}

/*
 * Under DeferredCache a view that zooms to the size of another view's image must not copy that
 * image when it was drawn before the latest invalidation: view B draws at one size, the content
 * changes, view A draws at another size and then zooms to B's.
 */
void TestCache::invalidatedImageOfAnotherView()
{
    QRgb content = qRgb(200, 0, 0);
    CachedDrawer drawer([&content](DrawContext *context) {
        context->painter->fillRect(
            QRectF(0, 0, context->rect.width(), context->rect.height()), QColor::fromRgb(content));
    });
    drawer.setCacheType(DeferredCache);
    QImage a = transparentImage(QSize(300, 150));
    QImage b = transparentImage(QSize(300, 150));
    const QRectF area(0, 0, 100, 50);
    const auto paint = [&](QImage &target, qreal scale) {
        target.fill(Qt::transparent);
        QPainter painter(&target);
        const QTransform toDevice = QTransform::fromScale(scale, scale);
        DrawContext context(&painter, area, toDevice);
        drawer.paint(&context);
        painter.end();
        return target.pixel(95, 10); // the image lands in the area's logical size
    };

    QCOMPARE(paint(b, 2), content);
    content = qRgb(0, 200, 0);
    drawer.invalidate();
    QCOMPARE(paint(a, 1.5), content);
    QCOMPARE(paint(a, 2), content); // B's image has this size, but shows the old content
    QCOMPARE(paint(b, 2), content);
}

/*
 * One view stays as it is while another zooms step by step: the still view's paints make no draw
 * call under any caching policy, since neither its size nor the content changed.
 */
void TestCache::stillViewBesideZoomingView_data()
{
    QTest::addColumn<CacheType>("policy");
    QTest::newRow("immediate") << ImmediateCache;
    QTest::newRow("adaptive") << AdaptiveCache;
    QTest::newRow("deferred") << DeferredCache;
}

void TestCache::stillViewBesideZoomingView()
{
    QFETCH(CacheType, policy);

    Probe probe;
    CachedDrawer drawer(probe.function());
    drawer.setCacheType(policy);
    QImage still = transparentImage(QSize(300, 150));
    QImage zooming = transparentImage(QSize(400, 200));
    const QRectF area(0, 0, 100, 50);
    const auto paintStill = [&] {
        probe.calls.clear();
        paintOnto(drawer, probe, still, area, QTransform::fromScale(2, 2));
        return probe.calls;
    };
    // Settled: the still view has its image, and the deferred countdown of its first paint ran.
    for (int i = 0; i < 3; ++i)
        paintStill();
    if (policy == DeferredCache) {
        QSignalSpy requests(&drawer, &CachedDrawer::paintNeeded);
        QVERIFY(requests.wait(2000));
        paintStill();
    }
    QCOMPARE(paintStill(), QString());

    for (int step = 0; step < 6; ++step) {
        const qreal zoom = 2.5 + 0.25 * step;
        paintOnto(drawer, probe, zooming, area, QTransform::fromScale(zoom, zoom));
        QVERIFY2(paintStill().isEmpty(), qPrintable(QStringLiteral("zoom step %1").arg(step)));
    }
}

namespace {

// A drawer item under a given policy, painted through paintItem(), counting its draw calls.
class CountingItem : public QGraphicsItem
{
public:
    explicit CountingItem(CacheType policy)
        : m_drawer([this](DrawContext *context) {
            ++draws;
            context->painter->fillRect(
                QRectF(0, 0, context->rect.width(), context->rect.height()), Qt::darkCyan);
        })
    {
        m_drawer.setCacheType(policy);
        QObject::connect(&m_drawer, &CachedDrawer::paintNeeded, [this] { update(); });
    }
    QRectF boundingRect() const override { return QRectF(0, 0, 60, 40); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        ++paints;
        m_drawer.paintItem(painter, boundingRect(), option, widget);
    }

    int paints = 0;
    int draws = 0;

private:
    CachedDrawer m_drawer;
};

// Renders the view's viewport as a paint of the screen would; Qt passes the viewport to items.
void renderViewport(QGraphicsView &view)
{
    view.viewport()->grab();
}

} // namespace

/*
 * An item that carries a graphics effect is drawn by Qt into an offscreen pixmap, a new device at
 * each paint. Shown in two views at different zooms, it must still settle: once the views and the
 * content stay as they are, no paint draws.
 */
void TestCache::effectSourceIsItsView_data()
{
    addPolicyRows(
        {ImmediateCache, AdaptiveCache, DeferredCache}, {"Qt colorize", "shadow", "noise"});
}

void TestCache::effectSourceIsItsView()
{
    QFETCH(CacheType, policy);
    QFETCH(QString, variant);
    const QString &effect = variant;

    QGraphicsScene scene(QRectF(0, 0, 200, 150));
    auto *item = new CountingItem(policy);
    scene.addItem(item);
    item->setPos(20, 20);
    if (effect == QLatin1String("shadow"))
        item->setGraphicsEffect(new GraphicsEffectShadow);
    else if (effect == QLatin1String("noise"))
        item->setGraphicsEffect(new GraphicsEffectGradientNoise);
    else
        item->setGraphicsEffect(new QGraphicsColorizeEffect);
    QGraphicsView main(&scene);
    QGraphicsView overview(&scene);
    for (QGraphicsView *view : {&main, &overview}) {
        view->resize(320, 240);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    main.scale(1.5, 1.5);
    overview.scale(0.75, 0.75);

    // An update makes Qt paint the item into its effect's source again, rather than reuse the
    // source pixmap it keeps.
    const auto renderBoth = [&] {
        item->update();
        renderViewport(main);
        renderViewport(overview);
    };
    const auto countdown = [policy] {
        if (policy == DeferredCache)
            QTest::qWait(300);
    };
    for (int round = 0; round < 4; ++round)
        renderBoth();
    countdown(); // a deferred countdown runs out, and its repaint follows
    for (int round = 0; round < 4; ++round)
        renderBoth();

    const int settled = item->draws;
    const int paintsBefore = item->paints;
    QVERIFY(settled > 0);
    for (int round = 0; round < 6; ++round)
        renderBoth();
    countdown();
    renderBoth();
    QVERIFY(item->paints >= paintsBefore + 14); // the item was painted, in both views
    QCOMPARE(item->draws, settled);
}

/*
 * A paintNeeded() slot that gives the images back and repaints at once: the repaint is no change
 * of size, so it starts no new countdown, and the drawer settles as a new one does.
 */
void TestCache::releasingFromPaintNeededSettles()
{
    Probe probe;
    CachedDrawer drawer(probe.function());
    drawer.setCacheType(DeferredCache);
    QImage target = transparentImage(QSize(300, 150));
    const QRectF area(0, 0, 100, 50);
    int requests = 0;
    connect(&drawer, &CachedDrawer::paintNeeded, this, [&] {
        ++requests;
        drawer.releaseImages();
        paintOnto(drawer, probe, target, area, QTransform::fromScale(2, 2));
    });
    paintOnto(drawer, probe, target, area, QTransform::fromScale(2, 2));
    QTest::qWait(700);
    QCOMPARE(requests, 1);
    QCOMPARE(probe.calls, QStringLiteral("CBCB")); // the first paint, and the one repaint
    QVERIFY(!drawer.findChild<QTimer *>()->isActive());
    QCOMPARE(target.pixel(95, 45), kCachedColour);
}

/*
 * Six views at six zooms, more than the drawer keeps, each repainted whenever the drawer asks:
 * each paint shows the content, and once the first countdown has run out no other follows.
 */
void TestCache::moreViewsThanKeptSettle()
{
    Probe probe;
    CachedDrawer drawer(probe.function());
    drawer.setCacheType(DeferredCache);
    std::vector<QImage> views;
    for (int i = 0; i < 6; ++i)
        views.push_back(transparentImage(QSize(400, 200)));
    const QRectF area(0, 0, 100, 50);
    const auto paintAll = [&] {
        for (int i = 0; i < 6; ++i) {
            const qreal scale = 1.5 + 0.25 * i;
            views[i].fill(Qt::transparent);
            paintOnto(drawer, probe, views[i], area, QTransform::fromScale(scale, scale));
            QCOMPARE(views[i].pixel(95, 45), kCachedColour);
        }
    };
    int requests = 0;
    connect(&drawer, &CachedDrawer::paintNeeded, this, [&] {
        ++requests;
        paintAll();
    });
    paintAll();
    QTest::qWait(900);
    QCOMPARE(requests, 1);
    QVERIFY(!drawer.findChild<QTimer *>()->isActive());
}

/*
 * A budget set only after the drawers painted releases the one painted longest ago, though no
 * budget was in force while they painted.
 */
void TestCache::budgetSetAfterPainting()
{
    const qint64 oneDrawer = (200 * 100 + 100 * 50) * 4;
    Probe first, second, third;
    CachedDrawer a(first.function()), b(second.function()), c(third.function());
    QImage target = transparentImage(QSize(300, 150));
    const QRectF area(0, 0, 100, 50);
    const QTransform toDevice = QTransform::fromScale(2, 2);
    // Painted in the reverse of the order they were made in.
    for (auto [drawer, probe] :
        {std::pair(&c, &third), std::pair(&b, &second), std::pair(&a, &first)}) {
        drawer->setCacheType(ImmediateCache);
        paintOnto(*drawer, *probe, target, area, toDevice);
        probe->calls.clear();
    }

    CachedDrawer::setImageBudget(2 * oneDrawer);
    paintOnto(a, first, target, area, toDevice);
    paintOnto(b, second, target, area, toDevice);
    CachedDrawer::setImageBudget(0);
    paintOnto(c, third, target, area, toDevice);
    QCOMPARE((QStringList {first.calls, second.calls, third.calls}), parts("||CB"));
}

/*
 * Drawers on worker threads, each confined to its own thread (a thumbnail renderer), painting
 * QImages while drawers come and go and the main thread turns a budget on and off: every paint
 * shows its own drawer's content, and nothing is shared without a lock (the sanitized build
 * reports any use after free).
 */
void TestCache::drawersOnWorkerThreads()
{
    std::atomic<int> wrongPixels {0};
    std::atomic<bool> done {false};
    const auto work = [&](int seed) {
        // The drawer of the round before stays until the next one's, for the budget to release.
        std::unique_ptr<CachedDrawer> previous;
        for (int round = 0; round < 150; ++round) {
            const QRgb colour = qRgb(seed * 40, round % 256, 100);
            auto current = std::make_unique<CachedDrawer>([colour](DrawContext *context) {
                context->painter->fillRect(
                    QRectF(0, 0, context->rect.width(), context->rect.height()),
                    QColor::fromRgb(colour));
            });
            CachedDrawer &drawer = *current;
            drawer.setCacheType(round % 3 ? ImmediateCache : StaticCache);
            QImage target(64, 48, QImage::Format_ARGB32_Premultiplied);
            for (int paint = 0; paint < 4; ++paint) {
                target.fill(Qt::transparent);
                QPainter painter(&target);
                const QRectF area(0, 0, 20 + paint % 2, 15);
                const QTransform toDevice = QTransform::fromScale(2, 2);
                DrawContext context(&painter, area, toDevice);
                drawer.paint(&context);
                painter.end();
                if (target.pixel(5, 5) != colour)
                    ++wrongPixels;
                if (paint == 2)
                    drawer.releaseImages();
            }
            previous = std::move(current);
        }
    };
    std::vector<std::thread> workers;
    for (int seed = 1; seed <= 4; ++seed)
        workers.emplace_back(work, seed);
    std::thread budgets([&] {
        for (int i = 0; !done; ++i)
            CachedDrawer::setImageBudget(i % 2 ? 8000 : 0);
    });
    for (std::thread &worker : workers)
        worker.join();
    done = true;
    budgets.join();
    CachedDrawer::setImageBudget(0);
    QCOMPARE(wrongPixels.load(), 0);
}

/*
 * Printers, PDF writers and pictures keep vector drawing at their own resolution: under every
 * policy the draw function draws straight onto them, and the drawer's images and views are left
 * as they were.
 */
void TestCache::vectorDevicesDrawStraight_data()
{
    addPolicyRows({ImmediateCache, StaticCache, AdaptiveCache, DeferredCache}, {"picture", "pdf"});
}

void TestCache::vectorDevicesDrawStraight()
{
    QFETCH(CacheType, policy);
    QFETCH(QString, variant);
    const QString &device = variant;

    Probe probe;
    CachedDrawer drawer(probe.function());
    drawer.setCacheType(policy);
    QImage screen = transparentImage(QSize(300, 150));
    paintOnto(drawer, probe, screen, QRectF(0, 0, 100, 50), QTransform::fromScale(2, 2));
    probe.calls.clear();

    QPicture picture;
    QBuffer pdfBytes;
    pdfBytes.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&pdfBytes);
    pdf.setResolution(1200);
    QPaintDevice *target
        = device == QLatin1String("pdf") ? static_cast<QPaintDevice *>(&pdf) : &picture;
    {
        QPainter painter(target);
        probe.host = &painter;
        const QRectF area(0, 0, 100, 50);
        const QTransform toDevice = painter.deviceTransform();
        for (int i = 0; i < 2; ++i) {
            DrawContext context(&painter, area, toDevice);
            drawer.paint(&context);
        }
        probe.host = nullptr;
    }
    QCOMPARE(probe.calls, QStringLiteral("HH"));

    // The screen's view is as it was: its next paint is a copy (or, for a deferred drawer still
    // counting down, the same stretch-free copy).
    probe.calls.clear();
    paintOnto(drawer, probe, screen, QRectF(0, 0, 100, 50), QTransform::fromScale(2, 2));
    QCOMPARE(probe.calls, policy == AdaptiveCache ? QStringLiteral("CB") : QString());
}

namespace {

// Squares of 25 units in colours of their own over an 800 x 600 area: at a zoom of 8 every edge
// falls on a whole device pixel, so a copy from tiles and a direct drawing agree to the byte.
void drawSquares(DrawContext *context, int shade)
{
    for (int y = 0; y < 600; y += 25) {
        for (int x = 0; x < 800; x += 25)
            context->painter->fillRect(
                QRectF(x, y, 25, 25), QColor((x * 7) % 256, (y * 5) % 256, shade));
    }
}

// What a host shows of the area at \a zoom, moved so that \a corner (in device pixels) is at
// the top left of a 640 x 400 view, drawn through \a drawer, or directly without one.
QImage showSquares(CachedDrawer *drawer, int shade, qreal zoom, const QPoint &corner)
{
    QImage view = transparentImage(QSize(640, 400));
    QPainter painter(&view);
    painter.translate(-corner);
    painter.scale(zoom, zoom);
    const QRectF area(0, 0, 800, 600);
    const QTransform toDevice = painter.deviceTransform();
    DrawContext context(&painter, area, toDevice);
    if (drawer)
        drawer->paint(&context);
    else
        drawSquares(&context, shade);
    return view;
}

} // namespace

/*
 * At deep zoom the area's whole image would be far larger than the view: the drawer draws and
 * keeps only the tiles that show, a pan draws only the tiles it brings into view, and what is
 * shown equals the direct drawing. An invalidation redraws the tiles as they show.
 */
void TestCache::deepZoomDrawsWhatShows_data()
{
    addPolicyRows({ImmediateCache, AdaptiveCache, DeferredCache}, {"zoom 8"});
}

void TestCache::deepZoomDrawsWhatShows()
{
    QFETCH(CacheType, policy);

    int shade = 40;
    QList<QSize> devices;
    CachedDrawer drawer([&](DrawContext *context) {
        devices << QSize(context->painter->device()->width(), context->painter->device()->height());
        drawSquares(context, shade);
    });
    drawer.setCacheType(policy);
    const int settling = policy == AdaptiveCache ? 1 : 0; // its first paint draws directly
    for (int i = 0; i < settling; ++i)
        showSquares(&drawer, shade, 8, QPoint(1000, 800));

    devices.clear();
    QCOMPARE(showSquares(&drawer, shade, 8, QPoint(1000, 800)),
        showSquares(nullptr, shade, 8, QPoint(1000, 800)));
    // 640 x 400 device pixels from (1000, 800) lie on tile columns 3 to 6 and rows 3 and 4: one
    // pass draws what shows of them, the view's pixels (and, under DeferredCache, the bound
    // image of 800 x 600).
    const QSize view(640, 400);
    QCOMPARE(devices.first(), view);
    QCOMPARE(devices.size(), policy == DeferredCache ? 2 : 1);
    if (policy == DeferredCache)
        QTest::qWait(300); // the countdown of the first paint runs out
    showSquares(&drawer, shade, 8, QPoint(1000, 800));

    // A pan by 200 device pixels to the right draws the strip it brings into view, nothing else.
    devices.clear();
    QCOMPARE(showSquares(&drawer, shade, 8, QPoint(1200, 800)),
        showSquares(nullptr, shade, 8, QPoint(1200, 800)));
    QCOMPARE(devices, (QList<QSize> {QSize(200, 400)}));
    devices.clear();
    showSquares(&drawer, shade, 8, QPoint(1000, 800)); // and back: kept
    QCOMPARE(devices, QList<QSize>());
    // Pans across and back over tiles that hold parts of their pixels: what shows is always the
    // drawing, and a view seen before draws nothing.
    for (const QPoint corner : {QPoint(900, 700), QPoint(1310, 1005), QPoint(1000, 800)}) {
        QCOMPARE(showSquares(&drawer, shade, 8, corner), showSquares(nullptr, shade, 8, corner));
    }
    devices.clear();
    showSquares(&drawer, shade, 8, QPoint(1310, 1005));
    QCOMPARE(devices, QList<QSize>());

    shade = 200;
    drawer.invalidate();
    devices.clear();
    QCOMPARE(showSquares(&drawer, shade, 8, QPoint(1200, 800)),
        showSquares(nullptr, shade, 8, QPoint(1200, 800)));
    QCOMPARE(devices.first(), view);
}

/*
 * Tiles meet without a seam only where they land pixel for pixel: a host turned, or at a
 * fraction of a device pixel, gets the area's whole image, resampled as one.
 */
void TestCache::deepZoomTilesOnlyOnWholePixels_data()
{
    QTest::addColumn<QTransform>("host");
    QTest::newRow("half a pixel across")
        << QTransform::fromTranslate(-1000.5, -800) * QTransform::fromScale(1, 1);
    QTest::newRow("turned") << QTransform().rotate(10) * QTransform::fromTranslate(-1000, -800);
}

void TestCache::deepZoomTilesOnlyOnWholePixels()
{
    QFETCH(QTransform, host);

    QList<QSize> devices;
    CachedDrawer drawer([&](DrawContext *context) {
        devices << QSize(context->painter->device()->width(), context->painter->device()->height());
        drawSquares(context, 40);
    });
    drawer.setCacheType(ImmediateCache);
    QImage view = transparentImage(QSize(640, 400));
    QPainter painter(&view);
    painter.setTransform(QTransform::fromScale(8, 8) * host);
    const QRectF area(0, 0, 800, 600);
    const QTransform toDevice = painter.deviceTransform();
    DrawContext context(&painter, area, toDevice);
    drawer.paint(&context);
    QCOMPARE(devices.first(), QSize(6400, 4800));
}

/*
 * Under DeferredCache a zoom at deep zoom stretches the tiles of the last zoom and draws nothing
 * until the countdown ends; then the tiles of the new zoom are drawn.
 */
void TestCache::deepZoomDeferred()
{
    int shade = 40;
    int calls = 0;
    CachedDrawer drawer([&](DrawContext *context) {
        ++calls;
        drawSquares(context, shade);
    });
    drawer.setCacheType(DeferredCache);
    QSignalSpy requests(&drawer, &CachedDrawer::paintNeeded);
    showSquares(&drawer, shade, 8, QPoint(1000, 800));
    QVERIFY(requests.wait(2000));
    showSquares(&drawer, shade, 8, QPoint(1000, 800));

    calls = 0;
    for (qreal zoom : {8.5, 9.0, 10.0}) {
        const QImage shown = showSquares(&drawer, shade, zoom, QPoint(1000, 800));
        QVERIFY(shown.pixel(320, 200) != 0u); // the stretched tiles cover the view
    }
    QCOMPARE(calls, 0);
    QVERIFY(requests.wait(2000));
    QCOMPARE(showSquares(&drawer, shade, 10, QPoint(1000, 800)),
        showSquares(nullptr, shade, 10, QPoint(1000, 800)));
    QVERIFY(calls > 0);
}

namespace {

// An item ported to a drawer as the header shows: one member, one line in paint().
class DrawerItem : public QGraphicsItem
{
public:
    DrawerItem()
        : m_drawer([this](DrawContext *context) {
            auto *text = static_cast<DrawContextText *>(context);
            states << (text->option ? int(text->option->state) : -1);
            const bool selected = text->option && (text->option->state & QStyle::State_Selected);
            context->painter->fillRect(QRectF(0, 0, context->rect.width(), context->rect.height()),
                selected ? Qt::blue : Qt::red);
        })
    {
        m_drawer.setCacheType(ImmediateCache);
        setFlag(ItemIsSelectable);
    }
    QRectF boundingRect() const override { return QRectF(-20, -10, 40, 20); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        transformBefore = painter->transform();
        m_drawer.paintItem(painter, boundingRect(), option, widget);
        transformAfter = painter->transform();
    }

    QList<int> states;
    QTransform transformBefore, transformAfter;

private:
    CachedDrawer m_drawer;
};

} // namespace

void TestCache::paintItem()
{
    QGraphicsScene scene(QRectF(0, 0, 100, 100));
    auto *item = new DrawerItem;
    scene.addItem(item);
    item->setPos(50, 50);
    const auto render = [&scene] {
        QImage image = transparentImage(QSize(200, 200));
        QPainter painter(&image);
        painter.scale(2, 2); // device pixel ratio 2, say
        scene.render(&painter, QRectF(0, 0, 100, 100), QRectF(0, 0, 100, 100));
        return image;
    };

    QImage shown = render();
    QCOMPARE(item->states.size(), 2); // the cached image and the bound image
    QCOMPARE(item->transformAfter, item->transformBefore);
    // The area starts at the bounding rectangle's corner: (30, 40) to (70, 60), doubled.
    QCOMPARE(shown.pixel(61, 81), qRgb(255, 0, 0));
    QCOMPARE(shown.pixel(138, 118), qRgb(255, 0, 0));
    QCOMPARE(shown.pixel(59, 81), 0u);
    QCOMPARE(shown.pixel(141, 100), 0u);

    render();
    QCOMPARE(item->states.size(), 2); // unchanged: copied

    item->setSelected(true);
    shown = render();
    QCOMPARE(item->states.size(), 3); // the selection is drawn, so the image is rebuilt
    QVERIFY(item->states.last() & QStyle::State_Selected);
    QCOMPARE(shown.pixel(100, 100), qRgb(0, 0, 255));
    render();
    QCOMPARE(item->states.size(), 3);
}

/*
 * The draw function marks the drawer stale while it runs (it invalidates, sets a policy, or the
 * deferral timer expires in an event loop it spins): the mark outlives the paint, and the next
 * paint rebuilds.
 */
void TestCache::markedStaleDuringDraw_data()
{
    QTest::addColumn<CacheType>("policy");
    QTest::addColumn<int>("paintWithMark"); // the paint, from 0, whose first draw marks
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("nextCalls");

    QTest::newRow("immediate, invalidate") << ImmediateCache << 0 << "invalidate"
                                           << "C";
    QTest::newRow("immediate, set policy") << ImmediateCache << 0 << "set policy"
                                           << "C";
    QTest::newRow("adaptive rebuilding, invalidate") << AdaptiveCache << 1 << "invalidate"
                                                     << "C";
    QTest::newRow("adaptive rebuilding, set policy") << AdaptiveCache << 1 << "set policy"
                                                     << "H";
    // Marked during a direct paint, the next paint counts as a change and draws directly again.
    QTest::newRow("adaptive direct, invalidate") << AdaptiveCache << 0 << "invalidate"
                                                 << "H";
    QTest::newRow("deferred, invalidate") << DeferredCache << 0 << "invalidate"
                                          << "CB";
    QTest::newRow("deferred, set policy") << DeferredCache << 0 << "set policy"
                                          << "CB";
    QTest::newRow("deferred, timer expires") << DeferredCache << 0 << "timer"
                                             << "CB";
}

void TestCache::markedStaleDuringDraw()
{
    QFETCH(CacheType, policy);
    QFETCH(int, paintWithMark);
    QFETCH(QString, mark);
    QFETCH(QString, nextCalls);

    Probe probe;
    CachedDrawer drawer(probe.function());
    drawer.setCacheType(policy);
    QTimer *timer = drawer.findChild<QTimer *>();
    bool armed = false;
    probe.extra = [&](DrawContext *, QChar) {
        if (!armed)
            return;
        armed = false;
        if (mark == QLatin1String("invalidate")) {
            drawer.invalidate();
        } else if (mark == QLatin1String("set policy")) {
            drawer.setCacheType(policy);
        } else {
            QVERIFY(timer->isActive());
            timer->start(0);
            QTRY_VERIFY(!timer->isActive());
            timer->setInterval(200);
        }
    };

    QImage target = transparentImage(QSize(300, 150));
    for (int i = 0; i <= paintWithMark; ++i) {
        armed = i == paintWithMark;
        paintOnto(drawer, probe, target, QRectF(0, 0, 100, 50), QTransform::fromScale(2, 2));
    }
    QVERIFY(!armed);
    QVERIFY(drawer.isValid());
    probe.calls.clear();
    paintOnto(drawer, probe, target, QRectF(0, 0, 100, 50), QTransform::fromScale(2, 2));
    QCOMPARE(probe.calls, nextCalls);
}

void TestCache::imageProperties()
{
    struct Seen
    {
        QImage::Format format;
        int dotsPerMeterX, dotsPerMeterY, logicalDpiX;
        QSize size;
        QPainter::RenderHints hints;
    };
    QList<Seen> seen;
    Probe probe;
    probe.extra = [&seen](DrawContext *context, QChar) {
        auto *image = dynamic_cast<QImage *>(context->painter->device());
        QVERIFY(image);
        seen << Seen {image->format(), image->dotsPerMeterX(), image->dotsPerMeterY(),
            image->logicalDpiX(), image->size(), context->painter->renderHints()};
        // Nothing from an earlier pass and nothing outside what is drawn: all transparent.
        QCOMPARE(image->pixel(0, 0), 0u);
    };
    CachedDrawer drawer(probe.function());
    drawer.setCacheType(ImmediateCache);
    QImage target = transparentImage(QSize(300, 150));
    paintOnto(drawer, probe, target, QRectF(0, 0, 100, 50), QTransform::fromScale(2, 2));

    QCOMPARE(probe.calls, QStringLiteral("CB"));
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0].size, QSize(200, 100));
    QCOMPARE(seen[1].size, QSize(100, 50));
    for (const Seen &image : seen) {
        QCOMPARE(image.format, QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(image.dotsPerMeterX, 3780);
        QCOMPARE(image.dotsPerMeterY, 3780);
        QCOMPARE(image.logicalDpiX, 96);
#if QT_VERSION_MAJOR >= 6
        QCOMPARE(int(image.hints), 0x7); // 0x08 means another thing in Qt 6
#else
        QCOMPARE(int(image.hints), 0xf);
#endif
    }
}

/*
 * An image without transparency is kept in an opaque format. What a paint shows must not tell:
 * the same content with one transparent pixel in a corner (kept premultiplied) shows the same
 * pixels everywhere but there, under every host state.
 */
void TestCache::opaqueImagesShowTheSamePixels_data()
{
    QTest::addColumn<QString>("host");
    for (const char *host : {"plain", "half opacity", "multiply", "onto RGB32", "stretched",
             "world matrix off", "redrawn translucent"})
        QTest::newRow(host) << QString::fromLatin1(host);
}

void TestCache::opaqueImagesShowTheSamePixels()
{
    QFETCH(QString, host);
    const auto render = [&host](bool cornerHole) {
        bool translucent = false;
        CachedDrawer drawer([&](DrawContext *context) {
            QPainter *painter = context->painter;
            QLinearGradient gradient(0, 0, context->rect.width(), context->rect.height());
            gradient.setColorAt(0, QColor(200, 30, 40));
            gradient.setColorAt(1, QColor(20, 90, 220, translucent ? 120 : 255));
            painter->fillRect(
                QRectF(0, 0, context->rect.width(), context->rect.height()), gradient);
            if (cornerHole) {
                painter->setCompositionMode(QPainter::CompositionMode_Clear);
                painter->fillRect(QRectF(0, 0, 1, 1), Qt::transparent);
            }
        });
        drawer.setCacheType(host == QLatin1String("stretched") ? DeferredCache : ImmediateCache);
        QImage target(120, 90,
            host == QLatin1String("onto RGB32") ? QImage::Format_RGB32
                                                : QImage::Format_ARGB32_Premultiplied);
        target.fill(QColor(10, 200, 10, 255));
        const auto paint = [&](qreal zoom) {
            QPainter painter(&target);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            if (host == QLatin1String("half opacity"))
                painter.setOpacity(0.5);
            if (host == QLatin1String("multiply"))
                painter.setCompositionMode(QPainter::CompositionMode_Multiply);
            painter.scale(zoom, zoom);
            if (host == QLatin1String("world matrix off"))
                painter.setWorldMatrixEnabled(false);
            const QRectF area(0, 0, 60, 45);
            const QTransform toDevice = QTransform::fromScale(zoom, zoom);
            DrawContext context(&painter, area, toDevice);
            drawer.paint(&context);
        };
        paint(1);
        if (host == QLatin1String("stretched"))
            paint(1.7); // stretches the image of zoom 1 until the countdown ends
        if (host == QLatin1String("redrawn translucent")) {
            translucent = true;
            drawer.invalidate();
            paint(1);
        }
        paint(host == QLatin1String("stretched") ? 1.7 : 1);
        return target;
    };
    const QImage opaque = render(false);
    const QImage withHole = render(true);
    int differing = 0;
    for (int y = 0; y < opaque.height(); ++y) {
        for (int x = 0; x < opaque.width(); ++x) {
            if ((x > 3 || y > 3) && opaque.pixel(x, y) != withHole.pixel(x, y))
                ++differing;
        }
    }
    QCOMPARE(differing, 0);
}

// Images of 200 x 100 (cached, red) and 100 x 50 (bound, blue) are kept by StaticCache; later
// paints at other device sizes show whichever is nearer.
void TestCache::nearestImage_data()
{
    QTest::addColumn<QSizeF>("scale");
    QTest::addColumn<QRgb>("expected");

    QTest::newRow("200x100, cached exact") << QSizeF(2, 2) << kCachedColour;
    QTest::newRow("100x50, bound exact") << QSizeF(1, 1) << kBoundColour;
    QTest::newRow("120x60, bound nearer") << QSizeF(1.2, 1.2) << kBoundColour;
    QTest::newRow("150x75, tie goes to cached") << QSizeF(1.5, 1.5) << kCachedColour;
    QTest::newRow("180x55, heights favour bound") << QSizeF(1.8, 1.1) << kBoundColour;
    QTest::newRow("110x100, widths favour bound") << QSizeF(1.1, 2) << kBoundColour;
    QTest::newRow("400x200, beyond cached") << QSizeF(4, 4) << kCachedColour;
}

void TestCache::nearestImage()
{
    QFETCH(QSizeF, scale);
    QFETCH(QRgb, expected);

    Probe probe;
    CachedDrawer drawer(probe.function());
    drawer.setCacheType(StaticCache);
    QImage first = transparentImage(QSize(500, 250));
    paintOnto(drawer, probe, first, QRectF(0, 0, 100, 50), QTransform::fromScale(2, 2));
    QCOMPARE(probe.calls, QStringLiteral("CB"));

    // The host draws at the same scale as the context, so the area covers 100 x 50 scaled.
    QImage target = transparentImage(QSize(500, 250));
    {
        QPainter painter(&target);
        const QTransform transform = QTransform::fromScale(scale.width(), scale.height());
        painter.setTransform(transform);
        probe.host = &painter;
        const QRectF area(0, 0, 100, 50);
        DrawContext context(&painter, area, transform);
        drawer.paint(&context);
    }
    QCOMPARE(probe.calls, QStringLiteral("CB"));
    const int width = qRound(100 * scale.width()), height = qRound(50 * scale.height());
    QCOMPARE(target.pixel(width / 2, height / 2), expected);
    QCOMPARE(target.pixel(1, 1), expected);
    QCOMPARE(target.pixel(width - 2, height - 2), expected);
    QCOMPARE(target.pixel(width + 1, 1), 0u); // the stretched image ends with the area
}

// A pattern of distinct, partly transparent pixels, drawn at device resolution, must arrive on
// the host unchanged: one cache pixel on one device pixel, no resampling, no blending loss.
void TestCache::oneToOneCopy_data()
{
    QTest::addColumn<qreal>("devicePixelRatio");
    QTest::addColumn<QTransform>("hostTransform");

    QTest::newRow("plain") << qreal(1) << QTransform();
    QTest::newRow("device pixel ratio 2") << qreal(2) << QTransform();
    QTest::newRow("device pixel ratio 2, moved") << qreal(2) << QTransform::fromTranslate(3, 5);
    QTest::newRow("zoom 3, moved") << qreal(1) << QTransform::fromScale(3, 3).translate(2, 1);
    QTest::newRow("zoom 1.5") << qreal(1) << QTransform::fromScale(1.5, 1.5);
}

void TestCache::oneToOneCopy()
{
    QFETCH(qreal, devicePixelRatio);
    QFETCH(QTransform, hostTransform);

    const QRectF area(0, 0, 60, 40);
    QImage pattern;
    CachedDrawer drawer([&pattern](DrawContext *context) {
        // The pattern has the image's size, so it fills the area one pixel per device pixel.
        context->painter->drawImage(context->rect, pattern);
    });
    drawer.setCacheType(ImmediateCache);

    QImage target = transparentImage(QSize(400, 300), devicePixelRatio);
    QPainter painter(&target);
    painter.setTransform(hostTransform);
    const QTransform toDevice = painter.deviceTransform();
    DrawContext context(&painter, area, toDevice);
    const QSize device = context.cacheSize();
    pattern = QImage(device, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < device.height(); ++y) {
        for (int x = 0; x < device.width(); ++x) {
            const int alpha = (x * 7 + y * 13) % 256;
            pattern.setPixel(x, y, qPremultiply(qRgba((x * 37) % 256, (y * 53) % 256, 90, alpha)));
        }
    }
    drawer.paint(&context);
    // What counts is a paint from the cache alone, onto a clean target.
    painter.end();
    target.fill(Qt::transparent);
    painter.begin(&target);
    painter.setTransform(hostTransform);
    drawer.paint(&context);
    painter.end();

    const QPoint origin = toDevice.map(QPointF(0, 0)).toPoint();
    target.setDevicePixelRatio(1);
    const QImage copied = target.copy(QRect(origin, device));
    QCOMPARE(copied, pattern);
    // Nothing beyond the area.
    QCOMPARE(target.pixel(origin.x() + device.width(), origin.y()), 0u);
    QCOMPARE(target.pixel(origin.x(), origin.y() + device.height()), 0u);
}

void TestCache::imagesAreClippedToArea()
{
    // A dot beyond the area's width is cut off in the images, but reaches a direct paint.
    for (CacheType policy : {ImmediateCache, NoCache}) {
        CachedDrawer drawer([](DrawContext *context) {
            context->painter->fillRect(QRectF(120, 10, 1, 1), Qt::black);
            context->painter->fillRect(QRectF(-5, 10, 4, 1), Qt::black);
        });
        drawer.setCacheType(policy);
        QImage target = transparentImage(QSize(300, 100));
        QPainter painter(&target);
        painter.translate(10, 0);
        const QTransform toDevice = painter.deviceTransform();
        const QRectF area(0, 0, 100, 50);
        DrawContext context(&painter, area, toDevice);
        drawer.paint(&context);
        painter.end();
        const QRgb expected = policy == NoCache ? qRgb(0, 0, 0) : 0u;
        QCOMPARE(target.pixel(130, 10), expected);
        QCOMPARE(target.pixel(6, 10), expected);
    }
}

void TestCache::rebuildReusesAndClearsImage()
{
    int x = 10;
    Probe probe;
    probe.extra = [&x](DrawContext *context, QChar kind) {
        if (kind == QLatin1Char('C'))
            context->painter->fillRect(QRectF(x, 0, 5, 5), Qt::black);
    };
    // Draws only the dot, no background: the probe's fill is skipped for a transparent colour.
    CachedDrawer drawer([&probe](DrawContext *context) {
        probe.calls += probe.classify(context);
        probe.devices << context->painter->device();
        probe.extra(context, probe.classify(context));
    });
    drawer.setCacheType(ImmediateCache);

    QImage target = transparentImage(QSize(300, 100));
    paintOnto(drawer, probe, target, QRectF(0, 0, 100, 50), QTransform::fromScale(2, 2));
    // The host painter is unscaled, so the image arrives shrunk to logical size.
    QCOMPARE(target.pixel(11, 1), qRgb(0, 0, 0));

    x = 40;
    drawer.invalidate();
    target = transparentImage(QSize(300, 100));
    paintOnto(drawer, probe, target, QRectF(0, 0, 100, 50), QTransform::fromScale(2, 2));
    QCOMPARE(probe.calls, QStringLiteral("CBC"));
    QCOMPARE(probe.devices[2], probe.devices[0]); // the same image, reused
    QCOMPARE(target.pixel(41, 1), qRgb(0, 0, 0));
    QCOMPARE(target.pixel(11, 1), 0u); // the first pass is gone

    paintOnto(drawer, probe, target, QRectF(0, 0, 120, 50), QTransform::fromScale(2, 2));
    QCOMPARE(probe.calls, QStringLiteral("CBCC"));
    QCOMPARE(probe.devices[3]->width(), 240);
}

/*
 * The host painter gets its transform and its world matrix switch back, whether it paints a
 * context itself or lets paintItem() build one for an area at (10, 20). A host that switched its
 * world matrix off draws in device coordinates: the cache is copied there one to one.
 */
void TestCache::hostPainterRestored_data()
{
    addPolicyRows({ImmediateCache, StaticCache, AdaptiveCache, DeferredCache},
        {"paint", "paintItem", "paint, world matrix off", "paintItem, world matrix off"});
}

void TestCache::hostPainterRestored()
{
    QFETCH(CacheType, policy);
    QFETCH(QString, variant);
    const bool throughItem = variant.startsWith(QLatin1String("paintItem"));
    const bool worldMatrixOff = variant.endsWith(QLatin1String("world matrix off"));

    Probe probe;
    CachedDrawer drawer(probe.function());
    drawer.setCacheType(policy);
    QImage target = transparentImage(QSize(400, 300));
    QPainter painter(&target);
    probe.host = &painter;
    const QTransform hostTransform = worldMatrixOff
        ? QTransform::fromScale(3, 3)
        : QTransform().translate(50, 20).rotate(30).scale(1.5, 0.5);
    painter.setTransform(hostTransform);
    painter.setWorldMatrixEnabled(!worldMatrixOff);
    const QTransform toDevice = painter.deviceTransform();
    if (worldMatrixOff)
        QCOMPARE(toDevice, QTransform());
    const QPoint corner = throughItem ? QPoint(10, 20) : QPoint(0, 0);
    for (int i = 0; i < 3; ++i) {
        if (throughItem) {
            drawer.paintItem(&painter, QRectF(corner, QSizeF(100, 50)), nullptr, nullptr);
        } else {
            const QRectF area(0, 0, 100, 50);
            DrawContext context(&painter, area, toDevice);
            drawer.paint(&context);
        }
        QCOMPARE(painter.worldMatrixEnabled(), !worldMatrixOff);
        QCOMPARE(painter.transform(), hostTransform);
    }
    painter.end();
    if (worldMatrixOff) {
        // One device pixel per unit: the probe tells the cached image by its unscaled painter.
        QCOMPARE(target.pixel(corner + QPoint(99, 49)), kBoundColour);
        QCOMPARE(target.pixel(corner + QPoint(100, 25)), 0u);
        QCOMPARE(target.pixel(corner + QPoint(50, 50)), 0u);
    }
}

/*
 * The draw function throws at its \a failAt-th call. The context must hold the host's painter
 * again, the image painter must be ended, and the next paint must work as if nothing happened.
 */
void TestCache::exceptionDuringPaint_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<int>("failAt");
    QTest::addColumn<QString>("retryCalls");
    QTest::addColumn<QRgb>("retryPixel");

    QTest::newRow("no cache") << int(NoCache) << 1 << QStringLiteral("H") << kHostColour;
    // Still stale, so the retry rebuilds the cached image.
    QTest::newRow("immediate, cached image")
        << int(ImmediateCache) << 1 << QStringLiteral("CB") << kCachedColour;
    // The cached image was complete; the half-drawn bound image is dropped and built again.
    QTest::newRow("immediate, bound image")
        << int(ImmediateCache) << 2 << QStringLiteral("B") << kCachedColour;
    // A static cache draws its images once, but a half-drawn one is no image: it is built again.
    QTest::newRow("static, cached image")
        << int(StaticCache) << 1 << QStringLiteral("CB") << kCachedColour;
    QTest::newRow("static, bound image")
        << int(StaticCache) << 2 << QStringLiteral("B") << kCachedColour;
    QTest::newRow("adaptive, direct")
        << int(AdaptiveCache) << 1 << QStringLiteral("H") << kHostColour;
    QTest::newRow("deferred, cached image")
        << int(DeferredCache) << 1 << QStringLiteral("CB") << kCachedColour;
}

void TestCache::exceptionDuringPaint()
{
    QFETCH(int, policy);
    QFETCH(int, failAt);
    QFETCH(QString, retryCalls);
    QFETCH(QRgb, retryPixel);

    int call = 0;
    Probe probe;
    probe.extra = [&call, failAt](DrawContext *, QChar) {
        if (++call == failAt)
            throw DrawFailure();
    };
    CachedDrawer drawer(probe.function());
    drawer.setCacheType(CacheType(policy));

    QImage target = transparentImage(QSize(300, 100));
    QPainter painter(&target);
    probe.host = &painter;
    const QTransform transform = QTransform::fromScale(2, 2);
    const QRectF area(0, 0, 100, 50);
    DrawContext context(&painter, area, transform);
    QVERIFY_EXCEPTION_THROWN(drawer.paint(&context), DrawFailure);
    QCOMPARE(context.painter, &painter);
    QCOMPARE(painter.transform(), QTransform());
    for (QPaintDevice *device : probe.devices)
        QVERIFY(!device->paintingActive() || device == &target);

    probe.calls.clear();
    DrawContext retry(&painter, area, transform);
    drawer.paint(&retry);
    QCOMPARE(probe.calls, retryCalls);
    QCOMPARE(retry.painter, &painter);
    painter.end();
    QCOMPARE(target.pixel(50, 20), retryPixel);
}

void TestCache::emptyDrawFunction_data()
{
    QTest::addColumn<CacheType>("policy");
    QTest::addColumn<bool>("throws");

    QTest::newRow("no cache") << NoCache << true;
    QTest::newRow("immediate") << ImmediateCache << true;
    QTest::newRow("static") << StaticCache << true;
    QTest::newRow("adaptive") << AdaptiveCache << true;
    QTest::newRow("deferred") << DeferredCache << true;
    // A policy outside the enumeration draws nothing, so the empty function is never called.
    QTest::newRow("out of range") << CacheType(7) << false;
}

void TestCache::emptyDrawFunction()
{
    QFETCH(CacheType, policy);
    QFETCH(bool, throws);

    CachedDrawer drawer {DrawFunction {}};
    drawer.setCacheType(policy);
    QImage target = transparentImage(QSize(100, 100));
    QPainter painter(&target);
    const QTransform transform;
    const QRectF area(0, 0, 10, 10);
    for (int attempt = 0; attempt < 2; ++attempt) {
        DrawContext context(&painter, area, transform);
        if (throws)
            QVERIFY_EXCEPTION_THROWN(drawer.paint(&context), std::bad_function_call);
        else
            drawer.paint(&context);
        QCOMPARE(context.painter, &painter);
        QCOMPARE(painter.transform(), QTransform());
    }
    painter.end();
    QCOMPARE(target, transparentImage(QSize(100, 100)));
}

void TestCache::deletedFromPaintNeeded()
{
    // A host may drop its drawer from the very signal that asks for a repaint.
    Probe probe;
    auto *drawer = new CachedDrawer(probe.function());
    drawer->setCacheType(DeferredCache);
    connect(drawer, &CachedDrawer::paintNeeded, drawer, &QObject::deleteLater);
    QSignalSpy destroyed(drawer, &QObject::destroyed);
    QImage target = transparentImage(QSize(100, 100));
    paintOnto(*drawer, probe, target, QRectF(0, 0, 20, 20), QTransform());
    QVERIFY(destroyed.wait(2000));
}

/*
 * A draw function that paints its own drawer again, at the same size or another: the inner paint
 * does nothing, and the outer one completes as usual.
 */
void TestCache::reentrantPaint_data()
{
    QTest::addColumn<CacheType>("policy");
    QTest::addColumn<qreal>("innerScale");
    QTest::addColumn<QRgb>("shown");

    for (qreal scale : {2.0, 3.0}) {
        const char *size = scale == 2.0 ? ", same size" : ", another size";
        const auto name = [size](const char *policy) { return QByteArray(policy).append(size); };
        QTest::newRow(name("no cache").constData()) << NoCache << scale << kHostColour;
        QTest::newRow(name("immediate").constData()) << ImmediateCache << scale << kCachedColour;
        QTest::newRow(name("static").constData()) << StaticCache << scale << kCachedColour;
        QTest::newRow(name("adaptive").constData()) << AdaptiveCache << scale << kHostColour;
        QTest::newRow(name("deferred").constData()) << DeferredCache << scale << kCachedColour;
    }
}

void TestCache::reentrantPaint()
{
    QFETCH(CacheType, policy);
    QFETCH(qreal, innerScale);
    QFETCH(QRgb, shown);

    Probe probe;
    CachedDrawer drawer(probe.function());
    drawer.setCacheType(policy);
    QImage inner = transparentImage(QSize(300, 150));
    int innerPaints = 0;
    probe.extra = [&](DrawContext *, QChar) {
        if (innerPaints++ > 0)
            return; // the drawer as it was would recurse for good
        QPainter innerPainter(&inner);
        const QRectF area(0, 0, 100, 50);
        const QTransform toDevice = QTransform::fromScale(innerScale, innerScale);
        DrawContext context(&innerPainter, area, toDevice);
        drawer.paint(&context);
        QCOMPARE(context.painter, &innerPainter);
    };

    QImage target = transparentImage(QSize(200, 100));
    QPainter painter(&target);
    probe.host = &painter;
    painter.scale(2, 2);
    const QRectF area(0, 0, 100, 50);
    const QTransform toDevice = painter.deviceTransform();
    DrawContext context(&painter, area, toDevice);
    drawer.paint(&context);
    QCOMPARE(context.painter, &painter);
    QCOMPARE(painter.transform(), QTransform::fromScale(2, 2));
    painter.end();
    QCOMPARE(target.pixel(100, 50), shown);
    QCOMPARE(inner, transparentImage(QSize(300, 150))); // the inner paint drew nothing
    QCOMPARE(innerPaints, policy == NoCache || policy == AdaptiveCache ? 1 : 2);
}

/*
 * Areas without pixels and areas far too large to cache: the draw function still runs for each
 * image, with an active painter; nothing crashes, nothing is printed, and whatever reaches the
 * host is the nearest image that could be made.
 */
void TestCache::degenerateSizes_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QSizeF>("scale");
    QTest::addColumn<QRgb>("centre");
    // The area cannot be cached whole, but the host shows a small part of it: the policies that
    // keep tiles draw that part (the probe sees the tile at the area's corner as unscaled).
    QTest::addColumn<bool>("tiles");

    QTest::newRow("zero width") << QRectF(0, 0, 0, 50) << QSizeF(2, 2) << 0u << false;
    QTest::newRow("negative") << QRectF(0, 0, -100, -50) << QSizeF(2, 2) << 0u << false;
    QTest::newRow("NaN") << QRectF(0, 0, kNaN, kNaN) << QSizeF(2, 2) << 0u << false;
    QTest::newRow("infinite") << QRectF(0, 0, kInf, kInf) << QSizeF(2, 2) << 0u << false;
    QTest::newRow("1e300") << QRectF(0, 0, 1e300, 1e300) << QSizeF(1, 1) << 0u << false;
    QTest::newRow("-1e300") << QRectF(0, 0, -1e300, 10) << QSizeF(1, 1) << 0u << false;
    QTest::newRow("zero scale") << QRectF(0, 0, 100, 50) << QSizeF(0, 0) << 0u << false;
    QTest::newRow("NaN scale") << QRectF(0, 0, 100, 50) << QSizeF(kNaN, kNaN) << 0u << false;
    QTest::newRow("scale 1e300") << QRectF(0, 0, 100, 50) << QSizeF(1e300, 1e300) << 0u << false;
    QTest::newRow("infinite scale") << QRectF(0, 0, 100, 50) << QSizeF(kInf, kInf) << 0u << false;
    QTest::newRow("wider than the raster engine draws")
        << QRectF(0, 0, 40000, 2) << QSizeF(1, 1) << 0u << false;
    QTest::newRow("over 256 MiB") << QRectF(0, 0, 9000, 9000) << QSizeF(1, 1) << 0u << true;
    QTest::newRow("zoomed beyond the limit")
        << QRectF(0, 0, 100, 50) << QSizeF(400, 400) << kBoundColour << false;
}

void TestCache::degenerateSizes()
{
    QFETCH(QRectF, rect);
    QFETCH(QSizeF, scale);
    QFETCH(QRgb, centre);
    QFETCH(bool, tiles);

    for (CacheType policy : {ImmediateCache, StaticCache, DeferredCache}) {
        QList<bool> active;
        QList<int> deviceWidths;
        Probe probe;
        probe.extra = [&](DrawContext *context, QChar) {
            active << context->painter->isActive();
            deviceWidths << context->painter->device()->width();
            // Calls that Qt answers with a warning on a painter that is not active.
            context->painter->save();
            context->painter->setPen(Qt::red);
            context->painter->drawRect(QRectF(0, 0, 10, 10));
            context->painter->drawText(QPointF(1, 10), QStringLiteral("text"));
            context->painter->restore();
        };
        CachedDrawer drawer(probe.function());
        drawer.setCacheType(policy);

        QImage target = transparentImage(QSize(50, 50));
        WarningCatcher warnings;
        {
            QPainter painter(&target);
            probe.host = &painter;
            const QTransform transform = QTransform::fromScale(scale.width(), scale.height());
            for (int i = 0; i < 2; ++i) {
                DrawContext context(&painter, rect, transform);
                drawer.paint(&context);
            }
        }
        QCOMPARE(warnings.messages(), QStringList());
        if (tiles && policy != StaticCache) {
            // The part of one tile that shows, the 50 x 50 target, and under DeferredCache the
            // bound image (which cannot be made) too.
            QCOMPARE(probe.calls.size(), policy == DeferredCache ? 2 : 1);
            QVERIFY(!active.contains(false));
            QCOMPARE(deviceWidths.first(), 50);
            QCOMPARE(target.pixel(25, 25), kBoundColour);
            continue;
        }
        QCOMPARE(probe.calls.size(), 2);
        QCOMPARE(active, (QList<bool> {true, true}));
        QCOMPARE(deviceWidths.first(), 0);
        // Where only the bound image could be made, it is shown stretched (or shrunk to nothing).
        if (centre == 0u)
            QCOMPARE(target, transparentImage(QSize(50, 50)));
        else
            QCOMPARE(target.pixel(25, 25), centre);
    }
}

/*
 * At a zoom where the cached image cannot be made, the bound image is shown stretched. After an
 * invalidation it must show the new content, not what was drawn before.
 */
void TestCache::invalidatedBeyondTheLimit_data()
{
    QTest::addColumn<CacheType>("policy");
    QTest::addColumn<int>("settlingPaints");

    QTest::newRow("immediate") << ImmediateCache << 1;
    QTest::newRow("adaptive") << AdaptiveCache << 3; // direct, then built, then copied
}

void TestCache::invalidatedBeyondTheLimit()
{
    QFETCH(CacheType, policy);
    QFETCH(int, settlingPaints);

    QColor colour = Qt::red;
    CachedDrawer drawer([&colour](DrawContext *context) {
        context->painter->fillRect(
            QRectF(0, 0, context->rect.width(), context->rect.height()), colour);
    });
    drawer.setCacheType(policy);
    // 100 x 100 at a zoom of 100 is 10000 x 10000 device pixels, beyond the image limit.
    const QRectF area(0, 0, 100, 100);
    const QTransform toDevice = QTransform::fromScale(100, 100);
    const auto paintOnce = [&] {
        QImage target = transparentImage(QSize(50, 50));
        QPainter painter(&target);
        DrawContext context(&painter, area, toDevice);
        drawer.paint(&context);
        painter.end();
        return target.pixel(25, 25);
    };
    for (int i = 0; i < settlingPaints; ++i)
        paintOnce();
    QCOMPARE(paintOnce(), QColor(Qt::red).rgb());

    colour = Qt::blue;
    drawer.invalidate();
    QCOMPARE(paintOnce(), QColor(Qt::blue).rgb());
    QCOMPARE(paintOnce(), QColor(Qt::blue).rgb());
}

namespace {

// Squares of 40 units, each in a colour of its own place, so that content shown at another place
// shows in other colours.
void drawPlacedSquares(DrawContext *context)
{
    for (int y = 0; y < int(context->rect.height()); y += 40) {
        for (int x = 0; x < int(context->rect.width()); x += 40)
            context->painter->fillRect(
                QRectF(x, y, 40, 40), QColor((x / 40 * 37) % 256, (y / 40 * 53) % 256, 160));
    }
}

// An item whose area a host resizes, drawn through a drawer of its own.
class ResizableItem : public QGraphicsItem
{
public:
    ResizableItem(CacheType policy, const QSizeF &size) : m_size(size), m_drawer(drawPlacedSquares)
    {
        m_drawer.setCacheType(policy);
    }
    void resize(const QSizeF &size)
    {
        prepareGeometryChange();
        m_size = size;
    }
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), m_size); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        m_drawer.paintItem(painter, boundingRect(), option, widget);
    }

private:
    QSizeF m_size;
    CachedDrawer m_drawer;
};

// \a source of the scene shown on 400 x 300 logical pixels at \a ratio, turned by \a turn
// degrees about the view's centre.
QImage renderPart(QGraphicsScene &scene, const QRectF &source, qreal ratio = 1, qreal turn = 0)
{
    QImage image = transparentImage((QSizeF(400, 300) * ratio).toSize(), ratio);
    QPainter painter(&image);
    painter.translate(200, 150);
    painter.rotate(turn);
    painter.translate(-200, -150);
    scene.render(&painter, QRectF(0, 0, 400, 300), source);
    painter.end();
    image.setDevicePixelRatio(1);
    return image;
}

// How many pixels of \a shown differ from \a drawn.
int pixelsDiffering(const QImage &shown, const QImage &drawn)
{
    int count = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x)
            count += shown.pixel(x, y) != drawn.pixel(x, y) ? 1 : 0;
    }
    return count;
}

} // namespace

/*
 * Where the area's cached image cannot be made and cannot be tiled (a source between device
 * pixels), the bound image is shown stretched. An item resized meanwhile shows its content at its
 * new size, at the places where it is drawn, not the old drawing stretched over the new area.
 * The squares' edges lie on whole units, so the copy, stretched without smoothing, equals the
 * direct drawing.
 */
void TestCache::resizedBeyondTheLimit_data()
{
    QTest::addColumn<CacheType>("policy");
    QTest::addColumn<QSizeF>("from");
    QTest::addColumn<QSizeF>("to");
    for (CacheType policy : {ImmediateCache, AdaptiveCache}) {
        QTest::addRow("%s, grown", policyName(policy))
            << policy << QSizeF(3000, 2000) << QSizeF(6000, 4000);
        QTest::addRow("%s, shrunk", policyName(policy))
            << policy << QSizeF(6000, 4000) << QSizeF(3000, 2000);
    }
}

void TestCache::resizedBeyondTheLimit()
{
    QFETCH(CacheType, policy);
    QFETCH(QSizeF, from);
    QFETCH(QSizeF, to);

    QGraphicsScene cachedScene;
    auto *cached = new ResizableItem(policy, from);
    cachedScene.addItem(cached);
    QGraphicsScene directScene;
    auto *direct = new ResizableItem(NoCache, to);
    directScene.addItem(direct);
    // A zoom of 8 from (980.05, 780.05): four squares and the edges between them, every edge
    // between device pixels, so no tile lands pixel for pixel.
    const QRectF source(980.05, 780.05, 50, 37.5);
    for (int i = 0; i < 3; ++i) // AdaptiveCache draws directly first, then builds, then copies
        renderPart(cachedScene, source);

    cached->resize(to);
    const QImage drawn = renderPart(directScene, source);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(pixelsDiffering(renderPart(cachedScene, source), drawn), 0);
}

/*
 * A view turned at deep zoom: the area's cached image cannot be made and the turn leaves no
 * tiles, so the bound image is shown stretched and turned, as far as it shows. The content shows
 * at its place.
 *
 * The bound image holds one pixel per unit: along each edge of a square the stretched copy and
 * the direct drawing may give a device pixel to either side, so up to one device pixel along
 * each edge in view may differ.
 */
void TestCache::turnedBeyondTheLimit_data()
{
    QTest::addColumn<CacheType>("policy");
    QTest::addColumn<qreal>("ratio");
    for (CacheType policy : {ImmediateCache, DeferredCache}) {
        for (qreal ratio : {1.0, 1.25})
            QTest::addRow("%s, ratio %g", policyName(policy), ratio) << policy << ratio;
    }
}

void TestCache::turnedBeyondTheLimit()
{
    QFETCH(CacheType, policy);
    QFETCH(qreal, ratio);

    QGraphicsScene cachedScene;
    cachedScene.addItem(new ResizableItem(policy, QSizeF(3000, 2000)));
    QGraphicsScene directScene;
    directScene.addItem(new ResizableItem(NoCache, QSizeF(3000, 2000)));
    // A zoom of 48 about the corner of four squares at (480, 480), turned by 30 degrees.
    const QRectF source(QPointF(480, 480) - QPointF(200, 150) / 48, QSizeF(400, 300) / 48);
    const QImage drawn = renderPart(directScene, source, ratio, 30);
    // Two edges cross the view, each at most 500 logical pixels long.
    const int edgePixels = int(2 * 500 * ratio);
    for (int i = 0; i < 2; ++i) {
        const int differing = pixelsDiffering(renderPart(cachedScene, source, ratio, 30), drawn);
        QVERIFY2(differing <= edgePixels, qPrintable(QString::number(differing)));
    }
}

void TestCache::nullHostPainter()
{
    Probe probe;
    CachedDrawer drawer(probe.function());
    drawer.setCacheType(ImmediateCache);
    const QRectF area(0, 0, 100, 50);
    const QTransform transform;
    WarningCatcher warnings;
    DrawContext context(nullptr, area, transform);
    drawer.paint(&context);
    drawer.paint(&context);
    QCOMPARE(probe.calls.size(), 2); // both images built; nothing to copy them onto
    QVERIFY(!context.painter);

    QPainter inactive;
    DrawContext idle(&inactive, area, transform);
    drawer.paint(&idle);
    QCOMPARE(warnings.messages(), QStringList());
}

void TestCache::applyCommonDPIKeepsPixels()
{
    QImage image(3, 2, QImage::Format_RGB888);
    image.fill(QColor(10, 20, 30));
    const QImage before = image;
    applyCommonDPI(image);
    QCOMPARE(image.dotsPerMeterX(), 3780);
    QCOMPARE(image.dotsPerMeterY(), 3780);
    QCOMPARE(image.logicalDpiY(), 96);
    QCOMPARE(
        image.convertToFormat(QImage::Format_RGB32), before.convertToFormat(QImage::Format_RGB32));
    QImage null;
    applyCommonDPI(null);
    QVERIFY(null.isNull());
}

/*
 * The budget counts each drawer's images as they are now: after a cached image was made again at
 * another size, and after the images were given back and made again at the size they had, when
 * the drawer must show them too.
 */
void TestCache::budgetCountsImagesAsTheyAre()
{
    const auto noBudget = qScopeGuard([] { CachedDrawer::setImageBudget(0); });
    // Over an area of 100 x 50 a drawer holds its cached image, 200 x 100 pixels scaled by 2 or
    // 150 x 75 scaled by 1.5, and its bound image of 100 x 50, at 4 bytes a pixel.
    const qint64 atTwo = (200 * 100 + 100 * 50) * 4;
    const qint64 atOneAndHalf = (150 * 75 + 100 * 50) * 4;
    Probe first, second;
    CachedDrawer a(first.function()), b(second.function());
    a.setCacheType(ImmediateCache);
    b.setCacheType(ImmediateCache);
    QImage target = transparentImage(QSize(300, 150));
    const QRectF area(0, 0, 100, 50);
    const QTransform two = QTransform::fromScale(2, 2);
    const QTransform oneAndHalf = QTransform::fromScale(1.5, 1.5);
    const auto paint = [&](CachedDrawer &drawer, Probe &probe, const QTransform &toDevice) {
        probe.calls.clear();
        target.fill(Qt::transparent);
        paintOnto(drawer, probe, target, area, toDevice);
        return probe.calls;
    };

    QCOMPARE(paint(a, first, two), QStringLiteral("CB"));
    QCOMPARE(paint(b, second, two), QStringLiteral("CB"));
    QCOMPARE(paint(a, first, oneAndHalf), QStringLiteral("C")); // made again, smaller
    // Exactly what both hold now: nothing is released.
    CachedDrawer::setImageBudget(atTwo + atOneAndHalf);
    QCOMPARE(paint(b, second, two), QString());
    QCOMPARE(paint(a, first, oneAndHalf), QString());

    a.releaseImages();
    // Under a budget the bound image, which ImmediateCache would not show, is not made again.
    QCOMPARE(paint(a, first, oneAndHalf), QStringLiteral("C"));
    QCOMPARE(target.pixel(50, 25), kCachedColour);
    const qint64 cachedAtOneAndHalf = 150 * 75 * 4;
    // One byte less than both hold: the drawer painted longest ago, b, gives its images back.
    CachedDrawer::setImageBudget(atTwo + cachedAtOneAndHalf - 1);
    QCOMPARE(paint(a, first, oneAndHalf), QString());
    QCOMPARE(paint(b, second, two), QStringLiteral("C"));
    QCOMPARE(target.pixel(50, 25), kCachedColour);
}

QTEST_MAIN(TestCache)
#include "tst_cache.moc"

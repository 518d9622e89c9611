// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/cacheddrawer.h>

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Stands for a draw function that is costly: it keeps the thread busy for \a milliseconds.
void busyFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) { }
}

// Paints \a drawer's area, 10 × 10, onto \a image at \a zoom, as a host's paint would.
void paintAt(CachedDrawer &drawer, QImage &image, qreal zoom)
{
    QPainter painter(&image);
    painter.scale(zoom, zoom);
    const QRectF area(0, 0, 10, 10);
    const QTransform toDevice = painter.deviceTransform();
    DrawContext context(&painter, area, toDevice);
    drawer.paint(&context);
}

/*
 * A row of drawers side by side, as the items of a scene, each drawing a square of its own
 * colour at a cost. A frame paints every drawer onto one image at a zoom and then lets the
 * event loop run once, as a view's paint event would.
 */
class Row
{
public:
    Row(int count, CacheType type, int costMilliseconds)
    {
        for (int i = 0; i < count; ++i) {
            const QColor colour = QColor::fromHsv(i * 360 / count, 255, 200);
            m_drawers.push_back(std::make_unique<CachedDrawer>(
                [this, colour, costMilliseconds](DrawContext *context) {
                    ++m_calls;
                    busyFor(costMilliseconds);
                    context->painter->fillRect(QRectF(2, 2, 6, 6), colour);
                }));
            m_drawers.back()->setCacheType(type);
        }
    }

    // Paints every drawer at \a zoom, then runs the event loop once; returns the draw calls.
    int frame(qreal zoom)
    {
        m_calls = 0;
        m_image = QImage(
            QSize(int(count() * 10 * zoom), int(10 * zoom)), QImage::Format_ARGB32_Premultiplied);
        m_image.fill(Qt::transparent);
        {
            QPainter painter(&m_image);
            for (int i = 0; i < count(); ++i) {
                painter.resetTransform();
                painter.scale(zoom, zoom);
                painter.translate(i * 10, 0);
                const QRectF area(0, 0, 10, 10);
                const QTransform toDevice = painter.deviceTransform();
                DrawContext context(&painter, area, toDevice);
                m_drawers[size_t(i)]->paint(&context);
            }
        }
        QCoreApplication::processEvents();
        return m_calls;
    }

    /*
     * Paints frames at \a zoom until one draws nothing, also after \a quietMilliseconds without
     * painting (DeferredCache's countdown); returns the calls of each frame.
     */
    QList<int> settle(qreal zoom, int quietMilliseconds = 0)
    {
        QList<int> calls;
        for (int i = 0; i < 100; ++i) {
            calls << frame(zoom);
            if (calls.last() > 0)
                continue;
            if (quietMilliseconds == 0)
                break;
            QTest::qWait(quietMilliseconds);
            calls << frame(zoom);
            if (calls.last() == 0)
                break;
        }
        return calls;
    }

    int count() const { return int(m_drawers.size()); }
    CachedDrawer &drawer(int i) { return *m_drawers[size_t(i)]; }
    const QImage &image() const { return m_image; }
    std::unique_ptr<CachedDrawer> take(int i) { return std::move(m_drawers[size_t(i)]); }

private:
    std::vector<std::unique_ptr<CachedDrawer>> m_drawers;
    QImage m_image;
    int m_calls = 0;
};

// Sets the frame rebuild budget for one test and takes it off however the test ends.
class BudgetScope
{
public:
    explicit BudgetScope(int milliseconds) { CachedDrawer::setRebuildBudget(milliseconds); }
    ~BudgetScope() { CachedDrawer::setRebuildBudget(0); }
    BudgetScope(const BudgetScope &) = delete;
    BudgetScope &operator=(const BudgetScope &) = delete;
};

/*
 * A drawer whose draw function, off the GUI thread, waits until the test lets it go: a rebuild
 * on a worker that the test can hold while it looks at what the paints show.
 */
struct HeldDrawer
{
    QSemaphore gate;
    std::atomic<QRgb> colour {qRgb(200, 0, 0)};
    std::atomic<int> workerCalls {0};
    std::atomic<int> guiCalls {0};
    std::atomic<bool> drawing {false};
    std::unique_ptr<CachedDrawer> drawer;

    explicit HeldDrawer(CacheType type)
        : drawer(std::make_unique<CachedDrawer>([this](DrawContext *context) {
            // Read first: a worker draws the content as it was when it started.
            const QColor drawn = QColor::fromRgb(colour);
            if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
                ++guiCalls;
            } else {
                drawing = true;
                gate.tryAcquire(1, 10000);
                ++workerCalls;
                drawing = false;
            }
            context->painter->fillRect(QRectF(0, 0, 10, 10), drawn);
        }))
    {
        drawer->setCacheType(type);
        drawer->setBackgroundRebuild(true);
    }

    // Paints the drawer's area, 10 × 10, at \a zoom onto a fresh image and returns it.
    QImage paint(qreal zoom)
    {
        QImage image(QSize(int(10 * zoom), int(10 * zoom)), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        paintAt(*drawer, image, zoom);
        return image;
    }

    // Lets rebuilds run and paints whenever the drawer asks, until it stops asking.
    QImage settle(qreal zoom)
    {
        gate.release(100);
        QSignalSpy asked(drawer.get(), &CachedDrawer::paintNeeded);
        QImage image = paint(zoom);
        while (asked.wait(400)) {
            asked.clear();
            image = paint(zoom);
        }
        gate.acquire(gate.available());
        return image;
    }
};

QImage drawnDirectly(QRgb colour, qreal zoom)
{
    QImage image(QSize(int(10 * zoom), int(10 * zoom)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(image.rect(), QColor::fromRgba(colour));
    return image;
}

} // namespace

Q_DECLARE_METATYPE(CacheType)

class TestCacheRebuild : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void budgetSpreadsRebuildsOverFrames_data();
    void budgetSpreadsRebuildsOverFrames();
    void contentChangeIsNeverPutOff();
    void boundImageOnlyWhereShown_data();
    void boundImageOnlyWhereShown();
    void putOffDrawerDeletedBeforeTheFrameEnds();
    void otherThreadsRebuildUnbudgeted();
    void backgroundRebuildShowsPreviousUntilReady_data();
    void backgroundRebuildShowsPreviousUntilReady();
    void invalidateDuringBackgroundRebuildIsKept();
    void backgroundRebuildSwitchedOffWhileItRuns();
    void drawerDeletedWhileRebuildWaits_data();
    void drawerDeletedWhileRebuildWaits();
    void drawerDeletedFromItsCompletion();
};

void TestCacheRebuild::budgetSpreadsRebuildsOverFrames_data()
{
    QTest::addColumn<CacheType>("type");
    QTest::newRow("immediate") << ImmediateCache;
    QTest::newRow("adaptive") << AdaptiveCache;
    QTest::newRow("deferred") << DeferredCache;
}

void TestCacheRebuild::budgetSpreadsRebuildsOverFrames()
{
    QFETCH(CacheType, type);
    constexpr int drawers = 12;
    Row unbudgeted(drawers, type, 0);
    const int quiet = type == DeferredCache ? 250 : 0;
    unbudgeted.settle(1, quiet);
    unbudgeted.settle(2, quiet);

    const BudgetScope budget(5);
    Row row(drawers, type, 2);
    row.settle(1, quiet);
    // The zoom: DeferredCache stretches until its countdown ends, then every drawer is stale.
    std::vector<std::unique_ptr<QSignalSpy>> asks;
    for (int i = 0; i < drawers; ++i)
        asks.push_back(std::make_unique<QSignalSpy>(&row.drawer(i), &CachedDrawer::paintNeeded));
    QList<int> calls {row.frame(2)};
    if (type == DeferredCache) {
        QTest::qWait(300);
        for (const auto &spy : asks)
            spy->clear(); // the countdown's own
    }

    calls << row.settle(2);
    int total = 0;
    for (int frameCalls : calls) {
        // Each rebuild takes 2 ms of a 5 ms budget: two fit, a third never starts, whatever the
        // clock says of a slow machine (the first rebuild of a frame always runs).
        QVERIFY2(frameCalls <= 3 * (type == DeferredCache ? 2 : 1),
            qPrintable(QString::number(frameCalls)));
        total += frameCalls;
    }
    QVERIFY2(calls.size() >= 4, "the rebuilds were not spread over frames");
    QCOMPARE(total, drawers * (type == DeferredCache ? 2 : 1));
    // Every drawer put off asked for its repaint.
    int asked = 0;
    for (const auto &spy : asks)
        asked += spy->isEmpty() ? 0 : 1;
    QVERIFY(asked >= drawers - 3);
    // Settled, the frame is what it is without a budget.
    QCOMPARE(row.image(), unbudgeted.image());
}

void TestCacheRebuild::contentChangeIsNeverPutOff()
{
    const BudgetScope budget(5);
    QColor colour = Qt::red;
    int calls = 0;
    CachedDrawer costly([&](DrawContext *) { busyFor(8); });
    CachedDrawer changing([&](DrawContext *context) {
        ++calls;
        context->painter->fillRect(QRectF(0, 0, 10, 10), colour);
    });
    costly.setCacheType(ImmediateCache);
    changing.setCacheType(ImmediateCache);

    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&](CachedDrawer &drawer, qreal zoom) { paintAt(drawer, image, zoom); };
    paint(changing, 1);
    QCoreApplication::processEvents();

    // The frame's budget is gone; a change of size waits, a change of content does not.
    paint(costly, 2);
    calls = 0;
    paint(changing, 2);
    QCOMPARE(calls, 0);
    colour = Qt::blue;
    changing.invalidate();
    paint(changing, 2);
    QCOMPARE(calls, 1);
    QCOMPARE(image.pixel(10, 10), QColor(Qt::blue).rgb());
}

void TestCacheRebuild::boundImageOnlyWhereShown_data()
{
    QTest::addColumn<CacheType>("type");
    QTest::addColumn<int>("budget");
    QTest::addColumn<qreal>("zoom");
    QTest::addColumn<int>("calls");
    QTest::newRow("immediate, no budget") << ImmediateCache << 0 << 1.0 << 2;
    QTest::newRow("immediate, image budget") << ImmediateCache << -1 << 1.0 << 1;
    QTest::newRow("adaptive, image budget, settled") << AdaptiveCache << -1 << 1.0 << 1;
    QTest::newRow("immediate, budget") << ImmediateCache << 50 << 1.0 << 1;
    // Beyond the image limit (and beyond what tiles cover) the bound image is what shows.
    QTest::newRow("immediate, budget, too large") << ImmediateCache << 50 << 3e6 << 2;
    // DeferredCache shows the bound image while it stretches.
    QTest::newRow("deferred, budget") << DeferredCache << 50 << 1.0 << 2;
}

void TestCacheRebuild::boundImageOnlyWhereShown()
{
    QFETCH(CacheType, type);
    QFETCH(int, budget);
    QFETCH(qreal, zoom);
    QFETCH(int, calls);
    // A positive budget is the rebuild budget in milliseconds, -1 an image budget of 1 GiB.
    const BudgetScope scope(qMax(0, budget));
    CachedDrawer::setImageBudget(budget < 0 ? qint64(1) << 30 : 0);
    int drawn = 0;
    CachedDrawer drawer([&](DrawContext *) { ++drawn; });
    drawer.setCacheType(type);
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&] { paintAt(drawer, image, zoom); };
    // AdaptiveCache's first paint draws straight onto the host; the second builds the images.
    if (type == AdaptiveCache) {
        paint();
        drawn = 0;
    }
    paint();
    CachedDrawer::setImageBudget(0);
    QCOMPARE(drawn, calls);
}

void TestCacheRebuild::putOffDrawerDeletedBeforeTheFrameEnds()
{
    const BudgetScope budget(5);
    Row row(4, ImmediateCache, 3);
    row.settle(1);
    row.frame(2); // spends the frame on one rebuild or two and ends it
    // Within one frame: the first drawer rebuilds, the others are put off.
    std::unique_ptr<CachedDrawer> last = row.take(3);
    std::unique_ptr<CachedDrawer> third = row.take(2);
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    for (CachedDrawer *drawer : {&row.drawer(0), third.get(), last.get()})
        paintAt(*drawer, image, 4);
    // A host that deletes a drawer from another's repaint request, and one deleted before.
    connect(third.get(), &CachedDrawer::paintNeeded, this, [&] { last.reset(); });
    QSignalSpy thirdAsked(third.get(), &CachedDrawer::paintNeeded);
    QCoreApplication::processEvents();
    QCOMPARE(thirdAsked.count(), 1);
    QVERIFY(!last);
    third.reset();
    QCoreApplication::processEvents();
}

void TestCacheRebuild::otherThreadsRebuildUnbudgeted()
{
    const BudgetScope budget(1);
    int calls = 0;
    std::thread worker([&] {
        Row row(4, ImmediateCache, 2);
        row.settle(1);
        // No event loop runs here, so no frame would ever end: every rebuild runs at once.
        QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; i < row.count(); ++i)
            paintAt(row.drawer(i), image, 2);
        calls = row.frame(2) == 0 ? 4 : -1;
    });
    worker.join();
    QCOMPARE(calls, 4);
}

void TestCacheRebuild::backgroundRebuildShowsPreviousUntilReady_data()
{
    QTest::addColumn<CacheType>("type");
    QTest::newRow("immediate") << ImmediateCache;
    QTest::newRow("adaptive") << AdaptiveCache;
    QTest::newRow("deferred") << DeferredCache;
}

void TestCacheRebuild::backgroundRebuildShowsPreviousUntilReady()
{
    QFETCH(CacheType, type);
    HeldDrawer held(type);
    const QRgb red = held.colour;
    // AdaptiveCache draws its first paints straight onto the host, until one brings no change.
    for (int i = 0; i < 3; ++i)
        held.paint(1);
    QCOMPARE(held.settle(1), drawnDirectly(red, 1));
    const int guiCalls = held.guiCalls;

    // The zoom, with the worker held: every paint shows the old image, stretched.
    QSignalSpy asked(held.drawer.get(), &CachedDrawer::paintNeeded);
    QImage shown = held.paint(2);
    if (type == DeferredCache) {
        QVERIFY(asked.wait(1000)); // the countdown: now it rebuilds
        shown = held.paint(2);
    }
    QTRY_VERIFY(held.drawing);
    QCOMPARE(shown.pixel(10, 10), red);
    QCOMPARE(held.paint(2).pixel(10, 10), red);

    const QImage settled = held.settle(2);
    QCOMPARE(settled, drawnDirectly(red, 2));
    QCOMPARE(held.guiCalls, guiCalls);
    QVERIFY(held.workerCalls >= 2);
}

void TestCacheRebuild::invalidateDuringBackgroundRebuildIsKept()
{
    HeldDrawer held(ImmediateCache);
    const QRgb red = held.colour;
    QSignalSpy asked(held.drawer.get(), &CachedDrawer::paintNeeded);
    QCOMPARE(held.paint(1), drawnDirectly(qRgba(0, 0, 0, 0), 1)); // nothing is ready yet
    QTRY_VERIFY(held.drawing);
    // The content changes while the worker draws the old one.
    const QRgb blue = qRgb(0, 0, 200);
    held.colour = blue;
    held.drawer->invalidate();
    held.gate.release();
    QVERIFY(asked.wait(5000));
    // What came in shows until the drawing of the new content is in.
    QCOMPARE(held.paint(1).pixel(5, 5), red);
    QCOMPARE(held.settle(1), drawnDirectly(blue, 1));
    QCOMPARE(held.guiCalls, 0);
}

void TestCacheRebuild::backgroundRebuildSwitchedOffWhileItRuns()
{
    // Images of the old content at two sizes, so that a paint has one to stretch.
    HeldDrawer held(DeferredCache);
    held.settle(1);
    held.settle(2);
    QSignalSpy asked(held.drawer.get(), &CachedDrawer::paintNeeded);
    const QRgb blue = qRgb(0, 0, 200);
    held.colour = blue;
    held.drawer->invalidate();
    held.paint(2);
    QTRY_VERIFY(held.drawing);
    // The new content is still being drawn on the worker when paints go back to the GUI thread:
    // they draw it themselves.
    held.drawer->setBackgroundRebuild(false);
    QCOMPARE(held.paint(2), drawnDirectly(blue, 2));
    // What the worker drew comes in afterwards and must not take the paint's image's place.
    held.gate.release();
    QVERIFY(asked.wait(5000));
    QCOMPARE(held.paint(2), drawnDirectly(blue, 2));
}

void TestCacheRebuild::drawerDeletedWhileRebuildWaits_data()
{
    QTest::addColumn<bool>("running");
    QTest::newRow("queued") << false;
    QTest::newRow("running") << true;
}

void TestCacheRebuild::drawerDeletedWhileRebuildWaits()
{
    QFETCH(bool, running);
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QSemaphore poolHeld;
    if (!running) // the pool's only thread is busy, so the rebuild waits in the queue
        pool->start(QRunnable::create([&] { poolHeld.tryAcquire(1, 10000); }));

    auto held = std::make_unique<HeldDrawer>(ImmediateCache);
    held->paint(1);
    if (running)
        QTRY_VERIFY(held->drawing);
    // Let the worker go a little later, from elsewhere: the destructor waits for it.
    std::thread releaser([&] {
        QThread::msleep(50);
        held->gate.release();
        poolHeld.release();
    });
    held->drawer.reset();
    QCOMPARE(held->workerCalls.load(), running ? 1 : 0);
    releaser.join();
    pool->waitForDone(10000);
    pool->setMaxThreadCount(threads);
    // The queued rebuild never ran; nothing arrives for the deleted drawer.
    QCoreApplication::processEvents();
    QCOMPARE(held->workerCalls.load(), running ? 1 : 0);
}

void TestCacheRebuild::drawerDeletedFromItsCompletion()
{
    HeldDrawer held(ImmediateCache);
    held.gate.release(10);
    connect(held.drawer.get(), &CachedDrawer::paintNeeded, this, [&] { held.drawer.reset(); });
    held.paint(1);
    QTRY_VERIFY(!held.drawer);
}

QTEST_MAIN(TestCacheRebuild)
#include "tst_cacherebuild.moc"

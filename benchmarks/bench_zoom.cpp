// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// One large item under a zooming view, as in a schematic, a map or a chart: what a frame costs
// through a CachedDrawer and through Qt's DeviceCoordinateCache (with a pixmap cache large
// enough not to evict), side by side in one run, at zooms from 1 to 64. At deep zoom the drawer
// keeps only the tiles that show, as Qt's cache keeps only the part of the item in view.
//
// Then a scene of many items after one zoom step, where every item in view must be drawn again
// at the new scale: the longest frame and the time until the view has settled, through Qt's
// cache (one frame does it all), through drawers, through drawers under a per-frame rebuild
// budget and through drawers that rebuild on worker threads.
#include <easel/cacheddrawer.h>

#include "benchmarkmain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPixmapCache>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace {

const QSizeF kItemSize(800, 600);
const QSize kViewSize(1280, 800);

// 400 antialiased lines over the item: content that costs something to draw.
const std::vector<QLineF> &lines()
{
    static const std::vector<QLineF> all = [] {
        QRandomGenerator random(4321);
        std::vector<QLineF> result;
        for (int i = 0; i < 400; ++i)
            result.emplace_back(random.bounded(kItemSize.width()),
                random.bounded(kItemSize.height()), random.bounded(kItemSize.width()),
                random.bounded(kItemSize.height()));
        return result;
    }();
    return all;
}

int g_drawCalls = 0;

void drawLines(QPainter *painter)
{
    ++g_drawCalls;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(QRectF(QPointF(0, 0), kItemSize), QColor(250, 250, 240));
    painter->setPen(QPen(QColor(30, 60, 120), 1.0));
    painter->drawLines(lines().data(), int(lines().size()));
    painter->restore();
}

class QtCachedItem : public QGraphicsItem
{
public:
    QtCachedItem() { setCacheMode(DeviceCoordinateCache); }
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), kItemSize); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        drawLines(painter);
    }
};

class DrawerItem : public QGraphicsItem
{
public:
    DrawerItem() : m_drawer([](DrawContext *context) { drawLines(context->painter); })
    {
        m_drawer.setCacheType(ImmediateCache);
    }
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), kItemSize); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        m_drawer.paintItem(painter, boundingRect(), option, widget);
    }
    void invalidate()
    {
        m_drawer.invalidate();
        update();
    }

private:
    CachedDrawer m_drawer;
};

enum class Frame
{
    First, // the content changed: everything in view is drawn again
    Unchanged,
    Pan, // the view moves by 50 device pixels, back and forth
};

// The one item in a view of kViewSize at \a zoom, centred.
template<typename Item> struct ZoomedView
{
    explicit ZoomedView(double zoom) : scene(QRectF(QPointF(0, 0), kItemSize))
    {
        QPixmapCache::setCacheLimit(1024 * 1024); // 1 GiB: Qt's cache never evicts here
        QPixmapCache::clear();
        item = new Item;
        scene.addItem(item);
        view.setScene(&scene);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFrameShape(QFrame::NoFrame);
        view.resize(kViewSize);
        view.scale(zoom, zoom);
        view.centerOn(kItemSize.width() / 2, kItemSize.height() / 2);
    }
    void render() { view.viewport()->render(&target); }
    void pan(int step)
    {
        QScrollBar *horizontal = view.horizontalScrollBar();
        horizontal->setValue(horizontal->value() + (step % 2 ? -50 : 50));
    }

    QGraphicsScene scene;
    QGraphicsView view;
    Item *item = nullptr;
    QImage target {kViewSize, QImage::Format_ARGB32_Premultiplied};
};

template<typename Item> void zoomFrames(benchmark::State &state, Frame frame)
{
    ZoomedView<Item> zoomed(double(state.range(0)));
    Item *item = zoomed.item;
    const auto render = [&] { zoomed.render(); };
    render();
    int step = 0;
    g_drawCalls = 0;
    for (auto _ : state) {
        switch (frame) {
        case Frame::First:
            if constexpr (std::is_same_v<Item, DrawerItem>)
                item->invalidate();
            else
                item->update();
            break;
        case Frame::Unchanged:
            break;
        case Frame::Pan:
            zoomed.pan(step++);
            break;
        }
        render();
    }
    // A drawer's tiles take one draw call a pass however many it draws.
    state.counters["draws_per_frame"] = double(g_drawCalls) / double(state.iterations());
}

// The process's resident memory now and at its peak, in KiB, from /proc/self/status.
std::pair<long, long> residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    long now = -1, peak = -1;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            now = std::strtol(line.c_str() + 6, nullptr, 10);
        else if (line.rfind("VmHWM:", 0) == 0)
            peak = std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return {now, peak};
}

/*
 * Memory is measured in a process of its own for each item and zoom, so that nothing another
 * benchmark left behind counts: a first frame, then 20 pans, as in the benchmarks. Prints the
 * resident memory at the end and at the peak, in KiB.
 */
template<typename Item> int probeMemory(int argc, char **argv, double zoom)
{
    QApplication app(argc, argv);
    ZoomedView<Item> zoomed(zoom);
    zoomed.render();
    for (int step = 0; step < 20; ++step) {
        zoomed.pan(step);
        zoomed.render();
    }
    const auto [now, peak] = residentKiB();
    std::printf("%ld %ld\n", now, peak);
    return 0;
}

void BM_DrawerZoom(benchmark::State &state, Frame frame)
{
    zoomFrames<DrawerItem>(state, frame);
}

void BM_QtZoom(benchmark::State &state, Frame frame)
{
    zoomFrames<QtCachedItem>(state, frame);
}

#define EASEL_ZOOM_BENCHMARK(function, name, frame)                                                \
    BENCHMARK_CAPTURE(function, name, frame)                                                       \
        ->Arg(1)                                                                                   \
        ->Arg(4)                                                                                   \
        ->Arg(8)                                                                                   \
        ->Arg(16)                                                                                  \
        ->Arg(64)                                                                                  \
        ->Unit(benchmark::kMillisecond)

EASEL_ZOOM_BENCHMARK(BM_DrawerZoom, First, Frame::First);
EASEL_ZOOM_BENCHMARK(BM_QtZoom, First, Frame::First);
EASEL_ZOOM_BENCHMARK(BM_DrawerZoom, Unchanged, Frame::Unchanged);
EASEL_ZOOM_BENCHMARK(BM_QtZoom, Unchanged, Frame::Unchanged);
EASEL_ZOOM_BENCHMARK(BM_DrawerZoom, Pan, Frame::Pan);
EASEL_ZOOM_BENCHMARK(BM_QtZoom, Pan, Frame::Pan);

// The scene: a grid of small items, all in view before and after the zoom step.
constexpr QSizeF kChipSize(25, 16);
constexpr double kStepZoom = 1.25;

enum class Rebuilds
{
    Qt, // Qt's DeviceCoordinateCache
    Drawer, // ImmediateCache, rebuilt in the paint
    Budget, // ImmediateCache under an 8 ms per-frame rebuild budget
    Background, // ImmediateCache, rebuilt on worker threads
};

constexpr int kBudgetMilliseconds = 8;

// What an item draws: a few antialiased lines, or (costly) the same after \a busyMilliseconds.
void drawChip(QPainter *painter, int busyMilliseconds)
{
    if (busyMilliseconds > 0) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < busyMilliseconds) { }
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(QRectF(QPointF(0, 0), kChipSize), QColor(240, 240, 250));
    painter->setPen(QPen(QColor(120, 30, 60), 0.8));
    for (int i = 0; i < 24; ++i)
        painter->drawLine(QLineF(i, 0, kChipSize.width() - i, kChipSize.height()));
    painter->restore();
}

int askedRepaints = 0;

class ChipItem : public QGraphicsItem
{
public:
    ChipItem(Rebuilds rebuilds, int busyMilliseconds)
        : m_drawer([busyMilliseconds](
                       DrawContext *context) { drawChip(context->painter, busyMilliseconds); })
        , m_rebuilds(rebuilds)
        , m_busy(busyMilliseconds)
    {
        if (rebuilds == Rebuilds::Qt) {
            setCacheMode(DeviceCoordinateCache);
            return;
        }
        m_drawer.setCacheType(ImmediateCache);
        m_drawer.setBackgroundRebuild(rebuilds == Rebuilds::Background);
        QObject::connect(&m_drawer, &CachedDrawer::paintNeeded, [this] {
            ++askedRepaints;
            update();
        });
    }
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), kChipSize); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        if (m_rebuilds == Rebuilds::Qt)
            drawChip(painter, m_busy);
        else
            m_drawer.paintItem(painter, boundingRect(), option, widget);
    }

private:
    CachedDrawer m_drawer;
    const Rebuilds m_rebuilds;
    const int m_busy;
};

/*
 * One iteration is one zoom step (in, then out at the next) and the frames until the view has
 * settled: a frame renders the view and lets the event loop run; the view has settled when no
 * item asked for a repaint within 50 ms of the last frame. Reported: the longest frame and the
 * time from the zoom to the end of the last frame that drew, in milliseconds, and the frames.
 */
void BM_SceneZoomStep(benchmark::State &state, Rebuilds rebuilds)
{
    const int columns = int(state.range(0));
    const int rows = int(state.range(1));
    const int busyMilliseconds = int(state.range(2));
    QPixmapCache::setCacheLimit(1024 * 1024);
    QPixmapCache::clear();
    CachedDrawer::setRebuildBudget(rebuilds == Rebuilds::Budget ? kBudgetMilliseconds : 0);
    QGraphicsScene scene;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            auto *item = new ChipItem(rebuilds, busyMilliseconds);
            item->setPos(column * kChipSize.width(), row * kChipSize.height());
            scene.addItem(item);
        }
    }
    QGraphicsView view(&scene);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setFrameShape(QFrame::NoFrame);
    view.resize(kViewSize);
    QImage target(kViewSize, QImage::Format_ARGB32_Premultiplied);

    const auto settle = [&](double *longest, double *total, int *frames) {
        QElapsedTimer sinceZoom;
        sinceZoom.start();
        *longest = 0;
        *frames = 0;
        double lastDrawingFrameEnd = 0;
        for (;;) {
            const int askedBefore = askedRepaints;
            QElapsedTimer frame;
            frame.start();
            view.viewport()->render(&target);
            QCoreApplication::processEvents();
            *longest = std::max(*longest, frame.nsecsElapsed() / 1e6);
            ++*frames;
            lastDrawingFrameEnd = sinceZoom.nsecsElapsed() / 1e6;
            // Worker rebuilds ask when they are in; wait a little for one before calling it
            // settled.
            QElapsedTimer quiet;
            quiet.start();
            while (askedRepaints == askedBefore && quiet.elapsed() < 50)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            if (askedRepaints == askedBefore)
                break;
        }
        *total = lastDrawingFrameEnd;
    };

    double longest = 0, total = 0;
    int frames = 0;
    view.resetTransform();
    settle(&longest, &total, &frames);
    bool zoomedIn = false;
    double longestSum = 0, totalSum = 0, framesSum = 0;
    for (auto _ : state) {
        zoomedIn = !zoomedIn;
        view.resetTransform();
        if (zoomedIn)
            view.scale(kStepZoom, kStepZoom);
        view.centerOn(columns * kChipSize.width() / 2, rows * kChipSize.height() / 2);
        settle(&longest, &total, &frames);
        longestSum += longest;
        totalSum += total;
        framesSum += frames;
    }
    const double iterations = double(state.iterations());
    state.counters["longest_ms"] = longestSum / iterations;
    state.counters["settled_ms"] = totalSum / iterations;
    state.counters["frames"] = framesSum / iterations;
    CachedDrawer::setRebuildBudget(0);
}

// 1,000 items of a few lines each, and 64 items whose draw function takes 20 ms.
#define EASEL_SCENE_BENCHMARK(name, rebuilds)                                                      \
    BENCHMARK_CAPTURE(BM_SceneZoomStep, name, rebuilds)                                            \
        ->Args({40, 25, 0})                                                                        \
        ->Args({8, 8, 20})                                                                         \
        ->Iterations(4)                                                                            \
        ->UseRealTime()                                                                            \
        ->Unit(benchmark::kMillisecond)

EASEL_SCENE_BENCHMARK(Qt, Rebuilds::Qt);
EASEL_SCENE_BENCHMARK(Drawer, Rebuilds::Drawer);
EASEL_SCENE_BENCHMARK(Budget, Rebuilds::Budget);
EASEL_SCENE_BENCHMARK(Background, Rebuilds::Background);

class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    CollectingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) { }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // With --benchmark_repetitions the median stands for the benchmark.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median))
                continue;
            seconds[run.run_name.str()] = run.GetAdjustedRealTime();
            for (const auto &counter : run.counters)
                counters[run.run_name.str()][counter.first] = counter.second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> seconds;
    std::map<std::string, std::map<std::string, double>> counters;
};

void printSummary(const CollectingReporter &reporter)
{
    std::printf("\nDrawer / Qt's DeviceCoordinateCache in this run, by zoom"
                " (goals: first <= 1.2, unchanged and pan <= 1.0):\n");
    std::printf("%6s %8s %10s %8s\n", "zoom", "first", "unchanged", "pan");
    for (int zoom : {1, 4, 8, 16, 64}) {
        const auto ratio = [&](const char *frame) {
            const std::string suffix = std::string(frame) + "/" + std::to_string(zoom);
            const auto ours = reporter.seconds.find("BM_DrawerZoom/" + suffix);
            const auto qt = reporter.seconds.find("BM_QtZoom/" + suffix);
            if (ours == reporter.seconds.end() || qt == reporter.seconds.end() || qt->second <= 0)
                return -1.0;
            return ours->second / qt->second;
        };
        std::printf(
            "%6d %8.2f %10.2f %8.2f", zoom, ratio("First"), ratio("Unchanged"), ratio("Pan"));
        std::printf("\n");
    }

    std::printf("\nResident memory of a process that shows the item and pans it 20 times, MB"
                " (goal: drawer <= 1.5 x Qt's):\n");
    std::printf("%6s %14s %14s %8s %14s %14s %8s\n", "zoom", "drawer", "Qt", "ratio", "drawer peak",
        "Qt peak", "ratio");
    for (int zoom : {1, 4, 8, 16, 64}) {
        const auto probe = [zoom](const char *kind) -> std::pair<double, double> {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--memory-probe=%1:%2").arg(QLatin1String(kind)).arg(zoom)});
            if (!child.waitForFinished(120000) || child.exitCode() != 0)
                return {-1, -1};
            long now = -1, peak = -1;
            if (std::sscanf(child.readAllStandardOutput().constData(), "%ld %ld", &now, &peak) != 2)
                return {-1, -1};
            return {now / 1024.0, peak / 1024.0};
        };
        const auto ours = probe("drawer");
        const auto qt = probe("qt");
        std::printf("%6d %14.1f %14.1f %8.2f %14.1f %14.1f %8.2f\n", zoom, ours.first, qt.first,
            qt.first > 0 ? ours.first / qt.first : -1.0, ours.second, qt.second,
            qt.second > 0 ? ours.second / qt.second : -1.0);
    }

    std::printf("\nA zoom step over a scene of many items, in this run"
                " (goal: with the budget or on workers, no frame over 16 ms):\n");
    std::printf(
        "%-28s %-12s %12s %12s %8s\n", "scene", "rebuilds", "longest ms", "settled ms", "frames");
    for (const char *scene : {"40/25/0", "8/8/20"}) {
        for (const char *rebuilds : {"Qt", "Drawer", "Budget", "Background"}) {
            const auto found = reporter.counters.find(std::string("BM_SceneZoomStep/") + rebuilds
                + "/" + scene + "/iterations:4/real_time");
            if (found == reporter.counters.end())
                continue;
            const auto value = [&](const char *name) {
                const auto counter = found->second.find(name);
                return counter == found->second.end() ? -1.0 : counter->second;
            };
            std::printf("%-28s %-12s %12.1f %12.1f %8.1f\n",
                std::string(scene) == "40/25/0" ? "1,000 items, lines" : "64 items, 20 ms each",
                rebuilds, value("longest_ms"), value("settled_ms"), value("frames"));
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    const char probe[] = "--memory-probe=";
    if (argc == 2 && std::strncmp(argv[1], probe, sizeof probe - 1) == 0) {
        const char *what = argv[1] + sizeof probe - 1;
        const double zoom = std::atof(std::strchr(what, ':') ? std::strchr(what, ':') + 1 : "1");
        if (std::strncmp(what, "drawer:", 7) == 0)
            return probeMemory<DrawerItem>(argc, argv, zoom);
        return probeMemory<QtCachedItem>(argc, argv, zoom);
    }
    return Easel::benchmarkMain<CollectingReporter>(argc, argv, printSummary);
}

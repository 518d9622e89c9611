// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// What a paint costs through CachedDrawer, side by side with the floor (a bare image copy), with
// drawing every time, and with Qt's own item cache. The summary at the end gives the ratios of
// the figures measured in this very run.
#include <easel/cacheddrawer.h>

#include "benchmarkmain.h"

#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QRandomGenerator>
#include <QStyleOptionGraphicsItem>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSide = 1000; // the measured area, in device pixels

// Curves scattered over a unit square, stroked antialiased: content that is costly to draw.
class CostlyContent
{
public:
    // \a opaque content fills its area first, as an item with a background does.
    explicit CostlyContent(int pathCount, bool opaque = false) : m_opaque(opaque)
    {
        QRandomGenerator random(12345);
        for (int i = 0; i < pathCount; ++i) {
            // Short curves, each within a tenth of the area.
            const QPointF start(random.bounded(0.9), random.bounded(0.9));
            const auto near = [&random, start] {
                return start + QPointF(random.bounded(0.1), random.bounded(0.1));
            };
            QPainterPath path(start);
            path.cubicTo(near(), near(), near());
            m_paths.push_back(path);
            m_colours.push_back(QColor::fromHsv(random.bounded(360), 200, 220, 200));
        }
    }

    void draw(DrawContext *context) const
    {
        QPainter *painter = context->painter;
        if (m_opaque)
            painter->fillRect(
                QRectF(0, 0, context->rect.width(), context->rect.height()), QColor(250, 248, 240));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->scale(context->rect.width(), context->rect.height());
        for (size_t i = 0; i < m_paths.size(); ++i) {
            QPen pen(m_colours[i], 1.5);
            pen.setCosmetic(true);
            painter->strokePath(m_paths[i], pen);
        }
        painter->restore();
    }

    DrawFunction function() const
    {
        return [this](DrawContext *context) { draw(context); };
    }

private:
    const bool m_opaque;
    std::vector<QPainterPath> m_paths;
    std::vector<QColor> m_colours;
};

const CostlyContent &areaContent()
{
    static const CostlyContent content(2000);
    return content;
}

const CostlyContent &opaqueContent()
{
    static const CostlyContent content(2000, true);
    return content;
}

QImage transparentTarget(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// One paint through a drawer onto an open painter, the way a widget's paint code would do it.
void paintThrough(CachedDrawer &drawer, QPainter &painter, const QRectF &area)
{
    const QTransform toDevice = painter.deviceTransform();
    DrawContext context(&painter, area, toDevice);
    drawer.paint(&context);
}

// --- (a), (b): one area of 1000 x 1000 device pixels --------------------------------------------

void BM_BareDrawImage(benchmark::State &state)
{
    // The same pixels the cache holds, so that blending costs the same.
    QImage source = transparentTarget(QSize(kSide, kSide));
    {
        QPainter painter(&source);
        const QRectF area(0, 0, kSide, kSide);
        const QTransform identity;
        DrawContext context(&painter, area, identity);
        areaContent().draw(&context);
    }
    QImage target = transparentTarget(QSize(kSide, kSide));
    QPainter painter(&target);
    for (auto _ : state)
        painter.drawImage(QPointF(0, 0), source);
}

void BM_ImmediateCacheHit(benchmark::State &state)
{
    CachedDrawer drawer(areaContent().function());
    drawer.setCacheType(ImmediateCache);
    QImage target = transparentTarget(QSize(kSide, kSide));
    QPainter painter(&target);
    const QRectF area(0, 0, kSide, kSide);
    paintThrough(drawer, painter, area); // builds the images
    for (auto _ : state)
        paintThrough(drawer, painter, area);
}

void BM_ImmediateCacheMiss(benchmark::State &state)
{
    CachedDrawer drawer(areaContent().function());
    drawer.setCacheType(ImmediateCache);
    QImage target = transparentTarget(QSize(kSide, kSide));
    QPainter painter(&target);
    const QRectF area(0, 0, kSide, kSide);
    paintThrough(drawer, painter, area);
    for (auto _ : state) {
        drawer.invalidate();
        paintThrough(drawer, painter, area);
    }
}

void BM_NoCache(benchmark::State &state)
{
    CachedDrawer drawer(areaContent().function());
    QImage target = transparentTarget(QSize(kSide, kSide));
    QPainter painter(&target);
    const QRectF area(0, 0, kSide, kSide);
    for (auto _ : state)
        paintThrough(drawer, painter, area);
}

// --- (c): Qt's DeviceCoordinateCache on one item of the same content ---------------------------

// An item that draws its content itself, as a host would without a CachedDrawer.
class ContentItem : public QGraphicsItem
{
public:
    ContentItem(const CostlyContent &content, const QSizeF &size) : m_content(content), m_size(size)
    { }

    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), m_size); }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        ++paints;
        const QRectF area = boundingRect();
        const QTransform toDevice = painter->deviceTransform();
        DrawContext context(painter, area, toDevice);
        m_content.draw(&context);
    }

    int paints = 0;

private:
    const CostlyContent &m_content;
    QSizeF m_size;
};

// The same item painting through a CachedDrawer under ImmediateCache.
class DrawerItem : public QGraphicsItem
{
public:
    DrawerItem(const CostlyContent &content, const QSizeF &size)
        : m_drawer(content.function()), m_size(size)
    {
        m_drawer.setCacheType(ImmediateCache);
    }

    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), m_size); }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        const QRectF area = boundingRect();
        const QTransform toDevice = painter->deviceTransform();
        DrawContextText context(painter, area, toDevice, option, widget);
        m_drawer.paint(&context);
    }

private:
    CachedDrawer m_drawer;
    QSizeF m_size;
};

void renderScene(QGraphicsScene &scene, QPainter &painter, const QSize &deviceSize)
{
    scene.render(
        &painter, QRectF(QPointF(0, 0), deviceSize), scene.sceneRect(), Qt::IgnoreAspectRatio);
}

void BM_QtDeviceCoordinateCache(benchmark::State &state)
{
    const bool miss = state.range(0) != 0;
    QGraphicsScene scene(0, 0, kSide, kSide);
    auto *item = new ContentItem(areaContent(), QSizeF(kSide, kSide));
    item->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    scene.addItem(item);
    QImage target = transparentTarget(QSize(kSide, kSide));
    QPainter painter(&target);
    renderScene(scene, painter, target.size());
    item->paints = 0;
    for (auto _ : state) {
        if (miss)
            item->update();
        renderScene(scene, painter, target.size());
    }
    state.counters["item_paints_per_frame"] = double(item->paints) / double(state.iterations());
}

// The same scene with the item painting through a CachedDrawer, to see the scene's own overhead.
void drawerInScene(benchmark::State &state, const CostlyContent &content)
{
    QGraphicsScene scene(0, 0, kSide, kSide);
    scene.addItem(new DrawerItem(content, QSizeF(kSide, kSide)));
    QImage target = transparentTarget(QSize(kSide, kSide));
    QPainter painter(&target);
    renderScene(scene, painter, target.size());
    for (auto _ : state)
        renderScene(scene, painter, target.size());
}

void BM_DrawerInScene(benchmark::State &state)
{
    drawerInScene(state, areaContent());
}

// Content with a background of its own: the drawer keeps it as an opaque image, which Qt copies
// instead of blending; Qt's cache keeps a premultiplied pixmap whatever it holds.
void BM_OpaqueDrawerInScene(benchmark::State &state)
{
    drawerInScene(state, opaqueContent());
}

void BM_OpaqueQtDeviceCoordinateCache(benchmark::State &state)
{
    QGraphicsScene scene(0, 0, kSide, kSide);
    auto *item = new ContentItem(opaqueContent(), QSizeF(kSide, kSide));
    item->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    scene.addItem(item);
    QImage target = transparentTarget(QSize(kSide, kSide));
    QPainter painter(&target);
    renderScene(scene, painter, target.size());
    for (auto _ : state)
        renderScene(scene, painter, target.size());
}

// --- (d): a continuous resize -------------------------------------------------------------------

void resizeEveryPaint(benchmark::State &state, CacheType type)
{
    CachedDrawer drawer(areaContent().function());
    drawer.setCacheType(type);
    QImage target = transparentTarget(QSize(kSide, kSide));
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintThrough(drawer, painter, QRectF(0, 0, kSide, kSide)); // builds the images
    int step = 1;
    for (auto _ : state) {
        // Sizes between 900 and 1000 pixels, a new one at every paint. No event loop runs, so
        // the deferral timer never expires during the measurement, as during a live drag.
        const double side = kSide - 10 * (step++ % 10);
        paintThrough(drawer, painter, QRectF(0, 0, side, side));
    }
}

void BM_DeferredWhileResizing(benchmark::State &state)
{
    resizeEveryPaint(state, DeferredCache);
}

void BM_ImmediateWhileResizing(benchmark::State &state)
{
    resizeEveryPaint(state, ImmediateCache);
}

// --- (e): 120 items of 120 x 80 at device pixel ratio 2 ----------------------------------------

constexpr int kColumns = 12, kRows = 10;
constexpr double kItemWidth = 120, kItemHeight = 80;

const CostlyContent &itemContent()
{
    static const CostlyContent content(60);
    return content;
}

template<typename Item> void sceneOfItems(benchmark::State &state, bool qtCache)
{
    QPixmapCache::setCacheLimit(10240); // Qt's default, in KiB
    QPixmapCache::clear();
    QGraphicsScene scene(0, 0, kColumns * kItemWidth, kRows * kItemHeight);
    std::vector<Item *> items;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            auto *item = new Item(itemContent(), QSizeF(kItemWidth, kItemHeight));
            item->setPos(column * kItemWidth, row * kItemHeight);
            if (qtCache)
                item->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
            scene.addItem(item);
            items.push_back(item);
        }
    }
    // Device pixel ratio 2: the scene is rendered through a 2x transform.
    const QSize device(int(2 * scene.width()), int(2 * scene.height()));
    QImage target = transparentTarget(device);
    QPainter painter(&target);
    renderScene(scene, painter, device);
    for (auto _ : state)
        renderScene(scene, painter, device);
    state.counters["frames"] = double(state.iterations());
}

void BM_SceneQtDeviceCoordinateCache(benchmark::State &state)
{
    sceneOfItems<ContentItem>(state, true);
}

void BM_SceneCachedDrawer(benchmark::State &state)
{
    sceneOfItems<DrawerItem>(state, false);
}

void BM_SceneQtItemPaintsPerFrame(benchmark::State &state)
{
    // Same as BM_SceneQtDeviceCoordinateCache, but counts the items Qt repainted per frame.
    QPixmapCache::setCacheLimit(10240);
    QPixmapCache::clear();
    QGraphicsScene scene(0, 0, kColumns * kItemWidth, kRows * kItemHeight);
    std::vector<ContentItem *> items;
    for (int i = 0; i < kColumns * kRows; ++i) {
        auto *item = new ContentItem(itemContent(), QSizeF(kItemWidth, kItemHeight));
        item->setPos((i % kColumns) * kItemWidth, (i / kColumns) * kItemHeight);
        item->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
        scene.addItem(item);
        items.push_back(item);
    }
    const QSize device(int(2 * scene.width()), int(2 * scene.height()));
    QImage target = transparentTarget(device);
    QPainter painter(&target);
    renderScene(scene, painter, device);
    for (ContentItem *item : items)
        item->paints = 0;
    for (auto _ : state)
        renderScene(scene, painter, device);
    int paints = 0;
    for (ContentItem *item : items)
        paints += item->paints;
    state.counters["item_paints_per_frame"] = double(paints) / double(state.iterations());
}

BENCHMARK(BM_BareDrawImage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImmediateCacheHit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImmediateCacheMiss)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NoCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QtDeviceCoordinateCache)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawerInScene)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpaqueDrawerInScene)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpaqueQtDeviceCoordinateCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeferredWhileResizing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImmediateWhileResizing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneCachedDrawer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneQtDeviceCoordinateCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneQtItemPaintsPerFrame)->Unit(benchmark::kMicrosecond);

// Prints the usual table and keeps each run's time per iteration for the summary.
class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    CollectingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) { }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            // With --benchmark_repetitions the median stands for the benchmark; otherwise the
            // single run does.
            const std::string name = run.run_name.str();
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single
                = run.run_type == Run::RT_Iteration && run.iterations > 0 && !medians.count(name);
            if (!median && !single)
                continue;
            if (median)
                medians.insert(name);
            // Aggregates report time per iteration already, with iterations set to 1 or more.
            seconds[name] = run.GetAdjustedRealTime() * secondsPerUnit(run.time_unit);
            for (const auto &counter : run.counters)
                counters[name + "/" + counter.first] = counter.second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> seconds;
    std::map<std::string, double> counters;

private:
    static double secondsPerUnit(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond:
            return 1e-9;
        case benchmark::kMicrosecond:
            return 1e-6;
        case benchmark::kMillisecond:
            return 1e-3;
        default:
            return 1.0;
        }
    }

    std::set<std::string> medians;
};

void printRatio(const CollectingReporter &reporter, const char *what, const char *numerator,
    const char *denominator, const char *goal)
{
    const auto a = reporter.seconds.find(numerator), b = reporter.seconds.find(denominator);
    if (a == reporter.seconds.end() || b == reporter.seconds.end() || b->second <= 0)
        return; // filtered out
    std::printf("%-62s %9.2fx  %s\n", what, a->second / b->second, goal);
}

// The ratios of this run, and what the drawers hold in memory.
void printSummary(const CollectingReporter &reporter)
{
    std::printf("\nRatios of this run (time of the first over time of the second):\n");
    printRatio(reporter, "(a) ImmediateCache hit / bare drawImage", "BM_ImmediateCacheHit",
        "BM_BareDrawImage", "goal <= 1.15");
    printRatio(reporter, "(b) NoCache, 2000 paths / ImmediateCache hit", "BM_NoCache",
        "BM_ImmediateCacheHit", "goal >= 50");
    printRatio(
        reporter, "(b') ImmediateCache miss / NoCache", "BM_ImmediateCacheMiss", "BM_NoCache", "");
    printRatio(reporter, "(c) Qt DeviceCoordinateCache hit / ImmediateCache hit",
        "BM_QtDeviceCoordinateCache/0", "BM_ImmediateCacheHit", "");
    printRatio(reporter, "(c) Qt DeviceCoordinateCache hit / drawer in the same scene",
        "BM_QtDeviceCoordinateCache/0", "BM_DrawerInScene", "");
    printRatio(reporter, "(c) opaque content: drawer in a scene / Qt DeviceCoordinateCache hit",
        "BM_OpaqueDrawerInScene", "BM_OpaqueQtDeviceCoordinateCache", "goal <= 0.9");
    printRatio(reporter, "(c) Qt DeviceCoordinateCache miss / ImmediateCache miss",
        "BM_QtDeviceCoordinateCache/1", "BM_ImmediateCacheMiss", "");
    printRatio(reporter, "(d) ImmediateCache resizing / DeferredCache resizing",
        "BM_ImmediateWhileResizing", "BM_DeferredWhileResizing", "");
    printRatio(reporter, "(e) 120 items, Qt DeviceCoordinateCache / CachedDrawer, per frame",
        "BM_SceneQtDeviceCoordinateCache", "BM_SceneCachedDrawer", "");
    const auto paints
        = reporter.counters.find("BM_SceneQtItemPaintsPerFrame/item_paints_per_frame");
    if (paints != reporter.counters.end())
        std::printf(
            "(e) items Qt repaints per frame at the default 10 MB pixmap cache: %.1f of %d\n",
            paints->second, kColumns * kRows);
    std::printf("Memory: a drawer holds its cached and bound images, 4 bytes a pixel each: "
                "%.1f MB for the 1000 x 1000 area (bound image of the same size at scale 1).\n",
        2.0 * kSide * kSide * 4 / 1e6);
    std::printf("Memory: the 120 drawers of (e) hold %.1f MB (240 x 160 and 120 x 80 each).\n",
        kColumns * kRows * (4 * kItemWidth * kItemHeight + kItemWidth * kItemHeight) * 4 / 1e6);
}

} // namespace

int main(int argc, char **argv)
{
    return Easel::benchmarkMain<CollectingReporter>(argc, argv, printSummary);
}

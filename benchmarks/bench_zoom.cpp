// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// One large item under a zooming view, as in a schematic, a map or a chart: what a frame costs
// through a CachedDrawer and through Qt's DeviceCoordinateCache (with a pixmap cache large
// enough not to evict), side by side in one run, at zooms from 1 to 64. At deep zoom the drawer
// keeps only the tiles that show, as Qt's cache keeps only the part of the item in view.
#include <easel/cacheddrawer.h>

#include "benchmarkmain.h"

#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPixmapCache>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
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

template<typename Item> void zoomFrames(benchmark::State &state, Frame frame)
{
    const double zoom = double(state.range(0));
    QPixmapCache::setCacheLimit(1024 * 1024); // 1 GiB: Qt's cache never evicts here
    QPixmapCache::clear();
    QGraphicsScene scene(QRectF(QPointF(0, 0), kItemSize));
    auto *item = new Item;
    scene.addItem(item);
    QGraphicsView view(&scene);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setFrameShape(QFrame::NoFrame);
    view.resize(kViewSize);
    view.scale(zoom, zoom);
    view.centerOn(kItemSize.width() / 2, kItemSize.height() / 2);
    QImage target(kViewSize, QImage::Format_ARGB32_Premultiplied);
    const auto render = [&] { view.viewport()->render(&target); };
    render();
    QScrollBar *horizontal = view.horizontalScrollBar();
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
            horizontal->setValue(horizontal->value() + (step++ % 2 ? -50 : 50));
            break;
        }
        render();
    }
    // A drawer's tiles take one draw call a pass however many it draws.
    state.counters["draws_per_frame"] = double(g_drawCalls) / double(state.iterations());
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
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> seconds;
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
    // Of every row run: run one row a process (--benchmark_filter='BM_DrawerZoom/Pan/16$' and
    // so on) to compare what the drawer's tiles and Qt's pixmap keep.
    struct rusage usage
    {
    };
    getrusage(RUSAGE_SELF, &usage);
    std::printf("Peak resident memory of the benchmarks run: %.1f MB\n", usage.ru_maxrss / 1024.0);
}

} // namespace

int main(int argc, char **argv)
{
    return Easel::benchmarkMain<CollectingReporter>(argc, argv, printSummary);
}

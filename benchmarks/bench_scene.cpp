// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// A scene as real applications have them: 1,000 small items of 110 x 70 in view, painted through
// drawers under ImmediateCache and, side by side in the same run, through Qt's
// DeviceCoordinateCache, once with a QPixmapCache large enough never to evict and once with Qt's
// default limit. Each frame is unchanged, panned by 10 px, or has a few items change their
// selection, at device pixel ratio 1 and 2. The summary at the end gives the ratios of this run,
// the draw calls of two views of one scene once settled and while idle, and the peak memory.
//
// Then a scene like a chip demo: chips of 110 x 70 seen from far away (about 49 x 31 logical
// pixels each, 676 of them in a view of 1280 x 800) at device pixel ratio 2, unchanged, after a
// far pan and after a zoom step, without a limit, under an image budget smaller than what one
// frame's images take (Qt's QPixmapCache limited to the same bytes), and six such scenes in one
// process under a budget of 90 MiB.
#include <easel/cacheddrawer.h>

#include "benchmarkmain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleOptionGraphicsItem>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 40;
constexpr int kRows = 25; // 1,000 items
constexpr qreal kItemWidth = 110;
constexpr qreal kItemHeight = 70;
constexpr qreal kSpacingX = 120;
constexpr qreal kSpacingY = 80;
constexpr int kChangedPerFrame = 5;

int g_drawCalls = 0;

// What each item draws: a framed card with some detail and its number, in the selection's
// colours when selected. Cheap enough that the cost around each copy counts.
void drawCard(QPainter *painter, const QSizeF &size, bool selected, int number)
{
    ++g_drawCalls;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(selected ? QColor(20, 60, 160) : QColor(60, 60, 60), 1));
    painter->setBrush(
        selected ? QColor(150, 180, 240) : QColor::fromHsv((number * 37) % 360, 90, 235));
    painter->drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 6, 6);
    painter->setPen(QPen(QColor(80, 80, 80), 0.8));
    for (int i = 0; i < 8; ++i)
        painter->drawLine(QLineF(10 + i * 11, 30, 14 + i * 11, size.height() - 10));
    QFont font = painter->font();
    font.setPixelSize(12);
    painter->setFont(font);
    painter->setPen(Qt::black);
    painter->drawText(QRectF(8, 6, size.width() - 16, 18), Qt::AlignLeft, QString::number(number));
    painter->restore();
}

// Drawn by Qt's device-coordinate cache.
class QtCachedCard : public QGraphicsItem
{
public:
    explicit QtCachedCard(int number) : m_number(number)
    {
        setCacheMode(DeviceCoordinateCache);
        setFlag(ItemIsSelectable);
    }
    QRectF boundingRect() const override { return QRectF(0, 0, kItemWidth, kItemHeight); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *) override
    {
        drawCard(painter, boundingRect().size(), option->state & QStyle::State_Selected, m_number);
    }

private:
    int m_number;
};

// The same item ported to a drawer: one member and one line in paint().
class DrawerCard : public QGraphicsItem
{
public:
    explicit DrawerCard(int number, CacheType type = ImmediateCache)
        : m_drawer([this](DrawContext *context) {
            const auto *option = static_cast<DrawContextText *>(context)->option;
            drawCard(context->painter, context->rect.size(),
                option && (option->state & QStyle::State_Selected), m_number);
        })
        , m_number(number)
    {
        m_drawer.setCacheType(type);
        setFlag(ItemIsSelectable);
        QObject::connect(&m_drawer, &CachedDrawer::paintNeeded, &m_drawer, [this] {
            ++paintRequests;
            update();
        });
    }
    QRectF boundingRect() const override { return QRectF(0, 0, kItemWidth, kItemHeight); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        m_drawer.paintItem(painter, boundingRect(), option, widget);
    }

    static int paintRequests;

private:
    CachedDrawer m_drawer;
    int m_number;
};
int DrawerCard::paintRequests = 0;

enum class Variant
{
    Drawer,
    QtUnbounded, // DeviceCoordinateCache, QPixmapCache large enough never to evict
    QtDefault, // DeviceCoordinateCache at Qt's default QPixmapCache limit
};

enum class Change
{
    None,
    Pan,
    Selection,
};

void fillScene(QGraphicsScene &scene, Variant variant, std::vector<QGraphicsItem *> &items,
    CacheType type = ImmediateCache)
{
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const int number = row * kColumns + column;
            QGraphicsItem *item = variant == Variant::Drawer
                ? static_cast<QGraphicsItem *>(new DrawerCard(number, type))
                : new QtCachedCard(number);
            item->setPos(column * kSpacingX, row * kSpacingY);
            scene.addItem(item);
            items.push_back(item);
        }
    }
}

QRectF sceneArea()
{
    return QRectF(0, 0, kColumns * kSpacingX, kRows * kSpacingY);
}

void render(QGraphicsScene &scene, QImage &target, const QPointF &pan)
{
    QPainter painter(&target);
    const QRectF logical(QPointF(0, 0), QSizeF(target.size()) / target.devicePixelRatio());
    scene.render(&painter, logical, logical.translated(pan), Qt::IgnoreAspectRatio);
}

void BM_Scene(benchmark::State &state, Variant variant, Change change)
{
    const qreal ratio = qreal(state.range(0));
    QPixmapCache::clear();
    const int defaultLimit = QPixmapCache::cacheLimit();
    if (variant == Variant::QtUnbounded)
        QPixmapCache::setCacheLimit(2 * 1024 * 1024); // 2 GB, in kilobytes
    {
        QGraphicsScene scene(sceneArea().adjusted(-20, -20, 20, 20));
        scene.setItemIndexMethod(QGraphicsScene::NoIndex);
        std::vector<QGraphicsItem *> items;
        fillScene(scene, variant, items);
        QImage target((sceneArea().size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(ratio);
        target.fill(Qt::white);
        render(scene, target, QPointF()); // fills every cache
        render(scene, target, QPointF());
        g_drawCalls = 0;
        int frame = 0;
        for (auto _ : state) {
            QPointF pan;
            if (change == Change::Pan)
                pan = QPointF(frame % 2 ? 10 : 0, 0);
            if (change == Change::Selection) {
                for (int i = 0; i < kChangedPerFrame; ++i) {
                    QGraphicsItem *item = items[(frame * kChangedPerFrame + i * 97) % items.size()];
                    item->setSelected(!item->isSelected());
                }
            }
            render(scene, target, pan);
            ++frame;
        }
        state.counters["draws_per_frame"] = double(g_drawCalls) / double(state.iterations());
    }
    QPixmapCache::clear();
    QPixmapCache::setCacheLimit(defaultLimit);
}

#define EASEL_SCENE_BENCHMARK(name, variant, change)                                               \
    BENCHMARK_CAPTURE(BM_Scene, name, variant, change)                                             \
        ->Arg(1)                                                                                   \
        ->Arg(2)                                                                                   \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->MinTime(0.5)

EASEL_SCENE_BENCHMARK(Drawer_Unchanged, Variant::Drawer, Change::None);
EASEL_SCENE_BENCHMARK(QtUnbounded_Unchanged, Variant::QtUnbounded, Change::None);
EASEL_SCENE_BENCHMARK(QtDefault_Unchanged, Variant::QtDefault, Change::None);
EASEL_SCENE_BENCHMARK(Drawer_Pan, Variant::Drawer, Change::Pan);
EASEL_SCENE_BENCHMARK(QtUnbounded_Pan, Variant::QtUnbounded, Change::Pan);
EASEL_SCENE_BENCHMARK(QtDefault_Pan, Variant::QtDefault, Change::Pan);
EASEL_SCENE_BENCHMARK(Drawer_Selection, Variant::Drawer, Change::Selection);
EASEL_SCENE_BENCHMARK(QtUnbounded_Selection, Variant::QtUnbounded, Change::Selection);
EASEL_SCENE_BENCHMARK(QtDefault_Selection, Variant::QtDefault, Change::Selection);

// --- A scene like a chip demo ---------------------------------------------------------------

constexpr int kChipColumns = 64;
constexpr int kChipRows = 64; // 4,096 chips a scene, 676 of them in view
constexpr qreal kChipWidth = 110;
constexpr qreal kChipHeight = 70;
const QSizeF kChipView(1280, 800);
// 26 columns and (partly) 26 rows in view: each chip shows at about 49 x 31 logical pixels.
constexpr qreal kFarZoom = 1280.0 / (26 * kChipWidth);
constexpr qreal kChipRatio = 2;
// The far pan jumps by this many columns and back: no chip of one view is in the other.
constexpr int kFarPanColumns = 32;
constexpr int kZoomSteps = 8;
constexpr qint64 kMiB = 1024 * 1024;
// Less than the images of one frame take, whichever of them a drawer keeps: for 676 chips its
// cached images (98 x 63 device pixels each) take 15.9 MiB and its bound images (110 x 70) 19.9
// MiB; Qt's pixmaps take more than 16 MiB (at that limit Qt redraws every chip every frame).
constexpr qint64 kBindingBudget = 12 * kMiB;
constexpr int kSceneCount = 6;
constexpr qint64 kSixScenesBudget = 90 * kMiB;

int g_chipDraws = 0;

// A chip at full detail: the body, its pins, a die and a label. Cheap, as cached content of a
// dense scene usually is, so that what a frame costs around each copy and rebuild shows.
void drawChip(QPainter *painter, const QSizeF &size, bool selected, int number)
{
    ++g_chipDraws;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF body(10, 10, size.width() - 20, size.height() - 20);
    painter->setPen(QPen(QColor(40, 40, 40), 1));
    for (int i = 0; i < 8; ++i) {
        const qreal x = body.left() + 6 + i * (body.width() - 12) / 7;
        painter->drawLine(QLineF(x, 2, x, body.top()));
        painter->drawLine(QLineF(x, body.bottom(), x, size.height() - 2));
    }
    painter->setBrush(
        selected ? QColor(230, 180, 60) : QColor::fromHsv((number * 29) % 360, 70, 220));
    painter->drawRoundedRect(body, 4, 4);
    painter->setBrush(QColor(90, 90, 110));
    painter->drawRect(body.adjusted(20, 12, -20, -12));
    QFont font = painter->font();
    font.setPixelSize(9);
    painter->setFont(font);
    painter->setPen(Qt::white);
    painter->drawText(body.adjusted(22, 14, -22, -14), Qt::AlignCenter, QString::number(number));
    painter->restore();
}

class QtCachedChip : public QGraphicsItem
{
public:
    explicit QtCachedChip(int number) : m_number(number) { setCacheMode(DeviceCoordinateCache); }
    QRectF boundingRect() const override { return QRectF(0, 0, kChipWidth, kChipHeight); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *) override
    {
        drawChip(painter, boundingRect().size(), option->state & QStyle::State_Selected, m_number);
    }

private:
    int m_number;
};

class DrawerChip : public QGraphicsItem
{
public:
    explicit DrawerChip(int number)
        : m_drawer([this](DrawContext *context) {
            const auto *option = static_cast<DrawContextText *>(context)->option;
            drawChip(context->painter, context->rect.size(),
                option && (option->state & QStyle::State_Selected), m_number);
        })
        , m_number(number)
    {
        m_drawer.setCacheType(ImmediateCache);
    }
    QRectF boundingRect() const override { return QRectF(0, 0, kChipWidth, kChipHeight); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        m_drawer.paintItem(painter, boundingRect(), option, widget);
    }

private:
    CachedDrawer m_drawer;
    int m_number;
};

enum class ChipCache
{
    Drawer, // a CachedDrawer under ImmediateCache
    Qt, // DeviceCoordinateCache
};

enum class ChipFrame
{
    Unchanged,
    FarPan, // to chips 32 columns away and back: every chip in view is one not shown last frame
    ZoomStep, // the zoom goes round eight steps of 1 %: every chip needs an image of a new size
};

enum class ChipMemory
{
    Unbounded, // no drawer budget; a QPixmapCache large enough never to evict
    Binding, // both limited to the same bytes, fewer than one frame's images take
    SixScenes, // six scenes painted in turn, both limited to 90 MiB
};

// Reads the process-wide limits of a run and puts the defaults back afterwards.
class ChipMemoryScope
{
public:
    explicit ChipMemoryScope(ChipMemory memory) : m_defaultLimit(QPixmapCache::cacheLimit())
    {
        QPixmapCache::clear();
        const qint64 bytes = memory == ChipMemory::Binding ? kBindingBudget
            : memory == ChipMemory::SixScenes              ? kSixScenesBudget
                                                           : 0;
        QPixmapCache::setCacheLimit(bytes > 0 ? int(bytes / 1024) : 2 * 1024 * 1024);
        CachedDrawer::setImageBudget(bytes);
    }
    ~ChipMemoryScope()
    {
        CachedDrawer::setImageBudget(0);
        QPixmapCache::clear();
        QPixmapCache::setCacheLimit(m_defaultLimit);
    }
    ChipMemoryScope(const ChipMemoryScope &) = delete;
    ChipMemoryScope &operator=(const ChipMemoryScope &) = delete;

private:
    const int m_defaultLimit;
};

void fillChipScene(QGraphicsScene &scene, ChipCache cache)
{
    for (int row = 0; row < kChipRows; ++row) {
        for (int column = 0; column < kChipColumns; ++column) {
            const int number = row * kChipColumns + column;
            QGraphicsItem *item = cache == ChipCache::Drawer
                ? static_cast<QGraphicsItem *>(new DrawerChip(number))
                : new QtCachedChip(number);
            item->setPos(column * kChipWidth, row * kChipHeight);
            scene.addItem(item);
        }
    }
}

// The view's frame number \a frame of \a change: which part of the scene it shows, at what zoom.
QRectF chipViewArea(ChipFrame change, int frame)
{
    qreal zoom = kFarZoom;
    QPointF origin;
    if (change == ChipFrame::FarPan && frame % 2)
        origin = QPointF(kFarPanColumns * kChipWidth, 0);
    if (change == ChipFrame::ZoomStep)
        zoom *= 0.965 + 0.01 * (frame % kZoomSteps);
    return QRectF(origin, kChipView / zoom);
}

void renderChips(QGraphicsScene &scene, QImage &target, const QRectF &area)
{
    QPainter painter(&target);
    scene.render(&painter, QRectF(QPointF(0, 0), kChipView), area, Qt::IgnoreAspectRatio);
}

void BM_Chips(benchmark::State &state, ChipCache cache, ChipFrame change, ChipMemory memory)
{
    const ChipMemoryScope limits(memory);
    const int sceneCount = memory == ChipMemory::SixScenes ? kSceneCount : 1;
    std::vector<std::unique_ptr<QGraphicsScene>> scenes;
    for (int i = 0; i < sceneCount; ++i) {
        scenes.push_back(std::make_unique<QGraphicsScene>(
            QRectF(0, 0, kChipColumns * kChipWidth, kChipRows * kChipHeight)));
        scenes.back()->setItemIndexMethod(QGraphicsScene::NoIndex);
        fillChipScene(*scenes.back(), cache);
    }
    QImage target((kChipView * kChipRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(kChipRatio);
    target.fill(Qt::white);
    // Every view paints its first two frames twice before the measured ones, so caches hold both
    // ends of the far pan as far as their limit lets them.
    for (int round = 0; round < 2; ++round) {
        for (auto &scene : scenes) {
            renderChips(*scene, target, chipViewArea(change, 0));
            renderChips(*scene, target, chipViewArea(change, 1));
        }
    }
    g_chipDraws = 0;
    qint64 longest = 0;
    int frame = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        // The scenes take turns, each with its own sequence of frames.
        QGraphicsScene &scene = *scenes[size_t(frame % sceneCount)];
        timer.start();
        renderChips(scene, target, chipViewArea(change, frame / sceneCount));
        longest = std::max(longest, timer.nsecsElapsed());
        ++frame;
    }
    state.counters["draws_per_frame"] = double(g_chipDraws) / double(state.iterations());
    state.counters["longest_ms"] = double(longest) / 1e6;
}

#define EASEL_CHIP_BENCHMARK(name, cache, change, memory)                                          \
    BENCHMARK_CAPTURE(BM_Chips, name, cache, change, memory)                                       \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->MinTime(0.5)

EASEL_CHIP_BENCHMARK(
    Drawer_Unchanged_Unbounded, ChipCache::Drawer, ChipFrame::Unchanged, ChipMemory::Unbounded);
EASEL_CHIP_BENCHMARK(
    Qt_Unchanged_Unbounded, ChipCache::Qt, ChipFrame::Unchanged, ChipMemory::Unbounded);
EASEL_CHIP_BENCHMARK(
    Drawer_FarPan_Unbounded, ChipCache::Drawer, ChipFrame::FarPan, ChipMemory::Unbounded);
EASEL_CHIP_BENCHMARK(Qt_FarPan_Unbounded, ChipCache::Qt, ChipFrame::FarPan, ChipMemory::Unbounded);
EASEL_CHIP_BENCHMARK(
    Drawer_ZoomStep_Unbounded, ChipCache::Drawer, ChipFrame::ZoomStep, ChipMemory::Unbounded);
EASEL_CHIP_BENCHMARK(
    Qt_ZoomStep_Unbounded, ChipCache::Qt, ChipFrame::ZoomStep, ChipMemory::Unbounded);
EASEL_CHIP_BENCHMARK(
    Drawer_Unchanged_Binding, ChipCache::Drawer, ChipFrame::Unchanged, ChipMemory::Binding);
EASEL_CHIP_BENCHMARK(
    Qt_Unchanged_Binding, ChipCache::Qt, ChipFrame::Unchanged, ChipMemory::Binding);
EASEL_CHIP_BENCHMARK(
    Drawer_FarPan_Binding, ChipCache::Drawer, ChipFrame::FarPan, ChipMemory::Binding);
EASEL_CHIP_BENCHMARK(Qt_FarPan_Binding, ChipCache::Qt, ChipFrame::FarPan, ChipMemory::Binding);
EASEL_CHIP_BENCHMARK(
    Drawer_ZoomStep_Binding, ChipCache::Drawer, ChipFrame::ZoomStep, ChipMemory::Binding);
EASEL_CHIP_BENCHMARK(Qt_ZoomStep_Binding, ChipCache::Qt, ChipFrame::ZoomStep, ChipMemory::Binding);
EASEL_CHIP_BENCHMARK(
    Drawer_Unchanged_SixScenes, ChipCache::Drawer, ChipFrame::Unchanged, ChipMemory::SixScenes);
EASEL_CHIP_BENCHMARK(
    Qt_Unchanged_SixScenes, ChipCache::Qt, ChipFrame::Unchanged, ChipMemory::SixScenes);
EASEL_CHIP_BENCHMARK(
    Drawer_FarPan_SixScenes, ChipCache::Drawer, ChipFrame::FarPan, ChipMemory::SixScenes);
EASEL_CHIP_BENCHMARK(Qt_FarPan_SixScenes, ChipCache::Qt, ChipFrame::FarPan, ChipMemory::SixScenes);
EASEL_CHIP_BENCHMARK(
    Drawer_ZoomStep_SixScenes, ChipCache::Drawer, ChipFrame::ZoomStep, ChipMemory::SixScenes);
EASEL_CHIP_BENCHMARK(
    Qt_ZoomStep_SixScenes, ChipCache::Qt, ChipFrame::ZoomStep, ChipMemory::SixScenes);

// Keeps each benchmark's time per iteration (the median under --benchmark_repetitions).
class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            // Without the min_time and repetition parts, which --benchmark_ options vary.
            const std::string name = run.run_name.function_name
                + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && !m_medians.count(name);
            if (!median && !single)
                continue;
            if (median)
                m_medians[name] = true;
            seconds[name] = run.GetAdjustedRealTime();
            for (const auto &counter : run.counters)
                counters[name][counter.first] = counter.second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> seconds;
    std::map<std::string, std::map<std::string, double>> counters;

private:
    std::map<std::string, bool> m_medians;
};

void printRatio(const CollectingReporter &reporter, const std::string &row)
{
    const auto at = [&reporter](const std::string &name) {
        const auto found = reporter.seconds.find(name);
        return found == reporter.seconds.end() ? -1.0 : found->second;
    };
    for (int ratio : {1, 2}) {
        const std::string suffix = "/" + std::to_string(ratio);
        const double drawer = at("BM_Scene/Drawer_" + row + suffix);
        const double unbounded = at("BM_Scene/QtUnbounded_" + row + suffix);
        const double bounded = at("BM_Scene/QtDefault_" + row + suffix);
        if (drawer <= 0 || unbounded <= 0 || bounded <= 0)
            continue;
        std::printf("%-10s DPR %d   drawer %8.2f ms   drawer / Qt unbounded %5.2fx   "
                    "drawer / Qt default %5.2fx   (goal: first <= 1.00)\n",
            row.c_str(), ratio, drawer, drawer / unbounded, drawer / bounded);
    }
}

// The chips' ratios of this run: the mean frame and the longest, drawer to Qt in the same
// memory.
void printChipRatios(const CollectingReporter &reporter)
{
    std::printf("\nChips of %g x %g at zoom %.3f (about 676 in view), device pixel ratio %g; "
                "drawer / Qt's DeviceCoordinateCache in the same memory, this run:\n",
        kChipWidth, kChipHeight, kFarZoom, kChipRatio);
    std::printf("%-10s %-11s %10s %10s %7s %12s %12s %8s %8s  %s\n", "frame", "memory", "drawer ms",
        "Qt ms", "ratio", "longest dr.", "longest Qt", "ratio", "draws", "goal");
    for (const char *memory : {"Unbounded", "Binding", "SixScenes"}) {
        for (const char *frame : {"Unchanged", "FarPan", "ZoomStep"}) {
            const std::string suffix = std::string(frame) + "_" + memory;
            const std::string drawer = "BM_Chips/Drawer_" + suffix;
            const std::string qt = "BM_Chips/Qt_" + suffix;
            const auto time = reporter.seconds.find(drawer);
            const auto qtTime = reporter.seconds.find(qt);
            if (time == reporter.seconds.end() || qtTime == reporter.seconds.end()
                || !(qtTime->second > 0))
                continue;
            const auto counter = [&reporter](const std::string &name, const char *key) {
                const auto found = reporter.counters.find(name);
                if (found == reporter.counters.end() || !found->second.count(key))
                    return -1.0;
                return found->second.at(key);
            };
            const double longest = counter(drawer, "longest_ms");
            const double qtLongest = counter(qt, "longest_ms");
            const bool unbounded = std::string(memory) == "Unbounded";
            const char *goal = unbounded && std::string(frame) == "Unchanged" ? "<= 1.0"
                : !unbounded && std::string(frame) != "Unchanged"             ? "<= 1.5"
                                                                              : "";
            std::printf("%-10s %-11s %10.2f %10.2f %7.2f %12.2f %12.2f %8.2f %4.0f/%-4.0f %s\n",
                frame, memory, time->second, qtTime->second, time->second / qtTime->second, longest,
                qtLongest, qtLongest > 0 ? longest / qtLongest : -1.0,
                counter(drawer, "draws_per_frame"), counter(qt, "draws_per_frame"), goal);
        }
    }
}

// Two views of one scene, a main view at zoom 1 and an overview at zoom 0.25: once settled,
// repainting both must call no draw function, and an idle application must draw nothing and
// request nothing.
void reportTwoViews(CacheType type, const char *name)
{
    QGraphicsScene scene(sceneArea());
    std::vector<QGraphicsItem *> items;
    fillScene(scene, Variant::Drawer, items, type);
    QImage main(sceneArea().size().toSize(), QImage::Format_ARGB32_Premultiplied);
    QImage overview((sceneArea().size() / 4).toSize(), QImage::Format_ARGB32_Premultiplied);
    const auto paintBoth = [&] {
        g_drawCalls = 0;
        render(scene, main, QPointF());
        // The overview draws the whole scene into a quarter of the size.
        QPainter painter(&overview);
        scene.render(&painter, QRectF(QPointF(0, 0), overview.size()), sceneArea());
        painter.end();
        return g_drawCalls;
    };
    const auto idle = [](int milliseconds) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    const int first = paintBoth();
    paintBoth();
    idle(300); // lets a deferred drawer's countdown run out and request its one repaint
    const int afterCountdown = paintBoth();
    const int settled = paintBoth();
    DrawerCard::paintRequests = 0;
    g_drawCalls = 0;
    idle(600);
    std::printf("Two views, %-14s first paint %d draw calls, after the countdown %d, once "
                "settled %d (goal 0), idle for 600 ms: %d draw calls, %d repaint requests "
                "(goal 0)\n",
        name, first, afterCountdown, settled, g_drawCalls, DrawerCard::paintRequests);
}

// The ratios of the drawer to Qt's own cache in this run, then the two views of one scene.
void printSummary(const CollectingReporter &reporter)
{
    std::printf("\nScene of %d items of %g x %g, ratios of this run:\n", kColumns * kRows,
        kItemWidth, kItemHeight);
    for (const char *row : {"Unchanged", "Pan", "Selection"})
        printRatio(reporter, row);
    printChipRatios(reporter);
    // Before the two views add a scene of their own. Run one variant at a time
    // (--benchmark_filter=Drawer_ and so on) to see the peak of each.
    struct rusage usage
    {
    };
    getrusage(RUSAGE_SELF, &usage);
    std::printf("Peak resident memory of the benchmarks run: %.0f MB\n", usage.ru_maxrss / 1024.0);
    // With the scene's rows only: a run of other rows (the chips, for a profile) stays their own.
    const bool sceneRan = std::any_of(reporter.seconds.begin(), reporter.seconds.end(),
        [](const auto &entry) { return entry.first.rfind("BM_Scene/", 0) == 0; });
    if (!sceneRan)
        return;
    reportTwoViews(ImmediateCache, "ImmediateCache");
    reportTwoViews(DeferredCache, "DeferredCache");
}

} // namespace

int main(int argc, char **argv)
{
    return Easel::benchmarkMain<CollectingReporter>(argc, argv, printSummary);
}

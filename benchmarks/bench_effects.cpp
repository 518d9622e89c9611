// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// What the effects cost: the noise's pixel work against its plain formula and a memcpy, and each
// effect's draw against the same item drawn without an effect (and the shadow against Qt's own
// drop shadow). Ratios are computed from the figures of this one run and printed at the end.
#include <easel/effects.h>

#include "effects/noisegenerator_p.h"
#include "noisemodel.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>

using Easel::NoiseGenerator;

namespace {

constexpr int kNoiseSide = 1024;

// The image the noise passes work on: 1024 x 1024 (4 MiB, beyond the core's own caches) unless
// another size is asked for.
QImage opaqueNoiseInput(QSize size = QSize(kNoiseSide, kNoiseSide))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    return image;
}

void setPixelRate(benchmark::State &state, qint64 pixelsPerIteration)
{
    state.counters["Mpixel/s"] = benchmark::Counter(
        double(pixelsPerIteration) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void noiseApply(benchmark::State &state, bool formula, QSize size)
{
    QImage image = opaqueNoiseInput(size);
    const std::int32_t level = NoiseGenerator::levelForOpacity(1.0);
    NoiseGenerator generator;
    generator.setLevel(level);
    NoiseModel model(level);
    generator.apply(image); // builds the lookup tables outside the measurement
    for (auto _ : state) {
        // Moved in and out, so that the model works on the one image without a copy.
        if (formula)
            image = model.applied(std::move(image));
        else
            generator.apply(image);
        benchmark::DoNotOptimize(image.constBits());
    }
    setPixelRate(state, qint64(size.width()) * size.height());
}

void imageMemcpy(benchmark::State &state, QSize size)
{
    const QImage source = opaqueNoiseInput(size);
    QImage target(source.size(), source.format());
    for (auto _ : state) {
        std::memcpy(target.bits(), source.constBits(), size_t(source.sizeInBytes()));
        benchmark::DoNotOptimize(target.constBits());
        benchmark::ClobberMemory();
    }
    setPixelRate(state, qint64(size.width()) * size.height());
}

// An opaque item that fills its rectangle, as a typical source does.
class FilledItem : public QGraphicsItem
{
public:
    explicit FilledItem(const QSizeF &size) : m_rect(QPointF(0, 0), size) { }
    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->fillRect(m_rect, QColor(90, 140, 200));
    }

private:
    QRectF m_rect;
};

// An opaque item that fills its rectangle with a diagonal gradient: a source whose own paint does
// per-pixel work, as most do, beside the flat fill above, the cheapest paint there is.
class GradientItem : public QGraphicsItem
{
public:
    explicit GradientItem(const QSizeF &size) : m_rect(QPointF(0, 0), size) { }
    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        QLinearGradient gradient(m_rect.topLeft(), m_rect.bottomRight());
        gradient.setColorAt(0, QColor(90, 140, 200));
        gradient.setColorAt(1, QColor(230, 190, 80));
        painter->fillRect(m_rect, gradient);
    }

private:
    QRectF m_rect;
};

// The noise draw without the noise: render the source offscreen and paint the image back. The
// floor that any offscreen effect pays on top of the plain draw.
class OffscreenRoundTrip : public QGraphicsEffect
{
protected:
    void draw(QPainter *painter) override
    {
        const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
        QImage image(source.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter imagePainter(&image);
            imagePainter.setOpacity(painter->opacity());
            drawSource(&imagePainter);
        }
        painter->save();
        painter->setOpacity(1.0);
        painter->drawImage(QPointF(0, 0), image);
        painter->restore();
    }
};

// The same round trip on one image kept from draw to draw: no page is faulted in, only cleared.
class KeptOffscreenRoundTrip : public QGraphicsEffect
{
protected:
    void draw(QPainter *painter) override
    {
        const QSize size = sourceBoundingRect(Qt::LogicalCoordinates).size().toSize();
        if (m_image.size() != size)
            m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_image.fill(Qt::transparent);
        {
            QPainter imagePainter(&m_image);
            imagePainter.setOpacity(painter->opacity());
            drawSource(&imagePainter);
        }
        painter->save();
        painter->setOpacity(1.0);
        painter->drawImage(QPointF(0, 0), m_image);
        painter->restore();
    }

private:
    QImage m_image;
};

// An effect that only draws back the source image Qt keeps for it, padded to a shadow's reach:
// the least that any effect drawing from sourcePixmap() pays on an unchanged repaint.
class SourcePixmapOnly : public QGraphicsEffect
{
public:
    QRectF boundingRectFor(const QRectF &rect) const override
    {
        return rect.adjusted(-14, -14, 14, 14);
    }

protected:
    void draw(QPainter *painter) override
    {
        QPoint offset;
        const QPixmap source
            = sourcePixmap(Qt::DeviceCoordinates, &offset, PadToEffectiveBoundingRect);
        const QTransform world = painter->worldTransform();
        painter->setWorldTransform(QTransform());
        painter->drawPixmap(offset, source);
        painter->setWorldTransform(world);
    }
};

using EffectFactory = std::function<QGraphicsEffect *()>;

// Whether the item is updated before every draw, so that Qt renders its source anew, or left
// alone, so that Qt hands an effect the source image it has cached.
enum class SourceChange
{
    Changed,
    Unchanged
};

// Renders one item, placed with a margin for halos, through a scene onto an image of the given
// device pixel ratio, once per iteration.
void renderItem(benchmark::State &state, QSize itemSize, int margin, SourceChange change,
    const EffectFactory &makeEffect, qreal devicePixelRatio = 1, bool gradient = false)
{
    QGraphicsScene scene(0, 0, itemSize.width() + 2 * margin, itemSize.height() + 2 * margin);
    QGraphicsItem *item = gradient ? static_cast<QGraphicsItem *>(new GradientItem(itemSize))
                                   : new FilledItem(itemSize);
    item->setPos(margin, margin);
    scene.addItem(item);
    if (makeEffect)
        item->setGraphicsEffect(makeEffect());
    QImage image((scene.sceneRect().size() * devicePixelRatio).toSize(),
        QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    const QRectF area = scene.sceneRect();
    const auto draw = [&] {
        if (change == SourceChange::Changed)
            item->update();
        image.fill(0);
        QPainter painter(&image);
        scene.render(&painter, area, area);
    };
    // The first draw makes what an unchanged source keeps; at 4000 x 3000 a run may hold only a
    // few iterations, which it would otherwise dominate.
    draw();
    for (auto _ : state) {
        draw();
        benchmark::DoNotOptimize(image.constBits());
    }
    setPixelRate(state, qint64(itemSize.width()) * itemSize.height());
}

void drawItem(benchmark::State &state, QSize itemSize, const EffectFactory &makeEffect)
{
    renderItem(state, itemSize, 32, SourceChange::Unchanged, makeEffect);
}

void drawGradientItem(benchmark::State &state, QSize itemSize, const EffectFactory &makeEffect)
{
    renderItem(state, itemSize, 32, SourceChange::Unchanged, makeEffect, 1, true);
}

QGraphicsEffect *qtDropShadow()
{
    auto *effect = new QGraphicsDropShadowEffect;
    effect->setBlurRadius(10);
    return effect;
}

QGraphicsEffect *shadow()
{
    auto *effect = new GraphicsEffectShadow;
    effect->setBlurRadius(10);
    return effect;
}

// The shadow against Qt's drop shadow on one item at a device pixel ratio: each draw renders the
// scene once. With a changed source both effects make their shadow from a new source image each
// draw. At a fractional ratio neither a logical unit nor Qt's source image lies on whole device
// pixels.
void drawShadowed(benchmark::State &state, QSize itemSize, SourceChange change,
    const EffectFactory &makeEffect, qreal ratio)
{
    renderItem(state, itemSize, 48, change, makeEffect, ratio);
}

const QSize kNoiseItems[] = {QSize(1000, 800), QSize(4000, 3000)};

std::string noiseRow(const QSize &item, const char *what)
{
    return "noise/draw" + std::to_string(item.width()) + "x" + std::to_string(item.height()) + "/"
        + what;
}

constexpr int kShadowBlurs[] = {4, 10, 30};
const QSize kShadowItems[] = {QSize(100, 70), QSize(400, 300), QSize(1000, 800), QSize(4000, 3000)};
constexpr qreal kShadowRatios[] = {1, 1.5, 2};

std::string sizeName(const QSize &item)
{
    return std::to_string(item.width()) + "x" + std::to_string(item.height());
}

std::string ratioName(qreal ratio)
{
    char name[32];
    std::snprintf(name, sizeof name, "ratio %g", ratio);
    return name;
}

std::string shadowRow(const char *heap, qreal ratio, int blur, const QSize &item, const char *what)
{
    return std::string(heap) + "shadow/" + ratioName(ratio) + "/blur " + std::to_string(blur) + "/"
        + sizeName(item) + "/" + what;
}

std::string noEffectRow(qreal ratio, const QSize &item)
{
    return "shadow/" + ratioName(ratio) + "/" + sizeName(item) + "/no effect";
}

EffectFactory shadowFactory(int blur, bool ours, bool retained)
{
    return [=]() -> QGraphicsEffect * {
        if (!ours) {
            auto *effect = new QGraphicsDropShadowEffect;
            effect->setBlurRadius(blur);
            return effect;
        }
        auto *effect = new GraphicsEffectShadow;
        effect->setBlurRadius(blur);
        effect->setShadowRetained(retained);
        return effect;
    };
}

// Rows prefixed with heap; every ratio, blur and item size, or only blur 10 on 400 x 300 at
// ratio 1.
void registerShadowComparison(const char *heap, bool everyCase)
{
    for (const qreal ratio : kShadowRatios) {
        // The frame without any effect: what every row below pays besides its effect's own work.
        if (everyCase) {
            for (const QSize &item : kShadowItems) {
                benchmark::RegisterBenchmark(noEffectRow(ratio, item).c_str(), drawShadowed, item,
                    SourceChange::Changed, EffectFactory(), ratio);
                benchmark::RegisterBenchmark(
                    (noEffectRow(ratio, item) + ", source image drawn back").c_str(), drawShadowed,
                    item, SourceChange::Unchanged,
                    EffectFactory([] { return new SourcePixmapOnly; }), ratio);
            }
        }
        for (const int blur : kShadowBlurs) {
            for (const QSize &item : kShadowItems) {
                if (!everyCase && (ratio != 1 || blur != 10 || item != QSize(400, 300)))
                    continue;
                const auto add = [&](const char *what, SourceChange change, bool ours,
                                     bool retained) {
                    benchmark::RegisterBenchmark(shadowRow(heap, ratio, blur, item, what).c_str(),
                        drawShadowed, item, change, shadowFactory(blur, ours, retained), ratio);
                };
                add("qt, changed", SourceChange::Changed, false, false);
                add("ours, changed", SourceChange::Changed, true, false);
                if (!everyCase)
                    continue;
                add("qt, unchanged", SourceChange::Unchanged, false, false);
                add("ours retained, unchanged", SourceChange::Unchanged, true, true);
            }
        }
    }
}

QPainterPath diamond()
{
    QPainterPath path;
    path.addRect(QRectF(50, 50, 300, 200));
    return path;
}

// Keeps every run's time per iteration so that the ratios can be printed from this run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) { }

    std::map<std::string, double> times;
    std::map<std::string, double> medians;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        // With --benchmark_repetitions the median stands for the run; otherwise the one run.
        for (const Run &run : runs) {
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                times[name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatio(const char *what, const std::string &measured, const std::string &baseline)
    {
        const double m = timeOf(measured);
        const double b = timeOf(baseline);
        if (m > 0 && b > 0)
            std::printf("%-58s %6.2fx\n", what, m / b);
    }

    // The ratio of two rows' times per pixel.
    void printPerPixelRatio(const char *what, const std::string &measured, qint64 measuredPixels,
        const std::string &baseline, qint64 baselinePixels)
    {
        const double m = timeOf(measured) / double(measuredPixels);
        const double b = timeOf(baseline) / double(baselinePixels);
        if (m > 0 && b > 0)
            std::printf("%-58s %6.2fx\n", what, m / b);
    }

    // The ratio of what two rows cost beyond a third, the frame without the effect.
    void printRatioBeyond(const char *what, const std::string &measured,
        const std::string &baseline, const std::string &floor)
    {
        const double m = timeOf(measured) - timeOf(floor);
        const double b = timeOf(baseline) - timeOf(floor);
        if (timeOf(floor) > 0 && m > 0 && b > 0)
            std::printf("%-58s %6.2fx\n", what, m / b);
    }

private:
    double timeOf(const std::string &name) const
    {
        const auto median = medians.find(name);
        if (median != medians.end())
            return median->second;
        const auto single = times.find(name);
        return single != times.end() ? single->second : 0.0;
    }
};

void registerAll()
{
    benchmark::RegisterBenchmark(
        "noise/apply/tables", noiseApply, false, QSize(kNoiseSide, kNoiseSide));
    benchmark::RegisterBenchmark(
        "noise/apply/formula", noiseApply, true, QSize(kNoiseSide, kNoiseSide));
    benchmark::RegisterBenchmark("noise/apply/memcpy", imageMemcpy, QSize(kNoiseSide, kNoiseSide));
    // A band of 256 KiB, as the draw adds the noise to its image, one band at a time in the cache.
    const QSize band(1024, 64);
    benchmark::RegisterBenchmark("noise/apply band/tables", noiseApply, false, band);
    benchmark::RegisterBenchmark("noise/apply band/memcpy", imageMemcpy, band);

    const QSize big(kNoiseSide, kNoiseSide);
    benchmark::RegisterBenchmark("noise/draw1024/none", drawItem, big, EffectFactory());
    benchmark::RegisterBenchmark("noise/draw1024/offscreen round trip", drawItem, big,
        EffectFactory([] { return new OffscreenRoundTrip; }));
    benchmark::RegisterBenchmark("noise/draw1024/noise", drawItem, big,
        EffectFactory([] { return new GraphicsEffectGradientNoise; }));

    // The whole draw from a small item to a large one, for its cost per pixel; at 4000 x 3000 the
    // offscreen image is 48 MB.
    for (const QSize &size : kNoiseItems) {
        const std::string row = noiseRow(size, "");
        benchmark::RegisterBenchmark((row + "none").c_str(), drawItem, size, EffectFactory());
        benchmark::RegisterBenchmark((row + "offscreen round trip").c_str(), drawItem, size,
            EffectFactory([] { return new OffscreenRoundTrip; }));
        benchmark::RegisterBenchmark((row + "offscreen round trip, image kept").c_str(), drawItem,
            size, EffectFactory([] { return new KeptOffscreenRoundTrip; }));
        benchmark::RegisterBenchmark((row + "noise").c_str(), drawItem, size,
            EffectFactory([] { return new GraphicsEffectGradientNoise; }));
    }
    const QSize gradientItem(400, 300);
    benchmark::RegisterBenchmark(noiseRow(gradientItem, "gradient item/none").c_str(),
        drawGradientItem, gradientItem, EffectFactory());
    benchmark::RegisterBenchmark(noiseRow(gradientItem, "gradient item/noise").c_str(),
        drawGradientItem, gradientItem,
        EffectFactory([] { return new GraphicsEffectGradientNoise; }));

    const QSize item(400, 300);
    benchmark::RegisterBenchmark("draw400x300/none", drawItem, item, EffectFactory());
    benchmark::RegisterBenchmark(
        "draw400x300/qt drop shadow", drawItem, item, EffectFactory(qtDropShadow));
    benchmark::RegisterBenchmark("draw400x300/shadow", drawItem, item, EffectFactory(shadow));
    benchmark::RegisterBenchmark("draw400x300/background colour", drawItem, item, EffectFactory([] {
        return new GraphicsEffectBackgroundColor(QColor(255, 255, 255, 128));
    }));
    benchmark::RegisterBenchmark("draw400x300/clip", drawItem, item,
        EffectFactory([] { return new GraphicsEffectClip(QRectF(50, 50, 300, 200)); }));
    benchmark::RegisterBenchmark("draw400x300/rotated clip path", drawItem, item, EffectFactory([] {
        return new GraphicsEffectClipPathRotated(30, diamond(), QPointF(200, 150), QTransform());
    }));
    benchmark::RegisterBenchmark("draw400x300/gradient noise", drawItem, item,
        EffectFactory([] { return new GraphicsEffectGradientNoise; }));

    registerShadowComparison("", true);
}

// The same draws of the shadow and Qt's drop shadow on a fixed heap, as in a long-running
// application whose heap is warm: the comparison of their own work, without the allocator's.
constexpr const char *kFixedHeap = "fixed heap/";

} // namespace

int main(int argc, char **argv)
{
    // Every row first runs with glibc's allocator as it comes, adapting its mmap and trim
    // thresholds to the sizes freed so far: that is what an application runs with. Then the
    // shadow's comparison runs again with fixed thresholds (a long-running application with a warm
    // heap), which compares the effects' own work without the allocator's; --default-allocator
    // leaves that second pass out.
    bool fixedHeapPass = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--default-allocator") == 0) {
            fixedHeapPass = false;
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    }
    QApplication app(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
#if defined(__GLIBC__)
    if (fixedHeapPass) {
        // Thresholds once fixed stay fixed, so this pass must come last.
        mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
        benchmark::ClearRegisteredBenchmarks();
        registerShadowComparison(kFixedHeap, false);
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
#endif

    std::printf("\nRatios of this run (time per draw or per pass):\n");
    reporter.printRatio(
        "noise apply, formula / tables (goal >= 5)", "noise/apply/formula", "noise/apply/tables");
    reporter.printRatio("noise apply, tables / memcpy", "noise/apply/tables", "noise/apply/memcpy");
    reporter.printRatio("noise apply on a band in the cache, tables / memcpy",
        "noise/apply band/tables", "noise/apply band/memcpy");
    reporter.printRatio("noise draw 1024x1024 / no effect (goal <= 4)", "noise/draw1024/noise",
        "noise/draw1024/none");
    reporter.printRatio("offscreen round trip 1024x1024 / no effect",
        "noise/draw1024/offscreen round trip", "noise/draw1024/none");
    for (const QSize &size : kNoiseItems) {
        const std::string name = std::to_string(size.width()) + "x" + std::to_string(size.height());
        reporter.printRatio(
            ("noise draw " + name + " / no effect" + (size.width() >= 4000 ? " (goal <= 2)" : ""))
                .c_str(),
            noiseRow(size, "noise"), noiseRow(size, "none"));
        reporter.printRatio(("offscreen round trip " + name + " / no effect").c_str(),
            noiseRow(size, "offscreen round trip"), noiseRow(size, "none"));
        reporter.printRatio(("offscreen round trip, image kept, " + name + " / no effect").c_str(),
            noiseRow(size, "offscreen round trip, image kept"), noiseRow(size, "none"));
    }
    reporter.printPerPixelRatio("noise draw per pixel, 4000x3000 / 1000x800 (goal <= 1.5)",
        noiseRow(kNoiseItems[1], "noise"), qint64(4000) * 3000, noiseRow(kNoiseItems[0], "noise"),
        qint64(1000) * 800);
    reporter.printRatio("noise draw, gradient item 400x300 / no effect (goal <= 1.5)",
        noiseRow(QSize(400, 300), "gradient item/noise"),
        noiseRow(QSize(400, 300), "gradient item/none"));
    for (const char *effect : {"background colour", "clip", "rotated clip path", "gradient noise",
             "shadow", "qt drop shadow"}) {
        const std::string name = std::string("draw400x300/") + effect;
        reporter.printRatio(
            (std::string(effect) + " / no effect").c_str(), name, "draw400x300/none");
    }

    std::printf("\nShadow against Qt's drop shadow, glibc's allocator as it comes:\n");
    for (const qreal ratio : kShadowRatios) {
        for (const int blur : kShadowBlurs) {
            for (const QSize &item : kShadowItems) {
                const std::string cell
                    = ratioName(ratio) + ", blur " + std::to_string(blur) + ", " + sizeName(item);
                reporter.printRatio(("changed source, ours / Qt (goal <= 1.0), " + cell).c_str(),
                    shadowRow("", ratio, blur, item, "ours, changed"),
                    shadowRow("", ratio, blur, item, "qt, changed"));
                reporter.printRatio(("unchanged, Qt / ours retained (goal >= 20), " + cell).c_str(),
                    shadowRow("", ratio, blur, item, "qt, unchanged"),
                    shadowRow("", ratio, blur, item, "ours retained, unchanged"));
                reporter.printRatioBeyond(
                    ("  each beyond the frame without an effect, " + cell).c_str(),
                    shadowRow("", ratio, blur, item, "qt, unchanged"),
                    shadowRow("", ratio, blur, item, "ours retained, unchanged"),
                    noEffectRow(ratio, item));
            }
        }
        for (const int blur : kShadowBlurs) {
            reporter.printPerPixelRatio(
                ("ours, changed, per pixel, 4000x3000 / 1000x800 (goal <= 1.5), " + ratioName(ratio)
                    + ", blur " + std::to_string(blur))
                    .c_str(),
                shadowRow("", ratio, blur, QSize(4000, 3000), "ours, changed"), qint64(4000) * 3000,
                shadowRow("", ratio, blur, QSize(1000, 800), "ours, changed"), qint64(1000) * 800);
        }
    }
    reporter.printRatio("fixed heap: changed source, ours / Qt, blur 10, 400x300",
        shadowRow(kFixedHeap, 1, 10, QSize(400, 300), "ours, changed"),
        shadowRow(kFixedHeap, 1, 10, QSize(400, 300), "qt, changed"));
    benchmark::Shutdown();
    return 0;
}

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// A drawer driven through arbitrary sequences of policies, areas (some resized beyond the image
// limit, where the bound image stands in), transforms, invalidations, timer expiries, throwing
// draw functions, released images, image and rebuild budgets, rebuilds on worker threads, and
// paints onto five small images (five views, one more than a drawer keeps). Beyond the
// sanitizers' checks it asserts what
// must hold after every paint, normal or not: the context holds the host's painter again and the
// host painter's transform is the one it had before. Where a paint's result can be read back (an
// unrotated host, an area of the short list), it shows the content as it is since the latest
// invalidation, whichever view drew the image (with rebuilds on a worker, which show the previous
// image until the new one is in, nothing is read back). At the end, repainting every view while
// the deferral timer expires and the workers finish settles: the timer stops, and with no more
// views than the drawer keeps, a further round of paints draws nothing.
#include "fuzzinput.h"

#include <easel/cacheddrawer.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct DrawFailure
{
};

// Read by draw functions on worker threads too.
struct Scenario
{
    std::atomic<int> throwCountdown {-1}; // throw at this call of the draw function; -1 never
    std::atomic<int> version {0}; // the content; it changes only together with an invalidation
    std::atomic<int> draws {0};

    // Opaque and distinct for the first 256 versions; no blend of the black pen over any of
    // them has their blue.
    QRgb colour() const { return qRgb((version * 37) & 0xff, (version * 91) & 0xff, 200); }
    static bool isFill(QRgb pixel) { return qAlpha(pixel) == 255 && qBlue(pixel) == 200; }

    DrawFunction function()
    {
        return [this](DrawContext *context) {
            ++draws;
            int countdown = throwCountdown.load();
            while (countdown >= 0
                && !throwCountdown.compare_exchange_weak(countdown, countdown - 1)) { }
            if (countdown == 0)
                throw DrawFailure();
            QPainter *painter = context->painter;
            if (!painter || !painter->isActive())
                return;
            const QRectF area(0, 0, context->rect.width(), context->rect.height());
            painter->fillRect(area, QColor::fromRgb(colour()));
            // An area narrower than the ellipse's margins gets its fill only: stroking a thin
            // area thousands of units long costs more than all the rest of a run.
            if (!(area.width() > 4))
                return;
            painter->setPen(QPen(Qt::black, 1.5));
            painter->drawEllipse(area.adjusted(2, 2, -2, -2));
            painter->drawLine(QPointF(0, 0), area.bottomRight());
        };
    }
};

// A short list of areas worth mixing, or any values at all; \a readable tells whether a paint of
// the area can be read back at the point that readBackPoint() gives. The two thin areas differ
// only in size and, at a zoom of 2, are beyond the image limit: the bound image stands in while
// the area is resized.
QRectF area(FuzzInput &input, bool *readable)
{
    static const QRectF areas[] = {QRectF(0, 0, 40, 30), QRectF(0, 0, 41, 30), QRectF(5, 5, 10, 10),
        QRectF(0, 0, 0, 10), QRectF(0, 0, -20, 8), QRectF(0, 0, 1, 1), QRectF(0, 0, 2, 16400),
        QRectF(0, 0, 2, 16500)};
    const uint8_t selector = input.read<uint8_t>();
    *readable = false;
    if (selector & 0x80)
        return input.rect();
    const QRectF chosen = areas[selector % (sizeof(areas) / sizeof(areas[0]))];
    *readable = chosen.width() >= 10 && chosen.height() >= 10;
    return chosen;
}

// A device pixel in the area's top-right corner, away from the ellipse and the diagonal that the
// draw function draws over its fill, in the area's own coordinates and in every image of it.
QPoint readBackPoint(const QRectF &area)
{
    return QPoint(int(area.width() * 0.9), int(area.height() * 0.1));
}

// A short list of context transforms, or any; \a scaleOnly tells whether it is a plain zoom.
QTransform transform(FuzzInput &input, bool *scaleOnly = nullptr)
{
    const int choice = input.read<uint8_t>() % 4;
    if (scaleOnly)
        *scaleOnly = choice < 2;
    switch (choice) {
    case 0:
        return QTransform();
    case 1:
        return QTransform::fromScale(2, 2);
    case 2:
        return QTransform::fromScale(1.5, 0.75) * QTransform().rotate(30);
    default:
        return input.transform();
    }
}

// The views a drawer keeps images for, as its header documents.
constexpr int keptViews = 4;

bool isCaching(CacheType type)
{
    return type == ImmediateCache || type == StaticCache || type == AdaptiveCache
        || type == DeferredCache;
}

// Entry by entry and bit for bit: a transform holding NaN never equals itself under
// QTransform's comparison, yet a restored transform must be exactly the one kept.
bool sameTransform(const QTransform &a, const QTransform &b)
{
    const double first[]
        = {a.m11(), a.m12(), a.m13(), a.m21(), a.m22(), a.m23(), a.m31(), a.m32(), a.m33()};
    const double second[]
        = {b.m11(), b.m12(), b.m13(), b.m21(), b.m22(), b.m23(), b.m31(), b.m32(), b.m33()};
    return std::memcmp(first, second, sizeof first) == 0;
}

// Lets a pending deferral expire now instead of in 200 ms.
void expireTimer(CachedDrawer &drawer)
{
    QTimer *timer = drawer.findChild<QTimer *>();
    if (!timer || !timer->isActive())
        return;
    timer->start(0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    timer->setInterval(200);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    Scenario scenario;
    auto drawer = std::make_unique<CachedDrawer>(scenario.function());

    // Five views: the drawer keeps images per view size for four, and a budget may release them.
    constexpr int viewCount = 5;
    QImage targets[viewCount];
    QPainter hosts[viewCount];
    for (int i = 0; i < viewCount; ++i) {
        targets[i] = QImage(96 - 4 * i, 72 - 2 * i, QImage::Format_ARGB32_Premultiplied);
        targets[i].fill(Qt::transparent);
        hosts[i].begin(&targets[i]);
    }
    // What each view painted last, repainted at the end.
    struct LastPaint
    {
        bool painted = false;
        QRectF rect;
        QTransform toDevice;
    } last[viewCount];
    int current = 0;

    const auto paint = [&](int view, const QRectF &rect, const QTransform &toDevice) {
        QPainter &host = hosts[view];
        const QTransform before = host.transform();
        DrawContext context(&host, rect, toDevice);
        bool threw = false;
        try {
            drawer->paint(&context);
        } catch (const DrawFailure &) {
            threw = true;
        }
        check(context.painter == &host);
        check(sameTransform(host.transform(), before));
        last[view] = {true, rect, toDevice};
        return !threw;
    };

    for (int step = 0; step < 64 && !input.empty(); ++step) {
        QPainter &host = hosts[current];
        switch (input.read<uint8_t>() % 10) {
        case 0:
            drawer->setCacheType(CacheType(input.read<uint8_t>() % 6));
            break;
        case 1:
            ++scenario.version;
            drawer->invalidate();
            break;
        case 2:
            expireTimer(*drawer);
            break;
        case 3:
            scenario.throwCountdown = input.read<uint8_t>() % 3;
            break;
        case 4:
            host.setTransform(transform(input));
            break;
        case 5:
            // A new drawer draws the content as it is from its first paint.
            if (input.flag()) {
                drawer = std::make_unique<CachedDrawer>(scenario.function());
            } else {
                // No event loop runs here, so deferred deletions are delivered by hand; a
                // drawer left pending would outlive this run and the scenario it draws with.
                const QPointer<CachedDrawer> doomed = drawer.release();
                doomed->deleteLater();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                check(doomed.isNull());
                drawer = std::make_unique<CachedDrawer>(scenario.function());
            }
            for (LastPaint &view : last)
                view.painted = false;
            break;
        case 6:
            current = input.read<uint8_t>() % viewCount;
            break;
        case 7:
            switch (input.read<uint8_t>() % 4) {
            case 0:
                drawer->releaseImages();
                break;
            case 1:
                CachedDrawer::setImageBudget(input.read<uint8_t>() * 4096);
                break;
            case 2:
                CachedDrawer::setRebuildBudget(input.read<uint8_t>() % 3);
                break;
            default:
                drawer->setBackgroundRebuild(input.flag());
                break;
            }
            break;
        default: {
            bool readable = false;
            bool scaleOnly = false;
            const QRectF rect = area(input, &readable);
            const QTransform toDevice = transform(input, &scaleOnly);
            const QPoint point = readable ? readBackPoint(rect) : QPoint();
            // Painted over, so that what is read back is this paint's.
            if (readable)
                targets[current].setPixel(point, 0);
            const bool completed = paint(current, rect, toDevice);
            const CacheType policy = drawer->cacheType();
            if (completed && readable && scaleOnly && host.transform().isIdentity()
                && !drawer->backgroundRebuild() && policy != StaticCache
                && (policy == NoCache || isCaching(policy))) {
                // A deferred paint, or one whose rebuild the frame's budget put off, may stretch
                // the image of another area, or show nothing while no image could be made
                // (beyond the size limit), until it rebuilds; but where it shows an opaque
                // fill, that is the content as it is now.
                const QRgb shown = targets[current].pixel(point);
                if (policy == DeferredCache || CachedDrawer::rebuildBudget() > 0)
                    check(!Scenario::isFill(shown) || shown == scenario.colour());
                else
                    check(shown == scenario.colour());
            }
            break;
        }
        }
    }

    // Idle from here: the timer's repaints settle, and then nothing changes any more.
    scenario.throwCountdown = -1;
    int views = 0;
    for (const LastPaint &view : last)
        views += view.painted ? 1 : 0;
    // A worker rebuilds one size at a time, each begun at a paint; a frame's budget may put
    // rebuilds off to the next round.
    const bool spread = drawer->backgroundRebuild() || CachedDrawer::rebuildBudget() > 0;
    const int rounds = spread ? 4 + 2 * viewCount : 4;
    for (int round = 0; round < rounds; ++round) {
        expireTimer(*drawer);
        for (int view = 0; view < viewCount; ++view) {
            if (last[view].painted)
                paint(view, last[view].rect, last[view].toDevice);
        }
        // Lets the workers finish and the frame end: images come in, put-off drawers ask.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    QTimer *timer = drawer->findChild<QTimer *>();
    check(!timer->isActive());
    if (views <= keptViews && isCaching(drawer->cacheType())) {
        const int before = scenario.draws;
        for (int view = 0; view < viewCount; ++view) {
            if (last[view].painted)
                paint(view, last[view].rect, last[view].toDevice);
        }
        check(scenario.draws == before);
    }
    CachedDrawer::setImageBudget(0);
    CachedDrawer::setRebuildBudget(0);
    return 0;
}

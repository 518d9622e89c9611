// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// A drawer driven through arbitrary sequences of policies, areas, transforms, invalidations,
// timer expiries, throwing draw functions, released images and budgets, and paints onto two small
// images (two views). Beyond the sanitizers'
// checks it asserts what must hold after every paint, normal or not: the context holds the
// host's painter again and the host painter's transform is the one it had before.
#include "fuzzinput.h"

#include <easel/cacheddrawer.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct DrawFailure
{
};

struct Scenario
{
    int throwCountdown = -1; // throw at this call of the draw function; -1 never
    int colourSeed = 0;

    DrawFunction function()
    {
        return [this](DrawContext *context) {
            if (throwCountdown == 0) {
                throwCountdown = -1;
                throw DrawFailure();
            }
            if (throwCountdown > 0)
                --throwCountdown;
            QPainter *painter = context->painter;
            if (!painter || !painter->isActive())
                return;
            const QRectF area(0, 0, context->rect.width(), context->rect.height());
            painter->fillRect(area, QColor::fromHsv((colourSeed * 37) % 360, 200, 200, 180));
            painter->setPen(QPen(Qt::black, 1.5));
            painter->drawEllipse(area.adjusted(2, 2, -2, -2));
            painter->drawLine(QPointF(0, 0), area.bottomRight());
        };
    }
};

// A short list of areas and scales worth mixing, or any values at all.
QRectF area(FuzzInput &input)
{
    static const QRectF areas[] = {QRectF(0, 0, 40, 30), QRectF(0, 0, 41, 30), QRectF(5, 5, 10, 10),
        QRectF(0, 0, 0, 10), QRectF(0, 0, -20, 8), QRectF(0, 0, 1, 1)};
    const uint8_t selector = input.read<uint8_t>();
    if (selector & 0x80)
        return input.rect();
    return areas[selector % (sizeof(areas) / sizeof(areas[0]))];
}

QTransform transform(FuzzInput &input)
{
    switch (input.read<uint8_t>() % 4) {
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

    // Two views: the drawer keeps images per view size, and a budget may release them.
    QImage targets[2] = {QImage(64, 64, QImage::Format_ARGB32_Premultiplied),
        QImage(48, 32, QImage::Format_ARGB32_Premultiplied)};
    targets[0].fill(Qt::transparent);
    targets[1].fill(Qt::transparent);
    QPainter hosts[2] = {QPainter(&targets[0]), QPainter(&targets[1])};
    int current = 0;

    for (int step = 0; step < 64 && !input.empty(); ++step) {
        QPainter &host = hosts[current];
        switch (input.read<uint8_t>() % 10) {
        case 0:
            drawer->setCacheType(CacheType(input.read<uint8_t>() % 6));
            break;
        case 1:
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
            break;
        case 6:
            current = 1 - current;
            break;
        case 7:
            if (input.flag())
                drawer->releaseImages();
            else
                CachedDrawer::setImageBudget(input.read<uint8_t>() * 4096);
            break;
        default: {
            ++scenario.colourSeed;
            const QRectF rect = area(input);
            const QTransform toDevice = transform(input);
            const QTransform before = host.transform();
            DrawContext context(&host, rect, toDevice);
            try {
                drawer->paint(&context);
            } catch (const DrawFailure &) { }
            check(context.painter == &host);
            check(sameTransform(host.transform(), before));
            break;
        }
        }
    }
    CachedDrawer::setImageBudget(0);
    return 0;
}

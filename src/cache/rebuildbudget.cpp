// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "rebuildbudget_p.h"

#include <easel/cacheddrawer.h>

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <limits>
#include <vector>

namespace Easel {

namespace {

std::atomic<int> budgetMilliseconds {0};

// Touched only on the application's thread.
struct Frame
{
    bool open = false;
    qint64 spent = 0;
    std::vector<QPointer<CachedDrawer>> putOff;
};

Frame &frame()
{
    static Frame instance;
    return instance;
}

bool onApplicationThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && application->thread() == QThread::currentThread();
}

void endFrame()
{
    Frame &current = frame();
    current.open = false;
    current.spent = 0;
    // A slot may paint, or delete drawers, so the list is taken first.
    const std::vector<QPointer<CachedDrawer>> putOff = std::move(current.putOff);
    current.putOff.clear();
    for (const QPointer<CachedDrawer> &drawer : putOff) {
        if (drawer)
            Q_EMIT drawer->paintNeeded();
    }
}

void openFrame()
{
    Frame &current = frame();
    if (current.open)
        return;
    current.open = true;
    // Posted: it runs once the event loop has delivered the paint in progress.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &endFrame, Qt::QueuedConnection);
}

} // namespace

void RebuildBudget::setMilliseconds(int milliseconds)
{
    budgetMilliseconds.store(qMax(0, milliseconds), std::memory_order_relaxed);
}

int RebuildBudget::milliseconds()
{
    return budgetMilliseconds.load(std::memory_order_relaxed);
}

bool RebuildBudget::isOn()
{
    return milliseconds() > 0 && onApplicationThread();
}

bool RebuildBudget::allows(qint64 expectedNanoseconds)
{
    if (!isOn())
        return true;
    const Frame &current = frame();
    if (!current.open || current.spent == 0)
        return true;
    const qint64 budget = qint64(milliseconds()) * 1000000;
    const qint64 left = budget - current.spent;
    return left > 0 && qMax<qint64>(0, expectedNanoseconds) <= left;
}

void RebuildBudget::spend(qint64 nanoseconds)
{
    if (!isOn())
        return;
    openFrame();
    Frame &current = frame();
    // A frame that spent anything refuses further costly rebuilds, even a 0 ns clock reading.
    const qint64 spent = qMax<qint64>(1, nanoseconds);
    current.spent = spent > std::numeric_limits<qint64>::max() - current.spent
        ? std::numeric_limits<qint64>::max()
        : current.spent + spent;
}

void RebuildBudget::putOff(CachedDrawer *drawer)
{
    if (!isOn())
        return;
    openFrame();
    std::vector<QPointer<CachedDrawer>> &putOff = frame().putOff;
    for (const QPointer<CachedDrawer> &known : putOff) {
        if (known == drawer)
            return;
    }
    putOff.emplace_back(drawer);
}

} // namespace Easel

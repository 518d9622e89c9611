// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "workerrebuild_p.h"

#include "imagedrawing_p.h"

#include <QRectF>
#include <QRunnable>
#include <QThreadPool>
#include <QTransform>

namespace Easel {

namespace {

class RebuildRunnable : public QRunnable
{
public:
    explicit RebuildRunnable(std::function<void()> work) : m_work(std::move(work)) { }
    void run() override { m_work(); }

private:
    std::function<void()> m_work;
};

} // namespace

std::shared_ptr<WorkerRebuild> WorkerRebuild::start(
    Request request, QObject *owner, std::function<void()> completion)
{
    std::shared_ptr<WorkerRebuild> rebuild(new WorkerRebuild(std::move(request)));
    rebuild->m_owner = owner;
    rebuild->m_completion = std::move(completion);
    // The pool owns the runnable and deletes it after it ran; the runnable keeps the rebuild
    // alive meanwhile, so a cancelled drawer leaves nothing dangling.
    QThreadPool::globalInstance()->start(new RebuildRunnable([rebuild] { run(rebuild); }));
    return rebuild;
}

void WorkerRebuild::run(const std::shared_ptr<WorkerRebuild> &rebuild)
{
    {
        const std::lock_guard<std::mutex> lock(rebuild->m_mutex);
        if (rebuild->m_state == State::Cancelled)
            return;
        rebuild->m_state = State::Running;
        rebuild->m_worker = std::this_thread::get_id();
    }
    rebuild->draw();
    const std::lock_guard<std::mutex> lock(rebuild->m_mutex);
    rebuild->m_state = State::Finished;
    rebuild->m_finished.notify_all();
    // Posted under the lock: cancel() takes it before the owner goes, and a completion posted
    // before is dropped with the owner's pending events.
    if (rebuild->m_owner)
        QMetaObject::invokeMethod(rebuild->m_owner, rebuild->m_completion, Qt::QueuedConnection);
}

void WorkerRebuild::draw()
{
    const QRectF area(QPointF(0, 0), m_request.areaSize);
    const QTransform toCache
        = QTransform::fromScale(m_request.scale.width(), m_request.scale.height());
    // The widget and style option of a paint belong to its thread and its moment.
    DrawContextText context(nullptr, area, toCache, nullptr, nullptr);
    try {
        drawOnImage(
            m_request.drawFunction, context, m_cached.prepare(m_request.size), toCache, nullptr);
        m_cached.finish(m_request.generation);
        if (m_cached.image().isNull()) {
            drawOnImage(m_request.drawFunction, context, m_bound.prepare(m_request.boundSize),
                QTransform(), nullptr);
            m_bound.finish(m_request.generation);
        }
    } catch (...) {
        // Nobody on this thread could handle it: the images count as missing.
        m_cached.release();
        m_bound.release();
    }
}

void WorkerRebuild::cancel()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_owner = nullptr;
    if (m_state == State::Queued) {
        m_state = State::Cancelled;
        return;
    }
    // A draw function that deletes its own drawer on the worker would wait for itself.
    if (m_state == State::Running && m_worker != std::this_thread::get_id())
        m_finished.wait(lock, [this] { return m_state == State::Finished; });
}

} // namespace Easel

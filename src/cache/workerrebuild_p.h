// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_CACHE_WORKERREBUILD_P_H
#define EASEL_CACHE_WORKERREBUILD_P_H

#include "imageslot_p.h"

#include <easel/cacheddrawer.h>

#include <QPointer>
#include <QSize>
#include <QSizeF>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Easel {

/*
 * One rebuild of a drawer's cached image on a thread of the global QThreadPool.
 *
 * The rebuild draws with its own copy of the draw function into images of its own, so nothing
 * of the drawer is touched off its thread; once it has finished, the completion runs on the
 * drawer's thread, through its event loop, unless the drawer is gone. cancel() makes sure that
 * the draw function does not run after it returns: a rebuild still queued never starts, one
 * that runs is waited for.
 */
class WorkerRebuild
{
public:
    struct Request
    {
        DrawFunction drawFunction;
        QSizeF areaSize; // logical
        QSizeF scale; // logical to cache pixels
        QSize size; // the cached image, in pixels
        QSize boundSize; // drawn too where the cached image cannot be made
        quint64 generation = 0;
    };

    /*
     * Queues the rebuild; \a completion runs on \a owner's thread once it has finished, unless
     * \a owner is destroyed or cancel() is called first.
     */
    static std::shared_ptr<WorkerRebuild> start(
        Request request, QObject *owner, std::function<void()> completion);

    WorkerRebuild(const WorkerRebuild &) = delete;
    WorkerRebuild &operator=(const WorkerRebuild &) = delete;

    void cancel();

    const Request &request() const { return m_request; }
    // Read after the completion: the images drawn, built unless the draw function threw.
    ImageSlot &cached() { return m_cached; }
    ImageSlot &bound() { return m_bound; }

private:
    enum class State
    {
        Queued,
        Running,
        Finished,
        Cancelled
    };

    explicit WorkerRebuild(Request request) : m_request(std::move(request)) { }
    static void run(const std::shared_ptr<WorkerRebuild> &rebuild);
    void draw();

    const Request m_request;
    ImageSlot m_cached;
    ImageSlot m_bound;

    std::mutex m_mutex;
    std::condition_variable m_finished;
    State m_state = State::Queued;
    std::thread::id m_worker;
    QObject *m_owner = nullptr;
    std::function<void()> m_completion;
};

} // namespace Easel

#endif // EASEL_CACHE_WORKERREBUILD_P_H

#include "geometry/ParallelJobs.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// Its own pool: the global one runs long jobs that a union must not wait behind.
QThreadPool& geometryPool() {
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool; // left to the process: its threads may outlive statics
        const int threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)) - 1;
        made->setMaxThreadCount(std::max(threads, 1));
        made->setExpiryTimeout(2000);
        return made;
    }();
    return *pool;
}

// Shared with helpers that may start after the caller has returned: they then
// find nothing left to claim and never touch the task.
struct Batch {
    Batch(std::size_t count, const std::function<void(std::size_t)>& task)
        : count(count)
        , task(&task)
        , left(count) {}

    void work() {
        for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            (*task)(i);
            if (left.fetch_sub(1, std::memory_order_acq_rel) == 1)
                left.notify_all();
        }
    }

    const std::size_t count;
    const std::function<void(std::size_t)>* task;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> left;
};

} // namespace

void runInParallel(std::size_t count, const std::function<void(std::size_t)>& task) {
    if (count == 0)
        return;
    if (count == 1) {
        task(0);
        return;
    }
    auto batch = std::make_shared<Batch>(count, task);
    QThreadPool& pool = geometryPool();
    const std::size_t helpers =
        std::min<std::size_t>(count - 1, std::size_t(pool.maxThreadCount()));
    for (std::size_t i = 0; i < helpers; ++i)
        pool.start([batch] { batch->work(); });
    batch->work();
    // The helpers still at work mostly finish within a task's time: going to
    // sleep until they do would, on a busy machine, then wait for a free
    // processor too. Only a long wait sleeps.
    const auto spinUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
    for (std::size_t left; (left = batch->left.load(std::memory_order_acquire)) != 0;) {
        if (std::chrono::steady_clock::now() < spinUntil)
            std::this_thread::yield();
        else
            batch->left.wait(left, std::memory_order_acquire);
    }
}

void releaseInPool(std::shared_ptr<void> garbage) {
    if (garbage.use_count() != 1)
        return; // someone else still holds it
    geometryPool().start([held = std::move(garbage)]() mutable { held.reset(); });
}

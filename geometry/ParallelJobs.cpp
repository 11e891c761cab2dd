#include "geometry/ParallelJobs.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Shared with helpers that may take it after the caller has returned: they
// then find nothing left to claim and never touch the task.
struct Batch {
    Batch(std::size_t count, const std::function<void(std::size_t)>& task)
        : count(count)
        , task(&task)
        , left(count) {}

    // Tasks are claimed one by one in index order: a task may wait on lower
    // ones, which are then all taken by threads at work. A thread counts what
    // it did once it finds nothing more to claim.
    void work() {
        std::size_t done = 0;
        for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            (*task)(i);
            ++done;
        }
        if (done && left.fetch_sub(done, std::memory_order_acq_rel) == done) {
            const std::lock_guard lock(mutex);
            finished.notify_all();
        }
    }

    // Sleeps until every claimed task has returned.
    void waitUntilDone() {
        std::unique_lock lock(mutex);
        finished.wait(lock, [this] { return left.load(std::memory_order_acquire) == 0; });
    }

    bool claimable() const { return next.load(std::memory_order_relaxed) < count; }

    const std::size_t count;
    const std::function<void(std::size_t)>* task;
    // Apart, as every thread writes each of them.
    alignas(64) std::atomic<std::size_t> next{0};
    alignas(64) std::atomic<std::size_t> left;
    std::mutex mutex;
    std::condition_variable finished;
};

// Its own threads: the global pool runs long jobs that a union must not wait
// behind. A thread out of work sleeps on a condition until something is
// shared: a spinning one would take a processor from the caller on a busy
// machine and burn it for nothing on an idle one.
class Pool {
public:
    static Pool& instance() {
        static Pool* pool = new Pool; // left to the process: its threads outlive statics
        return *pool;
    }

    void share(std::shared_ptr<Batch> batch) {
        const std::size_t helpers = batch->count - 1;
        {
            const std::lock_guard lock(m_mutex);
            m_batches.push_back(std::move(batch));
        }
        wake(helpers);
    }

    std::size_t helpers() const { return m_helpers; }

    void release(std::shared_ptr<void> garbage) {
        {
            const std::lock_guard lock(m_mutex);
            m_garbage.push_back(std::move(garbage));
        }
        wake(1);
    }

private:
    Pool() {
        const unsigned helpers = std::clamp(std::thread::hardware_concurrency(), 2u, 8u) - 1;
        try {
            for (unsigned i = 0; i < helpers; ++i) {
                std::thread([this] { run(); }).detach();
                ++m_helpers;
            }
        } catch (const std::system_error&) {
            // fewer helpers: a caller always works through its own batch
        }
    }

    // Each sleeping thread woken costs the caller a little: no more than the work wants.
    void wake(std::size_t wanted) {
        if (wanted >= m_helpers) {
            m_posted.notify_all();
            return;
        }
        for (std::size_t i = 0; i < wanted; ++i)
            m_posted.notify_one();
    }

    bool hasWork() {
        while (!m_batches.empty() && !m_batches.front()->claimable())
            m_batches.pop_front();
        return !m_batches.empty() || !m_garbage.empty();
    }

    [[noreturn]] void run() {
        for (;;) {
            std::shared_ptr<Batch> batch;
            std::shared_ptr<void> garbage;
            {
                std::unique_lock lock(m_mutex);
                m_posted.wait(lock, [this] { return hasWork(); });
                if (!m_batches.empty()) {
                    batch = m_batches.front();
                } else {
                    garbage = std::move(m_garbage.front());
                    m_garbage.pop_front();
                }
            }
            if (batch)
                batch->work();
            // the garbage is freed as it leaves this scope
        }
    }

    std::size_t m_helpers = 0;
    std::mutex m_mutex;
    // Signalled when a batch or garbage is shared; threads with nothing to do sleep on it.
    std::condition_variable m_posted;
    std::deque<std::shared_ptr<Batch>> m_batches;
    std::deque<std::shared_ptr<void>> m_garbage;
};

} // namespace

std::size_t allowedProcessors() {
    std::size_t processors = std::thread::hardware_concurrency();
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0)
        processors = std::size_t(CPU_COUNT(&allowed));
    return std::max<std::size_t>(processors, 1);
}

std::size_t parallelWorkers() {
    return std::min<std::size_t>(allowedProcessors(), Pool::instance().helpers() + 1);
}

void runInParallel(std::size_t count, const std::function<void(std::size_t)>& task) {
    if (count == 0)
        return;
    if (count == 1 || parallelWorkers() == 1) {
        // Helpers on the caller's one processor would only take turns with it.
        for (std::size_t i = 0; i < count; ++i)
            task(i);
        return;
    }
    auto batch = std::make_shared<Batch>(count, task);
    Pool::instance().share(batch);
    batch->work();
    batch->waitUntilDone();
}

void releaseInPool(std::shared_ptr<void> garbage) {
    if (garbage.use_count() != 1)
        return; // someone else still holds it
    Pool::instance().release(std::move(garbage));
}

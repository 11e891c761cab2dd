#include "geometry/ParallelJobs.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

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
        if (done && left.fetch_sub(done, std::memory_order_acq_rel) == done)
            left.notify_all();
    }

    bool claimable() const { return next.load(std::memory_order_relaxed) < count; }

    const std::size_t count;
    const std::function<void(std::size_t)>* task;
    // Apart, as every thread writes each of them.
    alignas(64) std::atomic<std::size_t> next{0};
    alignas(64) std::atomic<std::size_t> left;
};

// Its own threads: the global pool runs long jobs that a union must not wait
// behind. A thread out of work watches for the next batch for a moment before
// it sleeps: a union starts several in a row, and waking sleeping threads one
// by one cost the caller more than many of their tasks take.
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
            for (unsigned i = 0; i < helpers; ++i)
                std::thread([this] { run(); }).detach();
        } catch (const std::system_error&) {
            // fewer helpers: a caller always works through its own batch
        }
    }

    // Each sleeping thread woken costs the caller a little: no more than the work wants.
    void wake(std::size_t wanted) {
        m_posted.fetch_add(1);
        const auto sleeping = std::size_t(std::max(m_sleeping.load(), 0));
        if (sleeping == 0)
            return;
        if (wanted >= sleeping) {
            m_posted.notify_all();
            return;
        }
        for (std::size_t i = 0; i < wanted; ++i)
            m_posted.notify_one();
    }

    // One batch's share of work or one piece of garbage; false when there is none.
    bool workOnce() {
        std::shared_ptr<Batch> batch;
        std::shared_ptr<void> garbage;
        {
            const std::lock_guard lock(m_mutex);
            while (!m_batches.empty() && !m_batches.front()->claimable())
                m_batches.pop_front();
            if (!m_batches.empty()) {
                batch = m_batches.front();
            } else if (!m_garbage.empty()) {
                garbage = std::move(m_garbage.front());
                m_garbage.pop_front();
            } else {
                return false;
            }
        }
        if (batch)
            batch->work();
        return true; // the garbage is freed as it leaves this scope
    }

    [[noreturn]] void run() {
        constexpr auto watch = std::chrono::microseconds(100);
        for (;;) {
            const std::uint32_t seen = m_posted.load();
            if (workOnce())
                continue;
            const auto until = std::chrono::steady_clock::now() + watch;
            while (m_posted.load(std::memory_order_relaxed) == seen &&
                   std::chrono::steady_clock::now() < until)
                for (int i = 0; i < 32; ++i)
                    pause();
            ++m_sleeping;
            m_posted.wait(seen);
            --m_sleeping;
        }
    }

    std::mutex m_mutex;
    std::deque<std::shared_ptr<Batch>> m_batches;
    std::deque<std::shared_ptr<void>> m_garbage;
    // Counts what was shared; a thread with nothing to do sleeps on it.
    std::atomic<std::uint32_t> m_posted{0};
    std::atomic<int> m_sleeping{0};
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
    Pool::instance().share(batch);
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
    Pool::instance().release(std::move(garbage));
}

#include "project/KeptThread.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

struct KeptThread::Done {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;

    void signal() {
        const std::lock_guard lock(mutex);
        done = true;
        changed.notify_all();
    }
};

namespace {

using Done = KeptThread::Done;

// Room for a read's inflating and frame workers, and for a second read
// beside it (a library preview while a project opens).
constexpr int kMostThreads = 10;
// An idle thread ends after this long: kept for reads that follow one
// another, not for the program's whole run.
constexpr auto kIdleEnd = std::chrono::seconds(30);

// Its own threads, never spinning: one with no job sleeps on a condition
// until a job comes or its idle time is up. Left to the process, as a
// thread may still be ending when the statics go.
class Threads {
public:
    static Threads& instance() {
        static Threads* threads = [] {
            auto* made = new Threads;
            // A child forked from a process with kept threads has none of
            // them: it starts with none rather than hand jobs to threads it
            // lacks. The lock is held across the fork, so that the child's
            // copy is never caught half-changed.
            pthread_atfork([] { instance().m_mutex.lock(); }, [] { instance().m_mutex.unlock(); },
                           [] { instance().forget(); });
            return made;
        }();
        return *threads;
    }

    bool start(std::function<void()> work, std::shared_ptr<Done> done) {
        const std::lock_guard lock(m_mutex);
        // A job waits only for a thread that is free to take it.
        if (m_idle + m_starting <= int(m_jobs.size())) {
            if (m_threads >= kMostThreads)
                return false;
            try {
                std::thread([this] { run(); }).detach();
            } catch (const std::system_error&) {
                return false;
            }
            ++m_threads;
            ++m_starting;
        }
        m_jobs.push_back({std::move(work), std::move(done)});
        m_posted.notify_one();
        return true;
    }

private:
    // In a forked child, under the lock the fork was made with.
    void forget() {
        m_jobs.clear();
        m_threads = 0;
        m_idle = 0;
        m_starting = 0;
        m_mutex.unlock();
    }

    struct Job {
        std::function<void()> work;
        std::shared_ptr<Done> done;
    };

    void run() {
        std::unique_lock lock(m_mutex);
        --m_starting;
        std::shared_ptr<Done> finished;
        for (;;) {
            ++m_idle;
            // Said once the thread counts as free, so that the job's owner
            // starting the next job finds it rather than making another.
            if (finished)
                std::exchange(finished, nullptr)->signal();
            const bool posted =
                m_posted.wait_for(lock, kIdleEnd, [this] { return !m_jobs.empty(); });
            --m_idle;
            if (!posted) {
                --m_threads;
                return;
            }
            Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            job.work();
            job.work = nullptr; // what it holds goes before its owner goes on
            finished = std::move(job.done);
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_posted; // a job waits
    std::deque<Job> m_jobs;
    int m_threads = 0;
    int m_idle = 0;     // waiting for a job
    int m_starting = 0; // made, not yet waiting
};

} // namespace

KeptThread::~KeptThread() {
    join();
}

bool KeptThread::start(std::function<void()> job) {
    join();
    auto done = std::make_shared<Done>();
    if (!Threads::instance().start(std::move(job), done))
        return false;
    m_done = std::move(done);
    return true;
}

void KeptThread::join() {
    if (!m_done)
        return;
    {
        std::unique_lock lock(m_done->mutex);
        m_done->changed.wait(lock, [this] { return m_done->done; });
    }
    m_done.reset();
}

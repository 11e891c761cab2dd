/*
 * Runs driver calls one by one on a thread started on demand and hands their results back through
 * the Qt event loop. The mutex guards the task list and the running and quit flags. The names, the
 * pending count and the generation are used without it, so they belong to the queue's own thread.
 */
#include "devices/DslrCallQueue.h"

DslrCallQueue::DslrCallQueue(QObject* parent)
    : QObject(parent) {}

DslrCallQueue::~DslrCallQueue() {
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_ready.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void DslrCallQueue::post(const QString& name, std::function<void()> work) {
    // call() keeps the result in a variable, which void cannot fill, so a dummy 0 is returned and
    // ignored.
    call(
        name,
        [work = std::move(work)] {
            work();
            return 0;
        },
        [](int) {});
}

// Covers the work only: the result callbacks are queued events and may still be pending
// afterwards.
void DslrCallQueue::waitUntilRun() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_tasks.empty() && !m_running; });
}

void DslrCallQueue::enqueue(std::function<void()> task) {
    {
        const std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        // The thread starts with the first call: most runs never use a camera.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { work(); });
    }
    m_ready.notify_one();
}

void DslrCallQueue::started(const QString& name) {
    if (name.isEmpty())
        return;
    m_names.append(name);
    if (m_names.size() == 1)
        emit busyChanged(name);
}

void DslrCallQueue::finished(const QString& name) {
    if (name.isEmpty())
        return;
    const bool wasCurrent = current() == name;
    m_names.removeOne(name);
    if (wasCurrent)
        emit busyChanged(current());
}

void DslrCallQueue::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_running = false;
            if (m_tasks.empty())
                m_idle.notify_all();
            m_ready.wait(lock, [this] { return m_quit || !m_tasks.empty(); });
            // What was posted still runs before the thread ends.
            if (m_tasks.empty())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
            // Set under the lock that pops the task; otherwise waitUntilRun could see an empty
            // list while the last task has yet to run.
            m_running = true;
        }
        task();
    }
}

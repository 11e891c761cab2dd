#pragma once

#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

// The camera driver's calls run here, on one thread of their own and in the
// order they were posted, so that a call that takes seconds never holds the
// window. Each call's result comes back on the queue's own (GUI) thread.
// A call posted with a name is one the user waits for: it counts as busy.
class DslrCallQueue : public QObject {
    Q_OBJECT

public:
    explicit DslrCallQueue(QObject* parent = nullptr);
    ~DslrCallQueue() override;

    // Runs work() on the camera thread, then done(result) here; a result
    // that comes back after forget() is dropped.
    template <typename Work, typename Done> void call(const QString& name, Work work, Done done) {
        const quint64 generation = m_generation;
        ++m_pending;
        started(name);
        enqueue([this, name, generation, work = std::move(work), done = std::move(done)]() mutable {
            auto result = work();
            QMetaObject::invokeMethod(
                this,
                [this, name, generation, done, result]() mutable {
                    --m_pending;
                    if (generation == m_generation)
                        done(std::move(result));
                    finished(name);
                },
                Qt::QueuedConnection);
        });
    }
    // Work whose result nobody waits for.
    void post(const QString& name, std::function<void()> work);

    bool busy() const { return !m_names.isEmpty(); }
    // Calls whose result has not come back, named or not.
    int pending() const { return m_pending; }
    // The oldest call the user waits for; empty when none.
    QString current() const { return m_names.isEmpty() ? QString() : m_names.first(); }
    // Blocks until the camera thread has run everything posted so far.
    void waitUntilRun();
    // Results still on their way are dropped.
    void forget() { ++m_generation; }

signals:
    // The user waits for a call (its name) or for none (empty).
    void busyChanged(const QString& current);

private:
    void enqueue(std::function<void()> task);
    void started(const QString& name);
    void finished(const QString& name);
    void work();

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_tasks;
    bool m_running = false;
    bool m_quit = false;
    quint64 m_generation = 0;
    int m_pending = 0;
    QStringList m_names;
    std::thread m_thread;
};

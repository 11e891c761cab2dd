#pragma once

#include <functional>
#include <memory>

// A job run on one of the threads project reads keep, in place of a thread
// of its own: an open pays for no thread start and exit, and a thread that
// read before finds its heap and caches warm. A kept thread with no job
// sleeps on a condition; one left idle for a while ends.
class KeptThread {
public:
    KeptThread() = default;
    // Waits for the job, as join() does.
    ~KeptThread();
    KeptThread(const KeptThread&) = delete;
    KeptThread& operator=(const KeptThread&) = delete;

    // Runs `job` on a kept thread. False, with nothing run, when every
    // kept thread is at work (another read holds them): the caller then
    // does the work itself.
    bool start(std::function<void()> job);
    // Waits until the job started has returned.
    void join();
    // A job was started and not yet joined.
    bool joinable() const { return m_done != nullptr; }

    struct Done;

private:
    std::shared_ptr<Done> m_done;
};

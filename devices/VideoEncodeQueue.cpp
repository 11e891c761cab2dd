/*
 * Passes frames from the caller to one encoder thread through a bounded queue. One condition
 * variable serves both directions: push waits on it for room, the thread for work, so changes wake
 * every waiter. Closing lets the thread drain the queue, dropping empties it, and an encoder
 * failure ends the thread and turns later pushes away.
 */
#include "devices/VideoEncodeQueue.h"

#include <QCoreApplication>

#include <algorithm>

// A capacity of 0 would leave push waiting for room that never comes, so 1 is the least. The
// thread is the last member declared, so the state it reads is built before it runs.
VideoEncodeQueue::VideoEncodeQueue(MfVideoExporter::Handle video, int capacity)
    : m_video(std::move(video))
    , m_capacity(std::max(1, capacity))
    , m_thread([this] { encodeWaiting(); }) {}

VideoEncodeQueue::~VideoEncodeQueue() {
    abort();
}

void VideoEncodeQueue::encodeWaiting() {
    for (;;) {
        QImage frame;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_dropping || m_closed || !m_waiting.empty(); });
            // After a close, waiting frames are still taken; the thread leaves once the queue is
            // empty.
            if (m_dropping || m_waiting.empty())
                return;
            frame = std::move(m_waiting.front());
            m_waiting.pop_front();
        }
        m_changed.notify_all();
        QString error;
        // Runs without the lock, so push can queue frames during the encoding.
        const bool encoded = MfVideoExporter::addFrame(m_video, frame, &error);
        // The frame's pixels go before the next wait, not with the next frame.
        frame = QImage();
        {
            const std::lock_guard lock(m_mutex);
            if (!encoded) {
                m_failed = true;
                m_error = error;
                // Waiting frames are useless after a failure, so their memory is released at once.
                m_waiting.clear();
            } else {
                ++m_encoded;
            }
        }
        if (!encoded) {
            m_changed.notify_all();
            return;
        }
    }
}

bool VideoEncodeQueue::push(const QImage& frame, QString* error) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] {
        return m_failed || m_dropping || m_closed || int(m_waiting.size()) < m_capacity;
    });
    if (m_failed || m_dropping || m_closed) {
        if (error)
            *error = m_failed ? m_error
                              : QCoreApplication::translate("MfVideoExporter",
                                                            "The video exporter is not started.");
        return false;
    }
    m_waiting.push_back(frame);
    m_mostWaiting = std::max(m_mostWaiting, int(m_waiting.size()));
    lock.unlock();
    m_changed.notify_all();
    return true;
}

void VideoEncodeQueue::stopThread() {
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool VideoEncodeQueue::finish(QString* error) {
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    stopThread();
    // The thread has been joined, so these fields can be read without the lock.
    if (m_failed || m_dropping || !m_video) {
        if (error)
            *error = m_failed ? m_error
                              : QCoreApplication::translate("MfVideoExporter",
                                                            "The video exporter is not started.");
        MfVideoExporter::abort(m_video);
        return false;
    }
    return MfVideoExporter::finish(m_video, error);
}

void VideoEncodeQueue::abort() {
    {
        const std::lock_guard lock(m_mutex);
        m_dropping = true;
        // A frame already taken by the thread is not in the queue; the join below waits for it.
        m_waiting.clear();
    }
    stopThread();
    MfVideoExporter::abort(m_video);
}

int VideoEncodeQueue::encodedFrames() const {
    const std::lock_guard lock(m_mutex);
    return m_encoded;
}

int VideoEncodeQueue::mostWaiting() const {
    const std::lock_guard lock(m_mutex);
    return m_mostWaiting;
}

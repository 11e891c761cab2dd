#pragma once

#include <QSemaphore>
#include <QThread>

#include <atomic>

// Paces motion path playback: one nextFrame per period of framesPerSecond,
// each handled on the GUI thread before the next is timed. The pace is
// corrected by the measured lateness and a decaying drift.
class MotionPathPlaybackExecutor : public QThread {
    Q_OBJECT

public:
    using QThread::QThread;

    // The GUI thread has handled a nextFrame; the thread may time the next.
    void tickHandled() { m_handled.release(); }
    // Asks the loop to end and stops waiting for the GUI thread.
    void requestAbort();

    std::atomic<int> framesPerSecond{25};
    std::atomic<bool> abortRequested{false};

signals:
    void nextFrame(int fps, qint64 targetInstant);
    void playbackAborted();

protected:
    void run() override;

private:
    QSemaphore m_handled;
};

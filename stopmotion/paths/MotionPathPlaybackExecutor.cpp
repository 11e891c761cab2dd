/*
 * Runs a loop on a worker thread that emits one tick per frame period, waits for the GUI thread to
 * handle it and then sleeps until the target time. Times are in nanoseconds since the run began.
 * Average lateness and single overruns both shift the next target, and an abort ends the loop with
 * playbackAborted.
 */
#include "stopmotion/paths/MotionPathPlaybackExecutor.h"

#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

constexpr qint64 second = 1000000000;
constexpr qint64 measureEvery = 250000000;

// 25 frames per second give 40,000,000 ns; a rate of 0 counts as 1, which avoids a division by
// zero.
qint64 periodFor(int fps) {
    return second / std::max(1, std::abs(fps));
}

} // namespace

void MotionPathPlaybackExecutor::requestAbort() {
    // Set before the release, so a thread woken by it finds the flag and does not sleep until the
    // target.
    abortRequested = true;
    m_handled.release();
}

void MotionPathPlaybackExecutor::run() {
    QElapsedTimer timer;
    timer.start();
    // Drops permits left from an earlier run, which would count as handled ticks.
    m_handled.acquire(m_handled.available());
    qint64 period = periodFor(framesPerSecond);
    qint64 adjustment = 0;
    qint64 drift = 0;
    qint64 frame = 0;
    int reported = framesPerSecond;
    qint64 nextMeasure = measureEvery;
    struct Slot {
        qint64 frame = 0;
        qint64 instant = 0;
    };
    std::array<Slot, 4> ring{};
    std::size_t r = 0;
    while (!abortRequested) {
        const qint64 now = timer.nsecsElapsed();
        if (now > nextMeasure) {
            const qint64 dt = now - ring[r].instant;
            const qint64 di = frame - ring[r].frame;
            ring[r] = {frame, now};
            period = periodFor(framesPerSecond);
            if (di > 0 && dt > 0) {
                // Average frame time beyond the period: 42 ms at 25 frames per second is 2 ms
                // late. It adds to the old correction unless that exceeds it by over 20 ms.
                qint64 late = dt / di - period;
                if (adjustment - late <= 20000000)
                    late += adjustment;
                adjustment = std::clamp<qint64>(late, 0, period);
                reported = int(double(di) * 1e9 / double(dt) + 0.5);
            }
            r = (r + 1) % ring.size();
            nextMeasure = now + measureEvery;
        }
        if (frame > 0) {
            const qint64 target = std::max(now, now + period - drift / 4 - adjustment);
            drift -= drift / 4;
            emit nextFrame(reported, target);
            // Waits for the GUI thread to take the step, unless aborted.
            while (!abortRequested && !m_handled.tryAcquire(1, 20)) {
            }
            if (abortRequested)
                break;
            // Sleeps most of the wait and spins the last millisecond only.
            for (qint64 left = target - timer.nsecsElapsed(); left > 0 && !abortRequested;
                 left = target - timer.nsecsElapsed()) {
                if (left > 1500000)
                    QThread::usleep(std::max<qint64>(1, (left - 1000000) / 1000));
                else
                    QThread::yieldCurrentThread();
            }
        }
        const qint64 over = timer.nsecsElapsed() - now - period;
        // An overrun of a whole period or more is left out, so a long stall is not made up by
        // rushing.
        if (over < period)
            drift += over;
        ++frame;
    }
    emit playbackAborted();
    abortRequested = false;
}

// Handing camera frames to the motion tracker.
//
// Target, as a ratio within one run: Motion/pushFrame720p takes at most a
// tenth of Motion/copyFrame720p (one QImage::copy of the same frame): the
// GUI thread only hands the frame over, the worker scales it.
#include "motion/MotionTracker.h"

#include <QImage>

#include <benchmark/benchmark.h>

namespace {

QImage frame720p() {
    QImage frame(1280, 720, QImage::Format_RGB32);
    frame.fill(QColor(90, 120, 160));
    return frame;
}

void pushFrame720p(benchmark::State& state) {
    const QImage frame = frame720p();
    MotionTracker& tracker = MotionTracker::instance();
    // An idle tracker drops frames at once; an active one takes them over.
    tracker.setActive(true);
    for (auto _ : state)
        tracker.pushFrame(frame);
    tracker.setActive(false);
}

void copyFrame720p(benchmark::State& state) {
    const QImage frame = frame720p();
    for (auto _ : state) {
        QImage copy = frame.copy();
        benchmark::DoNotOptimize(copy.constBits());
    }
}

} // namespace

BENCHMARK(pushFrame720p)->Name("Motion/pushFrame720p");
BENCHMARK(copyFrame720p)->Name("Motion/copyFrame720p");

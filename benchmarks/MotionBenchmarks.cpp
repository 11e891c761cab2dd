// Handing camera frames to the motion tracker.
//
// Target, as a ratio within one run: Motion/pushFrame720p takes at most a
// tenth of Motion/copyFrame720p (one QImage::copy of the same frame): the
// GUI thread only hands the frame over, the worker scales it.
//
// Motion/panelFirstOpen (the Motion Capture panel built, shown and
// refreshed, as its first open does) takes at most 2x
// Motion/plainPanelSameWidgets (a plain widget holding as many labels,
// built and shown); Motion/panelReopen (the kept panel shown and refreshed
// again) at most 1x.
#include "motion/MotionPanel.h"
#include "motion/MotionTracker.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>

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

void openPanel(MotionPanel& panel) {
    panel.show();
    panel.refresh();
    QCoreApplication::processEvents();
}

int panelWidgets() {
    static const int count = [] {
        MotionPanel panel;
        openPanel(panel);
        return int(panel.findChildren<QWidget*>().size());
    }();
    return count;
}

void plainPanelSameWidgets(benchmark::State& state) {
    const int widgets = panelWidgets();
    for (auto _ : state) {
        QWidget panel;
        auto* grid = new QGridLayout(&panel);
        for (int i = 0; i < widgets; ++i)
            grid->addWidget(new QLabel(QString::number(i), &panel), i / 6, i % 6);
        panel.show();
        QCoreApplication::processEvents();
    }
    state.counters["widgets"] = widgets;
}

void panelFirstOpen(benchmark::State& state) {
    for (auto _ : state) {
        MotionPanel panel;
        openPanel(panel);
    }
}

void panelReopen(benchmark::State& state) {
    MotionPanel panel;
    openPanel(panel);
    for (auto _ : state) {
        panel.hide();
        openPanel(panel);
    }
}

} // namespace

BENCHMARK(plainPanelSameWidgets)
    ->Name("Motion/plainPanelSameWidgets")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(panelFirstOpen)->Name("Motion/panelFirstOpen")->Unit(benchmark::kMillisecond);
BENCHMARK(panelReopen)->Name("Motion/panelReopen")->Unit(benchmark::kMillisecond);
BENCHMARK(pushFrame720p)->Name("Motion/pushFrame720p");
BENCHMARK(copyFrame720p)->Name("Motion/copyFrame720p");

// The main window's application-wide event filter sees every event.
//
// Target, as a ratio within one run: EventFilter/window over a mix of mouse
// moves, paints and timer events stays within twice EventFilter/empty, the
// same mix through a filter that only passes the event on.
#include "app/MainWindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTimerEvent>

#include <benchmark/benchmark.h>

namespace {

class PassingFilter : public QObject {
public:
    bool filter(QObject* watched, QEvent* event) { return eventFilter(watched, event); }
};

// The window's filter reached as the application reaches it.
bool windowFilter(MainWindow& window, QObject* watched, QEvent* event) {
    return static_cast<QObject&>(window).eventFilter(watched, event);
}

template <typename Filter>
void runMix(benchmark::State& state, QObject& target, Filter filter) {
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QPaintEvent paint(QRect(0, 0, 10, 10));
    QTimerEvent timer(1);
    QEvent* mix[] = {&move, &paint, &timer};
    for (auto _ : state) {
        for (QEvent* event : mix)
            benchmark::DoNotOptimize(filter(&target, event));
    }
    state.SetItemsProcessed(state.iterations() * 3);
}

void BM_EventFilterEmpty(benchmark::State& state) {
    QWidget target;
    PassingFilter passing;
    runMix(state, target, [&](QObject* watched, QEvent* event) {
        return passing.filter(watched, event);
    });
}
BENCHMARK(BM_EventFilterEmpty)->Name("EventFilter/empty");

void BM_EventFilterWindow(benchmark::State& state) {
    MainWindow window;
    QWidget target;
    runMix(state, target, [&](QObject* watched, QEvent* event) {
        return windowFilter(window, watched, event);
    });
}
BENCHMARK(BM_EventFilterWindow)->Name("EventFilter/window");

} // namespace

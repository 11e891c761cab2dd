// Canvas tool steps that run on every pointer move.
//
// Targets, as ratios within one run:
// - BM_IkDragStep costs at most 3x BM_IkBuildFigure: a drag step of a
//   30-segment chain is no dearer than rebuilding the figure a few times.
// - BM_PenHover/200 costs at most 30x BM_PenHover/10.
#include "core/Director.h"
#include "core/ToolService.h"
#include "core/canvasedit/IKTool.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "tools/PenTool.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// One figure of 30 segments in a zigzag chain, the last one selected.
Frame& chainScene(Director* hub) {
    hub->resetScene(1920, 1080);
    Layer& layer = hub->layers.front();
    layer.frames.clear();
    Figure figure;
    figure.id = 1;
    for (int i = 1; i <= 30; ++i) {
        Segment segment;
        segment.id = i;
        segment.parent = i - 1 == 0 ? -1 : i - 1;
        segment.setVector(QPointF(10, i % 2 ? 4 : -4));
        segment.updateAngleAndLength();
        figure.segments.push_back(segment);
    }
    layer.frames[0].figures.push_back(figure);
    hub->currentLayer = 0;
    hub->playback().currentKey = 0;
    hub->selection().selectedFigureIds = {1};
    hub->selection().selectedSegment = 30;
    Frame& key = layer.frames[0];
    hub->buildFigure(key, 0, 1);
    return key;
}

void BM_IkBuildFigure(benchmark::State& state) {
    Director* hub = Director::instance();
    Frame& key = chainScene(hub);
    for (auto _ : state)
        hub->buildFigure(key, 0, 1);
}
BENCHMARK(BM_IkBuildFigure)->Unit(benchmark::kMicrosecond);

void BM_IkDragStep(benchmark::State& state) {
    Director* hub = Director::instance();
    Frame& key = chainScene(hub);
    IKTool& ik = *hub->tools().ikTool;
    ik.beginDrag(QPointF(300, 0), 0, true);
    double phase = 0;
    for (auto _ : state) {
        phase += 0.1;
        ik.drag(QPointF(200 + 50 * std::cos(phase), 50 * std::sin(phase)));
        hub->buildFigure(key, 0, 1);
    }
    ik.endDrag();
}
BENCHMARK(BM_IkDragStep)->Unit(benchmark::kMicrosecond);

void BM_PenHover(benchmark::State& state) {
    Director* hub = Director::instance();
    hub->resetScene(1920, 1080);
    PenTool pen(hub);
    for (int i = 0; i < state.range(0); ++i)
        pen.nodes.append(PenNode{QPointF(i * 7.0, (i % 3) * 11.0), {}, {}, true, false});
    pen.applyAutoCurve(false);
    ToolPointerEvent event;
    double x = 0;
    for (auto _ : state) {
        x += 0.5;
        event.position = QPointF(x, 40);
        pen.move(event);
        benchmark::DoNotOptimize(pen.displayPath());
        benchmark::DoNotOptimize(pen.rubberBandPiece());
    }
}
BENCHMARK(BM_PenHover)->Arg(10)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace

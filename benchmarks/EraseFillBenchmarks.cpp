// The eraser and the bucket among many figures.
//
// Targets, as ratios within one run:
// - BM_EraseStep/399 costs at most 3x BM_EraseStep/0: an erase step among
//   400 figures, one of them under the eraser, is hardly dearer than with
//   that figure alone (the far ones are ruled out by their rectangles).
// - BM_BucketFill/300 costs at most 2x BM_BucketFill/0: a fill inside a ring
//   with 300 strokes far away is hardly dearer than the ring alone.
#include "core/Director.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/canvasedit/EraseStep.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

DrawingStroke polyline(const std::vector<QPointF>& points, bool closed) {
    DrawingStroke stroke;
    for (std::size_t i = 1; i < points.size(); ++i) {
        ThickCubic cubic;
        cubic.p0 = points[i - 1];
        cubic.cp1 = points[i - 1] + (points[i] - points[i - 1]) / 3;
        cubic.cp2 = points[i - 1] + (points[i] - points[i - 1]) * 2 / 3;
        cubic.p3 = points[i];
        stroke.cubics.push_back(cubic);
    }
    stroke.setThickness(4);
    stroke.setClosed(closed);
    stroke.ensureStrokeId();
    return stroke;
}

Figure drawingFigure(int id, DrawingStroke stroke) {
    Figure figure;
    figure.id = id;
    Segment segment;
    segment.id = 1;
    segment.drawingStrokes = {std::move(stroke)};
    figure.segments = {segment};
    return figure;
}

// A key of the current layer holding a wavy stroke at the origin and, with
// state.range(0), that many more far away.
Frame& preparedKey(Director* hub) {
    hub->resetScene(1920, 1080);
    Layer& layer = hub->layers.front();
    layer.frames.clear();
    hub->currentLayer = 0;
    hub->playback().currentKey = 0;
    return layer.frames[0];
}

void BM_EraseStep(benchmark::State& state) {
    Director* hub = Director::instance();
    Frame& key = preparedKey(hub);
    key.figures.push_back(
        drawingFigure(1, polyline({{-100, 0}, {-50, 20}, {0, 0}, {50, 20}, {100, 0}}, false)));
    for (int i = 0; i < state.range(0); ++i) {
        Figure far;
        far.id = 100 + i;
        far.location = QPointF(400 + (i % 20) * 60.0, 300 + (i / 20) * 60.0);
        Segment limb;
        limb.id = 1;
        limb.setVector(QPointF(30, 10));
        limb.updateAngleAndLength();
        far.segments = {limb};
        key.figures.push_back(far);
    }
    Utilities& utilities = *hub->utilities;
    const Frame base = key;
    const EraserCircle dab = makeEraserCircle({0, 0}, 1.0, 10);
    const QPainterPath region = eraserSweepPath({0, 0}, 1.0, QPointF(-6, 0), 1.0, 10);
    for (auto _ : state) {
        state.PauseTiming();
        Frame frame = base;
        state.ResumeTiming();
        const std::set<int> candidates =
            collectEraserCandidates(utilities, frame, dab, region, EraserMode::Standard, 10);
        benchmark::DoNotOptimize(
            eraseInFrame(utilities, frame, region, candidates, EraserMode::Standard, dab));
    }
}
BENCHMARK(BM_EraseStep)->Arg(0)->Arg(399)->Unit(benchmark::kMicrosecond);

void BM_BucketFill(benchmark::State& state) {
    Director* hub = Director::instance();
    Frame& key = preparedKey(hub);
    std::vector<QPointF> ring;
    for (int i = 0; i <= 64; ++i) {
        const double a = 2 * std::numbers::pi * i / 64;
        ring.emplace_back(120 * std::cos(a), 120 * std::sin(a));
    }
    key.figures.push_back(drawingFigure(1, polyline(ring, true)));
    // Far beyond the search rectangle around the scene.
    for (int i = 0; i < state.range(0); ++i)
        key.figures.push_back(drawingFigure(
            100 + i, polyline({{3000.0 + i * 10, 3000}, {3000.0 + i * 10, 3100}}, false)));
    const Frame base = key;
    CanvasInputService& input = hub->canvasInput();
    for (auto _ : state) {
        state.PauseTiming();
        key = base;
        Undo::instance()->clear();
        state.ResumeTiming();
        if (!input.bucket().bucketFill({0, 0})) {
            state.SkipWithError("the click made no fill");
            break;
        }
    }
}
BENCHMARK(BM_BucketFill)->Arg(0)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace

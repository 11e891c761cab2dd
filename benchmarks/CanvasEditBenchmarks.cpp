// Canvas editing paths that run on every repaint or every finished stroke.
//
// Targets, as ratios within one run:
// - BM_StampMeshCached costs at most 1/50 of BM_StampMeshBuild: a repaint
//   takes a stamp-brush figure's dab mesh from the cache instead of laying
//   its dabs again.
// - BM_CommitStroke/200 costs at most 2x BM_CommitStroke/0: a finished
//   stroke in a key of 200 figures is hardly dearer than in an empty key.
#include "core/Director.h"
#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

#include <benchmark/benchmark.h>

namespace {

// A chain of 12 limbs drawn with the first stamp brush.
Figure stampFigure() {
    Figure figure;
    figure.id = 8;
    figure.thickness = 12;
    figure.brush = StrokeBrushSettings(100);
    for (int i = 1; i <= 12; ++i) {
        Segment limb;
        limb.id = i;
        limb.parent = i == 1 ? -1 : i - 1;
        limb.setVector(QPointF(30, i % 2 ? 12 : -12));
        limb.updateAngleAndLength();
        figure.segments.push_back(limb);
    }
    for (Segment& limb : figure.segments)
        limb.shape = Utilities::instance().segmentPath(figure, limb);
    return figure;
}

void BM_StampMeshBuild(benchmark::State& state) {
    Director* director = Director::instance();
    director->resetScene(1920, 1080);
    const Figure figure = stampFigure();
    FrameService& frames = director->frames();
    for (auto _ : state) {
        frames.stampMeshes.clear();
        benchmark::DoNotOptimize(frames.figureStampMesh(0, 0, figure.id, figure, Qt::black));
    }
}
BENCHMARK(BM_StampMeshBuild)->Unit(benchmark::kMicrosecond);

void BM_StampMeshCached(benchmark::State& state) {
    Director* director = Director::instance();
    director->resetScene(1920, 1080);
    const Figure figure = stampFigure();
    FrameService& frames = director->frames();
    int frame = 0;
    for (auto _ : state) // every frame of an unchanged figure shares the mesh
        benchmark::DoNotOptimize(
            frames.figureStampMesh(++frame % 24, 0, figure.id, figure, Qt::black));
}
BENCHMARK(BM_StampMeshCached)->Unit(benchmark::kMicrosecond);

// A draw-tool stroke committed into a key that holds state.range(0) figures.
void BM_CommitStroke(benchmark::State& state) {
    Director* director = Director::instance();
    director->resetScene(1920, 1080);
    Layer& layer = director->layers.front();
    layer.frames.clear();
    Frame& key = layer.frames[0];
    for (int i = 0; i < state.range(0); ++i) {
        Figure figure;
        figure.id = 1000 + i;
        figure.location = QPointF((i % 20) * 40.0, (i / 20) * 40.0);
        Segment limb;
        limb.id = 1;
        limb.setVector(QPointF(20, 10));
        limb.updateAngleAndLength();
        figure.segments = {limb};
        key.figures.push_back(figure);
        director->buildFigure(key, 0, figure.id);
    }
    director->currentLayer = 0;
    director->playback().currentKey = 0;
    director->tools().activeTool = 4;
    const std::vector<QPointF> points{{-300, 10}, {-250, 40}, {-200, 20}, {-150, 60}};
    for (auto _ : state) {
        director->canvasInput().commitPolylineStroke(points, {}, {}, -1, -1, false);
        state.PauseTiming();
        key.figures.pop_back();
        Undo::instance()->clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CommitStroke)->Arg(0)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace

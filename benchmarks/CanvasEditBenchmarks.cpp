// Canvas editing paths that run on every repaint or every finished stroke.
//
// Targets, as ratios within one run:
// - BM_StampMeshCached costs at most 1/50 of BM_StampMeshBuild: a repaint
//   takes a stamp-brush figure's dab mesh from the cache instead of laying
//   its dabs again.
// - BM_CommitStroke/200 costs at most 2x BM_CommitStroke/0: a finished
//   stroke in a key of 200 figures is hardly dearer than in an empty key.
// - BM_MoveStep's counter "rebuildOverStep" is at least 10: a move-tool step
//   that drags a drawing of 60 strokes, with the canvas taking its stroke
//   meshes for the next paint, costs at most a tenth of building that figure
//   again, stroke meshes included; /1 drags a tapered, translucent drawing,
//   whose ink is built in the scene and moved by the step.
// - BM_MoveStepStamped's counter "rebuildOverStep" is at least 10: a move
//   step of a figure of stamp-brushed limbs, with the dabs the next paint
//   takes, costs at most a tenth of building the figure and laying its dabs
//   again.
#include "canvas/Viewer.h"
#include "core/Director.h"
#include "core/SceneNotices.h"
#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/FigureDrawingStrokes.h"
#include "geometry/Utilities.h"
#include "render/SegmentStrokes.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>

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
    Director* hub = Director::instance();
    hub->resetScene(1920, 1080);
    const Figure figure = stampFigure();
    FrameService& frames = hub->frames();
    for (auto _ : state) {
        frames.figureStampMeshes.clear();
        frames.figureStampMeshIndex.clear();
        benchmark::DoNotOptimize(frames.figureStampMesh(0, 0, figure.id, figure, Qt::black));
    }
}
BENCHMARK(BM_StampMeshBuild)->Unit(benchmark::kMicrosecond);

void BM_StampMeshCached(benchmark::State& state) {
    Director* hub = Director::instance();
    hub->resetScene(1920, 1080);
    const Figure figure = stampFigure();
    FrameService& frames = hub->frames();
    int frame = 0;
    for (auto _ : state) // every frame of an unchanged figure shares the mesh
        benchmark::DoNotOptimize(
            frames.figureStampMesh(++frame % 24, 0, figure.id, figure, Qt::black));
}
BENCHMARK(BM_StampMeshCached)->Unit(benchmark::kMicrosecond);

// A draw-tool stroke committed into a key that holds state.range(0) figures.
void BM_CommitStroke(benchmark::State& state) {
    Director* hub = Director::instance();
    hub->resetScene(1920, 1080);
    Layer& layer = hub->layers.front();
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
        hub->buildFigure(key, 0, figure.id);
    }
    hub->currentLayer = 0;
    hub->playback().currentKey = 0;
    hub->tools().activeTool = ToolId::Draw;
    const std::vector<QPointF> points{{-300, 10}, {-250, 40}, {-200, 20}, {-150, 60}};
    for (auto _ : state) {
        hub->canvasInput().commitPolylineStroke(points, {}, {}, -1, -1, false);
        state.PauseTiming();
        key.figures.pop_back();
        Undo::instance()->clear();
        // Between strokes the queue runs idle: the frames ahead are built and
        // the next commit meets them cached, as it does in the program.
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CommitStroke)->Arg(0)->Arg(200)->Unit(benchmark::kMicrosecond);

// A drawing of 60 wavy strokes, drawn as the draw tool makes it, selected
// with the move tool and grabbed at its origin. A tapered drawing in a
// translucent colour has its ink built in the scene.
Figure& grabbedDrawing(Director& hub, bool tapered) {
    hub.resetScene(1920, 1080);
    Layer& layer = hub.layers.front();
    layer.frames.clear();
    Frame& key = layer.frames[0];
    hub.currentLayer = 0;
    hub.playback().currentKey = 0;
    Figure figure;
    figure.id = 5;
    figure.thickness = 4;
    for (int i = 0; i < 60; ++i) {
        DrawingStroke stroke;
        for (int j = 0; j < 8; ++j) {
            ThickCubic piece;
            piece.p0 = QPointF(j * 20.0, i * 6.0);
            piece.cp1 = piece.p0 + QPointF(7, 5);
            piece.cp2 = piece.p0 + QPointF(13, -5);
            piece.p3 = piece.p0 + QPointF(20, 0);
            stroke.cubics.push_back(piece);
        }
        if (tapered)
            stroke.setColor(QColor(40, 40, 200, 160));
        addDrawingStroke(figure, std::move(stroke), hub.utilities);
    }
    if (tapered)
        for (Segment& segment : figure.segments)
            segment.setTaperEnd(0.4);
    key.figures = {figure};
    hub.buildFigure(key, 0, figure.id);
    hub.tools().activeTool = ToolId::Move;
    return key.figures.front();
}

qint64 benchmarkNow = 0;
qint64 benchmarkClock() {
    return benchmarkNow += 100; // no step falls to the throttle
}

// The stroke meshes the canvas draws the drawing with, placed on its anchors
// as a paint places them.
void takeStrokeMeshes(Viewer& viewer, const Figure& figure) {
    for (const Segment& segment : figure.segments) {
        if (segment.drawingStrokes.empty())
            continue;
        SegmentStrokePlacement placement;
        placement.referenceRect = segment.hasDrawingReferenceRect();
        if (placement.referenceRect)
            placement.mapping =
                computeDrawingAnchorMapping(figure, segment, &Utilities::instance());
        placement.anchorPlacement = placement.referenceRect && placement.mapping.valid;
        SegmentStrokeContext context;
        context.fallbackColour = figure.color;
        benchmark::DoNotOptimize(viewer.frameRenderer.segmentInkMeshes(
            figure, segment, segment.drawingStrokes, nullptr, placement, context));
    }
}

// The canvas outlives the application object's last use: never destroyed.
Viewer& dragCanvas() {
    static Viewer* viewer = new Viewer;
    return *viewer;
}

// Each iteration times one move step with the meshes the next paint takes,
// and one build of the dragged figure with its meshes built again.
void BM_MoveStep(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Director* hub = Director::instance();
    Viewer& viewer = dragCanvas();
    const Figure& drawing = grabbedDrawing(*hub, state.range(0) != 0);
    const QPointF origin = drawing.location;
    const int id = drawing.id;
    Frame& key = hub->layers.front().frames.at(0);
    CanvasInputService& input = hub->canvasInput();
    input.moveClock = &benchmarkClock;
    hub->viewer = &viewer; // the canvas the step shifts meshes on
    input.canvasMousePress(origin, false, false, false, false, false, false, false, false, false);
    takeStrokeMeshes(viewer, *key.findFigure(id));
    Clock::duration steps{};
    Clock::duration rebuilds{};
    int step = 0;
    for (auto _ : state) {
        const QPointF to = origin + QPointF(++step % 2 ? 5 : -5, 0);
        const Clock::time_point start = Clock::now();
        input.canvasMouseMove(to, false, false, false, false, false);
        takeStrokeMeshes(viewer, *key.findFigure(id));
        const Clock::time_point moved = Clock::now();
        hub->buildFigure(key, 0, id);
        viewer.invalidateInkMeshes(id);
        takeStrokeMeshes(viewer, *key.findFigure(id));
        rebuilds += Clock::now() - moved;
        steps += moved - start;
    }
    state.counters["rebuildOverStep"] =
        steps.count() > 0 ? double(rebuilds.count()) / double(steps.count()) : 0.0;
    input.endPointerGesture();
    hub->viewer = nullptr;
    input.moveClock = &QDateTime::currentMSecsSinceEpoch;
    Undo::instance()->clear();
}
BENCHMARK(BM_MoveStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Each iteration times one move step of the stamp-brushed limbs with the
// dabs the next paint takes, and one build of the figure with its dabs laid
// again.
void BM_MoveStepStamped(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Director* hub = Director::instance();
    hub->resetScene(1920, 1080);
    Layer& layer = hub->layers.front();
    layer.frames.clear();
    Frame& key = layer.frames[0];
    hub->currentLayer = 0;
    hub->playback().currentKey = 0;
    hub->playback().playhead = 0;
    Figure limbs = stampFigure();
    limbs.location = QPointF(600, 400);
    key.figures = {limbs};
    const int id = limbs.id;
    hub->buildFigure(key, 0, id);
    hub->tools().activeTool = ToolId::Move;
    FrameService& frames = hub->frames();
    tellSceneFramesChanged();
    const auto takeDabs = [&] {
        benchmark::DoNotOptimize(frames.figureStampMesh(0, 0, id, *key.findFigure(id), Qt::black));
    };
    CanvasInputService& input = hub->canvasInput();
    input.moveClock = &benchmarkClock;
    const QPointF grab = limbs.location + QPointF(15, 6); // on the first limb
    input.canvasMousePress(grab, false, false, false, false, false, false, false, false, false);
    takeDabs();
    Clock::duration steps{};
    Clock::duration rebuilds{};
    int step = 0;
    std::int64_t stepBuilds = 0;
    for (auto _ : state) {
        const QPointF to = grab + QPointF(++step % 2 ? 5 : -5, 0);
        const std::int64_t serial = frames.inkMeshSerial;
        const Clock::time_point start = Clock::now();
        input.canvasMouseMove(to, false, false, false, false, false);
        takeDabs();
        const Clock::time_point moved = Clock::now();
        stepBuilds += frames.inkMeshSerial - serial;
        hub->buildFigure(key, 0, id);
        frames.invalidateMeshCache(0, id);
        takeDabs();
        rebuilds += Clock::now() - moved;
        steps += moved - start;
    }
    state.counters["rebuildOverStep"] =
        steps.count() > 0 ? double(rebuilds.count()) / double(steps.count()) : 0.0;
    // Dabs laid by the steps themselves: none when they follow the figure.
    state.counters["stepBuilds"] = double(stepBuilds);
    input.endPointerGesture();
    input.moveClock = &QDateTime::currentMSecsSinceEpoch;
    Undo::instance()->clear();
}
BENCHMARK(BM_MoveStepStamped)->Unit(benchmark::kMicrosecond);

} // namespace

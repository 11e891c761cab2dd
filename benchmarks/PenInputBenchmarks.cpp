// The pen's road through the canvas's stroke input. Runs without a display.
//
// Targets, as ratios within one run. A 240 Hz pen gives 4 ms a sample and a
// 60 fps frame is 16.7 ms; PenStroke/frame sleeps one frame as the yardstick.
// - PenStroke/samples / 2,000 (one capture step) plus PenStroke/livePreview
//   (the canvas's update of the live mesh once the stroke holds 2,000
//   samples, done at most once per 15 ms) is well below PenStroke/frame / 4.
//   PenStroke/preview meshes the whole stroke anew, as the canvas did before
//   it kept the settled part: PenStroke/preview / PenStroke/livePreview is
//   what keeping it saves.
// - PenStroke/release (simplify, fit and commit) is below PenStroke/frame.
// - PenStroke/releaseBristly (the same stroke at thickness 16 with the
//   textured brush 102, as a painter using a brush pack draws) costs at most
//   2x PenStroke/release: the brush changes how the stroke is drawn, not
//   what its release stores.
#include "canvas/Viewer.h"
#include "core/Director.h"
#include "core/Tool.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/Undo.h"
#include "model/Frame.h"
#include "strokes/LivePreviewMesh.h"

#include <QThread>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int penSamples = 2000;

Viewer& penCanvas() {
    static Viewer viewer;
    static bool ready = false;
    if (!ready) {
        viewer.setMinimumSize(0, 0);
        viewer.resize(640, 400);
        viewer.fitToViewport();
        ready = true;
    }
    return viewer;
}

void resetScene(Director& hub) {
    hub.resetScene(1920, 1080);
    hub.tools().activeTool = ToolId::Draw;
    hub.toolSettings().toolColorSlot(DrawSlot).pressure = true;
    Undo::instance()->clear();
}

QPointF sample(int i) {
    return {-800 + i * 0.8, 300 * std::sin(i / 80.0)};
}

// The pen sample the draw tool gets from the canvas.
ToolPointerEvent penEvent(int i, double pressure, quint64 timestamp) {
    ToolPointerEvent event;
    event.position = sample(i);
    event.pressure = pressure;
    event.timestamp = timestamp;
    event.pen = true;
    return event;
}

Tool& drawTool(Director& hub) {
    return *hub.tools().toolObject(ToolId::Draw);
}

void penMove(Director& hub, int i) {
    drawTool(hub).move(penEvent(i, 0.4 + 0.3 * std::sin(i / 30.0), quint64(i) * 4167));
}

void PenStrokeSamples(benchmark::State& state) {
    Director& hub = *Director::instance();
    Viewer& viewer = penCanvas();
    for (auto _ : state) {
        state.PauseTiming();
        resetScene(hub);
        drawTool(hub).press(penEvent(0, 0.5, 0));
        state.ResumeTiming();
        for (int i = 1; i < penSamples; ++i)
            penMove(hub, i);
        state.PauseTiming();
        viewer.drawing.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * penSamples);
}
BENCHMARK(PenStrokeSamples)->Name("PenStroke/samples")->Unit(benchmark::kMillisecond);

void release(benchmark::State& state, bool bristly) {
    Director& hub = *Director::instance();
    Viewer& viewer = penCanvas();
    for (auto _ : state) {
        state.PauseTiming();
        resetScene(hub);
        if (bristly) {
            ToolColorSlot& slot = hub.toolSettings().toolColorSlot(DrawSlot);
            slot.brush = StrokeBrushSettings(102);
            slot.thickness = 16;
        }
        drawTool(hub).press(penEvent(0, 0.5, 0));
        for (int i = 1; i < penSamples; ++i)
            drawTool(hub).move(penEvent(i, 0.5, quint64(i) * 4167));
        state.ResumeTiming();
        drawTool(hub).release(penEvent(penSamples, 0.5, quint64(penSamples) * 4167));
        state.PauseTiming();
        viewer.drawing.clear();
        state.ResumeTiming();
    }
}
void PenStrokeRelease(benchmark::State& state) {
    release(state, false);
}
void PenStrokeReleaseBristly(benchmark::State& state) {
    release(state, true);
}
BENCHMARK(PenStrokeRelease)->Name("PenStroke/release")->Unit(benchmark::kMillisecond);
BENCHMARK(PenStrokeReleaseBristly)->Name("PenStroke/releaseBristly")->Unit(benchmark::kMillisecond);

// A captured 2,000-sample stroke and the draw slot's live style, as both
// preview benchmarks meet them.
struct CapturedStroke {
    std::vector<QPointF> points;
    std::vector<double> pressures;
    LiveStrokeStyle style;
    LiveDrawSettings settings;
};

CapturedStroke captureStroke(Director& hub, Viewer& viewer) {
    resetScene(hub);
    drawTool(hub).press(penEvent(0, 0.5, 0));
    for (int i = 1; i < penSamples; ++i)
        penMove(hub, i);
    const ToolColorSlot& slot = hub.toolSettings().toolColorSlot(DrawSlot);
    CapturedStroke stroke;
    stroke.points = viewer.drawing.points();
    stroke.pressures = viewer.drawing.displayPressures();
    stroke.style.thickness = slot.thickness;
    stroke.style.color = slot.color;
    stroke.settings.brush = slot.brush;
    stroke.settings.smoothing = slot.strokeSmoothing;
    viewer.drawing.clear();
    return stroke;
}

void PenStrokePreview(benchmark::State& state) {
    const CapturedStroke stroke = captureStroke(*Director::instance(), penCanvas());
    for (auto _ : state)
        benchmark::DoNotOptimize(buildLivePreviewStrokeMesh(
            stroke.points, stroke.pressures, stroke.style, stroke.settings, 1.0, false, QString()));
}
BENCHMARK(PenStrokePreview)->Name("PenStroke/preview")->Unit(benchmark::kMillisecond);

void PenStrokeLivePreview(benchmark::State& state) {
    const CapturedStroke stroke = captureStroke(*Director::instance(), penCanvas());
    // The stroke one sample short, then whole: each update meets a new end.
    const std::vector<QPointF> shortPoints(stroke.points.begin(), stroke.points.end() - 1);
    const std::vector<double> shortPressures(stroke.pressures.begin(), stroke.pressures.end() - 1);
    LiveStrokeMeshCache cache;
    cache.update(shortPoints, shortPressures, stroke.style, stroke.settings, 1.0, QString());
    bool whole = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(whole ? cache.update(stroke.points, stroke.pressures, stroke.style,
                                                      stroke.settings, 1.0, QString())
                                       : cache.update(shortPoints, shortPressures, stroke.style,
                                                      stroke.settings, 1.0, QString()));
        whole = !whole;
    }
}
BENCHMARK(PenStrokeLivePreview)->Name("PenStroke/livePreview")->Unit(benchmark::kMillisecond);

void OneFrame(benchmark::State& state) {
    for (auto _ : state)
        QThread::usleep(16667);
}
BENCHMARK(OneFrame)->Name("PenStroke/frame")->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// Frame changes on a canvas showing figure effects, on a real GL canvas (run
// under an X display; skipped where no context can be made).
//
// The scene: 20 discs on a 1920 x 1080 scene, half blurred and half glowing,
// with a scene particle emitter; between its two keys only one disc moves.
//
// Targets, as ratios within one run:
// - FxFrameStep/effectsOn costs at most 3x FxFrameStep/effectsOff: a playhead
//   step re-renders the effects of the disc that changed only, the others
//   come from their kept results.
// - FxFrameStep/rulerClick costs at most 2x FxFrameStep/repaint: a click on
//   the ruler (the playhead moved there and the frame painted) is little more
//   than painting that frame again.
// - FxFrameStep/layerEffectsOn costs at most 3x FxFrameStep/layerEffectsOff:
//   with the moving disc on a layer of its own and a blur on both layers, a
//   step re-renders that layer's effects only, the other layer's picture
//   comes from its kept result.
#include "canvas/Viewer.h"
#include "core/Director.h"
#include "core/DisplayService.h"
#include "core/SceneNotices.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "model/Layer.h"

#include "ShownCanvas.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

Figure effectDisc(int id, QPointF centre) {
    Segment segment;
    segment.id = 1;
    segment.type = Segment::Ellipse;
    segment.dy = 120;
    segment.updateAngleAndLength();
    segment.filled = true;
    segment.thickness = 0;
    segment.setFillColor(QColor(40 + 10 * id, 90, 200));
    Figure figure;
    figure.id = id;
    figure.location = centre - QPointF(0, 60);
    figure.setColor(QColor(40 + 10 * id, 90, 200));
    figure.segments = {segment};
    figure.segments.front().shape = Utilities::instance().segmentPath(figure, segment);
    FigureFx fx;
    if (id % 2) {
        fx.kind = FigureFx::Blur;
        fx.blurRadius = 8;
    } else {
        fx.kind = FigureFx::Glow;
        fx.glowBlurRadius = 24;
        fx.glowColor = QColor(255, 220, 60);
        fx.glowGradient = GradientData::fromColor(fx.glowColor);
    }
    figure.fxStack = {fx};
    return figure;
}

std::vector<Figure> discsAt(int frame) {
    std::vector<Figure> figures;
    for (int i = 0; i < 20; ++i) {
        const QPointF centre(-760 + 160 * (i % 10), -200 + 400 * (i / 10));
        figures.push_back(
            effectDisc(i + 1, centre + (i == 0 ? QPointF(0, 40 * frame) : QPointF())));
    }
    return figures;
}

void setUpDisplay(Director& hub) {
    hub.playback().playhead = 0;
    hub.display().showPrevOnions = false;
    hub.display().showNextOnions = false;
    hub.display().showSceneFx = true;
    hub.display().highQuality = true;
}

void buildScene(Director& hub) {
    hub.resetScene(1920, 1080);
    Layer layer;
    for (int frame : {0, 1})
        layer.frames[frame].figures = discsAt(frame);
    hub.layers = {layer};
    SceneFx emitter;
    emitter.kind = SceneFx::Particles;
    emitter.particleEmitterId = 1;
    emitter.particlePreWarmFrames = 24;
    hub.propKeyframes.sceneFxKeys[0] = {emitter};
    tellSceneFramesChanged();
    hub.currentLayer = 0;
    setUpDisplay(hub);
}

// The moving disc on a layer of its own above the others, both layers
// blurred.
void buildLayeredScene(Director& hub) {
    hub.resetScene(1920, 1080);
    FigureFx blur;
    blur.kind = FigureFx::Blur;
    blur.blurRadius = 6;
    Layer still;
    Layer moving;
    for (int frame : {0, 1}) {
        std::vector<Figure> figures = discsAt(frame);
        moving.frames[frame].figures = {figures.front()};
        figures.erase(figures.begin());
        still.frames[frame].figures = std::move(figures);
    }
    still.fxKeys[0].stack = {blur};
    moving.fxKeys[0].stack = {blur};
    hub.layers = {still, moving};
    tellSceneFramesChanged();
    hub.currentLayer = 0;
    setUpDisplay(hub);
}

enum class Step { EffectsOn, EffectsOff, RulerClick, Repaint, LayerEffectsOn, LayerEffectsOff };

void FxFrameStep(benchmark::State& state, Step step) {
    Viewer* viewer = shownCanvasOrSkip(state);
    if (!viewer)
        return;
    Director& hub = *Director::instance();
    const bool layered = step == Step::LayerEffectsOn || step == Step::LayerEffectsOff;
    if (layered)
        buildLayeredScene(hub);
    else
        buildScene(hub);
    viewer->frameView.fxPreviewShown = step != Step::EffectsOff && step != Step::LayerEffectsOff;
    for (int frame : {0, 1, 0})
        hub.playback().playhead = frame, paintNow(*viewer);
    const int passesBefore = viewer->renderer.figureFx.fxChainCounters.effectPasses;
    int frame = 0;
    for (auto _ : state) {
        switch (step) {
        case Step::EffectsOn:
        case Step::EffectsOff:
        case Step::LayerEffectsOn:
        case Step::LayerEffectsOff:
            frame = 1 - frame;
            hub.playback().playhead = frame;
            break;
        case Step::RulerClick:
            frame = 1 - frame;
            hub.playback().setFrame(frame, false);
            break;
        case Step::Repaint:
            break;
        }
        paintNow(*viewer);
    }
    state.counters["effectPasses/paint"] =
        double(viewer->renderer.figureFx.fxChainCounters.effectPasses - passesBefore) /
        double(state.iterations());
    viewer->frameView.fxPreviewShown = true;
    hub.propKeyframes.sceneFxKeys.clear();
}

BENCHMARK_CAPTURE(FxFrameStep, effectsOn, Step::EffectsOn)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FxFrameStep, effectsOff, Step::EffectsOff)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FxFrameStep, rulerClick, Step::RulerClick)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FxFrameStep, repaint, Step::Repaint)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FxFrameStep, layerEffectsOn, Step::LayerEffectsOn)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FxFrameStep, layerEffectsOff, Step::LayerEffectsOff)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

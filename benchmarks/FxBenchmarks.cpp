// Effect stacks at a frame.
//
// Target, as a ratio within one run:
// - BM_ResolveLayerFigures/1 (the figures of a key of 200 figures, 10 of them
//   with effect clips) costs at most 1.5x BM_ResolveLayerFigures/0 (the same
//   layer, no clips): figures without clips keep their stacks untouched.
#include "core/Director.h"
#include "core/SceneNotices.h"
#include "core/frames/FrameService.h"
#include "core/frames/FxClipResolve.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int figureCount = 200;
constexpr int figuresWithClips = 10;

void buildScene(Director* hub, bool withClips) {
    hub->resetScene(1920, 1080);
    Layer& layer = hub->layers.front();
    layer.frames.clear();
    layer.fxClips.clear();
    Frame frame;
    for (int f = 0; f < figureCount; ++f) {
        Figure figure;
        figure.id = f + 1;
        figure.location = QPointF(f * 5.0, 0.0);
        Segment segment;
        segment.id = 1;
        segment.length = 10.0;
        figure.segments.push_back(segment);
        FigureFx glow;
        glow.kind = FigureFx::Glow;
        FigureFx outline;
        outline.kind = FigureFx::Outline;
        figure.fxStack = {glow, outline};
        frame.figures.push_back(figure);
        if (withClips && f < figuresWithClips) {
            syncFigureFxClips(figure.fxStack, layer.fxClips, layer.nextFxClipId, 0, figure.id,
                              true);
            for (FxClip& clip : layer.fxClips) {
                for (FxProperty& prop : clip.props)
                    prop.setKey(0, prop.staticValue, 1);
            }
        }
    }
    layer.frames[0] = frame;
    tellSceneFramesChanged();
}

void BM_ResolveLayerFigures(benchmark::State& state) {
    Director* hub = Director::instance();
    buildScene(hub, state.range(0) != 0);
    for (auto _ : state) {
        tellSceneFramesChanged();
        benchmark::DoNotOptimize(hub->frames().getFiguresAt(0, 0));
    }
    state.SetLabel(state.range(0) ? "10 figures with clips" : "no clips");
}
BENCHMARK(BM_ResolveLayerFigures)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

// Building a generated eye clip, once per Apply of the create-eyes dialog.
//
// Target, as a ratio within one run: BM_EyeClipLids costs at most 3x
// BM_EyeClipFigureBuild, one build of the clip's seven segments: the
// geometry and morph channels add little to the figure itself.
#include "core/Director.h"
#include "lipsync/EyeBuilder.h"
#include "model/Group.h"

#include <benchmark/benchmark.h>

namespace {

void BM_EyeClipLids(benchmark::State& state) {
    for (auto _ : state) {
        Group clip;
        buildEyeClip(clip, 1, 120.0, EyeStyleLids, EyeOptions::defaults(), false);
        benchmark::DoNotOptimize(clip.clipLayers);
    }
}
BENCHMARK(BM_EyeClipLids)->Unit(benchmark::kMicrosecond);

void BM_EyeClipFigureBuild(benchmark::State& state) {
    Director* hub = Director::instance();
    hub->resetScene(1920, 1080);
    Group clip;
    buildEyeClip(clip, 1, 120.0, EyeStyleLids, EyeOptions::defaults(), false);
    Layer& layer = hub->layers.front();
    layer.frames.clear();
    layer.frames[0] = clip.clipLayers.front().frames.at(0);
    Frame& key = layer.frames[0];
    for (auto _ : state)
        hub->buildFigure(key, 0, 1);
}
BENCHMARK(BM_EyeClipFigureBuild)->Unit(benchmark::kMicrosecond);

} // namespace

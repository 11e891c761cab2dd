// Clip frames the canvas asks for on every repaint of every clip segment.
//
// Targets, as ratios within one run:
// - BM_ClipFrameComposed costs at least 10x BM_ClipFrameCached: a 3-layer
//   clip frame with morph weights comes from the cache once built.
// - BM_ClipFramePlayedOn costs at least 10x BM_ClipFrameMemoised: a clip that
//   keeps playing from key 0 is counted once per frame while playing.
#include "core/Director.h"
#include "core/clips/ClipFrameResolution.h"
#include "core/clips/ClipService.h"
#include "core/frames/PlaybackService.h"

#include <benchmark/benchmark.h>

namespace {

// Clip 5: 3 layers of 20 keys, 30 figures of 6 segments each, with a morph
// channel on every key so that weights apply.
void buildClip(Director* hub) {
    hub->resetScene(1920, 1080);
    Group clip;
    clip.id = 5;
    for (int l = 0; l < 3; ++l) {
        Layer layer;
        for (int k = 0; k < 20; ++k) {
            Frame frame;
            MorphChannel smile;
            smile.name = QStringLiteral("smile");
            frame.morphChannels.push_back(smile);
            for (int f = 0; f < 30; ++f) {
                Figure figure;
                figure.id = l * 100 + f + 1;
                figure.location = QPointF(f * 12.0 + k, l * 40.0);
                for (int s = 0; s < 6; ++s) {
                    Segment segment;
                    segment.id = s + 1;
                    segment.parent = s;
                    segment.setVector(QPointF(8.0, 3.0));
                    segment.updateAngleAndLength();
                    figure.segments.push_back(segment);
                }
                frame.figures.push_back(figure);
            }
            layer.frames[k] = frame;
        }
        clip.clipLayers.push_back(layer);
    }
    hub->groups = {clip};
    hub->clearGroupCache();
}

const QMap<QString, double> weights{{QStringLiteral("smile"), 0.4}};

void BM_ClipFrameComposed(benchmark::State& state) {
    Director* hub = Director::instance();
    buildClip(hub);
    for (auto _ : state) {
        hub->clearGroupCache();
        benchmark::DoNotOptimize(&hub->clips().composition().getGroupFrameAt(5, 7, weights));
    }
}
BENCHMARK(BM_ClipFrameComposed)->Unit(benchmark::kMicrosecond);

void BM_ClipFrameCached(benchmark::State& state) {
    Director* hub = Director::instance();
    buildClip(hub);
    hub->clips().composition().getGroupFrameAt(5, 7, weights);
    for (auto _ : state)
        benchmark::DoNotOptimize(&hub->clips().composition().getGroupFrameAt(5, 7, weights));
}
BENCHMARK(BM_ClipFrameCached)->Unit(benchmark::kMicrosecond);

// Layer 0 holds 201 keys that keep playing clip 5 on figure 1's segment 1;
// the clip frame at key 200 counts back through every earlier key.
void buildHost(Director* hub) {
    buildClip(hub);
    Layer& layer = hub->layers.front();
    layer.frames.clear();
    for (int k = 0; k <= 200; ++k) {
        Figure host;
        host.id = 1;
        Segment segment;
        segment.id = 1;
        segment.segGroupId = 5;
        segment.segGroupFrame = -1;
        host.segments.push_back(segment);
        layer.frames[k].figures.push_back(host);
    }
}

void BM_ClipFramePlayedOn(benchmark::State& state) {
    Director* hub = Director::instance();
    buildHost(hub);
    hub->playback().playing = false;
    for (auto _ : state)
        benchmark::DoNotOptimize(getGroupFrameIndex(*hub, 200, 0, 0, 1, 1));
}
BENCHMARK(BM_ClipFramePlayedOn)->Unit(benchmark::kMicrosecond);

void BM_ClipFrameMemoised(benchmark::State& state) {
    Director* hub = Director::instance();
    buildHost(hub);
    hub->playback().playing = true;
    getGroupFrameIndex(*hub, 200, 0, 0, 1, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(getGroupFrameIndex(*hub, 200, 0, 0, 1, 1));
    hub->playback().playing = false;
}
BENCHMARK(BM_ClipFrameMemoised)->Unit(benchmark::kMicrosecond);

} // namespace

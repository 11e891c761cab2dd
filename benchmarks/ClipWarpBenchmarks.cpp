// Clips bent along segments and hit-tested.
//
// Targets, as ratios within one run:
// - WarpedPath/spine and WarpedPath/chain3 (a 500-cubic path through one
//   spine warp and through a chain of three) each take at most an eighth of
//   a 60 fps frame (2.08 ms).
// - ClipHit/cached is at least 10x cheaper than ClipHit/first.
// - ClipHit/first, the first test against a clip of 40 overlapping discs,
//   takes at most a sixth of a 60 fps frame (2.8 ms): a press over many clip
//   figures stays immediate.
#include "canvas/Viewer.h"
#include "core/Director.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "model/Group.h"
#include "model/Layer.h"
#include "render/GroupWarp.h"
#include "render/WarpedPaths.h"

#include <benchmark/benchmark.h>

namespace {

QPainterPath wavyPath(int cubics) {
    QPainterPath path(QPointF(0, -50));
    for (int i = 0; i < cubics; ++i) {
        const double y = -50 + 100.0 * (i + 1) / cubics;
        path.cubicTo(QPointF(8, y - 0.1), QPointF(-8, y - 0.05), QPointF(0, y));
    }
    return path;
}

GroupWarpData arcWarp() {
    QPainterPath spine(QPointF(-100, 0));
    spine.arcTo(QRectF(-100, -100, 200, 200), 180, -180);
    Group clip;
    clip.width = clip.length = 100;
    GroupWarpData warp;
    setUpSpineWarp(warp, spine, Segment(), clip, 1.0);
    return warp;
}

void WarpedPath_spine(benchmark::State& state) {
    const GroupWarpData warp = arcWarp();
    const QPainterPath path = wavyPath(500);
    for (auto _ : state)
        benchmark::DoNotOptimize(mapGroupWarpPath(warp, path, false));
}
BENCHMARK(WarpedPath_spine)->Name("WarpedPath/spine")->Unit(benchmark::kMillisecond);

void WarpedPath_chain3(benchmark::State& state) {
    GroupWarpData warp = arcWarp();
    auto middle = std::make_shared<GroupWarpData>(arcWarp());
    auto outer = std::make_shared<GroupWarpData>();
    outer->active = true;
    outer->transformOnly = true;
    outer->preTransform = QTransform().scale(0.5, 0.5);
    middle->parent = outer;
    warp.parent = middle;
    const QPainterPath path = wavyPath(500);
    for (auto _ : state)
        benchmark::DoNotOptimize(mapGroupWarpPath(warp, path, false));
}
BENCHMARK(WarpedPath_chain3)->Name("WarpedPath/chain3")->Unit(benchmark::kMillisecond);

// A figure whose limb shows a clip of 40 discs: each first test builds the
// outline, a cached one only tests containment.
struct ClipHitScene {
    ClipHitScene() {
        Group clip;
        clip.id = 5;
        clip.width = clip.length = 100;
        Layer layer;
        Frame key;
        for (int i = 0; i < 40; ++i) {
            Segment disc;
            disc.id = 1;
            disc.type = Segment::Ellipse;
            disc.dy = 10;
            disc.updateAngleAndLength();
            disc.filled = true;
            Figure shown;
            shown.id = i + 1;
            shown.location = QPointF((i % 8) * 10 - 40, (i / 8) * 10 - 25);
            shown.segments = {disc};
            key.figures.push_back(shown);
        }
        layer.frames[0] = key;
        clip.clipLayers = {layer};
        Director* hub = Director::instance();
        hub->groups = {clip};
        Segment limb;
        limb.id = 1;
        limb.dy = 200;
        limb.updateAngleAndLength();
        limb.segGroupId = 5;
        limb.segGroupFrame = 0;
        figure.id = 9;
        figure.segments = {limb};
        figure.segments.front().shape = Utilities::instance().segmentPath(figure, limb);
        Layer top;
        Frame topKey;
        topKey.figures = {figure};
        top.frames[0] = topKey;
        hub->layers = {top};
        hub->currentLayer = 0;
        hub->playback().playhead = 0;
    }
    ~ClipHitScene() { Director::instance()->groups.clear(); }
    Figure figure;
    Viewer viewer;
};

void ClipHit_first(benchmark::State& state) {
    ClipHitScene scene;
    for (auto _ : state) {
        scene.viewer.clearFigurePathCache();
        benchmark::DoNotOptimize(scene.viewer.frameRenderer.clipOutlines.clipSegmentContainsPoint(
            scene.figure, scene.figure.segments.front(), QPointF(0, 100),
            scene.viewer.shownFrame()));
    }
}
BENCHMARK(ClipHit_first)->Name("ClipHit/first")->Unit(benchmark::kMicrosecond);

void ClipHit_cached(benchmark::State& state) {
    ClipHitScene scene;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.viewer.frameRenderer.clipOutlines.clipSegmentContainsPoint(
            scene.figure, scene.figure.segments.front(), QPointF(0, 100),
            scene.viewer.shownFrame()));
}
BENCHMARK(ClipHit_cached)->Name("ClipHit/cached")->Unit(benchmark::kMicrosecond);

} // namespace

// The image rig's per-paint work.
//
// Targets, as ratios within one run:
// - RigMapping/100000 costs at most 12x RigMapping/10000: once its slot is
//   warm, mapping a skinned clip's stroke points costs the same per point.
// - RigidityOverlay/repeated is at least 20x cheaper than RigidityOverlay/first:
//   a repaint with nothing changed reuses the painted cells' quads.
#include "core/Director.h"
#include "core/ToolService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "model/Image.h"
#include "model/ImageGroup.h"
#include "rig/RigService.h"
#include "rig/SkinKeys.h"
#include "rig/SkinMeshMapping.h"

#include <QPixmap>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

SkinBone bone(int id, QPointF start, QPointF end, QPointF posedStart, QPointF posedEnd) {
    SkinBone b;
    b.segmentId = id;
    b.restStart = start;
    b.restEnd = end;
    b.posedStart = posedStart;
    b.posedEnd = posedEnd;
    b.radius = 20;
    b.updateFrames();
    return b;
}

// A clip of size 200 with two bones down its middle, the lower one turned.
void RigMapping(benchmark::State& state) {
    const SkinPictureSpace space{true, 1, 1, 200};
    std::vector<SkinBone> bones{bone(2, {0, -100}, {0, 0}, {0, -100}, {0, 0}),
                                bone(3, {0, 0}, {0, 100}, {0, 0}, {70, 70})};
    SkinBone host = bone(1, {0, -100}, {0, 100}, {0, -100}, {0, 100});
    host.host = true;
    bones.push_back(host);
    CachedMesh mesh;
    buildLatticeMesh(-100, -100, 200, 200, 24, 24, {}, {}, mesh);
    mesh.serial = 1;
    const std::vector<std::uint8_t> rigidity;
    std::vector<QPointF> stroke;
    for (int i = 0; i < state.range(0); ++i)
        stroke.emplace_back(-90 + 180.0 * (i % 997) / 997, -90 + 180.0 * (i % 1009) / 1009);
    // Warm the slot.
    mapPointThroughSkinMesh(stroke.front(), bones, false, false, rigidity, space, false, 7, &mesh,
                            1);
    for (auto _ : state)
        for (const QPointF& p : stroke)
            benchmark::DoNotOptimize(mapPointThroughSkinMesh(p, bones, false, false, rigidity,
                                                             space, false, 7, &mesh, 1));
}
BENCHMARK(RigMapping)->Name("RigMapping")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A 200 x 100 picture rigged with painted rigidity, the bone tool on it.
RigService& paintedRig(Director* director) {
    director->resetScene(1920, 1080);
    Image image;
    image.id = 5;
    image.pixmap = QPixmap(200, 100);
    director->images = {image};
    ImageGroup group;
    group.groupId = 7;
    group.imageIds = {5};
    director->imageGroups = {group};
    Figure figure;
    figure.id = 1;
    Segment host;
    host.id = 1;
    host.setVector({0, 100});
    host.updateAngleAndLength();
    host.imageGroupId = 7;
    figure.segments = {host};
    Layer& layer = director->layers.front();
    layer.frames.clear();
    layer.frames[0].figures = {figure};
    director->currentLayer = 0;
    director->playback().currentKey = 0;
    director->tools().activeTool = 20;
    RigService& rig = director->rig();
    rig.editBones(1, 1);
    rig.beginRigEdit();
    rig.addBone(1, {0, 150}, false);
    rig.commitRigEdit();
    rig.setRigidityBrushSize(60);
    rig.beginRigidityStroke({0, 50});
    rig.commitRigEdit();
    return rig;
}

void RigidityOverlay_first(benchmark::State& state) {
    Director* director = Director::instance();
    RigService& rig = paintedRig(director);
    Segment& host = director->layers.front().frames.at(0).figures.front().segments.front();
    std::size_t cell = 0;
    for (auto _ : state) {
        // Another grid every time: the cached quads never fit.
        state.PauseTiming();
        host.rigidity[cell] ^= 1;
        cell = (cell + 1) % host.rigidity.size();
        state.ResumeTiming();
        benchmark::DoNotOptimize(rig.rigidityOverlay());
    }
    director->tools().activeTool = 0;
}
BENCHMARK(RigidityOverlay_first)->Name("RigidityOverlay/first")->Unit(benchmark::kMicrosecond);

void RigidityOverlay_repeated(benchmark::State& state) {
    Director* director = Director::instance();
    RigService& rig = paintedRig(director);
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.rigidityOverlay());
    director->tools().activeTool = 0;
}
BENCHMARK(RigidityOverlay_repeated)
    ->Name("RigidityOverlay/repeated")
    ->Unit(benchmark::kMicrosecond);

} // namespace

// The image rig's per-paint work.
//
// Targets, as ratios within one run:
// - RigMapping/100000 costs at most 12x RigMapping/10000: once its slot is
//   warm, mapping a skinned clip's stroke points costs the same per point.
// - RigMapping/cached is at least 5x cheaper than RigMapping/uncached: a
//   drawing pass whose owner token the slot knows neither bends the mesh
//   nor sorts its triangles again.
// - RigidityOverlay/repeated is at least 20x cheaper than RigidityOverlay/first:
//   a repaint with nothing changed reuses the painted cells' quads.
#include "../tests/rig/RigScene.h"

#include "core/Director.h"
#include "core/ToolService.h"
#include "rig/RigService.h"
#include "rig/SkinKeys.h"
#include "rig/SkinMeshMapping.h"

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

// A clip of size 200 with two bones down its middle, the lower one turned,
// and a stroke of points over it.
struct MappedClip {
    SkinPictureSpace space{true, 1, 1, 200};
    std::vector<SkinBone> bones;
    CachedMesh mesh;
    std::vector<QPointF> stroke;

    explicit MappedClip(int points) {
        bones = {bone(2, {0, -100}, {0, 0}, {0, -100}, {0, 0}),
                 bone(3, {0, 0}, {0, 100}, {0, 0}, {70, 70})};
        SkinBone host = bone(1, {0, -100}, {0, 100}, {0, -100}, {0, 100});
        host.host = true;
        bones.push_back(host);
        buildLatticeMesh(-100, -100, 200, 200, 24, 24, {}, {}, mesh);
        mesh.serial = 1;
        for (int i = 0; i < points; ++i)
            stroke.emplace_back(-90 + 180.0 * (i % 997) / 997, -90 + 180.0 * (i % 1009) / 1009);
    }
    QPointF map(const QPointF& p, std::uint64_t owner) const {
        return mapPointThroughSkin(p, bones, false, false, nullptr, &space, false, 7, &mesh, owner);
    }
};

void RigMapping(benchmark::State& state) {
    const MappedClip clip(int(state.range(0)));
    clip.map(clip.stroke.front(), 1); // warms the slot
    for (auto _ : state)
        for (const QPointF& p : clip.stroke)
            benchmark::DoNotOptimize(clip.map(p, 1));
}
BENCHMARK(RigMapping)->Name("RigMapping")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One drawing pass of 2000 points, the slot warm under the pass's owner
// token, or every pass with a new token and a new pose of the lower bone.
void RigMapping_pass(benchmark::State& state, bool cached) {
    MappedClip clip(2000);
    std::uint64_t owner = 100;
    clip.map(clip.stroke.front(), owner);
    double turn = 0.0;
    for (auto _ : state) {
        if (!cached) {
            turn += 0.01;
            clip.bones[1].posedEnd = QPointF(70 + std::sin(turn), 70 + std::cos(turn));
            clip.bones[1].updateFrames();
            ++owner;
        }
        for (const QPointF& p : clip.stroke)
            benchmark::DoNotOptimize(clip.map(p, owner));
    }
}
BENCHMARK_CAPTURE(RigMapping_pass, cached, true)
    ->Name("RigMapping/cached")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RigMapping_pass, uncached, false)
    ->Name("RigMapping/uncached")
    ->Unit(benchmark::kMicrosecond);

// A 200 x 100 picture rigged with painted rigidity, the bone tool on it.
RigService& paintedRig(Director* hub) {
    hub->resetScene(1920, 1080);
    RigScene::setUp(*hub, {0});
    hub->tools().activeTool = ToolId::Bind;
    RigService& rig = hub->rig();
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
    Director* hub = Director::instance();
    RigService& rig = paintedRig(hub);
    Segment& host = hub->layers.front().frames.at(0).figures.front().segments.front();
    std::size_t cell = 0;
    for (auto _ : state) {
        // Another grid every time: the cached quads never fit.
        state.PauseTiming();
        host.editRigidity()[cell] ^= 1;
        cell = (cell + 1) % host.rigidity().size();
        state.ResumeTiming();
        benchmark::DoNotOptimize(rig.rigidityOverlay());
    }
    hub->tools().activeTool = ToolId::Move;
}
BENCHMARK(RigidityOverlay_first)->Name("RigidityOverlay/first")->Unit(benchmark::kMicrosecond);

void RigidityOverlay_repeated(benchmark::State& state) {
    Director* hub = Director::instance();
    RigService& rig = paintedRig(hub);
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.rigidityOverlay());
    hub->tools().activeTool = ToolId::Move;
}
BENCHMARK(RigidityOverlay_repeated)
    ->Name("RigidityOverlay/repeated")
    ->Unit(benchmark::kMicrosecond);

} // namespace

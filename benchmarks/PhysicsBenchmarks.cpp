// Physics runs.
//
// Target, as a ratio within one run:
// - BM_BakePhysicsRun (240 frames of 50 falling, colliding balls at 24 fps)
//   reports realTimeRatio = 10 s of animation / the run's time of at least 10:
//   a bake of ten seconds takes at most one.
// - BM_CachedSegmentDynamics (240 frames of 30 figures, each a chain of eight
//   swinging segments) reports cachedSpeedup = the resolves of the first pass
//   over the frames / those of a second pass that the per-frame cache
//   answers, of at least 20.
#include "core/Director.h"
#include "core/frames/FrameService.h"
#include "physics/PhysicsService.h"
#include "physics/PhysicsSimulation.h"
#include "physics/SegmentDynamics.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int bodyCount = 50;
constexpr int frameCount = 240;
constexpr int fps = 24;

Frame ballScene() {
    Frame frame;
    for (int i = 0; i < bodyCount; ++i) {
        Figure figure;
        figure.id = i + 1;
        figure.location = QPointF(-800.0 + (i % 10) * 160.0, -500.0 + (i / 10) * 90.0);
        figure.setPhysicsEnabled(true);
        Segment segment;
        segment.id = 1;
        segment.type = i % 2 ? Segment::Ellipse : Segment::Line;
        segment.dx = 20.0;
        segment.dy = 40.0;
        segment.updateAngleAndLength();
        figure.segments.push_back(segment);
        frame.figures.push_back(figure);
    }
    return frame;
}

void BM_BakePhysicsRun(benchmark::State& state) {
    Director* hub = Director::instance();
    hub->resetScene(1920, 1080);
    hub->fps = fps;
    hub->physics().gravityAngle = 90.0;
    hub->physics().gravityStrength = 1.0;
    hub->physics().canvasBounds = true;
    const std::map<int, Frame> starts{{0, ballScene()}};
    hub->layers.front().frames[0] = starts.at(0);
    const std::vector<PhysicsBodySpec> specs = gatherPhysicsBodySpecs(starts, false);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        std::map<int, std::vector<Frame>> out;
        runPhysicsSimulation(*hub, 0, frameCount, starts, {0}, specs, out, {false, false, 1, -1});
        benchmark::DoNotOptimize(out);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    const double perRun = seconds / double(state.iterations());
    state.counters["realTimeRatio"] = double(frameCount) / fps / perRun;
}
BENCHMARK(BM_BakePhysicsRun)->Unit(benchmark::kMillisecond)->Iterations(3);

// Thirty tails of eight segments hanging from their origins, every segment
// swinging.
Frame tailScene() {
    Frame frame;
    for (int i = 0; i < 30; ++i) {
        Figure figure;
        figure.id = i + 1;
        figure.location = QPointF(-750.0 + (i % 10) * 160.0, -300.0 + (i / 10) * 250.0);
        for (int id = 1; id <= 8; ++id) {
            Segment segment;
            segment.id = id;
            segment.parent = id == 1 ? -1 : id - 1;
            segment.dx = 20.0;
            segment.dy = 10.0;
            segment.updateAngleAndLength();
            segment.dynamics = true;
            figure.segments.push_back(segment);
        }
        frame.figures.push_back(figure);
    }
    return frame;
}

// Resolves the frames in order and returns the seconds the resolves took.
// Each frame is copied untimed right before its own resolve, as the program
// resolves a frame straight after copying it: copies of all frames made in
// advance would be cold by the time their resolve reads them, a cost the
// program never pays. Both passes go through here, so both are timed alike.
double resolveAll(Director& hub, const std::vector<Frame>& frames) {
    double seconds = 0.0;
    for (int f = 0; f < int(frames.size()); ++f) {
        Frame work = frames[std::size_t(f)];
        const auto begin = std::chrono::steady_clock::now();
        hub.physics().applySegmentDynamics(work, f, 0, fps);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        benchmark::DoNotOptimize(work);
    }
    return seconds;
}

void BM_CachedSegmentDynamics(benchmark::State& state) {
    Director* hub = Director::instance();
    hub->resetScene(1920, 1080);
    hub->fps = fps;
    hub->layers.front().frames[0] = tailScene();
    hub->layers.front().frames[frameCount - 1] = tailScene();
    std::vector<Frame> frames;
    for (int f = 0; f < frameCount; ++f)
        frames.push_back(hub->frames().getFrameAt(f, 0, false));
    double first = 0.0;
    double cached = 0.0;
    for (auto _ : state) {
        hub->physics().segmentDynamics.clearCache();
        first += resolveAll(*hub, frames);
        cached += resolveAll(*hub, frames);
    }
    state.counters["firstPassMs"] = first * 1000.0 / double(state.iterations());
    state.counters["cachedPassMs"] = cached * 1000.0 / double(state.iterations());
    state.counters["cachedSpeedup"] = cached > 0.0 ? first / cached : 0.0;
}
BENCHMARK(BM_CachedSegmentDynamics)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

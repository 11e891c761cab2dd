// Physics runs.
//
// Target, as a ratio within one run:
// - BM_BakePhysicsRun (240 frames of 50 falling, colliding balls at 24 fps)
//   reports realTimeRatio = 10 s of animation / the run's time of at least 10:
//   a bake of ten seconds takes at most one.
#include "core/Director.h"
#include "physics/PhysicsService.h"
#include "physics/PhysicsSimulation.h"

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
        figure.physicsEnabled = true;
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
    Director* director = Director::instance();
    director->resetScene(1920, 1080);
    director->fps = fps;
    director->physics().gravityAngle = 90.0;
    director->physics().gravityStrength = 1.0;
    director->physics().canvasBounds = true;
    const std::map<int, Frame> starts{{0, ballScene()}};
    director->layers.front().frames[0] = starts.at(0);
    const std::vector<PhysicsBodySpec> specs = gatherPhysicsBodySpecs(starts, false);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        std::map<int, std::vector<Frame>> out;
        runPhysicsSimulation(*director, 0, frameCount, starts, {0}, specs, out,
                             {false, false, 1, -1});
        benchmark::DoNotOptimize(out);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    const double perRun = seconds / double(state.iterations());
    state.counters["realTimeRatio"] = double(frameCount) / fps / perRun;
}
BENCHMARK(BM_BakePhysicsRun)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

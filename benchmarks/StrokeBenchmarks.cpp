#include "strokes/CubicFitting.h"
#include "strokes/Drawing.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A wavy 2,000-sample pen stroke at 240 Hz.
std::vector<QPointF> penSamples() {
    std::vector<QPointF> samples;
    for (int i = 0; i < 2000; ++i)
        samples.emplace_back(i * 1.5, 80 * std::sin(i * 0.01) + 10 * std::sin(i * 0.07));
    return samples;
}

void BM_CaptureAndFit2000Samples(benchmark::State& state) {
    const std::vector<QPointF> samples = penSamples();
    for (auto _ : state) {
        Drawing drawing;
        drawing.setStabilizer(0, 30);
        drawing.preSmoothing = true;
        drawing.setMinPointDistance(0.75);
        quint64 time = 1;
        drawing.beginStroke(samples.front(), 0.5, time);
        for (std::size_t i = 1; i < samples.size(); ++i) {
            time += 4167;
            drawing.addPoint(samples[i], 0.4 + 0.3 * std::sin(i * 0.02), time);
        }
        drawing.finishStroke(samples.back(), 0.5, true, time + 4167);
        const StrokeFitOptions options = strokeFitOptions(4, 40);
        drawing.simplify(options.simplifyTolerance);
        benchmark::DoNotOptimize(fitAndMergeCubics(drawing.points(), options));
    }
}
BENCHMARK(BM_CaptureAndFit2000Samples)->Unit(benchmark::kMillisecond);

} // namespace

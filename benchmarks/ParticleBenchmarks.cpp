// Particle evaluation and the tinted-frame cache; they run anywhere.
//
// Targets, as ratios within one run:
// - ParticleEvaluation/tenThousand takes at most a quarter of a 24 fps
//   frame: its counter frameShare (time over 1/96 s) stays at most 1.
// - TintedFrame/cached is at least 20x cheaper than TintedFrame/tint: a
//   frame whose colour and sprite are unchanged comes from the cache.
#include "model/SceneFx.h"
#include "particles/ParticleBatch.h"
#include "particles/ParticleSprites.h"
#include "particles/SceneFxEvaluate.h"

#include <benchmark/benchmark.h>

namespace {

void ParticleEvaluation(benchmark::State& state) {
    SceneFx fx;
    fx.kind = SceneFx::Particles;
    fx.particleEmitRate = 200;
    fx.particleMaxCount = 10000;
    fx.particleLifeMin = fx.particleLifeMax = 400;
    fx.particleTurbulence = 2;
    fx.particleSwayAmount = 4;
    fx.particleDrag = 0.05;
    fx.particleColorVariance = 0.3;
    fx.particleSpriteRef = QStringLiteral("builtin:snowflake");
    std::size_t drawn = 0;
    int frame = 60;
    for (auto _ : state) {
        std::vector<ParticleBatch> batches;
        evaluate(fx, frame, 1920, 1080, 24, batches);
        drawn = batches.empty() ? 0 : batches.front().instances.size();
        benchmark::DoNotOptimize(batches.data());
        frame = frame == 60 ? 61 : 60;
    }
    state.counters["particles"] = double(drawn);
    // Seconds per iteration over a quarter of a 24 fps frame.
    state.counters["frameShare"] = benchmark::Counter(
        1.0 / 96.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void TintedFrame(benchmark::State& state, bool cached) {
    const QString ref = QStringLiteral("builtin:smokepuff");
    int colour = 0;
    for (auto _ : state) {
        if (!cached) {
            // A new colour every time: every call cuts and tints.
            colour = (colour + 1) % 32768;
            particleSpriteTintCache().clear();
        }
        const QImage frame = tintedParticleSpriteFrame(
            ref, 2, QColor((colour & 31) << 3, ((colour >> 5) & 31) << 3, (colour >> 10) << 3), 0);
        benchmark::DoNotOptimize(frame.constBits());
    }
}

} // namespace

BENCHMARK(ParticleEvaluation)
    ->Name("ParticleEvaluation/tenThousand")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TintedFrame, tint, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TintedFrame, cached, true)->Unit(benchmark::kMicrosecond);

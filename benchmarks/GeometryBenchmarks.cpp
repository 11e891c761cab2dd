// Polygon-layer work that runs on every live brush stroke.
#include "geometry/ClipperUtil.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

// A wavy hand-drawn line: 2000 samples about 0.5 px apart with a pressure-like width.
void sampleChain(std::vector<QPointF>& chain, std::vector<double>& widths, int count) {
    chain.clear();
    widths.clear();
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / (count - 1);
        chain.emplace_back(1000 * t, 80 * std::sin(t * 6 * std::numbers::pi));
        widths.push_back(4 + 10 * std::sin(t * std::numbers::pi) + 2 * std::sin(t * 40));
    }
}

void BM_VariableWidthSilhouette(benchmark::State& state) {
    std::vector<QPointF> chain;
    std::vector<double> widths;
    sampleChain(chain, widths, int(state.range(0)));
    for (auto _ : state) {
        auto regions = ClipperUtil::strokeSilhouetteFromSampleChain(chain, widths, false, 0);
        benchmark::DoNotOptimize(regions);
    }
}
BENCHMARK(BM_VariableWidthSilhouette)->Arg(2000)->Unit(benchmark::kMillisecond);

// 100 stroke outlines, each overlapping its neighbours, merged into one fill.
void BM_UnionOfStrokeRegions(benchmark::State& state) {
    std::vector<BlobContourSet> regions;
    for (int i = 0; i < int(state.range(0)); ++i) {
        std::vector<QPointF> chain;
        std::vector<double> widths;
        const QPointF origin(20.0 * (i % 10), 20.0 * (i / 10));
        for (int k = 0; k < 40; ++k) {
            chain.push_back(origin + QPointF(k, 10 * std::sin(k * 0.3 + i)));
            widths.push_back(6 + 4 * std::sin(k * 0.2));
        }
        for (BlobContourSet& r :
             ClipperUtil::strokeSilhouetteFromSampleChain(chain, widths, false, 0))
            regions.push_back(std::move(r));
    }
    for (auto _ : state) {
        auto merged = ClipperUtil::unionContourSets(regions, 0.75, 4.0);
        benchmark::DoNotOptimize(merged);
    }
}
BENCHMARK(BM_UnionOfStrokeRegions)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

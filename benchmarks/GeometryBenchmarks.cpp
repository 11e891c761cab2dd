// Polygon-layer work that runs on every live brush stroke.
#include "geometry/ClipperCompat.h"
#include "geometry/ClipperUnits.h"
#include "geometry/ClipperUtil.h"
#include "reference/BenchmarkShapes.h"
#include "reference/PreviousGeometry.h"

#include <benchmark/benchmark.h>

#include <QDir>

#include <sched.h>

#include <cmath>
#include <numbers>
#include <optional>

namespace {

using ClipperUtil::detail::kUnitsPerPixel;

// A wavy hand-drawn line 1000 px long with a pressure-like width.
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
    // The raw outline the union resolves, and the area it encloses.
    ClipperLib::Path path;
    std::vector<double> halfWidths;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        path.emplace_back(ClipperLib::cInt(std::llround(chain[i].x() * kUnitsPerPixel)),
                          ClipperLib::cInt(std::llround(chain[i].y() * kUnitsPerPixel)));
        halfWidths.push_back(0.5 * widths[i] * kUnitsPerPixel);
    }
    double widthSum = 0.0;
    for (double w : widths)
        widthSum += w;
    const double halfWidth = 0.5 * widthSum / double(widths.size()) * kUnitsPerPixel;
    const auto outline = ClipperCompat::variableWidthOutline(
        path, halfWidths, ClipperCompat::OutlineJoin::Round, false, 6.0,
        std::max(0.002 * halfWidth, 0.08 * kUnitsPerPixel));
    std::size_t rawPoints = 0;
    for (const auto& polygon : outline)
        rawPoints += polygon.size();
    auto areaOf = [](const std::vector<QPointF>& c) {
        double a = 0.0;
        for (std::size_t i = 0, j = c.size() - 1; i < c.size(); j = i++)
            a += c[j].x() * c[i].y() - c[i].x() * c[j].y();
        return std::fabs(a) / 2;
    };
    double area = 0.0;
    for (const BlobContourSet& region :
         ClipperUtil::strokeSilhouetteFromSampleChain(chain, widths, false, 0)) {
        area += areaOf(region.outer);
        for (const auto& hole : region.holes)
            area -= areaOf(hole);
    }
    state.counters["rawPoints"] = double(rawPoints);
    state.counters["area"] = area;
}
// Ten thousand samples show how the cost grows with the stroke's length.
BENCHMARK(BM_VariableWidthSilhouette)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Every thread of the process, and those it starts, held to the processor
// the caller runs on, as on a laptop whose other cores are busy; the mask
// they had comes back at the end.
class OneProcessor {
public:
    OneProcessor() {
        sched_getaffinity(0, sizeof(m_before), &m_before);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        applyToEveryThread(one);
    }
    ~OneProcessor() { applyToEveryThread(m_before); }
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;

private:
    static void applyToEveryThread(const cpu_set_t& mask) {
        for (const QString& task :
             QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            sched_setaffinity(pid_t(task.toInt()), sizeof(mask), &mask);
    }
    cpu_set_t m_before;
};

// The regions merged into one fill, on every processor or on one.
void BM_UnionOfStrokeRegions(benchmark::State& state, bool oneProcessor) {
    const std::vector<BlobContourSet> regions = strokeRegions(int(state.range(0)));
    std::optional<OneProcessor> pinned;
    if (oneProcessor)
        pinned.emplace();
    for (auto _ : state) {
        auto merged = ClipperUtil::unionContourSets(regions, 0.75, 4.0);
        benchmark::DoNotOptimize(merged);
    }
}
// The union runs on several threads, so this and its references report
// wall-clock time.
BENCHMARK_CAPTURE(BM_UnionOfStrokeRegions, everyProcessor, false)
    ->Name("BM_UnionOfStrokeRegions")
    ->Arg(100)
    ->Arg(1000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The reference: the same union as it was before it was spread over threads,
// on one thread. The product's union is to take at most half its time.
void BM_PreviousUnionOfStrokeRegions(benchmark::State& state) {
    const std::vector<BlobContourSet> regions = strokeRegions(int(state.range(0)));
    for (auto _ : state) {
        auto merged = PreviousMethod::unionContourSets(regions, 0.75, 4.0);
        benchmark::DoNotOptimize(merged);
    }
}
BENCHMARK(BM_PreviousUnionOfStrokeRegions)
    ->Arg(100)
    ->Arg(1000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The union's clean-up of each region's outline before it goes in, on the
// hundred strokes' outlines; the reference is the simplification as it was.
std::vector<ClipperLib::Path> strokeOutlinePaths() {
    std::vector<ClipperLib::Path> paths;
    for (const BlobContourSet& region : strokeRegions(100))
        paths.push_back(ClipperUtil::detail::scaledPath(
            ClipperUtil::dropNearDuplicates(region.outer), kUnitsPerPixel));
    return paths;
}

void BM_SimplifyStrokeOutlines(benchmark::State& state) {
    const std::vector<ClipperLib::Path> paths = strokeOutlinePaths();
    for (auto _ : state)
        for (const ClipperLib::Path& path : paths)
            benchmark::DoNotOptimize(
                ClipperCompat::simplifyPath(path, 0.75 * kUnitsPerPixel, true));
}
BENCHMARK(BM_SimplifyStrokeOutlines)->Unit(benchmark::kMicrosecond);

void BM_PreviousSimplifyStrokeOutlines(benchmark::State& state) {
    const std::vector<ClipperLib::Path> paths = strokeOutlinePaths();
    for (auto _ : state)
        for (const ClipperLib::Path& path : paths)
            benchmark::DoNotOptimize(
                PreviousMethod::simplifyPath(path, 0.75 * kUnitsPerPixel, true));
}
BENCHMARK(BM_PreviousSimplifyStrokeOutlines)->Unit(benchmark::kMicrosecond);

// The stroke regions' outlines and holes on the union's grid.
ClipperLib::Paths strokeRegionPaths(int count) {
    ClipperLib::Paths paths;
    for (const BlobContourSet& region : strokeRegions(count)) {
        paths.push_back(ClipperUtil::detail::scaledPath(region.outer, kUnitsPerPixel));
        for (const auto& hole : region.holes)
            paths.push_back(ClipperUtil::detail::scaledPath(hole, kUnitsPerPixel));
    }
    return paths;
}

// The reference: Clipper's own union of the same contours on the same grid,
// into the tree of outlines and holes that the regions are read from. The
// product's union is to take at most half its time at both sizes.
void BM_ClipperUnionOfStrokeRegions(benchmark::State& state) {
    const ClipperLib::Paths paths = strokeRegionPaths(int(state.range(0)));
    for (auto _ : state) {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(paths, ClipperLib::ptSubject, true);
        ClipperLib::PolyTree tree;
        clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        benchmark::DoNotOptimize(tree);
    }
}
BENCHMARK(BM_ClipperUnionOfStrokeRegions)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The product's union on one processor, against the reference's simplification
// of every outline at the same tolerance followed by its union. Both count
// the processor time of every thread: the union is to take no more than the
// reference at both sizes, and its pool's idle threads must cost nothing.
BENCHMARK_CAPTURE(BM_UnionOfStrokeRegions, onOneProcessor, true)
    ->Name("BM_UnionOfStrokeRegionsOnOneProcessor")
    ->Arg(100)
    ->Arg(1000)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_ClipperSimplifyAndUnionOnOneProcessor(benchmark::State& state) {
    const ClipperLib::Paths paths = strokeRegionPaths(int(state.range(0)));
    const OneProcessor pinned;
    for (auto _ : state) {
        ClipperLib::Paths simplified;
        simplified.reserve(paths.size());
        for (const ClipperLib::Path& path : paths)
            simplified.push_back(ClipperCompat::simplifyPath(path, 0.75 * kUnitsPerPixel, true));
        ClipperLib::Clipper clipper;
        clipper.AddPaths(simplified, ClipperLib::ptSubject, true);
        ClipperLib::PolyTree tree;
        clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        benchmark::DoNotOptimize(tree);
    }
}
BENCHMARK(BM_ClipperSimplifyAndUnionOnOneProcessor)
    ->Arg(100)
    ->Arg(1000)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

// The union's preparation, bands and tree clean-up run on several threads;
// every result must be the one the single-threaded union gave, contour for
// contour and point for point.
#include "geometry/ClipperUtil.h"
#include "geometry/ParallelJobs.h"
#include "reference/BenchmarkShapes.h"
#include "reference/PreviousGeometry.h"

#include "GeometryTestShapes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

using namespace shapes;

namespace {

BlobContourSet region(Contour outer, std::vector<Contour> holes = {}) {
    return BlobContourSet{std::move(outer), std::move(holes)};
}

// Many squares in a grid; gap 0 makes each touch its neighbours along an edge.
std::vector<BlobContourSet> squareGrid(int count, double gap) {
    std::vector<BlobContourSet> regions;
    for (int i = 0; i < count; ++i)
        regions.push_back(region(rect((10 + gap) * (i % 8), (10 + gap) * (i / 8), 10, 10)));
    return regions;
}

struct UnionCase {
    const char* name;
    std::vector<BlobContourSet> regions;
};

std::vector<UnionCase> unionCases() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<BlobContourSet> withBadRegions = strokeRegions(60);
    withBadRegions.insert(withBadRegions.begin() + 7, region({{0, 0}, {1, 1}}));
    withBadRegions.insert(withBadRegions.begin() + 20, region({{0, 0}, {nan, 1}, {3, 0}}));
    withBadRegions.push_back(region({{0, 0}, {10, 0}, {20, 0}})); // no area
    std::vector<BlobContourSet> crossingOutlines = strokeRegions(40);
    for (int i = 0; i < 5; ++i) // bow ties: each needs a union of its own first
        crossingOutlines.push_back(
            region({{30.0 * i, 300}, {30.0 * i + 20, 320}, {30.0 * i + 20, 300}, {30.0 * i, 320}}));
    std::vector<BlobContourSet> islands = squareGrid(30, 5);
    islands.push_back(region(rect(-50, -50, 300, 300), {rect(-40, -40, 280, 280)}));
    islands.push_back(
        region(rect(400, 0, 100, 100), {rect(400, 20, 50, 50)})); // hole on the outline
    return {
        {"strokes_100", strokeRegions(100)},
        {"strokes_1000", strokeRegions(1000)},
        {"touching_squares", squareGrid(64, 0)},
        {"disjoint_squares", squareGrid(64, 3)},
        {"two_touching_at_a_corner", {region(rect(0, 0, 10, 10)), region(rect(10, 10, 10, 10))}},
        {"islands_in_a_frame_and_a_hole_on_its_outline", islands},
        {"degenerate_regions_among_strokes", withBadRegions},
        {"crossing_outlines_among_strokes", crossingOutlines},
        {"only_degenerate",
         {region({{0, 0}, {1, 0}}), region({}), region({{0, 0}, {0, 0}, {0, 0}})}},
        {"one_good_among_degenerate", {region({{0, 0}, {1, 0}}), region(circle({5, 5}, 4, 40))}},
    };
}

TEST(UnionMatchesPrevious, EveryCaseGivesThePreviousUnionsRegions) {
    for (const UnionCase& c : unionCases()) {
        SCOPED_TRACE(c.name);
        const auto expected = PreviousMethod::unionContourSets(c.regions, 0.75, 4.0);
        EXPECT_EQ(ClipperUtil::unionContourSets(c.regions, 0.75, 4.0), expected);
    }
}

// Unions started from several threads at once share the pool and still each
// give the previous result.
TEST(UnionMatchesPrevious, ConcurrentUnionsGiveThePreviousResult) {
    const std::vector<BlobContourSet> regions = strokeRegions(200);
    const auto expected = PreviousMethod::unionContourSets(regions, 0.75, 4.0);
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            if (ClipperUtil::unionContourSets(regions, 0.75, 4.0) != expected)
                ++mismatches;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(RunInParallel, RunsEveryTaskOnceIncludingFromInsideATask) {
    std::vector<std::atomic<int>> runs(300);
    runInParallel(30, [&](std::size_t outer) {
        runInParallel(10, [&](std::size_t inner) { ++runs[outer * 10 + inner]; });
    });
    for (std::size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(runs[i].load(), 1) << i;
    runInParallel(0, [](std::size_t) { FAIL(); });
}

} // namespace

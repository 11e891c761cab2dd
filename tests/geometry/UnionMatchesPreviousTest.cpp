// The union's preparation, bands and tree clean-up run on several threads;
// every result must be the one the single-threaded union gave, contour for
// contour and point for point. Its clean-up's simplification skips most
// roots and divisions and must keep exactly the points it kept before.
#include "geometry/ClipperCompat.h"
#include "geometry/ClipperUnits.h"
#include "geometry/ClipperUtil.h"
#include "geometry/ParallelJobs.h"
#include "geometry/Utilities.h"
#include "reference/BenchmarkShapes.h"
#include "reference/PreviousGeometry.h"

#include "GeometryTestShapes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <limits>
#include <numbers>
#include <random>
#include <string>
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
    // Large enough a tree to be cleaned ahead on the pool, with islands in
    // holes read after their frames.
    std::vector<BlobContourSet> islandsAmongStrokes = strokeRegions(400);
    for (int i = 0; i < 6; ++i) {
        const double x = 300.0 + 120 * i;
        islandsAmongStrokes.push_back(region(rect(x, 0, 100, 100), {rect(x + 10, 10, 80, 80)}));
        islandsAmongStrokes.push_back(region(circle({x + 50, 50}, 20, 60)));
    }
    return {
        {"strokes_100", strokeRegions(100)},
        {"strokes_1000", strokeRegions(1000)},
        {"touching_squares", squareGrid(64, 0)},
        {"disjoint_squares", squareGrid(64, 3)},
        {"two_touching_at_a_corner", {region(rect(0, 0, 10, 10)), region(rect(10, 10, 10, 10))}},
        {"islands_in_a_frame_and_a_hole_on_its_outline", islands},
        {"islands_in_frames_among_many_strokes", islandsAmongStrokes},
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

struct SimplifyCase {
    const char* name;
    Contour points;
};

std::vector<SimplifyCase> simplifyCases() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-0.6, 0.6);
    Contour wobbly;
    for (int i = 0; i < 900; ++i) {
        const double a = 2 * std::numbers::pi * i / 900;
        const double r = 200 + 15 * std::sin(a * 13) + jitter(random);
        wobbly.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    // Whole-pixel steps: many points lie exactly as far from a chord as others.
    Contour staircase;
    for (int i = 0; i < 60; ++i) {
        staircase.emplace_back(i, i / 3);
        staircase.emplace_back(i + 0.5, i / 3);
    }
    for (int i = 60; i > 0; --i)
        staircase.emplace_back(i, 40 + (i % 2));
    Contour straightRuns = line({0, 0}, {100, 0}, 1);
    for (const QPointF& p : line({100, 0}, {100, 50}, 0.5))
        straightRuns.push_back(p);
    for (const QPointF& p : line({100, 50}, {0, 50}, 2))
        straightRuns.push_back(p);
    straightRuns.push_back(straightRuns.front()); // comes back onto its start
    Contour repeats;
    for (const QPointF& p : circle({0, 0}, 30, 200)) {
        repeats.push_back(p);
        repeats.push_back(p);
    }
    auto scaled = [](Contour c, double factor) {
        for (QPointF& p : c)
            p *= factor;
        return c;
    };
    Contour withNan = circle({0, 0}, 40, 150);
    withNan[70] = {nan, 3};
    Contour withInfinity = circle({0, 0}, 40, 150);
    withInfinity[20] = {std::numeric_limits<double>::infinity(), 0};
    Contour nearTolerance; // corners at whole fractions of the tolerances
    for (int i = 0; i < 80; ++i)
        nearTolerance.emplace_back(i, (i % 4) * 0.175);
    nearTolerance.emplace_back(80, 20);
    nearTolerance.emplace_back(0, 20);
    return {
        {"wobbly_circle", wobbly},
        {"staircase", staircase},
        {"straight_runs_closed_onto_the_start", straightRuns},
        {"every_point_twice", repeats},
        {"tiny", scaled(wobbly, 1e-152)},
        {"huge", scaled(wobbly, 1e150)},
        {"a_point_not_a_number", withNan},
        {"a_point_at_infinity", withInfinity},
        {"corners_at_the_tolerance", nearTolerance},
    };
}

TEST(SimplifyMatchesPrevious, EveryShapeKeepsThePreviousPoints) {
    for (const SimplifyCase& c : simplifyCases()) {
        for (double tolerance : {0.0, 0.35, 0.5, 0.75, 3.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(tolerance));
            const auto expected = PreviousMethod::simplifyClosedPolygon(c.points, tolerance);
            const auto actual = Utilities::instance().simplifyClosedPolygon(c.points, tolerance);
            ASSERT_EQ(actual.size(), expected.size());
            for (std::size_t i = 0; i < actual.size(); ++i) {
                // Bit for bit, not a number included.
                EXPECT_EQ(std::memcmp(&actual[i], &expected[i], sizeof(QPointF)), 0) << i;
            }
        }
    }
}

// Integer paths for the contour clean-up's simplification: the union's own
// stroke outlines, lengths either side of what is worked on the stack, and
// shapes full of ties.
std::vector<std::pair<std::string, ClipperLib::Path>> simplifyPathCases() {
    std::vector<std::pair<std::string, ClipperLib::Path>> cases;
    const auto regions = strokeRegions(12);
    for (std::size_t i = 0; i < regions.size(); ++i)
        cases.emplace_back("stroke_" + std::to_string(i),
                           ClipperUtil::detail::scaledPath(regions[i].outer, 10000.0));
    std::mt19937 random(11);
    for (int n : {4, 5, 255, 256, 257, 3000}) {
        ClipperLib::Path wobbly;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * std::numbers::pi * i / n;
            wobbly.push_back(
                {ClipperLib::cInt(1e6 * std::cos(a)) + ClipperLib::cInt(random() % 9000),
                 ClipperLib::cInt(1e6 * std::sin(a)) + ClipperLib::cInt(random() % 9000)});
        }
        cases.emplace_back("wobbly_" + std::to_string(n), wobbly);
    }
    ClipperLib::Path ties; // a zigzag whose corners all lie equally far off
    for (int i = 0; i < 200; ++i)
        ties.push_back({i * 10000, (i % 2) * 3000});
    cases.emplace_back("equal_zigzag", ties);
    ClipperLib::Path grid; // few distinct places, many repeats
    for (int i = 0; i < 300; ++i)
        grid.push_back({ClipperLib::cInt(random() % 4), ClipperLib::cInt(random() % 4)});
    cases.emplace_back("repeats_on_a_tiny_grid", grid);
    ClipperLib::Path huge;
    for (int i = 0; i < 100; ++i)
        huge.push_back({ClipperLib::cInt(9e14 * std::cos(i * 0.0628)),
                        ClipperLib::cInt(9e14 * std::sin(i * 0.0628))});
    cases.emplace_back("near_the_coordinate_limit", huge);
    return cases;
}

TEST(SimplifyPathMatchesPrevious, EveryPathKeepsThePreviousPoints) {
    for (const auto& [name, path] : simplifyPathCases()) {
        for (double epsilon : {0.0, 1.0, 2500.0, 3000.0, 7500.0, 1e6, 1e13}) {
            for (bool closed : {true, false}) {
                SCOPED_TRACE(name + " at " + std::to_string(epsilon) +
                             (closed ? " closed" : " open"));
                EXPECT_EQ(ClipperCompat::simplifyPath(path, epsilon, closed),
                          PreviousMethod::simplifyPath(path, epsilon, closed));
            }
        }
    }
}

TEST(RunInParallel, RunsEveryTaskOnceIncludingFromInsideATask) {
    std::vector<std::atomic<int>> runs(300);
    runInParallel(30, [&](std::size_t outer) {
        runInParallel(10, [&](std::size_t inner) { ++runs[outer * 10 + inner]; });
    });
    for (std::size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(runs[i].load(), 1) << i;
    runInParallel(0, [](std::size_t) { FAIL(); });
    // The caller returns only once every task of a batch has run.
    for (std::size_t count : {2u, 7u, 129u, 1000u, 10007u}) {
        std::vector<std::atomic<int>> each(count);
        runInParallel(count, [&](std::size_t i) { ++each[i]; });
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_EQ(each[i].load(), 1) << i << " of " << count;
    }
}

// The union's last band task waits on the others: tasks are taken in index
// order, so every lower one is already running or done when it waits.
TEST(RunInParallel, ATaskMayWaitOnEveryLowerOne) {
    for (std::size_t count : {6u, 40u, 5000u}) {
        std::atomic<std::size_t> done{0};
        runInParallel(count, [&](std::size_t i) {
            if (i + 1 == count) {
                for (std::size_t seen; (seen = done.load()) != count - 1;)
                    done.wait(seen);
            } else if (done.fetch_add(1) + 2 == count) {
                done.notify_all();
            }
        });
        EXPECT_EQ(done.load(), count - 1);
    }
}

// What a union leaves behind is freed on the pool, not kept and not freed by
// the caller.
TEST(ReleaseInPool, FreesOnAPoolThread) {
    std::promise<std::thread::id> freedOn;
    auto freed = freedOn.get_future();
    std::shared_ptr<int> held(new int(1), [&](int* p) {
        delete p;
        freedOn.set_value(std::this_thread::get_id());
    });
    releaseInPool(std::move(held));
    ASSERT_EQ(freed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_NE(freed.get(), std::this_thread::get_id());
}

} // namespace

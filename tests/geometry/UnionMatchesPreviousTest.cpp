// The union's preparation, slabs and tree clean-up run on several threads;
// every result must cover what the single-threaded union covered, with as
// many regions and holes and no point left where a slab was cut. Its
// clean-up's simplification skips most roots and divisions and must keep
// exactly the points it kept before.
#include "geometry/ClipperCompat.h"
#include "geometry/ClipperUnits.h"
#include "geometry/ClipperUtil.h"
#include "geometry/ParallelJobs.h"
#include "geometry/Utilities.h"
#include "reference/BenchmarkShapes.h"
#include "reference/PreviousGeometry.h"

#include "GeometryTestShapes.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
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
    // Wide rings with holes that every cut crosses, below strokes, and a row
    // as wide as all of them.
    std::vector<BlobContourSet> cutHoles = strokeRegions(200);
    for (int i = 0; i < 6; ++i)
        cutHoles.push_back(region(rect(-10, 420 + 40.0 * i, 420, 30),
                                  {reversed(rect(0, 425 + 40.0 * i, 400, 20))}));
    cutHoles.push_back(region(rect(-30, -30, 470, 8)));
    // Squares each a grid unit right of the last, and a little lower so that
    // the sweep runs down and across their step: their corners take every
    // level of two short stretches of the cut axis, where the cuts first fall.
    const auto stepped = [](int count) {
        std::vector<BlobContourSet> squares;
        for (int i = 0; i < count; ++i)
            squares.push_back(region(rect(1e-4 * i, 1e-2 * i, 10, 10)));
        return squares;
    };
    const std::vector<BlobContourSet> everyLevel = stepped(300);
    // So many that no level near a cut is free: those cuts are left out.
    const std::vector<BlobContourSet> noFreeLevel = stepped(2200);
    // Slivers and specks a few grid units across.
    std::vector<BlobContourSet> tiny = strokeRegions(100);
    for (int i = 0; i < 60; ++i)
        tiny.push_back(region(rect(3.3 * i, 2.1 * i, 0.0003, 2.5)));
    for (int i = 0; i < 60; ++i)
        tiny.push_back(region(circle({5.0 * i, 250}, 0.002, 6)));
    // Crossing diagonal bars, each spanning many slabs.
    std::vector<BlobContourSet> diagonals = strokeRegions(120);
    for (int i = 0; i < 10; ++i) {
        const double x = 25.0 * i;
        diagonals.push_back(region({{x, 0}, {x + 6, 0}, {x + 206, 240}, {x + 200, 240}}));
        diagonals.push_back(region({{x + 200, 0}, {x + 206, 0}, {x + 6, 240}, {x, 240}}));
    }
    std::vector<BlobContourSet> longColumns;
    for (int row = 0; row < 4; ++row)
        for (int bar = 0; bar < 20; ++bar)
            longColumns.push_back(region({{100.0 * row, 15.0 * bar},
                                          {100.0 * row + 6, 15.0 * bar},
                                          {100.0 * row + 6, 15.0 * bar + 20},
                                          {100.0 * row, 15.0 * bar + 20}},
                                         {reversed(rect(100 * row + 1, 15 * bar + 16, 3, 3))}));
    // Upright strokes are swept with the axes swapped, and cut that way.
    const auto moved = [](std::vector<BlobContourSet> regions, auto&& place) {
        for (BlobContourSet& r : regions) {
            for (QPointF& p : r.outer)
                p = place(p);
            for (Contour& h : r.holes)
                for (QPointF& p : h)
                    p = place(p);
        }
        return regions;
    };
    const auto swapped = [](QPointF p) { return QPointF(p.y(), p.x()); };
    const auto upright = moved(strokeRegions(200), swapped);
    // Frames beside the strokes, mostly within a slab, holding a ring that
    // holds a dot: holes that keep islands, and islands with holes of their own.
    std::vector<BlobContourSet> nestedFrames = strokeRegions(200);
    for (int i = 0; i < 24; ++i) {
        const double x = 240 + 20.0 * (i % 2);
        const double y = 17.0 * i;
        nestedFrames.push_back(region(rect(x, y, 14, 14), {reversed(rect(x + 1, y + 1, 12, 12))}));
        nestedFrames.push_back(
            region(rect(x + 2, y + 2, 10, 10), {reversed(rect(x + 3, y + 3, 8, 8))}));
        nestedFrames.push_back(region(circle({x + 7, y + 7}, 2.5, 24)));
    }
    const auto uprightNestedFrames = moved(nestedFrames, swapped);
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
        {"upright_strokes", upright},
        {"strokes_1000", strokeRegions(1000)},
        {"touching_squares", squareGrid(64, 0)},
        {"disjoint_squares", squareGrid(64, 3)},
        {"two_touching_at_a_corner", {region(rect(0, 0, 10, 10)), region(rect(10, 10, 10, 10))}},
        {"one_region", {region(circle({5, 5}, 4, 40), {reversed(circle({5, 5}, 2, 20))})}},
        {"islands_in_a_frame_and_a_hole_on_its_outline", islands},
        {"islands_in_frames_among_many_strokes", islandsAmongStrokes},
        {"frames_holding_rings_holding_dots_beside_strokes", nestedFrames},
        {"upright_frames_holding_rings_holding_dots_beside_strokes", uprightNestedFrames},
        {"degenerate_regions_among_strokes", withBadRegions},
        {"crossing_outlines_among_strokes", crossingOutlines},
        {"holes_every_cut_crosses_and_a_row_spanning_all", cutHoles},
        {"corners_on_every_level_near_a_cut", everyLevel},
        {"corners_on_every_level_for_longer_than_a_cut_may_move", noFreeLevel},
        {"tiny_regions_among_strokes", tiny},
        {"crossing_diagonals_spanning_many_slabs", diagonals},
        {"columns_with_holes_at_their_ends", longColumns},
        {"only_degenerate",
         {region({{0, 0}, {1, 0}}), region({}), region({{0, 0}, {0, 0}, {0, 0}})}},
        {"one_good_among_degenerate", {region({{0, 0}, {1, 0}}), region(circle({5, 5}, 4, 40))}},
    };
}

std::size_t holeCount(const std::vector<BlobContourSet>& regions) {
    std::size_t holes = 0;
    for (const BlobContourSet& r : regions)
        holes += r.holes.size();
    return holes;
}

std::size_t pointCount(const std::vector<BlobContourSet>& regions) {
    std::size_t points = 0;
    for (const BlobContourSet& r : regions) {
        points += r.outer.size();
        for (const Contour& h : r.holes)
            points += h.size();
    }
    return points;
}

// Where each contour crosses the level y, sorted: a point of the level is
// covered when an odd number of them lie to its left (regions do not overlap,
// islands sit inside holes).
std::vector<double> crossingsAt(const std::vector<BlobContourSet>& regions, double y) {
    std::vector<double> xs;
    const auto add = [&](const Contour& c) {
        for (std::size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
            const QPointF& a = c[j];
            const QPointF& b = c[i];
            if ((a.y() < y) != (b.y() < y))
                xs.push_back(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()));
        }
    };
    for (const BlobContourSet& r : regions) {
        add(r.outer);
        for (const Contour& h : r.holes)
            add(h);
    }
    std::sort(xs.begin(), xs.end());
    return xs;
}

double perimeter(const std::vector<BlobContourSet>& regions) {
    double total = 0.0;
    const auto add = [&](const Contour& c) {
        for (std::size_t i = 0, j = c.size() - 1; i < c.size(); j = i++)
            total += std::hypot(c[i].x() - c[j].x(), c[i].y() - c[j].y());
    };
    for (const BlobContourSet& r : regions) {
        add(r.outer);
        for (const Contour& h : r.holes)
            add(h);
    }
    return total;
}

double distanceToOutline(const std::vector<BlobContourSet>& regions, QPointF p) {
    double nearest = std::numeric_limits<double>::infinity();
    const auto add = [&](const Contour& c) {
        for (std::size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
            const QPointF d = c[i] - c[j];
            const double length2 = QPointF::dotProduct(d, d);
            const double t =
                length2 > 0 ? std::clamp(QPointF::dotProduct(p - c[j], d) / length2, 0.0, 1.0) : 0;
            const QPointF off = p - (c[j] + t * d);
            nearest = std::min(nearest, std::hypot(off.x(), off.y()));
        }
    };
    for (const BlobContourSet& r : regions) {
        add(r.outer);
        for (const Contour& h : r.holes)
            add(h);
    }
    return nearest;
}

// Grouped differently, the union rounds some crossings of two edges to the
// grid point next to the one it took before (a ten-thousandth of a pixel).
// Apart from that it covers what the previous union covered, on a grid a
// third of a pixel apart (off the whole and half pixels the shapes are drawn
// on), with as many regions, holes and points: none is left where the work
// was cut up.
// Each region keeps its own holes: taken by the area inside their outlines,
// the regions have as many holes and as much filled area as before.
void expectSameRegions(const std::vector<BlobContourSet>& actual,
                       const std::vector<BlobContourSet>& expected) {
    constexpr double gridUnit = 1e-4;
    ASSERT_EQ(actual.size(), expected.size());
    EXPECT_EQ(holeCount(actual), holeCount(expected));
    EXPECT_EQ(pointCount(actual), pointCount(expected));
    EXPECT_NEAR(area(actual), area(expected), 1e-9 + 0.1 * gridUnit * perimeter(expected));
    const auto byOutline = [](const std::vector<BlobContourSet>& regions) {
        std::vector<std::pair<double, const BlobContourSet*>> sorted;
        for (const BlobContourSet& r : regions)
            sorted.emplace_back(area(r.outer), &r);
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto& l, const auto& r) { return l.first < r.first; });
        return sorted;
    };
    const auto is = byOutline(actual);
    const auto was = byOutline(expected);
    for (std::size_t i = 0; i < was.size(); ++i) {
        const std::vector<BlobContourSet> before{*was[i].second};
        const std::vector<BlobContourSet> now{*is[i].second};
        const double tolerance = 1e-9 + 0.1 * gridUnit * perimeter(before);
        EXPECT_NEAR(is[i].first, was[i].first, tolerance) << "region " << i;
        EXPECT_EQ(now.front().holes.size(), before.front().holes.size()) << "region " << i;
        EXPECT_NEAR(area(now), area(before), tolerance) << "region " << i;
    }
    double left = std::numeric_limits<double>::infinity(), top = left;
    double right = -left, bottom = -left;
    for (const BlobContourSet& r : expected)
        for (const QPointF& p : r.outer) {
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
    constexpr double step = 1.0 / 3.0;
    int mismatches = 0;
    for (double y = top + 0.0123; y < bottom; y += step) {
        const std::vector<double> was = crossingsAt(expected, y);
        const std::vector<double> is = crossingsAt(actual, y);
        for (double x = left + 0.0171; x < right; x += step) {
            const auto before = std::lower_bound(was.begin(), was.end(), x) - was.begin();
            const auto now = std::lower_bound(is.begin(), is.end(), x) - is.begin();
            if (before % 2 != now % 2 && distanceToOutline(expected, {x, y}) > 2 * gridUnit &&
                ++mismatches <= 5)
                ADD_FAILURE() << "covered " << (now % 2) << " at " << x << ", " << y;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(UnionMatchesPrevious, EveryCaseCoversWhatThePreviousUnionCovered) {
    for (const UnionCase& c : unionCases()) {
        SCOPED_TRACE(c.name);
        const auto expected = PreviousMethod::unionContourSets(c.regions, 0.75, 4.0);
        expectSameRegions(ClipperUtil::unionContourSets(c.regions, 0.75, 4.0), expected);
    }
}

// Unions started from several threads at once share the pool and still each
// give the same result.
TEST(UnionMatchesPrevious, ConcurrentUnionsGiveTheSameResult) {
    const std::vector<BlobContourSet> regions = strokeRegions(200);
    const auto expected = ClipperUtil::unionContourSets(regions, 0.75, 4.0);
    expectSameRegions(expected, PreviousMethod::unionContourSets(regions, 0.75, 4.0));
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

// A thread held to one processor unites the slabs in turn: the regions must
// be the ones the pool gives.
TEST(UnionMatchesPrevious, OneProcessorGivesThePoolsResult) {
    const std::vector<BlobContourSet> regions = strokeRegions(200);
    const auto sliced = ClipperUtil::unionContourSets(regions, 0.75, 4.0);
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof(before), &before), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    EXPECT_EQ(parallelWorkers(), 1u);
    const auto whole = ClipperUtil::unionContourSets(regions, 0.75, 4.0);
    sched_setaffinity(0, sizeof(before), &before);
    expectSameRegions(whole, sliced);
    expectSameRegions(whole, PreviousMethod::unionContourSets(regions, 0.75, 4.0));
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

// Tasks are taken in index order, so when the last one waits on the others
// every lower one is already running or done.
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

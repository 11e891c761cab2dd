/*
 * Checks the polygon helpers in ClipperCompat on small integer paths whose results can be worked
 * out by hand. The reducing helpers are compared point for point where the surviving vertices
 * matter and by size elsewhere. Outlines are judged by loop count and area, so their exact
 * vertices stay free to change.
 */
#include "geometry/ClipperCompat.h"

#include <gtest/gtest.h>

using ClipperLib::IntPoint;
using ClipperLib::Path;
using namespace ClipperCompat;

namespace {

TEST(TrimCollinear, DropsDuplicatesCollinearPointsAndSpikes) {
    // (5, 0) lies on an edge, (10, 0) is repeated, and (10, 20) is a spike that runs out and back
    // along x = 10.
    const Path square{{0, 0}, {5, 0}, {10, 0}, {10, 0}, {10, 10}, {10, 20}, {10, 10}, {0, 10}};
    EXPECT_EQ(trimCollinear(square), (Path{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    EXPECT_TRUE(trimCollinear(Path{{0, 0}, {5, 5}, {10, 10}, {3, 3}}).empty());
    EXPECT_TRUE(trimCollinear(Path{{0, 0}, {5, 5}}).empty());
    // Huge coordinates still compare exactly.
    const ClipperLib::cInt big = 1'000'000'000'000'000LL;
    // (big, 1) lies exactly between its neighbours and must go. Cross products here reach about
    // 2e30, beyond 64 bits.
    EXPECT_EQ(trimCollinear(Path{{0, 0}, {big, 1}, {2 * big, 2}, {0, big}}).size(), 3u);
}

TEST(SimplifyPath, RemovesVerticesCloserThanEpsilon) {
    const Path wobbly{{0, 0}, {50, 2}, {100, 0}, {100, 100}, {50, 97}, {0, 100}};
    // The two wobbles lie 2 and 3 off their edges, so 5 removes both and 1 keeps both.
    EXPECT_EQ(simplifyPath(wobbly, 5, true), (Path{{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
    EXPECT_EQ(simplifyPath(wobbly, 1, true), wobbly);
    EXPECT_EQ(simplifyPath(Path{{0, 0}, {5, 1}, {10, 0}}, 50, true).size(), 3u);
    // An open path keeps both ends.
    EXPECT_EQ(simplifyPath(Path{{0, 0}, {5, 1}, {10, 0}, {15, 1}}, 5, false),
              (Path{{0, 0}, {15, 1}}));
    // A closed path never falls below a triangle.
    EXPECT_EQ(simplifyPath(Path{{0, 0}, {5, 1}, {10, 0}, {5, -1}}, 50, true).size(), 3u);
}

TEST(RamerDouglasPeucker, KeepsPointsFartherThanEpsilon) {
    const Path run{{0, 0}, {10, 1}, {20, 0}, {30, 8}, {40, 0}, {50, 0}};
    // (30, 8) is 8 off the end-to-end chord and splits the run. (20, 0) and (40, 0) are then over
    // 2 off the new chords, while (10, 1) is only 1 off its last one.
    EXPECT_EQ(ramerDouglasPeucker(run, 2), (Path{{0, 0}, {20, 0}, {30, 8}, {40, 0}, {50, 0}}));
    EXPECT_EQ(ramerDouglasPeucker(run, 10), (Path{{0, 0}, {50, 0}}));
    const Path four{{0, 0}, {10, 9}, {20, 0}, {30, 0}};
    // Four points come back whole although none is farther than 9 from the chord.
    EXPECT_EQ(ramerDouglasPeucker(four, 100), four);
}

TEST(VariableWidthOutline, OpenPathIsOneLoopAndClosedPathTwo) {
    const Path path{{0, 0}, {1000, 0}, {2000, 0}};
    const std::vector<double> widths{100, 200, 100};
    EXPECT_EQ(variableWidthOutline(path, widths, OutlineJoin::Round, false, 6, 10).size(), 1u);
    const Path loop{{0, 0}, {1000, 0}, {1000, 1000}};
    EXPECT_EQ(variableWidthOutline(loop, widths, OutlineJoin::Round, true, 6, 10).size(), 2u);
    // Two widths for three points give no outline, as each point needs its own.
    EXPECT_TRUE(variableWidthOutline(path, {1, 2}, OutlineJoin::Round, false, 6, 10).empty());
    // A repeated point keeps the larger of its widths.
    const auto single =
        variableWidthOutline(Path{{0, 0}, {0, 0}}, {10, 500}, OutlineJoin::Round, false, 6, 1);
    ASSERT_EQ(single.size(), 1u);
    // The width acts as a radius here: the lone point becomes a disc of radius 500.
    EXPECT_NEAR(std::fabs(ClipperLib::Area(single[0])), 3.14159 * 500 * 500,
                3.14159 * 500 * 500 * 0.01);
}

} // namespace

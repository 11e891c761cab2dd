/*
 * Tests the helpers that tidy a chain during sculpting: the falloff, rejoining joints, limiting
 * handles, removing anchors and relaxing a zigzag. The removal and smoothing functions edit the
 * chain passed to them, so the tests examine that chain and use the figure and target as context.
 * Closed chains keep at least three pieces, and open ones keep their ends. Removal is also blocked
 * while the global edit guard is on.
 */
#include "strokes/SculptSmoothing.h"

#include "geometry/StrokeEditGuard.h"
#include "strokes/SculptBrush.h"

#include "EditTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A closed chain of n nearly collinear-joint pieces around a large circle.
ThickCubicChain polygon(int n, double radius) {
    std::vector<QPointF> points;
    for (int i = 0; i <= n; ++i) {
        // The modulo makes the last point an exact copy of the first. With i = n the sine of 2 *
        // pi would come out slightly off zero and leave a gap.
        const double a = 2 * M_PI * (i % n) / n;
        points.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return straightChain(points);
}

// A square with two extra anchors on its top edge, as a closed chain.
ThickCubicChain squareWithExtras() {
    return straightChain({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 0}});
}

TEST(SculptSmoothing, FalloffIsSmoothAndBounded) {
    EXPECT_EQ(sculptFalloff(0, 10), 1.0);
    EXPECT_EQ(sculptFalloff(10, 10), 0.0);
    // A zero radius gives no influence instead of a division by zero.
    EXPECT_EQ(sculptFalloff(3, 0), 0.0);
    EXPECT_NEAR(sculptFalloff(5, 10), 0.5, 1e-12);
}

TEST(SculptSmoothing, RejoinAndClampKeepChainsSound) {
    ThickCubicChain chain = straightChain({{0, 0}, {10, 0}, {20, 0}});
    chain[1].p0 = {10, 2};
    rejoinChain(chain, false);
    // The two copies of the joint, (10, 0) and (10, 2), meet halfway at (10, 1).
    EXPECT_EQ(chain[0].p3, QPointF(10, 1));
    EXPECT_EQ(chain[1].p0, QPointF(10, 1));

    ThickCubicChain handles = straightChain({{0, 0}, {30, 0}});
    handles[0].cp1 = {0, 40};
    handles[0].cp2 = {25, 0};
    clampHandleLengths(handles, {0});
    // A handle may be at most 0.66 of its piece's chord: 0.66 * 30 = 19.8, so cp1 is cut from 40
    // with its direction kept. cp2 is 5 from its anchor and stays.
    EXPECT_NEAR(handles[0].cp1.y(), 0.66 * 30, 1e-9);
    EXPECT_EQ(handles[0].cp2, QPointF(25, 0)); // never lengthened
    ThickCubicChain point = straightChain({{5, 5}, {5, 5}});
    point[0].cp1 = {9, 9};
    // Joint 1 is the end of the single piece, yet cp1 at its start is limited too. The chord is
    // zero here, so the handle collapses onto the anchor.
    clampHandleLengths(point, {1});
    EXPECT_EQ(point[0].cp1, QPointF(5, 5));
}

TEST(SculptSmoothing, CollinearRemovalRespectsTheClosedMinimumAndCorners) {
    Figure figure = figureWithStrokes({strokeOf(squareWithExtras(), true)});
    const DrawingStrokeEditTarget target{1, 0, -1, 0, Anchor};
    ThickCubicChain chain = squareWithExtras();
    // Joints 1 and 2 lie on a straight edge; corners 0, 3, 4, 5 do not qualify.
    EXPECT_TRUE(sculptRemoveCollinearAnchors(figure, target, chain, true, {15, 0}, 40, 1));
    EXPECT_EQ(chain.size(), 4u);
    EXPECT_FALSE(sculptRemoveCollinearAnchors(figure, target, chain, true, {15, 0}, 40, 1));

    ThickCubicChain corner = squareWithExtras();
    // The joints are as straight as before; the corner mark alone protects them.
    markCornerJoint(corner, 1, true);
    markCornerJoint(corner, 2, true);
    EXPECT_FALSE(sculptRemoveCollinearAnchors(figure, target, corner, true, {15, 0}, 40, 1));

    // A closed 4-piece chain loses at most one anchor, a 3-piece one none.
    ThickCubicChain four = polygon(4, 1000);
    // Moves joint 1 to the midpoint of its neighbours, (1000, 0) and (-1000, 0), so it lands on
    // (0, 0) and qualifies for removal. Both copies have to move or the chain would be torn.
    four[1].p0 = (four[0].p0 + four[2].p0) / 2.0;
    four[0].p3 = four[1].p0;
    EXPECT_TRUE(sculptRemoveCollinearAnchors(figure, target, four, true, four[1].p0, 2000, 1));
    EXPECT_EQ(four.size(), 3u);
    ThickCubicChain three = polygon(3, 5);
    // The tolerance of 100 dwarfs a triangle of radius 5, so what stops the removal is the minimum
    // of three pieces.
    EXPECT_FALSE(sculptRemoveCollinearAnchors(figure, target, three, true, {0, 0}, 50, 100));
}

TEST(SculptSmoothing, NothingIsRemovedWhileGuarded) {
    Figure figure = figureWithStrokes({strokeOf(squareWithExtras(), true)});
    const DrawingStrokeEditTarget target{1, 0, -1, 0, Anchor};
    ThickCubicChain chain = squareWithExtras();
    setStrokeEditGuard([] { return true; });
    EXPECT_FALSE(sculptRemoveCollinearAnchors(figure, target, chain, true, {15, 0}, 40, 1));
    EXPECT_FALSE(sculptRemoveRedundantAnchors(figure, target, chain, true, {15, 0}, 40, 1));
    setStrokeEditGuard({});
    EXPECT_EQ(chain, squareWithExtras());
}

TEST(SculptSmoothing, SmoothRelaxesInsideAndKeepsOpenEnds) {
    ThickCubicChain zigzag = straightChain({{0, 0}, {10, 8}, {20, -8}, {30, 8}, {40, -8}, {50, 0}});
    Figure figure = figureWithStrokes({strokeOf(zigzag)});
    const DrawingStrokeEditTarget target{1, 0, -1, 0, Anchor};
    ThickCubicChain chain = zigzag;
    EXPECT_FALSE(sculptSmoothChain(figure, target, chain, false, {25, 0}, 60, 0.0));
    EXPECT_FALSE(sculptSmoothChain(figure, target, chain, false, {500, 500}, 20, 1.0));
    EXPECT_EQ(chain, zigzag);
    for (int step = 0; step < 5; ++step)
        ASSERT_TRUE(sculptSmoothChain(figure, target, chain, false, {25, 0}, 60, 1.0));
    // The ends are 25 from the brush centre and well inside its radius of 60, so they stay put
    // because the chain is open.
    EXPECT_EQ(chain.front().p0, QPointF(0, 0));
    EXPECT_EQ(chain.back().p3, QPointF(50, 0));
    for (std::size_t i = 1; i < chain.size(); ++i) {
        EXPECT_EQ(chain[i - 1].p3, chain[i].p0);
        // The inner joints start at a height of 8 on either side, and each must have come closer
        // to the axis.
        EXPECT_LT(std::abs(chain[i].p0.y()), 8.0);
    }
}

} // namespace

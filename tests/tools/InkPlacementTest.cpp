#include "geometry/FigureFixtures.h"

#include "geometry/InkPlacement.h"
#include "geometry/Utilities.h"

#include <gtest/gtest.h>

#include <cmath>

using fixtures::drawingLimb;
using fixtures::figureAt;
using fixtures::limb;
using fixtures::strokeThrough;

namespace {

// A limb from (0, 0) to (100, 0) whose drawing space (40 x 100) has its axis
// from (20, 0) to (20, 50): the anchors lie 50 apart.
Figure shapedDrawing() {
    Figure f =
        figureAt({0, 0}, {drawingLimb(1, 100, 0, {40, 100}, {strokeThrough({{20, 0}, {20, 50}})})});
    f.segments[0].imageEnd = {0.5, 0.5};
    return f;
}

void expectNear(const QPointF& a, const QPointF& b, double tolerance = 1e-6) {
    EXPECT_NEAR(a.x(), b.x(), tolerance);
    EXPECT_NEAR(a.y(), b.y(), tolerance);
}

TEST(InkPlacement, StraightUntaperedLimbsHaveNone) {
    Figure f = shapedDrawing();
    Utilities& u = Utilities::instance();
    InkPlacement p;
    EXPECT_FALSE(u.inkPlacement(f, f.segments[0], p));
    EXPECT_FALSE(p.valid);
    EXPECT_EQ(Utilities::mapPointAlongSpine(p, {3, 4}), QPointF(3, 4));
    // No strokes, no placement, whatever the shape.
    f.segments[0].taperEnd = 0.5;
    EXPECT_TRUE(u.hasInkPlacement(f, f.segments[0]));
    f.segments[0].drawingStrokes.clear();
    EXPECT_FALSE(u.hasInkPlacement(f, f.segments[0]));
}

TEST(InkPlacement, BendyLimbScalesTheDrawingOntoItsSpine) {
    Figure f = shapedDrawing();
    Segment& s = f.segments[0];
    s.bendy = true;
    s.curve = 90;
    Utilities& u = Utilities::instance();
    InkPlacement p;
    ASSERT_TRUE(u.inkPlacement(f, s, p));
    const SpineSamples& spine = *p.spine;
    EXPECT_NEAR(p.scale, p.spineLength / 50, 1e-12);
    expectNear(Utilities::mapPointAlongSpine(p, {20, 0}), spine.points.front());
    expectNear(Utilities::mapPointAlongSpine(p, {20, 50}), spine.points.back());
    // 10 from the axis on its normal side at mid-length lands 10 x scale from
    // the spine's middle along its normal there.
    const InkPlacement::Frame middle = p.spineFrameAt(0.5);
    const QPointF placed = Utilities::mapPointAlongSpine(p, QPointF(20, 25) + p.sourceNormal * 10);
    expectNear(placed, middle.point + middle.normal * (10 * p.scale), 1e-6);
    // Beyond the tip the drawing runs straight on along the last tangent.
    expectNear(Utilities::mapPointAlongSpine(p, {20, 60}),
               spine.points.back() + spine.tangents.back() * (10 * p.scale), 1e-6);

    s.flippedV = true;
    ASSERT_TRUE(u.inkPlacement(f, s, p));
    expectNear(Utilities::mapPointAlongSpine(p, {20, 50}), p.spine->points.front());
    s.flippedV = false;
    s.flippedH = true;
    ASSERT_TRUE(u.inkPlacement(f, s, p));
    const InkPlacement::Frame m = p.spineFrameAt(0.5);
    expectNear(Utilities::mapPointAlongSpine(p, QPointF(20, 25) + p.sourceNormal * 10),
               m.point - m.normal * (10 * p.scale), 1e-6);
}

TEST(InkPlacement, TaperHalvesTheAcrossDistanceAtMidLength) {
    Figure f = shapedDrawing();
    Segment& s = f.segments[0];
    s.taperMiddle = 0.5;
    InkPlacement p;
    ASSERT_TRUE(Utilities::instance().inkPlacement(f, s, p));
    const InkPlacement::Frame m = p.spineFrameAt(0.5);
    expectNear(Utilities::mapPointAlongSpine(p, QPointF(20, 25) + p.sourceNormal * 10),
               m.point + m.normal * (5 * p.scale), 1e-6);
    const InkPlacement::Frame start = p.spineFrameAt(0);
    expectNear(Utilities::mapPointAlongSpine(p, QPointF(20, 0) + p.sourceNormal * 10),
               start.point + start.normal * (10 * p.scale), 1e-6);
}

TEST(InkPlacement, RubberFollowersNeverHaveOne) {
    Figure f = figureAt({0, 0}, {limb(1, -1, 0, 50), limb(2, 1, 0, 50)});
    f.segments[0].rubber = true;
    f.segments[0].drawingStrokes = {strokeThrough({{0, 0}, {0, 40}})};
    f.segments[0].taperEnd = 0.5;
    ASSERT_TRUE(Utilities::instance().isRubberFollower(f, f.segments[0]));
    EXPECT_FALSE(Utilities::instance().hasInkPlacement(f, f.segments[0]));
}

} // namespace

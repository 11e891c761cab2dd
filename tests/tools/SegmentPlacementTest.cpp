/*
 * Checks the geometry that places segments and shapes them: joint positions along parent chains,
 * bendy arcs, slopes, segment outlines, rubber chains and the sampled spines that drawings follow.
 * Figures are built in memory from small limbs and handed to the shared Utilities instance, with
 * no tools or canvas involved. The y axis points down, so a limb along +x with a positive curve
 * bends toward negative y. Several tests feed in cyclic or dangling parents, where the walk along
 * the chain has to end by itself.
 */
#include "geometry/Utilities.h"

#include "geometry/FigureFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using fixtures::figureAt;
using fixtures::limb;

namespace {

// The default tolerance suits expected values written to three decimals; exact results are
// compared with a tighter one.
void expectNear(const QPointF& actual, const QPointF& expected, double tolerance = 1e-3) {
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

TEST(SegmentPosition, AccumulatesScaledOffsetsAlongTheParentChain) {
    const Utilities& u = Utilities::instance();
    Figure f = figureAt({10, 20}, {limb(1, -1, 0, 0), limb(2, 1, 30, 0), limb(3, 2, 0, 40)}, 2.0);
    expectNear(u.segmentPosition(f, f.segments[0]), {10, 20});
    // Each limb's offset is multiplied by the figure scale of 2 and added to the origin: 2 * 30 =
    // 60 across and 2 * 40 = 80 down, which gives (70, 100).
    expectNear(u.segmentPosition(f, f.segments[2]), {10 + 60, 20 + 80});
}

TEST(SegmentPosition, EndsOnCyclicAndDanglingParents) {
    const Utilities& u = Utilities::instance();
    Figure cyclic = figureAt({0, 0}, {limb(1, 2, 10, 0), limb(2, 1, 0, 10)});
    // Segments 1 and 2 are each other's parent, so no position is the right one. What matters is
    // that the walk stops and gives a finite number.
    const QPointF p = u.segmentPosition(cyclic, cyclic.segments[0]);
    EXPECT_TRUE(std::isfinite(p.x()));
    Figure dangling = figureAt({0, 0}, {limb(1, 99, 10, 0)});
    // Parent 99 does not exist, so the limb hangs from the figure's origin by its own offset.
    expectNear(u.segmentPosition(dangling, dangling.segments[0]), {10, 0});
    // The possible ancestor comes second and the segment whose parents are walked third. Id 5 is
    // nowhere in the cycle, so the search has to give up after going round.
    EXPECT_FALSE(u.isAncestorSegment(cyclic, limb(5, -1, 0, 0), cyclic.segments[0]));
    EXPECT_TRUE(u.isAncestorSegment(cyclic, cyclic.segments[1], cyclic.segments[0]));
}

// The chord gives the arc's length and its starting direction, not the line between its ends. A
// null mid means that the middle is not checked.
struct BendyCase {
    QPointF chord;
    QPointF end;
    QPointF mid;
};

class BendySegmentVector : public ::testing::TestWithParam<BendyCase> {};

TEST_P(BendySegmentVector, TurnsByTheCurve) {
    Segment s = limb(1, -1, GetParam().chord.x(), GetParam().chord.y());
    s.bendy = true;
    s.curve = 90;
    const Figure f = figureAt({0, 0}, {s});
    const auto [end, mid] = Utilities::instance().bendySegmentVector(f, f.segments[0]);
    expectNear(end, GetParam().end);
    if (!GetParam().mid.isNull())
        expectNear(mid, GetParam().mid);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BendySegmentVector,
    ::testing::Values(BendyCase{{100, 0}, {63.662, -63.662}, {45.016, -18.646}},
                      BendyCase{{0, 100}, {63.662, 63.662}, {}},
                      BendyCase{{-100, 0}, {-63.662, 63.662}, {}}));

TEST(SegmentPosition, StraightChildOfABendyParentFollowsTheArc) {
    Segment parent = limb(1, -1, 100, 0);
    parent.bendy = true;
    parent.curve = 90;
    const Figure f = figureAt({0, 0}, {parent, limb(2, 1, 0, 10)});
    const Utilities& u = Utilities::instance();
    // The child starts at the arc's end, and its own offset is not turned with the arc: -63.662 +
    // 10 = -53.662.
    expectNear(u.segmentPosition(f, f.segments[1]), {63.662, -53.662});
    // With the last argument true the bend is left out, and the result is the straight end.
    expectNear(u.segmentPosition(f, f.segments[0], true), {100, 0});
    Segment flat = parent;
    // A curve of 0 would mean an infinite radius, so a flat bendy limb has to behave like a
    // straight one.
    flat.curve = 0;
    const Figure g = figureAt({0, 0}, {flat});
    expectNear(u.segmentPosition(g, g.segments[0]), {100, 0});
}

TEST(BendyArc, StartsAtTheJointAndSweepsTheCurve) {
    Segment s = limb(1, -1, 100, 0);
    s.bendy = true;
    s.curve = 90;
    const Figure f = figureAt({0, 0}, {s});
    const BendyArc arc = Utilities::instance().bendyArc(f, f.segments[0]);
    EXPECT_NEAR(arc.radius, 63.662, 1e-3);
    // Qt measures arc angles counterclockwise from three o'clock, so 270 is the bottom of the
    // circle. The joint sits there, with the centre one radius above it at y = -63.662.
    EXPECT_NEAR(arc.startAngle, 270, 1e-3);
    EXPECT_NEAR(arc.width, 127.324, 1e-3);
    EXPECT_NEAR(arc.centerY, -63.662, 1e-3);
    Segment left = limb(1, -1, -100, 0);
    left.bendy = true;
    left.curve = 90;
    const Figure g = figureAt({0, 0}, {left});
    const BendyArc leftArc = Utilities::instance().bendyArc(g, g.segments[0]);
    // This limb bends downward, so its centre lies below the joint. The negative radius mirrors
    // the circle, which keeps the start angle at 270.
    EXPECT_NEAR(leftArc.radius, -63.662, 1e-3);
    EXPECT_NEAR(leftArc.startAngle, 270, 1e-3);
    // The arc drawn from the joint ends where the segment ends.
    QPainterPath path(QPointF(0, 0));
    // arcTo first draws a line from the current point to the arc's start, so the path has to begin
    // at the joint.
    path.arcTo(QRectF(leftArc.x, leftArc.y, leftArc.width, leftArc.height), leftArc.startAngle,
               leftArc.sweep);
    expectNear(path.currentPosition(), Utilities::instance().segmentPosition(g, g.segments[0]),
               1e-2);
}

TEST(SlopeFunctions, NeverZeroOrInfinite) {
    // A vertical pair has no run, so 1e-7 stands in for it: 5 / 1e-7 = 5e7. A level pair gives
    // 1e-7 instead of 0, so callers can divide by the slope.
    EXPECT_DOUBLE_EQ(Utilities::pointSlope({0, 0}, {0, 5}), -5e7);
    EXPECT_DOUBLE_EQ(Utilities::pointSlope({0, 0}, {5, 0}), 1e-7);
    expectNear(Utilities::pointAlongSlope({0, 0}, 0, 10), {-10, 0}, 1e-12);
    // Two points on a line lie at a given distance. For slopes of -1 and 1 the one with the
    // smaller y is returned.
    expectNear(Utilities::pointAlongSlope({0, 0}, -1, std::sqrt(2.0)), {1, -1}, 1e-6);
    expectNear(Utilities::pointAlongSlope({0, 0}, 1, std::sqrt(2.0)), {-1, -1}, 1e-6);
}

TEST(SegmentShapes, StraightBowedAndEllipse) {
    Utilities& u = Utilities::instance();
    Figure f = figureAt({0, 0}, {limb(1, -1, 100, 0)});
    SegmentShape line = u.segmentPath(f, f.segments[0]);
    expectNear(line.midPoint, {50, 0});
    // Two elements are one move and one line. The centre line stays empty because the limb has no
    // taper.
    EXPECT_EQ(line.path.elementCount(), 2);
    EXPECT_TRUE(line.centerLine.isEmpty());

    f.segments[0].curve = 20;
    SegmentShape bowed = u.segmentPath(f, f.segments[0]);
    // The control point (50, -20) puts the curve's middle 10 above the chord.
    expectNear(bowed.midPoint, {50, -10}, 1e-2);
    Figure g = figureAt({0, 0}, {limb(1, -1, -100, 0)});
    g.segments[0].curve = 20;
    // The bow turns with the limb: pointing left, the same curve of 20 puts the middle at y = 10
    // instead of -10.
    expectNear(u.segmentPath(g, g.segments[0]).midPoint, {-50, 10}, 1e-2);

    Figure e = figureAt({0, 0}, {limb(1, -1, 100, 0)});
    e.segments[0].type = Segment::Ellipse;
    e.segments[0].ratio = 0.5;
    SegmentShape ellipse = u.segmentPath(e, e.segments[0]);
    expectNear(ellipse.center, {50, 0});
    EXPECT_NEAR(ellipse.rotationDegrees, 180, 1e-9);
    // The length of 100 is the ellipse's width, and the ratio of 0.5 makes it 50 high, so these
    // two points lie 25 to either side of the centre.
    expectNear(ellipse.midPoint, {50, -25});
    expectNear(ellipse.sidePoint, {50, 25});
    EXPECT_NEAR(ellipse.path.boundingRect().width(), 100, 1e-6);
    EXPECT_NEAR(ellipse.path.boundingRect().height(), 50, 1e-6);
}

TEST(SegmentShapes, TaperedLimbOutlines) {
    Utilities& u = Utilities::instance();
    Figure f = figureAt({0, 0}, {limb(1, -1, 100, 0)});
    f.segments[0].setTaperEnd(0.5);
    f.segments[0].setTaperMiddle(1.0);
    SegmentShape round = u.segmentPath(f, f.segments[0]);
    EXPECT_FALSE(round.centerLine.isEmpty());
    EXPECT_TRUE(round.path.contains(QPointF(0, 4.9)));
    // At the start 4.9 from the axis is still inside, but the taper of 0.5 narrows the end so much
    // that 4 is already outside.
    EXPECT_FALSE(round.path.contains(QPointF(100, 4)));
    EXPECT_TRUE(round.path.contains(QPointF(-2, 0))); // round cap beyond the start
    f.segments[0].capStyle = Segment::FlatCap;
    SegmentShape flat = u.segmentPath(f, f.segments[0]);
    // Flat caps stop at the joints, so the box runs exactly from 0 to 100, while the round cap
    // above reached past the start.
    EXPECT_NEAR(flat.path.boundingRect().left(), 0, 1e-6);
    EXPECT_NEAR(flat.path.boundingRect().right(), 100, 1e-6);
}

TEST(SegmentShapes, BendyLimbUnderATranslucentColourIsAPolyline) {
    Utilities& u = Utilities::instance();
    Segment s = limb(1, -1, 100, 0);
    s.bendy = true;
    s.curve = 60;
    Figure f = figureAt({0, 0}, {s});
    // A single curve element is enough to tell a curved path from a polyline, which has only moves
    // and lines.
    auto hasCurves = [](const QPainterPath& path) {
        for (int i = 0; i < path.elementCount(); ++i)
            if (path.elementAt(i).isCurveTo())
                return true;
        return false;
    };
    EXPECT_TRUE(hasCurves(u.segmentPath(f, f.segments[0]).path));
    // Only the figure's alpha changes here, so the form of the path depends on the colour as well
    // as on the geometry.
    f.setColor(QColor(0, 0, 0, 128));
    const QPainterPath polyline = u.segmentPath(f, f.segments[0]).path;
    EXPECT_FALSE(hasCurves(polyline));
    // The joint, 50 arc points (the first of which is the joint itself) and the end.
    EXPECT_EQ(polyline.elementCount(), 51);
}

TEST(RubberChains, ChainJointsAndFollowers) {
    Segment rubber = limb(1, -1, 0, 100);
    rubber.rubber = true;
    rubber.setRubberBend(3);
    Figure f = figureAt({0, 0}, {rubber, limb(2, 1, 0, 100)});
    RubberChain chain;
    // The chain is asked for from its last segment, the plain limb, and collected back to the
    // rubber's root.
    ASSERT_TRUE(rubberChain(f, f.segments[1], chain));
    EXPECT_EQ(chain.joints, (std::vector<QPointF>{{0, 0}, {0, 100}, {0, 200}}));
    // The rubber's bend of 3 weights the joint at its end, (0, 100); the two outer joints keep a
    // weight of 1.
    EXPECT_EQ(chain.weights, (std::vector<double>{1, 3, 1}));
    EXPECT_EQ(chain.segmentIds, (std::vector<int>{1, 2}));
    Utilities& u = Utilities::instance();
    EXPECT_TRUE(u.isRubberFollower(f, f.segments[0]));
    // The end segment draws the whole chain along its spine; the follower nothing.
    EXPECT_TRUE(u.segmentPath(f, f.segments[0]).path.isEmpty());
    const SegmentShape end = u.segmentPath(f, f.segments[1]);
    expectNear(end.start, {0, 0});
    expectNear(end.end, {0, 200});
    // A straight chain's spline stays on the line.
    for (const QPointF& p : u.segmentSpine(f, f.segments[1])->samples.points)
        EXPECT_NEAR(p.x(), 0, 1e-9);

    // A bent end segment ends no chain, so the rubber segment draws itself.
    f.segments[1].curve = 10;
    EXPECT_FALSE(rubberChain(f, f.segments[1], chain));
    EXPECT_FALSE(u.isRubberFollower(f, f.segments[0]));
}

TEST(RubberChains, TwoNonStaticChildrenMeanNoTarget) {
    Segment rubber = limb(1, -1, 0, 100);
    rubber.rubber = true;
    Figure f = figureAt({0, 0}, {rubber, limb(2, 1, 0, 100), limb(3, 1, 50, 0)});
    // With two candidates the rubber has no single segment to run on into, so the result is -1.
    // Making segment 3 static takes it out of the count and leaves 2.
    EXPECT_EQ(rubberTarget(f, f.segments[0]), -1);
    f.segments[2].isStatic = true;
    EXPECT_EQ(rubberTarget(f, f.segments[0]), 2);
    // A cycle of rubber targets from a file ends.
    Segment a = limb(1, 2, 0, 10), b = limb(2, 1, 0, 10);
    a.rubber = b.rubber = true;
    Figure cyclic = figureAt({0, 0}, {a, b});
    // Each rubber segment leads to the other and no plain limb is ever reached, so the answer is
    // false.
    EXPECT_FALSE(rubberChainEndsInLimb(cyclic, cyclic.segments[0]));
}

TEST(Spines, CachedUntilTheSegmentChanges) {
    Utilities& u = Utilities::instance();
    Segment s = limb(1, -1, 100, 0);
    s.curve = 30;
    s.drawingStrokes.resize(1);
    Figure f = figureAt({0, 0}, {s});
    f.id = 4242;
    ASSERT_TRUE(f.segments[0].needsSpine());
    const SpineCacheEntry* first = u.segmentSpine(f, f.segments[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->samples.points.size(), 41u);
    // The hash is copied because the entry belongs to the cache and a later call may rewrite it.
    const std::uint64_t hash = first->validityHash;
    EXPECT_EQ(u.segmentSpine(f, f.segments[0])->validityHash, hash);
    f.location = QPointF(5, 0);
    // Nothing in the segment changed, but moving the figure also has to renew the spine.
    EXPECT_NE(u.segmentSpine(f, f.segments[0])->validityHash, hash);
    Segment plain = limb(1, -1, 100, 0);
    EXPECT_FALSE(plain.needsSpine());
    plain.drawingStrokes.resize(1);
    // Strokes alone do not call for a spine: this limb is straight, unlike the one above with its
    // curve of 30.
    EXPECT_FALSE(plain.needsSpine());
}

TEST(Spines, PointAtParameterInterpolates) {
    SpineSamples samples;
    samples.points = {{0, 0}, {4, 0}, {6, 0}, {10, 0}};
    samples.parameters = {0, 0.4, 0.6, 1};
    // 0.5 lies halfway between the parameters 0.4 and 0.6, so the point is halfway between x = 4
    // and x = 6. Parameters outside 0 to 1 are held at the ends, and empty samples give a default
    // point.
    expectNear(spinePointAt(samples, 0.5), {5, 0}, 1e-12);
    expectNear(spinePointAt(samples, -1), {0, 0}, 1e-12);
    expectNear(spinePointAt(samples, 2), {10, 0}, 1e-12);
    EXPECT_EQ(spinePointAt(SpineSamples(), 0.5), QPointF());
}

} // namespace

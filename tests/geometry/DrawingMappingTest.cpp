/*
 * Checks how a drawing attached to a limb moves between its own space and the world.
 * computeDrawingAnchorMapping lays two local anchors onto the limb's joints, which settles scale,
 * direction and flips, and the functions for points, strokes, paths and polygons work from that
 * mapping. Passing the segment as well lets its taper bend the result across the axis, so a round
 * trip needs the same segment in both directions. An invalid mapping leaves points where they are.
 * Further tests cover the choice of placement, the bounds, and anchors stored as fractions of a
 * rectangle.
 */
#include "FigureFixtures.h"

#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingRestBounds.h"
#include "geometry/DrawingTransforms.h"
#include "geometry/Utilities.h"

#include <gtest/gtest.h>

#include <cmath>

using fixtures::drawingLimb;
using fixtures::figureAt;
using fixtures::limb;
using fixtures::strokeThrough;

namespace {

// A root limb at (100, 100) pointing down by dy, holding a drawing space of
// 40 x 100 whose anchors (20, 0) and (20, 100) lie on its axis.
Figure postedDrawing(double dx, double dy) {
    return figureAt({100, 100},
                    {drawingLimb(1, dx, dy, {40, 100}, {strokeThrough({{20, 0}, {20, 100}}, 4)})});
}

// Compares the coordinates separately, so that a failure tells which one is off.
void expectNear(const QPointF& a, const QPointF& b, double tolerance = 1e-9) {
    EXPECT_NEAR(a.x(), b.x(), tolerance) << "x";
    EXPECT_NEAR(a.y(), b.y(), tolerance) << "y";
}

// The limb (30, 40) is 50 long and the local anchors are 100 apart, hence the scale of 50 / 100 =
// 0.5.
TEST(DrawingAnchorMapping, LocalAnchorsLandOnTheJoints) {
    const Figure f = postedDrawing(30, 40);
    const Segment& s = f.segments[0];
    const DrawingAnchorMapping m = computeDrawingAnchorMapping(f, s, &Utilities::instance());
    ASSERT_TRUE(m.valid);
    EXPECT_DOUBLE_EQ(m.scale, 0.5);
    expectNear(mapDrawingPointToWorld(m, m.localStart, &s), QPointF(100, 100));
    expectNear(mapDrawingPointToWorld(m, m.localEnd, &s), QPointF(130, 140));
    expectNear(drawingAnchorWorldPoint(f, s, DrawingAnchor::End), QPointF(130, 140));
}

TEST(DrawingAnchorMapping, ScaleDoublesDistancesAndWidthsFollow) {
    Figure f = postedDrawing(0, 200);
    const Segment& s = f.segments[0];
    const DrawingAnchorMapping m = computeDrawingAnchorMapping(f, s, &Utilities::instance());
    ASSERT_DOUBLE_EQ(m.scale, 2.0);
    // 10 beside the axis lies 20 beside the limb, on the same side.
    const QPointF a = mapDrawingPointToWorld(m, {30, 50}, &s);
    expectNear(a, QPointF(120, 200));
    const DrawingPlacement p = drawingSegmentPlacement(f, s);
    ASSERT_TRUE(p.options.mapped);
    // The options point into the placement that holds them. A plain memberwise copy would go on
    // pointing at the source and dangle once that is gone, so copying has to redirect the pointer.
    EXPECT_EQ(p.options.mapping, &p.mapping);
    EXPECT_DOUBLE_EQ(scaleForDrawingRender(4, &s, p.options), 8.0);
    // A copy points at its own mapping.
    const DrawingPlacement copy = p;
    EXPECT_EQ(copy.options.mapping, &copy.mapping);
}

// flippedV swaps the ends along the axis, so the local start lands on the far joint. flippedH
// mirrors across it, so 10 to the right of the axis becomes 10 to the left.
TEST(DrawingAnchorMapping, FlipsMirrorAcrossAndAlongTheAxis) {
    Figure f = postedDrawing(0, 100);
    Segment& s = f.segments[0];
    s.flippedV = true;
    DrawingAnchorMapping m = computeDrawingAnchorMapping(f, s, &Utilities::instance());
    expectNear(mapDrawingPointToWorld(m, m.localStart), QPointF(100, 200));
    expectNear(mapDrawingPointToWorld(m, m.localEnd), QPointF(100, 100));
    s.flippedV = false;
    s.flippedH = true;
    // The mapping carries the flips, so it has to be computed again after a flag changes.
    m = computeDrawingAnchorMapping(f, s, &Utilities::instance());
    expectNear(mapDrawingPointToWorld(m, {30, 50}), QPointF(90, 150));
    expectNear(mapDrawingPointToWorld(m, {10, 50}), QPointF(110, 150));
}

// One row of flips, limb direction, thickness and taper. The taper factors stay above 0, since a
// factor of 0 would fold points onto the axis and leave nothing to invert.
struct RoundTripCase {
    bool flipH;
    bool flipV;
    double dy;
    double thickness;
    double taperStart;
    double taperMiddle;
    double taperEnd;
};

class MappingRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(MappingRoundTrip, WorldToDrawingUndoesDrawingToWorld) {
    const RoundTripCase c = GetParam();
    Figure f = postedDrawing(35, c.dy);
    Segment& s = f.segments[0];
    s.flippedH = c.flipH;
    s.flippedV = c.flipV;
    s.thickness = c.thickness;
    s.setTaperStart(c.taperStart);
    s.setTaperMiddle(c.taperMiddle);
    s.setTaperEnd(c.taperEnd);
    const DrawingAnchorMapping m = computeDrawingAnchorMapping(f, s, &Utilities::instance());
    ASSERT_TRUE(m.valid);
    // The grid runs past the 40 x 100 drawing on every side, so points beyond the joints have to
    // survive the trip too.
    for (double x = -20; x <= 60; x += 10)
        for (double y = -30; y <= 130; y += 16) {
            const QPointF local(x, y);
            const QPointF world = mapDrawingPointToWorld(m, local, &s);
            // Here the segment goes in both ways, so its bend has to be undone; the check after it
            // leaves the segment out and covers the plain mapping. The wider tolerance leaves room
            // for the rounding of two conversions.
            expectNear(mapWorldPointToDrawing(m, world, &s), local, 1e-7);
            expectNear(mapWorldPointToDrawing(m, mapDrawingPointToWorld(m, local), nullptr), local,
                       1e-7);
        }
}

INSTANTIATE_TEST_SUITE_P(FlipsScalesAndTapers, MappingRoundTrip,
                         ::testing::Values(RoundTripCase{false, false, 100, 1, 1, 1, 1},
                                           RoundTripCase{true, false, 300, 1, 1, 1, 1},
                                           RoundTripCase{false, true, 50, 2.5, 1, 1, 1},
                                           RoundTripCase{true, true, -80, 0.5, 1, 1, 1},
                                           RoundTripCase{false, false, 120, 1, 0.2, 1.4, 0.5},
                                           RoundTripCase{true, true, 200, 3, 1, 0.3, 0.1}));

TEST(DrawingAnchorMapping, MissingParentMapsFromTheFigurePosition) {
    Figure f = postedDrawing(0, 100);
    // No segment has the id 42, so the limb starts at the figure's position, as a root would, and
    // ends 100 below it.
    f.segments[0].parent = 42;
    const DrawingAnchorMapping m =
        computeDrawingAnchorMapping(f, f.segments[0], &Utilities::instance());
    EXPECT_EQ(m.worldStart, QPointF(100, 100));
    EXPECT_EQ(m.worldEnd, QPointF(100, 200));
}

TEST(DrawingAnchorMapping, DegenerateAnchorsLeavePointsAlone) {
    Figure f = postedDrawing(0, 100);
    Segment& s = f.segments[0];
    // With both anchors on one point the local axis has no length, so neither direction nor scale
    // can be derived from it.
    s.setImageEnd(s.imageStart());
    const DrawingAnchorMapping m = computeDrawingAnchorMapping(f, s, &Utilities::instance());
    EXPECT_FALSE(m.valid);
    EXPECT_EQ(mapDrawingPointToWorld(m, {3, 4}, &s), QPointF(3, 4));
    EXPECT_EQ(mapWorldPointToDrawing(m, {3, 4}, &s), QPointF(3, 4));
    // A limb of no length is as degenerate, and so is the lack of utilities.
    Figure flat = postedDrawing(0, 0);
    EXPECT_FALSE(computeDrawingAnchorMapping(flat, flat.segments[0], &Utilities::instance()).valid);
    EXPECT_FALSE(computeDrawingAnchorMapping(f, f.segments[0], nullptr).valid);
    EXPECT_EQ(drawingMappingHash(m, s), 0x14650fb0739d0383ULL);
}

// Taper and flips change where points land, so they must change the hash. Under an invalid mapping
// points stay put whatever the taper is, so there the segment must make no difference.
TEST(DrawingAnchorMapping, HashFollowsMappingAndSegmentOnlyWhenValid) {
    Figure f = postedDrawing(0, 100);
    Segment& s = f.segments[0];
    const DrawingAnchorMapping m = computeDrawingAnchorMapping(f, s, &Utilities::instance());
    const std::uint64_t h = drawingMappingHash(m, s);
    EXPECT_NE(h, 0x14650fb0739d0383ULL);
    Segment tapered = s;
    tapered.setTaperEnd(0.5);
    EXPECT_NE(drawingMappingHash(m, tapered), h);
    DrawingAnchorMapping flipped = m;
    flipped.flipH = true;
    EXPECT_NE(drawingMappingHash(flipped, s), h);
    EXPECT_EQ(drawingMappingHash(DrawingAnchorMapping{}, s),
              drawingMappingHash(DrawingAnchorMapping{}, tapered));
}

// Positions change, attributes do not: (20, 50) goes to (100, 100 + 2 x 50), while pressure and
// corner flag stay, and the thickness is still 3 after the way back. Holes move with the outline:
// (10, 10) is 10 left of the axis and goes to x = 100 - 20 = 80.
TEST(DrawingAnchorMapping, StrokesAndCubicsMapPointsOnly) {
    Figure f = postedDrawing(0, 200);
    const Segment& s = f.segments[0];
    const DrawingAnchorMapping m = computeDrawingAnchorMapping(f, s, &Utilities::instance());
    DrawingStroke stroke = strokeThrough({{20, 0}, {20, 50}}, 3);
    stroke.cubics[0].pressure1 = 0.3;
    stroke.cubics[0].cornerP3 = true;
    stroke.holes.push_back(strokeThrough({{10, 10}, {30, 10}}).cubics);
    const DrawingStroke world = mapDrawingStrokeToWorld(m, stroke, &s);
    EXPECT_EQ(world.cubics[0].p3, QPointF(100, 200));
    EXPECT_EQ(world.cubics[0].pressure1, 0.3);
    EXPECT_TRUE(world.cubics[0].cornerP3);
    expectNear(world.holes[0][0].p0, QPointF(80, 120));
    const DrawingStroke back = mapWorldStrokeToDrawing(m, world, &s);
    expectNear(back.holes[0][0].cp2, stroke.holes[0][0].cp2);
    EXPECT_EQ(back.thickness, 3);

    const std::vector<DrawingStroke> inWorld = drawingStrokesInWorld(f, s, &Utilities::instance());
    ASSERT_EQ(inWorld.size(), 1u);
    EXPECT_EQ(inWorld[0].cubics[0].p3, QPointF(100, 300));
    // Without utilities no valid mapping can be computed, so the strokes come back in drawing
    // coordinates.
    EXPECT_EQ(drawingStrokesInWorld(f, s, nullptr)[0].cubics[0].p3, QPointF(20, 100));
}

// The local anchors do differ along y, but 1e-7 is too short to give a direction, so the x axis
// takes its place. Only the direction is replaced; the length is still the measured one.
TEST(DrawingAnchorMapping, BasisOfDegenerateAnchorsIsTheDefaultFrame) {
    DrawingAnchorMapping m;
    m.localEnd = QPointF(0, 1e-7);
    m.worldEnd = QPointF(5, 0);
    const DrawingAnchorBasis b = m.basis();
    EXPECT_EQ(b.localAxis, QPointF(1, 0));
    EXPECT_EQ(b.worldNormal, QPointF(0, 1));
    EXPECT_NEAR(b.localLength, 1e-7, 1e-15);
}

TEST(DrawingAnchorMapping, AdaptiveLinesFollowTheTaperedLimb) {
    Figure f = postedDrawing(0, 100);
    Segment& s = f.segments[0];
    s.setTaperMiddle(0.2);
    const DrawingAnchorMapping m = computeDrawingAnchorMapping(f, s, &Utilities::instance());
    // A line along the edge of the drawing bows in with the taper.
    const QPointF a(0, 0), b(0, 100);
    const QPointF A = mapDrawingPointToWorld(m, a, &s), B = mapDrawingPointToWorld(m, b, &s);
    // The caller puts in the first point, and the function adds what follows, up to and including
    // B. That is why the straight case below ends with two points.
    std::vector<QPointF> out{A};
    mapDrawingLineAdaptive(m, &s, a, b, A, B, out, 1000, 0.5, 0);
    EXPECT_GT(out.size(), 4u);
    EXPECT_EQ(out.back(), B);
    // The edge lies 20 beside the axis, 4 at the middle where the taper is 0.2.
    double nearest = 0;
    for (const QPointF& p : out) {
        EXPECT_GE(p.x(), 80.0 - 1e-9);
        // The limb runs along x = 100, so the largest x is the point closest to it: 100 - 20 x 0.2
        // = 96.
        nearest = std::max(nearest, p.x());
    }
    EXPECT_NEAR(nearest, 96.0, 0.1);
    // A straight mapping needs no subdivision.
    std::vector<QPointF> plain{A};
    mapDrawingLineAdaptive(m, nullptr, a, b, A, B, plain, 1000, 0.5, 0);
    EXPECT_EQ(plain.size(), 2u);
}

// Both functions move a point at right angles to the axis and keep its place along it. The last
// argument tells whether the point is in drawing space, where the axis is x = 20, or in the world,
// where it is x = 100.
TEST(SampleAxisTransforms, ScaleAndTaperAcrossTheAxis) {
    Figure f = postedDrawing(0, 100);
    Segment& s = f.segments[0];
    s.thickness = 2;
    const DrawingAnchorMapping m = computeDrawingAnchorMapping(f, s, &Utilities::instance());
    // Local axis x = 20: 5 across becomes 10.
    expectNear(scalePointAcrossAxis({25, 30}, s, &m, nullptr, nullptr, true), QPointF(30, 30));
    // In world space the axis is the limb: x = 100.
    expectNear(scalePointAcrossAxis({105, 130}, s, &m, nullptr, nullptr, false), QPointF(110, 130));
    // Without a mapping the joints give the axis, given figure and utilities.
    expectNear(scalePointAcrossAxis({105, 130}, s, nullptr, &f, &Utilities::instance(), false),
               QPointF(110, 130));
    // With neither a mapping nor a figure there is no axis to measure from, so the point is
    // returned unchanged.
    EXPECT_EQ(scalePointAcrossAxis({105, 130}, s, nullptr, nullptr, nullptr, false),
              QPointF(105, 130));

    s.thickness = 1;
    s.setTaperMiddle(0.5);
    // Halfway along the axis the factor is 0.5, so 10 across becomes 5 and x is 20 + 5 = 25. With
    // all factors at 1 the very same point must come back, hence the exact comparison below.
    expectNear(taperPointAcrossAxis({30, 50}, s, &m, nullptr, nullptr, true), QPointF(25, 50));
    s.setTaperMiddle(1);
    EXPECT_EQ(taperPointAcrossAxis({30, 50}, s, &m, nullptr, nullptr, true), QPointF(30, 50));
}

// The steps build on each other: the taper set for the second placement is still there in the
// third, where it becomes the bend of a free drawing.
TEST(DrawingPlacement, FreeMappedAndInkPlaced) {
    Figure f = postedDrawing(0, 100);
    Segment& s = f.segments[0];
    DrawingPlacement p = drawingSegmentPlacement(f, s);
    EXPECT_TRUE(p.options.mapped);
    EXPECT_FALSE(p.options.bendByTaper);
    EXPECT_FALSE(p.options.localSpace);

    // A tapered drawing segment is laid along its spine.
    s.setTaperEnd(0.3);
    p = drawingSegmentPlacement(f, s);
    EXPECT_TRUE(p.options.inkPlaced);
    EXPECT_TRUE(p.options.localSpace);
    EXPECT_FALSE(p.options.mapped);

    // Without a drawing space the drawing is free and bends with the taper.
    s.inkLocalSpace = false;
    p = drawingSegmentPlacement(f, s);
    EXPECT_TRUE(p.options.bendByTaper);
    EXPECT_FALSE(p.options.mapped || p.options.inkPlaced);
    // The pointer has to be null here, so that no reader of the options picks up a mapping that
    // does not apply.
    EXPECT_EQ(p.options.mapping, nullptr);
}

// widthScale comes out as 1 / (3 x 2). It cancels the figure's scale and the limb's thickness,
// which leaves strokes at the thickness stored in them.
TEST(DrawingPlacement, LocalOptionsGiveThePlainThickness) {
    Figure f = postedDrawing(0, 100);
    f.scale = 3;
    f.segments[0].thickness = 2;
    const DrawingRenderOptions o = localDrawingRenderOptions(f, f.segments[0]);
    EXPECT_DOUBLE_EQ(o.widthScale * 3 * 2, 1.0);
    EXPECT_TRUE(o.ignoreTaper);
    EXPECT_TRUE(o.localSpace);
    EXPECT_FALSE(o.mapped);
}

TEST(DrawingSegmentWorldBounds, MappedInkScalesWithTheLimb) {
    Figure f = postedDrawing(0, 200);
    const Segment& s = f.segments[0];
    // Stroke 4 thick at scale 2: 8 wide, so 4 on each side, then 2 more.
    const QRectF b = drawingSegmentWorldBounds(f, s);
    EXPECT_NEAR(b.left(), 94, 1e-9);
    EXPECT_NEAR(b.right(), 106, 1e-9);
    // The limb runs from y = 100 to 300, and the same 4 + 2 is added beyond each end.
    EXPECT_NEAR(b.top(), 94, 1e-9);
    EXPECT_NEAR(b.bottom(), 306, 1e-9);
    Figure free = f;
    // Without a drawing space nothing is mapped, and the result equals the bounds of the strokes
    // as they are stored.
    free.segments[0].inkLocalSpace = false;
    EXPECT_EQ(drawingSegmentWorldBounds(free, free.segments[0]),
              drawingStrokesBounds(free, free.segments[0].drawingStrokes, &free.segments[0]));
}

TEST(DrawingAnchorQueries, LocalAndWorldAnchors) {
    Figure f = postedDrawing(0, 100);
    QPointF a, b;
    // The ink reaches beyond the rest bounds, which are first rebased onto it;
    // the anchors stay on the stroke's ends.
    ASSERT_TRUE(drawingAnchorsLocal(f, f.segments[0], a, b));
    // Read after the query, because rebasing changes the segment in place and the anchors must
    // match the strokes as they are now.
    const ThickCubic& c = f.segments[0].drawingStrokes[0].cubics[0];
    expectNear(a, c.p0);
    expectNear(b, c.p3);
    // Each side gains 2 for half the thickness and 2 as a margin: 0 + 2 x 4 = 8 wide and 100 + 2 x
    // 4 = 108 high. The joints in the world stay where they were, as the next checks show.
    EXPECT_EQ(f.segments[0].inkRestBounds(), QRectF(0, 0, 8, 108));
    ASSERT_TRUE(drawingAnchorsWorld(f, f.segments[0], &Utilities::instance(), a, b));
    expectNear(a, QPointF(100, 100));
    expectNear(b, QPointF(100, 200));
    EXPECT_FALSE(drawingAnchorsWorld(f, f.segments[0], nullptr, a, b));

    // A free drawing's anchors sit at their fractions of the strokes' bounds.
    Figure free = figureAt({0, 0}, {limb(1, -1, 0, 50)});
    free.segments[0].drawingStrokes = {strokeThrough({{0, 0}, {0, 100}}, 0)};
    free.segments[0].setImageEnd({0.5, 1.0});
    // Fraction 1 is the lower edge of the bounds: 100, plus 0.25 for half the least width of 0.5,
    // plus the margin of 2.
    expectNear(drawingAnchorWorldPoint(free, free.segments[0], DrawingAnchor::End),
               QPointF(0, 102.25));
    Figure empty = figureAt({7, 8}, {limb(1, -1, 0, 50)});
    EXPECT_EQ(drawingAnchorWorldPoint(empty, empty.segments[0], DrawingAnchor::Start),
              QPointF(7, 8));
}

TEST(RectFractions, AnchorsInARectAndBack) {
    Figure f = postedDrawing(0, 100);
    Segment& s = f.segments[0];
    QPointF start, end;
    // The start anchor (20, 0) lies (20 - 10) / 20 = 0.5 across and (0 + 10) / 120 down, the end
    // anchor (20, 100) lies 110 / 120 down. Converting back has to restore the stored fraction, or
    // an anchor would drift whenever it goes through a rectangle.
    anchorFractionsInRect(s, QRectF(10, -10, 20, 120), start, end);
    EXPECT_DOUBLE_EQ(start.x(), 0.5);
    EXPECT_DOUBLE_EQ(start.y(), 10.0 / 120);
    EXPECT_DOUBLE_EQ(end.y(), 110.0 / 120);
    const QPointF back = restFractionFromRectFraction(start, QRectF(10, -10, 20, 120), s);
    EXPECT_NEAR(back.x(), s.imageStart().x(), 1e-12);
    EXPECT_NEAR(back.y(), s.imageStart().y(), 1e-12);
    // A rectangle that misses the anchors gives the defaults.
    s.setImageStart({0.5, 0.2});
    // The anchors have x = 20 and the rectangle starts at 30, so the fraction across would be (20
    // - 30) / 10 = -1. The middles of the top and bottom edges are used in its place.
    anchorFractionsInRect(s, QRectF(30, 0, 10, 100), start, end);
    EXPECT_EQ(start, QPointF(0.5, 0));
    EXPECT_EQ(end, QPointF(0.5, 1));
    // Without a drawing space the stored fractions come back.
    s.inkLocalSpace = false;
    anchorFractionsInRect(s, QRectF(30, 0, 10, 100), start, end);
    EXPECT_EQ(start, QPointF(0.5, 0.2));
    EXPECT_EQ(restFractionFromRectFraction({0.3, 0.4}, QRectF(0, 0, 5, 5), s), QPointF(0.3, 0.4));
}

// The cubicTo counts as three elements, and its control points are mapped like its end point, so
// the number and kinds of elements stay the same.
TEST(PathMapping, ElementsMapAndFillRuleStays) {
    Figure f = postedDrawing(0, 200);
    const Segment& s = f.segments[0];
    const DrawingAnchorMapping m = computeDrawingAnchorMapping(f, s, &Utilities::instance());
    QPainterPath local;
    local.setFillRule(Qt::WindingFill);
    local.moveTo(20, 0);
    local.lineTo(20, 50);
    local.cubicTo(30, 50, 30, 60, 20, 60);
    const QPainterPath world = mapDrawingPathToWorld(m, local, &s);
    ASSERT_EQ(world.elementCount(), local.elementCount());
    EXPECT_EQ(world.fillRule(), Qt::WindingFill);
    EXPECT_EQ(QPointF(world.elementAt(1)), QPointF(100, 200));
    EXPECT_TRUE(world.elementAt(2).isCurveTo());
    const QPainterPath back = mapWorldPathToDrawing(m, world, &s);
    for (int i = 0; i < back.elementCount(); ++i)
        expectNear(QPointF(back.elementAt(i)), QPointF(local.elementAt(i)));
    EXPECT_EQ(mapDrawingPathToWorld(DrawingAnchorMapping{}, local, &s), local);
}

TEST(PolygonMapping, SubdividesLongOrBentEdgesAndCopiesWhenInvalid) {
    Figure f = postedDrawing(0, 100);
    Segment& s = f.segments[0];
    // 200 on either side of the axis (x = 20).
    const std::vector<QPointF> box{{-180, 0}, {220, 0}, {220, 100}, {-180, 100}, {-180, 0}};
    // The polygon is copied as it stands, so even the small limit of 1 splits nothing.
    EXPECT_EQ(mapDrawingPolygonToWorld(DrawingAnchorMapping{}, &s, box, 1.0), box);
    const DrawingAnchorMapping m = computeDrawingAnchorMapping(f, s, &Utilities::instance());
    // The limit of 500 exceeds the longest edge, 400, and without taper the edges stay straight,
    // so the corners map one to one: (220, 0) is 200 right of the axis and goes to x = 300.
    const std::vector<QPointF> plain = mapDrawingPolygonToWorld(m, &s, box, 500.0);
    ASSERT_EQ(plain.size(), 5u);
    EXPECT_EQ(plain.front(), plain.back());
    expectNear(plain[1], QPointF(300, 100));
    // The taper bends the long sides in by 160 at the middle.
    s.setTaperMiddle(0.2);
    // The earlier mapping still serves, because the taper is read from the segment passed in.
    // First and last point must stay equal, or the outline would no longer be closed.
    const std::vector<QPointF> bent = mapDrawingPolygonToWorld(m, &s, box, 500.0);
    EXPECT_GT(bent.size(), 5u);
    EXPECT_EQ(bent.front(), bent.back());
    // A fine tolerance splits long edges even without bending.
    s.setTaperMiddle(1);
    // The outline is 400 + 100 + 400 + 100 = 1000 long, so steps of 10 would make 100, well above
    // the 50 asked for.
    EXPECT_GT(mapDrawingPolygonToWorld(m, &s, box, 10.0).size(), 50u);
}

} // namespace

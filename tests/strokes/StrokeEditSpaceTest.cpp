/*
 * Checks the conversion between drawing and world coordinates that stroke editing depends on, and
 * the measurements made through it. A space either follows a bent spine, applies an anchor
 * mapping, or, with neither active, leaves points alone. The first tests fill in a space by hand
 * so that expected positions can be worked out on paper, and the figure tests let strokeEditSpace
 * choose the mode from a segment. The last ones measure nearest points and arc lengths with the
 * identity space.
 */
#include "strokes/StrokeEditSpace.h"

#include "EditTestUtil.h"

#include "geometry/DrawingAnchors.h"
#include "geometry/Utilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// A quarter arc of radius 100 around (0, 100), sampled by arc length.
constexpr double arcLength = 100.0 * std::numbers::pi / 2;

// The samples run from (0, 0) with tangent (1, 0) to (100, 100) with tangent (0, 1). Each normal
// is the tangent turned by (x, y) -> (-y, x), so it starts as (0, 1), pointing at the centre of
// the arc. The 41 samples are evenly spaced in angle and therefore in arc length, which lets the
// parameter be the plain fraction f.
SpineSamples arcSpine() {
    SpineSamples spine;
    const int count = 41;
    const double radius = 100.0;
    for (int i = 0; i < count; ++i) {
        const double f = double(i) / (count - 1);
        const double a = f * std::numbers::pi / 2;
        spine.points.push_back({radius * std::sin(a), radius - radius * std::cos(a)});
        const QPointF tangent(std::cos(a), std::sin(a));
        spine.tangents.push_back(tangent);
        spine.normals.push_back({-tangent.y(), tangent.x()});
        spine.parameters.push_back(f);
    }
    return spine;
}

// The source axis starts at (10, 20) and runs 80 units along +y. Its normal (-1, 0) follows from
// the tangent by the same turn as in arcSpine, so both sides agree on what is left and right. The
// returned space holds a pointer to the spine, so the caller has to keep the samples alive for as
// long as it uses the space.
StrokeEditSpace spineSpace(const SpineSamples& spine, bool flipAlong, bool flipAcross,
                           double spineStart, double taperEnd) {
    StrokeEditSpace space;
    space.spineActive = true;
    InkPlacement& p = space.placement;
    p.valid = true;
    p.sourceRoot = {10, 20};
    p.sourceTangent = {0, 1};
    p.sourceNormal = {-1, 0};
    p.sourceLength = 80;
    p.spineLength = arcLength;
    // Stretches the 80 source units over the whole arc: 157.08 / 80 is about 1.96.
    p.scale = arcLength / p.sourceLength;
    p.thicknessFactor = 1.5;
    p.flipAlong = flipAlong;
    p.flipAcross = flipAcross;
    p.taperEnd = taperEnd;
    p.spineStart = spineStart;
    p.spine = &spine;
    return space;
}

struct SpineCase {
    bool flipAlong;
    bool flipAcross;
    double spineStart;
    double taperEnd;
};

class SpineRoundTrip : public ::testing::TestWithParam<SpineCase> {};

// Drawing points across the band, including ones beyond both ends of the
// source axis, come back from the world within 1e-4.
TEST_P(SpineRoundTrip, InverseUndoesForward) {
    const SpineCase c = GetParam();
    const SpineSamples spine = arcSpine();
    const StrokeEditSpace space =
        spineSpace(spine, c.flipAlong, c.flipAcross, c.spineStart, c.taperEnd);
    // The source length is 80, so -12 and 95 lie off the two ends, while 0 and 80 hit the
    // boundaries where extrapolation takes over.
    for (double along : {-12.0, 0.0, 5.0, 40.0, 79.0, 80.0, 95.0}) {
        for (double across : {-6.0, 0.0, 3.0, 8.0}) {
            const QPointF drawing = space.placement.sourceRoot +
                                    space.placement.sourceTangent * along +
                                    space.placement.sourceNormal * across;
            const QPointF world = space.drawingToWorld(drawing);
            const QPointF back = space.worldToDrawing(world);
            EXPECT_NEAR(back.x(), drawing.x(), 1e-4) << along << ", " << across;
            EXPECT_NEAR(back.y(), drawing.y(), 1e-4) << along << ", " << across;
        }
    }
}

// The first row is the plain placement. The next two switch on one flip each, the third also
// narrowing the end, and the last combines both flips with a taper and a spine start other than
// zero, so that a mistake in their order would show.
INSTANTIATE_TEST_SUITE_P(Placements, SpineRoundTrip,
                         ::testing::Values(SpineCase{false, false, 0.0, 1.0},
                                           SpineCase{true, false, 0.0, 1.0},
                                           SpineCase{false, true, 0.0, 0.6},
                                           SpineCase{true, true, 0.25, 0.8}));

TEST(StrokeEditSpaceSpine, FollowsTheSpineAndExtrapolatesBeyondIt) {
    const SpineSamples spine = arcSpine();
    const StrokeEditSpace space = spineSpace(spine, false, false, 0.0, 1.0);
    // Points on the axis have no offset across it, so thickness and taper play no part in the
    // positions expected here.
    const QPointF root = space.drawingToWorld(space.placement.sourceRoot);
    EXPECT_NEAR(root.x(), 0.0, 1e-9);
    EXPECT_NEAR(root.y(), 0.0, 1e-9);
    const QPointF tip =
        space.drawingToWorld(space.placement.sourceRoot + space.placement.sourceTangent * 80.0);
    EXPECT_NEAR(tip.x(), 100.0, 1e-9);
    EXPECT_NEAR(tip.y(), 100.0, 1e-9);
    // Past the end the last tangent (straight down) is followed, not clamped.
    const QPointF beyond =
        space.drawingToWorld(space.placement.sourceRoot + space.placement.sourceTangent * 100.0);
    EXPECT_NEAR(beyond.x(), 100.0, 1e-9);
    // 100 along the axis is 20 past its length of 80, and 20 * arcLength / 80 is the 0.25 *
    // arcLength added to y.
    EXPECT_NEAR(beyond.y(), 100.0 + 0.25 * arcLength, 1e-9);
}

TEST(StrokeEditSpaceSpine, FlipAlongPutsTheRootAtTheFarEnd) {
    const SpineSamples spine = arcSpine();
    const StrokeEditSpace space = spineSpace(spine, true, false, 0.0, 1.0);
    // With the direction reversed, distance 0 on the source axis belongs to the last spine sample,
    // (100, 100), instead of the first.
    const QPointF root = space.drawingToWorld(space.placement.sourceRoot);
    EXPECT_NEAR(root.x(), 100.0, 1e-9);
    EXPECT_NEAR(root.y(), 100.0, 1e-9);
}

// The taper depends on the three placement values alone, so the space needs neither a spine nor an
// active mode here.
TEST(StrokeEditSpaceSpine, TaperQuarticHitsItsThreeValuesFlat) {
    StrokeEditSpace space;
    space.placement.taperStart = 0.4;
    space.placement.taperMiddle = 1.3;
    space.placement.taperEnd = 0.7;
    EXPECT_NEAR(space.taperAt(0.0), 0.4, 1e-12);
    EXPECT_NEAR(space.taperAt(0.5), 1.3, 1e-12);
    EXPECT_NEAR(space.taperAt(1.0), 0.7, 1e-12);
    // One-sided differences stand in for the slope at both ends. The quartic through these values
    // begins as 0.4 + 12.9 t^2, so the quotient at 0 is about 1.3e-5, well inside the 1e-4
    // allowed, while a real slope would exceed it.
    const double h = 1e-6;
    EXPECT_NEAR((space.taperAt(h) - space.taperAt(0.0)) / h, 0.0, 1e-4);
    EXPECT_NEAR((space.taperAt(1.0) - space.taperAt(1.0 - h)) / h, 0.0, 1e-4);
}

struct MappingCase {
    bool flipH;
    bool flipV;
};

class MappingRoundTrip : public ::testing::TestWithParam<MappingCase> {};

TEST_P(MappingRoundTrip, InverseUndoesForwardAndAnchorsMeet) {
    StrokeEditSpace space;
    space.mappingActive = true;
    DrawingAnchorMapping& m = space.mapping;
    m.valid = true;
    m.localStart = {5, 5};
    m.localEnd = {5, 45};
    m.worldStart = {200, 100};
    m.worldEnd = {260, 180};
    // The local axis is 40 long and the world axis is hypot(60, 80) = 100 long, which gives 2.5.
    // The scale is stored separately from the end points, so it has to be kept consistent with
    // them.
    m.scale = 100.0 / 40.0;
    m.flipH = GetParam().flipH;
    m.flipV = GetParam().flipV;
    for (const QPointF p : {QPointF(5, 5), QPointF(5, 45), QPointF(-30, 70), QPointF(17, -3)}) {
        const QPointF back = space.worldToDrawing(space.drawingToWorld(p));
        EXPECT_NEAR(back.x(), p.x(), 1e-9);
        EXPECT_NEAR(back.y(), p.y(), 1e-9);
    }
    // flipV swaps the ends of the axis: the local end then lands on worldStart. flipH mirrors
    // across the axis and leaves points on it where they are, so it does not matter here.
    const QPointF start = space.drawingToWorld(m.flipV ? m.localEnd : m.localStart);
    EXPECT_NEAR(start.x(), 200.0, 1e-9);
    EXPECT_NEAR(start.y(), 100.0, 1e-9);
    // A similarity: distances scale uniformly.
    const QPointF a = space.drawingToWorld({0, 0});
    // (0, 0) and (3, 4) are 5 apart, so their images have to be 12.5 apart whichever flips are
    // set.
    const QPointF b = space.drawingToWorld({3, 4});
    EXPECT_NEAR(std::hypot(a.x() - b.x(), a.y() - b.y()), 5.0 * m.scale, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Flips, MappingRoundTrip,
                         ::testing::Values(MappingCase{false, false}, MappingCase{true, false},
                                           MappingCase{false, true}, MappingCase{true, true}));

TEST(StrokeEditSpaceFigure, SegmentWithoutDrawingSpaceMapsByIdentity) {
    Figure figure = figureWithStrokes({strokeOf(straightChain({{0, 0}, {10, 0}}))});
    // Being bendy is not enough to move the points: without a drawing space the segment still maps
    // by identity.
    figure.segments[0].bendy = true;
    const QPointF p(12.5, -3.25);
    EXPECT_EQ(drawingPointToWorld(figure, 1, p), p);
    EXPECT_EQ(worldPointToDrawing(figure, 1, p), p);
    EXPECT_EQ(drawingDeltaForWorldDelta(figure, 1, p, {2, 3}), QPointF(2, 3));
    // An unknown id falls back to the segment that holds strokes.
    ASSERT_NE(segmentDrawingStrokes(figure, 99), nullptr);
    EXPECT_EQ(segmentDrawingStrokes(figure, 99)->size(), 1u);
    // The fallback needs a segment to fall back to; an empty figure gives null, which callers have
    // to check.
    EXPECT_EQ(segmentDrawingStrokes(Figure(), 1), nullptr);
}

TEST(StrokeEditSpaceFigure, BentDrawingMapsThroughTheLimbSpine) {
    Figure figure = fixtures::figureAt(
        {0, 0}, {fixtures::drawingLimb(1, 100, 0, {40, 100},
                                       {fixtures::strokeThrough({{20, 0}, {20, 50}})})});
    Segment& segment = figure.segments[0];
    segment.setImageEnd({0.5, 0.5});
    segment.bendy = true;
    segment.curve = 90;

    const StrokeEditSpace space = strokeEditSpace(figure, 1);
    // Bendy together with a curve of 90 selects the spine, and the two modes exclude each other.
    // The checks below read the placement, so the test stops here if the spine is not active.
    ASSERT_TRUE(space.spineActive);
    EXPECT_FALSE(space.mappingActive);
    for (const QPointF p : {QPointF(20, 0), QPointF(20, 25), QPointF(26, 40), QPointF(14, 10)}) {
        const QPointF world = space.drawingToWorld(p);
        // Ties the forward direction to the shared spine function, so a change in one that the
        // other does not follow fails here.
        EXPECT_EQ(world, Utilities::mapPointAlongSpine(space.placement, p));
        const QPointF back = space.worldToDrawing(world);
        // The way back along a spine is held to 1e-4, whereas the anchor mapping is held to 1e-9.
        EXPECT_NEAR(back.x(), p.x(), 1e-4);
        EXPECT_NEAR(back.y(), p.y(), 1e-4);
    }
}

TEST(StrokeEditSpaceFigure, MappedDrawingEditsWhereItIsDrawn) {
    // A straight limb places its drawing through the anchor mapping; a segment
    // thickness spreads the drawing across the limb, and edits must follow.
    Figure figure = fixtures::figureAt(
        {100, 100}, {fixtures::drawingLimb(1, 0, 200, {40, 100},
                                           {fixtures::strokeThrough({{10, 10}, {30, 60}})})});
    Segment& segment = figure.segments[0];
    segment.thickness = 1.5;
    const StrokeEditSpace space = strokeEditSpace(figure, 1);
    ASSERT_FALSE(space.spineActive);
    ASSERT_TRUE(space.mappingActive);
    for (const QPointF p : {QPointF(10, 10), QPointF(30, 60), QPointF(-5, 120)}) {
        const QPointF world = space.drawingToWorld(p);
        // The segment is passed along because its thickness takes part in the mapping; the mapping
        // alone does not carry the factor 1.5.
        EXPECT_EQ(world, mapDrawingPointToWorld(space.mapping, p, &segment));
        const QPointF back = space.worldToDrawing(world);
        EXPECT_NEAR(back.x(), p.x(), 1e-9);
        EXPECT_NEAR(back.y(), p.y(), 1e-9);
    }
    // 10 across the axis (x = 20) in drawing space: twice the size, 1.5 times wider.
    EXPECT_NEAR(std::abs(space.drawingToWorld({30, 50}).x() - 100), 10 * 2 * 1.5, 1e-9);
}

TEST(StrokeEditSpaceMeasure, NearestPointOnPiece) {
    // A default space has neither mode active, so distances are plain drawing distances.
    const StrokeEditSpace identity;
    const ThickCubic line = straightPiece({0, 0}, {100, 0});
    const PieceNearest hit = nearestPointOnPiece(identity, line, {37.3, 5});
    // Refined no finer than the first probe step where it gains nothing.
    EXPECT_NEAR(hit.t, 0.373, 1.0 / 64);
    // The distance has to belong to the returned t, even where t is slightly off: an error of 0.01
    // in t is 1 unit on this line and adds 1 to the 25.
    EXPECT_NEAR(hit.distanceSq, 25.0 + std::pow(100 * (hit.t - 0.373), 2), 1e-9);
    const PieceNearest refined = nearestPointOnPiece(identity, line, {36.1, -2});
    EXPECT_NEAR(refined.t, 0.361, 2e-3);
    // A loop whose samples are all equally far from its centre keeps t = 0.
    ThickCubic point = straightPiece({4, 4}, {4, 4});
    EXPECT_EQ(nearestPointOnPiece(identity, point, {0, 0}).t, 0.0);
}

TEST(StrokeEditSpaceMeasure, ArcTableAndPositions) {
    const StrokeEditSpace identity;
    const auto chain = straightChain({{0, 0}, {10, 0}, {10, 30}, {0, 30}});
    const ChainArcTable table = buildChainArcTable(identity, chain);
    // The pieces are 10, 30 and 10 long. The table holds the start of each one and, as a fourth
    // entry, the total.
    ASSERT_EQ(table.starts.size(), 4u);
    EXPECT_NEAR(table.total, 50.0, 1e-9);
    // Piece 1 starts at 10 and half of its 30 is 15, giving 25.
    EXPECT_NEAR(chainArcPosition(table, 1, 0.5), 25.0, 1e-9);
    // Index 3 is past the last piece and yields 0, while a t of 2 is clamped to 1 and yields the
    // end of piece 1, 10 + 30 = 40.
    EXPECT_EQ(chainArcPosition(table, 3, 0.5), 0.0);
    EXPECT_EQ(chainArcPosition(table, 1, 2.0), 40.0);

    // An open chain clamps instead: 55 is beyond the total of 50, so the chain's end (0, 30) is
    // returned.
    const QPointF open = pointAtChainArcLength(identity, chain, table, 55.0, false);
    EXPECT_NEAR(open.x(), 0.0, 1e-9);
    EXPECT_NEAR(open.y(), 30.0, 1e-9);
    // A closed chain wraps the position, both ways.
    const QPointF wrapped = pointAtChainArcLength(identity, chain, table, table.total + 5.0, true);
    EXPECT_NEAR(wrapped.x(), 5.0, 1e-9);
    EXPECT_NEAR(wrapped.y(), 0.0, 1e-9);
    // -5 wraps to 45, which is 5 into the last piece running from (10, 30) to (0, 30).
    const QPointF negative = pointAtChainArcLength(identity, chain, table, -5.0, true);
    EXPECT_NEAR(negative.x(), 5.0, 1e-9);
    EXPECT_NEAR(negative.y(), 30.0, 1e-9);
    // An empty chain has no point to return and gives the origin.
    EXPECT_EQ(pointAtChainArcLength(identity, {}, ChainArcTable{}, 3.0, false), QPointF(0, 0));
}

} // namespace

/*
 * Covers how an edit target names a part of a stroke, how it is resolved to a chain, and how a
 * pointer position is turned into one. Targets hold indices rather than pointers, so lookups have
 * to reject indices that no longer fit the figure. Picking weighs anchors, the handles around the
 * current target, and pieces against each other. The last tests cover nearest-point searches,
 * which work with a distance limit or skip strokes without thickness.
 */
#include "strokes/StrokeEditTarget.h"

#include "strokes/StrokeEditSpace.h"

#include "EditTestUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(StrokeEditTarget, AnchorTargetAndJoint) {
    DrawingStrokeEditTarget t{1, 0, -1, 3, OutHandle};
    EXPECT_EQ(t.anchorTarget().part, Anchor);
    EXPECT_EQ(t.joint(), 3);
    // An out-handle belongs to the anchor at the start of its piece, an in-handle to the one at
    // the end. Joints are counted along the chain, so the end of piece 3 is joint 4.
    t.part = InHandle;
    EXPECT_EQ(t.anchorTarget().part, EndAnchor);
    EXPECT_EQ(t.joint(), 4);
    t.part = Piece;
    EXPECT_EQ(t.anchorTarget().part, Anchor);
    EXPECT_FALSE(DrawingStrokeEditTarget{}.isComplete());
}

TEST(StrokeEditTarget, ChainLookupsRejectStaleIndices) {
    DrawingStroke stroke = strokeOf(straightChain({{0, 0}, {10, 0}, {20, 0}}));
    stroke.holes.push_back(straightChain({{1, 1}, {2, 2}}));
    Figure figure = figureWithStrokes({stroke});
    // Contour -1 is the stroke's own chain and 0 its first hole. The chain has two pieces, so
    // index 2 is already stale: its last point is addressed as the EndAnchor of piece 1, not as
    // the Anchor of a piece 2.
    EXPECT_NE(editTargetChain(figure, {1, 0, -1, 1, Anchor}), nullptr);
    EXPECT_NE(editTargetChain(figure, {1, 0, 0, 0, Anchor}), nullptr);
    EXPECT_EQ(editTargetChain(figure, {1, 0, -1, 2, Anchor}), nullptr);
    EXPECT_EQ(editTargetChain(figure, {1, 0, 1, 0, Anchor}), nullptr);
    EXPECT_EQ(editTargetChain(figure, {1, 1, -1, 0, Anchor}), nullptr);
    // The part is checked as well: 5 is not one of the known parts.
    EXPECT_EQ(editTargetChain(figure, {1, 0, -1, 0, 5}), nullptr);
    DrawingStrokeChainHit hit;
    hit.segmentId = 1;
    hit.strokeIndex = 0;
    hit.contourIndex = 0;
    hit.pieceIndex = 9; // not tested
    // The very chain inside the figure is returned, not a copy, so the pointer is good only while
    // the strokes and holes stay where they are.
    EXPECT_EQ(chainHitChain(figure, hit), &figure.segments[0].drawingStrokes[0].holes[0]);
    hit.contourIndex = 3;
    EXPECT_EQ(chainHitChain(figure, hit), nullptr);
}

struct PickCase {
    const char* name;
    QPointF pointer;
    DrawingStrokeEditTarget current;
    bool preferCurrent;
    DrawingStrokeEditTarget expected; // fractions ignored
};

// Stroke 0: a curve from (0, 0) to (90, 0) in three pieces with handles off
// the line; stroke 1: a straight piece far below.
Figure pickFigure() {
    std::vector<ThickCubic> chain = straightChain({{0, 0}, {30, 0}, {60, 0}, {90, 0}});
    // After these changes the joint at (30, 0) has its in-handle at (30, 20) and its out-handle at
    // (30, -20), both far enough from the curve to be told apart from it. The handle at (8, 0)
    // lies on the line, 8 from the first anchor, which sets up the tie at (4, 0).
    chain[0].cp1 = {8, 0};
    chain[1].cp1 = {30, -20};
    chain[0].cp2 = {30, 20};
    DrawingStroke second = strokeOf(straightChain({{0, 40}, {90, 40}}));
    return figureWithStrokes({strokeOf(chain), second});
}

class PickTable : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickTable, PicksWhatThePointerMeans) {
    const PickCase c = GetParam();
    const Figure figure = pickFigure();
    // An incomplete current target means that nothing is selected, which the picker takes as a
    // null pointer.
    const DrawingStrokeEditHit hit = hitTestDrawingStrokeEditTarget(
        figure, c.pointer, c.current.isComplete() ? &c.current : nullptr, c.preferCurrent);
    EXPECT_EQ(hit.segmentId, c.expected.segmentId) << c.name;
    EXPECT_EQ(hit.strokeIndex, c.expected.strokeIndex) << c.name;
    EXPECT_EQ(hit.contourIndex, c.expected.contourIndex) << c.name;
    EXPECT_EQ(hit.anchorIndex, c.expected.anchorIndex) << c.name;
    EXPECT_EQ(hit.part, c.expected.part) << c.name;
}

// Serves both as no selection and as the expected result of a miss, where the hit has to keep
// these default values in each compared field.
const DrawingStrokeEditTarget none{};

// The same pointer gives different results depending on the selection. (30, -19) is 1 from the
// handle at (30, -20) and about 11 from the curve: without a current target the piece is picked,
// and with the anchor of piece 1 selected the handle is.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickTable,
    ::testing::Values(
        PickCase{"anchor", {1, 1}, none, false, {1, 0, -1, 0, Anchor}},
        PickCase{"end anchor", {89, 1}, none, false, {1, 0, -1, 2, EndAnchor}},
        // Handles are offered only around the current target.
        PickCase{"handle without current", {30, -19}, none, false, {1, 0, -1, 1, Piece}},
        // Handle (8, 0) and anchor (0, 0) both 4 away: the handle wins.
        PickCase{"handle over anchor on a tie",
                 {4, 0},
                 {1, 0, -1, 0, Anchor},
                 true,
                 {1, 0, -1, 0, OutHandle}},
        PickCase{"current anchor's handles",
                 {30, -19},
                 {1, 0, -1, 1, Anchor},
                 true,
                 {1, 0, -1, 1, OutHandle}},
        PickCase{"current piece's in-handle",
                 {30, 19},
                 {1, 0, -1, 0, Piece},
                 true,
                 {1, 0, -1, 0, InHandle}},
        PickCase{"piece between anchors", {45, -8}, none, false, {1, 0, -1, 1, Piece}},
        PickCase{"other stroke's piece", {45, 38}, none, false, {1, 1, -1, 0, Piece}},
        PickCase{"nothing near", {45, 20}, none, false, none}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "other
        // stroke's piece" becomes other_stroke_s_piece. Two cases must not end up with the same
        // name after the replacement.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(StrokeEditPick, PreferCurrentHandleBeatsACloserAnchorElsewhere) {
    std::vector<ThickCubic> chain = straightChain({{0, 0}, {60, 0}});
    chain[0].cp1 = {20, 10};
    // Another stroke's anchor lies right at the pointer.
    Figure figure =
        figureWithStrokes({strokeOf(chain), strokeOf(straightChain({{21, 12}, {21, 80}}))});
    // Selecting the piece makes its handle at (20, 10) a candidate. It is about 2.2 from the
    // pointer and still has to beat an anchor at distance 0.
    const DrawingStrokeEditTarget current{1, 0, -1, 0, Piece};
    const DrawingStrokeEditHit hit =
        hitTestDrawingStrokeEditTarget(figure, {21, 12}, &current, true);
    EXPECT_EQ(hit.strokeIndex, 0);
    EXPECT_EQ(hit.part, OutHandle);
    // Without preference the other stroke's anchor is taken.
    const DrawingStrokeEditHit plain =
        hitTestDrawingStrokeEditTarget(figure, {21, 12}, &current, false);
    EXPECT_EQ(plain.strokeIndex, 1);
    EXPECT_EQ(plain.part, Anchor);
}

TEST(StrokeEditPick, HoleAnchorsOnlyWhenFilledAndHolePiecesNever) {
    DrawingStroke stroke =
        strokeOf(straightChain({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}));
    stroke.holes.push_back(straightChain({{40, 40}, {60, 40}, {60, 60}, {40, 40}}));
    Figure figure = figureWithStrokes({stroke});
    // The pointer is 1 from the hole's corner at (60, 40), but the hole of an unfilled stroke
    // offers no anchors.
    EXPECT_FALSE(pickDrawingStrokeAnchor(figure, {60, 41}, nullptr, false).isComplete());
    figure.segments[0].drawingStrokes[0].filled = true;
    const DrawingStrokeEditHit anchor = pickDrawingStrokeAnchor(figure, {60, 41}, nullptr, false);
    EXPECT_EQ(anchor.contourIndex, 0);
    EXPECT_EQ(anchor.anchorIndex, 1);
    // The pointer is 1 from the hole's edge and 41 from the nearest outer one, so a hit here could
    // only come from the hole.
    EXPECT_FALSE(pickDrawingStrokePiece(figure, {50, 41}).isComplete());
}

TEST(StrokeEditPick, FarPointerMissesTargetsButStillFindsTheStroke) {
    const Figure figure = figureWithStrokes({strokeOf(straightChain({{0, 0}, {100, 0}}))});
    const QPointF pointer(50, 12.5);
    EXPECT_FALSE(hitTestDrawingStrokeEditTarget(figure, pointer, nullptr, false).isComplete());
    // The stroke search reaches further than the target search: 12.5 away still hits, 17 does not.
    // Its result packs the stroke index into the upper 32 bits and the segment id into the lower
    // ones, with -1 for a miss.
    EXPECT_EQ(hitTestDrawingStroke(figure, pointer), (std::int64_t(0) << 32) | 1);
    EXPECT_EQ(drawingStrokeIndexAt(figure, pointer), 0);
    EXPECT_EQ(hitTestDrawingStroke(figure, {50, 17}), -1);
}

TEST(StrokeEditPick, PieceArcFractionIsMeasuredInDrawingSpace) {
    // Control points bunched at the start: t and arc fraction differ.
    ThickCubic piece = straightPiece({0, 0}, {90, 0});
    piece.cp1 = {0, 0};
    piece.cp2 = {0, 0};
    const Figure figure = figureWithStrokes({strokeOf({piece})});
    const DrawingStrokeEditHit hit = pickDrawingStrokePiece(figure, {45, 2});
    ASSERT_EQ(hit.part, Piece);
    EXPECT_NEAR(hit.distanceSq, 4.0, 0.5);
    EXPECT_NEAR(hit.arcFraction, 0.5, 0.01);
    // With three points at the start, x is 90 t^3, so x = 45 is reached at t of about 0.79
    // although only half the length has been covered.
    EXPECT_GT(std::abs(hit.t - hit.arcFraction), 0.1);
}

TEST(StrokeEditNearest, ChainPointIgnoresZeroThicknessStrokes) {
    DrawingStroke thin = strokeOf(straightChain({{0, 0}, {100, 0}}));
    thin.holes.push_back(straightChain({{0, 5}, {100, 5}}));
    thin.setThickness(0.0);
    DrawingStroke normal = strokeOf(straightChain({{0, 10}, {100, 10}}));
    const Figure figure = figureWithStrokes({thin, normal});
    // The thin stroke's hole is only 1 away and the stroke itself 4, but zero thickness rules out
    // both. What remains is the line at y = 10, with 6 * 6 = 36.
    const DrawingStrokeChainHit hit = nearestDrawingStrokeChainPoint(figure, {50, 4}, 2.0);
    EXPECT_EQ(hit.strokeIndex, 1);
    EXPECT_EQ(hit.figureId, 7);
    EXPECT_NEAR(hit.distanceSq, 36.0, 1e-3);
}

TEST(StrokeEditNearest, NearestPointWithinTheLimit) {
    ThickCubic curve = straightPiece({0, 0}, {100, 0});
    curve.cp1 = {30, 30};
    const Figure figure =
        figureWithStrokes({strokeOf(straightChain({{0, 0}, {100, 0}})), strokeOf({curve})});
    const StrokeNearestPoint p = nearestDrawingStrokePoint(figure, {40.5, -3}, 100.0);
    ASSERT_TRUE(p.found);
    EXPECT_NEAR(p.point.x(), 40.5, 1e-9);
    EXPECT_NEAR(p.point.y(), 0.0, 1e-9);
    EXPECT_NEAR(p.distanceSq, 9.0, 1e-9);
    // The limit is compared with the squared distance: 30 away is 900, which exceeds 100.
    EXPECT_FALSE(nearestDrawingStrokePoint(figure, {40, -30}, 100.0).found);
    // The comparison is strict, so a limit of 0 finds nothing even for a pointer lying on the
    // stroke.
    EXPECT_FALSE(nearestDrawingStrokePoint(figure, {40, 0}, 0.0).found);
}

} // namespace

/*
 * Builds small figures from straight chains and compares the anchor markers and handle lines
 * reported for them. An edit target here is written as segment id, stroke index, contour index,
 * piece index and part, with contour -1 for the stroke's own chain.
 */
#include "strokes/StrokeEditOverlay.h"

#include "EditTestUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(StrokeEditOverlay, MarkersCoverEveryAnchorAndFilledHolesOnly) {
    DrawingStroke stroke =
        strokeOf(straightChain({{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}}), true);
    stroke.holes.push_back(straightChain({{10, 10}, {20, 10}, {10, 20}, {10, 10}}));
    Figure figure = figureWithStrokes({stroke});
    auto markers = drawingStrokeAnchorMarkers(figure);
    // Each of the four pieces marks its start and the last one also its end, so the closing point
    // appears twice: 4 + 1 = 5.
    ASSERT_EQ(markers.size(), 5u);
    EXPECT_EQ(markers.back().target.part, EndAnchor);
    EXPECT_EQ(markers.back().position, markers.front().position);
    figure.segments[0].drawingStrokes[0].filled = true;
    markers = drawingStrokeAnchorMarkers(figure);
    // The filled hole adds its three piece starts and one end: 5 + 4 = 9.
    ASSERT_EQ(markers.size(), 9u);
    EXPECT_TRUE(markers.back().isHole);
    EXPECT_EQ(markers.back().target.contourIndex, 0);
}

TEST(StrokeEditOverlay, HandleLinesPerTarget) {
    const auto open = straightChain({{0, 0}, {30, 0}, {60, 0}});
    Figure figure = figureWithStrokes(
        {strokeOf(open), strokeOf(straightChain({{0, 0}, {30, 0}, {30, 30}, {0, 0}}), true)});
    EXPECT_EQ(editTargetHandleLines(figure, {1, 0, -1, 0, Anchor}).size(), 1u);
    EXPECT_EQ(editTargetHandleLines(figure, {1, 0, -1, 1, EndAnchor}).size(), 1u);
    const auto inner = editTargetHandleLines(figure, {1, 0, -1, 1, Anchor});
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_EQ(inner[0], QLineF(QPointF(30, 0), QPointF(40, 0)));
    EXPECT_EQ(inner[1], QLineF(QPointF(30, 0), QPointF(20, 0)));
    // Both ends of this piece are joints with an incoming and an outgoing handle: 2 + 2 = 4.
    EXPECT_EQ(pieceHandleLines(figure, {1, 1, -1, 1, Piece}).size(), 4u);
    EXPECT_TRUE(pieceHandleLines(figure, {1, 1, -1, 1, Anchor}).empty());
    EXPECT_TRUE(editTargetHandleLines(figure, {1, 0, -1, 5, Anchor}).empty());
    EXPECT_TRUE(editTargetHandleLines(figure, {1, 0, -1, 0, OutHandle}).empty());
}

} // namespace

/*
 * Checks the outlines built for the numbered shape types against control points worked out by
 * hand. An outline is a closed run of cubic pieces that starts at the top and goes clockwise on
 * screen; straight edges are cubics too, with their control points on their ends. The star tests
 * compare buildShapePath with starPolygonPoints, which gives the bare corners before any rounding.
 */
#include "geometry/ShapeOutline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Centre (50, 30) with half sizes 50 and 30. The unequal sides make a mix-up of width and height
// show.
const QRectF box(0, 0, 100, 60);

void expectPoint(QPointF actual, QPointF expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-6);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-6);
}

void expectPiece(const ThickCubic& c, QPointF p0, QPointF cp1, QPointF cp2, QPointF p3) {
    expectPoint(c.p0, p0);
    expectPoint(c.cp1, cp1);
    expectPoint(c.cp2, cp2);
    expectPoint(c.p3, p3);
}

// Every outline is closed, and its pieces join end to start.
void expectClosed(const std::vector<ThickCubic>& path) {
    // An empty path would otherwise pass, as the loop below would have nothing to check.
    ASSERT_FALSE(path.empty());
    // The index wraps round, so the last piece is also held against the start of the first.
    for (std::size_t i = 0; i < path.size(); ++i)
        expectPoint(path[i].p3, path[(i + 1) % path.size()].p0);
}

TEST(ShapeOutline, ControlPointsOfEachShape) {
    // The usual factor for drawing a quarter of an ellipse with one cubic, times each half size.
    const double kw = 50 * 0.5522847498307936, kh = 30 * 0.5522847498307936;
    const auto ellipse = buildShapePath(0, box, 40, 5, 0);
    ASSERT_EQ(ellipse.size(), 4u);
    expectPiece(ellipse[0], {50, 0}, {50 + kw, 0}, {100, 30 - kh}, {100, 30});
    expectPiece(ellipse[3], {0, 30}, {0, 30 - kh}, {50 - kw, 0}, {50, 0});
    EXPECT_EQ(buildShapePath(9, box, 40, 5, 0), ellipse) << "unknown types draw an ellipse";

    // Rounding 100: r = 30, corners of k2 * r; straight edges between them.
    const double r = 30, k = r * 0.551915024494;
    // The radius of 30 is half the shorter side, so the corners use up the full height. Four
    // corners plus the top and bottom edges make 6 pieces.
    const auto rounded = buildShapePath(1, box, 100, 5, 0);
    ASSERT_EQ(rounded.size(), 6u) << "the 0-long left and right edges are dropped";
    expectPiece(rounded[0], {30, 0}, {30, 0}, {70, 0}, {70, 0});
    expectPiece(rounded[1], {70, 0}, {70 + k, 0}, {100, r - k}, {100, 30});
    // An arc runs smoothly into the edges beside it, so its ends are not marked as corners;
    // without rounding they are.
    EXPECT_FALSE(rounded[1].cornerP0 || rounded[1].cornerP3);
    expectClosed(rounded);

    const auto straight = buildShapePath(1, box, 0, 5, 0);
    ASSERT_EQ(straight.size(), 4u);
    expectPiece(straight[0], {0, 0}, {0, 0}, {100, 0}, {100, 0});
    EXPECT_TRUE(straight[0].cornerP0 && straight[0].cornerP3);

    const auto diamond = buildShapePath(2, box, 0, 5, 0);
    ASSERT_EQ(diamond.size(), 4u);
    expectPiece(diamond[0], {50, 0}, {50, 0}, {100, 30}, {100, 30});
    const auto roundDiamond = buildShapePath(2, box, 50, 5, 0);
    EXPECT_EQ(roundDiamond.size(), 8u) << "an edge and a corner each";
    expectClosed(roundDiamond);

    const auto heart = buildShapePath(4, box, 100, 5, 0);
    ASSERT_EQ(heart.size(), 4u);
    EXPECT_EQ(heart, buildShapePath(4, box, 0, 5, 0)) << "a heart ignores the rounding";
    expectPiece(heart[1], {95, 21}, {95, 33}, {63.5, 48.9}, {50, 60});
    expectClosed(heart);
}

TEST(ShapeOutline, StarPointsAndIndent) {
    struct Case {
        int points;
        double indent;
        std::size_t corners;
        // 1 minus a hundredth of the indent: 45 gives 0.55. Two points are raised to 3, hence 6
        // corners, and 20 are cut to 12; an indent of -5 counts as 0 and 200 as 90. With no indent
        // corner 1 is an outer one, at the full radius.
        double innerFactor; // radius of corner 1 over the full radius
    };
    // Indent 0: a regular polygon; 90: inner corners at a tenth; counts clamp.
    for (const Case& c : {Case{5, 0, 5, 1.0}, Case{5, 90, 10, 0.1}, Case{2, 45, 6, 0.55},
                          Case{20, -5, 12, 1.0}, Case{6, 200, 12, 0.1}}) {
        SCOPED_TRACE(c.points);
        const auto corners = starPolygonPoints({0, 0}, 50, 50, c.points, c.indent);
        ASSERT_EQ(corners.size(), c.corners);
        expectPoint(corners[0], {0, -50});
        EXPECT_NEAR(std::hypot(corners[1].x(), corners[1].y()), 50 * c.innerFactor, 1e-9);
        EXPECT_GT(corners[1].x(), 0) << "clockwise on screen from the top";
    }
    // One threshold decides both the corner count and which corners stay sharp.
    for (const double indent : {0.0, 1e-7, 5e-5, 1.0}) {
        SCOPED_TRACE(indent);
        const auto corners = starPolygonPoints({0, 0}, 50, 50, 5, indent);
        EXPECT_EQ(corners.size() == 10u, isStarIndent(indent));
    }
}

TEST(ShapeOutline, StarsRoundOnlyTheirOuterCorners) {
    // Centred on the origin with half sizes of 50, so the path's corners match those
    // starPolygonPoints gives below.
    const QRectF square(-50, -50, 100, 100);
    const auto star = buildShapePath(3, square, 100, 5, 90);
    expectClosed(star);
    // Ten edges, five rounded tips, no piece ends in an inner corner's arc.
    EXPECT_EQ(star.size(), 15u);
    const auto inner = starPolygonPoints({0, 0}, 50, 50, 5, 90);
    // Inner corners have the odd indices. Each must be the exact end of one piece, which makes
    // five.
    int throughInner = 0;
    for (const ThickCubic& c : star)
        for (std::size_t i = 1; i < inner.size(); i += 2)
            throughInner += std::hypot(c.p3.x() - inner[i].x(), c.p3.y() - inner[i].y()) < 1e-9;
    EXPECT_EQ(throughInner, 5) << "inner corners are reached exactly, unrounded";
    const auto pentagon = buildShapePath(3, square, 0, 5, 0);
    EXPECT_EQ(pentagon.size(), 5u);
    EXPECT_TRUE(pentagon[0].cornerP0);
}

} // namespace

/*
 * Checks how filled shapes are cut into convex pieces, from the whole conversion down to its steps
 * of triangulating, merging triangles and offsetting a polygon. The whole conversion is judged by
 * properties, namely total area, piece count, convexity, turning sense and corner limit, so
 * another equally valid cut still passes. The merging tests compare exact indices, so they also
 * fix the corner each polygon starts from.
 */
#include "geometry/ClipperUtil.h"

#include "GeometryTestShapes.h"

#include <gtest/gtest.h>

using namespace shapes;
using namespace ClipperUtil;

namespace {

// Puts all contours into one path, each as its own closed subpath. Holes are passed reversed and
// islands unreversed, so even-odd and winding fill agree on what is inside.
QPainterPath pathOf(const std::vector<Contour>& contours) {
    QPainterPath path;
    for (const Contour& c : contours) {
        path.addPolygon(QPolygonF(c.begin(), c.end()));
        path.closeSubpath();
    }
    return path;
}

// Adds the pieces one by one, so an overlap counts twice and a gap is missed. Comparing the sum
// with the shape's area therefore reveals either.
double total(const std::vector<Contour>& pieces) {
    double sum = 0;
    for (const Contour& p : pieces)
        sum += area(p);
    return sum;
}

// Every piece is convex, turns positively, has 3..maxVertices corners and the minimum area.
void expectValidPieces(const std::vector<Contour>& pieces, int maxVertices, double minArea) {
    for (const Contour& p : pieces) {
        EXPECT_GE(p.size(), 3u);
        // A limit below 3 is treated as 3, since no polygon has fewer corners.
        EXPECT_LE(p.size(), size_t(std::max(maxVertices, 3)));
        EXPECT_GT(signedArea(p), 0);
        EXPECT_GE(area(p), minArea);
        EXPECT_TRUE(isConvex(p, 1e-3));
    }
}

struct ShapeCase {
    const char* name;
    std::vector<Contour> contours; // the path's polygons
    int maxVertices;
    double expectedArea;
    // Inclusive bounds on the piece count, leaving room for different but valid cuts.
    size_t minPieces;
    size_t maxPieces;
};

class ConvexPieces : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ConvexPieces, CoverTheShapeWithConvexPieces) {
    const ShapeCase& c = GetParam();
    const auto pieces = convexPiecesFromPath(pathOf(c.contours), 1.25, 4.0, c.maxVertices);
    EXPECT_GE(pieces.size(), c.minPieces);
    EXPECT_LE(pieces.size(), c.maxPieces);
    // The tolerance is relative, a thousandth of the expected area.
    EXPECT_NEAR(total(pieces), c.expectedArea, c.expectedArea * 1e-3);
    expectValidPieces(pieces, c.maxVertices, 4.0);
}

const Contour lShape{{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 60}, {0, 60}};
const Contour twelveGon = circle({0, 0}, 100, 12);

// The bounds follow from the geometry. Twelve corners with a limit of 8 need at least two pieces,
// and at most the 10 triangles of a twelve-gon. The L has one reflex corner, so it needs two
// pieces, and its six corners give at most 4 triangles. The limit of 2 is raised to 3, which
// leaves the square as its two triangles.
INSTANTIATE_TEST_SUITE_P(
    Table, ConvexPieces,
    ::testing::Values(ShapeCase{"square", {rect(0, 0, 50, 50)}, 8, 2500, 1, 1},
                      ShapeCase{"twelve_gon", {twelveGon}, 8, area(twelveGon), 2, 10},
                      ShapeCase{"l_shape", {lShape}, 8, 2000, 2, 4},
                      ShapeCase{"triangles_only", {rect(0, 0, 50, 50)}, 2, 2500, 2, 2},
                      ShapeCase{"square_with_hole",
                                {rect(0, 0, 100, 100), reversed(rect(30, 30, 40, 40))},
                                8,
                                10000 - 1600,
                                4,
                                16},
                      // A region inside the hole yields pieces of its own.
                      ShapeCase{"island_in_hole",
                                {rect(0, 0, 100, 100), reversed(rect(30, 30, 40, 40)),
                                 rect(40, 40, 20, 20)},
                                8,
                                10000 - 1600 + 400,
                                5,
                                17}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConvexPiecesEdges, NothingInNothingOut) {
    EXPECT_TRUE(convexPiecesFromShapes(QPainterPath(), {}, {}, 1.25, 4, 8).empty());
    // Subtract contours act on add contours only.
    EXPECT_TRUE(
        convexPiecesFromShapes(QPainterPath(), {}, {rect(0, 0, 10, 10)}, 1.25, 4, 8).empty());
    const auto pieces =
        convexPiecesFromShapes(pathOf({rect(0, 0, 50, 50)}), {}, {rect(0, 0, 10, 10)}, 1.25, 4, 8);
    // The path keeps its full 50 x 50 although the subtract square lies inside it.
    EXPECT_NEAR(total(pieces), 2500, 1e-6);
}

TEST(ConvexPiecesEdges, AddsAreUnitedAndSubtractsCutFromThem) {
    // Clockwise add contours count like counter-clockwise ones.
    const auto pieces =
        convexPiecesFromShapes(QPainterPath(), {reversed(rect(0, 0, 40, 40)), rect(20, 0, 40, 40)},
                               {rect(10, 10, 10, 10)}, 1.25, 4, 8);
    // The squares overlap from x = 20 to 40, which counts once: 60 x 40 less the 10 x 10 cut.
    EXPECT_NEAR(total(pieces), 60 * 40 - 100, 1e-6);
    expectValidPieces(pieces, 8, 4);
}

TEST(ConvexPiecesEdges, PiecesBelowTheMinimumAreaAreDropped) {
    // A 3.9 square pixel sliver next to a large square.
    const auto pieces =
        convexPiecesFromPath(pathOf({rect(0, 0, 50, 50), rect(100, 0, 3.9, 1)}), 1.25, 4.0, 8);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NEAR(area(pieces[0]), 2500, 1e-6);
}

TEST(MergeTrianglesToConvex, CollinearMiddleVertexIsRemoved) {
    // Two triangles that together form one larger triangle.
    const std::vector<QPointF> points{{0, 0}, {10, 0}, {20, 0}, {10, 10}};
    const std::vector<IndexTriangle> triangles{{0, 1, 3}, {1, 2, 3}};
    // The merged outline has four corners until point 1, halfway between 0 and 2, is dropped. A
    // limit of 3 must still allow the merge, so the limit applies to the corners left after that.
    for (int maxVertices : {3, 8}) {
        const auto merged = mergeTrianglesToConvex(triangles, points, maxVertices, 1e-6);
        ASSERT_EQ(merged.size(), 1u) << maxVertices;
        EXPECT_EQ(merged[0], (IndexPolygon{3, 0, 2}));
    }
}

TEST(MergeTrianglesToConvex, ReflexMergeIsRefused) {
    // The two triangles of a dart: their union is not convex.
    const std::vector<QPointF> points{{0, 0}, {10, 4}, {20, 0}, {10, 10}};
    // The triangles share edge 1-3, but the outline 0, 1, 2, 3 turns inwards at point 1, (10, 4),
    // so both stay separate even though four corners are within the limit.
    const auto merged = mergeTrianglesToConvex({{0, 1, 3}, {1, 2, 3}}, points, 8, 1e-6);
    EXPECT_EQ(merged.size(), 2u);
    // Clockwise input triangles come out counter-clockwise.
    const auto flipped = mergeTrianglesToConvex({{0, 3, 1}}, points, 8, 1e-6);
    EXPECT_EQ(flipped[0], (IndexPolygon{1, 3, 0}));
}

TEST(TriangulateContourSet, CoversOuterMinusHoles) {
    // The holes turn the same way as the outer contour here, so callers need not reverse them
    // first.
    const BlobContourSet region{rect(0, 0, 100, 100), {rect(20, 20, 20, 20), rect(60, 60, 20, 20)}};
    std::vector<QPointF> points;
    std::vector<IndexTriangle> triangles;
    ASSERT_TRUE(triangulateContourSet(region, points, triangles));
    // Four corners from each of the three rings, with no points added.
    EXPECT_EQ(points.size(), 12u);
    // n + 2h - 2 triangles for simple rings.
    EXPECT_EQ(triangles.size(), 12u + 2 * 2 - 2);
    double sum = 0;
    for (const IndexTriangle& t : triangles)
        sum += area(Contour{points[size_t(t[0])], points[size_t(t[1])], points[size_t(t[2])]});
    EXPECT_NEAR(sum, 10000 - 800, 1e-6);
    // An outer contour of two points is reported as a failure through the return value.
    EXPECT_FALSE(triangulateContourSet({{{0, 0}, {1, 1}}, {}}, points, triangles));
}

struct OffsetCase {
    double distance;
    // Zero doubles as the marker for a contour that must vanish, which the test checks separately.
    double expectedArea; // 0: empty contour
};

class OffsetPolygon : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(OffsetPolygon, MiterOffsetOfASquare) {
    const Contour square = rect(0, 0, 10, 10);
    const Contour result = offsetPolygon(square, GetParam().distance);
    if (GetParam().expectedArea == 0) {
        EXPECT_TRUE(result.empty());
        return;
    }
    // Mitred corners stay single points, where rounded ones would add vertices.
    EXPECT_EQ(result.size(), 4u);
    EXPECT_NEAR(area(result), GetParam().expectedArea, 1e-6);
}

// The side becomes 10 + 2 * distance: -2 gives 6 and area 36, 1 gives 12 and area 144. At -5 the
// side is exactly 0. At -6 it would be -2, whose square is a plausible 4, so the result must be
// empty and not an inverted square.
INSTANTIATE_TEST_SUITE_P(Table, OffsetPolygon,
                         ::testing::Values(OffsetCase{-2, 36}, OffsetCase{-6, 0}, OffsetCase{-5, 0},
                                           OffsetCase{1, 144}, OffsetCase{0, 100}));

TEST(OffsetPolygonEdges, ZeroDistanceAndDegenerateInput) {
    const Contour clockwise = reversed(rect(0, 0, 10, 10));
    // A zero distance hands the contour back point for point, without turning it round.
    EXPECT_EQ(offsetPolygon(clockwise, 0.0), clockwise);
    EXPECT_TRUE(offsetPolygon({{0, 0}, {10, 0}}, -1).empty());
    Contour closedRepeat = rect(0, 0, 10, 10);
    // A last point that repeats the first must not count as an edge of zero length, which has no
    // direction to offset along.
    closedRepeat.push_back(closedRepeat.front());
    EXPECT_NEAR(area(offsetPolygon(closedRepeat, -2)), 36, 1e-6);
    // A negative distance shrinks whichever way the contour turns.
    EXPECT_NEAR(area(offsetPolygon(clockwise, -2)), 36, 1e-6);
}

} // namespace

/*
 * Checks that polygons, contour sets and painter paths become triangle meshes covering the
 * intended area. Small shapes are compared by vertex counts, indices and area. Larger ones are
 * drawn twice, by QPainter from the path and again from the mesh, and the two pictures may differ
 * in a small share of pixels. The contour route is also tested step by step: splitting an outline
 * at its crossings, putting the loops back into the contour list, and triangulating an outer ring
 * with its holes.
 */
#include "strokes/FillMesh.h"

#include "geometry/PolylineCleanup.h"

#include "MeshTestUtil.h"

#include <gtest/gtest.h>

namespace {

// The area is 40 * 10 + 10 * 30 = 700, with one inward corner at (10, 10). A simple polygon of n
// corners gives n - 2 triangles, here 4.
const std::vector<QPointF> lShape{{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 40}, {0, 40}};

TEST(EarClipping, FillsConvexAndConcavePolygonsInEitherOrientation) {
    for (bool reversed : {false, true}) {
        std::vector<QPointF> polygon = lShape;
        if (reversed)
            std::reverse(polygon.begin(), polygon.end());
        InkMesh mesh;
        ASSERT_TRUE(earClipPolygon(polygon, mesh));
        EXPECT_EQ(mesh.triangleCount(), 4u);
        EXPECT_EQ(mesh.vertexCount(), 6u);
        EXPECT_NEAR(meshTriangleArea(mesh), 700.0, 1e-9);
    }
}

TEST(EarClipping, LeavesOutARepeatedClosingPoint) {
    std::vector<QPointF> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    InkMesh mesh;
    ASSERT_TRUE(earClipPolygon(square, mesh));
    // The fifth point equals the first and would add an edge without length, so four vertices
    // remain.
    EXPECT_EQ(mesh.vertexCount(), 4u);
    EXPECT_EQ(mesh.triangleCount(), 2u);
}

TEST(EarClipping, AppendsAfterExistingVertices) {
    InkMesh mesh;
    // This vertex takes index 0, so triangles appended after it must start counting at 1.
    mesh.addVertex({100, 100});
    ASSERT_TRUE(earClipPolygon({{0, 0}, {10, 0}, {0, 10}}, mesh));
    ASSERT_EQ(mesh.indices.size(), 3u);
    for (std::uint32_t index : mesh.indices)
        EXPECT_GE(index, 1u);
}

TEST(EarClipping, FillsASelfTouchingPolygonAndRefusesOnesWithoutArea) {
    // Two triangles meeting at a vertex the outline passes twice.
    const std::vector<QPointF> pinched{{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 10}, {5, 5}};
    InkMesh mesh;
    // Each lobe is a triangle of base 10 and height 5, so the area is 2 * 25.
    ASSERT_TRUE(earClipPolygon(pinched, mesh));
    EXPECT_NEAR(meshTriangleArea(mesh), 50.0, 1e-9);
    for (const std::vector<QPointF>& flat :
         {std::vector<QPointF>{{0, 0}, {1, 1}}, std::vector<QPointF>{{0, 0}, {5, 0}, {10, 0}}}) {
        InkMesh nothing;
        // A refusal must leave no vertices behind, so that another triangulation can be tried on
        // the same mesh.
        EXPECT_FALSE(earClipPolygon(flat, nothing));
        EXPECT_TRUE(nothing.vertices.empty());
    }
}

TEST(FanTriangulation, UsesFreshVertices) {
    InkMesh mesh;
    fanTriangulate({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, mesh);
    fanTriangulate({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, mesh);
    EXPECT_EQ(mesh.vertexCount(), 8u);
    // The second quad starts its fan at index 4 although its points repeat the first quad's. A fan
    // from one corner covers a convex outline exactly.
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
}

TEST(SegmentsCrossStrictly, OnlyInteriorCrossingsCount) {
    QPointF x;
    // Both start outside the range 0 to 1, so the checks for 0.5 prove that the call wrote them.
    double t = -1, u = -1;
    ASSERT_TRUE(segmentsCrossStrictly({0, 0}, {10, 10}, {0, 10}, {10, 0}, &x, &t, &u));
    EXPECT_EQ(x, QPointF(5, 5));
    EXPECT_DOUBLE_EQ(t, 0.5);
    EXPECT_DOUBLE_EQ(u, 0.5);
    // The crossing point and the two parameters are optional outputs.
    EXPECT_TRUE(segmentsCrossStrictly({0, 0}, {10, 0}, {2, -1}, {2, 3}));
    // Meeting at an end point, parallel or apart is no crossing.
    EXPECT_FALSE(segmentsCrossStrictly({0, 0}, {10, 0}, {10, 0}, {10, 5}));
    // (5, 0) is inside the first segment but an end of the second, so a T-shaped touch does not
    // count either.
    EXPECT_FALSE(segmentsCrossStrictly({0, 0}, {10, 0}, {5, 0}, {5, 5}));
    EXPECT_FALSE(segmentsCrossStrictly({0, 0}, {10, 0}, {0, 1}, {10, 1}));
    // The line through the second segment meets the first at (2, 0), but the segment itself starts
    // at y = 1.
    EXPECT_FALSE(segmentsCrossStrictly({0, 0}, {10, 0}, {2, 1}, {2, 3}));
    EXPECT_FALSE(segmentsCrossStrictly({0, 0}, {10, 0}, {0, 0}, {10, 0}));
}

TEST(HashPainterPath, HashesCoordinatesNotElementTypes) {
    QPainterPath lines;
    lines.moveTo(0, 0);
    lines.lineTo(10, 0);
    lines.lineTo(20, 5);
    lines.lineTo(30, 0);
    QPainterPath curve;
    curve.moveTo(0, 0);
    // A cubic is stored as three elements, two control points and the end, so both paths have four
    // elements with the same coordinates.
    curve.cubicTo(10, 0, 20, 5, 30, 0);
    EXPECT_EQ(hashPainterPath(lines), hashPainterPath(curve));
    QPainterPath moved = lines;
    // A shift of 1e-7 must change the hash, so coordinates have to go in at full double precision;
    // as a float, this value would round back to 5.
    moved.setElementPositionAt(2, 20, 5.0000001);
    EXPECT_NE(hashPainterPath(moved), hashPainterPath(lines));
    // An empty path has no coordinates, so its element count is all that goes in, as a single xor
    // and multiply.
    EXPECT_NE(hashPainterPath(QPainterPath()), hashPainterPath(lines));
    // FNV-1a 64 of the element count 0 alone.
    EXPECT_EQ(hashPainterPath(QPainterPath()), (0ull ^ 14695981039346656037ull) * 1099511628211ull);
}

} // namespace

namespace {

using Contour = std::vector<QPointF>;

Contour rectangle(double x, double y, double w, double h) {
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

Contour circle(QPointF centre, double radius, int count) {
    Contour points;
    for (int i = 0; i < count; ++i) {
        // The growing angle gives the same winding as rectangle(), and the last point stops one
        // step short of the first.
        const double a = 2 * M_PI * i / count;
        points.emplace_back(centre.x() + radius * std::cos(a), centre.y() + radius * std::sin(a));
    }
    return points;
}

// Works on its own copy, so the caller's contour keeps its order.
Contour reversed(Contour contour) {
    std::reverse(contour.begin(), contour.end());
    return contour;
}

// A figure-eight: two lobes crossing once at (50, 50), between two vertices and
// away from the closing edge.
Contour figureEight() {
    Contour points;
    for (int i = 0; i < 80; ++i) {
        // The lobes cross at t = pi and t = 2 pi. The offset 20.5 puts these midway between points
        // 19 and 20 and between 59 and 60, while the closing edge from 79 to 0 lies at the far
        // right, near (90, 50).
        const double t = 2 * M_PI * (i + 20.5) / 80;
        points.emplace_back(50 + 40 * std::sin(t), 50 + 20 * std::sin(2 * t));
    }
    return points;
}

// The benchmark's fill at an eighth of its size: a wavy 500-point outline
// with ten round holes.
std::vector<Contour> wavyOutlineWithTenHoles() {
    std::vector<Contour> contours(1);
    for (int i = 0; i < 500; ++i) {
        const double a = 2 * M_PI * i / 500;
        const double r = 50 + 2.5 * std::sin(a * 9);
        contours[0].emplace_back(55 + r * std::cos(a), 55 + r * std::sin(a));
    }
    for (int h = 0; h < 10; ++h) {
        // The holes reach out to 31.25 + 5 = 36.25, inside the outline's smallest radius of 47.5.
        // Their centres are about 19.3 apart for a diameter of 10, so no two rings touch.
        const double a = 2 * M_PI * h / 10;
        contours.push_back(circle({55 + 31.25 * std::cos(a), 55 + 31.25 * std::sin(a)}, 5, 24));
    }
    return contours;
}

QPainterPath pathOf(const std::vector<Contour>& contours, Qt::FillRule rule) {
    QPainterPath path;
    path.setFillRule(rule);
    // Each contour needs at least one point for front(). closeSubpath supplies the closing edge
    // that the contours leave out.
    for (const Contour& contour : contours) {
        path.moveTo(contour.front());
        for (std::size_t i = 1; i < contour.size(); ++i)
            path.lineTo(contour[i]);
        path.closeSubpath();
    }
    return path;
}

// With hasHoles set, the first contour is the outer ring and the others are cut out of it; without
// it, the contours are filled as separate shapes.
struct CoverageCase {
    // Becomes part of the test's name, so it must be unique in its suite and keep to letters,
    // digits and underscores.
    std::string name;
    std::vector<Contour> contours;
    bool hasHoles;
    Qt::FillRule referenceRule;          // how QPainter fills the expected area
    std::vector<Contour> reference = {}; // the contours to fill instead, when given
};

// GoogleTest calls this to print a parameter, so a failure shows the name and not a long list of
// points.
void PrintTo(const CoverageCase& c, std::ostream* os) {
    *os << c.name;
}

class FillCoverage : public ::testing::TestWithParam<CoverageCase> {};

TEST_P(FillCoverage, MeshCoversWhatThePathFills) {
    const CoverageCase& c = GetParam();
    const InkMesh mesh = fillMeshFromContours(c.contours, c.hasHoles);
    ASSERT_FALSE(mesh.isEmpty());
    // Checked before drawing, which looks vertices up through these indices.
    for (std::uint32_t index : mesh.indices)
        ASSERT_LT(index, mesh.vertexCount());
    // The image spans 330 / 3 = 110 units; whatever lies beyond is not compared.
    const double scale = 3.0;
    const QSize size(330, 330);
    const QImage expected = rasterisePath(
        pathOf(c.reference.empty() ? c.contours : c.reference, c.referenceRule), size, scale);
    const QImage actual = rasteriseMesh(mesh, size, scale);
    const int filled = maskCount(expected);
    // Keeps two nearly empty pictures from passing as equal. The square with a hole fills about
    // (6400 - 1600) * 9 = 43200 pixels, so fewer than 1080 may differ.
    ASSERT_GT(filled, 1000);
    // Rasterised edges may differ by a pixel along the outlines only.
    EXPECT_LT(maskDifference(expected, actual), filled / 40) << c.name;
}

// The reference rule makes QPainter produce the intended area. Holes wound like the outer ring
// need odd-even, since winding would fill them; a square traced twice needs winding, since
// odd-even would empty it. Traced twice and with a hole, neither rule works, hence the separate
// reference contours. Where the hole crosses the outline, odd-even also fills the part of it
// beyond x = 100, so the mesh must cover that strip too.
INSTANTIATE_TEST_SUITE_P(
    Shapes, FillCoverage,
    ::testing::Values(
        CoverageCase{"square_with_hole",
                     {rectangle(10, 10, 80, 80), rectangle(30, 30, 40, 40)},
                     true,
                     Qt::OddEvenFill},
        CoverageCase{"hole_wound_like_outer",
                     {circle({55, 55}, 45, 64), circle({40, 50}, 12, 24), circle({70, 60}, 10, 20)},
                     true,
                     Qt::OddEvenFill},
        CoverageCase{
            "clockwise_outer", {reversed(circle({55, 55}, 45, 64))}, true, Qt::OddEvenFill},
        CoverageCase{"comb",
                     {{{0, 0},
                       {100, 0},
                       {100, 60},
                       {80, 60},
                       {80, 20},
                       {60, 20},
                       {60, 60},
                       {40, 60},
                       {40, 20},
                       {20, 20},
                       {20, 60},
                       {0, 60}}},
                     false,
                     Qt::OddEvenFill},
        CoverageCase{"figure_eight", {figureEight()}, false, Qt::WindingFill},
        CoverageCase{"figure_eight_with_holes_form", {figureEight()}, true, Qt::WindingFill},
        CoverageCase{
            "doubly_traced_square",
            {{{10, 10}, {90, 10}, {90, 90}, {10, 90}, {10, 10}, {90, 10}, {90, 90}, {10, 90}}},
            false,
            Qt::WindingFill},
        CoverageCase{
            "doubly_traced_with_hole",
            {{{10, 10}, {90, 10}, {90, 90}, {10, 90}, {10, 10}, {90, 10}, {90, 90}, {10, 90}},
             rectangle(40, 40, 20, 20)},
            true,
            Qt::OddEvenFill,
            {rectangle(10, 10, 80, 80), rectangle(40, 40, 20, 20)}},
        // Rings that touch or cross take the slower routes.
        CoverageCase{
            "holes_touching_each_other",
            {rectangle(0, 0, 100, 100), rectangle(20, 20, 30, 30), rectangle(50, 50, 30, 30)},
            true,
            Qt::OddEvenFill},
        CoverageCase{"hole_crossing_the_outline",
                     {rectangle(0, 0, 100, 100), rectangle(80, 40, 40, 40)},
                     true,
                     Qt::OddEvenFill},
        CoverageCase{"wavy_outline_with_ten_holes", wavyOutlineWithTenHoles(), true,
                     Qt::OddEvenFill},
        CoverageCase{"independent_islands",
                     {rectangle(0, 0, 30, 30), circle({70, 70}, 20, 40)},
                     false,
                     Qt::WindingFill}),
    [](const auto& info) { return info.param.name; });

TEST(FillMesh, SquareWithHoleGivesEightVerticesAndTriangles) {
    const InkMesh mesh =
        fillMeshFromContours({rectangle(0, 0, 100, 100), rectangle(25, 25, 50, 50)}, true);
    // A hole adds two triangles to the usual n - 2, so 8 vertices give 8 + 2 - 2 = 8.
    EXPECT_EQ(mesh.vertexCount(), 8u);
    EXPECT_EQ(mesh.triangleCount(), 8u);
    EXPECT_NEAR(meshTriangleArea(mesh), 10000 - 2500, 1e-3);
}

TEST(FillMesh, FigureEightLobesAreFilledSeparately) {
    const InkMesh mesh = fillMeshFromContours({figureEight()}, false);
    ASSERT_FALSE(mesh.isEmpty());
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        // A vertex at the crossing, x = 50, counts for neither side, so triangles of both lobes
        // may use it.
        bool left = false, right = false;
        for (int k = 0; k < 3; ++k) {
            const double x = mesh.vertex(mesh.indices[t + k]).x();
            left = left || x < 50 - 1e-3;
            right = right || x > 50 + 1e-3;
        }
        EXPECT_FALSE(left && right) << "triangle " << t / 3 << " spans the crossing";
    }
}

// The place in the list, not the winding, decides which ring is the outer one. The 48-gon has an
// area of about 7832 and the hole 1242, so each variant comes to about 6589.
TEST(FillMesh, OrientationDoesNotChangeTheArea) {
    const Contour outer = circle({0, 0}, 50, 48);
    const Contour hole = circle({5, 0}, 20, 24);
    const double a = meshTriangleArea(fillMeshFromContours({outer, hole}, true));
    const double b =
        meshTriangleArea(fillMeshFromContours({reversed(outer), reversed(hole)}, true));
    const double c = meshTriangleArea(fillMeshFromContours({outer, reversed(hole)}, true));
    EXPECT_GT(a, 5000);
    EXPECT_NEAR(a, b, 1e-3);
    EXPECT_NEAR(a, c, 1e-3);
}

TEST(EarcutContours, RejectsBadOutersAndSkipsBadHoles) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    InkMesh mesh;
    // A bad outer ring fails the whole call and writes nothing, whether it has a NaN, no area or
    // does not exist.
    EXPECT_FALSE(earcutContours({{{0, 0}, {10, 0}, {nan, 5}, {0, 10}}}, mesh));
    EXPECT_FALSE(earcutContours({{{0, 0}, {10, 0}, {20, 0}}}, mesh)); // no area
    EXPECT_FALSE(earcutContours({}, mesh));
    EXPECT_TRUE(mesh.vertices.empty());

    // Bad holes are dropped one by one instead: the second ring has a NaN and the third is 1e-8
    // high. Four vertices and the full area show that neither was cut out.
    ASSERT_TRUE(earcutContours(
        {rectangle(0, 0, 10, 10), {{2, 2}, {4, nan}, {4, 4}}, {{5, 5}, {5.5, 5.00000001}, {6, 5}}},
        mesh));
    EXPECT_EQ(mesh.vertexCount(), 4u);
    EXPECT_NEAR(meshTriangleArea(mesh), 100, 1e-6);
}

// The first ring has sides of 0.1 and does not survive thinning. Were the next ring still treated
// as a hole, nothing would be left to fill.
TEST(EarcutContours, AThinnedAwayOuterHandsOverToTheNextRing) {
    InkMesh mesh;
    ASSERT_TRUE(earcutContours({{{0, 0}, {0.1, 0}, {0.1, 0.1}}, rectangle(0, 0, 10, 10)}, mesh));
    EXPECT_NEAR(meshTriangleArea(mesh), 100, 1e-6);
}

TEST(SplitContourAtCrossings, SplitsAFigureEightIntoTwoLoops) {
    const std::vector<Contour> loops = splitContourAtCrossings(figureEight());
    ASSERT_EQ(loops.size(), 2u);
    // Both loops start with the inserted crossing, which was not a point of the input.
    for (const Contour& loop : loops) {
        EXPECT_NEAR(loop.front().x(), 50, 1e-9);
        EXPECT_NEAR(loop.front().y(), 50, 1e-9);
        EXPECT_GE(loop.size(), 3u);
    }
    // A single point makes no loop, while an outline without crossings comes back as one.
    EXPECT_TRUE(splitContourAtCrossings({{1, 1}}).empty());
    EXPECT_EQ(splitContourAtCrossings(rectangle(0, 0, 5, 5)).size(), 1u);
}

TEST(SplitContourAtCrossings, StopsAfterThirtyTwoSplits) {
    // A coil that crosses itself on every turn.
    Contour coil;
    for (int i = 0; i < 4000; ++i) {
        // The coil makes about 32 turns, each 60 wide but just 18.8 further along, so a turn also
        // crosses several later ones and the limit on splits is reached.
        const double a = i * 0.05;
        coil.emplace_back(a * 3 + 30 * std::cos(a), 30 * std::sin(a));
    }
    const std::vector<Contour> loops = splitContourAtCrossings(coil);
    // Each split turns one entry into two.
    EXPECT_GE(loops.size(), 16u);
    // 32 splits add at most 32 entries to the first one, hence 33.
    EXPECT_LE(loops.size(), 33u);
}

// The plain double loop over edge pairs, as the splitting is defined.
std::vector<Contour> splitByPlainSearch(const Contour& polyline) {
    std::vector<Contour> loops;
    std::vector<Contour> stack{thinPolylineByDistance(polyline, 0.25)};
    int splits = 0;
    while (!stack.empty() && splits < 32) {
        // Thinned again on each pop, because the inserted crossing may lie within 0.25 of its
        // neighbour.
        const Contour entry = thinPolylineByDistance(stack.back(), 0.25);
        stack.pop_back();
        const std::size_t n = entry.size();
        if (n <= 1)
            continue;
        bool split = false;
        // Edges run from 0 to n - 2, so the closing edge from the last point to the first is not
        // searched.
        for (std::size_t i = 0; i + 1 < n && !split; ++i) {
            // Starting at i + 2 skips the next edge, which shares a point with edge i. The lowest
            // i wins, then the lowest k, and this order settles which loops come out.
            for (std::size_t k = i + 2; k + 1 < n && !split; ++k) {
                QPointF x;
                if (!segmentsCrossStrictly(entry[i], entry[i + 1], entry[k], entry[k + 1], &x))
                    continue;
                // With n = 6 and edges 1 and 4 crossing, a becomes x, 2, 3, 4 and b becomes x, 5,
                // 0, 1. Each point of the entry goes to exactly one loop, and both close through
                // x.
                Contour a{x};
                a.insert(a.end(), entry.begin() + i + 1, entry.begin() + k + 1);
                Contour b{x};
                b.insert(b.end(), entry.begin() + k + 1, entry.end());
                b.insert(b.end(), entry.begin(), entry.begin() + i + 1);
                if (a.size() >= 3)
                    stack.push_back(a);
                // Pushed last, b is searched next. The test compares the loops in order, so this
                // sequence matters.
                if (b.size() >= 3)
                    stack.push_back(b);
                ++splits;
                split = true;
            }
        }
        if (!split)
            loops.push_back(entry);
    }
    // Entries are left here when the limit ended the search; they are returned without another
    // thinning and may still cross themselves.
    for (const Contour& entry : stack)
        if (entry.size() >= 2)
            loops.push_back(entry);
    return loops;
}

TEST(SplitContourAtCrossings, FindsTheSameCrossingsAsThePlainSearch) {
    // The fixed seed gives the same scribbles on each run. next() scales the upper 24 bits to a
    // value from 0 to just below 1, so a step moves each coordinate by at most 10 either way.
    std::uint32_t state = 99;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1 << 24);
    };
    for (int trial = 0; trial < 20; ++trial) {
        Contour scribble;
        QPointF p(50, 50);
        for (int i = 0; i < 60 + trial * 20; ++i) {
            p += QPointF(next() * 20 - 10, next() * 20 - 10);
            scribble.push_back(p);
        }
        EXPECT_EQ(splitContourAtCrossings(scribble), splitByPlainSearch(scribble)) << trial;
    }
}

TEST(ReplaceFirstContour, NeedsMoreThanOneUsableLoop) {
    std::vector<Contour> contours{figureEight(), rectangle(0, 0, 5, 5)};
    // A single loop means nothing was split, and a loop with sides of 0.1 does not count as
    // usable. Both refusals must leave the list's length unchanged.
    EXPECT_FALSE(replaceFirstContourWithLoops(contours, {rectangle(0, 0, 1, 1)}));
    EXPECT_FALSE(replaceFirstContourWithLoops(
        contours, {rectangle(0, 0, 1, 1), {{0, 0}, {0.1, 0}, {0.1, 0.1}}}));
    EXPECT_EQ(contours.size(), 2u);
    ASSERT_TRUE(
        replaceFirstContourWithLoops(contours, {rectangle(0, 0, 1, 1), rectangle(5, 5, 1, 1)}));
    // The two loops take the place of the first contour, and the rectangle behind it moves from
    // index 1 to 2.
    ASSERT_EQ(contours.size(), 3u);
    EXPECT_EQ(contours[1], rectangle(5, 5, 1, 1));
    EXPECT_EQ(contours[2], rectangle(0, 0, 5, 5));
}

TEST(FillMesh, DegenerateInputGivesNothingQuickly) {
    // In turn: no contour, fifty points on one spot, four points on a line, and a contour of two
    // points.
    EXPECT_TRUE(fillMeshFromContours({}, false).isEmpty());
    EXPECT_TRUE(fillMeshFromContours({Contour(50, QPointF(3, 3))}, false).isEmpty());
    EXPECT_TRUE(fillMeshFromContours({{{0, 0}, {5, 5}, {10, 10}, {15, 15}}}, true).isEmpty());
    EXPECT_TRUE(fillMeshFromContours({{{0, 0}, {1, 0}}}, false).isEmpty());
    // A random scribble neither hangs nor produces out-of-range indices.
    Contour scribble;
    std::uint32_t state = 12345;
    for (int i = 0; i < 300; ++i) {
        state = state * 1664525u + 1013904223u;
        const double x = (state >> 8) % 1000 / 10.0;
        state = state * 1664525u + 1013904223u;
        const double y = (state >> 8) % 1000 / 10.0;
        scribble.emplace_back(x, y);
    }
    for (bool hasHoles : {false, true}) {
        // An empty mesh would pass as well; for such a tangle the test asks for valid indices and
        // no particular area.
        const InkMesh mesh = fillMeshFromContours({scribble, rectangle(40, 40, 5, 5)}, hasHoles);
        for (std::uint32_t index : mesh.indices)
            ASSERT_LT(index, mesh.vertexCount());
    }
}

TEST(MeshFromBlobContourSets, AppendsEveryRegion) {
    const std::vector<BlobContourSet> regions{
        {rectangle(0, 0, 10, 10), {rectangle(2, 2, 2, 2), {{1, 1}, {2, 2}}}},
        {rectangle(20, 0, 10, 10), {}},
        {{{0, 0}, {1, 1}}, {}}};
    const InkMesh mesh = meshFromBlobContourSets(regions);
    // The two outer squares give 100 each and the 2 by 2 hole takes away 4. The two-point hole and
    // the two-point outer ring change nothing.
    EXPECT_NEAR(meshTriangleArea(mesh), 100 - 4 + 100, 1e-4);
    for (std::uint32_t index : mesh.indices)
        ASSERT_LT(index, mesh.vertexCount());
}

struct PathCase {
    std::string name;
    QPainterPath path;
};

void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class PainterPathCoverage : public ::testing::TestWithParam<PathCase> {};

// The path's own fill rule decides the expected picture, so the mesh has to follow that rule too.
TEST_P(PainterPathCoverage, MeshCoversThePathFill) {
    const PathCase& c = GetParam();
    const InkMesh mesh = meshFromPainterPath(c.path);
    const double scale = 3.0;
    const QSize size(330, 330);
    const QImage expected = rasterisePath(c.path, size, scale);
    const QImage actual = rasteriseMesh(mesh, size, scale);
    const int filled = maskCount(expected);
    ASSERT_GT(filled, 1000);
    EXPECT_LT(maskDifference(expected, actual), filled / 40) << c.name;
}

QPainterPath ellipsePath() {
    QPainterPath path;
    path.addEllipse(QRectF(10, 20, 80, 50));
    return path;
}

QPainterPath twoRectangles() {
    QPainterPath path;
    path.addRect(5, 5, 30, 30);
    path.addRect(60, 50, 30, 40);
    return path;
}

QPainterPath roundedComb() {
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(100, 0);
    // A curved side among straight ones; its flattening must be close enough for the pixel
    // comparison.
    path.cubicTo(110, 40, 90, 60, 100, 90);
    path.lineTo(60, 90);
    path.lineTo(60, 30);
    path.lineTo(40, 30);
    path.lineTo(40, 90);
    path.lineTo(0, 90);
    path.closeSubpath();
    return path;
}

QPainterPath ring() {
    QPainterPath path;
    path.addEllipse(QPointF(50, 50), 45, 45);
    // Under the default odd-even rule the inner circle becomes a hole, although both are added in
    // the same direction.
    path.addEllipse(QPointF(50, 50), 20, 20);
    return path;
}

// Two overlapping discs under the winding rule, as outline paths come.
QPainterPath windingBlob() {
    QPainterPath path;
    // The centres are 30 apart and both discs reach 30 sideways, so they overlap widely; odd-even
    // would leave the overlap empty.
    path.setFillRule(Qt::WindingFill);
    path.addEllipse(QPointF(40, 50), 30, 30);
    path.addEllipse(QPointF(70, 50), 30, 25);
    return path;
}

// The slanted sides cross at (50, 50), which is no point of the path, so the mesh needs a vertex
// there to fill the left and right triangles.
QPainterPath bowTie() {
    QPainterPath path;
    path.moveTo(10, 10);
    path.lineTo(90, 90);
    path.lineTo(90, 10);
    path.lineTo(10, 90);
    path.closeSubpath();
    return path;
}

INSTANTIATE_TEST_SUITE_P(Paths, PainterPathCoverage,
                         ::testing::Values(PathCase{"ellipse", ellipsePath()},
                                           PathCase{"two_rectangles", twoRectangles()},
                                           PathCase{"rounded_comb", roundedComb()},
                                           PathCase{"ring", ring()},
                                           PathCase{"winding_blob", windingBlob()},
                                           PathCase{"bow_tie", bowTie()}),
                         [](const auto& info) { return info.param.name; });

TEST(PainterPathMesh, EmptyPathGivesNothing) {
    EXPECT_TRUE(meshFromPainterPath(QPainterPath()).isEmpty());
    InkMesh mesh;
    paintPathFillMesh(QPainterPath(), mesh);
    EXPECT_TRUE(mesh.vertices.empty());
}

TEST(TriangulateSimplePolygon, FallsBackToAFan) {
    const std::vector<QPointF> flat{{0, 0}, {5, 0}, {10, 0}, {15, 0}};
    InkMesh mesh;
    // With one vertex already present, the counts also show that the failed ear clipping left
    // nothing behind and that the fan appends. Its 4 - 2 = 2 triangles have no area.
    mesh.addVertex({99, 99});
    triangulateSimplePolygon(flat, mesh);
    // Thinning drops nothing; ear clipping finds no area; the fan remains.
    EXPECT_EQ(mesh.vertexCount(), 1u + 4u);
    EXPECT_EQ(mesh.triangleCount(), 2u);
}

} // namespace

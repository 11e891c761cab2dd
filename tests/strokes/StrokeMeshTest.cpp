/*
 * Checks the triangle meshes built for strokes, from single caps and joins up to whole sets of
 * chains. The small pieces are verified by exact vertex and triangle counts, since the larger
 * meshes are sums of them. Whole ribbons are rasterised and compared with outlines stroked by Qt.
 * A ribbon may cover the same point more than once, whereas a silhouette covers it once, and the
 * area tests rely on that difference.
 */
#include "strokes/StrokeMesh.h"

#include "MeshTestUtil.h"

#include <QPainterPathStroker>

#include <gtest/gtest.h>

#include <cmath>

namespace {

double distance(const QPointF& a, const QPointF& b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

TEST(RoundCap, IsAHalfDiscBeyondTheEnd) {
    InkMesh mesh;
    const QPointF centre(10, 20);
    // The right offset point of a chain starting at centre and running along +x.
    appendRoundCap(centre, centre + QPointF(0, -3), mesh);
    // The fan consists of the centre and 19 arc points, which bound 18 triangles of 10 degrees
    // each. Vertex 0 is the centre, so the radius check below starts at 1.
    EXPECT_EQ(mesh.vertexCount(), 20u);
    EXPECT_EQ(mesh.triangleCount(), 18u);
    for (std::uint32_t i = 1; i < mesh.vertexCount(); ++i) {
        EXPECT_NEAR(distance(mesh.vertex(i), centre), 3.0, 1e-5);
        EXPECT_LE(mesh.vertex(i).x(), centre.x() + 1e-5);
    }
    EXPECT_NEAR(mesh.vertex(19).y(), 23.0, 1e-5); // ends at the left offset point
    // Each triangle has the area r * r * sin(10 degrees) / 2. The sum is about 14.07, slightly
    // less than the 14.14 of a true half disc.
    EXPECT_NEAR(meshTriangleArea(mesh), 18 * 0.5 * 9 * std::sin(M_PI / 18), 1e-4);

    InkMesh none;
    // An offset point equal to the centre means zero width, and nothing is appended.
    appendRoundCap(centre, centre, none);
    EXPECT_TRUE(none.vertices.empty());
}

TEST(RibbonJoin, RightAngleMiterReachesHalfWidthTimesRootTwo) {
    InkMesh mesh;
    const QPointF centre(50, 50);
    // The arguments are the centre, half the width, the directions before and after the joint, and
    // the join style: 0 is round, 1 is miter and the other values used here give a bevel.
    appendRibbonJoin(centre, 4.0, {1, 0}, {0, 1}, 1, mesh);
    // Inner wedge (3 vertices) + two outer points + the miter tip.
    ASSERT_EQ(mesh.vertexCount(), 6u);
    EXPECT_EQ(mesh.triangleCount(), 3u);
    EXPECT_NEAR(distance(mesh.vertex(5), centre), 4.0 * std::sqrt(2.0), 1e-5);
    // The tip lies on the outer side of the turn (down-right turn: outside is up-right).
    EXPECT_GT(mesh.vertex(5).x(), centre.x());
    EXPECT_LT(mesh.vertex(5).y(), centre.y());
}

TEST(RibbonJoin, SharpMiterFallsBackToBevel) {
    InkMesh mesh;
    const double a = 170.0 * M_PI / 180.0;
    // At a turn of 170 degrees the miter tip would lie 2 / cos(85 degrees), about 23, from the
    // centre. The join drops the tip and keeps the inner wedge and two outer points, 3 + 2
    // vertices.
    appendRibbonJoin({0, 0}, 2.0, {1, 0}, {std::cos(a), std::sin(a)}, 1, mesh);
    EXPECT_EQ(mesh.vertexCount(), 5u);
    EXPECT_EQ(mesh.triangleCount(), 2u);
}

TEST(RibbonJoin, RoundJoinStepsAndTinyTurns) {
    InkMesh round;
    appendRibbonJoin({0, 0}, 5.0, {1, 0}, {0, -1}, 0, round);
    // 90 degrees: ceil((pi / 2) / 0.18) = 9 arc steps.
    EXPECT_EQ(round.vertexCount(), 3u + 1u + 9u);
    EXPECT_EQ(round.triangleCount(), 1u + 9u);
    for (std::uint32_t i = 3; i < round.vertexCount(); ++i)
        EXPECT_NEAR(distance(round.vertex(i), {0, 0}), 5.0, 1e-5);

    InkMesh tiny;
    // A turn of 0.0005 radians leaves no visible gap and gets no join. A zero direction has no
    // angle to fill and is skipped as well.
    appendRibbonJoin({0, 0}, 5.0, {1, 0}, {1, 0.0005}, 0, tiny);
    EXPECT_TRUE(tiny.vertices.empty());
    appendRibbonJoin({0, 0}, 5.0, {0, 0}, {1, 1}, 0, tiny);
    EXPECT_TRUE(tiny.vertices.empty());

    InkMesh bevel;
    // An unknown style such as 7 is treated as a bevel, with the wedge and one outer triangle.
    appendRibbonJoin({0, 0}, 5.0, {1, 0}, {0, 1}, 7, bevel);
    EXPECT_EQ(bevel.triangleCount(), 2u);
}

} // namespace

namespace {

SampleChain chainOf(const std::vector<QPointF>& points, double width) {
    SampleChain chain;
    for (const QPointF& p : points)
        chain.push_back({p.x(), p.y(), width});
    return chain;
}

// Gives the reference outline for the coverage tests. Closing the subpath makes Qt join the last
// point to the first instead of capping them, matching a ribbon built as closed. simplified()
// merges the overlapping parts into one outline.
QPainterPath strokedPolyline(const std::vector<QPointF>& points, double width, bool closed,
                             Qt::PenJoinStyle joinStyle) {
    QPainterPath centre;
    centre.moveTo(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        centre.lineTo(points[i]);
    if (closed)
        centre.closeSubpath();
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(joinStyle);
    stroker.setMiterLimit(6.0);
    return stroker.createStroke(centre).simplified();
}

TEST(RibbonMesh, TwoSamplesGiveAQuadAndTwoCaps) {
    InkMesh mesh;
    ribbonMeshFromSamples(chainOf({{0, 0}, {10, 0}}, 4), mesh, nullptr, false, 0);
    // A quad has 6 vertices and 4 triangles, and each cap has 20 and 18: 6 + 2 * 20 = 46 and 4 + 2
    // * 18 = 40.
    EXPECT_EQ(mesh.vertexCount(), 46u);
    EXPECT_EQ(mesh.triangleCount(), 40u);
}

TEST(RibbonMesh, ClosedSquareHasFourQuadsAndFourJoinsWithoutCaps) {
    InkMesh mesh;
    // The first point is not repeated at the end; the closed flag adds the fourth segment from (0,
    // 50) back to (0, 0).
    ribbonMeshFromSamples(chainOf({{0, 0}, {50, 0}, {50, 50}, {0, 50}}, 6), mesh, nullptr, true, 2);
    // Quads of 6 vertices and 4 triangles; bevel joins of 5 vertices and 2 triangles.
    EXPECT_EQ(mesh.vertexCount(), 4u * 6u + 4u * 5u);
    EXPECT_EQ(mesh.triangleCount(), 4u * 4u + 4u * 2u);
}

TEST(RibbonMesh, RepeatedSamplesReuseTheDirectionBefore) {
    InkMesh mesh;
    ribbonMeshFromSamples(chainOf({{0, 0}, {10, 0}, {10, 0}, {10, 10}}, 2), mesh, nullptr, false,
                          2);
    // The zero middle segment takes (1, 0): its quad spans y = -1..1 at x = 10.
    ASSERT_GE(mesh.vertexCount(), 12u);
    EXPECT_EQ(mesh.vertex(8), QPointF(10, 1));
    EXPECT_EQ(mesh.vertex(10), QPointF(10, -1));
    // One sample has no direction, so it produces nothing, not even caps.
    InkMesh single;
    ribbonMeshFromSamples(chainOf({{0, 0}}, 2), single, nullptr, false, 0);
    EXPECT_TRUE(single.vertices.empty());
}

// join selects the style of the mesh and penJoin that of the Qt outline, so both have to name the
// same style in a row.
struct RibbonCase {
    std::string name;
    std::vector<QPointF> points;
    bool closed;
    int join;
    Qt::PenJoinStyle penJoin;
};

// GoogleTest finds this by its name and signature and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const RibbonCase& c, std::ostream* os) {
    *os << c.name;
}

class RibbonCoverage : public ::testing::TestWithParam<RibbonCase> {};

TEST_P(RibbonCoverage, CoversTheStrokedCentreLine) {
    const RibbonCase& c = GetParam();
    const double width = 12;
    InkMesh mesh;
    ribbonMeshFromSamples(chainOf(c.points, width), mesh, nullptr, c.closed, c.join);
    // At 3 pixels per unit the image spans 110 units, enough for points up to 100 plus half the
    // width of 12.
    const QSize size(330, 330);
    const QImage expected =
        rasterisePath(strokedPolyline(c.points, width, c.closed, c.penJoin), size, 3.0);
    const QImage actual = rasteriseMesh(mesh, size, 3.0);
    const int filled = maskCount(expected);
    // Keeps the tolerance below meaningful: it is an integer division, and more than 1000 filled
    // pixels allow a limit of at least 25, or 2.5 percent of the area.
    ASSERT_GT(filled, 1000);
    EXPECT_LT(maskDifference(expected, actual), filled / 40) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Chains, RibbonCoverage,
    ::testing::Values(
        RibbonCase{
            "zigzag_round", {{10, 10}, {40, 80}, {70, 20}, {100, 90}}, false, 0, Qt::RoundJoin},
        RibbonCase{
            "zigzag_miter", {{10, 10}, {40, 80}, {70, 20}, {100, 90}}, false, 1, Qt::MiterJoin},
        RibbonCase{
            "zigzag_bevel", {{10, 10}, {40, 80}, {70, 20}, {100, 90}}, false, 2, Qt::BevelJoin},
        RibbonCase{"closed_triangle_round", {{20, 20}, {90, 30}, {50, 90}}, true, 0, Qt::RoundJoin},
        RibbonCase{"closed_square_miter",
                   {{20, 20}, {90, 20}, {90, 90}, {20, 90}},
                   true,
                   1,
                   Qt::MiterJoin}),
    [](const auto& info) { return info.param.name; });

TEST(RibbonMesh, WobbleNormalsGiveContinuousEdgesWithoutJoins) {
    const SampleChain chain = chainOf({{0, 0}, {10, 0}, {20, 5}}, 4);
    const std::vector<QPointF> normals{{0, 1}, {0, 1}, {0, 1}};
    InkMesh mesh;
    ribbonMeshFromSamples(chain, mesh, &normals, false, 0);
    // With given normals neighbouring segments meet in the same edge points, so a segment needs
    // just 4 vertices and 2 triangles and no join. The rest comes from the two caps.
    EXPECT_EQ(mesh.vertexCount(), 2u * 4u + 2u * 20u);
    EXPECT_EQ(mesh.triangleCount(), 2u * 2u + 2u * 18u);
    // Edges are offset along the given normals, not the segment directions.
    EXPECT_EQ(mesh.vertex(4), QPointF(10, 2));
    EXPECT_EQ(mesh.vertex(5), QPointF(20, 7));
    const auto [left, right] = ribbonEdgesFromNormals(chain, &normals, false);
    // The sample (20, 5) with half width 2 and normal (0, 1) gives y = 5 + 2 on the left and 5 - 2
    // on the right.
    EXPECT_EQ(left[2], QPointF(20, 7));
    EXPECT_EQ(right[2], QPointF(20, 3));
}

TEST(RibbonMesh, EdgesAverageTheNeighbouringSegments) {
    const SampleChain chain = chainOf({{0, 0}, {10, 0}, {10, 10}}, 2);
    const auto [left, right] = ribbonEdgesFromNormals(chain, nullptr, false);
    ASSERT_EQ(left.size(), 3u);
    EXPECT_NEAR(left[0].x(), 0, 1e-12);
    EXPECT_NEAR(left[0].y(), 1, 1e-12);
    // The segments at the corner have the normals (0, 1) and (-1, 0). Their average is scaled back
    // to length 1, so the left edge lies half a width of 1 away, at (10 - 0.707, 0.707), and not
    // at a miter tip.
    const double r = 1 / std::sqrt(2.0);
    EXPECT_NEAR(left[1].x(), 10 - r, 1e-12);
    EXPECT_NEAR(left[1].y(), r, 1e-12);
    EXPECT_NEAR(right[2].x(), 11, 1e-12);
    EXPECT_NEAR(right[2].y(), 10, 1e-12);
}

TEST(SilhouetteMesh, CoversEveryPointOnce) {
    // A tight zig-zag whose ribbon would overlap itself at every turn.
    std::vector<QPointF> points;
    // Neighbouring turns are only 8 apart while the stroke is 10 wide, so the legs run into each
    // other near the points.
    for (int i = 0; i < 12; ++i)
        points.emplace_back(10 + i * 8, (i % 2) ? 80 : 20);
    const SampleChain chain = chainOf(points, 10);
    const InkMesh silhouette = sampleChainSilhouetteMesh(chain, false, 0);
    ASSERT_FALSE(silhouette.isEmpty());
    const QSize size(330, 330);
    const QImage covered = rasteriseMesh(silhouette, size, 3.0);
    // Triangle areas add up to the covered area: nothing is covered twice.
    EXPECT_NEAR(meshTriangleArea(silhouette) * 9, maskCount(covered), maskCount(covered) * 0.02);
    InkMesh ribbon;
    ribbonMeshFromSamples(chain, ribbon, nullptr, false, 0);
    // Overlaps count repeatedly in the ribbon's triangle area, so it has to be clearly larger,
    // although the comparison below expects both to cover nearly the same pixels.
    EXPECT_GT(meshTriangleArea(ribbon), meshTriangleArea(silhouette) * 1.1);
    const QImage ribbonCovered = rasteriseMesh(ribbon, size, 3.0);
    EXPECT_LT(maskDifference(covered, ribbonCovered), maskCount(covered) / 40);
}

TEST(StrokeMeshes, SkipShortChainsAndAppendTheRest) {
    const std::vector<SampleChain> chains{chainOf({{0, 0}, {10, 0}}, 4), chainOf({{5, 5}}, 4),
                                          chainOf({{0, 20}, {10, 20}}, 4)};
    const InkMesh ribbon = strokeRibbonMesh(chains, {false, false, false}, nullptr, 0);
    // The one-sample chain in the middle is skipped, leaving two ribbons of 46 vertices.
    EXPECT_EQ(ribbon.vertexCount(), 2u * 46u);
    // The indices of a later chain have to be shifted past the vertices already present; this
    // catches any that point outside the mesh.
    for (std::uint32_t index : ribbon.indices)
        ASSERT_LT(index, ribbon.vertexCount());
    // An empty list means that the chain has no normals of its own and gets the ordinary ribbon of
    // 46. The third chain has them and takes 4 + 2 * 20.
    const std::vector<std::vector<QPointF>> normals{{}, {}, {{0, 1}, {0, 1}}};
    const InkMesh wobbled = strokeRibbonMesh(chains, {false, false, false}, &normals, 0);
    EXPECT_EQ(wobbled.vertexCount(), 46u + 4u + 40u);
    const InkMesh silhouette = strokeSilhouetteMesh(chains, {false, false, false}, 0);
    // Each of the two remaining strokes is a 10 by 4 rectangle plus two half discs of radius 2,
    // about 52.6. The tolerance leaves room for arcs made of straight edges.
    EXPECT_NEAR(meshTriangleArea(silhouette), 2 * (40 + M_PI * 4), 2.5);
}

} // namespace

#include "strokes/FillMesh.h"

#include "MeshTestUtil.h"

#include <gtest/gtest.h>

namespace {

const std::vector<QPointF> lShape{{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 40}, {0, 40}};

TEST(EarClipping, FillsConvexAndConcavePolygonsInEitherOrientation) {
    for (bool reversed : {false, true}) {
        std::vector<QPointF> polygon = lShape;
        if (reversed)
            std::reverse(polygon.begin(), polygon.end());
        InkMesh mesh;
        ASSERT_TRUE(earClipPolygonChecked(polygon, mesh));
        EXPECT_EQ(mesh.triangleCount(), 4u);
        EXPECT_EQ(mesh.vertexCount(), 6u);
        EXPECT_NEAR(meshTriangleArea(mesh), 700.0, 1e-9);
    }
}

TEST(EarClipping, LeavesOutARepeatedClosingPoint) {
    std::vector<QPointF> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    InkMesh mesh;
    ASSERT_TRUE(earClipPolygonChecked(square, mesh));
    EXPECT_EQ(mesh.vertexCount(), 4u);
    EXPECT_EQ(mesh.triangleCount(), 2u);
}

TEST(EarClipping, AppendsAfterExistingVertices) {
    InkMesh mesh;
    mesh.addVertex({100, 100});
    earClipPolygon({{0, 0}, {10, 0}, {0, 10}}, mesh);
    ASSERT_EQ(mesh.indices.size(), 3u);
    for (std::uint32_t index : mesh.indices)
        EXPECT_GE(index, 1u);
}

TEST(EarClipping, ReportsPolygonsItCannotFinish) {
    // A vertex repeated in the middle lies on every candidate ear.
    const std::vector<QPointF> pinched{{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 10}, {5, 5}};
    InkMesh mesh;
    EXPECT_FALSE(earClipPolygonChecked(pinched, mesh));
    InkMesh tiny;
    EXPECT_FALSE(earClipPolygonChecked({{0, 0}, {1, 1}}, tiny));
    EXPECT_TRUE(tiny.isEmpty());
}

TEST(FanTriangulation, UsesFreshVertices) {
    InkMesh mesh;
    fanTriangulate({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, mesh);
    fanTriangulate({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, mesh);
    EXPECT_EQ(mesh.vertexCount(), 8u);
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
}

TEST(SegmentsCrossStrictly, OnlyInteriorCrossingsCount) {
    QPointF x;
    double t = -1, u = -1;
    ASSERT_TRUE(segmentsCrossStrictly({0, 0}, {10, 10}, {0, 10}, {10, 0}, &x, &t, &u));
    EXPECT_EQ(x, QPointF(5, 5));
    EXPECT_DOUBLE_EQ(t, 0.5);
    EXPECT_DOUBLE_EQ(u, 0.5);
    EXPECT_TRUE(segmentsCrossStrictly({0, 0}, {10, 0}, {2, -1}, {2, 3}));
    // Meeting at an end point, parallel or apart is no crossing.
    EXPECT_FALSE(segmentsCrossStrictly({0, 0}, {10, 0}, {10, 0}, {10, 5}));
    EXPECT_FALSE(segmentsCrossStrictly({0, 0}, {10, 0}, {5, 0}, {5, 5}));
    EXPECT_FALSE(segmentsCrossStrictly({0, 0}, {10, 0}, {0, 1}, {10, 1}));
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
    curve.cubicTo(10, 0, 20, 5, 30, 0);
    EXPECT_EQ(hashPainterPath(lines), hashPainterPath(curve));
    QPainterPath moved = lines;
    moved.setElementPositionAt(2, 20, 5.0000001);
    EXPECT_NE(hashPainterPath(moved), hashPainterPath(lines));
    EXPECT_NE(hashPainterPath(QPainterPath()), hashPainterPath(lines));
    // FNV-1a 64 of the element count 0 alone.
    EXPECT_EQ(hashPainterPath(QPainterPath()), (0ull ^ 14695981039346656037ull) * 1099511628211ull);
}

} // namespace

#include "strokes/StrokeMesh.h"

#include "MeshTestUtil.h"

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
    EXPECT_EQ(mesh.vertexCount(), 20u);
    EXPECT_EQ(mesh.triangleCount(), 18u);
    for (std::uint32_t i = 1; i < mesh.vertexCount(); ++i) {
        EXPECT_NEAR(distance(mesh.vertex(i), centre), 3.0, 1e-5);
        EXPECT_LE(mesh.vertex(i).x(), centre.x() + 1e-5);
    }
    EXPECT_NEAR(mesh.vertex(19).y(), 23.0, 1e-5); // ends at the left offset point
    EXPECT_NEAR(meshTriangleArea(mesh), 18 * 0.5 * 9 * std::sin(M_PI / 18), 1e-4);

    InkMesh none;
    appendRoundCap(centre, centre, none);
    EXPECT_TRUE(none.vertices.empty());
}

TEST(RibbonJoin, RightAngleMiterReachesHalfWidthTimesRootTwo) {
    InkMesh mesh;
    const QPointF centre(50, 50);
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
    appendRibbonJoin({0, 0}, 5.0, {1, 0}, {1, 0.0005}, 0, tiny);
    EXPECT_TRUE(tiny.vertices.empty());
    appendRibbonJoin({0, 0}, 5.0, {0, 0}, {1, 1}, 0, tiny);
    EXPECT_TRUE(tiny.vertices.empty());

    InkMesh bevel;
    appendRibbonJoin({0, 0}, 5.0, {1, 0}, {0, 1}, 7, bevel);
    EXPECT_EQ(bevel.triangleCount(), 2u);
}

} // namespace

/*
 * Checks the subdivision of ink meshes into smaller triangles, both in the automatic mode chosen
 * by a target of 0 and in the adaptive mode that aims for a longest edge. Helpers build meshes
 * with shared vertices and measure area, outline and edge length; a refinement must keep the first
 * two while shortening the third. The remaining tests cover the limits at which a mesh comes back
 * unchanged or refinement stops early.
 */
#include "strokes/MeshRefinement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// Two triangles share the diagonal a-c by index, which gives refinement an interior edge where a
// crack could open.
InkMesh square(double side) {
    InkMesh mesh;
    const auto a = mesh.addVertex({0, 0});
    const auto b = mesh.addVertex({side, 0});
    const auto c = mesh.addVertex({side, side});
    const auto d = mesh.addVertex({0, side});
    mesh.addTriangle(a, b, c);
    mesh.addTriangle(a, c, d);
    return mesh;
}

// Vertices are stored row by row with columns + 1 in a row, which is the stride used by the index
// lambda.
InkMesh triangleGrid(int columns, int rows, double cell) {
    InkMesh mesh;
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x)
            mesh.addVertex({x * cell, y * cell});
    const auto at = [columns](int x, int y) { return std::uint32_t(y * (columns + 1) + x); };
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            mesh.addTriangle(at(x, y), at(x + 1, y), at(x + 1, y + 1));
            mesh.addTriangle(at(x, y), at(x + 1, y + 1), at(x, y + 1));
        }
    }
    return mesh;
}

double area(const InkMesh& mesh) {
    double sum = 0;
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        const QPointF a = mesh.vertex(mesh.indices[t]);
        const QPointF b = mesh.vertex(mesh.indices[t + 1]);
        const QPointF c = mesh.vertex(mesh.indices[t + 2]);
        sum += std::abs((b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y())) / 2;
    }
    return sum;
}

// A crack-free refinement shares every interior edge between exactly two
// triangles; edges used once are the boundary, whose length must not change.
void expectCrackFree(const InkMesh& mesh, double perimeter) {
    // The smaller index goes first, so an edge walked in opposite directions by its two triangles
    // is counted under one key. If only one neighbour were split, the long edge and its two halves
    // would be used once each and lengthen the measured boundary.
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> uses;
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        for (int e = 0; e < 3; ++e) {
            const std::uint32_t i = mesh.indices[t + e];
            const std::uint32_t j = mesh.indices[t + (e + 1) % 3];
            ++uses[{std::min(i, j), std::max(i, j)}];
        }
    }
    double boundary = 0;
    for (const auto& [edge, count] : uses) {
        ASSERT_LE(count, 2);
        if (count == 1) {
            const QPointF d = mesh.vertex(edge.first) - mesh.vertex(edge.second);
            boundary += std::hypot(d.x(), d.y());
        }
    }
    EXPECT_NEAR(boundary, perimeter, 1e-3);
}

// Interior edges are visited twice, which does no harm to a maximum.
double longestEdge(const InkMesh& mesh) {
    double longest = 0;
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        for (int e = 0; e < 3; ++e) {
            const QPointF d =
                mesh.vertex(mesh.indices[t + e]) - mesh.vertex(mesh.indices[t + (e + 1) % 3]);
            longest = std::max(longest, std::hypot(d.x(), d.y()));
        }
    }
    return longest;
}

TEST(MeshRefinement, ShortEdgesComeBackUnchanged) {
    InkMesh mesh;
    mesh.addVertex({0, 0});
    mesh.addVertex({6, 0});
    mesh.addVertex({6, 8});
    mesh.addTriangle(0, 1, 2);
    // The sides are 6, 8 and 10, all below the target of 16, so there is nothing to split.
    EXPECT_EQ(refineInkMesh(mesh, 16), mesh);
}

TEST(MeshRefinement, AutomaticModeSubdividesUniformly) {
    const InkMesh mesh = square(100);
    const InkMesh refined = refineInkMesh(mesh, 0);
    // Five rounds of splitting each triangle into four turn 2 triangles into 2 * 4^5 = 2048.
    EXPECT_EQ(refined.triangleCount(), 2048u);
    EXPECT_NEAR(area(refined), 10000, 1e-2);
    expectCrackFree(refined, 400);
    // Input vertices keep their indices.
    ASSERT_GE(refined.vertices.size(), mesh.vertices.size());
    // The size check above has to come first, because this form of std::equal reads as many
    // refined vertices as the input has.
    EXPECT_TRUE(std::equal(mesh.vertices.begin(), mesh.vertices.end(), refined.vertices.begin()));
}

TEST(MeshRefinement, AdaptiveModeReachesTargetWithoutCracks) {
    const InkMesh mesh = square(100);
    // Three halvings bring a side of 100 to 12.5, while the diagonal of about 141.4 needs four.
    // Neighbouring edges can thus be finished at different times, which is where cracks would
    // arise.
    const InkMesh refined = refineInkMesh(mesh, 16);
    EXPECT_LE(longestEdge(refined), 16.0);
    EXPECT_NEAR(area(refined), 10000, 1e-2);
    expectCrackFree(refined, 400);
    EXPECT_TRUE(std::equal(mesh.vertices.begin(), mesh.vertices.end(), refined.vertices.begin()));
}

TEST(MeshRefinement, AdaptiveModeStopsAfterSixPasses) {
    InkMesh mesh;
    mesh.addVertex({0, 0});
    mesh.addVertex({10000, 0});
    mesh.addVertex({0, 10000});
    mesh.addTriangle(0, 1, 2);
    // Every pass splits all three edges of every triangle: 4^6 triangles.
    EXPECT_EQ(refineInkMesh(mesh, 4).triangleCount(), 4096u);
}

TEST(MeshRefinement, LargeMeshesAreLeftAlone) {
    // 20000 triangles of 5 px cells: 4 x 20000 exceeds the uniform cap, and the
    // adaptive mode does not start a pass at 60000 indices.
    const InkMesh mesh = triangleGrid(100, 100, 5.0);
    ASSERT_EQ(mesh.triangleCount(), 20000u);
    EXPECT_EQ(refineInkMesh(mesh, 0), mesh);
    // The cells' edges of 5 and about 7.07 are longer than 4, so without the size limit this mesh
    // would be split.
    EXPECT_EQ(refineInkMesh(mesh, 4), mesh);
}

TEST(MeshRefinement, DegenerateInputComesBackUnchanged) {
    InkMesh point;
    point.addVertex({3, 3});
    point.addVertex({3, 3});
    point.addVertex({3, 3});
    point.addTriangle(0, 1, 2);
    // The three vertices are distinct but coincide, so the edges have zero length. Automatic mode
    // must cope with that, and the adaptive mode with a mesh that has no vertices.
    EXPECT_EQ(refineInkMesh(point, 0), point);
    EXPECT_EQ(refineInkMesh(InkMesh(), 8), InkMesh());
}

} // namespace

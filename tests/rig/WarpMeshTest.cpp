// Warp meshes over pictures and outlines.
#include "SkinTestMeshes.h"

#include "rig/WarpMesh.h"

#include <gtest/gtest.h>

#include <QPolygonF>

#include <cmath>
#include <set>

namespace {

// Scans the square of pixels around the point and accepts a single non-zero one. With p at (10,
// 10) and a margin of 8 it reads pixels 2 to 18 on both axes. Pixels off the plane are skipped, so
// a point outside the picture still passes when opaque pixels lie within reach.
bool opaqueNear(const AlphaPlane& plane, QPointF p, double margin) {
    for (int y = int(p.y() - margin); y <= int(p.y() + margin); ++y)
        for (int x = int(p.x() - margin); x <= int(p.x() + margin); ++x)
            if (x >= 0 && y >= 0 && x < plane.width && y < plane.height &&
                plane.alpha[std::size_t(y) * std::size_t(plane.width) + std::size_t(x)])
                return true;
    return false;
}

// Indices in range, no sliver, every triangle centre over the opaque area
// grown by the margin, every edge once.
void expectSoundMesh(const CachedMesh& mesh, const AlphaPlane& plane) {
    // A failed ASSERT leaves only this helper, not the calling test. The size and index checks
    // come first because the loops below use the indices to read points without checking again.
    ASSERT_GE(mesh.triangles.size(), 3u);
    ASSERT_EQ(mesh.triangles.size() % 3, 0u);
    for (std::uint32_t i : mesh.triangles)
        ASSERT_LT(i, mesh.points.size());
    for (std::size_t t = 0; t < mesh.triangles.size(); t += 3) {
        const QPointF a = mesh.points[mesh.triangles[t]];
        const QPointF b = mesh.points[mesh.triangles[t + 1]];
        const QPointF c = mesh.points[mesh.triangles[t + 2]];
        // Twice the signed area of the triangle. Only its magnitude is compared, so both winding
        // directions pass.
        const double doubled =
            (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
        EXPECT_GE(std::abs(doubled), 1e-4);
        EXPECT_TRUE(opaqueNear(plane, (a + b + c) / 3.0, 8.0)) << "triangle " << t / 3;
    }
    std::set<std::pair<std::uint32_t, std::uint32_t>> edges;
    // Edges are stored flat, two indices each. Requiring the lower index first gives an edge a
    // single spelling, so the set also catches a duplicate that was written the other way round.
    for (std::size_t e = 0; e < mesh.edges.size(); e += 2) {
        EXPECT_LT(mesh.edges[e], mesh.edges[e + 1]);
        EXPECT_TRUE(edges.insert({mesh.edges[e], mesh.edges[e + 1]}).second);
    }
}

// Counts the separate pieces of a mesh with union-find: edges join their end points, then the
// distinct roots reached from triangle corners are counted. A point that no triangle uses
// therefore does not count as a piece.
std::size_t componentCount(const CachedMesh& mesh) {
    std::vector<std::size_t> parent(mesh.points.size());
    for (std::size_t i = 0; i < parent.size(); ++i)
        parent[i] = i;
    const auto find = [&parent](std::size_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    std::set<std::size_t> used;
    for (std::size_t e = 0; e < mesh.edges.size(); e += 2)
        parent[find(mesh.edges[e])] = find(mesh.edges[e + 1]);
    for (std::uint32_t i : mesh.triangles)
        used.insert(find(i));
    return used.size();
}

} // namespace

TEST(WarpMesh, PicturesMeshSoundlyWithHolesAndIslands) {
    struct Case {
        const char* name;
        AlphaPlane plane;
        std::size_t components;
        QPointF empty; // a point no triangle may cover (negative: none)
    };
    // Painting order matters in the hole case: the second rectangle writes 0 over pixels 40 to 79
    // of the block already filled from 10 to 109. The islands cover columns 10 to 69 and 220 to
    // 279, so (150, 40) lies in the gap between them, and (10, 10) is about 71 from the disc's
    // centre, well beyond its radius of 30.
    const Case cases[] = {
        {"square", AlphaPlane(100, 100).rect(QRect(0, 0, 100, 100)), 1, {-1, -1}},
        {"disc", AlphaPlane(120, 120).disc(60, 60, 30), 1, {10, 10}},
        {"hole",
         AlphaPlane(120, 120).rect(QRect(10, 10, 100, 100)).rect(QRect(40, 40, 40, 40), 0),
         1,
         {60, 60}},
        {"two islands",
         AlphaPlane(300, 80).rect(QRect(10, 10, 60, 60)).rect(QRect(220, 10, 60, 60)),
         2,
         {150, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CachedMesh mesh;
        ASSERT_TRUE(buildWarpMeshFromAlpha(c.plane.alpha, c.plane.width, c.plane.height, 24, mesh));
        expectSoundMesh(mesh, c.plane);
        EXPECT_EQ(componentCount(mesh), c.components);
        EXPECT_EQ(mesh.pictureWidth, c.plane.width);
        if (c.empty.x() >= 0) {
            // The centre check in expectSoundMesh allows 8 pixels of slack and looks at one point
            // per triangle, so a large triangle bridging the hole or the gap is looked for here by
            // containment.
            for (std::size_t t = 0; t < mesh.triangles.size(); t += 3) {
                const QPointF a = mesh.points[mesh.triangles[t]];
                const QPointF b = mesh.points[mesh.triangles[t + 1]];
                const QPointF d = mesh.points[mesh.triangles[t + 2]];
                const QPolygonF triangle{a, b, d};
                EXPECT_FALSE(triangle.containsPoint(c.empty, Qt::OddEvenFill));
            }
        }
    }
}

TEST(WarpMesh, OpaqueSquareSamplesItsBorderAndKeepsTheLatticeInside) {
    const AlphaPlane plane = AlphaPlane(100, 100).rect(QRect(0, 0, 100, 100));
    std::vector<WarpOutline> loops;
    ASSERT_TRUE(traceAlphaOutlines(plane.alpha, 100, 100, loops));
    // The loop count has to be asserted before loops[0] is read.
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0].size(), 4u) << "simplified to its corners";
    EXPECT_GT(outlineArea(loops[0]), 0.0);
    CachedMesh mesh;
    ASSERT_TRUE(buildWarpMeshFromAlpha(plane.alpha, 100, 100, 24, mesh));
    int border = 0;
    for (const QPointF& p : mesh.points) {
        // Distance to the nearest side of the square. Zero, within rounding, marks a border
        // sample; anything else has to be a lattice point at least 24 / 2 = 12 away from the
        // sides.
        const double inset = std::min({p.x(), p.y(), 100 - p.x(), 100 - p.y()});
        if (inset < 1e-9)
            ++border;
        else
            EXPECT_GE(inset, 12.0 - 1e-9) << "lattice points stay half a spacing inside";
    }
    // A side of 100 at a spacing of 24 needs 100 / 24 = 4.17 steps, which rounds up to 5 steps of
    // 20. Four sides give 4 * 5 = 20 points, as a corner shared by two sides is one point.
    EXPECT_EQ(border, 20) << "5 samples, 20 apart, per side";
}

TEST(WarpMesh, SpacingIsClampedAndRaisedForLargePictures) {
    const AlphaPlane small = AlphaPlane(100, 100).rect(QRect(0, 0, 100, 100));
    CachedMesh fine, coarse;
    // Requests on both sides of the accepted range: 2 is raised to 4 and 100 is lowered to 64. The
    // spacing really used is read back from edgeLength.
    ASSERT_TRUE(buildWarpMeshFromAlpha(small.alpha, 100, 100, 2, fine));
    EXPECT_EQ(fine.edgeLength, 4.0);
    ASSERT_TRUE(buildWarpMeshFromAlpha(small.alpha, 100, 100, 100, coarse));
    EXPECT_EQ(coarse.edgeLength, 64.0);

    const AlphaPlane large = AlphaPlane(4000, 3000).rect(QRect(0, 0, 4000, 3000));
    CachedMesh big;
    ASSERT_TRUE(buildWarpMeshFromAlpha(large.alpha, 4000, 3000, 24, big));
    // The root comes to about 49.5, so the 24 asked for is roughly doubled on this picture. The
    // point count is bounded separately, with room for border samples.
    EXPECT_NEAR(big.edgeLength, std::sqrt(4000.0 * 3000.0 / 4898.979485566356), 0.5);
    EXPECT_LT(big.points.size(), 8000u);
}

TEST(WarpMesh, RefusesWhatCannotBeMeshed) {
    CachedMesh mesh;
    std::vector<WarpOutline> loops;
    const AlphaPlane clear(50, 50);
    EXPECT_FALSE(buildWarpMeshFromAlpha(clear.alpha, 50, 50, 24, mesh));
    EXPECT_FALSE(traceAlphaOutlines(clear.alpha, 50, 50, loops));
    // Fully opaque but a single pixel wide, so the refusal comes from the size and not from
    // missing coverage.
    const AlphaPlane thin = AlphaPlane(1, 50).rect(QRect(0, 0, 1, 50));
    EXPECT_FALSE(buildWarpMeshFromAlpha(thin.alpha, 1, 50, 24, mesh));
    // Holds 10 bytes where a 50 by 50 plane needs 2500. The builder has to compare the buffer with
    // the dimensions before it reads pixels.
    const std::vector<std::uint8_t> truncated(10, 255);
    EXPECT_FALSE(buildWarpMeshFromAlpha(truncated, 50, 50, 24, mesh));
    // This triangle has an area of 0.5.
    EXPECT_FALSE(buildWarpMeshFromOutlines({{{0, 0}, {1, 0}, {1, 1}}}, 24, 0, 0, 10, 10, mesh))
        << "smaller than area 4";
}

// The squares span 0 to 60 and 30 to 90 and share the area from 30 to 60. Merged they reach from 0
// to 90, and the bounds of -5 and 95 show a growth of 5 on either side. A single component shows
// that they were joined and not meshed one over the other.
TEST(WarpMesh, OverlappingOutlinesAreMergedAndGrownByTheMargin) {
    const std::vector<WarpOutline> loops{{{0, 0}, {60, 0}, {60, 60}, {0, 60}},
                                         {{30, 30}, {90, 30}, {90, 90}, {30, 90}}};
    CachedMesh mesh;
    ASSERT_TRUE(buildWarpMeshFromOutlines(loops, 12, -100, -100, 200, 200, mesh));
    double minX = 1e9, maxX = -1e9;
    for (const QPointF& p : mesh.points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
    }
    EXPECT_NEAR(minX, -5, 0.5);
    EXPECT_NEAR(maxX, 95, 0.5);
    EXPECT_EQ(componentCount(mesh), 1u);
    // The picture width is the 200 passed in, not the extent of the mesh, which is about 100.
    EXPECT_EQ(mesh.pictureWidth, 200);
}

TEST(WarpMesh, OutlinesCrowdedWithNearlyCoincidentPointsMeshAtTheSpacingAsked) {
    // Stroke outlines carry thousands of points a hair apart; the tidied
    // outline is sampled at the spacing, not at each of them.
    std::vector<QPointF> crowded;
    // Walks the outline of a 100 by 100 square with 1000 points a side, 0.1 apart, and shifts the
    // odd ones inwards by 0.0001. For example i = 1500 is side 1 with u = 50 and no shift, giving
    // (100, 50), while i = 2001 gives (99.9, 99.9999).
    for (int i = 0; i < 4000; ++i) {
        const int side = i / 1000;
        const double u = (i % 1000) / 10.0;
        const double wiggle = (i % 2) * 1e-4;
        crowded.push_back(side == 0   ? QPointF(u, wiggle)
                          : side == 1 ? QPointF(100 - wiggle, u)
                          : side == 2 ? QPointF(100 - u, 100 - wiggle)
                                      : QPointF(wiggle, 100 - u));
    }
    CachedMesh mesh;
    ASSERT_TRUE(buildWarpMeshFromOutlines({crowded}, 10, 0, 0, 100, 100, mesh));
    EXPECT_EQ(mesh.edgeLength, 10.0);
    // One sample per input point would already make 4000 points, ten times this bound.
    EXPECT_LT(mesh.points.size(), 400u);
    EXPECT_EQ(componentCount(mesh), 1u);
}

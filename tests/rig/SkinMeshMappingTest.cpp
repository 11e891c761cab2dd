// Points of a skinned clip mapped through its bent mesh, or through a lattice
// over its bones when it has no mesh.
#include "rig/SkinMeshMapping.h"

#include <QLineF>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

const SkinPictureSpace clipSpace{true, 1, 1, 100};

// A bone down the middle of a clip of size 100, its lower end swung right
// by `swing`; the host record, at rest, last.
std::vector<SkinBone> swungBones(double swing) {
    SkinBone bone;
    bone.segmentId = 2;
    bone.restStart = bone.posedStart = QPointF(0, -40);
    bone.restEnd = QPointF(0, 40);
    bone.posedEnd = QPointF(swing, 40);
    bone.updateFrames();
    SkinBone host;
    host.segmentId = 1;
    host.host = true;
    host.restStart = host.posedStart = QPointF(0, -50);
    host.restEnd = host.posedEnd = QPointF(0, 50);
    host.updateFrames();
    return {bone, host};
}

CachedMesh clipMesh(std::uint64_t serial) {
    CachedMesh mesh;
    buildLatticeMesh(-50, -50, 100, 100, 8, 8, {}, {}, mesh);
    mesh.serial = serial;
    return mesh;
}

QPointF mapped(const QPointF& p, const std::vector<SkinBone>& bones, std::uint64_t key,
               const CachedMesh* mesh, std::uint64_t owner, bool flipH = false) {
    return mapPointThroughSkin(p, bones, flipH, false, nullptr, &clipSpace, false, key, mesh,
                               owner);
}

double distance(QPointF a, QPointF b) {
    return QLineF(a, b).length();
}

} // namespace

TEST(SkinMeshMapping, anOwnerTokenTrustsItsMeshAndEightMeshesStayWarm) {
    std::array<CachedMesh, 9> meshes;
    for (std::size_t i = 0; i < meshes.size(); ++i)
        meshes[i] = clipMesh(9000 + i);
    const std::vector<SkinBone> bent = swungBones(30);
    const auto map = [&](std::size_t i, std::uint64_t owner, const std::vector<SkinBone>& bones) {
        return mapped({0, 30}, bones, 7000 + i, &meshes[i], owner);
    };
    const std::uint64_t solves = skinMeshMappingSolves();
    for (std::size_t i = 0; i < 8; ++i)
        map(i, 100 + i, bent);
    EXPECT_EQ(skinMeshMappingSolves(), solves + 8);
    const QPointF first = map(0, 100, bent);
    EXPECT_GT(distance(first, {0, 30}), 10.0) << "the point follows the swung bone";

    // The same token answers from the slot whatever bones come with it.
    EXPECT_EQ(map(0, 100, swungBones(0)), first);
    EXPECT_EQ(skinMeshMappingSolves(), solves + 8);

    // A ninth mesh takes the slot used longest ago: mesh 1's, not mesh 0's.
    map(8, 108, bent);
    map(0, 100, bent);
    EXPECT_EQ(skinMeshMappingSolves(), solves + 9);
    map(1, 101, bent);
    EXPECT_EQ(skinMeshMappingSolves(), solves + 10);

    // A new token with the same bones keeps the solution; other bones solve.
    EXPECT_EQ(map(0, 200, bent), first);
    EXPECT_EQ(skinMeshMappingSolves(), solves + 10);
    EXPECT_LT(distance(map(0, 201, swungBones(0)), {0, 30}), 1e-3);
    EXPECT_EQ(skinMeshMappingSolves(), solves + 11);
}

TEST(SkinMeshMapping, aMeshBentByTheFrameBatchIsTakenAndFarPointsFollowItsEdge) {
    // The batch left the mesh bent to twice its size.
    const CachedMesh mesh = clipMesh(9100);
    const std::vector<SkinBone> bones = swungBones(30);
    SkinResultCache::Request request;
    request.key = 7100;
    request.poseBindHash = skinPoseHash(bones) ^ skinBindHash(bones, false, false);
    request.mesh = &mesh;
    request.meshSerial = mesh.serial;
    std::vector<QPointF> doubled;
    for (const QPointF& p : mesh.points)
        doubled.push_back(p * 2);
    SkinResultCache::instance().store(request, doubled);

    struct Case {
        const char* what;
        QPointF point;
        bool flipH;
        QPointF expected;
        double tolerance = 1e-9;
    };
    // Far points take the nearest triangle's clamped weights: a point on that triangle's
    // boundary edge, within one bent cell (25 units) of the nearest boundary point.
    const Case cases[] = {
        {"inside", {10, -20}, false, {20, -40}},
        {"mirrored across first", {10, -20}, true, {20, 40}},
        {"on the edge", {50, 5}, false, {100, 10}},
        {"10 outside: the nearest triangle's own map", {60, 5}, false, {120, 10}},
        {"100 outside: on the mesh's edge near the point", {150, 5}, false, {100, 10}, 25},
        {"far off a corner", {-130, -130}, false, {-100, -100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QPointF p = mapped(c.point, bones, 7100, &mesh, 0, c.flipH);
        EXPECT_LT(distance(p, c.expected), c.tolerance) << p.x() << ", " << p.y();
        if (c.tolerance > 1) {
            EXPECT_NEAR(p.x(), c.expected.x(), 1e-9) << "on the bent mesh's edge";
        }
    }
}

TEST(SkinMeshMapping, withoutAUsableMeshALatticeOverTheBonesBends) {
    // Bones of only the host record bend nothing.
    std::vector<SkinBone> hostOnly{swungBones(30).back()};
    hostOnly.front().posedStart += QPointF(20, 0);
    hostOnly.front().posedEnd += QPointF(20, 0);
    hostOnly.front().updateFrames();
    EXPECT_EQ(mapped({10, 10}, hostOnly, 7200, nullptr, 0), QPointF(10, 10));

    // The swung bone carries the lattice along: its end swings, its start stays.
    const std::vector<SkinBone> bones = swungBones(30);
    const QPointF end = mapped({0, 40}, bones, 7200, nullptr, 0);
    EXPECT_LT(distance(end, {30, 40}), 3.0) << end.x() << ", " << end.y();
    EXPECT_LT(distance(mapped({0, -40}, bones, 7200, nullptr, 0), {0, -40}), 3.0);

    // A mesh of two points, or one without a triangle, is no usable mesh.
    CachedMesh twoPoints;
    twoPoints.points = {{0, 0}, {10, 0}};
    twoPoints.triangles = {0, 1, 1};
    CachedMesh bare;
    bare.points = {{0, 0}, {10, 0}, {0, 10}};
    for (const CachedMesh* mesh : {&twoPoints, &bare})
        EXPECT_EQ(mapped({0, 40}, bones, 7200, mesh, 0), end);
}

TEST(SkinMeshMapping, aPointInsideTakesItsRestTrianglesWeightsToTheBit) {
    // A bend no triangle maps affinely, so each triangle gives its own answer;
    // a degenerate triangle and one with a bad corner are skipped.
    CachedMesh mesh = clipMesh(9200);
    mesh.triangles.insert(mesh.triangles.end(), {0, 0, 1, 0, 1, 99999});
    const std::vector<SkinBone> bones = swungBones(30);
    SkinResultCache::Request request;
    request.key = 7300;
    request.poseBindHash = skinPoseHash(bones) ^ skinBindHash(bones, false, false);
    request.mesh = &mesh;
    request.meshSerial = mesh.serial;
    std::vector<QPointF> bent;
    for (const QPointF& p : mesh.points)
        bent.emplace_back(p.x() + 0.01 * p.y() * p.y(), p.y() + 0.02 * p.x() * p.y());
    std::vector<QPointF> stored = bent; // the cache takes what it stores
    SkinResultCache::instance().store(request, stored);

    // The weights as a fresh look at the rest corners gives them, from the
    // one triangle holding the point.
    const auto fresh = [&mesh, &bent](const QPointF& p) -> std::optional<QPointF> {
        std::optional<QPointF> found;
        for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
            const std::uint32_t i = mesh.triangles[t], j = mesh.triangles[t + 1],
                                k = mesh.triangles[t + 2];
            if (std::max({i, j, k}) >= mesh.points.size())
                continue;
            const QPointF a = mesh.points[i], e1 = mesh.points[j] - a, e2 = mesh.points[k] - a,
                          v = p - a;
            const auto dot = [](QPointF u, QPointF w) { return u.x() * w.x() + u.y() * w.y(); };
            const double d = dot(e2, e2) * dot(e1, e1) - dot(e1, e2) * dot(e1, e2);
            if (std::abs(d) < 1e-12)
                continue;
            const double w1 = (dot(v, e1) * dot(e2, e2) - dot(v, e2) * dot(e1, e2)) / d;
            const double w2 = (dot(v, e2) * dot(e1, e1) - dot(v, e1) * dot(e1, e2)) / d;
            const double w0 = 1.0 - w1 - w2;
            if (std::min({w0, w1, w2}) < -0.001)
                continue;
            if (found)
                return std::nullopt; // on an edge: either neighbour may answer
            found = bent[i] * w0 + bent[j] * w1 + bent[k] * w2;
        }
        return found;
    };
    int compared = 0;
    for (int n = 0; n < 400; ++n) {
        const QPointF p(-49.5 + 99.0 * ((n * 37) % 400) / 400.0, -49.5 + 99.0 * n / 400.0);
        const std::optional<QPointF> expected = fresh(p);
        if (!expected)
            continue;
        ++compared;
        const QPointF got = mapped(p, bones, 7300, &mesh, 0);
        ASSERT_EQ(got.x(), expected->x()) << p.x() << ", " << p.y();
        ASSERT_EQ(got.y(), expected->y()) << p.x() << ", " << p.y();
    }
    EXPECT_GT(compared, 300);
}

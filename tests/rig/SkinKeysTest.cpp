// Rigidity paint and the keys that tell whether a stored deformation still fits.
#include "rig/SkinKeys.h"
#include "rig/CachedMesh.h"
#include "rig/SkinResultCache.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

std::vector<SkinBone> twoBones() {
    // A straight chain whose rest and posed ends agree, so a test can change one of the two and
    // leave the other as the reference.
    std::vector<SkinBone> bones(2);
    bones[0].segmentId = 1;
    bones[0].restEnd = bones[0].posedEnd = {0, 100};
    bones[1].segmentId = 2;
    bones[1].restStart = bones[1].posedStart = {0, 100};
    bones[1].restEnd = bones[1].posedEnd = {0, 200};
    for (SkinBone& bone : bones)
        bone.updateFrames();
    return bones;
}

} // namespace

TEST(SkinKeys, RadiusMovesOnlyTheBindHashAndAMoveOnlyThePoseHash) {
    const std::vector<SkinBone> base = twoBones();
    std::vector<SkinBone> wider = base;
    // The radius belongs to how the mesh is bound, not to the pose.
    wider[1].radius = 30;
    EXPECT_NE(skinBindHash(wider, false, false), skinBindHash(base, false, false));
    EXPECT_EQ(skinPoseHash(wider), skinPoseHash(base));
    std::vector<SkinBone> moved = base;
    // The frames are not updated after this, so the pose hash must take in the posed end itself.
    moved[1].posedEnd = {100, 100};
    EXPECT_EQ(skinBindHash(moved, false, false), skinBindHash(base, false, false));
    EXPECT_NE(skinPoseHash(moved), skinPoseHash(base));
    EXPECT_NE(skinBindHash(base, true, false), skinBindHash(base, false, true)) << "flips differ";
}

TEST(SkinKeys, RigidityPaintReadsAndErasesBackToEmpty) {
    std::vector<std::uint8_t> grid;
    // A brush below half a cell paints the one cell under its centre.
    paintRigidity(grid, 0.51, 0.51, 0.001, 0.001, 1);
    // The first stroke has to give the empty vector its 48 x 48 cells. 0.51 * 48 = 24.48 falls in
    // cell 24, and the radius of 0.001 is far below the half cell of about 0.0104.
    ASSERT_TRUE(rigidityGridHasPaint(grid));
    EXPECT_EQ(std::count(grid.begin(), grid.end(), 1), 1) << "a tiny brush paints its cell";
    EXPECT_EQ(rigidityWeightAt(grid, {0.51, 0.51}), 36.0);
    EXPECT_EQ(rigidityWeightAt(grid, {0.1, 0.5}), 1.0);
    paintRigidity(grid, 0.99, 0.99, 0.001, 0.001, 1);
    // 0.99 * 48 = 47.52 paints cell 47. A read at 1.0 gives 48, one past the end, and has to be
    // held to 47.
    EXPECT_EQ(rigidityWeightAt(grid, {1.0, 1.0}), 36.0) << "x = 1 reads the last column";
    EXPECT_NE(hashGrid48(grid), hashGrid48({}));
    // Erasing is painting with value 0. When the last painted cell goes, the vector is emptied,
    // and an empty grid must hash like one of zeros because both mean no paint.
    paintRigidity(grid, 0.51, 0.51, 0.001, 0.001, 0);
    paintRigidity(grid, 0.99, 0.99, 0.001, 0.001, 0);
    EXPECT_TRUE(grid.empty());
    EXPECT_EQ(hashGrid48(grid), hashGrid48(std::vector<std::uint8_t>(48 * 48, 0)));
}

TEST(SkinKeys, ResultCacheEvictsTheOldestAndMissesARebuiltMesh) {
    SkinResultCache cache;
    CachedMesh mesh;
    mesh.points = {{0, 0}, {1, 0}, {0, 1}};
    mesh.serial = 7;
    // The serial is copied next to the pointer, so that a mesh rebuilt at the same address can be
    // told from the one that was stored.
    const auto request = [&mesh](std::uint64_t key) {
        SkinResultCache::Request r;
        r.key = key;
        r.poseBindHash = 11;
        r.rigidityHash = 12;
        r.mesh = &mesh;
        r.meshSerial = mesh.serial;
        return r;
    };
    for (std::uint64_t key = 1; key <= SkinResultCache::Capacity; ++key) {
        // Copied anew in each round, because storing empties the vector it is given.
        std::vector<QPointF> positions = mesh.points;
        cache.store(request(key), positions);
        EXPECT_TRUE(positions.empty()) << "taken over";
    }
    // A lookup counts as a use. Key 33 below is the first one past a full cache only while
    // Capacity is 32; another capacity needs another key there.
    ASSERT_TRUE(cache.contains(request(1), 3)) << "key 1 used again: key 2 is now the oldest";
    std::vector<QPointF> positions = mesh.points;
    cache.store(request(33), positions);
    EXPECT_TRUE(cache.contains(request(33), 3));
    EXPECT_TRUE(cache.contains(request(1), 3));
    EXPECT_FALSE(cache.contains(request(2), 3));

    // Any input that differs misses: a rebuilt mesh, other bones, rigidity,
    // flips or another mesh.
    CachedMesh other = mesh;
    // Each entry changes one field of a request that otherwise hits. The other mesh is a copy with
    // the same serial, so its address alone makes the difference.
    const std::pair<const char*, std::function<void(SkinResultCache::Request&)>> changes[] = {
        {"mesh serial", [](SkinResultCache::Request& r) { r.meshSerial = 8; }},
        {"pose and bind", [](SkinResultCache::Request& r) { r.poseBindHash = 99; }},
        {"rigidity", [](SkinResultCache::Request& r) { r.rigidityHash = 99; }},
        {"flip h", [](SkinResultCache::Request& r) { r.flipH = true; }},
        {"flip v", [](SkinResultCache::Request& r) { r.flipV = true; }},
        {"mesh", [&other](SkinResultCache::Request& r) { r.mesh = &other; }},
    };
    for (const auto& [what, change] : changes) {
        SkinResultCache::Request changed = request(1);
        change(changed);
        EXPECT_FALSE(cache.contains(changed, 3)) << what;
    }
    EXPECT_FALSE(cache.contains(request(1), 4)) << "another point count";
    // The misses above must not have dropped the stored entry.
    EXPECT_TRUE(cache.contains(request(1), 3));
    // One position for a mesh of three points.
    std::vector<QPointF> wrongSize{{0, 0}};
    cache.store(request(3), wrongSize);
    EXPECT_FALSE(cache.contains(request(3), 1)) << "positions that do not fit the mesh are dropped";
}

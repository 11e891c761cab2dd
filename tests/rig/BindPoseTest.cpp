/*
 * Entering bone editing swaps the posed segments for the bind pose that the skin bones describe,
 * and leaving swaps them back unless the rig was changed meanwhile. The tests go through
 * editBones, an optional edit and then releaseBindPose or undo, and look at where segment 2 ends.
 */
#include "RigSceneSupport.h"

namespace {

// A rigged picture whose bone segment 2 was posed away from its bind pose:
// the bone says (0, 150), the segment ends at (50, 100).
class BindPoseTest : public RigSceneTest {
protected:
    void SetUp() override {
        RigSceneTest::SetUp();
        addLimb(figure(), 2, 1, {50, 100});
        segment(2)->thickness = 0.0;
        host().setSkinBones({{1, {0.5, 0}, {0.5, 1}, true, 0}, {2, {0.5, 1}, {0.5, 1.5}, true, 0}});
    }
};

} // namespace

TEST_F(BindPoseTest, EditingShowsTheBindPoseAndLeavingRestoresTheRealOne) {
    ASSERT_TRUE(rig().editBones(1, 1));
    expectNear(worldEnd(2), {0, 150});
    EXPECT_TRUE(rig().snapshot.active);
    rig().releaseBindPose();
    expectNear(worldEnd(2), {50, 100});
    EXPECT_FALSE(rig().snapshot.active);
    // Showing and leaving the bind pose is no edit, so there is nothing to undo.
    EXPECT_TRUE(undo->undoEntries().empty());
}

TEST_F(BindPoseTest, ANewBoneKeepsTheBindPose) {
    ASSERT_TRUE(rig().editBones(1, 1));
    pullBone(2, {0, 200});
    rig().releaseBindPose();
    // The edit makes the bind pose the real one: releasing no longer brings (50, 100) back.
    expectNear(worldEnd(2), {0, 150});
}

TEST_F(BindPoseTest, UndoOnTheSnapshotKeyGivesTheRealPose) {
    ASSERT_TRUE(rig().editBones(1, 1));
    rig().beginRigEdit();
    rig().moveBoneJoint(2, {0, 170}, false);
    rig().commitRigEdit();
    expectNear(worldEnd(2), {0, 170});
    undo->undoIt();
    // The step holds the pose from before editing began, not the displayed bind pose, whose end
    // was (0, 150).
    expectNear(worldEnd(2), {50, 100});
}

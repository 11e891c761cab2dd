/*
 * Builds, moves and deletes the bones of a picture's rig and checks the two records that must
 * agree: the segments of the figure and the skin bones listed on its host. Scene points and
 * picture points are compared side by side, with u = (x + 100) / 200 and v = y / 100. editBones
 * has to choose the rig target before a bone is pulled, and each finished edit is expected to be
 * one undo step.
 */
#include "RigSceneSupport.h"

#include "core/ToolService.h"

namespace {

// Starts with the host as rig target but with no bones yet.
class BoneEditingTest : public RigSceneTest {
protected:
    void SetUp() override {
        RigSceneTest::SetUp();
        ASSERT_TRUE(rig().editBones(1, 1));
    }
};

// Keys 0, 5 and 10 selected with 0 current; key 10's figure already has a
// segment 9, so a new bone must take id 10 to be free on every key.
class BoneEditingOnThreeKeysTest : public BoneEditingTest {
protected:
    std::vector<int> keys() const override { return {0, 5, 10}; }
    void SetUp() override {
        // Skips the SetUp of BoneEditingTest on purpose: the extra limb and the selection have to
        // be in place before editBones runs.
        RigSceneTest::SetUp();
        addLimb(figure(10), 9, 1, {40, 100});
        hub->selection().selectedFrames = {0, 5, 10};
        ASSERT_TRUE(rig().editBones(1, 1));
    }
};

} // namespace

TEST_F(BoneEditingTest, BonesComeOutOfEndAndStartJointsAsOneUndoStepEach) {
    pullBone(1, {0, 150});
    ASSERT_NE(segment(2), nullptr);
    EXPECT_EQ(segment(2)->parent, 1) << "from the end joint: a child";
    EXPECT_EQ(segment(2)->thickness, 0.0);
    expectNear(worldEnd(2), {0, 150});
    ASSERT_NE(bone(2), nullptr);
    expectNear(bone(2)->start, {0.5, 1.0});
    // (0, 150) in the scene is u = (0 + 100) / 200 = 0.5 and v = 150 / 100 = 1.5 in the picture.
    expectNear(bone(2)->end, {0.5, 1.5});
    EXPECT_EQ(bone(2)->strength, 0.0) << "new bones size themselves";
    // The first pull lists two bones, because the host needs one of its own; undoing that pull
    // removes both.
    EXPECT_EQ(boneIds(), (std::vector<int>{1, 2})) << "the host's own bone comes first";
    EXPECT_EQ(undo->undoEntries().size(), 1u);

    pullBone(2, {50, 100}, true);
    ASSERT_NE(segment(3), nullptr);
    EXPECT_EQ(segment(3)->parent, 1) << "from the start joint: a sibling";
    expectNear(bone(3)->start, bone(2)->start);
    expectNear(worldEnd(3), {50, 100});
    EXPECT_EQ(rig().selectedBoneId, 3);
    EXPECT_EQ(undo->undoEntries().size(), 2u);

    undo->undoIt();
    EXPECT_EQ(segment(3), nullptr);
    EXPECT_EQ(boneIds(), (std::vector<int>{1, 2}));
    undo->undoIt();
    EXPECT_EQ(segment(2), nullptr);
    EXPECT_TRUE(host().skinBones().empty());
}

TEST_F(BoneEditingOnThreeKeysTest, ABoneReachesEverySelectedKeyWithAnIdFreeOnAll) {
    pullBone(1, {0, 150});
    for (int frame : {0, 5, 10}) {
        ASSERT_NE(segment(10, frame), nullptr) << frame;
        EXPECT_EQ(boneIds(frame), (std::vector<int>{1, 10})) << frame;
    }
    // Id 2 would have been free on key 0 alone.
    EXPECT_EQ(segment(2), nullptr);
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    for (int frame : {0, 5, 10}) {
        EXPECT_EQ(segment(10, frame), nullptr) << frame;
        EXPECT_TRUE(host(frame).skinBones().empty()) << frame;
    }

    // With the current key not selected only it changes.
    hub->selection().selectedFrames = {5, 10};
    // The id is 10 again although key 0 alone changes: segment 9 on key 10 still counts when a
    // free id is sought.
    pullBone(1, {0, 150});
    EXPECT_NE(segment(10), nullptr);
    EXPECT_EQ(segment(10, 5), nullptr);
}

TEST_F(BoneEditingTest, MovingAJointTakesTheChildrenThatShareIt) {
    pullBone(1, {0, 150});
    pullBone(2, {30, 180});
    pullBone(2, {-30, 180});
    // A third child whose start was moved away keeps it.
    pullBone(2, {0, 200});
    // Bone 5 now starts at (40, 150) in the scene, off the joint (0, 150) that bones 3 and 4 share
    // with bone 2.
    host().editSkinBones().back().start = {0.7, 1.5};

    rig().beginRigEdit();
    rig().moveBoneJoint(2, {20, 150}, false);
    rig().commitRigEdit();
    expectNear(worldEnd(2), {20, 150});
    // x = 20 gives u = 120 / 200 = 0.6.
    expectNear(bone(2)->end, {0.6, 1.5});
    expectNear(bone(3)->start, {0.6, 1.5});
    expectNear(bone(4)->start, {0.6, 1.5});
    expectNear(bone(5)->start, {0.7, 1.5});
    // The children keep their picture ends, placed from the moved joint.
    expectNear(worldEnd(3), {30, 180});
    // Four pulls and one move; the direct change to bone 5's start made no step.
    EXPECT_EQ(undo->undoEntries().size(), 5u);
    undo->undoIt();
    expectNear(worldEnd(2), {0, 150});
}

TEST_F(BoneEditingTest, MovingTheRootJointLeavesEveryPictureWhereItWas) {
    pullBone(1, {0, 150});
    rig().moveBoneJoint(1, {10, -20}, true);
    // The root joint is the figure's location, so the whole figure would shift by (10, -20) if the
    // host's vector did not make up for it by becoming (-10, 120).
    expectNear(figure().location, {10, -20});
    expectNear(worldEnd(1), {0, 100});
    expectNear(worldEnd(2), {0, 150});
    // u = 110 / 200 = 0.55 and v = -20 / 100 = -0.2; points outside the picture are allowed.
    expectNear(bone(1)->start, {0.55, -0.2});
}

TEST_F(BoneEditingTest, DeletingBones) {
    // 1 host; 2 under it; 3 and 4 under 2; 5 under 3.
    pullBone(1, {0, 150});
    pullBone(2, {30, 180});
    pullBone(2, {-30, 180});
    pullBone(3, {60, 200});
    // The pulls made steps too, so the deletions are counted from here.
    const std::size_t steps = undo->undoEntries().size();

    rig().selectedBoneId = 2;
    // With false the bone goes alone, and the bones below it survive.
    rig().deleteSelectedBone(false);
    EXPECT_EQ(segment(2), nullptr);
    EXPECT_EQ(segment(3)->parent, 1) << "children hang on the deleted bone's parent";
    expectNear(worldEnd(3), {30, 180});
    expectNear(worldEnd(5), {60, 200});
    EXPECT_EQ(boneIds(), (std::vector<int>{1, 3, 4, 5}));
    // The selection moves to the parent, so that it does not name a bone that is gone.
    EXPECT_EQ(rig().selectedBoneId, 1);
    EXPECT_EQ(undo->undoEntries().size(), steps + 1);

    rig().selectedBoneId = 3;
    // With true the bones below go as well: 5 hangs under 3, while 4 became a sibling of 3 in the
    // deletion above.
    rig().deleteSelectedBone(true);
    EXPECT_EQ(segment(3), nullptr);
    EXPECT_EQ(segment(5), nullptr) << "rig bones below go with it";
    EXPECT_EQ(boneIds(), (std::vector<int>{1, 4}));

    // The last other bone takes the whole rig with it.
    rig().selectedBoneId = 4;
    rig().deleteSelectedBone(false);
    // A host bone on its own is no rig, so it is cleared too; the host segment itself stays where
    // it was.
    EXPECT_TRUE(host().skinBones().empty());
    EXPECT_FALSE(host().hasPicture);
    expectNear(worldEnd(1), {0, 100});
    EXPECT_EQ(undo->undoEntries().size(), steps + 3);

    // One undo for each of the three deletions, back to the four pulled bones.
    undo->undoIt();
    undo->undoIt();
    undo->undoIt();
    EXPECT_EQ(boneIds(), (std::vector<int>{1, 2, 3, 4, 5}));
    expectNear(worldEnd(5), {60, 200});
}

TEST_F(BoneEditingTest, TheHostAndRootBonesCannotBeDeletedAlone) {
    pullBone(1, {0, 150});
    QSignalSpy status(hub, &Director::transientStatusMessage);
    const std::size_t steps = undo->undoEntries().size();
    rig().selectedBoneId = 1;
    rig().deleteSelectedBone(false);
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status.at(0).at(0).toString(),
              "The image or clip host and root bone cannot be deleted.");
    // A refused deletion must leave no empty undo step behind.
    EXPECT_EQ(undo->undoEntries().size(), steps);
    EXPECT_EQ(boneIds(), (std::vector<int>{1, 2}));
}

TEST_F(BoneEditingTest, AClickedLimbIsBoundAsABone) {
    rig().editBones(1, 1);
    addLimb(figure(), 2, 1, {40, 140});
    // The limb is there already, so no segment is made: its ends (0, 100) and (40, 140) are turned
    // into picture points for the new bone.
    ASSERT_TRUE(rig().bindSegmentAsBone(2));
    ASSERT_NE(bone(2), nullptr);
    expectNear(bone(2)->start, {0.5, 1.0});
    expectNear(bone(2)->end, {0.7, 1.4});
    EXPECT_EQ(undo->undoEntries().size(), 1u);
}

// Runs on the plain fixture, where editBones has not been called and there is no target yet.
TEST_F(RigSceneTest, OnlyPicturesAndTheirBonesBecomeRigTargets) {
    addLimb(figure(), 2, 1, {40, 140});
    QSignalSpy status(hub, &Director::transientStatusMessage);
    EXPECT_FALSE(rig().editBones(1, 2));
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status.at(0).at(0).toString(), "Select an image or clip to edit bones.");
    EXPECT_EQ(rig().rigTargetFigureId, -1);

    // Listing segment 2 as a skin bone is what makes the same call succeed.
    host().setSkinBones({{1, {0.5, 0}, {0.5, 1}, true, 0}, {2, {0.5, 1}, {0.7, 1.4}, true, 0}});
    EXPECT_TRUE(rig().editBones(1, 2)) << "a bone targets its host";
    EXPECT_EQ(rig().rigTargetSegmentId, 1);
    EXPECT_EQ(rig().selectedBoneId, 2);
}

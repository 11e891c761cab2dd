/*
 * Applies the rig of the picture on the current key to other keys of the layer, and checks which
 * keys are reached, what becomes of their segments and which status message appears. SetUp gives
 * the three picture keys different poses and leftovers, then builds the source rig on key 0
 * through the same edit calls as the bone tests. The tests then call applyRig with a type that
 * picks the target keys, and read the result back per key. One apply is one undo step, however
 * many keys it reaches.
 */
#include "RigSceneSupport.h"

#include "core/ToolService.h"

namespace {

// Keys 0, 5 and 10 hold the picture, key 15 another figure. Key 0 has bones
// 12 (under the host) and 13 (under 12), ids free on every key; key 5's picture is turned to point
// right; key 10's host lists a pure bone segment 9 and a drawn limb 8 that
// key 0 lacks.
class ApplyRigTest : public RigSceneTest {
protected:
    std::vector<int> keys() const override { return {0, 5, 10}; }
    void SetUp() override {
        RigSceneTest::SetUp();
        hub->layers.front().frames[15] = makeFrame({makeFigure(4, {{1, -1}})});
        host(5).setVector({100, 0});
        host(5).updateAngleAndLength();
        addLimb(figure(10), 8, 1, {20, 120});
        segment(8, 10)->thickness = 5.0;
        addLimb(figure(10), 9, 1, {-20, 120});
        segment(9, 10)->thickness = 0.0;
        addLimb(figure(10), 11, 9, {-20, 160});
        host(10).setSkinBones({{1, {0.5, 0}, {0.5, 1}, true, 0},
                               {8, {0.5, 1}, {0.6, 1.2}, true, 0},
                               {9, {0.5, 1}, {0.4, 1.2}, true, 0}});
        ASSERT_TRUE(rig().editBones(1, 1));
        pullBone(1, {0, 150});
        pullBone(12, {40, 150});
        host().setMeshEdge(40);
        host().curvedChain = true;
        // Drops the steps of the two pulls above, so that the tests count from zero.
        undo->clear();
        hub->tools().activeTool = ToolId::Bind;
    }
    void TearDown() override {
        hub->tools().activeTool = ToolId::Move;
        RigSceneTest::TearDown();
    }
    // The spy lives for this one call, so an earlier message cannot be taken for the answer; a
    // null string means that nothing was said.
    QString apply(int type) {
        QSignalSpy status(hub, &Director::transientStatusMessage);
        rig().applyRig(type);
        return status.isEmpty() ? QString() : status.last().at(0).toString();
    }
};

} // namespace

TEST_F(ApplyRigTest, TypesPickTheirKeysAndSaySo) {
    struct Case {
        int type;
        std::vector<int> selected;
        int current;
        const char* message;
    };
    // Type 0 takes the selected keys, type 1 the keys of the layer, type 2 those after the current
    // one; the current key and keys without the picture do not count. So {0, 10, 15} from key 0
    // leaves key 10, and type 2 finds key 10 from key 5 but nothing from key 10.
    const std::vector<Case> cases{
        {0, {0}, 0, "Select other frames to apply the rig to."},
        {2, {10}, 10, "No other frames have this image or clip."},
        {0, {0, 10, 15}, 0, "Applied the rig to 1 frame(s)."},
        {1, {0}, 0, "Applied the rig to 2 frame(s)."},
        {2, {5}, 5, "Applied the rig to 1 frame(s)."},
    };
    for (const Case& c : cases) {
        hub->selection().selectedFrames = c.selected;
        hub->playback().currentKey = c.current;
        undo->clear();
        EXPECT_EQ(apply(c.type), c.message) << c.type << ' ' << c.current;
        const bool applied = QString(c.message).startsWith("Applied");
        EXPECT_EQ(undo->undoEntries().size(), applied ? 1u : 0u) << c.type;
        // Takes the rig off the targets again, so that the next case starts from the same scene.
        if (applied)
            undo->undoIt();
    }
    // With the Move tool the selection decides: the current key, 5 after the loop, does not hold
    // figure 4, so there is no picture to take a rig from.
    hub->tools().activeTool = ToolId::Move;
    hub->selection().selectedFigureIds = {4};
    EXPECT_EQ(apply(1), "Select an image or clip to apply its rig.");
}

TEST_F(ApplyRigTest, MissingBoneSegmentsAreMadeToFitEachKeysPose) {
    EXPECT_EQ(apply(1), "Applied the rig to 2 frame(s).");
    EXPECT_EQ(boneIds(5), (std::vector<int>{1, 12, 13}));
    ASSERT_NE(segment(13, 5), nullptr);
    EXPECT_EQ(segment(13, 5)->parent, 12);
    // Key 5's picture points right: the bones turn with it.
    expectNear(worldEnd(12, 5), {150, 0}, 1e-6);
    // A quarter turn takes (0, 100) to (100, 0), so (x, y) becomes (y, -x): bone 13's end (40,
    // 150) lands at (150, -40).
    expectNear(worldEnd(13, 5), {150, -40}, 1e-6);
    EXPECT_TRUE(host(5).curvedChain);
    EXPECT_EQ(host(5).meshEdge(), 32.0);
    // Applying again changes nothing but is still one step.
    const Figure once = figure(5);
    undo->clear();
    rig().applyRig(1);
    EXPECT_EQ(figure(5).segments, once.segments);
    EXPECT_EQ(undo->undoEntries().size(), 1u);
}

TEST_F(ApplyRigTest, OnlyPureBoneSegmentsTheSourceLacksGo) {
    rig().applyRig(1);
    EXPECT_EQ(segment(9, 10), nullptr) << "a bare bone segment goes";
    ASSERT_NE(segment(11, 10), nullptr);
    EXPECT_EQ(segment(11, 10)->parent, 1);
    // With 9 gone, 11 starts at the host's end (0, 100) instead of (-20, 120), so its vector must
    // change from (0, 40) to (-20, 60) for the end to stay.
    expectNear(worldEnd(11, 10), {-20, 160});
    ASSERT_NE(segment(8, 10), nullptr) << "a drawn limb bound as a bone stays";
    EXPECT_EQ(boneIds(10), (std::vector<int>{1, 12, 13}));
    undo->undoIt();
    EXPECT_NE(segment(9, 10), nullptr);
    EXPECT_EQ(boneIds(10), (std::vector<int>{1, 8, 9}));
    EXPECT_EQ(boneIds(5), std::vector<int>{});
}

TEST_F(ApplyRigTest, ASourceWithoutBonesClearsTheTargetsRig) {
    rig().applyRig(1);
    // Key 5 becomes the source, and type 1 now reaches back to key 0.
    hub->playback().currentKey = 5;
    key(5).findFigure(1)->segments.front().editSkinBones().clear();
    hub->selection().selectedFrames = {5};
    rig().applyRig(1);
    EXPECT_TRUE(host(0).skinBones().empty());
    EXPECT_FALSE(host(0).hasPicture);
    EXPECT_TRUE(host(0).rigidity().empty());
}

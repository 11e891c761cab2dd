/*
 * Checks how edits to the selected figure's motion binding behave, and how lip sync finds the
 * mouth segment through that binding. The fixture builds one selected figure without a binding, so
 * a test either calls a setter that creates one or adds an entry to the motion service's bindings
 * itself. Edits go in through the binding editor and are read back from a fresh copy of the
 * binding.
 */
#include "core/HubTestSupport.h"

#include "core/figures/ClipSelectionContext.h"
#include "core/figures/SelectionService.h"
#include "lipsync/LipSyncService.h"
#include "motion/MotionService.h"

namespace {

// The mouth fields of the selected figure's binding and the set-up of its
// mouth segment, as the mouth dialog changes them.
class MouthBindingTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        Figure figure = makeFigure(1, {{1, -1}, {2, 1}, {3, 1}});
        // Index 1 is the segment made as {2, 1}, so a binding whose mouth is 2 leads to group 7
        // and its two images. Segment 3 is left without images on purpose.
        figure.segments[1].imageGroupId = 7;
        hub->layers[0].frames.clear();
        hub->layers[0].frames[0] = makeFrame({figure});
        ImageGroup group;
        group.groupId = 7;
        group.imageIds = {1, 2};
        hub->imageGroups = {group};
        hub->selection().selectedFigureIds = {1};
    }
    void TearDown() override {
        motion().motionBindings.clear();
        HubTest::TearDown();
    }
    MotionService& motion() { return hub->motion(); }
    // Dereferences without a check, so a binding must exist before the call. The result is a copy:
    // call again after each edit, and don't expect changes to it to reach the service.
    MotionBinding binding() { return *motion().selectedMotionBinding(); }
};

TEST_F(MouthBindingTest, SettersClampAndActOnlyWhereTheyMay) {
    EXPECT_EQ(motion().bindingEditor().mouthTiming(), 1);
    motion().bindingEditor().setMouthStyle(4);
    motion().bindingEditor().setMouthLips(true);
    EXPECT_FALSE(motion().selectedMotionBinding()) << "style and lips need a binding";
    // Unlike style and lips, this setter creates the missing binding, which the setters below then
    // act on.
    motion().bindingEditor().setMouthOpenClosed(true);
    ASSERT_TRUE(motion().selectedMotionBinding());
    // Timing is held within 1 to 3: 0 is stored as 1, and 5 reads back as 3.
    motion().bindingEditor().setMouthTiming(0);
    EXPECT_EQ(binding().mouthHold, 1);
    motion().bindingEditor().setMouthTiming(5);
    EXPECT_EQ(motion().bindingEditor().mouthTiming(), 3);
    motion().bindingEditor().setMouthStyle(4);
    motion().bindingEditor().setMouthLips(true);
    EXPECT_EQ(binding().mouthLipStyle, 4);
    EXPECT_TRUE(binding().mouthLips);
    MouthLook look;
    look.smirk = 1.75;
    motion().bindingEditor().setMouthLook(12, look);
    EXPECT_EQ(binding().mouthLooks[10].smirk, 1.75) << "a style past the list is the last";
}

TEST_F(MouthBindingTest, AKeyOrPadBelongsToOneStopOrDrawing) {
    motion().bindingEditor().setMorphStopButton(0.5, 9);
    // Cleared by hand because the first assignment was a real edit; only a repeat that marks the
    // hub again could set it now.
    hub->modified = false;
    motion().bindingEditor().setMorphStopButton(0.5, 9);
    EXPECT_FALSE(hub->modified) << "the same pad on the same stop changes nothing";
    motion().bindingEditor().setMorphStopButton(1.0, 9);
    ASSERT_EQ(binding().mouthButtons.size(), 1u);
    EXPECT_EQ(binding().mouthButtons.front().pos, 1.0);
    // Pad 0 removes the stop's entry instead of storing a zero.
    motion().bindingEditor().setMorphStopButton(1.0, 0);
    EXPECT_TRUE(binding().mouthButtons.empty());

    motion().bindingEditor().setMorphStopKey(0.5, Qt::Key_A);
    // Positions 0.00003 apart count as the same stop, so B replaces A and no second entry appears.
    motion().bindingEditor().setMorphStopKey(0.50003, Qt::Key_B);
    ASSERT_EQ(binding().mouthKeys.size(), 1u);
    EXPECT_EQ(binding().mouthKeys.front().key, int(Qt::Key_B));
    motion().bindingEditor().setFrameKey(2, Qt::Key_B);
    EXPECT_TRUE(binding().mouthKeys.empty()) << "the key moved from the stop to the drawing";
    ASSERT_EQ(binding().frameKeys.size(), 1u);
    motion().bindingEditor().setMorphStopKey(0.25, Qt::Key_B);
    EXPECT_TRUE(binding().frameKeys.empty());
}

TEST_F(MouthBindingTest, MouthSetUpContextFollowsTheBoundSegment) {
    LipSyncService& lipSync = hub->lipSync();
    EXPECT_FALSE(lipSync.mouthSetupContext().valid) << "no binding";
    motion().motionBindings[1].figureId = 1;
    motion().motionBindings[1].mouth = 2;
    ClipSelectionContext context = lipSync.mouthSetupContext();
    ASSERT_TRUE(context.valid);
    EXPECT_TRUE(context.isImageGroup);
    EXPECT_EQ(context.groupId, 7);
    EXPECT_EQ(context.frameCount, 2);
    // A segment with neither images nor a clip only takes a generated mouth.
    motion().motionBindings[1].mouth = 3;
    context = lipSync.mouthSetupContext();
    EXPECT_TRUE(context.valid);
    EXPECT_EQ(context.groupId, -1);
    EXPECT_EQ(context.frameCount, 0);
    // The figure has no segment 9, so the context is invalid, unlike segment 3, which exists but
    // has no images.
    motion().motionBindings[1].mouth = 9;
    EXPECT_FALSE(lipSync.mouthSetupContext().valid);

    MouthSetup setup;
    setup.present = true;
    setup.phonemes = {{QStringLiteral("ai"), 1}};
    lipSync.setMouthSetup(true, 7, setup);
    EXPECT_TRUE(lipSync.mouthSetupOf(true, 7) == setup);
    // No image group has id 99, so nothing is stored and the setup read back is not present.
    lipSync.setMouthSetup(true, 99, setup);
    EXPECT_FALSE(lipSync.mouthSetupOf(true, 99).present);
}

} // namespace

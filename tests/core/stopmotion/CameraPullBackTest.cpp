// The capture camera after frames of the stop-motion layer were deleted: it
// follows the last capture, or moves back by the frames deleted before it.
#include "CaptureSupport.h"

#include "core/frames/KeyEditService.h"

namespace {

class CameraPullBack : public CaptureTest {
protected:
    void SetUp() override {
        CaptureTest::SetUp();
        goLive(testFrame({64, 36}, qRgb(0, 120, 0)));
        // Each capture is held for two frames, so the three shots land on keys 0, 2 and 4, and the
        // frame after the last hold is 4 + 2 = 6.
        StopMotionHost::instance()->setCaptureNumberOfFrames(2);
        shoot(3);
        hub->currentLayer = captureLayer();
        session->setWorkspaceActive(true);
    }
    void TearDown() override {
        session->setWorkspaceActive(false);
        CaptureTest::TearDown();
    }
};

TEST_F(CameraPullBack, FollowsTheLastCaptureOrTheFramesDeletedBeforeIt) {
    ASSERT_EQ(captureKeys(), (std::vector<int>{0, 2, 4}));
    ASSERT_EQ(session->endCameraFrame(), 6);
    struct Case {
        const char* what;
        // A lastFilledDeleted of -1 means that no last capture was deleted.
        int cameraAt, lastFilledDeleted;
        bool counted;
        int deletedBefore;
        bool workspace;
        int expected;
    };
    // Nothing is really deleted: the call is only told so, and the captures stay where they are.
    // That is why the first case lands on 6. Counted frames are subtracted, 8 - 3 = 5, and 2 - 3
    // stops at 0.
    const Case cases[] = {
        {"the last capture deleted: after the new last one and its hold", 9, 4, false, 0, true,
         6},
        {"three frames counted off frame 2: never below 0", 2, -1, true, 3, true, 0},
        {"counted frames before the camera", 8, -1, true, 3, true, 5},
        {"a deletion after the camera", 3, 4, false, 0, true, 3},
        {"nothing counted", 8, -1, false, 3, true, 8},
        {"outside the Stop Motion workspace", 9, 4, false, 0, false, 9},
    };
    for (const Case& c : cases) {
        // Switched before the camera is placed, so entering or leaving cannot shift the starting
        // frame.
        session->setWorkspaceActive(c.workspace);
        session->setCameraAt(c.cameraAt);
        hub->keys().pullBackStopMotionCamera(c.cameraAt, c.lastFilledDeleted, c.counted,
                                             c.deletedBefore, false);
        EXPECT_EQ(session->cameraAt(), c.expected) << c.what;
    }
}

} // namespace

#include "MotionPanelFixture.h"

// No landmark runtime lies beside this program: turning the camera on
// reaches the tracker, which says what is missing.
TEST_F(MotionPanelTest, WithoutTheLandmarkRuntimeTheCameraPageSaysWhatToInstall) {
    action("new_zelk")->trigger();
    MotionPanel* panel = openPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(statusReads(panel, "Turn the camera on. Follow shows the mapping. Record writes "
                                   "from the playhead."));
    QToolButton* camera = button(panel, "Camera");
    ASSERT_TRUE(camera);
    QTest::mouseClick(camera, Qt::LeftButton);
    EXPECT_EQ(camera->text(), "Camera on");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return statusReads(panel, "Put libmediapipe next to the app, with "
                                      "pose_landmarker_lite.task and face_landmarker.task.");
        },
        5000));
    QTest::mouseClick(camera, Qt::LeftButton);
    EXPECT_EQ(Hub::instance()->motion().motionCameraStatusText(), "Camera is off.");
}

// The capture window through the real window, with a webcam but no landmark
// runtime beside this program.
#include "MotionPanelFixture.h"
#include "TestEnvironment.h"

#include "motion/MotionCaptureWindow.h"

#include <QDir>

namespace {

QString statusOf(MotionCaptureWindow* capture) {
    return capture->findChild<QLabel*>(QStringLiteral("MotionStatus"))->text();
}

QToolButton* recordButton(MotionCaptureWindow* capture) {
    for (QToolButton* button : capture->findChildren<QToolButton*>(QStringLiteral("MotionRecord")))
        if (button->isVisible() && button->text() != "Save")
            return button;
    return nullptr;
}

} // namespace

TEST_F(MotionPanelTest, WithoutTheRuntimeTheCaptureWindowSaysSoAndRecordStartsNothing) {
    action("new_zelk")->trigger();
    action("capture_action")->trigger();
    auto* capture = window->findChild<MotionCaptureWindow*>();
    ASSERT_TRUE(capture && QTest::qWaitForWindowExposed(capture));
    const QString missing = "Put libmediapipe next to the app, with pose_landmarker_lite.task and "
                            "face_landmarker.task.";
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusOf(capture) == missing; }, 5000))
        << statusOf(capture).toStdString();
    QToolButton* record = recordButton(capture);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->text(), "Record");
    QTest::mouseClick(record, Qt::LeftButton);
    EXPECT_EQ(record->text(), "Record") << "no countdown without a tracker";
    EXPECT_EQ(statusOf(capture), missing);
    capture->grab().save(QDir(pictureFolder()).filePath("capture-window-live.png"));
    capture->close();
    EXPECT_FALSE(capture->isVisible());
}

TEST_F(MotionPanelTest, TheCaptureWindowStaysShutWhileTheTimelineRecords) {
    Hub::instance()->motion().motionRecording = true;
    action("capture_action")->trigger();
    auto* capture = window->findChild<MotionCaptureWindow*>();
    ASSERT_TRUE(capture);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !capture->isVisible(); }, 2000));
    EXPECT_EQ(statusOf(capture), "Stop the timeline recording before capturing an action.");
    Hub::instance()->motion().motionRecording = false;
}

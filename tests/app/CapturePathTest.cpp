// Stop-motion capture through the real window with a scripted webcam: the
// workspace, shots by button and Enter, undo, Delete Last Capture, saving and
// reopening the project with its captures.
#include "CaptureShellTest.h"
#include "FocusWait.h"
#include "TestEnvironment.h"

#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/frames/PlaybackService.h"
#include "stopmotion/StopMotion.h"
#include "stopmotion/StopMotionControls.h"
#include "stopmotion/StopMotionService.h"
#include "stopmotion/StopMotionSession.h"
#include "widgets/SegmentedToggle.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>

namespace {

class CapturePathTest : public CaptureShellTest {
protected:
    void SetUp() override { setUpWithCameras(setPieces(1920, 1080)); }
};

TEST_F(CapturePathTest, ShootUndoDeleteSaveAndReopen) {
    Director* director = Director::instance();
    StopMotionSession* session = StopMotionSession::instance();
    StopMotion* engine = StopMotion::instance();
    promptPath = folder.filePath(QStringLiteral("shoot.vxproj"));

    // The workspace segment; the unsaved scene is saved first.
    SegmentedToggle* segments = window->workspaceSwitch();
    QTest::mouseClick(segments, Qt::LeftButton, {}, segments->segmentRect(2).center().toPoint());
    ASSERT_EQ(window->workspaceMode(), 1);
    const QString captures = folder.filePath(QStringLiteral("shoot_StopMotion"));
    EXPECT_EQ(session->captureFolder(), captures);

    auto* choice = window->findChild<QComboBox*>(QStringLiteral("StopMotionCameraChoice"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return choice->findText(QStringLiteral("Desk Cam")) > 0; }));
    const int index = choice->findText(QStringLiteral("Desk Cam"));
    choice->setCurrentIndex(index);
    emit choice->activated(index);
    Commands::instance()->find(QStringLiteral("stopmotion_go_live"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->liveViewState == 2; }));
    EXPECT_EQ(engine->liveImage.size(), QSize(1920, 1080));

    auto* bar = window->findChild<StopMotionControls*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    QTest::mouseClick(bar->captureButton(), Qt::LeftButton);
    EXPECT_EQ(captureKeys(), std::vector<int>{0});
    EXPECT_TRUE(QFile::exists(captures + QStringLiteral("/Images/stopmo_0001.jpg")));
    EXPECT_EQ(session->cameraAt(), 1);
    EXPECT_EQ(director->playback().playhead, 1);

    ASSERT_TRUE(focusAndWait(window->viewer()));
    QTest::keyClick(window->viewer(), Qt::Key_Return);
    EXPECT_EQ(captureKeys(), (std::vector<int>{0, 1}));
    EXPECT_EQ(session->cameraAt(), 2);

    // The canvas shows the live camera with the last shot lined up over it.
    const QImage canvas = paintSettled(*window->viewer());
    EXPECT_TRUE(colourNear(canvas.pixel(canvas.width() * 425 / 1000, canvas.height() / 2),
                           QColor(230, 170, 40), 30))
        << "the set piece of the live view";
    EXPECT_TRUE(
        canvas.save(QDir(pictureFolder()).filePath(QStringLiteral("stop-motion-canvas.png"))));
    EXPECT_TRUE(window->grab().toImage().save(
        QDir(pictureFolder()).filePath(QStringLiteral("stop-motion-capture.png"))));

    ASSERT_TRUE(focusAndWait(window->viewer()));
    QTest::keyClick(window->viewer(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(captureKeys(), std::vector<int>{0});
    EXPECT_EQ(session->cameraAt(), 1);

    Commands::instance()->find(QStringLiteral("stopmotion_delete_last_capture"))->trigger();
    EXPECT_TRUE(captureKeys().empty());
    EXPECT_EQ(session->cameraAt(), 0);

    QTest::mouseClick(bar->captureButton(), Qt::LeftButton);
    ASSERT_EQ(captureKeys(), std::vector<int>{0});
    ASSERT_TRUE(director->projectFiles().save());

    window->setWorkspaceMode(0);
    director->resetScene(1920, 1080);
    ASSERT_TRUE(captureKeys().empty());
    ASSERT_TRUE(director->projectFiles().openProject(promptPath));
    EXPECT_EQ(captureKeys(), std::vector<int>{0});
    EXPECT_EQ(session->captureFolder(), captures);
    EXPECT_EQ(session->cameraAt(), 1);
    const int row = director->stopMotion().captureImageRow(
        director->stopMotion().stopMotionCaptureCount() - 1);
    ASSERT_GE(row, 0);
    const Image& image = director->images[std::size_t(row)];
    EXPECT_TRUE(QFile::exists(captures + QStringLiteral("/Images/") + image.captureFileName));
    EXPECT_FALSE(image.pixmap.isNull()) << "read back from the capture folder";
}

} // namespace

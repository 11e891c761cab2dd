// Stop-motion capture through the real window with a scripted webcam: the
// workspace, shots by button and Enter, undo, Delete Last Capture, saving and
// reopening the project with its captures, a still that cannot be written.
#include "CaptureShellTest.h"
#include "FocusWait.h"
#include "TestEnvironment.h"

#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/SceneNotices.h"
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
#include <QSignalSpy>

namespace {

class CapturePathTest : public CaptureShellTest {
protected:
    void SetUp() override { setUpWithCameras(setPieces(1920, 1080)); }
};

TEST_F(CapturePathTest, ShootUndoDeleteSaveAndReopen) {
    Director* hub = Director::instance();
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
    engine->waitForPendingWrites();
    EXPECT_TRUE(QFile::exists(captures + QStringLiteral("/Images/stopmo_0001.jpg")));
    EXPECT_EQ(session->cameraAt(), 1);
    EXPECT_EQ(hub->playback().playhead, 1);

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
    ASSERT_TRUE(hub->projectFiles().save());

    window->setWorkspaceMode(0);
    hub->resetScene(1920, 1080);
    ASSERT_TRUE(captureKeys().empty());
    ASSERT_TRUE(hub->projectFiles().openProject(promptPath));
    EXPECT_EQ(captureKeys(), std::vector<int>{0});
    EXPECT_EQ(session->captureFolder(), captures);
    EXPECT_EQ(session->cameraAt(), 1);
    const int row =
        hub->stopMotion().captureImageRow(hub->stopMotion().stopMotionCaptureCount() - 1);
    ASSERT_GE(row, 0);
    const Image& image = hub->images[std::size_t(row)];
    EXPECT_TRUE(QFile::exists(captures + QStringLiteral("/Images/") + image.captureFileName));
    EXPECT_FALSE(image.pixmap.isNull()) << "read back from the capture folder";
}

// The shot is a frame before its still is on disk; a save right after it
// waits for the still, and a still that fails takes its frame back, said in
// the status bar, before the project is written.
TEST_F(CapturePathTest, AShotIsAFrameAtOnceAndASaveRightAfterHoldsOnlyWhatLanded) {
    Director* hub = Director::instance();
    promptPath = folder.filePath(QStringLiteral("quick.vxproj"));
    SegmentedToggle* segments = window->workspaceSwitch();
    QTest::mouseClick(segments, Qt::LeftButton, {}, segments->segmentRect(2).center().toPoint());
    ASSERT_EQ(window->workspaceMode(), 1);
    auto* choice = window->findChild<QComboBox*>(QStringLiteral("StopMotionCameraChoice"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return choice->findText(QStringLiteral("Desk Cam")) > 0; }));
    const int index = choice->findText(QStringLiteral("Desk Cam"));
    choice->setCurrentIndex(index);
    emit choice->activated(index);
    Commands::instance()->find(QStringLiteral("stopmotion_go_live"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return StopMotion::instance()->liveViewState == 2; }));
    auto* bar = window->findChild<StopMotionControls*>();
    ASSERT_NE(bar, nullptr);
    const QDir captures(folder.filePath(QStringLiteral("quick_StopMotion")));
    const QString first = captures.filePath(QStringLiteral("Images/stopmo_0001.jpg"));

    QTest::mouseClick(bar->captureButton(), Qt::LeftButton);
    ASSERT_EQ(captureKeys(), std::vector<int>{0});
    const int row = hub->stopMotion().captureImageRow(0);
    ASSERT_GE(row, 0);
    EXPECT_FALSE(hub->images[std::size_t(row)].pixmap.isNull()) << "shown from memory";
    ASSERT_TRUE(hub->projectFiles().save());
    EXPECT_EQ(QImage(first).size(), QSize(1920, 1080)) << "on disk once the save returns";

    // A file where the stills' folder belongs.
    ASSERT_TRUE(QDir(captures).rename(QStringLiteral("Images"), QStringLiteral("Images.kept")));
    {
        QFile blocker(captures.filePath(QStringLiteral("Images")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    QSignalSpy status(hub, &Director::transientStatusMessage);
    QTest::mouseClick(bar->captureButton(), Qt::LeftButton);
    EXPECT_EQ(captureKeys(), (std::vector<int>{0, 1}));
    ASSERT_TRUE(hub->projectFiles().save());
    EXPECT_EQ(captureKeys(), std::vector<int>{0});
    // The save's own word follows in the status bar.
    ASSERT_FALSE(status.isEmpty());
    const QString said = status.front().front().toString();
    EXPECT_TRUE(said.contains(QStringLiteral("stopmo_0002.jpg could not be written")))
        << said.toStdString();
    ASSERT_TRUE(QFile::remove(captures.filePath(QStringLiteral("Images"))));
    ASSERT_TRUE(QDir(captures).rename(QStringLiteral("Images.kept"), QStringLiteral("Images")));

    window->setWorkspaceMode(0);
    hub->resetScene(1920, 1080);
    ASSERT_TRUE(hub->projectFiles().openProject(promptPath));
    EXPECT_EQ(captureKeys(), std::vector<int>{0});
}

// Stepping quickly lands on a capture whose picture is still on its loader
// thread: the canvas draws the frame again once the picture arrives.
class CaptureLoadPathTest : public CaptureShellTest {
protected:
    void SetUp() override { setUpWithCameras(setPieces(320, 180)); }
};

TEST_F(CaptureLoadPathTest, ACaptureStillLoadingWhenThePlayheadLandsOnItIsDrawnOnArrival) {
    Director* hub = Director::instance();
    StopMotionService& captures = hub->stopMotion();
    promptPath = folder.filePath(QStringLiteral("steps.vxproj"));
    SegmentedToggle* segments = window->workspaceSwitch();
    QTest::mouseClick(segments, Qt::LeftButton, {}, segments->segmentRect(2).center().toPoint());
    ASSERT_EQ(window->workspaceMode(), 1);
    auto* choice = window->findChild<QComboBox*>(QStringLiteral("StopMotionCameraChoice"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return choice->findText(QStringLiteral("Desk Cam")) > 0; }));
    const int index = choice->findText(QStringLiteral("Desk Cam"));
    choice->setCurrentIndex(index);
    emit choice->activated(index);
    Commands::instance()->find(QStringLiteral("stopmotion_go_live"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return StopMotion::instance()->liveViewState == 2; }));
    auto* bar = window->findChild<StopMotionControls*>();
    for (int shot = 0; shot < 30; ++shot)
        QTest::mouseClick(bar->captureButton(), Qt::LeftButton);
    ASSERT_EQ(captures.stopMotionCaptureCount(), 30);
    // The live picture repaints the canvas on its own: without it only
    // what the captures do repaints.
    StopMotion::instance()->toggleLiveView();
    ASSERT_TRUE(QTest::qWaitFor([] { return StopMotion::instance()->liveViewState == 0; }));
    StopMotion::instance()->waitForPendingWrites();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !captures.captureImageLoadersRunning(); }, 10000));

    // As a project opened from disk: no capture in memory.
    for (Image& image : hub->images)
        image.clearPixmaps();
    captures.invalidateCaptureImages();
    const auto loaded = [&](int capture) {
        const int row = captures.captureImageRow(capture);
        return row >= 0 && !hub->images[std::size_t(row)].pixmap.isNull();
    };
    Viewer* viewer = window->viewer();
    ASSERT_TRUE(focusAndWait(viewer));
    hub->setPlayheadFrame(14, true, false);
    ASSERT_TRUE(captures.hasCaptureImageLoader(15));
    QTest::keyClick(viewer, Qt::Key_Period);
    ASSERT_EQ(hub->playback().playhead, 15);
    ASSERT_FALSE(loaded(15)) << "its loader still has it";

    // What the canvas is told to draw from here on: the step drew the frame
    // already, so a picture change told with the capture in memory came
    // after it arrived.
    bool redrawnWithIt = false;
    const QMetaObject::Connection watch = QObject::connect(
        &SceneNotices::instance(), &SceneNotices::changed, [&](const SceneChange& change) {
            if ((change.parts & SceneChange::Picture) && loaded(15))
                redrawnWithIt = true;
        });
    EXPECT_TRUE(QTest::qWaitFor([&] { return loaded(15); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(redrawnWithIt) << "the canvas was never told to draw the capture that arrived";
    QObject::disconnect(watch);
}

} // namespace

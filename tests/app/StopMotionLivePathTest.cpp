// The live camera frame in the real window: the frame steps onto it and
// back, the camera pulled back after the last capture is deleted, and what
// the canvas overlay does with the live picture (difference, chroma key, a
// test shot closed, the focus point picked) and the time-lapse countdown.
#include "CaptureShellTest.h"
#include "FocusWait.h"
#include "TestEnvironment.h"

#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "devices/Canon.h"
#include "stopmotion/StopMotion.h"
#include "stopmotion/StopMotionControls.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionSession.h"
#include "timeline/ATScrubBar.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/FrameViewer.h"
#include "timeline/Timeline.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

class StopMotionLivePath : public CaptureShellTest {
protected:
    void SetUp() override { setUpWithCameras(setPieces(1920, 1080)); }
    void TearDown() override {
        StopMotion* engine = StopMotion::instance();
        engine->stopInterval();
        engine->setIntervalMode(false);
        Canon::instance().pickFocusCheck = false;
        StopMotionHost::instance()->setDifferenceMode(false);
        StopMotionHost::instance()->setCaptureNumberOfFrames(1);
        StopMotionHost::instance()->clearTestShot();
        StopMotionSession::instance()->setChromaKeyEnabled(false);
        CaptureShellTest::TearDown();
    }

    // The Stop Motion segment, the webcam and its live view.
    void goLive() {
        promptPath = folder.filePath(QStringLiteral("live.vxproj"));
        enterWithDeskCam();
        action("stopmotion_go_live")->trigger();
        ASSERT_TRUE(QTest::qWaitFor([] { return StopMotion::instance()->liveViewState == 2; }));
        bar = window->findChild<StopMotionControls*>();
        ASSERT_NE(bar, nullptr);
    }
    QAction* action(const char* id) { return Commands::instance()->find(QString::fromLatin1(id)); }
    int playhead() const { return Director::instance()->playback().playhead; }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        ASSERT_TRUE(focusAndWait(window->viewer()));
        QTest::keyClick(window->viewer(), key, modifiers);
    }
    QRgb setPiecePixel() {
        const QImage canvas = paintSettled(*window->viewer());
        return canvas.pixel(canvas.width() * 425 / 1000, canvas.height() / 2);
    }

    StopMotionControls* bar = nullptr;
};

TEST_F(StopMotionLivePath, TheStepsLandOnTheLiveFrameAndComeBackAndADeletionPullsTheCameraBack) {
    goLive();
    StopMotionSession* session = StopMotionSession::instance();
    StopMotionHost::instance()->setCaptureNumberOfFrames(2);
    QTest::mouseClick(bar->captureButton(), Qt::LeftButton);
    QTest::mouseClick(bar->captureButton(), Qt::LeftButton);
    ASSERT_EQ(session->cameraAt(), 4);
    ASSERT_EQ(playhead(), 4);

    // Left from the live frame returns to the last capture, held two frames;
    // Right walks its hold onto the live frame.
    key(Qt::Key_Left);
    EXPECT_EQ(playhead(), 2);
    key(Qt::Key_Period);
    EXPECT_EQ(playhead(), 3) << "an ordinary step two frames before the camera";
    key(Qt::Key_Period);
    EXPECT_EQ(playhead(), 4) << "the frame just before the camera steps onto it";
    key(Qt::Key_Comma);
    EXPECT_EQ(playhead(), 2);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    EXPECT_EQ(playhead(), 4);

    // Without live view the keys are ordinary steps.
    StopMotion::instance()->toggleLiveView();
    key(Qt::Key_Left);
    EXPECT_EQ(playhead(), 3);

    // Deleting the last capture parks the camera after the one before and
    // its two frames; the deletion's undo puts it back.
    Director* hub = Director::instance();
    hub->setPlayheadFrame(2, true, false);
    hub->selection().selectedFrames = {2};
    hub->selection().selectionFocus = 1;
    action("delete")->trigger();
    EXPECT_EQ(session->cameraAt(), 2);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(session->cameraAt(), 4);
}

TEST_F(StopMotionLivePath, TheOverlayShowsDifferenceAndKeyTakesClicksAndCountsDown) {
    goLive();
    QTest::mouseClick(bar->captureButton(), Qt::LeftButton);
    ASSERT_EQ(StopMotionSession::instance()->cameraAt(), 1);
    ASSERT_EQ(playhead(), 1);
    EXPECT_TRUE(colourNear(setPiecePixel(), QColor(230, 170, 40), 30)) << "the live set";

    // The set has not moved since the shot: its difference is black.
    action("stopmotion_difference")->trigger();
    ASSERT_TRUE(StopMotionHost::instance()->differenceMode);
    EXPECT_TRUE(colourNear(setPiecePixel(), QColor(0, 0, 0), 20));
    action("stopmotion_difference")->trigger();
    EXPECT_TRUE(colourNear(setPiecePixel(), QColor(230, 170, 40), 30));

    // Keyed out, the set piece lets the canvas through.
    StopMotionSession::instance()->setChromaKeyColor(QColor(230, 170, 40));
    QGroupBox* chroma = nullptr;
    for (QGroupBox* group : window->findChildren<QGroupBox*>())
        if (group->title() == QStringLiteral("Chroma Key"))
            chroma = group;
    ASSERT_NE(chroma, nullptr);
    chroma->setChecked(true);
    EXPECT_TRUE(StopMotionSession::instance()->chromaKeyEnabled());
    EXPECT_FALSE(colourNear(setPiecePixel(), QColor(230, 170, 40), 60));
    EXPECT_TRUE(window->grab().toImage().save(
        QDir(pictureFolder()).filePath(QStringLiteral("stop-motion-chroma-key.png"))));
    chroma->setChecked(false);

    // A test shot shown over the canvas closes by its box in the corner.
    Viewer* viewer = window->viewer();
    QImage test(320, 180, QImage::Format_RGB32);
    test.fill(Qt::magenta);
    StopMotionHost::instance()->setTestShot(test, QStringLiteral("ISO 100"));
    QTest::mouseClick(viewer, Qt::LeftButton, {}, QPoint(viewer->width() - 20, 30));
    EXPECT_FALSE(StopMotionHost::instance()->testShotShown);

    // With the camera picking its focus point, a click on the live view
    // places it: further right on the canvas, further right on the sensor.
    Canon& canon = Canon::instance();
    canon.pickFocusCheck = true;
    const QPoint centre = viewer->rect().center();
    QTest::mouseClick(viewer, Qt::LeftButton, {}, centre - QPoint(100, 0));
    const QPointF left = canon.focusCheckLocation;
    QTest::mouseClick(viewer, Qt::LeftButton, {}, centre + QPoint(100, 0));
    const QPointF right = canon.focusCheckLocation;
    EXPECT_GT(right.x(), left.x());
    EXPECT_GT(left.x(), 0);
    EXPECT_LT(right.x(), 1920);
    EXPECT_NEAR(left.y(), right.y(), 1);
    canon.pickFocusCheck = false;

    // Time lapse: the capture button starts it and counts the seconds down.
    QGroupBox* lapse = nullptr;
    for (QGroupBox* group : window->findChildren<QGroupBox*>())
        if (group->title() == QStringLiteral("Time Lapse"))
            lapse = group;
    ASSERT_NE(lapse, nullptr);
    lapse->setChecked(true);
    ASSERT_TRUE(StopMotion::instance()->intervalMode);
    QPushButton* button = bar->captureButton();
    EXPECT_EQ(button->text(), QStringLiteral("Start Capturing"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(StopMotion::instance()->intervalRunning);
    EXPECT_TRUE(QTest::qWaitFor([&] { return button->text() == QStringLiteral("10"); }));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(StopMotion::instance()->intervalRunning);
    EXPECT_EQ(button->text(), QStringLiteral("Start Capturing"));
    lapse->setChecked(false);
    EXPECT_TRUE(button->text().isEmpty());
}

TEST_F(StopMotionLivePath, DeleteAfterTheLiveCellsMenuLeavesTheSelectedMotionPath) {
    goLive();
    QTest::mouseClick(bar->captureButton(), Qt::LeftButton);
    ASSERT_EQ(captureKeys(), std::vector<int>{0});
    StopMotionHost* host = StopMotionHost::instance();
    MotionPath path;
    path.type = LineMotionPath;
    path.points = {QPointF(-100, 0), QPointF(100, 0)};
    host->addPath(path);
    ASSERT_EQ(host->deleteTarget, StopMotionHost::DeleteSelectedPath);

    Director* hub = Director::instance();
    hub->canvasInput().menus().setCanvasMenuRunner([](QMenu&, QPoint) {});
    FrameViewer* strip = window->timeline()->frameViewer();
    const int live = strip->liveCellIndex();
    ASSERT_GE(live, 0);
    const QPoint cell(FrameViewer::gap + live * strip->pitch() + strip->cellWidth() / 2,
                      FrameViewer::headerHeight + 30);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, cell, strip->mapToGlobal(cell));
    QApplication::sendEvent(strip, &menu);
    hub->canvasInput().menus().setCanvasMenuRunner({});

    action("delete")->trigger();
    EXPECT_EQ(host->paths().size(), 1u) << "the menu was about frames";
    EXPECT_EQ(captureKeys(), std::vector<int>{0});
    host->clearPaths();
}

TEST_F(StopMotionLivePath, TheAdvancedTimelinesCameraMarkerFollowsTheCameraFrame) {
    goLive();
    for (int shot = 0; shot < 3; ++shot)
        QTest::mouseClick(bar->captureButton(), Qt::LeftButton);
    ASSERT_EQ(StopMotionSession::instance()->cameraAt(), 3);
    ASSERT_TRUE(window->setAdvancedTimeline(true, true));
    auto* timeline = window->findChild<AdvancedTimeline*>();
    ASSERT_NE(timeline, nullptr);
    ATScrubBar* scrub = timeline->scrubBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scrub->isVisible(); }));
    QCoreApplication::processEvents();

    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } count;
    scrub->installEventFilter(&count);
    // Undo and the pull-back after a deletion move the camera alone.
    StopMotionSession::instance()->setCameraAt(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return count.paints > 0; }, 2000))
        << "the marker stayed where the camera was";
    count.paints = 0;
    StopMotion::instance()->toggleLiveView();
    EXPECT_TRUE(QTest::qWaitFor([&] { return count.paints > 0; }, 2000))
        << "the marker outlived the live view";
    scrub->removeEventFilter(&count);
}

} // namespace

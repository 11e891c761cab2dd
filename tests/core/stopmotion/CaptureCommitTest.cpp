// Where a capture lands on the stop-motion layer, what one undo gives back,
// and Delete Last Capture.
#include "CaptureSupport.h"

#include "core/ExportServices.h"
#include "core/frames/FrameService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

namespace {

using CaptureCommit = CaptureTest;

struct SlotCase {
    const char* name;
    int hold;
    int shotsFirst;
    int cameraAt;
    std::vector<int> keysAfter;
    // The marker on the last key before, where it ends up.
    int markerAfter;
};

class CaptureSlot : public CaptureTest, public ::testing::WithParamInterface<SlotCase> {};

// Captures fill the camera frame; later keys, markers and sound move out of
// the way, and one undo puts the timeline and the camera back.
TEST_P(CaptureSlot, OpensRoomAtTheCameraFrame) {
    const SlotCase c = GetParam();
    StopMotionHost::instance()->setCaptureNumberOfFrames(c.hold);
    goLive(testFrame({320, 180}, qRgb(90, 0, 0)));
    shoot(c.shotsFirst);
    const std::vector<int> keysBefore = captureKeys();
    const int lastKey = keysBefore.empty() ? 0 : keysBefore.back();
    hub->markers[lastKey] = Qt::red;
    session->setCameraAt(c.cameraAt);

    goLive(testFrame({320, 180}, qRgb(0, 90, 0)));
    shoot();
    EXPECT_EQ(captureKeys(), c.keysAfter) << c.name;
    EXPECT_EQ(session->cameraAt(), c.cameraAt + c.hold) << c.name;
    EXPECT_EQ(hub->markers.count(c.markerAfter), 1u) << c.name;

    undo->undoIt();
    EXPECT_EQ(captureKeys(), keysBefore) << c.name;
    EXPECT_EQ(session->cameraAt(), c.cameraAt) << c.name;
    EXPECT_EQ(hub->markers.count(lastKey), 1u) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, CaptureSlot,
                         ::testing::Values(SlotCase{"empty layer", 1, 0, 0, {0}, 0},
                                           SlotCase{"after the last key", 1, 2, 2, {0, 1, 2}, 1},
                                           SlotCase{"mid layer", 1, 3, 1, {0, 1, 2, 3}, 3},
                                           // From an in-between frame the next key follows the
                                           // capture's hold at once.
                                           SlotCase{"in between, hold 3", 3, 2, 1, {0, 1, 4}, 4}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char ch) { return !std::isalnum(ch); }, '_');
                             return name;
                         });

TEST_F(CaptureCommit, ACaptureWithoutAnyImageRollsItsSlotBack) {
    goLive(testFrame({320, 180}, qRgb(1, 100, 1)));
    shoot(3);
    hub->markers[2] = Qt::blue;
    hub->hasMarkers = true;
    session->setCameraAt(1);
    engine->capturedImage = QImage();
    const std::size_t entries = undo->undoEntries().size();
    const std::string before = describeScene(*hub);

    StopMotionService& captures = hub->stopMotion();
    CaptureRecord record;
    record.fileName = QStringLiteral("gone.jpg");
    record.slot = captures.prepareStopMotionCapture(1);
    EXPECT_EQ(captureKeys(), (std::vector<int>{0, 2, 3})) << "room was made";
    EXPECT_FALSE(captures.commitStopMotionCapture(record));
    EXPECT_EQ(captureKeys(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(describeScene(*hub), before);
    EXPECT_EQ(hub->markers.count(2), 1u);
    EXPECT_EQ(undo->undoEntries().size(), entries);

    // The session drops a capture with no image on disk or in memory.
    session->onCaptureImported(CaptureFrame{QImage(), QStringLiteral("gone.jpg"), false});
    EXPECT_EQ(captureKeys(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(session->cameraAt(), 1);
}

// Renders for export show the full captured images, whatever the workspace
// prefers, and hand the live-view choice back afterwards.
TEST_F(CaptureCommit, ExportRendersUseTheFullImages) {
    goLive(testFrame({320, 180}, qRgb(90, 0, 0)));
    shoot(2);
    EXPECT_TRUE(session->capturesFromWebcam());
    ASSERT_TRUE(session->preferLiveView());
    const int row = hub->stopMotion().captureImageRow(1);
    ASSERT_GE(row, 0);
    const auto shownFrom = [&] {
        return QFileInfo(hub->images[std::size_t(row)].sourcePath).dir().dirName();
    };
    // Every rendered frame first loads the captures it shows, as an export does.
    {
        const ExportRenderState state(*hub);
        EXPECT_FALSE(session->preferLiveView());
        hub->stopMotion().prepareStopMotionFrame(1);
        EXPECT_EQ(shownFrom(), QStringLiteral("Images"));
    }
    EXPECT_TRUE(session->preferLiveView());
    hub->stopMotion().prepareStopMotionFrame(1);
    EXPECT_EQ(shownFrom(), QStringLiteral("LiveView"));

    engine->webcamMode = false;
    session->clearCameraInfo();
    EXPECT_FALSE(session->capturesFromWebcam()) << "no camera in use and none recorded";
}

TEST_F(CaptureCommit, DeleteLastCaptureParksTheCameraAndKeepsTheMarkers) {
    StopMotionHost::instance()->setCaptureNumberOfFrames(2);
    goLive(testFrame({320, 180}, qRgb(100, 1, 1)));
    shoot(3);
    ASSERT_EQ(captureKeys(), (std::vector<int>{0, 2, 4}));
    ASSERT_EQ(session->cameraAt(), 6);
    hub->markers[1] = Qt::green;

    ASSERT_TRUE(hub->stopMotion().deleteLastCapture());
    EXPECT_EQ(captureKeys(), (std::vector<int>{0, 2}));
    EXPECT_EQ(session->cameraAt(), 4) << "after the new last capture, by its hold";
    undo->undoIt();
    EXPECT_EQ(captureKeys(), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(session->cameraAt(), 6);
    EXPECT_EQ(hub->markers.count(1), 1u) << "undo keeps the scene's markers";

    // With the camera before the last capture it stays where it is.
    session->setCameraAt(1);
    ASSERT_TRUE(hub->stopMotion().deleteLastCapture());
    EXPECT_EQ(session->cameraAt(), 1);
    ASSERT_TRUE(hub->stopMotion().deleteLastCapture());
    ASSERT_TRUE(hub->stopMotion().deleteLastCapture());
    EXPECT_TRUE(captureKeys().empty());
    EXPECT_TRUE(hub->layers[std::size_t(captureLayer())].hasFrame(0));
    EXPECT_FALSE(hub->stopMotion().deleteLastCapture()) << "nothing left";
}

TEST_F(CaptureCommit, TheLineUpImageIsTheShotBeforeTheCamera) {
    EXPECT_FALSE(engine->lastCaptureValid);
    goLive(testFrame({320, 180}, qRgb(250, 0, 0)));
    shoot();
    goLive(testFrame({320, 180}, qRgb(0, 0, 250)));
    shoot();
    // A shot the writer has finished is read back from its file, after a moment.
    const auto showsShot = [&](int (*channel)(QRgb)) {
        return QTest::qWaitFor([&] {
            return engine->lastCaptureValid && channel(engine->lastCaptureImage.pixel(5, 5)) > 200;
        });
    };
    session->setCameraAt(1);
    EXPECT_TRUE(showsShot(qRed)) << "frame 0's shot";
    session->setCameraAt(2);
    EXPECT_TRUE(showsShot(qBlue));
    session->setCameraAt(0);
    EXPECT_FALSE(engine->lastCaptureValid);
    EXPECT_TRUE(engine->lastCaptureImage.isNull());
}

// A delete and its undo move the line-up between neighbouring shots, which
// come from memory at once; a shot shown long ago is read off this thread
// and shows once read, no other shot standing in meanwhile.
TEST_F(CaptureCommit, AnUndoneDeleteShowsItsShotOverTheLiveViewAgain) {
    const QRgb tints[] = {qRgb(250, 0, 0), qRgb(0, 250, 0), qRgb(0, 0, 250), qRgb(250, 250, 0),
                          qRgb(0, 250, 250)};
    for (const QRgb tint : tints) {
        goLive(testFrame({320, 180}, tint));
        shoot();
    }
    session->flushCaptureWrites();
    const auto lineUpIs = [this](QRgb tint) {
        if (!engine->lastCaptureValid || engine->lastCaptureImage.isNull())
            return false;
        const QRgb shown = engine->lastCaptureImage.pixel(5, 5);
        return std::abs(qRed(shown) - qRed(tint)) < 40 &&
               std::abs(qGreen(shown) - qGreen(tint)) < 40 &&
               std::abs(qBlue(shown) - qBlue(tint)) < 40;
    };
    ASSERT_TRUE(lineUpIs(tints[4]));
    ASSERT_TRUE(hub->stopMotion().deleteLastCapture());
    EXPECT_TRUE(lineUpIs(tints[3])) << "the shot before, at once";
    // Without its files the undone shot can only come from memory.
    const QString lastShot = hub->images.back().captureFileName;
    ASSERT_TRUE(QFile::remove(capturePath(CaptureStore::LiveView, lastShot)));
    QFile::remove(capturePath(CaptureStore::Images, lastShot));
    undo->undoIt();
    EXPECT_EQ(captureKeys().size(), 5u);
    EXPECT_TRUE(lineUpIs(tints[4])) << "the undone shot, at once";

    session->setCameraAt(1);
    EXPECT_FALSE(engine->lastCaptureValid) << "while the first shot is read";
    QElapsedTimer clock;
    clock.start();
    while (!engine->lastCaptureValid && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(lineUpIs(tints[0])) << "the first shot, once read";
}

TEST_F(CaptureCommit, TheCameraFrameFollowsTheLayerEnd) {
    StopMotionHost::instance()->setCaptureNumberOfFrames(3);
    EXPECT_EQ(session->endCameraFrame(), 0) << "no captures";
    goLive(testFrame({64, 36}, qRgb(1, 1, 1)));
    shoot(2);
    // Keys 0 and 3: the layer ends after key 3.
    EXPECT_EQ(session->stopMotionLayerEnd(), 4);
    EXPECT_EQ(session->endCameraFrame(), 6);
    session->setCameraAt(-4);
    EXPECT_EQ(session->cameraAt(), 0);
    session->setCameraAt(3);
    session->syncCameraAtToLayerEnd();
    EXPECT_EQ(session->cameraAt(), 4) << "on the last frame: moved after it";
    session->setCameraAt(2);
    session->syncCameraAtToLayerEnd();
    EXPECT_EQ(session->cameraAt(), 2);
    session->moveCameraToEnd();
    EXPECT_EQ(session->cameraAt(), 4);
    EXPECT_EQ(hub->playback().playhead, 4);
}

TEST_F(CaptureCommit, SettingsMoveOnlyByRealSteps) {
    QSignalSpy opacity(session, &StopMotionSession::lineUpOpacityChanged);
    session->setLineUpOpacity(0.3);
    opacity.clear();
    session->setLineUpOpacity(1.3);
    EXPECT_EQ(session->lineUpOpacity(), 1.0);
    session->setLineUpOpacity(0.3);
    session->nudgeLineUpOpacity(0.0004);
    EXPECT_EQ(opacity.count(), 2);
    for (int i = 0; i < 3; ++i)
        session->nudgeLineUpOpacity(0.05);
    EXPECT_NEAR(session->lineUpOpacity(), 0.45, 1e-9);

    QSignalSpy chroma(session, &StopMotionSession::chromaKeySettingsChanged);
    session->setChromaKeyColor(QColor(10, 20, 30, 10));
    EXPECT_EQ(session->chromaKeyColor().alpha(), 255);
    session->setChromaKeyColor(QColor(10, 20, 30));
    EXPECT_EQ(chroma.count(), 1);
    session->resetOptions();
}

} // namespace

// A shot from the live view to its files and its key on the stop-motion
// layer, with the engine's refusals, review and time lapse.
#include "CaptureSupport.h"

#include "core/figures/SelectionService.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

using CaptureEngine = CaptureTest;

// Takes the size from the image header without decoding the picture. A missing or unreadable file
// gives an invalid size, so a comparison with an expected size fails too.
QSize fileSize(const QString& path) {
    return QImageReader(path).size();
}

// Follows one shot through files, layer, camera and undo. The files are written behind the press,
// so the wait for pending writes has to come before their sizes are read.
TEST_F(CaptureEngine, AShotWritesItsFilesAndBecomesAKey) {
    const QImage frame = testFrame({1920, 1080}, qRgb(200, 30, 30));
    goLive(frame);
    QSignalSpy committed(session, &StopMotionSession::captureCommitted);
    shoot();
    engine->waitForPendingWrites();

    const QString name = QStringLiteral("stopmo_0001.jpg");
    EXPECT_EQ(fileSize(capturePath(CaptureStore::Images, name)), QSize(1920, 1080));
    EXPECT_EQ(fileSize(capturePath(CaptureStore::LiveView, name)), QSize(1280, 720));
    EXPECT_EQ(fileSize(capturePath(CaptureStore::Thumbs, name)), QSize(128, 72));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    ASSERT_EQ(committed.count(), 1);

    // The scene's lone empty layer became the stop-motion layer.
    ASSERT_EQ(hub->layers.size(), 1u);
    EXPECT_EQ(hub->layers[0].name, QStringLiteral("Stop Motion"));
    EXPECT_EQ(captureKeys(), std::vector<int>{0});
    // The shot filled frame 0 with a hold of 1, so the camera moves to 0 + 1 = 1. The playhead and
    // the host's copy of the camera frame must agree with it.
    EXPECT_EQ(session->cameraAt(), 1);
    EXPECT_EQ(hub->playback().playhead, 1);
    EXPECT_EQ(StopMotionHost::instance()->cameraAtFrame, 1);
    EXPECT_EQ(engine->nextCaptureNumber, 2);
    const int row = hub->stopMotion().captureImageRow(0);
    ASSERT_GE(row, 0);
    const Image& image = hub->images[std::size_t(row)];
    EXPECT_EQ(image.captureFileName, name);
    EXPECT_TRUE(image.encodedData.isEmpty()) << "the capture folder keeps the picture";
    EXPECT_FALSE(image.pixmap.isNull());
    const Figure& figure = hub->layers[0].frames.at(0).figures.at(0);
    EXPECT_NEAR(figure.segments.at(0).length, 1080, 0.5) << "the scene is 1920 wide";

    // The next shot shares the capture figure.
    goLive(testFrame({1920, 1080}, qRgb(30, 200, 30)));
    shoot();
    EXPECT_EQ(captureKeys(), (std::vector<int>{0, 1}));
    EXPECT_EQ(hub->layers[0].frames.at(1).figures.at(0).id, figure.id);
    engine->waitForPendingWrites();
    EXPECT_TRUE(
        QFile::exists(capturePath(CaptureStore::Images, QStringLiteral("stopmo_0002.jpg"))));

    // One undo step each: keys and the camera go back.
    undo->undoIt();
    // The second shot had moved the camera from 1 to 2. The first undo takes back that step alone,
    // and the next one returns the camera to 0.
    EXPECT_EQ(captureKeys(), std::vector<int>{0});
    EXPECT_EQ(session->cameraAt(), 1);
    undo->undoIt();
    EXPECT_TRUE(captureKeys().empty());
    // The frame is still there although no capture key is: the list of capture keys leaves out a
    // key that shows no capture.
    EXPECT_TRUE(hub->layers[0].hasFrame(0)) << "the layer keeps its first key";
    EXPECT_EQ(session->cameraAt(), 0);
    undo->redo();
    EXPECT_EQ(captureKeys(), std::vector<int>{0});
    EXPECT_EQ(session->cameraAt(), 1);
}

// The live-view copy is only ever scaled down: 1920x1080 becomes 1280x720, while 640x480 already
// fits and stays as it is.
TEST_F(CaptureEngine, ASmallFrameKeepsItsSizeInTheLiveViewCopy) {
    goLive(testFrame({640, 480}, qRgb(10, 10, 200)));
    shoot();
    engine->waitForPendingWrites();
    EXPECT_EQ(fileSize(capturePath(CaptureStore::LiveView, QStringLiteral("stopmo_0001.jpg"))),
              QSize(640, 480));
}

// Numbers are padded to four digits but not cut to them, so 10000 keeps all five.
TEST_F(CaptureEngine, NumbersFollowTheFilesOnDisk) {
    EXPECT_EQ(engine->captureFileName(10000), QStringLiteral("stopmo_10000.jpg"));
    // The files are left empty, which is enough because the numbering goes by file names and not
    // by their content. The assertion returns from the lambda only, not from the test.
    const auto touch = [this](int kind, const char* name) {
        QFile file(capturePath(kind, QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    session->rescanCaptures();
    EXPECT_EQ(engine->nextCaptureNumber, 1) << "empty folders";
    touch(CaptureStore::Images, "stopmo_0003.jpg");
    touch(CaptureStore::Thumbs, "STOPMO_0012.PNG");
    touch(CaptureStore::FullRes, "stopmo_0010.jpeg");
    touch(CaptureStore::Images, "stopmo_0099.txt");
    session->rescanCaptures();
    // The highest number in any of the folders counts, here 12 from Thumbs over 3 and 10, so the
    // next is 13. Upper case, .png and .jpeg are accepted; the .txt file with 99 is not.
    EXPECT_EQ(engine->nextCaptureNumber, 13);
    // Text in front of the prefix does not rule a file out, so 40 counts and the next number is
    // 41. The eleven-digit number is too large for a 32-bit int and is passed over.
    touch(CaptureStore::LiveView, "xstopmo_0040.jpg");
    touch(CaptureStore::LiveView, "stopmo_99999999999.jpg");
    session->rescanCaptures();
    EXPECT_EQ(engine->nextCaptureNumber, 41);

    goLive(testFrame({320, 180}, qRgb(200, 200, 0)));
    shoot();
    engine->waitForPendingWrites();
    EXPECT_TRUE(
        QFile::exists(capturePath(CaptureStore::Images, QStringLiteral("stopmo_0041.jpg"))));
}

// One way to be refused: setUp spoils a live view that is otherwise ready, and warning is the
// first paragraph of the message expected for it.
struct RefusalCase {
    const char* name;
    std::function<void(StopMotion&)> setUp;
    QString warning;
};

class CaptureRefusal : public CaptureTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CaptureRefusal, SaysWhyAndTakesNoShot) {
    const RefusalCase c = GetParam();
    goLive(testFrame({320, 180}, qRgb(1, 2, 3)));
    c.setUp(*engine);
    // Watched only after setUp has run, so that nothing emitted while switching modes is counted
    // as the refusal's own signal.
    QSignalSpy stopped(engine, &StopMotion::intervalStopped);
    shoot();
    // The reason comes first; advice may follow after a blank line.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0].section(QStringLiteral("\n\n"), 0, 0), c.warning);
    EXPECT_TRUE(captureKeys().empty());
    // A refused shot uses up no number.
    EXPECT_EQ(engine->nextCaptureNumber, 1);
    // A refusal in interval mode must announce the stop exactly once; outside it the signal stays
    // silent.
    EXPECT_EQ(stopped.count(), engine->intervalMode ? 1 : 0);
    EXPECT_FALSE(engine->intervalRunning);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureRefusal,
    ::testing::Values(
        RefusalCase{"no frame", [](StopMotion& e) { e.hasLiveImage = false; },
                    QStringLiteral("Cannot capture image unless live view is active.")},
        RefusalCase{"reviewing", [](StopMotion& e) { e.liveViewState = 3; },
                    QStringLiteral("Cannot capture image unless live view is active.")},
        RefusalCase{"no camera", [](StopMotion& e) { e.webcamMode = false; },
                    QStringLiteral("Please start live view before capturing an image.")},
        RefusalCase{"time lapse without live view",
                    [](StopMotion& e) {
                        // With interval mode on, the refusal has its own wording, different from
                        // the cases above.
                        e.setIntervalMode(true);
                        e.liveViewState = 1;
                    },
                    QStringLiteral("Please start live view before using time lapse.")}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "no frame" becomes
        // "no_frame".
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(CaptureEngine, ReviewHoldsTheShotOutsideTimeLapse) {
    goLive(testFrame({320, 180}, qRgb(5, 50, 5)));
    // The review time is in seconds and the timer runs in milliseconds: 2 gives 2000.
    engine->setReviewTime(2);
    shoot();
    EXPECT_EQ(engine->liveViewState, 3);
    EXPECT_TRUE(engine->reviewTimer.isActive());
    EXPECT_EQ(engine->reviewTimer.interval(), 2000);
    EXPECT_FALSE(engine->capturedImage.isNull());

    // Time lapse: no review, and a length of 0 fires the next shot at once.
    goLive(testFrame({320, 180}, qRgb(5, 5, 50)));
    // Otherwise the first shot's two-second review could end in the middle of the time-lapse
    // checks.
    engine->reviewTimer.stop();
    engine->setIntervalAmount(0);
    engine->setIntervalMode(true);
    QSignalSpy started(engine, &StopMotion::intervalStarted);
    shoot();
    EXPECT_EQ(started.count(), 1);
    EXPECT_TRUE(engine->intervalRunning);
    EXPECT_FALSE(engine->intervalCountdownTimer.isActive());
    // The review shot took number 1, so reaching 4 needs two more shots. One press accounts for at
    // most one of them; the run must take the other itself, which needs the event loop turning.
    ASSERT_TRUE(QTest::qWaitFor([this] { return engine->nextCaptureNumber >= 4; }, 3000));
    EXPECT_EQ(engine->liveViewState, 2) << "no review in time lapse";
    shoot(); // a press while the run waits stops it
    EXPECT_FALSE(engine->intervalRunning);
}

TEST_F(CaptureEngine, PausesNest) {
    goLive(testFrame({64, 36}, qRgb(1, 1, 1)));
    // Started by hand, so that an inactive timer after the first pause shows the pause worked and
    // not that it never ran.
    engine->liveViewTimer.start(40);
    session->pauseLiveView(true);
    session->pauseLiveView(true);
    EXPECT_FALSE(engine->liveViewTimer.isActive());
    session->pauseLiveView(false);
    EXPECT_FALSE(engine->liveViewTimer.isActive());
    session->pauseLiveView(false);
    EXPECT_TRUE(engine->liveViewTimer.isActive());
    // A resume without a matching pause leaves the depth at 0. If it went to -1, the next pause
    // would only bring it back to 0.
    session->pauseLiveView(false);
    EXPECT_EQ(session->liveViewPauseDepth(), 0);
}

} // namespace

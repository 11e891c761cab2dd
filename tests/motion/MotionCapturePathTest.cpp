// The camera drive through the real window: a scripted webcam feeds the
// stand-in landmark runtime beside this program, whose scripted body moves
// a new stick figure's bound arm.
#include "FakeSoundOutput.h"
#include "MotionPanelFixture.h"
#include "SoundTracks.h"
#include "TestEnvironment.h"
#include "fakes/FakeMediapipe.h"

#include "audio/TSoundTrackWriterWav.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "lipsync/LipSyncPopup.h"
#include "lipsync/MouthPreviews.h"
#include "motion/MotionCaptureWindow.h"
#include "sound/SoundService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <cmath>
#include <numbers>

namespace {

// A person facing the camera, the arm that drives the figure's left upper
// arm (mirrored, the image's landmarks 12 and 14) raised straight up.
FakeMpAnswer raisedLeftArm() {
    FakeMpAnswer answer{};
    answer.poseCount = 33;
    answer.worldCount = 33;
    for (FakeMpPoint& point : answer.pose)
        point = {0.5f, 0.5f, 0.0f, 1, 0.95f, 1, 0.95f};
    const auto put = [&](int landmark, float x, float y) {
        answer.pose[landmark].x = x;
        answer.pose[landmark].y = y;
    };
    put(0, 0.5f, 0.2f);
    put(11, 0.4f, 0.3f);
    put(12, 0.6f, 0.3f);
    put(13, 0.35f, 0.45f);
    put(14, 0.6f, 0.15f);
    put(15, 0.35f, 0.6f);
    put(16, 0.6f, 0.02f);
    put(23, 0.45f, 0.6f);
    put(24, 0.55f, 0.6f);
    return answer;
}

// The record gesture: one arm straight up, the other held out level.
FakeMpAnswer recordGesture() {
    FakeMpAnswer answer = raisedLeftArm();
    const auto put = [&](int landmark, float x, float y) {
        answer.pose[landmark].x = x;
        answer.pose[landmark].y = y;
    };
    put(0, 0.5f, 0.35f);
    put(11, 0.4f, 0.45f);
    put(12, 0.6f, 0.45f);
    put(14, 0.6f, 0.25f);
    put(16, 0.6f, 0.02f);
    put(13, 0.25f, 0.45f);
    put(15, 0.1f, 0.45f);
    return answer;
}

// Both arms straight up: the gesture that sets home.
FakeMpAnswer bothArmsUp() {
    FakeMpAnswer answer = recordGesture();
    answer.pose[13].x = 0.4f;
    answer.pose[13].y = 0.25f;
    answer.pose[15].x = 0.4f;
    answer.pose[15].y = 0.02f;
    return answer;
}

// Standing with the hips a tenth of the picture to the side.
FakeMpAnswer steppedAside() {
    FakeMpAnswer answer = raisedLeftArm();
    answer.pose[23].x += 0.1f;
    answer.pose[24].x += 0.1f;
    return answer;
}

class MotionCapturePath : public MotionPanelTest {
protected:
    void SetUp() override {
        if (QFileInfo(QCoreApplication::applicationDirPath()).fileName() != "motion-runtime")
            GTEST_SKIP() << "runs beside the working stand-in runtime only";
        const QByteArray path =
            QFile::encodeName(QCoreApplication::applicationDirPath() + "/libmediapipe.so");
        runtime = dlopen(path.constData(), RTLD_NOW);
        ASSERT_TRUE(runtime) << dlerror();
        reinterpret_cast<FakeMpReset>(dlsym(runtime, "fakeMpReset"))();
        const FakeMpAnswer answer = raisedLeftArm();
        reinterpret_cast<FakeMpQueue>(dlsym(runtime, "fakeMpQueue"))(&answer);
        MotionPanelTest::SetUp();
    }
    void TearDown() override {
        if (!runtime)
            return;
        MotionPanelTest::TearDown();
        dlclose(runtime);
    }

    // The stick figure as the stage shows it at the playhead.
    double shownAngle(int segmentId) {
        Director* hub = Director::instance();
        for (const Figure& figure :
             hub->frames().getFiguresAt(hub->playback().playhead, hub->currentLayer))
            if (const int index = figure.segmentIndex(segmentId); index >= 0)
                return std::atan2(figure.segments[std::size_t(index)].dy,
                                  figure.segments[std::size_t(index)].dx);
        return 0.0;
    }

    void* runtime = nullptr;
};

} // namespace

TEST_F(MotionCapturePath, ARaisedArmTurnsTheBoundUpperArmAndWritesNoKey) {
    Director* hub = Director::instance();
    action("new_zelk")->trigger();
    const Frame* key = keyAt(hub->layers, hub->currentLayer, hub->playback().currentKey);
    ASSERT_TRUE(key && !key->figures.empty());
    const Figure stored = key->figures.back();
    const std::size_t undoSteps = Undo::instance()->undoEntries().size();

    MotionPanel* panel = openPanel();
    ASSERT_TRUE(panel);
    // Bind the figure's left upper arm (segment 7 of a new stick figure). The
    // panel maps the new figure by its shape first, its limbs still; the limb
    // rows are then open already.
    if (QToolButton* showLimbs = button(panel, "Show limbs"))
        QTest::mouseClick(showLimbs, Qt::LeftButton);
    // A mapped part's chip may be elided; its tooltip names it whole.
    QToolButton* chip = nullptr;
    for (QToolButton* found : panel->findChildren<QToolButton*>())
        if (found->isVisible() && found->toolTip().startsWith("Left upper arm, from shoulder"))
            chip = found;
    ASSERT_TRUE(chip);
    QTest::mouseClick(chip, Qt::LeftButton);
    QToolButton* choice = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (choice = button(panel, "Segment 7")) != nullptr; }));
    QTest::mouseClick(choice, Qt::LeftButton);
    ASSERT_EQ(Hub::instance()->motion().bindingEditor().motionPartLabel(2), "Segment 7");
    Hub::instance()->motion().bindingEditor().setMotionPartPad(2, 0); // the camera drives it

    QTest::mouseClick(button(panel, "Camera"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::abs(shownAngle(7) + std::numbers::pi / 2) < 1e-3; }, 5000))
        << shownAngle(7);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return statusReads(panel,
                               "Camera is on. Follow shows the mapping without writing keys.");
        },
        5000));

    QCheckBox* showCamera = nullptr;
    for (QCheckBox* box : panel->findChildren<QCheckBox*>())
        if (box->text() == "Show camera")
            showCamera = box;
    ASSERT_TRUE(showCamera);
    showCamera->setChecked(true);
    QTest::qWait(200);
    const QImage shot = window->screen()->grabWindow(0).toImage();
    EXPECT_TRUE(shot.save(QDir(pictureFolder()).filePath("motion-camera-page.png")));

    QTest::mouseClick(button(panel, "Camera on"), Qt::LeftButton);
    EXPECT_FALSE(Hub::instance()->motion().isMotionCameraOn());
    key = keyAt(hub->layers, hub->currentLayer, hub->playback().currentKey);
    const Segment after = key->figures.back().segmentById(7);
    const Segment before = stored.segmentById(7);
    EXPECT_EQ(after.dx, before.dx) << "the live pose is never written to the key";
    EXPECT_EQ(after.dy, before.dy);
    EXPECT_EQ(Undo::instance()->undoEntries().size(), undoSteps);
    EXPECT_NEAR(shownAngle(7), std::atan2(before.dy, before.dx), 1e-9);
}

// The lip-sync dialog's meter reads the face the camera tracks: live bars
// while a face comes, the last reading kept when it is lost, empty tracks
// with the camera off.
TEST_F(MotionCapturePath, TheMouthMeterReadsTheTrackedFace) {
    Hub* hub = Hub::instance();
    const auto queue = reinterpret_cast<FakeMpQueue>(dlsym(runtime, "fakeMpQueue"));
    reinterpret_cast<FakeMpReset>(dlsym(runtime, "fakeMpReset"))();
    FakeMpAnswer face = raisedLeftArm();
    face.faceCount = 468;
    queue(&face);

    action("new_zelk")->trigger();
    const Frame* key = keyAt(hub->layers, hub->currentLayer, hub->playback().currentKey);
    ASSERT_TRUE(key && !key->figures.empty());
    const Figure& figure = key->figures.back();
    hub->selection().selectedFigureIds = {figure.id};
    hub->selection().selectedSegment = figure.segments.front().id;
    hub->motion().motionBindings[figure.id].figureId = figure.id;
    hub->motion().motionBindings[figure.id].mouth = figure.segments.front().id;

    LipSyncPopup popup(*hub);
    popup.setFromMenuCommand(false);
    popup.show();
    popup.generatedButton->click();
    // A cartoon style: the meter shows beside its look.
    popup.styleCombo->setCurrentIndex(1);
    ASSERT_TRUE(popup.poseMeter->isVisible());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return popup.liveStatusLabel->text() == "Turn on the camera to see what it reads."; },
        2000));
    EXPECT_FALSE(popup.poseMeter->isLive());

    hub->motion().setMotionCameraOn(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup.poseMeter->isLive(); }, 5000));
    EXPECT_EQ(popup.liveStatusLabel->text(),
              "Rest your face for a moment so frowns read from your own resting mouth.");

    FakeMpAnswer lost = raisedLeftArm();
    lost.faceResult = 5;
    reinterpret_cast<FakeMpReset>(dlsym(runtime, "fakeMpReset"))();
    queue(&lost);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return popup.liveStatusLabel->text() == "Face the camera to see what it reads."; },
        5000));
    EXPECT_TRUE(popup.poseMeter->isLive()) << "the last reading stays";

    hub->motion().setMotionCameraOn(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup.poseMeter->isLive(); }, 2000));
}

// A take that runs in time with the scene's soundtrack says so on the
// status line, with and without a stop frame.
TEST_F(MotionCapturePath, ATakeInTimeWithTheSceneAudioSaysSo) {
    Director* hub = Director::instance();
    MotionService& motion = Hub::instance()->motion();
    hub->fps = 24;
    // A device that has not played yet holds the take on its first frame.
    auto device = std::make_unique<FakeSoundOutput>();
    device->held = true;
    hub->sound().setSoundOutput(std::move(device));
    action("new_zelk")->trigger();
    Layer& scene = hub->layers[std::size_t(hub->currentLayer)];
    scene.frames[47] = scene.frames.at(0);
    const QTemporaryDir folder;
    const QString wav = folder.filePath(QStringLiteral("beat.wav"));
    ASSERT_TRUE(TSoundTrackWriterWav(wav).save(
        *makeSoundTrack16(22050, 1, std::vector<qint16>(22050, 6000))));
    hub->playback().playhead = 0;
    ASSERT_TRUE(hub->sound().setSound(wav));

    MotionPanel* panel = openPanel();
    ASSERT_TRUE(panel);
    motion.motionOptions.countdown = false;
    ASSERT_GE(motion.selectedMotionBinding()->partSegment[2], 0) << "mapped by its shape";
    motion.bindingEditor().setMotionPartPad(2, 0);
    QTest::mouseClick(button(panel, "Camera"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return motion.liveMotionPose().hasPose; }, 5000));

    const struct {
        int stopFrame;
        const char* status;
    } takes[] = {
        {30, "Recording in time with the scene audio, through frame 30. Unmapped parts stay as "
             "they are."},
        {0, "Recording in time with the scene audio. Unmapped parts stay as they are."},
    };
    for (const auto& take : takes) {
        hub->playback().playhead = 0;
        motion.setMotionStopFrame(take.stopFrame);
        QTest::mouseClick(button(panel, "Record"), Qt::LeftButton);
        ASSERT_TRUE(motion.isMotionRecording());
        EXPECT_TRUE(motion.isRecordingWithSceneAudio());
        EXPECT_TRUE(QTest::qWaitFor([&] { return statusReads(panel, take.status); }, 5000))
            << take.status;
        EXPECT_EQ(hub->playback().playhead, 1) << "the device has played nothing yet";
        if (take.stopFrame > 0) {
            EXPECT_TRUE(panel->grab().save(
                QDir(pictureFolder()).filePath(QStringLiteral("motion-scene-audio.png"))));
        }
        QTest::mouseClick(button(panel, "Stop"), Qt::LeftButton);
        EXPECT_FALSE(motion.isMotionRecording());
        EXPECT_FALSE(motion.isRecordingWithSceneAudio());
    }
    motion.motionOptions = MotionOptions();
}

// The record gesture starts a take from the camera page; while the action
// capture window is open the gesture is the window's, and no take starts,
// not even once the window has closed.
TEST_F(MotionCapturePath, TheRecordGestureIsTheCaptureWindowsWhileItIsOpen) {
    MotionService& motion = Hub::instance()->motion();
    action("new_zelk")->trigger();
    MotionPanel* panel = openPanel();
    ASSERT_TRUE(panel);
    motion.motionOptions.countdown = false;
    reinterpret_cast<FakeMpReset>(dlsym(runtime, "fakeMpReset"))();
    const FakeMpAnswer gesture = recordGesture();
    reinterpret_cast<FakeMpQueue>(dlsym(runtime, "fakeMpQueue"))(&gesture);

    // Follow is on first: turning it on restarts the gesture's hold.
    QTest::mouseClick(button(panel, "Camera"), Qt::LeftButton);
    QTest::mouseClick(button(panel, "Follow"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return motion.isMotionRecording(); }, 5000))
        << "a held gesture starts the take";
    QTest::mouseClick(button(panel, "Stop"), Qt::LeftButton);
    ASSERT_FALSE(motion.isMotionRecording());
    QTest::mouseClick(button(panel, "Camera on"), Qt::LeftButton);

    action("capture_action")->trigger();
    auto* capture = window->findChild<MotionCaptureWindow*>();
    ASSERT_TRUE(capture && QTest::qWaitForWindowExposed(capture));
    QTest::mouseClick(button(panel, "Camera"), Qt::LeftButton);
    QTest::mouseClick(button(panel, "Follow"), Qt::LeftButton);
    ASSERT_TRUE(motion.isMotionCameraOn() && motion.isMotionFollowOn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return motion.recordGestureProgress() >= 1.0f; }, 5000));
    motion.motionDriveTick();
    EXPECT_FALSE(motion.isMotionRecording());
    capture->hide();
    motion.motionDriveTick();
    EXPECT_FALSE(motion.isMotionRecording()) << "the dropped gesture does not wait for later";
    motion.motionOptions = MotionOptions();
}

// With "Move the figure" a take keeps the figure where the performer stands
// from home: every key is made from the one before it, and the move is
// measured from where the take began, so it does not add up frame by frame.
TEST_F(MotionCapturePath, AMovingTakeKeepsTheFigureWhereThePerformerStands) {
    Director* hub = Director::instance();
    MotionService& motion = Hub::instance()->motion();
    hub->fps = 24;
    action("new_zelk")->trigger();
    MotionPanel* panel = openPanel();
    ASSERT_TRUE(panel);
    const int figureId = motion.motionTargetFigureId();
    const auto locationAt = [&](int frame) {
        const Layer& layer = hub->layers[std::size_t(hub->currentLayer)];
        for (const Figure& figure : layer.frames.at(frame).figures)
            if (figure.id == figureId)
                return figure.location;
        return QPointF(-1e9, -1e9);
    };
    const QPointF stored = locationAt(0);
    motion.motionOptions.countdown = false;
    motion.setMotionSmoothing(0);
    motion.setMotionFollowPosition(true);
    const auto reset = reinterpret_cast<FakeMpReset>(dlsym(runtime, "fakeMpReset"));
    const auto queue = reinterpret_cast<FakeMpQueue>(dlsym(runtime, "fakeMpQueue"));
    reset();
    const FakeMpAnswer home = bothArmsUp();
    queue(&home);
    QTest::mouseClick(button(panel, "Camera"), Qt::LeftButton);
    QTest::mouseClick(button(panel, "Follow"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !motion.isWaitingForHome(); }, 5000));
    reset();
    const FakeMpAnswer aside = steppedAside();
    queue(&aside);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const MotionPose& pose = motion.liveMotionPose();
            return pose.hasPosition && std::abs(pose.position.x() - stored.x()) > 40.0;
        },
        5000));
    // The position filter settles on the still performer: three analyses
    // in a row leave it where it was.
    const auto analyses = [this] {
        FakeMpSeen seen{};
        reinterpret_cast<FakeMpRead>(dlsym(runtime, "fakeMpRead"))(&seen);
        return seen.analyses;
    };
    double last = 0.0;
    int seenAnalyses = analyses();
    int still = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (analyses() == seenAnalyses)
                return false;
            seenAnalyses = analyses();
            const double x = motion.liveMotionPose().position.x();
            still = std::abs(std::exchange(last, x) - x) < 0.01 ? still + 1 : 0;
            return still >= 3;
        },
        5000));

    qint64 now = 0;
    motion.setMotionClock([&now] { return now; });
    QTest::mouseClick(button(panel, "Record"), Qt::LeftButton);
    ASSERT_TRUE(motion.isMotionRecording());
    while (now < 200) {
        now += 10;
        motion.motionDriveTick();
    }
    QTest::mouseClick(button(panel, "Stop"), Qt::LeftButton);
    motion.setMotionClock(nullptr);
    const QPointF first = locationAt(0);
    EXPECT_GT(std::abs(first.x() - stored.x()), 40.0) << "the figure moved with the performer";
    for (int frame = 1; frame <= 4; ++frame)
        EXPECT_NEAR(locationAt(frame).x(), first.x(), 2.0) << frame;
    motion.motionOptions = MotionOptions();
}

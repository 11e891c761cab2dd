// Recording the live drive through the Director, a fake controller holding
// the left stick and a clock the test steps.
#include "FakeAudioInput.h"
#include "BoundFigure.h"
#include "TestSegments.h"
#include "core/HubTestSupport.h"

#include "FakeCameras.h"
#include "audio/AudioInput.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "devices/GamepadState.h"
#include "motion/MotionService.h"

#include <QSignalSpy>

#include <cmath>
#include <functional>

namespace {

// The left stick pushed right; button A as the test sets it.
bool buttonA = false;

class StickRight : public GamepadSource {
public:
    bool read(GamepadRaw& raw) override {
        raw = GamepadRaw();
        raw.leftX = 32767;
        raw.buttons = buttonA ? 0x1000 : 0;
        return true;
    }
};

// Figure 2: a torso (segment 1) with an upper arm (2) and a forearm (3);
// the upper arm is bound to the left stick.
class MotionRecordingTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        setGamepadSource(std::make_unique<StickRight>());
        buttonA = false;
        const auto segment = segmentAlong;
        MotionBinding& binding = placeBoundFigure(
            *hub, QPointF(100, 100),
            {segment(1, -1, 0, -50), segment(2, 1, 0, 30), segment(3, 2, 0, 25)});
        binding.partSegment[2] = 2;
        binding.partPad[2] = 1;
        motion().motionOptions.countdown = false;
        motion().setMotionClock([this] { return now; });
        undo->clear();
    }
    void TearDown() override {
        motion().setMotionCameraOn(false);
        motion().setMotionClock(nullptr);
        motion().setVoiceInputFactory(nullptr);
        motion().motionOptions = MotionOptions();
        setGamepadSource(nullptr);
        HubTest::TearDown();
    }

    MotionService& motion() { return hub->motion(); }
    const std::map<int, Frame>& keys() const { return hub->layers[0].frames; }
    // The clock moves in 10 ms steps, the drive ticking at each.
    void runUntil(qint64 ms) {
        while (now < ms) {
            now = std::min(ms, now + 10);
            motion().motionDriveTick();
        }
    }
    double armAngle(int key) const {
        const Segment& arm = keys().at(key).figures.at(0).segments.at(1);
        return std::atan2(arm.dy, arm.dx);
    }

    qint64 now = 0;
};

// One second at 24 fps: the first frame at once, then 24 more; the stick
// turns the arm in every key; one undo takes the take back.
TEST_F(MotionRecordingTest, ASecondWritesTwentyFourKeysAndOneUndoRemovesThem) {
    motion().setMotionRecording(true);
    ASSERT_TRUE(motion().isMotionRecording());
    runUntil(999);
    EXPECT_EQ(keys().size(), 24u) << "frames 0 to 23";
    runUntil(1000);
    EXPECT_EQ(keys().size(), 25u) << "frame 24 is due at 1000 ms";
    EXPECT_NEAR(armAngle(12), 0.0, 1e-6) << "the stick points right";
    EXPECT_NEAR(armAngle(0), 0.0, 1e-6) << "the key the take began on is written too";
    motion().setMotionRecording(false);
    EXPECT_FALSE(motion().isMotionRecording());
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    ASSERT_EQ(keys().size(), 1u);
    EXPECT_NEAR(armAngle(0), std::atan2(30, 0), 1e-6);
}

TEST_F(MotionRecordingTest, CountdownCountsThreeSecondsAndCanBeCancelled) {
    motion().motionOptions.countdown = true;
    motion().setMotionRecording(true);
    EXPECT_TRUE(motion().isMotionCountdownRunning());
    runUntil(999);
    EXPECT_EQ(motion().motionCountdownSeconds(), 3);
    runUntil(1000);
    EXPECT_EQ(motion().motionCountdownSeconds(), 2);
    runUntil(2990);
    EXPECT_FALSE(motion().isMotionRecording());
    runUntil(3000);
    EXPECT_TRUE(motion().isMotionRecording());
    EXPECT_FALSE(motion().isMotionCountdownRunning());
    motion().setMotionRecording(false);

    motion().setMotionRecording(true);
    motion().setMotionRecording(false);
    EXPECT_FALSE(motion().isMotionCountdownRunning());
    EXPECT_TRUE(motion().isMotionFollowOn()) << "cancelling leaves Follow on";
}

TEST_F(MotionRecordingTest, StopFrameEndsTheTakeOrRefusesIt) {
    motion().setMotionStopFrame(11); // frame 10, counted from 1
    hub->playback().playhead = 12;
    motion().setMotionRecording(true);
    EXPECT_FALSE(motion().isMotionRecording());
    EXPECT_EQ(motion().motionRecordMessage(), QStringLiteral("Stop is before the current frame."));

    hub->playback().playhead = 10;
    motion().setMotionRecording(true);
    EXPECT_FALSE(motion().isMotionRecording()) << "one frame, then done";
    EXPECT_TRUE(motion().motionRecordMessage().isEmpty());
    EXPECT_EQ(keys().size(), 2u);
    EXPECT_NEAR(armAngle(10), 0.0, 1e-6);
    EXPECT_EQ(undo->undoEntries().size(), 1u);
}

// With a hold of two frames a mouth is taken on frames 0, 2, 4: the open
// mouth (button A) of frame 1 waits for frame 2, the shut one of 3 for 4.
TEST_F(MotionRecordingTest, MouthHoldTakesANewMouthEveryOtherFrame) {
    MotionBinding& binding = motion().motionBindings[2];
    binding.mouth = 3;
    binding.mouthLips = true;
    binding.mouthOpenClosed = true;
    binding.mouthOpenButton = 9;
    binding.mouthHold = 2;
    const bool pressed[] = {false, true, true, false, false};
    const std::size_t expected[] = {2, 2, 3, 3, 2}; // lips and opening, then teeth
    motion().setMotionRecording(true);
    for (int frame = 1; frame < 5; ++frame) {
        buttonA = pressed[frame];
        now = frame * 1000 / 24 + 1;
        motion().motionDriveTick();
    }
    motion().setMotionRecording(false);
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_EQ(keys().at(frame).figures.at(0).segments.at(2).drawingStrokes.size(),
                  expected[frame])
            << frame;
}

// With a voice take the keys follow the audio the microphone captured,
// counted from what it had captured when the first frame was written; the
// wall clock no longer moves the playhead.
TEST_F(MotionRecordingTest, AVoiceTakeTimesTheKeysByTheCapturedAudio) {
    qint64 capturedUs = 300000;
    motion().setVoiceInputFactory([&capturedUs] {
        // What the microphone records is thrown away; its captured time is the test's.
        auto input = std::make_unique<FakeAudioInput>(nullptr, 8000);
        input->capturedUs = [&capturedUs] { return capturedUs; };
        return input;
    });
    motion().motionOptions.recordVoice = true;
    motion().setMotionRecording(true);
    ASSERT_TRUE(motion().isVoiceTakeRunning());
    const QByteArray device = motion().motionVoiceDevice();
    motion().setMotionVoiceDevice(device + "-another");
    EXPECT_EQ(motion().motionVoiceDevice(), device) << "a running take keeps its microphone";
    runUntil(900);
    EXPECT_EQ(keys().size(), 1u) << "no audio captured yet: only the first frame";
    for (const auto& [microseconds, keyCount] :
         {std::pair{999000, 24u}, std::pair{1000000, 25u}, std::pair{1500000, 37u}}) {
        while (capturedUs < 300000 + microseconds) {
            capturedUs = std::min<qint64>(300000 + microseconds, capturedUs + 10000);
            motion().motionDriveTick();
        }
        EXPECT_EQ(keys().size(), keyCount) << microseconds;
    }
    motion().setMotionRecording(false);
    EXPECT_FALSE(motion().isVoiceTakeRunning());
}

// A microphone that starts but sends nothing is given up after a second:
// the take runs on the scene clock from there, and says so.
TEST_F(MotionRecordingTest, ASilentMicrophoneHandsTheTakeToTheSceneClock) {
    motion().setVoiceInputFactory([] { return std::make_unique<FakeAudioInput>(nullptr, 8000); });
    motion().motionOptions.recordVoice = true;
    QSignalSpy status(hub, &Director::transientStatusMessage);
    motion().setMotionRecording(true);
    ASSERT_TRUE(motion().isVoiceTakeRunning());
    runUntil(900);
    EXPECT_EQ(keys().size(), 1u) << "the microphone still has time";
    EXPECT_EQ(status.count(), 0);
    runUntil(1500);
    ASSERT_GT(keys().size(), 1u);
    EXPECT_EQ(keys().rbegin()->first, 36) << "frame 36 at 1.5 s by the scene clock";
    ASSERT_EQ(status.count(), 1);
    EXPECT_TRUE(status.front().front().toString().contains(QLatin1String("microphone")));
    motion().setMotionRecording(false);
    EXPECT_EQ(motion().motionRecordMessage(), status.front().front().toString())
        << "the panel says it after the take";
}

// A layer deleted, duplicated or moved during a take ends the take first, on
// its own layer: each undo then takes back one of them, and the other
// layers' keys are never written.
TEST_F(MotionRecordingTest, ALayerEditDuringATakeEndsItFirst) {
    struct Case {
        const char* name;
        std::function<void(LayerService&)> edit;
    };
    const std::vector<Case> cases = {
        {"delete the layer below", [](LayerService& layers) { layers.deleteContentLayer(0); }},
        {"duplicate the layer below",
         [](LayerService& layers) { layers.duplicateContentLayer(0); }},
        {"move the take's layer down", [](LayerService& layers) { layers.moveLayer(1, 0); }},
    };
    const Layer taken = hub->layers[0];
    Figure other = taken.frames.at(0).figures.front();
    other.id = 7;
    Layer neighbour;
    for (const int frame : {0, 5, 20})
        neighbour.frames[frame].figures = {other};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hub->layers = {neighbour, taken};
        hub->currentLayer = 1;
        hub->selection().selectedFigureIds = {2};
        hub->playback().playhead = 0;
        undo->clear();
        const std::string before = describeScene(*hub);
        now = 0;
        motion().setMotionRecording(true);
        ASSERT_TRUE(motion().isMotionRecording());
        runUntil(500);
        c.edit(hub->layerCommands());
        EXPECT_FALSE(motion().isMotionRecording()) << "the edit ended the take";
        runUntil(1000);
        const std::string edited = describeScene(*hub);

        ASSERT_EQ(undo->undoEntries().size(), 2u) << "the take, then the layer edit";
        undo->undoIt();
        undo->undoIt();
        EXPECT_EQ(describeScene(*hub), before);
        undo->redo();
        undo->redo();
        EXPECT_EQ(describeScene(*hub), edited);
        motion().setMotionCameraOn(false);
    }
}

// Selecting another figure during a take leaves the drive on the recorded
// one: every key turns its arm, and the other figure is left alone.
TEST_F(MotionRecordingTest, ATakeKeepsItsFigureWhenAnotherIsSelected) {
    Figure other = hub->layers[0].frames[0].figures.front();
    other.id = 5;
    other.location = QPointF(300, 100);
    hub->layers[0].frames[0].figures.push_back(other);
    motion().setMotionRecording(true);
    runUntil(500);
    hub->selection().selectedFigureIds = {5};
    EXPECT_EQ(motion().motionTargetFigureId(), 2);
    runUntil(1000);
    motion().setMotionRecording(false);
    ASSERT_EQ(keys().size(), 25u);
    for (const auto& [frame, key] : keys()) {
        EXPECT_NEAR(armAngle(frame), 0.0, 1e-6) << frame;
        const Segment& untouched = key.figures.at(1).segments.at(1);
        EXPECT_NEAR(std::atan2(untouched.dy, untouched.dx), std::atan2(30, 0), 1e-6) << frame;
    }
    EXPECT_EQ(motion().motionTargetFigureId(), 5) << "after the take, the selection again";
}

// Recording past the layer's last key draws that key as it stands, not an
// in-between of it, so what is shown is what the new key will hold.
TEST_F(MotionRecordingTest, FramesRecordedPastTheEndFindTheLastKeyAtItsOwnFrame) {
    hub->layers[0].frames[4] = hub->layers[0].frames[0];
    int key = -1, offset = -1;
    bool live = true;
    ASSERT_TRUE(hub->frames().findKeyForFrameLive(0, 3, key, offset, live));
    EXPECT_EQ(key, 0);
    EXPECT_EQ(offset, 3);
    EXPECT_FALSE(live);
    EXPECT_FALSE(hub->frames().findKeyForFrameLive(0, 9, key, offset, live))
        << "past the end without a take";

    hub->playback().playhead = 9;
    motion().setMotionRecording(true);
    ASSERT_TRUE(motion().isMotionRecording());
    const int shown = hub->playback().playhead;
    ASSERT_EQ(shown, 10) << "frame 9 is written, 10 is next";
    ASSERT_TRUE(hub->frames().findKeyForFrameLive(0, shown, key, offset, live));
    EXPECT_EQ(key, 9);
    EXPECT_EQ(offset, 0);
    EXPECT_TRUE(live);
    EXPECT_FALSE(hub->frames().findKeyForFrameLive(0, shown + 1, key, offset, live))
        << "only the frame at the playhead is live";
    motion().setMotionRecording(false);
}

} // namespace

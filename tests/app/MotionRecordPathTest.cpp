// Recording a performance through the real window: a new stick figure is
// mapped by its shape, a fake controller's left stick turns its left upper
// arm live, a second of the test's clock becomes keys in one undo step, and
// the binding survives saving and reopening.
#include "CanvasMouse.h"
#include "FakeAudioInput.h"
#include "FakeSoundOutput.h"
#include "MotionPanelFixture.h"
#include "SoundTracks.h"
#include "TestEnvironment.h"
#include "canvas/CanvasTestSupport.h"

#include "app/ModalDialogs.h"
#include "audio/AudioInput.h"
#include "audio/TSoundTrackWriterWav.h"
#include "canvas/Viewer.h"
#include "core/CacheFolder.h"
#include "core/Undo.h"
#include "core/clips/ClipFrameResolution.h"
#include "core/figures/ClipSelectionContext.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "devices/GamepadState.h"
#include "devices/Webcam.h"
#include "lipsync/LipSyncService.h"
#include "lipsync/MouthCues.h"
#include "motion/MotionTracker.h"
#include "project/ProjectFileService.h"
#include "sound/SoundService.h"
#include "stopmotion/StopMotion.h"
#include "timeline/ATLayerPanel.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineRows.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>

namespace {

class StickRight : public GamepadSource {
public:
    bool read(GamepadRaw& raw) override {
        raw = GamepadRaw();
        raw.leftX = 32767;
        return true;
    }
};

// What the test's microphone records into: the test pushes synthetic
// 16-bit mono samples at 8 kHz, which count as captured time.
struct Microphone {
    QIODevice* sink = nullptr;
    qint64 bytes = 0;
    void push(const QByteArray& pcm) {
        if (sink && sink->write(pcm) == pcm.size())
            bytes += pcm.size();
    }
};

// The microphone a take records from: present or not, 8 kHz mono, its
// captured time the bytes the test pushed.
std::unique_ptr<AudioInput> pushedMicrophone(Microphone* microphone, bool present) {
    auto input = std::make_unique<FakeAudioInput>(&microphone->sink, 8000);
    if (!present)
        input->devices.clear();
    input->starts = present;
    input->capturedUs = [microphone] { return microphone->bytes * 1000000 / (8000 * 2); };
    return input;
}

// An output device whose played time the test sets; it has played out
// when that time reaches the end of the range it was given.
class SteppedSoundOutput : public FakeSoundOutput {
public:
    qint64 processedUSecs() const override {
        return started ? std::min(playedUs, durationUs()) : 0;
    }
    bool isPlaying() const override { return started && playedUs < durationUs(); }
    qint64 playedUs = 0;
};

QStringList voiceTakesOnDisk() {
    return QDir(runCacheFolder())
        .entryList({QStringLiteral("zelk-motion-voice-*.wav")}, QDir::Files);
}

class MotionRecordPath : public MotionPanelTest {
protected:
    void SetUp() override {
        setGamepadSource(std::make_unique<StickRight>());
        MotionPanelTest::SetUp();
        service().setMotionClock([this] { return now; });
        service().motionOptions.countdown = false;
    }
    void TearDown() override {
        MotionPanelTest::TearDown();
        service().setMotionClock(nullptr);
        service().setVoiceInputFactory(nullptr);
        service().motionOptions = MotionOptions();
        setGamepadSource(nullptr);
        // A stand-in output whose clock a test steps would time every later
        // take recorded with the scene's sound.
        Director::instance()->sound().setSoundOutput(nullptr);
    }

    static MotionService& service() { return Hub::instance()->motion(); }
    static const Layer& layer() {
        Director* hub = Director::instance();
        return hub->layers[std::size_t(hub->currentLayer)];
    }
    static double angleIn(const Frame& frame, int segmentId) {
        for (const Figure& figure : frame.figures)
            if (const int index = figure.segmentIndex(segmentId); index >= 0)
                return std::atan2(figure.segments[std::size_t(index)].dy,
                                  figure.segments[std::size_t(index)].dx);
        return 99.0;
    }
    static double shownAngle(int segmentId) {
        Director* hub = Director::instance();
        Frame shown;
        shown.figures = hub->frames().getFiguresAt(hub->playback().playhead, hub->currentLayer);
        return angleIn(shown, segmentId);
    }

    static QCheckBox* voiceBox(MotionPanel* panel) {
        for (QCheckBox* box : panel->findChildren<QCheckBox*>())
            if (box->text() == QLatin1String("Record voice"))
                return box;
        return nullptr;
    }
    // A mapped new stick figure following the stick, with the panel open.
    MotionPanel* readyToRecord() {
        Director::instance()->fps = 24;
        action("new_zelk")->trigger();
        MotionPanel* panel = openPanel();
        if (panel) {
            service().bindingEditor().setMotionPartPad(2, 1);
            QTest::mouseClick(button(panel, "Follow"), Qt::LeftButton);
        }
        return panel;
    }

    // The same, with the voice recorded from the test's microphone, which
    // is there or not.
    MotionPanel* readyToRecordVoice(Microphone& microphone, bool present) {
        service().setVoiceInputFactory(
            [&microphone, present] { return pushedMicrophone(&microphone, present); });
        MotionPanel* panel = readyToRecord();
        service().setMotionRecordVoice(true);
        return panel;
    }

    // The drive's ticks over that much of the test's clock.
    void runClock(qint64 ms) {
        for (const qint64 end = now + ms; now < end;) {
            now += 10;
            service().motionDriveTick();
        }
    }

    qint64 now = 0;
};

} // namespace

TEST_F(MotionRecordPath, ASecondOfStickBecomesTwentyFourKeysUndoneInOneStep) {
    Director* hub = Director::instance();
    hub->fps = 24;
    action("new_zelk")->trigger();
    MotionPanel* panel = openPanel();
    ASSERT_TRUE(panel);
    const std::optional<MotionBinding> mapped = service().selectedMotionBinding();
    ASSERT_TRUE(mapped) << "the new stick figure is mapped by its shape";
    const int arm = mapped->partSegment[2];
    ASSERT_GE(arm, 0);
    EXPECT_EQ(mapped->partPad[2], -1) << "a limb found by shape starts still";
    EXPECT_EQ(mapped->partSegment[4], -1) << "hands are not mapped by shape";
    service().bindingEditor().setMotionPartPad(2, 1);

    QTest::mouseClick(button(panel, "Follow"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(shownAngle(arm)) < 1e-3; }, 5000))
        << shownAngle(arm);

    const std::size_t keysBefore = layer().frames.size();
    const double storedAngle = angleIn(layer().frames.begin()->second, arm);
    const std::size_t undoBefore = Undo::instance()->undoEntries().size();
    QTest::mouseClick(button(panel, "Record"), Qt::LeftButton);
    ASSERT_TRUE(service().isMotionRecording());
    while (now < 1000) {
        now += 10;
        service().motionDriveTick();
    }
    EXPECT_EQ(layer().frames.size(), keysBefore + 24);
    EXPECT_NEAR(angleIn(layer().frames.at(12), arm), 0.0, 1e-3);
    QToolButton* stop = button(panel, "Stop");
    ASSERT_TRUE(stop);
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_FALSE(service().isMotionRecording());
    EXPECT_EQ(Undo::instance()->undoEntries().size(), undoBefore + 1);
    window->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("motion-record.png")));

    QTest::keyClick(window->viewer(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(layer().frames.size(), keysBefore);
    EXPECT_NEAR(angleIn(layer().frames.begin()->second, arm), storedAngle, 1e-9);

    service().setMotionCameraOn(false);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("take.vxproj"));
    ASSERT_TRUE(hub->projectFiles().saveToFile(hub->layers, false, path, false));
    const int figureId = mapped->figureId;
    hub->resetScene(1920, 1080);
    hub->modified = false;
    ASSERT_TRUE(service().motionBindings.empty());
    ASSERT_TRUE(hub->projectFiles().openProject(path));
    ASSERT_EQ(service().motionBindings.count(figureId), 1u);
    const MotionBinding& reopened = service().motionBindings.at(figureId);
    EXPECT_EQ(reopened.partSegment, mapped->partSegment);
    EXPECT_EQ(reopened.partPad[2], 1);
}

TEST_F(MotionRecordPath, AVoiceTakeBecomesAVoiceClipUndoneWithTheKeys) {
    Director* hub = Director::instance();
    Microphone microphone;
    service().setVoiceInputFactory([&microphone] { return pushedMicrophone(&microphone, true); });
    MotionPanel* panel = readyToRecord();
    ASSERT_TRUE(panel);
    QCheckBox* voice = voiceBox(panel);
    ASSERT_TRUE(voice);
    voice->click();
    ASSERT_TRUE(service().motionRecordVoice());
    hub->playback().playhead = 3;
    const QStringList takesBefore = voiceTakesOnDisk();
    const std::size_t clipsBefore = hub->soundClips.clips.size();
    const std::size_t undoBefore = Undo::instance()->undoEntries().size();

    QTest::mouseClick(button(panel, "Record"), Qt::LeftButton);
    ASSERT_TRUE(service().isMotionRecording());
    ASSERT_TRUE(service().isVoiceTakeRunning());
    ASSERT_TRUE(microphone.sink);
    QStringList take = voiceTakesOnDisk();
    for (const QString& old : takesBefore)
        take.removeAll(old);
    ASSERT_EQ(take.size(), 1) << "the take is written to one private temporary file";
    EXPECT_FALSE(voice->isEnabled()) << "the option is fixed while a take runs";
    const QByteArray tenMilliseconds(80 * 2, '\x11');
    while (now < 1000) {
        now += 10;
        microphone.push(tenMilliseconds);
        service().motionDriveTick();
        // Another copy of the program starting meanwhile clears the cache.
        if (now == 500)
            hub->clearCacheFolder();
    }
    QTest::mouseClick(button(panel, "Stop"), Qt::LeftButton);
    EXPECT_FALSE(service().isMotionRecording());
    EXPECT_FALSE(service().isVoiceTakeRunning());

    ASSERT_EQ(hub->soundClips.clips.size(), clipsBefore + 1);
    const SoundClip& clip = hub->soundClips.clips.back();
    EXPECT_EQ(clip.displayName, QStringLiteral("Voice"));
    EXPECT_EQ(clip.startFrame, 3) << "the voice starts with the recording";
    EXPECT_EQ(clip.volume, 85);
    ASSERT_TRUE(clip.soundFile.startsWith(QLatin1String("zelk-asset:")));
    const auto asset = hub->soundAssets.find(clip.soundFile.mid(11));
    ASSERT_NE(asset, hub->soundAssets.end()) << "the take is kept inside the project";
    EXPECT_EQ(asset->second.size(), 44 + 100 * 80 * 2) << "a second of samples after the header";
    EXPECT_FALSE(QFile::exists(QDir(runCacheFolder()).filePath(take.front())))
        << "the temporary take is gone";
    EXPECT_EQ(Undo::instance()->undoEntries().size(), undoBefore + 1);

    QTest::keyClick(window->viewer(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(hub->soundClips.clips.size(), clipsBefore) << "one undo takes the voice too";
}

// Closing the window mid-take ends the take as Stop does, before the save
// question: its keys and its voice are the scene's, and the take's
// temporary file goes with this run's cache folder once the window has.
TEST_F(MotionRecordPath, ClosingTheWindowMidTakeKeepsTheTakeBeforeTheSaveQuestion) {
    Director* hub = Director::instance();
    Microphone microphone;
    MotionPanel* panel = readyToRecordVoice(microphone, true);
    ASSERT_TRUE(panel);
    const std::size_t keysBefore = layer().frames.size();
    const std::size_t clipsBefore = hub->soundClips.clips.size();
    QTest::mouseClick(button(panel, "Record"), Qt::LeftButton);
    ASSERT_TRUE(service().isVoiceTakeRunning());
    const QString cache = runCacheFolder();
    const QByteArray tenMilliseconds(80 * 2, '\x11');
    while (now < 500) {
        now += 10;
        microphone.push(tenMilliseconds);
        service().motionDriveTick();
    }
    // Saved just before the take.
    hub->modified = false;
    prompts.clear();
    promptChoice = ProjectPromptAnswer::Discard;

    ASSERT_TRUE(window->close());
    EXPECT_FALSE(service().isMotionRecording());
    EXPECT_FALSE(service().isVoiceTakeRunning());
    EXPECT_EQ(layer().frames.size(), keysBefore + 12);
    EXPECT_EQ(hub->soundClips.clips.size(), clipsBefore + 1) << "the voice is the scene's";
    EXPECT_EQ(prompts.size(), 1) << "the take is asked about";
    window.reset();
    EXPECT_FALSE(QFileInfo::exists(cache));
}

TEST_F(MotionRecordPath, WithoutAMicrophoneTheTakeRecordsKeysAndSaysSo) {
    Director* hub = Director::instance();
    Microphone microphone;
    MotionPanel* panel = readyToRecordVoice(microphone, false);
    ASSERT_TRUE(panel);
    const std::size_t keysBefore = layer().frames.size();
    const std::size_t clipsBefore = hub->soundClips.clips.size();
    QSignalSpy status(hub, &Director::transientStatusMessage);

    QTest::mouseClick(button(panel, "Record"), Qt::LeftButton);
    ASSERT_TRUE(service().isMotionRecording()) << "no microphone does not hold the take up";
    EXPECT_FALSE(service().isVoiceTakeRunning());
    const QString said = QStringLiteral("No microphone was found: the take records without voice.");
    ASSERT_FALSE(status.isEmpty());
    EXPECT_EQ(status.front().front().toString(), said);
    while (now < 500) {
        now += 10;
        service().motionDriveTick();
    }
    QTest::mouseClick(button(panel, "Stop"), Qt::LeftButton);
    EXPECT_EQ(layer().frames.size(), keysBefore + 12);
    EXPECT_EQ(hub->soundClips.clips.size(), clipsBefore);
}

// The scene's soundtrack plays as the take's clock: keys follow what the
// output device has played, not the wall clock, up to the soundtrack's last
// frame; once it has played out the wall clock runs the rest of the take.
TEST_F(MotionRecordPath, ATakeInTimeWithTheSceneAudioPlacesKeysByTheAudioClock) {
    Director* hub = Director::instance();
    auto device = std::make_unique<SteppedSoundOutput>();
    SteppedSoundOutput* output = device.get();
    hub->sound().setSoundOutput(std::move(device));
    MotionPanel* panel = readyToRecord();
    ASSERT_TRUE(panel);
    // A scene of one second at 24 fps with a second of sound from frame 0.
    Layer& scene = hub->layers[std::size_t(hub->currentLayer)];
    scene.frames[23] = scene.frames.at(0);
    const QTemporaryDir folder;
    const QString wav = folder.filePath(QStringLiteral("beat.wav"));
    ASSERT_TRUE(TSoundTrackWriterWav(wav).save(
        *makeSoundTrack16(22050, 1, std::vector<qint16>(22050, 6000))));
    hub->playback().playhead = 0;
    ASSERT_TRUE(hub->sound().setSound(wav));
    service().setMotionStopFrame(60);

    QTest::mouseClick(button(panel, "Record"), Qt::LeftButton);
    ASSERT_TRUE(service().isMotionRecording());
    ASSERT_TRUE(service().isRecordingWithSceneAudio());
    ASSERT_TRUE(output->started);
    EXPECT_EQ(output->firstSample, 0);
    EXPECT_EQ(output->lastSample, output->rate) << "from the playhead to the soundtrack's end";
    EXPECT_DOUBLE_EQ(output->volume, 1.0);

    // The sound comes out at half the pace of the wall clock: half a second
    // heard is frame 12, whatever the wall clock says.
    while (output->playedUs < 500000) {
        now += 10;
        output->playedUs += 5000;
        service().motionDriveTick();
    }
    EXPECT_EQ(hub->playback().playhead, 13);
    EXPECT_TRUE(layer().frames.count(12));
    EXPECT_FALSE(layer().frames.count(13));

    // The soundtrack's last frame is the last one it times.
    while (output->playedUs < 990000) {
        now += 10;
        output->playedUs += 10000;
        service().motionDriveTick();
    }
    EXPECT_EQ(hub->playback().playhead, 24);
    EXPECT_TRUE(service().isRecordingWithSceneAudio());

    // Played out: the wall clock takes over from the take's start.
    output->playedUs = 1000000;
    now = 1500;
    service().motionDriveTick();
    EXPECT_FALSE(service().isRecordingWithSceneAudio());
    EXPECT_EQ(hub->playback().playhead, 37) << "1.5 s on the wall clock is frame 36";
    while (service().isMotionRecording() && now < 5000) {
        now += 10;
        service().motionDriveTick();
    }
    EXPECT_FALSE(service().isMotionRecording()) << "the stop frame ends the take";
    EXPECT_TRUE(layer().frames.count(59));
    EXPECT_FALSE(layer().frames.count(60));

    // With the window's sound switched off the wall clock runs the take alone.
    window->setSoundOn(false);
    hub->playback().playhead = 0;
    const int playsBefore = output->plays;
    service().setMotionStopFrame(0);
    QTest::mouseClick(button(panel, "Record"), Qt::LeftButton);
    ASSERT_TRUE(service().isMotionRecording());
    EXPECT_FALSE(service().isRecordingWithSceneAudio());
    EXPECT_EQ(output->plays, playsBefore);
    QTest::mouseClick(button(panel, "Stop"), Qt::LeftButton);
    window->setSoundOn(true);
}

// While a take records, the performer's camera sits in the canvas's top-left
// corner as the performer sees it (mirrored by default), 168 pixels wide at
// the camera's aspect; it leaves with the take.
TEST_F(MotionRecordPath, TheCameraInsetShowsThePerformerWhileATakeRecords) {
    const QColor red(210, 40, 40);
    const QColor blue(40, 60, 210);
    QImage picture(320, 180, QImage::Format_RGB32);
    picture.fill(red);
    QPainter(&picture).fillRect(160, 0, 160, 180, blue);
    webcam->frameOnStart = bgrxFrame(picture);
    action("new_zelk")->trigger();
    MotionPanel* panel = openPanel();
    ASSERT_TRUE(panel);
    QTest::mouseClick(button(panel, "Camera"), Qt::LeftButton);
    ASSERT_TRUE(service().isMotionCameraOn());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !service().shownCameraImage().isNull(); }, 5000));
    Viewer& viewer = *window->viewer();
    const auto inset = [&viewer] {
        paintCanvas(viewer);
        return readCanvas(viewer);
    };
    // Inside the inset's left and right thirds, and just below its frame.
    const QPoint left(40, 50), right(150, 50), below(40, 12 + 168 * 180 / 320 + 6);
    EXPECT_FALSE(colourNear(inset().pixel(left), blue, 30)) << "no inset before the take";

    QTest::mouseClick(button(panel, "Record"), Qt::LeftButton);
    ASSERT_TRUE(service().isMotionRecording());
    now += 10;
    service().motionDriveTick();
    const QImage recording = inset();
    EXPECT_TRUE(colourNear(recording.pixel(left), blue, 30))
        << QColor(recording.pixel(left)).name().toStdString();
    EXPECT_TRUE(colourNear(recording.pixel(right), red, 30))
        << QColor(recording.pixel(right)).name().toStdString();
    EXPECT_FALSE(colourNear(recording.pixel(below), blue, 30));
    EXPECT_FALSE(colourNear(recording.pixel(below), red, 30));
    QImage shot = window->grab().toImage();
    QPainter(&shot).drawImage(QRect(viewer.mapTo(window.get(), QPoint()), viewer.size()),
                              recording);
    shot.save(QDir(pictureFolder()).filePath(QStringLiteral("motion-camera-inset.png")));

    QTest::mouseClick(button(panel, "Stop"), Qt::LeftButton);
    ASSERT_FALSE(service().isMotionRecording());
    EXPECT_FALSE(colourNear(inset().pixel(left), blue, 30)) << "the inset leaves with the take";
}

// A take writes keys as every other edit does: a locked layer refuses it,
// also when the layer is locked while the countdown runs.
TEST_F(MotionRecordPath, ALockedLayerRefusesTheTake) {
    Director* hub = Director::instance();
    MotionPanel* panel = readyToRecord();
    ASSERT_TRUE(panel);
    const std::map<int, Frame> before = layer().frames;
    const std::size_t undoBefore = Undo::instance()->undoEntries().size();
    for (const bool countdown : {false, true}) {
        SCOPED_TRACE(countdown ? "locked during the countdown" : "locked before");
        Layer& target = hub->layers[std::size_t(hub->currentLayer)];
        service().motionOptions.countdown = countdown;
        target.locked = !countdown;
        QSignalSpy status(hub, &Director::transientStatusMessage);
        QTest::mouseClick(button(panel, "Record"), Qt::LeftButton);
        EXPECT_EQ(service().isMotionCountdownRunning(), countdown);
        target.locked = true;
        for (const qint64 end = now + 3500; now < end;) {
            now += 10;
            service().motionDriveTick();
        }
        EXPECT_FALSE(service().isMotionRecording());
        EXPECT_FALSE(service().isMotionCountdownRunning());
        ASSERT_EQ(status.count(), 1);
        EXPECT_EQ(status.at(0).at(0).toString(), QStringLiteral("This layer is locked."));
        EXPECT_EQ(layer().frames.size(), before.size());
        EXPECT_EQ(Undo::instance()->undoEntries().size(), undoBefore);
        target.locked = false;
    }
}

// Ctrl+Z during a take brings back a layer deleted below the take's: the
// take goes on writing its own layer, and undoing it takes back its keys
// only, whatever place the layer now has.
TEST_F(MotionRecordPath, AnUndoThatBringsBackALayerDuringATakeLeavesEveryLayerItsKeys) {
    Director* hub = Director::instance();
    hub->layerCommands().addContentLayer();
    ASSERT_EQ(hub->currentLayer, 1);
    MotionPanel* panel = readyToRecord();
    ASSERT_TRUE(panel);
    Layer& below = hub->layers[0];
    below.frames[5] = below.frames.at(0);
    below.frames[20] = below.frames.at(0);
    below.name = QStringLiteral("Below");
    const std::map<int, Frame> belowKeys = below.frames;
    const std::map<int, Frame> takeKeysBefore = layer().frames;
    const std::vector<int> picked = hub->selection().selectedFigureIds;
    hub->layerCommands().deleteContentLayer(0);
    ASSERT_EQ(hub->layers.size(), 1u);
    hub->selection().selectedFigureIds = picked;

    QTest::mouseClick(button(panel, "Record"), Qt::LeftButton);
    ASSERT_TRUE(service().isMotionRecording());
    runClock(300);
    QTest::keyClick(window->viewer(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(hub->layers.size(), 2u) << "the deleted layer is back";
    ASSERT_EQ(hub->layers[0].name, QStringLiteral("Below"));
    runClock(300);
    QTest::mouseClick(button(panel, "Stop"), Qt::LeftButton);
    ASSERT_FALSE(service().isMotionRecording());
    EXPECT_EQ(hub->layers[0].frames.size(), belowKeys.size()) << "nothing written below";
    EXPECT_GT(hub->layers[1].frames.size(), takeKeysBefore.size() + 10)
        << "the whole take is on its own layer";

    QTest::keyClick(window->viewer(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(hub->layers.size(), 2u);
    const auto keysOf = [](const std::map<int, Frame>& keys) {
        std::vector<int> numbers;
        for (const auto& [number, frame] : keys)
            numbers.push_back(number);
        return numbers;
    };
    EXPECT_EQ(keysOf(hub->layers[0].frames), keysOf(belowKeys));
    EXPECT_EQ(keysOf(hub->layers[1].frames), keysOf(takeKeysBefore));
    EXPECT_TRUE(sameContent(hub->layers[1].frames.at(0), takeKeysBefore.at(0)));
}

// Ctrl+Z during a take, with a move of the figure the last step on the
// take's layer: the take ends first and is what the undo takes away, so the
// move stays and is the next step; redo brings back both.
TEST_F(MotionRecordPath, AnUndoOnTheTakesLayerEndsTheTakeFirst) {
    Director* hub = Director::instance();
    hub->fps = 24;
    action("new_zelk")->trigger();
    const int figureId = hub->selection().selectedFigureIds.front();
    const auto location = [&] { return layer().frames.at(0).findFigure(figureId)->location; };
    const QPointF start = location();
    dragCanvasThrough(*window->viewer(), {start, start + QPointF(40, 0), start + QPointF(80, 0)});
    const QPointF moved = location();
    ASSERT_GT(moved.x(), start.x() + 40) << "the move tool carried the figure";
    MotionPanel* panel = openPanel();
    ASSERT_TRUE(panel);
    service().bindingEditor().setMotionPartPad(2, 1);
    QTest::mouseClick(button(panel, "Follow"), Qt::LeftButton);
    const std::size_t keysBefore = layer().frames.size();
    const std::size_t undoBefore = Undo::instance()->undoEntries().size();

    QTest::mouseClick(button(panel, "Record"), Qt::LeftButton);
    ASSERT_TRUE(service().isMotionRecording());
    runClock(300);
    const std::size_t keysTaken = layer().frames.size();
    ASSERT_GT(keysTaken, keysBefore + 4);
    QTest::keyClick(window->viewer(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(service().isMotionRecording());
    EXPECT_EQ(layer().frames.size(), keysBefore) << "the take is undone";
    EXPECT_EQ(location(), moved) << "the move stays";
    EXPECT_EQ(Undo::instance()->undoEntries().size(), undoBefore);
    runClock(300);
    EXPECT_EQ(layer().frames.size(), keysBefore) << "nothing more is written";

    QTest::keyClick(window->viewer(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(location(), start) << "the move is the next step";
    QTest::keyClick(window->viewer(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(location(), moved);
    QTest::keyClick(window->viewer(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(layer().frames.size(), keysTaken);
    EXPECT_EQ(location(), moved);
}

// A key that edits the take's layer during the take (the arrow nudging the
// figure) ends the take first: Ctrl+Z then takes back the nudge alone, the
// next Ctrl+Z the take, and redo brings back both.
TEST_F(MotionRecordPath, AnEditOfTheTakesLayerDuringTheTakeIsAStepOfItsOwn) {
    MotionPanel* panel = readyToRecord();
    ASSERT_TRUE(panel);
    const std::size_t keysBefore = layer().frames.size();
    const std::size_t undoBefore = Undo::instance()->undoEntries().size();
    QTest::mouseClick(button(panel, "Record"), Qt::LeftButton);
    ASSERT_TRUE(service().isMotionRecording());
    runClock(300);
    ASSERT_GT(layer().frames.size(), keysBefore + 4);
    const auto sameKeys = [](const std::map<int, Frame>& a, const std::map<int, Frame>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
            return x.first == y.first && sameContent(x.second, y.second);
        });
    };
    ASSERT_TRUE(focusAndWait(window->viewer()));
    const std::map<int, Frame> taken = layer().frames;
    QTest::keyClick(window->viewer(), Qt::Key_Right);
    EXPECT_FALSE(service().isMotionRecording()) << "the nudge ended the take";
    const std::map<int, Frame> nudged = layer().frames;
    ASSERT_FALSE(sameKeys(nudged, taken)) << "the arrow nudged the figure";
    runClock(300);
    EXPECT_TRUE(sameKeys(layer().frames, nudged)) << "nothing more is written";
    EXPECT_EQ(Undo::instance()->undoEntries().size(), undoBefore + 2);

    QTest::keyClick(window->viewer(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(sameKeys(layer().frames, taken)) << "the nudge alone is undone";
    QTest::keyClick(window->viewer(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(layer().frames.size(), keysBefore);
    QTest::keyClick(window->viewer(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(sameKeys(layer().frames, taken));
    QTest::keyClick(window->viewer(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(sameKeys(layer().frames, nudged));
}

// The lock of the layer panel, clicked during a take, ends the take's
// writing there: the keys written before it stay, as one undo step.
TEST_F(MotionRecordPath, LockingTheLayerDuringATakeEndsItsWriting) {
    Director* hub = Director::instance();
    ASSERT_TRUE(window->setAdvancedTimeline(true, true));
    MotionPanel* panel = readyToRecord();
    ASSERT_TRUE(panel);
    ATLayerPanel* layers = window->timeline()->advancedTimeline()->layerPanel();
    QCoreApplication::processEvents();
    ASSERT_TRUE(layers->isVisible());
    const std::size_t keysBefore = layer().frames.size();
    const std::size_t undoBefore = Undo::instance()->undoEntries().size();
    QTest::mouseClick(button(panel, "Record"), Qt::LeftButton);
    ASSERT_TRUE(service().isMotionRecording());
    runClock(300);
    const std::size_t keysAtLock = layer().frames.size();
    ASSERT_GT(keysAtLock, keysBefore + 4);
    QSignalSpy status(hub, &Director::transientStatusMessage);
    // The one layer's row is the panel's top row; its lock sits near the right.
    QTest::mouseClick(layers, Qt::LeftButton, Qt::NoModifier,
                      QPoint(layers->width() - 37, timelineRowHeight / 2));
    ASSERT_TRUE(layer().locked);
    runClock(700);
    EXPECT_FALSE(service().isMotionRecording());
    EXPECT_EQ(layer().frames.size(), keysAtLock) << "nothing written onto the locked layer";
    ASSERT_GE(status.count(), 1);
    EXPECT_EQ(status.back().at(0).toString(), QStringLiteral("This layer is locked."));
    EXPECT_EQ(Undo::instance()->undoEntries().size(), undoBefore + 1);
    QTest::keyClick(window->viewer(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(layer().frames.size(), keysBefore);
    hub->layers[std::size_t(hub->currentLayer)].locked = false;
}

// New and Open leave nothing of the last scene's performance running: the
// camera, Follow, a countdown, picking, the tracker and the drive's timer.
TEST_F(MotionRecordPath, NewAndOpenStopTheWholePerformance) {
    Director* hub = Director::instance();
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("quiet.vxproj"));
    ASSERT_TRUE(hub->projectFiles().saveToFile(hub->layers, false, path, false));
    setModalDialogAnswerer([](QDialog&) { return int(QDialog::Accepted); });
    MotionPanel* panel = readyToRecord();
    ASSERT_TRUE(panel);
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "new");
        if (open) {
            action("new_zelk")->trigger();
            service().bindingEditor().setMotionPartPad(2, 1);
            QTest::mouseClick(button(panel, "Follow"), Qt::LeftButton);
        }
        QToolButton* camera = button(panel, "Camera");
        ASSERT_TRUE(camera);
        QTest::mouseClick(camera, Qt::LeftButton);
        service().motionOptions.countdown = true;
        QTest::mouseClick(button(panel, "Record"), Qt::LeftButton);
        service().bindingEditor().toggleMotionPartPick(3);
        ASSERT_TRUE(service().isMotionCameraOn() && service().isMotionFollowOn() &&
                    service().isMotionCountdownRunning() && MotionTracker::instance().isActive());
        hub->modified = false;
        if (open)
            ASSERT_TRUE(hub->projectFiles().openProject(path));
        else
            action("new")->trigger();
        EXPECT_FALSE(service().isMotionCameraOn());
        EXPECT_FALSE(service().isMotionFollowOn());
        EXPECT_FALSE(service().isMotionCountdownRunning());
        EXPECT_FALSE(MotionTracker::instance().isActive());
        EXPECT_FALSE(service().liveMotionPose().active);
        EXPECT_EQ(service().bindingEditor().motionPickPart(), -1);
        EXPECT_FALSE(StopMotion::instance()->webcam().isOpen()) << "the camera is let go";
        QSignalSpy ticks(&service(), &MotionService::liveMotionTicked);
        QTest::qWait(100);
        EXPECT_EQ(ticks.count(), 0) << "the drive's timer stopped";
        service().motionOptions.countdown = false;
    }
    setModalDialogAnswerer(nullptr);
}

// A take over lip-synced keys: the mouth drawings the lip sync chose still
// show on every frame of the take.
TEST_F(MotionRecordPath, ATakeOverLipSyncKeepsTheMouthDrawings) {
    Director* hub = Director::instance();
    MotionPanel* panel = readyToRecord();
    ASSERT_TRUE(panel);
    const int layerIndex = hub->currentLayer;
    Layer& scene = hub->layers[std::size_t(layerIndex)];
    const std::optional<MotionBinding> mapped = service().selectedMotionBinding();
    ASSERT_TRUE(mapped);
    // A segment the stick does not drive shows a mouth of six drawings.
    ImageGroup mouth;
    mouth.groupId = 77;
    for (int i = 0; i < 6; ++i) {
        Image image;
        image.id = 700 + i;
        QPixmap picture(40, 20);
        picture.fill(QColor(40 * i, 0, 0));
        image.setFromPixmap(picture);
        image.pixmap = picture;
        hub->images.push_back(image);
        mouth.imageIds.push_back(image.id);
    }
    hub->imageGroups.push_back(mouth);
    Figure& stick = scene.frames.at(0).figures.back();
    int mouthId = -1;
    for (Segment& segment : stick.segments)
        if (segment.type == Segment::Line && segment.id != mapped->partSegment[2])
            mouthId = segment.id;
    ASSERT_GE(mouthId, 0);
    stick.segments[std::size_t(stick.segmentIndex(mouthId))].imageGroupId = 77;
    hub->buildFigure(scene.frames.at(0), layerIndex, stick.id);
    // A second's scene, as long as its sound.
    scene.frames[23] = scene.frames.at(0);
    const int stickId = stick.id;

    const QTemporaryDir folder;
    const QString wav = folder.filePath(QStringLiteral("line.wav"));
    ASSERT_TRUE(TSoundTrackWriterWav(wav).save(
        *makeSoundTrack16(22050, 1, std::vector<qint16>(22050, 3000))));
    hub->playback().playhead = 0;
    ASSERT_TRUE(hub->sound().setSound(wav));
    hub->selection().selectedSegment = mouthId;
    ClipSelectionContext context;
    hub->selection().resolveSelectionContext(context);
    ASSERT_TRUE(context.valid);
    const QList<MouthCue> cues{{1, QStringLiteral("rest")},
                               {5, QStringLiteral("ai")},
                               {11, QStringLiteral("o")},
                               {17, QStringLiteral("e")},
                               {23, QStringLiteral("rest")}};
    const QHash<QString, int> shapes{{QStringLiteral("rest"), 0},
                                     {QStringLiteral("ai"), 2},
                                     {QStringLiteral("o"), 4},
                                     {QStringLiteral("e"), 5}};
    QString error;
    ASSERT_TRUE(hub->lipSync().applyLipSyncToShapes(
        context, cues, &shapes, hub->soundClips.clips.front().id, 0, &error, nullptr))
        << error.toStdString();
    const auto drawingAt = [&](int frame) {
        const int key = hub->frames().findKeyForFrame(frame, layerIndex, false).key;
        return resolveImageIndexAt(*hub, key, frame - key, layerIndex, stickId, mouthId);
    };
    std::vector<int> lipSynced;
    for (int frame = 0; frame < 24; ++frame)
        lipSynced.push_back(drawingAt(frame));
    ASSERT_NE(std::count(lipSynced.begin(), lipSynced.end(), 4), 0) << "the \"o\" drawing shows";

    hub->playback().playhead = 0;
    QTest::mouseClick(button(panel, "Record"), Qt::LeftButton);
    ASSERT_TRUE(service().isMotionRecording());
    while (now < 1000) {
        now += 10;
        service().motionDriveTick();
    }
    QTest::mouseClick(button(panel, "Stop"), Qt::LeftButton);
    std::vector<int> performed;
    for (int frame = 0; frame < 24; ++frame)
        performed.push_back(drawingAt(frame));
    EXPECT_EQ(performed, lipSynced);
}

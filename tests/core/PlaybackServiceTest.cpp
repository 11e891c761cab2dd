/*
 * Runs playback in the test's own thread and checks which frames it shows. togglePlay turns a
 * nested event loop and returns when playback has ended, so a test that wants to act in the middle
 * queues a timer first and reads the results after the call. A recorder in the place of the
 * advanced timeline collects the playhead. The sound tests put a main window, a fake output and a
 * soundtrack on top of the timer fixture, and their playback follows the sound or falls back to
 * the clock.
 */
#include "HubTestSupport.h"

#include "FakeSoundOutput.h"
#include "SoundTracks.h"
#include "TestPaths.h"
#include "app/MainWindow.h"
#include "audio/TSoundOutputDevice.h"
#include "core/SceneNotices.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "project/ProjectFileService.h"
#include "sound/SoundService.h"
#include "stopmotion/StopMotionSession.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Records every frame playback shows: the advanced timeline follows each one.
class FrameRecorder : public AdvancedTimeline {
public:
    void refresh() override {}
    void ensureFrameVisible(int) override {}
    // The playhead is read at the moment of the call, so the list keeps the order in which frames
    // were shown, wraps and repeats included.
    void followPlayhead() override { frames.push_back(Director::instance()->playback().playhead); }

    std::vector<int> frames;
};

// Timer-mode playback at 100 frames per second on a layer with one key per
// frame; without a main window the sound is off.
class PlaybackTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        // 100 frames per second means 10 ms a frame, so five keys play in about 50 ms.
        hub->fps = 100;
    }

    void keys(int count) {
        Layer& layer = hub->layers.front();
        // Clearing first makes the count exact: keys(3) leaves keys 0, 1 and 2 on the layer and
        // nothing after them.
        layer.frames.clear();
        for (int key = 0; key < count; ++key)
            layer.frames[key] = Frame();
    }

    // Frame and key get the same number because keys() puts a key on each frame. A scene with gaps
    // between its keys would need two different values here.
    void placePlayhead(int frame) {
        hub->playback().playhead = frame;
        hub->playback().currentKey = frame;
    }

    // Runs a call on the next turns of the playback loop.
    void during(int afterMs, std::function<void()> call) {
        // Queue this before togglePlay, which does not return until playback is over. With the hub
        // as context object the call is dropped if the hub is destroyed first.
        QTimer::singleShot(afterMs, hub, std::move(call));
    }

    // Stops playback once the recorder shows a frame below the one before
    // it, or after five seconds: a loaded machine may show few frames in a
    // fixed while.
    void stopOnceItWraps() {
        auto* poll = new QTimer(hub);
        // The clock is no QObject and has no parent to free it, so the lambda deletes it on the
        // pass that ends the polling.
        auto* clock = new QElapsedTimer;
        clock->start();
        QObject::connect(poll, &QTimer::timeout, hub, [this, poll, clock] {
            const std::vector<int>& frames = recorder.frames;
            // Finds the first neighbouring pair that goes down: 2, 3, 4, 2 matches at 4 and 2,
            // while a repeat such as 3, 3 does not count as a wrap.
            const bool wrapped = std::adjacent_find(frames.begin(), frames.end(),
                                                    std::greater<int>()) != frames.end();
            if (!wrapped && clock->elapsed() < 5000)
                return;
            // The timer stops before the clock is deleted, or another timeout would read the freed
            // clock. It is deleted later, not here, because this code runs inside its own signal.
            poll->stop();
            poll->deleteLater();
            delete clock;
            hub->playback().togglePlay();
        });
        poll->start(10);
    }

    FrameRecorder recorder;
};

// Starting on key 4 of 0 to 4 would leave nothing more to play, so the run begins at 0. The third
// value of a report says whether playback is on: true in the first one, false in the last, which
// also carries a rate of zero.
TEST_F(PlaybackTest, PlayheadOnTheLastFrameStartsFromFrameZero) {
    keys(5);
    placePlayhead(4);
    QSignalSpy reports(hub, &Director::playbackFpsUpdated);
    hub->playback().togglePlay();

    EXPECT_EQ(recorder.frames, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(hub->playback().playing);
    EXPECT_FALSE(hub->playback().inPlayLoop);
    EXPECT_EQ(StopMotionSession::instance()->liveViewPauseDepth(), 0);
    EXPECT_EQ(hub->playback().playhead, 4) << "back on the key it started from";
    ASSERT_GE(reports.count(), 2);
    EXPECT_TRUE(reports.first().at(2).toBool());
    EXPECT_FALSE(reports.last().at(2).toBool());
    EXPECT_EQ(reports.last().at(0).toDouble(), 0.0);
}

TEST_F(PlaybackTest, PlaysFromThePlayheadToTheEnd) {
    keys(6);
    placePlayhead(2);
    hub->playback().togglePlay();
    EXPECT_EQ(recorder.frames, (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(hub->playback().playhead, 2);
}

// shortPlay shows the playhead's frame and up to ten before it. From 4 the start is held at 0;
// from 15 it is 15 - 10 = 5, which makes eleven frames.
TEST_F(PlaybackTest, PlayLastTenEndsAtThePlayhead) {
    keys(20);
    placePlayhead(4);
    hub->playback().shortPlay();
    EXPECT_EQ(recorder.frames, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(hub->playback().playLimit, 0);

    recorder.frames.clear();
    placePlayhead(15);
    hub->playback().shortPlay();
    EXPECT_EQ(recorder.frames, (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
}

// Looping is switched on, yet the run ends after frame 5: without sound, the range is shown once.
// The playhead at 7 lies outside the range, so playback starts at the range's first frame.
TEST_F(PlaybackTest, TimerModeStopsAtTheEndOfAPlayRange) {
    keys(10);
    hub->playback().loopPlayback = true;
    hub->playback().setPlayRange(2, 5);
    placePlayhead(7);
    hub->playback().togglePlay();
    EXPECT_EQ(recorder.frames, (std::vector<int>{2, 3, 4, 5}));
}

TEST_F(PlaybackTest, PlayRangeIsClampedToTheKeys) {
    Layer& layer = hub->layers.front();
    setKeys(layer, {0, 3, 6});
    // With keys at 0, 3 and 6 the start lands on the second key, at frame 3, and the end of 40 is
    // held at the last one, at frame 6. Frames 4 and 5, which have no key, are shown as well.
    hub->playback().setPlayRange(1, 40);
    hub->playback().togglePlay();
    EXPECT_EQ(recorder.frames, (std::vector<int>{3, 4, 5, 6}));
}

// The second togglePlay runs inside the loop of the first, so two calls are on the stack. Both
// send a stop report; a third one would mean that the clean-up ran twice.
TEST_F(PlaybackTest, ToggleInsideTheLoopEndsItWithOneCleanUp) {
    keys(3);
    hub->playback().loopPlayback = true;
    QSignalSpy reports(hub, &Director::playbackFpsUpdated);
    // 200 ms leave room for about 20 frames, well above the five needed to see the three keys
    // start over.
    during(200, [this] { hub->playback().togglePlay(); });
    hub->playback().togglePlay();

    ASSERT_GT(recorder.frames.size(), 4u);
    EXPECT_EQ(std::vector<int>(recorder.frames.begin(), recorder.frames.begin() + 5),
              (std::vector<int>{0, 1, 2, 0, 1}))
        << "loops over the whole scene";
    EXPECT_FALSE(hub->playback().playing);
    EXPECT_FALSE(hub->playback().inPlayLoop);
    EXPECT_EQ(StopMotionSession::instance()->liveViewPauseDepth(), 0);
    int stops = 0;
    for (const QList<QVariant>& report : reports)
        stops += report.at(2).toBool() ? 0 : 1;
    EXPECT_EQ(stops, 2) << "the inner toggle and the one clean-up";

    // Stopped by the user: the selection moves to the key after the one shown last.
    const int last = recorder.frames.back();
    // With three keys, stopping on 0 selects 1 and stopping on 1 selects 2. After 2 there is no
    // next key, so the one before it, 1, is selected.
    const int expected = last + 1 < 3 ? last + 1 : last - 1;
    EXPECT_EQ(hub->selection().selectedFrames, (std::vector<int>{expected}));
    EXPECT_EQ(hub->playback().playhead, expected);
}

TEST_F(PlaybackTest, SaveDuringPlaybackStopsItAndSavesOnceAfterTheLoop) {
    keys(3);
    hub->playback().loopPlayback = true;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("scene.vxproj"));
    hub->projectFiles().projectPath = path;
    // Starts as true, so the test also fails if the timed call never runs.
    bool existedDuring = true;
    during(20, [&] {
        EXPECT_FALSE(hub->projectFiles().save()) << "only remembered";
        existedDuring = QFileInfo::exists(path);
    });
    hub->playback().togglePlay();
    EXPECT_FALSE(existedDuring);
    EXPECT_TRUE(QFileInfo(path).isFile()) << "saved after playback";
    EXPECT_FALSE(hub->playback().playing);
    EXPECT_FALSE(hub->projectFiles().pendingSave);
}

TEST_F(PlaybackTest, StopSlotEndsTheLoop) {
    keys(50);
    // 50 keys take half a second, so a stop after 30 ms has to leave the recording short.
    during(30, [this] { hub->playback().stopPlaying(); });
    hub->playback().togglePlay();
    EXPECT_LT(recorder.frames.size(), 50u);
    EXPECT_FALSE(hub->playback().playing);
    EXPECT_FALSE(hub->playback().inPlayLoop);
}

TEST_F(PlaybackTest, CanvasFlagsAreRestoredAfterPlayback) {
    keys(4);
    CallLog log;
    FakeViewer viewer(log);
    viewer.frameRenderer.translucentFigures = true;
    hub->viewer = &viewer;
    // Both begin with the value the checks refuse, so a callback that is not delivered cannot pass
    // unnoticed.
    bool dimmedDuring = true;
    bool previewDuring = false;
    during(10, [&] {
        dimmedDuring = viewer.frameRenderer.translucentFigures;
        previewDuring = viewer.frameView.cameraPreviewShown;
    });
    hub->playback().togglePlay();
    EXPECT_FALSE(dimmedDuring);
    EXPECT_TRUE(previewDuring);
    EXPECT_TRUE(viewer.frameRenderer.translucentFigures);
    EXPECT_FALSE(viewer.frameView.cameraPreviewShown);
    // The viewer is a local and dies before TearDown runs, so the hub must let go of it here.
    hub->viewer = nullptr;
}

TEST_F(PlaybackTest, SceneWithoutFramesDoesNotStayPlaying) {
    hub->layers.front().frames.clear();
    QSignalSpy reports(hub, &Director::playbackFpsUpdated);
    QTemporaryDir folder;
    hub->projectFiles().projectPath = folder.filePath(QStringLiteral("scene.vxproj"));
    hub->playback().togglePlay();
    EXPECT_FALSE(hub->playback().playing);
    ASSERT_EQ(reports.count(), 2);
    EXPECT_TRUE(reports.at(0).at(2).toBool());
    EXPECT_FALSE(reports.at(1).at(2).toBool());
    EXPECT_TRUE(hub->projectFiles().save()) << "saving is not held back afterwards";
}

// A refused start still clears the limit of 10, so it cannot shorten a later run, and it sends no
// report, since nothing began.
TEST_F(PlaybackTest, CanvasDragKeepsPlaybackFromStarting) {
    keys(4);
    hub->canvasInput().canvasDragActive = true;
    hub->playback().playLimit = 10;
    QSignalSpy reports(hub, &Director::playbackFpsUpdated);
    hub->playback().togglePlay();
    EXPECT_FALSE(hub->playback().playing);
    EXPECT_EQ(hub->playback().playLimit, 0);
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_TRUE(recorder.frames.empty());
}

// Sound-synchronised playback needs the main window's sound switch.
class SoundPlaybackTest : public PlaybackTest {
protected:
    void SetUp() override {
        PlaybackTest::SetUp();
        window = std::make_unique<MainWindow>();
        // Replaces the timer fixture's 100: at 50 frames per second a frame lasts 20 ms, or 882
        // samples at 44100 a second.
        hub->fps = 50;
        auto output = std::make_unique<FakeSoundOutput>();
        // The hub takes over the output; this plain pointer stays for the checks and is good until
        // another output is set.
        sound = output.get();
        hub->sound().setSoundOutput(std::move(output));
        // One clip of ten seconds from frame 0 gives the scene a soundtrack.
        SoundKey tone;
        tone.soundFile = QStringLiteral("tone.wav");
        // The track goes straight into the cache under the clip's file name, so no tone.wav has to
        // exist. 500 frames at 50 a second give the ten seconds.
        hub->sound().cacheSoundTrack(tone.soundFile, silentFrames(500, 50));
        hub->soundClips.addClip(0, tone);
        tellSoundClipsChanged();
    }

    void TearDown() override {
        hub->soundClips.clear();
        hub->sound().reloadSoundTracks();
        hub->sound().sceneSoundtrack.reset();
        window.reset();
        PlaybackTest::TearDown();
    }

    std::unique_ptr<MainWindow> window;
    FakeSoundOutput* sound = nullptr;
};

TEST_F(SoundPlaybackTest, LoopsWithinThePlayRange) {
    keys(10);
    hub->playback().loopPlayback = true;
    hub->playback().setPlayRange(2, 4);
    stopOnceItWraps();
    hub->playback().togglePlay();

    EXPECT_TRUE(sound->loop);
    EXPECT_EQ(sound->rate, 44100);
    // With 882 samples a frame, frame 2 starts at 2 × 882 = 1764. Frame 4 ends where frame 5 would
    // start, at 5 × 882 = 4410.
    EXPECT_EQ(sound->firstSample, 1764) << "frame 2 at 50 frames per second";
    EXPECT_EQ(sound->lastSample, 4410) << "the end of frame 4";
    ASSERT_FALSE(recorder.frames.empty());
    EXPECT_EQ(recorder.frames.front(), 2);
    // Which frames appear depends on how the machine keeps up with the sound, so the test checks
    // the bounds and one step down instead of an exact list.
    bool wrapped = false;
    for (std::size_t i = 0; i < recorder.frames.size(); ++i) {
        EXPECT_GE(recorder.frames[i], 2);
        EXPECT_LE(recorder.frames[i], 4);
        if (i > 0 && recorder.frames[i] < recorder.frames[i - 1])
            wrapped = true;
    }
    EXPECT_TRUE(wrapped) << "sound-synchronised playback loops inside the range";
    EXPECT_FALSE(hub->playback().playing);
}

TEST_F(SoundPlaybackTest, PlayLastDoesNotLoop) {
    keys(10);
    hub->playback().loopPlayback = true;
    placePlayhead(4);
    hub->playback().shortPlay();

    EXPECT_FALSE(sound->loop);
    ASSERT_FALSE(recorder.frames.empty());
    EXPECT_EQ(recorder.frames.front(), 0);
    EXPECT_EQ(recorder.frames.back(), 4) << "ends on the last frame of the range";
    for (const int frame : recorder.frames)
        EXPECT_LE(frame, 4);
    EXPECT_EQ(hub->playback().playhead, 4);
}

// The output is asked once and declines, and the frames then follow the clock. The second run is
// there to show that the message is not repeated.
TEST_F(SoundPlaybackTest, WithoutAnAudioDeviceTheClockTimesPlayback) {
    keys(5);
    sound->available = false;
    QSignalSpy status(hub, &Director::transientStatusMessage);
    hub->playback().togglePlay();
    EXPECT_EQ(sound->plays, 1);
    EXPECT_EQ(recorder.frames, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(hub->playback().playing);
    hub->playback().togglePlay();
    ASSERT_EQ(status.count(), 1) << "said once for the device";
    EXPECT_EQ(status.front().front().toString(),
              QStringLiteral("No sound output is available; sound stays silent."));
}

TEST_F(SoundPlaybackTest, TheRealOutputPlaysOrFallsBack) {
    keys(5);
    // The hub drops the fake here, so `sound` must not be read any more. Whether a device exists
    // depends on the machine; the run has to end on frame 4 in both cases.
    hub->sound().setSoundOutput(nullptr);
    hub->playback().togglePlay();
    ASSERT_FALSE(recorder.frames.empty());
    EXPECT_EQ(recorder.frames.back(), 4);
    EXPECT_FALSE(hub->playback().playing);
}

TEST_F(SoundPlaybackTest, MutedPlaybackUsesTheClock) {
    keys(4);
    window->setSoundOn(false);
    hub->playback().togglePlay();
    EXPECT_EQ(sound->plays, 0);
    EXPECT_EQ(recorder.frames, (std::vector<int>{0, 1, 2, 3}));
}

// Watches the main window for the close that follows a deferred save.
class CloseWatcher : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close)
            ++closes;
        // False passes the event on to the window, so watching does not alter the close.
        return false;
    }
    int closes = 0;
};

TEST_F(SoundPlaybackTest, CloseAfterASaveDuringPlaybackNeedsTheSaveToSucceed) {
    keys(4);
    QTemporaryDir folder;
    for (const bool saved : {false, true}) {
        CloseWatcher watcher;
        window->installEventFilter(&watcher);
        // A folder that cannot exist: its parent is a file.
        hub->projectFiles().projectPath =
            saved ? folder.filePath(QStringLiteral("scene.vxproj"))
                  : QStringLiteral(VEXLORA_TEST_DATA_DIR "/fuzz/project/bad_tag.vxproj/x.vxproj");
        hub->modified = true;
        int failures = 0;
        hub->projectFiles().setProjectPromptRunner([&](QWidget*, const ProjectPrompt& prompt) {
            failures += prompt.title == QLatin1String("Save Failed") ? 1 : 0;
            return ProjectPromptAnswer();
        });
        // Inside the loop the save is just remembered. It is carried out after the loop, and the
        // window closes if the file was written; a failure gives a prompt and leaves the window
        // open.
        during(10, [this] {
            hub->projectFiles().pendingCloseAfterSave = true;
            hub->projectFiles().save();
        });
        hub->playback().togglePlay();
        QCoreApplication::processEvents();
        EXPECT_EQ(watcher.closes, saved ? 1 : 0) << "saved " << saved;
        EXPECT_EQ(failures, saved ? 0 : 1);
        EXPECT_FALSE(hub->projectFiles().pendingCloseAfterSave);
        window->removeEventFilter(&watcher);
    }
}

} // namespace

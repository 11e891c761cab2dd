// Playing: starting and stopping, the timer and the sound-driven runs, the
// play range they loop, and the frame rate.
#include "core/Director.h"

#include "audio/TSoundOutputDevice.h"
#include "core/CanvasView.h"
#include "core/DirectorWindow.h"
#include "core/MorphServices.h"
#include "core/MotionServices.h"
#include "core/PhysicsServices.h"
#include "core/SceneNotices.h"
#include "core/SceneProjectFiles.h"
#include "core/SoundServices.h"
#include "core/StopMotionServices.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

namespace {

// Limits the rate signal to about ten a second, however fast frames are shown.
constexpr int reportIntervalMs = 100;

} // namespace

// Repeated calls with the same value stop here, so the live view is told only of real changes.
void PlaybackService::setLiveViewHold(bool hold) {
    if (hold == liveViewHeld)
        return;
    liveViewHeld = hold;
    stopMotionServices().pauseLiveView(hold);
}

// Brings selection, sound and views in line with a playhead that has already been moved:
// displayedFrame and the timeline selection are copied from it, so the caller must set it first.
// An unsettled move puts the live view on hold.
void PlaybackService::applyPlayheadFrame(int key, int offset, bool settled, bool stepping) {
    morphServices().commitMorphSessionOffKey(key);

    const Frame* owning = keyAt(m_hub.layers, m_hub.currentLayer, key);
    // The current layer has no frame at this key. The figure and segment selections are cleared,
    // and this branch itself leaves currentKey and displayedFrame untouched.
    if (!owning) {
        m_hub.selection().selectedFigureIds.clear();
        m_hub.selection().selectedSegmentPairs.clear();
        setLiveViewHold(!settled);
        onTweenFrame = false;
        m_hub.refreshPastLayerEnd(settled, stepping);
        m_hub.updateProperties();
        return;
    }

    const int stepAmount = owning->tweenStepAmount;
    // Sounds are stopped only by a settled move to a different key outside a live motion drive.
    // This has to be tested before currentKey is overwritten below.
    if (key == currentKey || !settled || motionServices().isLiveMotionDriveActive()) {
        setLiveViewHold(!settled);
        onTweenFrame = settled && offset > 0;
    } else {
        soundServices().stopAllSounds();
        setLiveViewHold(false);
        onTweenFrame = offset > 0;
    }
    displayedFrame = playhead;
    currentKey = key;
    // The selection shrinks to one key here, which is why setFrame and prepareFrameContextMenu
    // take a copy beforehand.
    m_hub.selection().selectedFrames = {key};
    m_hub.selection().timelineSelection.reset();
    m_hub.selection().timelineSelection.sceneRow = TimelineRowSelection::NoSceneRow;
    m_hub.selection().timelineSelection.kind = TimelineRowSelection::KeyFrame;
    m_hub.selection().timelineSelection.row = 0;
    m_hub.selection().timelineSelection.key = key;
    m_hub.selection().timelineSelection.frame = playhead;

    m_hub.onionSkinsAfterMove(settled, stepping);
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
    m_hub.showPropTweenState(false, 0);
    emit m_hub.asDirector().tweenStateUpdated(
        m_hub.frames().getTweenFrameCount(key, m_hub.currentLayer),
        m_hub.frames().getKeyTweenType(key, m_hub.currentLayer), stepAmount);
}

// Starts or stops playback, and a run lasts for the whole call. Its loop handles events, so a
// second toggle can arrive inside the first: that one clears the playing flag, takes the else
// branch and returns, and the outer call then leaves its loop and does the cleaning up.
void PlaybackService::togglePlay() {
    if (m_hub.canvasInput().canvasDragActive) {
        // The request is dropped during a canvas drag, and its limit with it, or the next plain
        // play would be cut short.
        playLimit = 0;
        return;
    }
    soundServices().stopAllSounds();
    // Kept per call: a toggle from inside the loop must not overwrite what
    // the running playback restores when it ends.
    CanvasView* canvas = CanvasView::shown(m_hub);
    // Fills are drawn undimmed and the camera preview is shown for the run. Only a preview that
    // was switched on here is switched off again.
    const bool dimFillsBefore = canvas && canvas->dimFills();
    bool previewSwitchedOn = false;
    if (canvas) {
        canvas->setDimFills(false);
        if (!canvas->cameraPreviewShown()) {
            canvas->setCameraPreviewShown(true);
            previewSwitchedOn = true;
        }
    }
    const auto restoreCanvasFlags = [this, dimFillsBefore, previewSwitchedOn] {
        // Asked again: the canvas may have gone while playing.
        CanvasView* canvas = CanvasView::shown(m_hub);
        if (!canvas)
            return;
        if (previewSwitchedOn)
            canvas->setCameraPreviewShown(false);
        canvas->setDimFills(dimFillsBefore);
    };

    playing = !playing;
    emit m_hub.asDirector().playbackFpsUpdated(0.0, m_hub.fps, playing);
    // The timer follows the playing flag, so it is synchronised after each change of that flag.
    if (playing)
        physicsServices().syncLiveDynamicsTimer();

    const int total = m_hub.frames().getTotalFrames();
    const int last = total - 1;
    const int start = playhead;
    StopMotionServices& session = stopMotionServices();
    // Holds a frame only if the stop-motion live view is active and playback starts at the
    // camera's position on or past the last frame. -1 means there is no such frame to go back to.
    const int returnFrame = session.stopMotionWorkspaceActive() && session.isLiveViewActive() &&
                                    start == session.cameraAt() && start >= last
                                ? start
                                : -1;
    const bool soundOn = m_hub.mainWindow && m_hub.mainWindow->isSoundOn();
    // Has to come before the run, because runSoundPlayback plays the soundtrack as it finds it.
    if (soundOn && soundServices().sceneSoundtrackStale())
        soundServices().rebuildSceneSoundtrack();

    if (playing && total > 0) {
        const PlaybackRange range = playbackRange(start);
        session.pauseLiveView(true);
        // Marks the outer call as the owner of the run. It stays set until the final playhead move
        // is done, so nested toggles leave the deferred requests alone.
        inPlayLoop = true;
        // Builds up to one second ahead: at 12 frames per second, a range starting at 0 prepares
        // frames 0 to 11, or fewer if it ends sooner.
        m_hub.frames().prebuildInbetweens(
            range.first, std::min(range.first + std::max(m_hub.fps, 1) - 1, range.last));
        std::optional<std::pair<int, bool>> outcome = runSoundPlayback(range);
        // An empty outcome means the sound could not drive the run, and the clock takes over with
        // the same range.
        if (!outcome)
            outcome = runTimerPlayback(range);
        const auto [shown, stoppedByUser] = *outcome;

        if (soundOn && soundServices().soundOutputDevice()->isPlaying())
            soundServices().soundOutputDevice()->stop();
        // A user's stop stays near the frame last shown, while a run that ends by itself goes back
        // to where it began.
        if (stoppedByUser) {
            if (m_hub.frames().getMaxKeyCount() > 0)
                selectCellAfterStop(shown);
        } else if (returnFrame < 0 && shown != start) {
            // currentKey returns to the key that owns the starting frame, and the playhead move
            // further down reads it from there.
            const int owner = m_hub.frames().findKeyForFrame(start, m_hub.currentLayer, true).key;
            if (owner != -1)
                currentKey = owner;
        }

        tellOnionSkinsChanged();
        // A run that ended by itself still has the flag set here; it must be cleared before the
        // timer is synchronised below.
        playing = false;
        emit m_hub.asDirector().playbackFpsUpdated(0.0, m_hub.fps, false);
        if (physicsServices().isLiveDynamicsOn())
            physicsServices().resetLiveDynamics();
        physicsServices().syncLiveDynamicsTimer();
        restoreCanvasFlags();
        tellShowKey(m_hub.frames().keyIndexOf(m_hub.currentLayer, currentKey));
        tellOnionSkinsChanged();
        m_hub.redrawCanvasAndTimeline();

        if (!stoppedByUser && returnFrame >= 0) {
            m_hub.selection().selectedFrames.clear();
            m_hub.setPlayheadFrame(returnFrame, true, false);
            stopMotionServices().showStopMotionFrame(returnFrame);
        } else {
            m_hub.setPlayheadFrame(
                m_hub.frames().getKeyForFrameOrIndex(currentKey, m_hub.currentLayer), true, false);
        }
        inPlayLoop = false;
        session.pauseLiveView(false);
    } else {
        restoreCanvasFlags();
        if (playing) {
            // Nothing to show: playback ends at once instead of leaving the
            // playing flag on, which would hold back saving indefinitely.
            playing = false;
            emit m_hub.asDirector().playbackFpsUpdated(0.0, m_hub.fps, false);
            physicsServices().syncLiveDynamicsTimer();
        }
    }

    // The limit holds for one run only, so the next togglePlay is unlimited unless playFifty or
    // shortPlay sets it again.
    playLimit = 0;
    // A toggle from inside the loop ends here; the requests run once, after the outer call has
    // finished.
    if (inPlayLoop)
        return;
    sceneProjectFiles().runDeferredRequests();
}

PlaybackService::PlaybackRange PlaybackService::playbackRange(int playheadAtStart) const {
    const int last = m_hub.frames().getTotalFrames() - 1;
    const int p = playheadAtStart;
    PlaybackRange range;
    // A playhead on or past the last frame starts over from 0. With 24 frames, playhead 10 gives
    // 10 to 23 and playhead 23 gives 0 to 23.
    range.start = range.first = p < last ? std::max(p, 0) : 0;
    range.last = last;
    if (playLimit > 0) {
        // A limited run leads up to the playhead instead of away from it: limit 10 at frame 30
        // gives 20 to 30, and limit 50 there gives 0 to 30.
        range.last = std::min(p, last);
        range.start = range.first = std::max(range.last - playLimit, 0);
    } else if (playLimit == 0 && playRangeStart >= 0 && playRangeEnd >= playRangeStart) {
        const int lastIndex = m_hub.frames().getMaxKeyCount() - 1;
        const int layerLast =
            std::max(m_hub.frames().getTotalFramesInLayer(m_hub.currentLayer) - 1, 0);
        // The stored ends are key indices and may be older than the layer's present keys, so each
        // is capped at the last index and its result clamped to the layer's frames.
        const auto resolve = [&](int value) {
            const int key = m_hub.frames().getKeyForFrameOrIndex(std::min(value, lastIndex),
                                                                 m_hub.currentLayer);
            return std::clamp(key, 0, layerLast);
        };
        range.first = resolve(playRangeStart);
        range.last = resolve(playRangeEnd);
        // A playhead inside the range keeps its place for the first lap; one outside begins at the
        // range's start. For 5 to 12, playhead 8 starts at 8 and playhead 20 at 5.
        if (range.start < range.first || range.start > range.last)
            range.start = range.first;
    }
    return range;
}

// Shows each frame in turn and waits out its period while handling events. Unlike the sound run it
// does not skip frames: slow drawing makes playback slower.
std::pair<int, bool> PlaybackService::runTimerPlayback(const PlaybackRange& range) {
    const int total = m_hub.frames().getTotalFrames();
    QElapsedTimer frameTimer;
    QElapsedTimer reportTimer;
    frameTimer.start();
    reportTimer.start();
    int shown = playhead;
    for (int n = range.start; n <= range.last;) {
        m_hub.showPlaybackFrame(n);
        shown = n;
        // Read again for each frame, so a new rate applies from the next one. 12 frames per second
        // give about 83.3 ms.
        const double periodMs = 1000.0 / m_hub.validFrameRate(m_hub.fps);
        // An event handled in the wait can clear the flag, which ends the wait early and leads to
        // the user stop below.
        while (playing) {
            const double remainingMs = periodMs - double(frameTimer.nsecsElapsed()) / 1e6;
            if (remainingMs <= 0.0)
                break;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            // Nothing pending: give the core back instead of spinning.
            if (remainingMs > 1.0)
                QThread::msleep(1);
        }
        const qint64 elapsed = frameTimer.elapsed();
        // The elapsed time is in whole milliseconds and may be 0, in which case the last measured
        // rate stays.
        if (elapsed > 0)
            measuredFps = 1000.0 / double(elapsed);
        reportPlaybackRate(reportTimer);
        QCoreApplication::processEvents();
        if (!playing)
            return {shown, true};
        ++n;
        frameTimer.restart();
        // Later laps begin at range.first, not at range.start, where the first lap may have begun.
        if (n >= total && loopPlayback)
            n = range.first;
    }
    return {shown, false};
}

// Lets the sound device act as the clock. An empty result is returned only before a frame is
// shown, so the caller can begin the timer run from scratch.
std::optional<std::pair<int, bool>> PlaybackService::runSoundPlayback(const PlaybackRange& range) {
    // Fixed for the whole run, because the sound's start and end times are worked out from it.
    const int rate = m_hub.fps;
    if (rate < 1 || !m_hub.mainWindow || !m_hub.mainWindow->isSoundOn() ||
        !soundServices().hasSceneSoundtrack())
        return std::nullopt;
    const qint64 periodUs = std::llround(1e6 / rate);
    const int count = range.last - range.first + 1;
    if (count < 1 || periodUs <= 0)
        return std::nullopt;

    // A limited run plays once even with looping switched on.
    const bool loopHere = loopPlayback && playLimit == 0;
    soundServices().soundOutputDevice()->stop();
    soundServices().soundOutputDevice()->setVolume(1.0);
    // The end time is that of the frame after the last, so the last frame gets its full sound:
    // frames 12 to 23 at 12 frames per second play from 1.0 s to 2.0 s.
    if (!soundServices().soundOutputDevice()->play(*soundServices().mixedSoundtrack(),
                                                   double(range.first) / rate,
                                                   double(range.last + 1) / rate, loopHere)) {
        qDebug() << "[Director] no sound output; playback follows the clock";
        soundServices().reportMissingOutput();
        return std::nullopt;
    }

    m_hub.showPlaybackFrame(range.first);
    int shown = range.first;
    QElapsedTimer changeTimer;
    QElapsedTimer reportTimer;
    changeTimer.start();
    reportTimer.start();
    while (true) {
        // The frame is derived from how much sound has been played, so slow drawing skips frames
        // and the picture does not fall behind.
        qint64 position = soundServices().soundOutputDevice()->processedUSecs();
        // Folds the running position into one lap. Twelve frames of 83333 us make 999996 us, so
        // position 1250000 becomes 250004, the fourth frame of the range.
        if (loopHere)
            position %= qint64(count) * periodUs;
        // The cap is needed because the period is rounded: with those twelve frames, position
        // 999998 divides to 12, one step past the last frame.
        const int frame =
            range.first + int(std::min<qint64>(position / periodUs, range.last - range.first));
        if (frame != shown) {
            m_hub.showPlaybackFrame(frame);
            shown = frame;
            // Keeps the in-betweens prepared about a second ahead of the sound, but not beyond the
            // range.
            m_hub.frames().prebuildInbetweens(frame, std::min(frame + rate - 1, range.last));
            const qint64 sinceChange = changeTimer.elapsed();
            if (sinceChange > 0)
                measuredFps = 1000.0 / double(sinceChange);
            changeTimer.restart();
        }
        reportPlaybackRate(reportTimer);
        QThread::msleep(1);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (!playing)
            return std::pair{shown, true};
        // A device that has not yet processed anything may also report that it isn't playing;
        // requiring a position above 0 keeps that from ending the run at its start.
        if (!loopHere && !soundServices().soundOutputDevice()->isPlaying() && position > 0) {
            // The sound can end between two polls, so the last frame is shown here if the loop
            // missed it.
            if (shown < range.last) {
                m_hub.showPlaybackFrame(range.last);
                shown = range.last;
            }
            return std::pair{shown, false};
        }
    }
}

void PlaybackService::reportPlaybackRate(QElapsedTimer& reportTimer) {
    if (reportTimer.elapsed() < reportIntervalMs)
        return;
    emit m_hub.asDirector().playbackFpsUpdated(measuredFps, m_hub.fps, true);
    reportTimer.restart();
}

// Picks the key to stand on after a user's stop, normally the one after the key that was showing.
void PlaybackService::selectCellAfterStop(int lastShown) {
    const int last = std::max(m_hub.frames().getTotalFrames() - 1, 0);
    const int n = std::clamp(lastShown, 0, last);
    const int keyCount = m_hub.frames().getMaxKeyCount();
    const KeyPosition owner = m_hub.frames().findKeyForFrame(n, m_hub.currentLayer, true);
    int target = 0;
    if (owner.key != -1) {
        // Key indices throughout: the owning key is converted from its frame.
        const int k = m_hub.frames().keyIndexOf(m_hub.currentLayer, owner.key);
        // With four keys, indices 0 to 3, stopping at index 1 selects 2. At the last key there is
        // no next one: stopping exactly on it selects 2, while stopping later in its span stays on
        // 3.
        if (k + 1 < keyCount)
            target = k + 1;
        else if (owner.offset <= 0 && k > 0)
            target = k - 1;
        else
            target = k;
    } else if (m_hub.currentLayer >= 0 && m_hub.currentLayer < int(m_hub.layers.size()) &&
               !m_hub.layers[std::size_t(m_hub.currentLayer)].frames.empty()) {
        const auto& frames = m_hub.layers[std::size_t(m_hub.currentLayer)].frames;
        // No key owns the frame, so the last key at or before it is used, or the first key if all
        // lie later, as in syncCurrentKeyFromPlayhead.
        const auto after = frames.upper_bound(n);
        const int key = after == frames.begin() ? frames.begin()->first : std::prev(after)->first;
        target = std::clamp(m_hub.frames().keyIndexOf(m_hub.currentLayer, key), 0,
                            std::max(keyCount - 1, 0));
    }
    m_hub.selection().selectedFrames = {m_hub.frames().keyAtIndex(m_hub.currentLayer, target)};
    // setFrame ignores calls while playing; this one gets through because the user's stop has
    // already cleared the flag.
    setFrame(target, true);
}

// The limit must be set before the call, since togglePlay reads it through playbackRange and
// resets it to 0.
void PlaybackService::playFifty() {
    playLimit = 50;
    togglePlay();
}

void PlaybackService::shortPlay() {
    playLimit = 10;
    togglePlay();
}

// Does not leave the loop itself: the run sees the cleared flag after its next round of events,
// and togglePlay then restores the canvas and the playhead.
void PlaybackService::stopPlaying() {
    playing = false;
    emit m_hub.asDirector().playbackFpsUpdated(0.0, m_hub.fps, false);
    if (physicsServices().isLiveDynamicsOn())
        physicsServices().resetLiveDynamics();
    physicsServices().syncLiveDynamicsTimer();
}

void PlaybackService::onFpsChanged(int rate) {
    // The validated rate, not the one passed in, goes to the other services and the settings.
    m_hub.fps = m_hub.validFrameRate(rate);
    stopMotionServices().setStopMotionFrameRate(m_hub.fps);
    physicsServices().setLiveTimersRate(m_hub.fps);
    // Without the remember option, lastFps and the stored setting keep their earlier values.
    if (rememberFps) {
        lastFps = m_hub.fps;
        if (m_hub.mainWindow)
            m_hub.mainWindow->settings().updateSettingInt(QStringLiteral("settings/lastfps"),
                                                          m_hub.fps);
    }
    m_hub.markModified({SceneChange::LayerFrames | SceneChange::SoundClips, -1});
    m_hub.updateFrameText();
}

void PlaybackService::rememberFrameRate(bool remember) {
    rememberFps = remember;
    // The current rate is noted even when the option is being switched off. The members are set
    // without a window as well; only the stored settings need one.
    lastFps = m_hub.fps;
    if (!m_hub.mainWindow)
        return;
    m_hub.mainWindow->settings().updateSettingBool(QStringLiteral("settings/rememberlastframerate"),
                                                   remember);
    m_hub.mainWindow->settings().updateSettingInt(QStringLiteral("settings/lastfps"), m_hub.fps);
}

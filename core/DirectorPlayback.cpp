/*
 * Runs playback as a nested loop inside togglePlay: sound output sets the pace when it can start,
 * and an elapsed-time clock takes over otherwise. Both loops pump the event queue, so user input
 * reaches this code while togglePlay is still on the stack, and clearing the shared playing flag
 * is what ends them. While inPlayLoop is set, save requests wait for runDeferredRequests, which
 * togglePlay calls last. The rest settles the playhead and selection after a move, and keeps the
 * live-dynamics timer in step with the frame rate and with playback.
 */
#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/DirectorWindow.h"
#include "settings/SettingsStore.h"
#include "sound/TSoundOutputDevice.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionSession.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/FrameViewer.h"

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

constexpr int reportIntervalMs = 100;

// The live-dynamics tick follows the frame rate; whole milliseconds, never 0.
int liveDynamicsInterval(int fps) {
    // Integer division drops the fraction, so 24 fps gives 41 ms. The inner max turns a rate of 0
    // into 1 fps (1000 ms), and the outer one keeps rates above 1000 from giving 0.
    return std::max(1, 1000 / std::max(fps, 1));
}

} // namespace

void Director::setLiveViewHold(bool hold) {
    // Returning on an unchanged value means the session hears about the hold only when it flips.
    if (hold == liveViewHeld)
        return;
    liveViewHeld = hold;
    StopMotionSession::instance()->pauseLiveView(hold);
}

// Settles state on the cell that owns the playhead: key is the owning key's frame and offset the
// distance past it. The function reads playhead but never sets it, so playhead must already hold
// the new frame. With settled false the live view is held and the frame doesn't count as a tween
// frame.
void Director::applyPlayheadFrame(int key, int offset, bool settled, bool stepping) {
    // An open morph session belongs to one key, so it is committed before the playhead lands on
    // another.
    if (morphSessionOpen && key != morphSessionKey)
        commitMorphSession();

    const Frame* owning = keyAt(layers, currentLayer, key);
    // No key owns this position, so the selection is emptied and currentKey stays as it was.
    if (!owning) {
        selectedFigureIds.clear();
        selectedSegmentPairs.clear();
        setLiveViewHold(!settled);
        onTweenFrame = false;
        refreshPastLayerEnd(settled, stepping);
        updateProperties();
        return;
    }

    const int stepAmount = owning->tweenStepAmount;
    // Sounds stop only on a settled move to a different key with no live motion drive. Staying on
    // the key or moving unsettled leaves them playing.
    if (key == currentKey || !settled || liveMotionDriveActive) {
        setLiveViewHold(!settled);
        onTweenFrame = settled && offset > 0;
    } else {
        stopAllSounds();
        setLiveViewHold(false);
        onTweenFrame = offset > 0;
    }
    displayedFrame = playhead;
    currentKey = key;
    selectedFrames = {key};
    timelineSelection.reset();
    timelineSelection.sceneRow = TimelineRowSelection::NoSceneRow;
    timelineSelection.kind = TimelineRowSelection::KeyFrame;
    timelineSelection.row = 0;
    timelineSelection.key = key;
    timelineSelection.frame = playhead;

    onionSkinsAfterMove(settled, stepping);
    updateViewer(false);
    updateProperties();
    emit propTweenStateUpdated(false, 0);
    emit tweenStateUpdated(getTweenFrameCount(key, currentLayer),
                           getKeyTweenType(key, currentLayer), stepAmount);
}

// Starts playback, or stops it when called again from an event handled inside the running loop.
// The inner call flips playing to false and returns; the outer call then sees a user stop and does
// the cleanup. A starting call doesn't return until playback has ended.
void Director::togglePlay() {
    if (canvasDragActive) {
        // The limit set by playFifty or shortPlay is dropped here too, or it would shorten the
        // next ordinary play.
        playLimit = 0;
        return;
    }
    stopAllSounds();
    // Kept per call: a toggle from inside the loop must not overwrite what
    // the running playback restores when it ends.
    const bool dimFillsBefore = viewer && viewer->translucentFigures;
    bool previewSwitchedOn = false;
    if (viewer) {
        viewer->translucentFigures = false;
        if (!viewer->cameraPreviewShown) {
            viewer->cameraPreviewShown = true;
            previewSwitchedOn = true;
        }
    }
    // The canvas is tested again because events run during playback and it may be gone by the end.
    // The preview goes off only if this call switched it on, so an inner toggle leaves it alone.
    const auto restoreCanvasFlags = [this, dimFillsBefore, previewSwitchedOn] {
        if (!viewer)
            return;
        if (previewSwitchedOn)
            viewer->cameraPreviewShown = false;
        viewer->translucentFigures = dimFillsBefore;
    };

    playing = !playing;
    emit playbackFpsUpdated(0.0, fps, playing);
    if (playing && liveDynamicsTimer)
        liveDynamicsTimer->stop();

    const int total = getTotalFrames();
    const int last = total - 1;
    const int start = playhead;
    StopMotionSession* session = StopMotionSession::instance();
    // When playback starts from the live camera position at or beyond the last frame, that
    // position is kept so a natural end can return to it. In other cases -1 means there is nowhere
    // special to return to.
    const int returnFrame = session->isWorkspaceActive() && session->isLiveViewActive() &&
                                    start == session->cameraAt() && start >= last
                                ? start
                                : -1;
    const bool soundOn = mainWindow && mainWindow->isSoundOn();
    if (soundOn && soundtrackStale)
        rebuildSceneSoundtrack();

    if (playing && total > 0) {
        const PlaybackRange range = playbackRange(start);
        session->pauseLiveView(true);
        inPlayLoop = true;
        // Builds the first second of inbetweens before the loop starts: at 24 fps from frame 10
        // that is frames 10 to 33, cut at the end of the range.
        prebuildInbetweens(range.first, std::min(range.first + std::max(fps, 1) - 1, range.last));
        // An empty outcome means sound could not drive playback, and the clock loop then runs the
        // same range. The pair holds the last frame shown and whether the user stopped it.
        std::optional<std::pair<int, bool>> outcome = runSoundPlayback(range);
        if (!outcome)
            outcome = runTimerPlayback(range);
        const auto [shown, stoppedByUser] = *outcome;

        if (soundOn && m_soundOutput->isPlaying())
            m_soundOutput->stop();
        // A user stop selects a cell near the frame last shown. A natural end goes back to the key
        // that owned the starting frame.
        if (stoppedByUser) {
            if (getMaxKeyCount() > 0)
                selectCellAfterStop(shown);
        } else if (returnFrame < 0 && shown != start) {
            const int owner = findKeyForFrame(start, currentLayer, true).key;
            if (owner != -1)
                currentKey = owner;
        }

        if (viewer)
            viewer->invalidateOnionSkins();
        // Must be cleared before syncLiveDynamicsTimer, which keeps the timer stopped while
        // playing is true.
        playing = false;
        emit playbackFpsUpdated(0.0, fps, false);
        if (liveDynamicsOn)
            resetLiveDynamics();
        syncLiveDynamicsTimer();
        restoreCanvasFlags();
        if (frameViewer)
            frameViewer->scrollToFrame(keyIndexOf(currentLayer, currentKey));
        if (viewer)
            viewer->invalidateOnionSkins();
        updateViewer(false);

        if (!stoppedByUser && returnFrame >= 0) {
            selectedFrames.clear();
            setPlayheadFrame(returnFrame, true, false);
            StopMotionHost::instance()->playheadFrame = returnFrame;
        } else {
            setPlayheadFrame(getKeyForFrameOrIndex(currentKey, currentLayer), true, false);
        }
        inPlayLoop = false;
        session->pauseLiveView(false);
    } else {
        restoreCanvasFlags();
        if (playing) {
            // Nothing to show: playback ends at once instead of leaving the
            // playing flag on, which would hold back saving indefinitely.
            playing = false;
            emit playbackFpsUpdated(0.0, fps, false);
            syncLiveDynamicsTimer();
        }
    }

    playLimit = 0;
    // True only for a toggle made from inside the loop. The deferred requests are left to the
    // outer call, which gets here after its cleanup with inPlayLoop cleared.
    if (inPlayLoop)
        return;
    runDeferredRequests();
}

// Picks the inclusive frames to play. With 100 frames and the playhead at 40 it gives 40 to 99; at
// 99, the last frame, it starts over from 0.
Director::PlaybackRange Director::playbackRange(int playheadAtStart) const {
    const int last = getTotalFrames() - 1;
    const int p = playheadAtStart;
    PlaybackRange range;
    range.start = range.first = p < last ? std::max(p, 0) : 0;
    range.last = last;
    // A limit plays the frames leading up to the playhead: limit 50 at frame 60 gives 10 to 60,
    // and at frame 30 it gives 0 to 30.
    if (playLimit > 0) {
        range.last = std::min(p, last);
        range.start = range.first = std::max(range.last - playLimit, 0);
    } else if (playLimit == 0 && playRangeStart >= 0 && playRangeEnd >= playRangeStart) {
        const int lastIndex = getMaxKeyCount() - 1;
        const int layerLast = std::max(getTotalFramesInLayer(currentLayer) - 1, 0);
        const auto resolve = [&](int value) {
            const int key = getKeyForFrameOrIndex(std::min(value, lastIndex), currentLayer);
            return std::clamp(key, 0, layerLast);
        };
        range.first = resolve(playRangeStart);
        range.last = resolve(playRangeEnd);
        // Playback may begin inside the chosen range at the playhead; a playhead outside it moves
        // to the range's first frame.
        if (range.start < range.first || range.start > range.last)
            range.start = range.first;
    }
    return range;
}

std::pair<int, bool> Director::runTimerPlayback(const PlaybackRange& range) {
    const int total = getTotalFrames();
    QElapsedTimer frameTimer;
    QElapsedTimer reportTimer;
    frameTimer.start();
    reportTimer.start();
    int shown = playhead;
    for (int n = range.start; n <= range.last;) {
        showPlaybackFrame(n);
        shown = n;
        // The rate is read again for each frame, so a change made during playback takes effect at
        // once. The period counts from the last restart and includes drawing: at 25 fps, 15 ms of
        // drawing leaves 25 ms to wait.
        const double periodMs = 1000.0 / validFrameRate(fps);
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
        if (elapsed > 0)
            measuredFps = 1000.0 / double(elapsed);
        reportPlaybackRate(reportTimer);
        // This pass runs even when drawing used up the whole period and the wait loop handled no
        // events; without it a stop could not get through on a slow scene.
        QCoreApplication::processEvents();
        if (!playing)
            return {shown, true};
        ++n;
        frameTimer.restart();
        if (n >= total && loopPlayback)
            n = range.first;
    }
    return {shown, false};
}

// Lets the sound position choose the frame, so slow drawing skips frames rather than drifting from
// the sound. Returns nothing if sound is off, there is no soundtrack, the range is empty or the
// output won't start.
std::optional<std::pair<int, bool>> Director::runSoundPlayback(const PlaybackRange& range) {
    const int rate = fps;
    if (rate < 1 || !mainWindow || !mainWindow->isSoundOn() || !sceneSoundtrack)
        return std::nullopt;
    const qint64 periodUs = std::llround(1e6 / rate);
    const int count = range.last - range.first + 1;
    if (count < 1 || periodUs <= 0)
        return std::nullopt;

    const bool loopHere = loopPlayback && playLimit == 0;
    m_soundOutput->stop();
    m_soundOutput->setVolume(1.0);
    if (!m_soundOutput->play(sceneSoundtrack, double(range.first) / rate,
                             double(range.last + 1) / rate, loopHere)) {
        qDebug() << "[Director] no sound output; playback follows the clock";
        return std::nullopt;
    }

    showPlaybackFrame(range.first);
    int shown = range.first;
    QElapsedTimer changeTimer;
    QElapsedTimer reportTimer;
    changeTimer.start();
    reportTimer.start();
    while (true) {
        // At 25 fps a frame lasts 40000 µs, so position 100000 is the range's third frame. In a
        // 50-frame loop, position 2100000 wraps to 100000, the same frame.
        qint64 position = m_soundOutput->processedUSecs();
        if (loopHere)
            position %= qint64(count) * periodUs;
        const int frame =
            range.first + int(std::min<qint64>(position / periodUs, range.last - range.first));
        if (frame != shown) {
            showPlaybackFrame(frame);
            shown = frame;
            prebuildInbetweens(frame, std::min(frame + rate - 1, range.last));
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
        // An output that has not yet processed anything may not report itself as playing; position
        // > 0 keeps that from being taken for the end.
        if (!loopHere && !m_soundOutput->isPlaying() && position > 0) {
            if (shown < range.last) {
                showPlaybackFrame(range.last);
                shown = range.last;
            }
            return std::pair{shown, false};
        }
    }
}

void Director::reportPlaybackRate(QElapsedTimer& reportTimer) {
    if (reportTimer.elapsed() < reportIntervalMs)
        return;
    emit playbackFpsUpdated(measuredFps, fps, true);
    reportTimer.restart();
}

// Moves on to the cell after the one playback stopped in. With five keys, stopping in index 1
// selects 2; stopping exactly on index 4 selects 3, and further into index 4 it stays on 4.
void Director::selectCellAfterStop(int lastShown) {
    const int last = std::max(getTotalFrames() - 1, 0);
    const int n = std::clamp(lastShown, 0, last);
    const int keyCount = getMaxKeyCount();
    const KeyPosition owner = findKeyForFrame(n, currentLayer, true);
    int target = 0;
    if (owner.key != -1) {
        // Key indices throughout: the owning key is converted from its frame.
        const int k = keyIndexOf(currentLayer, owner.key);
        if (k + 1 < keyCount)
            target = k + 1;
        else if (owner.offset <= 0 && k > 0)
            target = k - 1;
        else
            target = k;
    } else if (currentLayer >= 0 && currentLayer < int(layers.size()) &&
               !layers[std::size_t(currentLayer)].frames.empty()) {
        const auto& frames = layers[std::size_t(currentLayer)].frames;
        // upper_bound finds the first key after n, so the one before it is the nearest at or
        // before n. With keys 5, 10 and 20, frame 12 gives 10, while frame 3 has none before it
        // and takes 5.
        const auto after = frames.upper_bound(n);
        const int key = after == frames.begin() ? frames.begin()->first : std::prev(after)->first;
        target = std::clamp(keyIndexOf(currentLayer, key), 0, std::max(keyCount - 1, 0));
    }
    selectedFrames = {keyAtIndex(currentLayer, target)};
    setFrame(target, true);
}

void Director::runDeferredRequests() {
    // A pending save outranks and discards a pending save-as or autosave. The flags are cleared
    // before save() runs, so the same request is not found again later.
    if (pendingSave) {
        pendingSave = false;
        pendingSaveAs = false;
        pendingAutosave = false;
        const bool closeAfterSave = pendingCloseAfterSave;
        pendingCloseAfterSave = false;
        if (save() && closeAfterSave && mainWindow) {
            const QPointer<DirectorWindow> window = mainWindow;
            // Closing waits for the event loop so this call can unwind first; the guarded pointer
            // covers a window destroyed in the meantime. A failed save leaves the window open.
            QTimer::singleShot(0, this, [window] {
                if (window)
                    window->close();
            });
        }
        return;
    }
    pendingCloseAfterSave = false;
    if (pendingSaveAs) {
        pendingSaveAs = false;
        pendingAutosave = false;
        saveAs();
    } else if (pendingAutosave) {
        autosave();
    }
}

void Director::playFifty() {
    // Must be set before togglePlay, which reads it through playbackRange and resets it to 0.
    playLimit = 50;
    togglePlay();
}

void Director::shortPlay() {
    playLimit = 10;
    togglePlay();
}

// A running loop sees the cleared flag after its next event pass and ends as a user stop.
void Director::stopPlaying() {
    playing = false;
    emit playbackFpsUpdated(0.0, fps, false);
    if (liveDynamicsOn)
        resetLiveDynamics();
    syncLiveDynamicsTimer();
}

void Director::syncLiveDynamicsTimer() {
    if (!liveDynamicsTimer)
        return;
    if (!liveDynamicsOn || playing) {
        liveDynamicsTimer->stop();
        return;
    }
    liveDynamicsTimer->setInterval(liveDynamicsInterval(fps));
    liveDynamicsTimer->start();
}

void Director::onFpsChanged(int rate) {
    fps = validFrameRate(rate);
    StopMotionHost::instance()->frameRate = fps;
    // Idle timers are skipped; liveDynamicsTimer gets its interval from syncLiveDynamicsTimer when
    // it next starts.
    for (QTimer* timer : {liveDynamicsTimer, liveDynamicsRedrawTimer}) {
        if (timer && timer->isActive())
            timer->setInterval(liveDynamicsInterval(fps));
    }
    if (rememberFps) {
        lastFps = fps;
        if (mainWindow)
            mainWindow->settings().updateSettingInt(QStringLiteral("settings/lastfps"), fps);
    }
    markModified();
    livePhysicsSession.setFrameRate(fps);
    invalidateSoundCache();
    updateFrameText();
}

void Director::rememberFrameRate(bool remember) {
    rememberFps = remember;
    // The current rate is recorded even when remembering is switched off; rememberFps decides
    // whether later changes are recorded too.
    lastFps = fps;
    if (!mainWindow)
        return;
    mainWindow->settings().updateSettingBool(QStringLiteral("settings/rememberlastframerate"), remember);
    mainWindow->settings().updateSettingInt(QStringLiteral("settings/lastfps"), fps);
}

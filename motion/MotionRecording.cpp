// Recording a motion take: the countdown, one key written per step, and the
// take finished or toggled from the pad.
#include "core/Hub.h"

#include "audio/AudioInput.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/frames/ClipChangeService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "motion/MotionMappingHost.h"
#include "motion/MotionPoseApply.h"
#include "motion/MotionService.h"

#include <algorithm>

namespace {

// Fills two parallel lists, where keys[i] is the frame number of frames[i]. The frames are copied,
// so a list taken before a take still holds the old keys once the take has written over them.
void takeKeys(const Layer& layer, std::vector<int>& keys, std::vector<Frame>& frames) {
    keys.clear();
    frames.clear();
    for (const auto& [number, frame] : layer.frames) {
        keys.push_back(number);
        frames.push_back(frame);
    }
}

// A take writes keys, as every other edit: never onto a locked layer.
bool currentLayerLocked(const Hub& hub) {
    return hub.isValidLayer(hub.currentLayer) && hub.layers[std::size_t(hub.currentLayer)].locked;
}

bool holdsFigure(const Frame& frame, int figureId) {
    return std::any_of(frame.figures.begin(), frame.figures.end(),
                       [figureId](const Figure& figure) { return figure.id == figureId; });
}

// Lip sync and clip edits keep drawings, clip frames, looks and morphs in
// clip-only keys after a full key; a new full key ends their run, so it
// holds the values in force at its frame.
void holdClipValuesInForce(const Hub& hub, int layerIndex, int frame, Frame& made) {
    // The key in charge of this frame is where the search for clip changes starts. Without one
    // there is nothing in force and the made frame stays as it is.
    const int owner = hub.frames().findKeyForFrame(frame, layerIndex, false).key;
    if (owner < 0)
        return;
    const auto& keys = hub.layers[std::size_t(layerIndex)].frames;
    const ClipChangeService& changes = hub.clipChanges();
    for (Figure& figure : made.figures) {
        for (Segment& segment : figure.segments) {
            // The drawing and the clip frame can be decided by different keys, so each gets its
            // own search: the first pass sets imageIndex, the second segGroupFrame.
            for (const bool image : {true, false}) {
                const auto decider = keys.find(
                    changes.seekClipChangeFrame(owner, layerIndex, figure.id, segment.id, image));
                // Only a clip-only key overrides the made frame. If the search ends at a full key
                // or at none, the value already resolved stays.
                const ClipChange* change =
                    decider == keys.end() || !decider->second.clipOnlyChange
                        ? nullptr
                        : decider->second.clipChangeFor(figure.id, segment.id);
                if (change && image)
                    segment.imageIndex = change->imageIndexOrNone();
                else if (change)
                    segment.segGroupFrame = change->groupFrameOrPlayOn();
            }
            // Morph weights and look offsets are read only for segments that carry a clip.
            if (segment.segGroupId >= 0) {
                segment.morphWeights =
                    changes.getMorphWeightsAt(frame, layerIndex, figure.id, segment.id);
                segment.setLookOffset(
                    changes.getLookOffsetAt(frame, layerIndex, figure.id, segment.id));
            }
        }
    }
}

} // namespace

// Switching on starts either the countdown or the take, and is ignored while one of them runs.
// Switching off during the countdown only cancels it, as no key has been written yet; during a
// take it finishes the take. The signal at the end also goes out when a start was refused, so that
// the panel can show the message and the unchanged state.
void MotionService::setMotionRecording(bool on) {
    if (on && (motionCountdownActive || motionRecording))
        return;
    if (on) {
        // The camera may fail to start, so m_cameraOn is asked again below instead of being taken
        // for granted.
        if (!m_cameraOn)
            setMotionCameraOn(true);
        if (m_cameraOn && motionTargetFigureId() >= 0 && !m_hub.layers.empty()) {
            const int stop = motionOptions.stopFrame;
            if (currentLayerLocked(m_hub)) {
                m_recordMessage = tr("This layer is locked.");
                m_hub.showTransientStatus(m_recordMessage, 4000);
            } else if (stop >= 0 && m_hub.playback().playhead > stop) {
                m_recordMessage = tr("Stop is before the current frame.");
            } else if (motionOptions.countdown) {
                m_recordMessage.clear();
                motionCountdownActive = true;
                motionCountdownValue = 3;
                setMotionFollow(true);
                // The countdown and the take share startMs: here it marks the start of the current
                // countdown second, and startMotionRecording sets it anew.
                m_recordClock.startMs = recordClockMs();
                m_hub.redrawCanvasAndTimeline();
            } else {
                m_recordMessage.clear();
                startMotionRecording();
            }
        }
    } else if (motionCountdownActive) {
        motionCountdownActive = false;
        motionCountdownValue = 0;
    } else if (motionRecording) {
        finishMotionRecording();
    }
    emit motionStateChanged();
}

void MotionService::stepCountdown() {
    if (!m_cameraOn)
        return;
    // Playback pauses the countdown.
    if (m_hub.playback().playing) {
        // The second begins again on every tick of playback, so a full one still has to pass after
        // playback stops.
        m_recordClock.startMs = recordClockMs();
        return;
    }
    if (recordClockMs() - m_recordClock.startMs < 1000)
        return;
    // Counting from now rather than from the last mark means a late tick takes off one step, not
    // several: after a gap of 2500 ms, 3 becomes 2. With regular ticks the take starts about three
    // seconds after the countdown did.
    m_recordClock.startMs = recordClockMs();
    --motionCountdownValue;
    if (motionCountdownValue <= 0) {
        // Cleared before the start, which may still refuse; the service is then idle rather than
        // stuck in a countdown at zero.
        motionCountdownActive = false;
        motionCountdownValue = 0;
        startMotionRecording();
    }
    emit motionStateChanged();
    m_hub.redrawCanvasAndTimeline();
}

// Checks everything again, because figure, layer, playhead and lock can change during a countdown.
// The order matters from there on: the state before the take is saved, the first frame is written
// at once, then the sound starts, and last the clock is set to zero.
void MotionService::startMotionRecording() {
    const int figureId = motionTargetFigureId();
    if (!m_cameraOn || figureId < 0 || !m_hub.isValidLayer(m_hub.currentLayer))
        return;
    // The layer may have been locked while the countdown ran.
    if (currentLayerLocked(m_hub)) {
        m_recordMessage = tr("This layer is locked.");
        m_hub.showTransientStatus(m_recordMessage, 4000);
        return;
    }
    const int stop = motionOptions.stopFrame;
    if (stop >= 0 && m_hub.playback().playhead > stop) {
        m_recordMessage = tr("Stop is before the current frame.");
        return;
    }
    m_recordMessage.clear();
    motionRecording = true;
    setMotionFollow(true);
    m_recordFigureId = figureId;
    // The layer is remembered by uid and looked up again for each frame, since its index may shift
    // during the take.
    m_recordLayerUid = m_hub.layers[std::size_t(m_hub.currentLayer)].uid;
    // With -1 there is no earlier sample to hold, so the first recorded mouth is taken fresh.
    m_lastMouthSampleFrame = -1;
    m_recordStartFrame = std::max(0, m_hub.playback().playhead);
    if (const Figure start = motionDrivenFigure(); start.id >= 0)
        m_recordStartPosition = start.location;
    // Must come before the first recordMotionFrame, which writes keys. The copy is the undo state
    // and also the base that pose offsets are added to.
    takeKeys(m_hub.layers[std::size_t(m_hub.currentLayer)], m_recordKeysBefore,
             m_recordFramesBefore);
    m_recordSoundClipsBefore = m_hub.soundClips;
    if (motionOptions.recordVoice)
        startVoiceRecording();
    m_recordClock.startMs = recordClockMs();
    recordMotionFrame();
    // The first frame can already end the take, for instance when the stop frame is the current
    // one; no sound may start then.
    if (motionRecording)
        startSceneAudio();
    // Set again so that the time spent on the first key and on starting the sound does not count
    // as recorded time.
    m_recordClock.startMs = recordClockMs();
    // Voice captured up to here is left out of the take's time. With -1, recordElapsedUs takes its
    // first reading as the base.
    m_recordClock.voiceClockBase = m_voiceInput ? m_voiceInput->processedUSecs() : -1;
    m_recordClock.voiceSilent = false;
}

// Turns the elapsed time into the frame that is due and records it, at most one frame per call. It
// leaves early while the due frame has already been written.
void MotionService::stepRecording() {
    const int fps = m_hub.fps;
    if (fps <= 0)
        return;
    const qint64 elapsedUs = recordElapsedUs();
    // Whole frames only, rounded down: at 24 fps, 500000 microseconds give 12, so a take begun at
    // frame 10 is due at frame 22.
    qint64 due = elapsedUs * fps / 1000000;
    // The soundtrack's last frame is the last one it times.
    if (!m_recordClock.timedByVoice(m_voiceInput != nullptr) && m_recordClock.withSceneAudio &&
        m_recordClock.sceneAudioFramesLeft > 0)
        due = std::min<qint64>(due, std::max(0, m_recordClock.sceneAudioFramesLeft - 1));
    // The cap keeps the conversion to int within range however long the clock has run.
    int target = m_recordStartFrame + int(std::min<qint64>(due, 1 << 24));
    const int stop = motionOptions.stopFrame;
    if (stop >= 0)
        target = std::min(target, stop);
    PlaybackService& playback = m_hub.playback();
    // recordMotionFrame leaves the playhead one past the frame it wrote. After writing frame 10 it
    // stands at 11, and ticks with a target of 10 wait here, so no frame is recorded twice.
    if (playback.playhead > target) {
        if (stop >= 0 && playback.playhead > stop)
            finishMotionRecording();
        return;
    }
    // A late tick skips frames: they become in-betweens of their neighbours.
    playback.playhead = target;
    recordMotionFrame();
    pollMotionRecordToggle();
}

// A take holds its layer by who it is: an undo or redo during the take may
// bring layers back below it or take them away.
int MotionService::recordLayerIndex() const {
    // Zero means that no take holds a layer; finishMotionRecording puts it back to that.
    if (m_recordLayerUid == 0)
        return -1;
    const auto& layers = m_hub.layers;
    const auto found = std::find_if(layers.begin(), layers.end(), [this](const Layer& layer) {
        return layer.uid == m_recordLayerUid;
    });
    return found == layers.end() ? -1 : int(found - layers.begin());
}

// Writes the live pose into the key at the playhead and moves the playhead on by one. It can end
// the take itself, when the layer is gone or locked or the stop frame is reached, so callers must
// check motionRecording before going on with the take.
void MotionService::recordMotionFrame() {
    if (!motionRecording)
        return;
    // A take writes nothing onto a layer that went or was locked meanwhile:
    // it ends, and what it wrote before stays one step.
    const int layer = recordLayerIndex();
    if (layer < 0 || m_hub.layers[std::size_t(layer)].locked) {
        if (layer >= 0) {
            m_recordMessage = tr("This layer is locked.");
            m_hub.showTransientStatus(m_recordMessage, 4000);
        }
        finishMotionRecording();
        return;
    }
    applyLiveMotion();
    PlaybackService& playback = m_hub.playback();
    const int frame = std::max(0, playback.playhead);
    const int stop = motionOptions.stopFrame;
    if (stop >= 0 && frame > stop) {
        finishMotionRecording();
        return;
    }
    // There is no key to write when the figure is found neither in the resolved frame nor in an
    // earlier full key. The playhead then stays where it is.
    Frame* key = motionRecordKey(layer, frame, m_recordFigureId);
    if (!key)
        return;
    // Without an active pose the frame still gets its key, holding the figure as it was resolved.
    if (m_livePose.active) {
        // A copy, because held mouth values may replace the live ones below and m_livePose must
        // keep its own.
        MotionPose pose = m_livePose;
        if (pose.hasLips) {
            // A new mouth every `mouthHold` frames, held in between.
            const auto bound = motionBindings.find(m_recordFigureId);
            // A figure without a binding gets 1, a new mouth on each recorded frame.
            const int hold =
                bound == motionBindings.end() ? 1 : std::clamp(bound->second.mouthHold, 1, 3);
            // With a hold of 3 and a sample at frame 10, frames 11 and 12 reuse its values and
            // frame 13 takes new ones. A playhead before the last sample also takes new ones.
            if (m_lastMouthSampleFrame >= 0 && frame >= m_lastMouthSampleFrame &&
                frame - m_lastMouthSampleFrame < hold) {
                pose.mouthValues = m_heldMouthValues;
            } else {
                m_lastMouthSampleFrame = frame;
                m_heldMouthValues = pose.mouthValues;
            }
        }
        for (Figure& figure : key->figures)
            if (figure.id == m_recordFigureId)
                applyMotionPose(figure, pose, &m_recordFramesBefore);
        // applyMotionPose changes only the segments' values, so the figure's shapes have to be
        // built after it.
        m_hub.buildFigure(*key, layer, m_recordFigureId);
    }
    tellKeyContentChanged(layer, frame);
    // stepRecording and finishMotionRecording both rely on the playhead standing one past the last
    // written frame.
    playback.playhead = frame + 1;
    playback.displayedFrame = frame + 1;
    // Without a key at the next frame, the one just written is the nearest at or before it.
    playback.currentKey =
        m_hub.layers[std::size_t(layer)].frames.count(frame + 1) ? frame + 1 : frame;
    m_hub.redrawCanvasAndTimeline();
    // The stop frame is recorded too: the take ends after writing it, not before.
    if (stop >= 0 && frame >= stop)
        finishMotionRecording();
}

// Takes the frame as the stage shows it if the figure is in it, otherwise the nearest full key at
// or before it that holds the figure. The result may be an empty frame, so callers test it with
// holdsFigure.
Frame MotionService::resolveFrameWithFigure(int layerIndex, int frame, int figureId) const {
    if (!m_hub.isValidLayer(layerIndex))
        return {};
    if (frame >= 0) {
        Frame resolved = m_hub.frames().getFrameAt(frame, layerIndex, true);
        if (holdsFigure(resolved, figureId))
            return resolved;
    }
    const auto& keys = m_hub.layers[std::size_t(layerIndex)].frames;
    // upper_bound gives the first key after the frame, and stepping back before each look starts
    // at the one at or before it. With keys 0, 10 and 20 and frame 15, the search looks at 10,
    // then 0.
    for (auto it = keys.upper_bound(std::max(0, frame)); it != keys.begin();) {
        --it;
        if (!it->second.clipOnlyChange && holdsFigure(it->second, figureId))
            return it->second;
    }
    return {};
}

// Returns the layer's own key, not a copy, so what the caller changes lands in the layer. A full
// key that holds the figure is used in place; a clip-only key at this frame is replaced by a full
// one.
Frame* MotionService::motionRecordKey(int layerIndex, int frame, int figureId) {
    if (!m_hub.isValidLayer(layerIndex))
        return nullptr;
    auto& keys = m_hub.layers[std::size_t(layerIndex)].frames;
    const auto exact = keys.find(frame);
    if (exact != keys.end() && !exact->second.clipOnlyChange &&
        holdsFigure(exact->second, figureId))
        return &exact->second;
    // An in-between, or a frame past the last key, becomes a key of its own
    // as the stage shows it; one inside a tween keeps the tween's kind.
    Frame made = resolveFrameWithFigure(layerIndex, frame, figureId);
    if (!holdsFigure(made, figureId))
        return nullptr;
    // Both this and the tween lookup must run before the new key is stored: storing it would
    // replace a clip-only key here whose values are still needed.
    holdClipValuesInForce(m_hub, layerIndex, frame, made);
    const KeyPosition position = m_hub.frames().findKeyForFrame(frame, layerIndex, true);
    if (position.key >= 0 && keys.count(position.key))
        made.tweenType = keys.at(position.key).tweenType;
    made.clipOnlyChange = false;
    keys[frame] = std::move(made);
    tellKeyContentChanged(layerIndex, frame);
    return &keys[frame];
}

// Ends the take and turns all of its keys, with the voice clip if there is one, into a single undo
// step. Calls with no take running and no saved keys do nothing. If the layer is gone, no undo
// step is made, but the take's state is still cleared.
void MotionService::finishMotionRecording() {
    if (!motionRecording && m_recordKeysBefore.empty())
        return;
    motionRecording = false;
    m_recordStartPosition.reset();
    motionCountdownActive = false;
    motionCountdownValue = 0;
    stopSceneAudio();
    const int layer = recordLayerIndex();
    const int first = m_recordStartFrame;
    // The playhead is one past the last key: a take begun at 10 with the playhead at 25 ends at
    // 24. The maximum covers a take that ended before writing anything.
    const int last = std::max(first, m_hub.playback().playhead - 1);
    tellLayerFramesChanged(layer);
    const QString voiceTake = stopVoiceRecording();
    // Imported before the undo step is made, because that step takes m_hub.soundClips as the state
    // after the take.
    const bool voiceAdded = !voiceTake.isEmpty() && importVoiceTake(voiceTake);
    if (m_hub.isValidLayer(layer)) {
        std::vector<int> keysAfter;
        std::vector<Frame> framesAfter;
        takeKeys(m_hub.layers[std::size_t(layer)], keysAfter, framesAfter);
        if (!m_recordKeysBefore.empty() || !keysAfter.empty() || voiceAdded) {
            // The voice clip goes and comes back with the keys.
            Undo::instance()->addTimelineEdit(
                std::move(m_recordKeysBefore), std::move(m_recordFramesBefore),
                std::move(keysAfter), std::move(framesAfter), layer, {}, {}, false, {}, {}, {}, {},
                voiceAdded ? m_recordSoundClipsBefore : SoundClips{},
                voiceAdded ? m_hub.soundClips : SoundClips{}, voiceAdded);
            m_hub.markModified();
        }
        m_hub.updateThumbnailsInTurns(layer, first, last);
    }
    // The undo step may have moved these lists away. They must end up empty, as the check at the
    // top reads saved keys as a take still to be finished.
    m_recordKeysBefore.clear();
    m_recordFramesBefore.clear();
    m_recordFigureId = -1;
    m_recordLayerUid = 0;
    m_hub.redrawCanvasAndTimeline();
    emit motionStateChanged();
}

// Gathers two sources, the gesture request and the pad button, into one toggle: a running take is
// finished, a countdown is cancelled, and otherwise a start is tried.
void MotionService::pollMotionRecordToggle() {
    // The capture window takes the gesture for its own takes.
    bool request = std::exchange(m_liveState.recordToggleRequested, false) && !m_captureWindowOpen;
    if (isRecordButtonCode(motionOptions.recordButton)) {
        const GamepadState pad = m_host->gamepad();
        const bool down = pad.connected && pad.isDown(motionOptions.recordButton);
        // Only the change from up to down counts, so a button held over many polls toggles once.
        // An unconnected pad reads as up.
        request |= down && !m_recordButtonWasDown;
        m_recordButtonWasDown = down;
    }
    if (!request)
        return;
    if (motionRecording)
        finishMotionRecording();
    else
        setMotionRecording(!motionCountdownActive);
    emit motionStateChanged();
}

// The live drive: switched on with the camera, a timer applies the tracker's
// motion to the driven figure each tick, shaped by the follow settings.
#include "core/Hub.h"

#include "core/PhysicsServices.h"
#include "core/StopMotionServices.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "devices/Webcam.h"
#include "motion/BodyPoseMapping.h"
#include "motion/InputMapping.h"
#include "motion/MotionKeys.h"
#include "motion/MotionMappingHost.h"
#include "motion/MotionPoseApply.h"
#include "motion/MotionService.h"
#include "motion/MotionTracker.h"

#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

// The driven figure in the composed playhead frame the canvas cached, null
// when that frame is not cached. The drive asks on every tick: reading it
// there saves composing and copying the frame again.
const Figure* cachedDrivenFigure(Hub& hub, int layer, int frame, int figureId) {
    // With live physics on the cache is passed over, and motionDrivenFigure composes the frame
    // itself.
    if (physicsServices().isLivePhysicsOn())
        return nullptr;
    const auto& cache = hub.frames().inBetweenCache;
    const auto cached = cache.find({frame, layer});
    // The pointer leads into the cache itself, so use it within the tick and do not keep it.
    return cached == cache.end() ? nullptr : cached->second.findFigure(figureId);
}

constexpr std::int64_t homeSetShownMs = 1500;

template <class Value>
const Value* heldBySegment(const std::map<std::pair<int, int>, Value>& held, int figureId,
                           int segmentId) {
    const auto found = held.find({figureId, segmentId});
    return found == held.end() ? nullptr : &found->second;
}

} // namespace

// Makes the timer on first need and does not start it; callers do. At 16 ms it ticks about 60
// times a second.
void MotionService::ensureDriveTimer() {
    if (m_driveTimer)
        return;
    m_driveTimer = new QTimer(this);
    m_driveTimer->setInterval(16);
    connect(m_driveTimer, &QTimer::timeout, this, &MotionService::motionDriveTick);
}

// One tick: hand a camera frame to the tracker, step countdown or recording, or else bring the
// live pose up to date. The tracker analyses on its own thread, so the sample used here usually
// comes from an earlier frame than the one just pushed. During playback the camera and the redraw
// rest.
void MotionService::motionDriveTick() {
    if (m_cameraOn && !m_hub.playback().playing) {
        Webcam& webcam = stopMotionServices().captureWebcam();
        if (webcam.isOpen()) {
            const QImage image = webcam.getWebcamImage();
            if (!image.isNull()) {
                m_lastCameraFrame = image;
                m_cameraMessage.clear();
                MotionTracker::instance().pushFrame(image);
            }
        }
    }
    if (motionCountdownActive)
        stepCountdown();
    // Tested after the countdown step, so a recording started by that step would be served in this
    // same tick.
    if (motionRecording)
        stepRecording();
    else
        applyLiveMotion();
    if (!motionCountdownActive && !motionRecording)
        pollMotionRecordToggle();
    liveMotionDriveActive = m_cameraOn || m_follow;
    if (!m_hub.playback().playing)
        m_hub.redrawCanvas();
    emit liveMotionTicked();
}

// Camera and follow each keep the timer alive on their own, so callers change those flags first.
void MotionService::stopDriveTimerUnlessNeeded() {
    if (m_driveTimer && !m_cameraOn && !m_follow)
        m_driveTimer->stop();
    liveMotionDriveActive = m_cameraOn || m_follow;
}

void MotionService::setMotionCameraOn(bool on) {
    if (on == m_cameraOn) {
        // Off with the camera already off still ends a controller drive.
        if (!on && (m_follow || liveMotionDriveActive)) {
            m_follow = false;
            stopLiveMotionDrive();
            stopDriveTimerUnlessNeeded();
            m_livePose.active = false;
        }
        return;
    }
    m_cameraOn = on;
    ensureDriveTimer();
    MotionTracker& tracker = MotionTracker::instance();
    tracker.setMirrored(motionOptions.mirror);
    tracker.setActive(on);
    if (on) {
        openMotionCamera(); // a failure leaves its message; the drive runs anyway
        m_driveTimer->start();
        motionDriveTick();
    } else {
        // The flags fall first because stopDriveTimerUnlessNeeded reads them; the pose and maps
        // are emptied before the redraw, so the figure shows as stored again.
        m_follow = false;
        motionCountdownActive = false;
        motionCountdownValue = 0;
        if (motionRecording)
            finishMotionRecording();
        stopLiveMotionDrive();
        releaseMotionCamera();
        stopDriveTimerUnlessNeeded();
        m_livePose = MotionPose();
        m_liveState = LiveMotionState();
        liveDriveLooks.clear();
        liveDriveMorphs.clear();
        m_hub.redrawCanvasAndTimeline();
    }
    emit motionStateChanged();
}

// Unlike setMotionCameraOn(false) this has no early return: it resets the live state whatever was
// on, including held keys and a pending binding pick, and stops the timer outright.
void MotionService::stopLiveWork() {
    // The take goes with the scene it was recording into.
    stopLiveMotionDrive();
    motionCountdownActive = false;
    motionCountdownValue = 0;
    m_cameraOn = false;
    m_follow = false;
    MotionTracker::instance().setActive(false);
    releaseMotionCamera();
    if (m_driveTimer)
        m_driveTimer->stop();
    MotionKeys::instance().clearHeld();
    m_bindingEditor.disarmPicks();
    m_livePose = MotionPose();
    m_liveState = LiveMotionState();
    liveDriveLooks.clear();
    liveDriveMorphs.clear();
    m_recordMessage.clear();
    emit motionStateChanged();
}

void MotionService::setMotionFollow(bool on) {
    if (on == m_follow)
        return;
    if (on && !m_cameraOn) {
        // Follow needs the camera unless controller or keys drive everything.
        const std::optional<MotionBinding> binding = selectedMotionBinding();
        // Following the position takes a body in view, so it asks for the camera whatever the
        // binding holds.
        bool needsCamera = !binding || motionOptions.followPosition;
        if (binding) {
            // A part asks for the camera when it drives a segment and has no pad: segment 3 with
            // pad 0 does, segment 3 with pad 1 or segment -1 does not.
            for (int part = 0; part < motionBodyPartCount; ++part)
                needsCamera |= binding->partSegment[std::size_t(part)] >= 0 &&
                               binding->partPad[std::size_t(part)] == 0;
            for (const auto& [segment, pad] : {std::pair{binding->leftEye, binding->leftEyePad},
                                               std::pair{binding->rightEye, binding->rightEyePad},
                                               std::pair{binding->blink, binding->blinkPad},
                                               std::pair{binding->turn, binding->turnPad},
                                               std::pair{binding->nod, binding->nodPad}})
                needsCamera |= segment >= 0 && pad == 0;
        }
        if (needsCamera)
            setMotionCameraOn(true);
    }
    m_follow = on;
    if (on) {
        // A new follow starts with no home, no half-finished holds and no remembered key or
        // expression values, so times and poses from an earlier session do not carry over.
        m_liveState.followReady = false;
        m_liveState.homeSet = false;
        m_liveState.homeSetAtMs = 0;
        m_liveState.homeHoldStartMs = 0;
        m_liveState.homeHoldDone = false;
        m_liveState.recordHoldStartMs = 0;
        m_liveState.recordHoldDone = false;
        m_liveState.footStillSince = {};
        m_liveState.footLiftSince = {};
        m_liveState.footLostSince = {};
        m_liveState.keyBlink = m_liveState.keyTurn = m_liveState.keyNod = 0.0f;
        m_liveState.keyLookLeft = m_liveState.keyLookRight = QPointF();
        m_liveState.keyMouthSet = false;
        m_liveState.expressionState.clear();
        m_liveState.lastKeyTick = 0;
        ensureDriveTimer();
        if (!m_driveTimer->isActive())
            m_driveTimer->start();
    } else if (!motionRecording) {
        // Reached only without a recording: a running take still needs the held keys, the live
        // pose and the timer.
        MotionKeys::instance().clearHeld();
        m_livePose.active = false;
        stopDriveTimerUnlessNeeded();
        m_hub.redrawCanvasAndTimeline();
    }
    liveMotionDriveActive = m_cameraOn || m_follow;
    emit motionStateChanged();
}

void MotionService::setMotionMirror(bool on) {
    motionOptions.mirror = on;
    MotionTracker::instance().setMirrored(on);
    // Values gathered under the other orientation no longer fit, so the whole state starts over,
    // home included.
    m_liveState = LiveMotionState();
    emit motionStateChanged();
}

void MotionService::setMotionFollowPosition(bool on) {
    motionOptions.followPosition = on;
    // Home and follow start again; the rest of the live state is kept, unlike in setMotionMirror.
    m_liveState.homeSet = false;
    m_liveState.homeSetAtMs = 0;
    m_liveState.homeHoldStartMs = 0;
    m_liveState.homeHoldDone = false;
    m_liveState.followReady = false;
    emit motionStateChanged();
}

void MotionService::setMotionStrength(int percent) {
    // Kept within 0 to 100 because applyLiveMotion divides by 100 and hands on a share from 0 to
    // 1: 150 becomes 100, then 1.0.
    motionOptions.strength = std::clamp(percent, 0, 100);
    m_libraryMotion.updateMotionLibraryPreview();
}

void MotionService::setMotionSmoothing(int percent) {
    motionOptions.smooth = std::clamp(percent, 0, 100);
}

bool MotionService::isMotionKey(int key) const {
    // With neither a take nor follow running the figure is -1, the lookup is skipped and the
    // answer is false for every key.
    const int driven =
        motionRecording ? m_recordFigureId : (m_follow ? motionTargetFigureId() : -1);
    const auto found = driven < 0 ? motionBindings.end() : motionBindings.find(driven);
    return found != motionBindings.end() && claimedKeys(found->second).contains(key);
}

void MotionService::setMotionKeyHeld(int key, bool down) {
    MotionKeys::instance().setHeld(key, down);
    if (!m_follow && !motionRecording)
        return;
    // Applied at once, so a key shows without waiting for the next tick; the held state above is
    // stored even when nothing is driven.
    applyLiveMotion();
    if (!m_hub.playback().playing)
        m_hub.redrawCanvas();
}

bool MotionService::isMotionKeyHeld(int key) const {
    return MotionKeys::instance().isHeld(key);
}

int MotionService::motionTargetFigureId() const {
    // A take keeps its figure whatever is selected meanwhile.
    if (motionRecording && m_recordFigureId >= 0)
        return m_recordFigureId;
    const auto& selected = m_hub.selection().selectedFigureIds;
    return selected.empty() ? -1 : selected.front();
}

Figure MotionService::motionDrivenFigure() const {
    const int target = motionTargetFigureId();
    const int layer = motionRecording ? recordLayerIndex() : m_hub.currentLayer;
    // A default Figure is the answer when there is nothing to drive; applyLiveMotion stops on a
    // negative id.
    if (target < 0 || !m_hub.isValidLayer(layer))
        return {};
    // As stored: without the live pose itself laid over it. Past the layer's
    // end, as its last key shows it.
    const int playhead = std::max(0, m_hub.playback().playhead);
    if (const Figure* cached = cachedDrivenFigure(m_hub, layer, playhead, target))
        return *cached;
    Frame frame = resolveFrameWithFigure(layer, playhead, target);
    for (Figure& figure : frame.figures)
        if (figure.id == target)
            return std::move(figure);
    return {};
}

MouthSetup MotionService::mouthSetupForSegment(const Figure& figure, int segmentId) const {
    return m_host->mouthSetupForSegment(figure, segmentId);
}

int MotionService::motionSegmentImageCount(const Figure& figure, int segmentId) const {
    return m_host->motionSegmentImageCount(figure, segmentId);
}

// Builds one pose from the body, then pads, keys and expressions, and stores it in m_livePose for
// applyLivePerformance to lay over the drawn frame. The stored figure itself is left unchanged
// here.
void MotionService::applyLiveMotion() {
    // The library preview owns the live pose while it runs.
    if (m_libraryMotion.isMotionLibraryPreviewOn())
        return;
    const int target = motionTargetFigureId();
    const auto found = motionBindings.find(target);
    const MotionSample sample = MotionTracker::instance().latestSample();
    if (target < 0 || found == motionBindings.end()) {
        // The body is still reported without a figure to drive, so motionCameraStatusText can stop
        // asking someone to step into frame.
        m_livePose.hasPose = sample.hasPose;
        m_livePose.active = false;
        return;
    }
    const MotionBinding& binding = found->second;
    std::optional<Figure> resolved;
    const int layer = motionRecording ? recordLayerIndex() : m_hub.currentLayer;
    const Figure* driven =
        m_hub.isValidLayer(layer)
            ? cachedDrivenFigure(m_hub, layer, std::max(0, m_hub.playback().playhead), target)
            : nullptr;
    // resolved owns the composed copy, so driven stays valid to the end of the method.
    if (!driven)
        driven = &resolved.emplace(motionDrivenFigure());
    const Figure& figure = *driven;
    if (figure.id < 0)
        return;
    const double strength = motionOptions.strength / 100.0;
    const double smooth = motionOptions.smooth / 100.0;
    // Each recorded key is made from the one before it: the figure's moves
    // are measured from where the take began, or they would add up.
    const std::optional<QPointF> start =
        motionRecording ? m_recordStartPosition : std::optional<QPointF>();
    // A take begun at x 100 whose last key stands at 130 gives -30; a pose offset of 50 then
    // becomes 20, and the figure lands at 150, 50 from its start, instead of 180.
    const QPointF startOffset = start ? *start - figure.location : QPointF();
    MotionPose pose;
    if (sample.hasPose && m_cameraOn) {
        pose =
            mapTrackedMotion(sample, binding, figure, motionOptions.followPosition, strength,
                             smooth, m_liveState, motionOptions.mirror, startOffset, m_host.get());
    } else {
        // With the body out of view the home and record holds start over, so a gesture cannot
        // complete across the gap.
        m_liveState.homeHoldStartMs = m_liveState.recordHoldStartMs = 0;
        m_liveState.homeHoldDone = m_liveState.recordHoldDone = false;
        m_liveState.homeHoldProgress = m_liveState.recordHoldProgress = 0.0f;
    }
    // These calls write into the same pose in turn, so a later source works on what the earlier
    // ones left.
    applyControllerPads(pose, binding, figure, strength, smooth, m_liveState, m_host.get());
    applyKeyControls(pose, binding, figure, strength, m_liveState, m_host.get());
    applyExpressions(pose, binding, strength, smooth, m_liveState, m_host.get());
    if (start && pose.hasPosition)
        pose.position += startOffset;

    // Mouth buttons, mouth keys and frame keys can act on a pose nothing else made active, so
    // having one of them bound keeps the method from ending here.
    const bool buttonInput = binding.mouthOpenButton != 0 || !binding.mouthButtons.empty();
    if (!pose.active && binding.mouthKeys.empty() && binding.frameKeys.empty() && !buttonInput) {
        m_livePose.active = false;
        m_livePose.hasPose = buttonInput;
        return;
    }
    scaleLiveMorphValues(pose, figure, binding, *m_host);
    applyMouthButtons(pose, binding, figure, m_host.get());
    applyMouthOpenButton(pose, binding, figure, m_host.get());
    applyMouthKeys(pose, binding, figure, m_liveState, m_host.get());
    m_livePose = std::move(pose);

    // Rebuilt whole, so a segment that dropped out of the pose loses its old value; pose was moved
    // from, hence m_livePose is read.
    liveDriveLooks.clear();
    liveDriveMorphs.clear();
    for (const auto& [segment, offset] : m_livePose.offsets)
        liveDriveLooks[{target, segment}] = offset;
    for (const auto& [segment, weights] : m_livePose.morphWeights)
        liveDriveMorphs[{target, segment}] = weights;
}

void MotionService::applyLivePerformance(Frame& frame, int frameNumber, int layerIndex) {
    // Limited to the current layer at the playhead: other frames composed beside it keep their
    // stored poses.
    if (!isLivePerformanceActive() || layerIndex != m_hub.currentLayer ||
        frameNumber != m_hub.playback().playhead)
        return;
    const int target = motionTargetFigureId();
    for (Figure& figure : frame.figures) {
        if (figure.id != target)
            continue;
        applyMotionPose(figure, m_livePose, motionRecording ? &m_recordFramesBefore : nullptr);
        m_hub.buildFigure(frame, layerIndex, target);
        return;
    }
}

bool MotionService::isLivePerformanceActive() const {
    // Playback shows stored frames, so the live pose stands back while it runs.
    return !m_hub.playback().playing && m_livePose.active &&
           (m_cameraOn || m_follow || m_libraryMotion.isMotionLibraryPreviewOn()) &&
           !motionBindings.empty();
}

bool MotionService::liveImageIndexFor(int layerIndex, int frame, int figureId, int segmentId,
                                      int& out) const {
    // out is written only when true is returned. A pose that carries lips, or whose image index is
    // negative, gives no image.
    if (!isLivePerformanceActive() || layerIndex != m_hub.currentLayer ||
        frame != m_hub.playback().playhead || figureId != motionTargetFigureId() ||
        m_livePose.hasLips || m_livePose.imageSegment != segmentId || m_livePose.imageIndex < 0)
        return false;
    out = m_livePose.imageIndex;
    return true;
}

const QPointF* MotionService::liveDriveLook(int figureId, int segmentId) const {
    // Null means no live value: the drive is off, another figure is asked for, or the segment has
    // none.
    return liveMotionDriveActive && isMotionDrivenFigure(figureId)
               ? heldBySegment(liveDriveLooks, figureId, segmentId)
               : nullptr;
}

const QMap<QString, double>* MotionService::liveDriveMorphWeights(int figureId,
                                                                  int segmentId) const {
    return liveMotionDriveActive && isMotionDrivenFigure(figureId)
               ? heldBySegment(liveDriveMorphs, figureId, segmentId)
               : nullptr;
}

bool MotionService::homeSetRecently() const {
    // An unstarted clock has no meaningful elapsed time, so validity is tested first; the answer
    // is true through 1499 ms and false from 1500.
    return homeSetClock.isValid() && homeSetClock.elapsed() < homeSetShownMs;
}

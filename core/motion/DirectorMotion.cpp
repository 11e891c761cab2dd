#include "core/Hub.h"

#include "core/UnavailableCommand.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "core/motion/LimbMapping.h"
#include "core/motion/MotionService.h"

#include <algorithm>

void MotionService::stopLiveMotionDrive() {
    // The drive's camera and controller polling join here with motion
    // performance; what it leaves behind is its running and recording state.
    liveMotionDriveActive = false;
    motionRecording = false;
}

bool MotionService::isRecordingPastLayerEnd(int layerIndex, int frame) const {
    return motionRecording && !m_director.playback().playing &&
           frame == m_director.playback().playhead && m_director.isValidLayer(layerIndex) &&
           frame >= m_director.layers[std::size_t(layerIndex)].length();
}

bool MotionService::isLivePerformanceActive() const {
    return !m_director.playback().playing && !motionBindings.empty() && liveMotionDriveActive;
}

void MotionService::applyLivePerformance(Frame& frame, int frameNumber, int layerIndex) {
    // The performed pose arrives with the camera and controller drive; until a
    // source feeds it there is nothing to apply.
    Q_UNUSED(frame);
    Q_UNUSED(frameNumber);
    Q_UNUSED(layerIndex);
}

bool MotionService::liveImageIndexFor(int layerIndex, int frame, int figureId, int segmentId,
                                      int& out) const {
    // Face parts are driven with the camera's face tracking; until it feeds
    // them no segment is live.
    Q_UNUSED(layerIndex);
    Q_UNUSED(frame);
    Q_UNUSED(figureId);
    Q_UNUSED(segmentId);
    Q_UNUSED(out);
    return false;
}

bool MotionService::isLiveDrivenFigure(int figureId) const {
    if (!liveMotionDriveActive && !motionRecording)
        return false;
    return !m_director.selection().selectedFigureIds.empty() &&
           m_director.selection().selectedFigureIds.front() == figureId;
}

void MotionService::saveTimelineAction() {
    reportUnavailableCommand(m_director, tr("Save Action from Frames"));
}

void MotionService::setMotionCameraOn(bool on) {
    // The camera itself joins with motion capture; switching off stops what it drives.
    if (on)
        return;
    stopLiveMotionDrive();
    motionCountdownActive = false;
}

void MotionService::autoBindMotionFromClipNames(const Figure& figure) {
    if (figure.id < 0 || figure.segments.empty())
        return;
    const auto stored = motionBindings.find(figure.id);
    MotionBinding binding = stored != motionBindings.end() ? stored->second : MotionBinding();
    binding.figureId = figure.id;
    dropRepeatedPartSegments(binding);
    const bool found = mapLimbsByName(
        binding, figure, [this](int clipId) { return m_director.clips().clipDisplayName(clipId); });
    // Dropping a repeated segment alone is not worth storing.
    const bool anyMapped = std::any_of(binding.partSegment.begin(), binding.partSegment.end(),
                                       [](int segment) { return segment >= 0; });
    if (!found || !anyMapped)
        return;
    motionBindings[figure.id] = binding;
    m_director.markModified();
}

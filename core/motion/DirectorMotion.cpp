#include "core/Director.h"

#include "core/UnavailableCommand.h"

void Director::stopLiveMotionDrive() {
    // The drive's camera and controller polling join here with motion
    // performance; what it leaves behind is its running and recording state.
    liveMotionDriveActive = false;
    motionRecording = false;
}

bool Director::isRecordingPastLayerEnd(int layerIndex, int frame) const {
    return motionRecording && !playing && frame == playhead && isValidLayer(layerIndex) &&
           frame >= layers[std::size_t(layerIndex)].length();
}

bool Director::isLivePerformanceActive() const {
    return !playing && !motionBindings.empty() && liveMotionDriveActive;
}

void Director::applyLivePerformance(Frame& frame, int frameNumber, int layerIndex) {
    // The performed pose arrives with the camera and controller drive; until a
    // source feeds it there is nothing to apply.
    Q_UNUSED(frame);
    Q_UNUSED(frameNumber);
    Q_UNUSED(layerIndex);
}

bool Director::isLiveDrivenFigure(int figureId) const {
    if (!liveMotionDriveActive && !motionRecording)
        return false;
    return !selectedFigureIds.empty() && selectedFigureIds.front() == figureId;
}

void Director::saveTimelineAction() {
    reportUnavailableCommand(*this, tr("Save Action from Frames"));
}

void Director::setMotionCameraOn(bool on) {
    // The camera itself joins with motion capture; switching off stops what it drives.
    if (on)
        return;
    stopLiveMotionDrive();
    motionCountdownActive = false;
}

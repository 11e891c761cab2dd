// The motion panel's recording settings: countdown, voice, stop frame and the
// record button.
#include "core/Hub.h"

#include "motion/MotionFieldEdits.h"
#include "motion/MotionService.h"

#include <algorithm>

using MotionFieldEdits::assign;

void MotionService::setMotionCountdown(bool on) {
    if (motionRecording || motionCountdownActive)
        return;
    motionOptions.countdown = on;
    emit motionStateChanged();
}

void MotionService::setMotionRecordVoice(bool on) {
    if (motionRecording || motionCountdownActive)
        return;
    motionOptions.recordVoice = on;
    emit motionStateChanged();
}

void MotionService::setMotionStopFrame(int frame) {
    if (motionRecording || motionCountdownActive)
        return;
    // The panel counts frames from 1 and the stored value from 0, so 12 is kept as 11. Zero or
    // less is stored as -1, which the recording code reads as no stop frame.
    motionOptions.stopFrame = frame <= 0 ? -1 : frame - 1;
    m_recordMessage.clear();
    emit motionStateChanged();
}

void MotionService::setMotionRecordButton(int input) {
    // A code that isRecordButtonCode refuses is stored as 0. When nothing changes, the project is
    // not marked modified and no signal goes out.
    if (!assign(motionOptions.recordButton, isRecordButtonCode(input) ? input : 0))
        return;
    // The remembered state belongs to the old button; pollMotionRecordToggle compares its next
    // reading with it.
    m_recordButtonWasDown = false;
    if (motionOptions.recordButton != 0)
        ensureDriveTimer();
    m_hub.markModified();
    emit motionStateChanged();
}

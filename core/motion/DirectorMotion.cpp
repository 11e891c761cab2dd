#include "core/Director.h"

void Director::stopLiveMotionDrive() {
    // The drive's camera and controller polling join here with motion
    // performance; what it leaves behind is its running and recording state.
    liveMotionDriveActive = false;
    motionRecording = false;
}

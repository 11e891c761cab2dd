/*
 * Switching off ends the Director's drive and countdown; switching on changes nothing.
 */
#include "core/motion/MotionCamera.h"

#include "core/Director.h"

void setMotionCameraOn(Director& director, bool on) {
    if (on)
        return;
    director.stopLiveMotionDrive();
    director.motionCountdownActive = false;
}

#pragma once

class Director;

// Switches the camera drive of motion performance; off also stops a
// recording and its countdown. The camera itself joins with motion capture.
void setMotionCameraOn(Director& director, bool on);

#pragma once

// The wind blowing at a frame.
struct WindState {
    double angle = 0.0; // degrees
    double strength = 0.0;
    double turbulence = 3.0;
    int tweenType = 1;
};

#pragma once

#include "model/Frame.h"

#include <map>

// Frames of the live-physics preview, per layer and frame, over the window of
// frames last simulated.
struct LivePhysicsPreview {
    // Drops every cached frame.
    void clear() { *this = LivePhysicsPreview(); }

    bool valid = false;
    int firstFrame = -1;
    int lastFrame = -1;
    std::map<int, std::map<int, Frame>> layerFrames;
    int counter = 0;
};

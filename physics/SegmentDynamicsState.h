#pragma once

#include <map>
#include <tuple>

class Frame;

// The simulated state of the segments with dynamics on, per body and total
// frame, with the last frame simulated. Filled by the segment dynamics, cut
// back by edits.
struct SegmentDynamicsState {
    // One simulated segment at one frame.
    struct BodyState {
        double angle = 0.0;
        double angularVelocity = 0.0;
    };
    struct Body {
        std::map<int, BodyState> frames;
        int lastSimulatedFrame = -1;
    };
    // (layer index, figure id, segment id)
    using BodyKey = std::tuple<int, int, int>;

    void clearSegmentDynamics() { bodies.clear(); }
    // Drops every state at or after fromFrame; a body simulated that far now
    // ends at fromFrame - 1.
    void truncateSegmentDynamics(int fromFrame);
    // Writes the live states of the layer's bodies into the frame's segments
    // with dynamics on; true when it wrote.
    bool applyLiveDynamicsState(int layerIndex, Frame& frame) const;

    std::map<BodyKey, Body> bodies;
};

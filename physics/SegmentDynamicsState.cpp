/*
 * Cuts recorded segment angles back to an earlier frame and copies the newest ones left into a
 * frame's segments. Both work on the same body map, so after a cut the live angle comes from the
 * last frame kept.
 */
#include "physics/SegmentDynamicsState.h"

#include "model/Frame.h"

void SegmentDynamicsState::truncateSegmentDynamics(int fromFrame) {
    for (auto& [key, body] : bodies) {
        // lower_bound includes fromFrame itself: cutting frames 3, 4 and 5 from 4 leaves only 3.
        body.frames.erase(body.frames.lower_bound(fromFrame), body.frames.end());
        if (body.lastSimulatedFrame >= fromFrame)
            body.lastSimulatedFrame = fromFrame - 1;
    }
}

bool SegmentDynamicsState::applyLiveDynamicsState(int layerIndex, Frame& frame) const {
    bool wrote = false;
    for (Figure& figure : frame.figures) {
        for (Segment& segment : figure.segments) {
            if (!segment.dynamics || segment.polyfillPlaceholder)
                continue;
            const auto body = bodies.find({layerIndex, figure.id, segment.id});
            if (body == bodies.end() || body->second.frames.empty())
                continue;
            segment.angle = body->second.frames.rbegin()->second.angle;
            segment.updateVector();
            wrote = true;
        }
    }
    return wrote;
}

#pragma once

#include "lipsync/MouthLook.h"

#include <array>

// The body parts a binding maps segments to, by index: head, lower torso,
// left upper arm, forearm, hand, right upper arm, forearm, hand, left thigh,
// shin, foot, right thigh, shin, foot, upper torso.
inline constexpr int motionBodyPartCount = 15;

// How one figure follows live motion. A fresh binding belongs to no figure,
// maps no body part and holds the preset look of every mouth style.
struct MotionBinding {
    MotionBinding();

    int figureId = -1;
    // Segment id per body part; -1 unmapped. A segment serves one part at most.
    std::array<int, motionBodyPartCount> partSegment;
    std::array<double, motionBodyPartCount> partOffset{};
    // The input driving each part instead of the camera: -1 off (mapped and
    // still), 0 the camera.
    std::array<int, motionBodyPartCount> partPad{};
    // Entry s: the look of mouth style s.
    std::array<MouthLook, 11> mouthLooks;
};

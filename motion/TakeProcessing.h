#pragma once

#include "motion/MotionLibrary.h"
#include "motion/MotionSample.h"

#include <QPointF>

#include <array>
#include <vector>

// The seventeen body points a take keeps: nose, shoulders, elbows, wrists,
// index fingers, hips, knees, ankles and foot tips (left before right).
inline constexpr int takePointCount = 17;

// One frame of a take recorded from the camera: the tracked body points in
// normalised image coordinates plus the measurements the conversion needs.
struct TakeFrame {
    float time = 0.0f;
    bool hasPose = false;
    bool facesLeft = true;
    bool facesCamera = false;
    // Root displacement in metres (x right, y up), filled by the conversion.
    float rootX = 0.0f;
    float rootY = 0.0f;
    bool hipsValid = false;
    // Hip centre in pixels of the analysed image.
    float hipX = 0.0f;
    float hipY = 0.0f;
    // Pixels from the hip centre to the farther foot.
    float legReach = 0.0f;
    // Metres, from the world landmarks.
    float legLength = 0.85f;
    std::array<QPointF, takePointCount> points{};
    std::array<bool, takePointCount> pointValid{};
};

using Take = std::vector<TakeFrame>;

// Which groups an action carries: head, torso, left arm, right arm, left
// leg, right leg.
using BodyPartSwitches = std::array<bool, 6>;
inline constexpr BodyPartSwitches allBodyParts{true, true, true, true, true, true};

// Appends the sample's frame unless it comes less than 30 ms after the last.
void appendTakeFrame(Take& take, const MotionSample& sample, double time);
// The points and facing of a sample for live display.
TakeFrame takeFrameFromSample(const MotionSample& sample);
// The take at a time, interpolated between its frames.
TakeFrame sampleTake(const Take& frames, double time);
// `a` where weight is 1, `b` carried to `a`'s hips where it is 0.
TakeFrame blendTakeFrames(const TakeFrame& a, const TakeFrame& b, double weight);
// The frames first..last (inclusive) as a side-view action; an empty clip
// when the range is unusable. Without `useGivenFacing` the facing is voted
// from the frames and written to `facesLeft` when given.
MotionClip buildActionFromTake(const Take& take, int first, int last, bool smoothSeam,
                               double seamSeconds, const BodyPartSwitches& switches,
                               bool* facesLeft, bool useGivenFacing);
// The seam slider's start value (0..100) for a take spanning the seconds:
// a quarter second of blend where the take allows it, none under 0.6 s.
int defaultSeamValue(double span);
// The angles of one frame in the two side views.
void takeFrameToPose(const TakeFrame& frame, const BodyPartSwitches& switches, bool facesLeft,
                     PoseFrame& pose);

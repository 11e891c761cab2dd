#pragma once

#include "motion/LiveMotionState.h"
#include "motion/MotionBinding.h"
#include "motion/MotionPose.h"
#include "motion/MotionSample.h"

#include <QPointF>

#include <map>
#include <utility>

class Figure;
class MotionMappingServices;

// A landmark counts as seen from this confidence on.
inline constexpr float landmarkSeenConfidence = 0.35f;

// The angle brought into [-pi, pi].
double wrapAngle(double angle);
// The per-tick share of a new value: 1 - 0.85 * smoothing (0..1).
double smoothingBlend(double smooth);

// The two pose landmarks a body part is measured between.
std::pair<int, int> limbLandmarks(int part, bool mirror);
// The part's direction in scene space (up is -pi/2); `seen` tells whether
// both its landmarks were seen. The head and torso give the direction
// across their shoulder or ear line (the torso the spine when the hips show).
double limbAngle(const MotionSample& sample, int part, bool mirror, bool* seen = nullptr);

// One arm up and the other held straight out, held 1200 ms: true once per
// hold. `since`, `latched` and `progress` are the caller's.
bool detectRecordGesture(const MotionSample& sample, qint64 now, qint64& since, bool& latched,
                         float& progress);

// An adaptive low-pass filter of the hip position.
QPointF followFilter(LiveMotionState& state, const QPointF& input, qint64 now, double smooth);

// The scene position of the segment's end through its parents from the
// root, with the angles (and lengths) of the maps where they have them.
QPointF segmentChainEnd(const Figure& figure, int segmentId, const QPointF& root,
                        const std::map<int, double>& angles,
                        const std::map<int, double>* lengths = nullptr);
// Bends the two segments (the lower a child of the upper) so that the
// lower one's end meets the target, as near to their angles as can be.
// False, with the map untouched, when it cannot.
bool reachTwoBoneTo(const Figure& figure, int upperId, int lowerId, const QPointF& root,
                    const QPointF& target, std::map<int, double>& angles,
                    const std::map<int, double>* lengths = nullptr);
// The same reach with the target the upper segment's start plus the offset.
bool reachTwoBone(const Figure& figure, int upperId, int lowerId, const QPointF& root,
                  const QPointF& offset, std::map<int, double>& angles,
                  const std::map<int, double>* lengths = nullptr);

// Body, face and mouth of a tracked sample as the pose of the driven figure
// (a copy): limb angles, gestures, the follow position, planted feet, then
// eyes, blink, mouth, turn and nod. A sample without a body gives an
// inactive pose and leaves the state alone.
MotionPose mapTrackedMotion(const MotionSample& sample, const MotionBinding& binding,
                            const Figure& figure, bool followPosition, double strength,
                            double smooth, LiveMotionState& state, bool mirror,
                            const QPointF& rootOffset, const MotionMappingServices* services);

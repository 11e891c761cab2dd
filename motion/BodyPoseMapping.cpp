/*
 * Turns one tracked camera sample into a pose for a stick figure: an angle per bound segment and,
 * when following is on, a position. mapTrackedMotion drives it, smoothing limb angles, watching
 * for two arm gestures, following the hips and holding planted feet in place, then handing over to
 * the eye, mouth and turn mappings. What has to last between samples, such as smoothed angles,
 * hold timers and foot plants, lives in the caller's LiveMotionState, so samples must arrive in
 * time order with the same state. Segment angles are absolute, in radians, with y pointing down.
 */
#include "motion/BodyPoseMapping.h"

#include "model/Figure.h"
#include "motion/FaceMapping.h"
#include "motion/MotionMappingServices.h"
#include "motion/MouthMapping.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double pi = std::numbers::pi;

// Landmarks: 0 nose, 11/12 shoulders, 13/14 elbows, 15/16 wrists, 23/24 hips.
constexpr int nose = 0;
constexpr int leftShoulder = 11, rightShoulder = 12;
constexpr int leftElbow = 13, rightElbow = 14;
constexpr int leftWrist = 15, rightWrist = 16;
constexpr int leftHip = 23, rightHip = 24;

// Indexes the landmarks directly, so `landmark` must be a valid index.
bool isSeen(const MotionSample& sample, int landmark) {
    return sample.pose[std::size_t(landmark)].confidence >= landmarkSeenConfidence;
}

bool allSeen(const MotionSample& sample, std::initializer_list<int> landmarks) {
    return std::all_of(landmarks.begin(), landmarks.end(),
                       [&](int landmark) { return isSeen(sample, landmark); });
}

// Image size used to measure in pixels; 1 by 1 when the sample has none.
QPointF pixelScale(const MotionSample& sample) {
    return {sample.width > 0 ? double(sample.width) : 1.0,
            sample.height > 0 ? double(sample.height) : 1.0};
}

// Distances and angles have to be measured in pixels: normalised x and y have different scales
// unless the image is square.
QPointF pixelPoint(const MotionSample& sample, int landmark) {
    const TrackedLandmark& point = sample.pose[std::size_t(landmark)];
    const QPointF scale = pixelScale(sample);
    return {double(point.x) * scale.x(), double(point.y) * scale.y()};
}

QPointF normalisedPoint(const MotionSample& sample, int landmark) {
    const TrackedLandmark& point = sample.pose[std::size_t(landmark)];
    return {double(point.x), double(point.y)};
}

double length(const QPointF& v) {
    return std::hypot(v.x(), v.y());
}

// The arm (shoulder, elbow, wrist) raised above the head.
bool armUp(const MotionSample& sample, int shoulder, int elbow, int wrist, double span) {
    const QPointF s = pixelPoint(sample, shoulder);
    const QPointF e = pixelPoint(sample, elbow);
    const QPointF w = pixelPoint(sample, wrist);
    const double line = pixelPoint(sample, nose).y() - 0.15 * span;
    const double rise = s.y() - w.y();
    return w.y() < line && e.y() < s.y() && rise > 0.9 * span &&
           std::abs(w.x() - s.x()) < 1.25 * rise;
}

// The unit for the gesture limits, which makes them independent of the distance to the camera. The
// floor of 1 keeps it from reaching zero when the shoulders coincide, as when seen from the side.
double shoulderSpan(const MotionSample& sample) {
    return std::max(1.0,
                    length(pixelPoint(sample, leftShoulder) - pixelPoint(sample, rightShoulder)));
}

// The arm held straight out to its side.
bool armOut(const MotionSample& sample, int shoulder, int elbow, int wrist, double span) {
    const double middle =
        0.5 * (pixelPoint(sample, leftShoulder).x() + pixelPoint(sample, rightShoulder).x());
    const QPointF s = pixelPoint(sample, shoulder);
    const QPointF e = pixelPoint(sample, elbow);
    const QPointF w = pixelPoint(sample, wrist);
    const auto side = [middle](double x) { return x < middle ? -1 : 1; };
    const double sd = std::abs(s.x() - middle);
    const double ed = std::abs(e.x() - middle);
    const double wd = std::abs(w.x() - middle);
    return side(w.x()) == side(s.x()) && side(e.x()) == side(s.x()) && wd >= sd + 0.55 * span &&
           ed >= sd + 0.15 * span && ed <= wd + 0.2 * span &&
           std::abs(w.y() - s.y()) < 0.45 * span && std::abs(e.y() - s.y()) < 0.55 * span;
}

// Both arms up, held 500 ms: true once per hold.
bool detectHomeGesture(const MotionSample& sample, qint64 now, LiveMotionState& state) {
    const bool armsSeen = allSeen(
        sample, {nose, leftShoulder, rightShoulder, leftElbow, rightElbow, leftWrist, rightWrist});
    const double span = armsSeen ? shoulderSpan(sample) : 1.0;
    if (armsSeen && allSeen(sample, {leftHip, rightHip}) &&
        armUp(sample, leftShoulder, leftElbow, leftWrist, span) &&
        armUp(sample, rightShoulder, rightElbow, rightWrist, span)) {
        // Zero stands for "no hold running".
        if (state.homeHoldStartMs == 0)
            state.homeHoldStartMs = now;
        if (state.homeHoldDone) {
            state.homeHoldProgress = 1.0f;
            return false;
        }
        const qint64 held = now - state.homeHoldStartMs;
        state.homeHoldProgress = float(std::clamp(double(held) / 500.0, 0.0, 1.0));
        if (held < 500)
            return false;
        state.homeHoldDone = true;
        return true;
    }
    state.homeHoldStartMs = 0;
    state.homeHoldDone = false;
    state.homeHoldProgress = 0.0f;
    return false;
}

double segmentAngleOf(const Segment& segment) {
    return std::atan2(segment.dy, segment.dx);
}

double segmentLengthOf(const Segment& segment) {
    return std::hypot(segment.dx, segment.dy);
}

// Lengths are unscaled whether they come from the map or the drawing; callers multiply by the
// figure's scale.
double lengthIn(const Segment& segment, const std::map<int, double>* lengths) {
    if (lengths) {
        const auto found = lengths->find(segment.id);
        if (found != lengths->end())
            return found->second;
    }
    return segmentLengthOf(segment);
}

// Null for a negative or unknown id. The pointer leads into the figure's own list and holds only
// as long as that list is unchanged.
const Segment* findSegment(const Figure& figure, int segmentId) {
    const int index = segmentId < 0 ? -1 : figure.segmentIndex(segmentId);
    return index < 0 ? nullptr : &figure.segments[std::size_t(index)];
}

// Forgets the leg entirely, including its last position, so the next sample starts with a speed of
// 0.
void clearLeg(LiveMotionState& state, std::size_t leg) {
    state.footPlanted[leg] = false;
    state.footStillSince[leg] = 0;
    state.footLiftSince[leg] = 0;
    state.footLostSince[leg] = 0;
    state.footHasLast[leg] = false;
}

// Lets go of the floor but keeps the last position, so speed goes on being measured and the foot
// has to rest again before it is replanted.
void unplant(LiveMotionState& state, std::size_t leg) {
    state.footPlanted[leg] = false;
    state.footLiftSince[leg] = 0;
    state.footStillSince[leg] = 0;
}

// Keeps a foot that touched the floor where it touched it while the body
// moves above it.
void plantFeet(MotionPose& pose, const MotionSample& sample, const MotionBinding& binding,
               const Figure& figure, LiveMotionState& state, bool mirror, const QPointF& root,
               qint64 now) {
    struct Leg {
        int thigh, shin, foot;
    };
    constexpr std::array<Leg, 2> legs{Leg{8, 9, 10}, Leg{11, 12, 13}};
    std::array<QPointF, 2> feet;
    std::array<bool, 2> seen{};
    bool hasFloor = false;
    double floor = 0.0;
    for (std::size_t k = 0; k < 2; ++k) {
        const auto [a, b] = limbLandmarks(legs[k].foot, mirror);
        seen[k] = isSeen(sample, a) && isSeen(sample, b);
        feet[k] = 0.5 * (normalisedPoint(sample, a) + normalisedPoint(sample, b));
        if (seen[k]) {
            // The floor is the lower of the seen feet, so it has the larger y. With one foot in
            // view, that foot is the floor.
            floor = hasFloor ? std::max(floor, feet[k].y()) : feet[k].y();
            hasFloor = true;
        }
    }
    for (std::size_t k = 0; k < 2; ++k) {
        const int thighId = binding.partSegment[std::size_t(legs[k].thigh)];
        const int shinId = binding.partSegment[std::size_t(legs[k].shin)];
        const Segment* thigh = findSegment(figure, thighId);
        const Segment* shin = findSegment(figure, shinId);
        // Planting needs a plain two-bone leg: both parts bound to segments and not driven by
        // another input, the shin attached to the thigh, and both angles mapped in this sample.
        // The last condition also means the lookups below never insert a new angle.
        if (!thigh || !shin || binding.partPad[std::size_t(legs[k].thigh)] != 0 ||
            binding.partPad[std::size_t(legs[k].shin)] != 0 || shin->parent != thighId ||
            !pose.angles.contains(thighId) || !pose.angles.contains(shinId)) {
            clearLeg(state, k);
            continue;
        }
        if (!seen[k]) {
            if (state.footLostSince[k] == 0)
                state.footLostSince[k] = now;
            // A planted foot survives a gap in tracking of up to 500 ms. During the gap the leg
            // simply keeps its mapped angles.
            if (now - state.footLostSince[k] > 500) {
                state.footPlanted[k] = false;
                state.footStillSince[k] = 0;
            }
            continue;
        }
        state.footLostSince[k] = 0;
        double speed = 0.0;
        if (state.footHasLast[k]) {
            // The step is limited to between 1/240 s and 0.2 s, so samples with equal times do not
            // divide by zero.
            const double dt =
                std::clamp(double(now - state.footLastTime[k]) / 1000.0, 1.0 / 240.0, 0.2);
            speed = length(feet[k] - state.footLast[k]) / dt;
        }
        state.footLast[k] = feet[k];
        state.footLastTime[k] = now;
        state.footHasLast[k] = true;
        const bool onFloor = hasFloor && feet[k].y() >= floor - 0.035;

        if (state.footPlanted[k]) {
            const QPointF plant = state.footPlant[k];
            // Any one of these counts as lifting: rising by more than 0.015, drifting sideways by
            // more than 0.04, or moving faster than 0.3 per second. That speed is well over the
            // 0.12 needed to plant, which keeps the foot from switching back and forth.
            const bool lifted = plant.y() - 0.015 > feet[k].y() ||
                                std::abs(feet[k].x() - plant.x()) > 0.04 || speed > 0.3;
            if (lifted) {
                if (state.footLiftSince[k] == 0)
                    state.footLiftSince[k] = now;
                // Until the lift has lasted 40 ms the foot is still held below, so a single noisy
                // sample does not free it.
                if (now - state.footLiftSince[k] >= 40) {
                    unplant(state, k);
                    continue;
                }
            } else {
                state.footLiftSince[k] = 0;
            }
            // The reach changes only these two angles: keep them to go back.
            const double thighWas = pose.angles[thighId];
            const double shinWas = pose.angles[shinId];
            if (reachTwoBoneTo(figure, thighId, shinId, root, state.footPlantScene[k],
                               pose.angles)) {
                // A turn of more than 1.2 radians in either joint means the body has moved too far
                // from the plant. The leg then returns to its mapped angles and the foot is
                // released, instead of snapping into a new shape.
                const bool small = std::abs(wrapAngle(pose.angles[shinId] - shinWas)) <= 1.2 &&
                                   std::abs(wrapAngle(pose.angles[thighId] - thighWas)) <= 1.2;
                if (!small) {
                    pose.angles[thighId] = thighWas;
                    pose.angles[shinId] = shinWas;
                    unplant(state, k);
                }
            }
            continue;
        }
        // The foot must be close to the floor and nearly still for 150 ms.
        if (onFloor && speed < 0.12) {
            if (state.footStillSince[k] == 0)
                state.footStillSince[k] = now;
            if (now - state.footStillSince[k] >= 150) {
                state.footPlanted[k] = true;
                state.footPlant[k] = feet[k];
                // The spot is where the shin ends with this sample's own angles, so the leg does
                // not jump at the moment of planting.
                state.footPlantScene[k] = segmentChainEnd(figure, shinId, root, pose.angles);
            }
        } else {
            state.footStillSince[k] = 0;
        }
    }
}

} // namespace

// Brings an angle into -pi to pi, so a difference of two angles gives the shorter way round: 3 *
// pi / 2 becomes -pi / 2. Infinite or NaN input gives 0, which keeps it from spreading into stored
// angles.
double wrapAngle(double angle) {
    // Most angles are in range already, and remainder is slow.
    if (angle >= -pi && angle <= pi)
        return angle;
    if (!std::isfinite(angle))
        return 0.0;
    return std::remainder(angle, 2.0 * pi);
}

// The share of the remaining gap closed per sample: 1 at no smoothing, 0.575 at 0.5 and 0.15 at
// full smoothing. It never reaches 0, so a smoothed angle always keeps moving towards its target.
double smoothingBlend(double smooth) {
    return 1.0 - 0.85 * std::clamp(smooth, 0.0, 1.0);
}

// For parts 2 to 13 the pair runs from the near joint to the far one, so the angle points along
// the limb: part 2 is 11 to 13, and 12 to 14 when mirrored. Parts 0, 1 and 14 use a pair across
// the body that is the same both ways.
std::pair<int, int> limbLandmarks(int part, bool mirror) {
    // Mirror off, then mirror on (left and right swap sides).
    static constexpr std::array<std::array<std::pair<int, int>, 2>, 15> table{{
        {{{7, 8}, {7, 8}}},
        {{{11, 12}, {11, 12}}},
        {{{11, 13}, {12, 14}}},
        {{{13, 15}, {14, 16}}},
        {{{15, 19}, {16, 20}}},
        {{{12, 14}, {11, 13}}},
        {{{14, 16}, {13, 15}}},
        {{{16, 20}, {15, 19}}},
        {{{23, 25}, {24, 26}}},
        {{{25, 27}, {26, 28}}},
        {{{27, 31}, {28, 32}}},
        {{{24, 26}, {23, 25}}},
        {{{26, 28}, {25, 27}}},
        {{{28, 32}, {27, 31}}},
        {{{11, 12}, {11, 12}}},
    }};
    if (part < 0 || part >= int(table.size()))
        return {0, 0};
    return table[std::size_t(part)][mirror ? 1 : 0];
}

// The direction of a part in the image, as an absolute angle. `seen` speaks only for the part's
// own two landmarks; an angle is returned either way, and the caller decides whether to use it.
double limbAngle(const MotionSample& sample, int part, bool mirror, bool* seen) {
    const auto [a, b] = limbLandmarks(part, mirror);
    if (seen)
        *seen = isSeen(sample, a) && isSeen(sample, b);
    double dx = double(sample.pose[std::size_t(b)].x - sample.pose[std::size_t(a)].x);
    double dy = double(sample.pose[std::size_t(b)].y - sample.pose[std::size_t(a)].y);
    // Undoes the image's aspect ratio: a step of 0.1 by 0.1 in a 1920 by 1080 image is 192 by 108
    // pixels, about 29 degrees rather than 45.
    if (sample.width > 0 && sample.height > 0) {
        dx *= sample.width;
        dy *= sample.height;
    }
    const bool torso = part == 1 || part == 14;
    // With shoulders and hips in view the torso follows the line from the middle of the hips to
    // the middle of the shoulders. A line of a pixel or less has no usable direction and falls
    // through to the shoulder line.
    if (torso && allSeen(sample, {leftShoulder, rightShoulder, leftHip, rightHip})) {
        const QPointF spine =
            0.5 * (pixelPoint(sample, leftShoulder) + pixelPoint(sample, rightShoulder)) -
            0.5 * (pixelPoint(sample, leftHip) + pixelPoint(sample, rightHip));
        if (length(spine) > 1.0)
            return std::atan2(spine.y(), spine.x());
    }
    double angle = std::atan2(dy, dx);
    if (part >= 2 && part <= 13)
        return angle;
    // The line across the body may run either way, so it is first turned to point right and then a
    // quarter turn back, to point up. Level shoulders with dx = -100 give pi, then 0, then -pi /
    // 2.
    if (dx < 0.0)
        angle = wrapAngle(angle + pi);
    return wrapAngle(angle - pi / 2.0);
}

// One arm up and the other straight out, either way round, held for 1200 ms. Having exactly one
// arm up keeps it apart from the home gesture, which needs both. The caller owns the hold's three
// values and must pass the same ones each time; it returns true once, then not again until the
// gesture is dropped.
bool detectRecordGesture(const MotionSample& sample, qint64 now, qint64& since, bool& latched,
                         float& progress) {
    bool held = false;
    if (sample.hasPose && allSeen(sample, {nose, leftShoulder, rightShoulder, leftElbow, rightElbow,
                                           leftWrist, rightWrist})) {
        const double span = shoulderSpan(sample);
        const bool left = armUp(sample, leftShoulder, leftElbow, leftWrist, span);
        const bool right = armUp(sample, rightShoulder, rightElbow, rightWrist, span);
        if (left != right)
            held = left ? armOut(sample, rightShoulder, rightElbow, rightWrist, span)
                        : armOut(sample, leftShoulder, leftElbow, leftWrist, span);
    }
    if (!held) {
        since = 0;
        latched = false;
        progress = 0.0f;
        return false;
    }
    if (since == 0)
        since = now;
    if (latched) {
        progress = 1.0f;
        return false;
    }
    progress = float(std::clamp(double(now - since) / 1200.0, 0.0, 1.0));
    if (now - since < 1200)
        return false;
    latched = true;
    return true;
}

// A low-pass filter whose cutoff rises with speed: it is steady when the body is still and lags
// little when it moves fast. The first input passes unchanged and starts the filter.
QPointF followFilter(LiveMotionState& state, const QPointF& input, qint64 now, double smooth) {
    if (!state.followReady) {
        state.followFiltered = input;
        state.followSpeed = QPointF();
        state.followLastTime = now;
        state.followReady = true;
        return input;
    }
    const double dt = std::clamp(double(now - state.followLastTime) / 1000.0, 1.0 / 240.0, 0.2);
    // The speed estimate is itself filtered, with a fixed cutoff of 1 Hz, so that jitter does not
    // open the filter.
    const double speedAlpha = 1.0 / (1.0 + (1.0 / (2.0 * pi)) / dt);
    state.followSpeed += ((input - state.followFiltered) / dt - state.followSpeed) * speedAlpha;
    const double s = std::clamp(smooth, 0.0, 1.0);
    // At rest the cutoff is 3 Hz without smoothing and 1 Hz at full smoothing. With 1/30 s between
    // samples, that closes about 39 or 17 percent of the gap. Being at least 1, it can be divided
    // by below.
    const double cutoff = length(state.followSpeed) * (0.5 + 1.5 * s) + (3.0 - 2.0 * s);
    const double alpha = 1.0 / (1.0 + (1.0 / (2.0 * pi * cutoff)) / dt);
    state.followFiltered += (input - state.followFiltered) * alpha;
    state.followLastTime = now;
    return state.followFiltered;
}

// Finds where a segment ends in the scene by walking up to the top segment and then adding the
// segments from there down. A negative id has no chain and gives the root itself.
QPointF segmentChainEnd(const Figure& figure, int segmentId, const QPointF& root,
                        const std::map<int, double>& angles, const std::map<int, double>* lengths) {
    std::vector<const Segment*> chain;
    for (int id = segmentId; id >= 0;) {
        const Segment* segment = findSegment(figure, id);
        if (!segment || chain.size() >= figure.segments.size())
            return root; // missing, or a parent cycle
        chain.push_back(segment);
        id = segment->parent;
    }
    QPointF point = root;
    double turned = 0.0;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Segment& segment = **it;
        // A segment without a mapped angle turns along with its nearest mapped ancestor: if that
        // one is drawn at 0 and mapped to 0.5, a child drawn at 1.0 comes out at 1.5. A mapped
        // angle is absolute and replaces the inherited turn.
        double angle = segmentAngleOf(segment) + turned;
        const auto mapped = angles.find(segment.id);
        if (mapped != angles.end()) {
            angle = mapped->second;
            turned = wrapAngle(angle - segmentAngleOf(segment));
        }
        point +=
            QPointF(std::cos(angle), std::sin(angle)) * lengthIn(segment, lengths) * figure.scale;
    }
    return point;
}

// Solves the two angles that bring the lower segment's end to the target, by the law of cosines.
// `angles` is both input, for the segments above and the present bend, and output; it is left
// alone when false is returned.
bool reachTwoBoneTo(const Figure& figure, int upperId, int lowerId, const QPointF& root,
                    const QPointF& target, std::map<int, double>& angles,
                    const std::map<int, double>* lengths) {
    const Segment* upper = findSegment(figure, upperId);
    const Segment* lower = findSegment(figure, lowerId);
    if (!upper || !lower || lower->parent != upperId)
        return false;
    const double a = lengthIn(*upper, lengths) * figure.scale;
    const double b = lengthIn(*lower, lengths) * figure.scale;
    // Written as a negation so that NaN fails too; a bone without length would mean dividing by
    // zero below.
    if (!(a > 1e-6) || !(b > 1e-6))
        return false;
    const QPointF base =
        upper->parent >= 0 ? segmentChainEnd(figure, upper->parent, root, angles, lengths) : root;
    const QPointF toTarget = target - base;
    const double distance = length(toTarget);
    if (!(distance > 1e-6))
        return false;
    // A target out of range is not an error: with bones of 3 and 4, one at distance 10 leaves the
    // limb almost straight, pointing at it. The small margins keep the limb just short of fully
    // stretched or folded.
    const double reach = std::clamp(distance, std::abs(a - b) + 1e-6, a + b - 1e-6);
    // The turn from the upper to the lower bone, 0 when straight. Bones of 3 and 4 with a reach of
    // 5 give (25 - 9 - 16) / 24 = 0, a right angle.
    const double bend =
        std::acos(std::clamp((reach * reach - a * a - b * b) / (2.0 * a * b), -1.0, 1.0));
    const double direction = std::atan2(toTarget.y(), toTarget.x());
    const auto current = [&](const Segment& segment) {
        const auto found = angles.find(segment.id);
        return found != angles.end() ? found->second : segmentAngleOf(segment);
    };
    const double upperNow = current(*upper);
    const double lowerNow = current(*lower);
    double bestUpper = 0.0, bestLower = 0.0, bestCost = 0.0;
    bool first = true;
    // Both bends reach the target. The one needing less turning from the present angles wins,
    // which keeps a knee or elbow from flipping over.
    for (const double theta : {bend, -bend}) {
        const double u = direction - std::atan2(b * std::sin(theta), b * std::cos(theta) + a);
        const double l = u + theta;
        const double cost = std::abs(wrapAngle(u - upperNow)) + std::abs(wrapAngle(l - lowerNow));
        if (first || cost < bestCost) {
            bestUpper = u;
            bestLower = l;
            bestCost = cost;
            first = false;
        }
    }
    angles[upperId] = bestUpper;
    angles[lowerId] = bestLower;
    return true;
}

// The target is given relative to where the upper segment starts, so it moves along with the body.
bool reachTwoBone(const Figure& figure, int upperId, int lowerId, const QPointF& root,
                  const QPointF& offset, std::map<int, double>& angles,
                  const std::map<int, double>* lengths) {
    const Segment* upper = upperId < 0 ? nullptr : findSegment(figure, upperId);
    if (!upper)
        return false;
    const QPointF start =
        upper->parent >= 0 ? segmentChainEnd(figure, upper->parent, root, angles, lengths) : root;
    return reachTwoBoneTo(figure, upperId, lowerId, root, start + offset, angles, lengths);
}

// The order matters: part angles come first, then the position, then the feet, which need both. A
// sample without a pose returns before the state is touched, so smoothed angles and holds wait as
// they were.
MotionPose mapTrackedMotion(const MotionSample& sample, const MotionBinding& binding,
                            const Figure& figure, bool followPosition, double strength,
                            double smooth, LiveMotionState& state, bool mirror,
                            const QPointF& rootOffset, const MotionMappingServices* services) {
    MotionPose pose;
    pose.hasPose = sample.hasPose;
    if (!sample.hasPose)
        return pose;
    pose.active = true;
    strength = std::clamp(strength, 0.0, 1.0);
    const double blend = smoothingBlend(smooth);
    const qint64 now = motionMappingNow(services);

    for (int part = 0; part < motionBodyPartCount; ++part) {
        const std::size_t i = std::size_t(part);
        if (binding.partPad[i] != 0) {
            pose.partWeights[i] = 1.0f; // another input drives it
            continue;
        }
        bool seen = false;
        const double angle = limbAngle(sample, part, mirror, &seen);
        // The weight tells whether the part is tracked right now, even when no segment is bound to
        // it.
        pose.partWeights[i] = seen ? 1.0f : 0.0f;
        if (binding.partSegment[i] < 0)
            continue;
        if (seen) {
            // Stepping along the wrapped difference takes the short way: from 3.1 to -3.1 it moves
            // on by about 0.08 instead of back by 6.2. The first sighting is taken as it is,
            // having nothing to ease from.
            if (state.partAngleValid[i] && blend < 0.999)
                state.partAngle[i] += wrapAngle(angle - state.partAngle[i]) * blend;
            else
                state.partAngle[i] = angle;
            // A part that drops out of view keeps its last smoothed angle; one that has never been
            // seen gets no angle and stays as drawn.
            state.partAngleValid[i] = true;
        } else if (!state.partAngleValid[i]) {
            continue;
        }
        const Segment* segment = findSegment(figure, binding.partSegment[i]);
        if (!segment)
            continue;
        const double current = segmentAngleOf(*segment);
        // Strength blends from the drawn angle to the tracked one: drawn at 0 and tracked at 1.0,
        // a strength of 0.5 gives 0.5.
        pose.angles[segment->id] = current + wrapAngle(state.partAngle[i] - current) * strength;
    }

    // Both gestures are checked even when following is off, so their holds and progress stay
    // current.
    const bool homeFired = detectHomeGesture(sample, now, state);
    if (detectRecordGesture(sample, now, state.recordHoldStartMs, state.recordHoldDone,
                            state.recordHoldProgress))
        state.recordToggleRequested = true;

    if (followPosition && allSeen(sample, {leftHip, rightHip})) {
        const QPointF hips =
            0.5 * (normalisedPoint(sample, leftHip) + normalisedPoint(sample, rightHip));
        const QPointF filtered = followFilter(state, hips, now, smooth);
        // Until a home is set, it just tracks the hips and the pose gets no position.
        if (!state.homeSet)
            state.homePosition = hips;
        if (homeFired) {
            // Home is the filtered point, not the raw one, so the offset is exactly zero on this
            // sample and the figure starts from its own location.
            state.homePosition = filtered;
            state.homeSet = true;
            state.homeSetAtMs = now;
        }
        if (state.homeSet) {
            const QPointF d = filtered - state.homePosition;
            const double r = length(d);
            // The dead zone is subtracted rather than just cut off, so the figure does not jump on
            // leaving it: a distance of 0.058 counts as 0.05, which moves the figure 40 units at
            // full strength.
            const QPointF offset = r <= 0.008 ? QPointF() : d * ((r - 0.008) / r);
            pose.hasPosition = true;
            pose.position = figure.location + offset * 800.0 * strength;
        }
    }

    // `rootOffset` is part of the root, so a planted foot also holds its place when the offset
    // changes.
    const QPointF root = (pose.hasPosition ? pose.position : figure.location) + rootOffset;
    plantFeet(pose, sample, binding, figure, state, mirror, root, now);

    mapTrackedEyesAndBlink(pose, sample, binding, figure, strength, blend, state, mirror, services);
    mapTrackedMouth(pose, sample, binding, figure, strength, blend, state, services);
    mapTrackedTurnAndNod(pose, sample, binding, strength, blend, state);
    return pose;
}

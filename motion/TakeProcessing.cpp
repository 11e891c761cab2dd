/*
 * Records tracked poses as a list of timed frames and turns a stretch of that list into a motion
 * clip of limb angles. Building a clip works on a copy: it drops frames without a pose, settles
 * which way the figure faces, converts hip movement to root travel, repairs the arms, blends the
 * loop seam and only then computes angles. Sampling between frames serves both the arm repair and
 * the seam, and expects the frames in ascending time.
 */
#include "motion/TakeProcessing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

constexpr double pi = std::numbers::pi;

// Landmark index and the confidence each take point needs.
struct TakePointSource {
    int landmark;
    float threshold;
};
// The row number is the take point's index, which the constants, arm tables and bone table below
// rely on, so rows can't be reordered on their own. After the nose, odd rows are left and even
// rows right.
constexpr std::array<TakePointSource, takePointCount> pointSources{{
    {0, 0.5f},
    {11, 0.2f},
    {12, 0.2f},
    {13, 0.05f},
    {14, 0.05f},
    {15, 0.05f},
    {16, 0.05f},
    {19, 0.05f},
    {20, 0.05f},
    {23, 0.5f},
    {24, 0.5f},
    {25, 0.5f},
    {26, 0.5f},
    {27, 0.5f},
    {28, 0.5f},
    {31, 0.5f},
    {32, 0.5f},
}};

constexpr int nosePoint = 0;
constexpr int leftShoulder = 1, rightShoulder = 2;
constexpr int leftHip = 9, rightHip = 10;
constexpr int leftAnkle = 13, rightAnkle = 14;
constexpr int leftFoot = 15, rightFoot = 16;
// Shortest segment, in normalised units, that still gives an angle.
constexpr double shortestSegment = 0.012;

void fillPoints(TakeFrame& frame, const MotionSample& sample) {
    for (int point = 0; point < takePointCount; ++point) {
        const TrackedLandmark& landmark = sample.pose[std::size_t(pointSources[point].landmark)];
        // An invalid point is reset to (0, 0), so pointValid has to be checked before a position
        // is used.
        const bool valid = sample.hasPose && landmark.confidence >= pointSources[point].threshold;
        frame.pointValid[point] = valid;
        frame.points[point] = valid ? QPointF(landmark.x, landmark.y) : QPointF();
    }
}

// The mean of two points, or the one that is valid.
std::optional<QPointF> centreOf(const TakeFrame& frame, int a, int b) {
    if (frame.pointValid[a] && frame.pointValid[b])
        return (frame.points[a] + frame.points[b]) / 2.0;
    if (frame.pointValid[a])
        return frame.points[a];
    if (frame.pointValid[b])
        return frame.points[b];
    return std::nullopt;
}

std::optional<QPointF> hipCentre(const TakeFrame& frame) {
    return centreOf(frame, leftHip, rightHip);
}

std::optional<QPointF> shoulderCentre(const TakeFrame& frame) {
    return centreOf(frame, leftShoulder, rightShoulder);
}

double distance(const QPointF& a, const QPointF& b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

double worldDistance(const TrackedLandmark& a, const TrackedLandmark& b) {
    return std::sqrt(double(a.x - b.x) * (a.x - b.x) + double(a.y - b.y) * (a.y - b.y) +
                     double(a.z - b.z) * (a.z - b.z));
}

// Straight hip-to-ankle distance, so a bent knee reads short. Legs of 0.8 and 0.9 average to 0.85;
// if either is 0.2 or less, the longer counts alone. A result outside 0.3 to 1.6 is replaced by
// 0.85.
float measuredLegLength(const MotionSample& sample) {
    if (!sample.worldValid)
        return 0.85f;
    const double left = worldDistance(sample.world[23], sample.world[27]);
    const double right = worldDistance(sample.world[24], sample.world[28]);
    const double length = left > 0.2 && right > 0.2 ? (left + right) / 2 : std::max(left, right);
    return length < 0.3 || length > 1.6 ? 0.85f : float(length);
}

// Swaps left and right but keeps up and down, wrapped into -pi to pi: -3pi/4 (up and left) becomes
// 7pi/4 and then -pi/4 (up and right).
double mirrorAngle(double angle) {
    double mirrored = pi - angle;
    while (mirrored > pi)
        mirrored -= 2 * pi;
    while (mirrored < -pi)
        mirrored += 2 * pi;
    return mirrored;
}

// Fills both side views from one angle: 0 and 4 mirror each other, and 4 - view gives the partner.
void writeAngle(PoseFrame& pose, int view, int part, double angle) {
    const int other = 4 - view;
    pose.angles[view][part] = float(angle);
    pose.angleValid[view][part] = true;
    pose.angles[other][part] = float(mirrorAngle(angle));
    pose.angleValid[other][part] = true;
}

// Linear fill of a point between two frames where it is valid.
void fillGaps(Take& frames, int point) {
    int previous = -1;
    for (int index = 0; index < int(frames.size()); ++index) {
        if (!frames[std::size_t(index)].pointValid[point])
            continue;
        if (previous >= 0 && index > previous + 1) {
            const QPointF from = frames[std::size_t(previous)].points[point];
            const QPointF to = frames[std::size_t(index)].points[point];
            for (int between = previous + 1; between < index; ++between) {
                // The share goes by frame count, not by time: between valid frames 2 and 5, frame
                // 3 lies a third of the way.
                const double u = double(between - previous) / double(index - previous);
                frames[std::size_t(between)].points[point] = from + (to - from) * u;
                frames[std::size_t(between)].pointValid[point] = true;
            }
        }
        previous = index;
    }
}

// Frames before the first and after the last valid one take those values.
void holdEnds(Take& frames, int point) {
    const auto valid = [point](const TakeFrame& frame) { return frame.pointValid[point]; };
    const auto first = std::find_if(frames.begin(), frames.end(), valid);
    if (first == frames.end())
        return;
    const auto last = std::find_if(frames.rbegin(), frames.rend(), valid);
    for (auto it = frames.begin(); it != first; ++it) {
        it->points[point] = first->points[point];
        it->pointValid[point] = true;
    }
    for (auto it = frames.rbegin(); it != last; ++it) {
        it->points[point] = last->points[point];
        it->pointValid[point] = true;
    }
}

// Shoulder, elbow, wrist and finger of one side.
struct ArmPoints {
    int shoulder, elbow, wrist, finger;
};
constexpr ArmPoints leftArm{1, 3, 5, 7};
constexpr ArmPoints rightArm{2, 4, 6, 8};

// A side-on performer hides the far arm: it takes the near arm's shape half
// a span later, hung from its own shoulder.
void borrowArm(Take& frames, const ArmPoints& from, const ArmPoints& to) {
    const int count = int(frames.size());
    if (count < 4)
        return;
    const auto validCount = [&](int point) {
        return int(std::count_if(frames.begin(), frames.end(), [point](const TakeFrame& frame) {
            return frame.pointValid[point];
        }));
    };
    const int sideways = int(std::count_if(
        frames.begin(), frames.end(), [](const TakeFrame& frame) { return !frame.facesCamera; }));
    // Out of 100 frames, the arm to fill may have at most 19 valid elbows, the arm to copy needs
    // at least 50, and at least 50 frames must not face the camera.
    if (validCount(to.elbow) * 5 >= count || validCount(from.elbow) * 2 < count ||
        sideways * 2 < count)
        return;
    const double t0 = frames.front().time;
    const double span = frames.back().time - t0;
    if (span < 0.001)
        return;
    // Shapes are read from this copy, because the loop changes the frames it walks through.
    const Take original = frames;
    for (TakeFrame& frame : frames) {
        if (frame.pointValid[to.elbow])
            continue;
        if (!frame.pointValid[to.shoulder]) {
            if (!frame.pointValid[from.shoulder])
                continue;
            frame.points[to.shoulder] = frame.points[from.shoulder];
            frame.pointValid[to.shoulder] = true;
        }
        // Half a span on, wrapped round the end, so the two arms don't move in step: in a span of
        // 2 seconds, 0.5 reads from 1.5 and 1.5 from 0.5.
        double offset = std::fmod(frame.time - t0 + span / 2, span);
        if (offset < 0)
            offset += span;
        const TakeFrame later = sampleTake(original, t0 + offset);
        if (!later.pointValid[from.shoulder] || !later.pointValid[from.elbow])
            continue;
        const QPointF shoulder = frame.points[to.shoulder];
        const QPointF origin = later.points[from.shoulder];
        for (const auto& [near, far] :
             {std::pair{from.elbow, to.elbow}, std::pair{from.wrist, to.wrist},
              std::pair{from.finger, to.finger}}) {
            if (!later.pointValid[near])
                continue;
            frame.points[far] = later.points[near] - origin + shoulder;
            frame.pointValid[far] = true;
        }
    }
}

// The order matters. Gaps are filled first so that the counts in borrowArm include them. Ends are
// held last: done earlier, an elbow seen once would be valid in every frame and nothing would be
// borrowed. At most one call borrows, since a source needs half its elbows valid and a target
// under a fifth.
void repairArms(Take& frames) {
    for (int point = 1; point <= 8; ++point)
        fillGaps(frames, point);
    borrowArm(frames, rightArm, leftArm);
    borrowArm(frames, leftArm, rightArm);
    for (int point = 1; point <= 8; ++point)
        holdEnds(frames, point);
}

// Eases from 0 to 1 with no slope at either end, so the blend starts and stops softly; 0.25 gives
// about 0.16.
double smoothStep(double w) {
    return (3 - 2 * w) * w * w;
}

// The tail's last `seam` seconds are cut and blended into the head, so the
// loop joins in motion; the list stays when too little would be left.
void blendSeam(Take& frames, double seam) {
    const double t0 = frames.front().time;
    const double lastTime = frames.back().time;
    const double span = lastTime - t0;
    Take blended;
    for (const TakeFrame& frame : frames) {
        // With a span of 2 and a seam of 0.4, frames from 1.6 on are dropped. The limbs at 0 take
        // their shape from 1.6, where the kept frames leave off, and by 0.4 the head is wholly
        // itself again.
        if (frame.time >= lastTime - seam)
            break;
        const double s = frame.time - t0;
        if (s >= seam) {
            blended.push_back(frame);
            continue;
        }
        const TakeFrame tail = sampleTake(frames, frame.time + span - seam);
        const double w = std::clamp(s / seam, 0.0, 1.0);
        blended.push_back(blendTakeFrames(frame, tail, smoothStep(w)));
    }
    if (blended.size() >= 2)
        frames = std::move(blended);
}

} // namespace

void appendTakeFrame(Take& take, const MotionSample& sample, double time) {
    // Frames less than 0.03 seconds after the last one are dropped, which caps a take at about 33
    // a second and keeps its times ascending.
    if (!take.empty() && time < double(take.back().time) + 0.03)
        return;
    TakeFrame frame;
    frame.time = float(time);
    frame.hasPose = sample.hasPose;
    if (!sample.hasPose) {
        take.push_back(frame);
        return;
    }
    fillPoints(frame, sample);
    const double width = std::max(1, sample.width);
    const double height = std::max(1, sample.height);
    // Lengths are compared in pixels, because normalised x and y have different scales unless the
    // image is square.
    const auto pixels = [&](const QPointF& point) {
        return QPointF(point.x() * width, point.y() * height);
    };
    const std::optional<QPointF> hips = hipCentre(frame);
    const std::optional<QPointF> shoulders = shoulderCentre(frame);
    if (hips) {
        frame.hipsValid = true;
        frame.hipX = float(hips->x() * width);
        frame.hipY = float(hips->y() * height);
        // At 1000 pixels wide and with the hips at 520, a nose at 490 faces left, but one at 505
        // is within the 2% margin and doesn't.
        if (frame.pointValid[nosePoint])
            frame.facesLeft = frame.hipX - 0.02 * width > frame.points[nosePoint].x() * width;
    }
    if (hips && shoulders) {
        const double body = distance(pixels(*hips), pixels(*shoulders));
        // Shoulders wide against the torso mean a frontal view: a torso of 200 pixels needs a gap
        // of more than 110.
        frame.facesCamera =
            body > 8 && frame.pointValid[leftShoulder] && frame.pointValid[rightShoulder] &&
            std::abs(frame.points[leftShoulder].x() - frame.points[rightShoulder].x()) * width >
                0.55 * body;
    }
    if (hips) {
        double reach = 0;
        for (const auto& [foot, ankle] :
             {std::pair{leftFoot, leftAnkle}, std::pair{rightFoot, rightAnkle}}) {
            const int point = frame.pointValid[foot] ? foot : ankle;
            if (frame.pointValid[point])
                reach = std::max(reach, distance(pixels(*hips), pixels(frame.points[point])));
        }
        frame.legReach = float(reach);
    }
    frame.legLength = measuredLegLength(sample);
    take.push_back(frame);
}

// Fills points and facing only. Time, hip position, leg reach and leg length keep their defaults,
// so such a frame has nothing to scale travel by.
TakeFrame takeFrameFromSample(const MotionSample& sample) {
    TakeFrame frame;
    frame.hasPose = sample.hasPose;
    fillPoints(frame, sample);
    const std::optional<QPointF> hips = hipCentre(frame);
    const std::optional<QPointF> shoulders = shoulderCentre(frame);
    if (hips && frame.pointValid[nosePoint])
        frame.facesLeft = hips->x() - 0.02 > frame.points[nosePoint].x();
    if (hips && shoulders) {
        const double body = distance(*hips, *shoulders);
        const double width =
            frame.pointValid[leftShoulder] && frame.pointValid[rightShoulder]
                ? std::abs(frame.points[leftShoulder].x() - frame.points[rightShoulder].x())
                : 0.0;
        frame.facesCamera = body > 0.02 && width > 0.55 * body;
    }
    return frame;
}

TakeFrame sampleTake(const Take& frames, double time) {
    if (frames.empty())
        return TakeFrame();
    if (frames.size() == 1 || time <= frames.front().time)
        return frames.front();
    if (time >= frames.back().time)
        return frames.back();
    std::size_t next = 1;
    while (next < frames.size() && frames[next].time < time)
        ++next;
    const TakeFrame& before = frames[next - 1];
    const TakeFrame& after = frames[next];
    const double span = double(after.time) - before.time;
    const double u = span <= 0.0001 ? 0.0 : (time - before.time) / span;
    // What isn't interpolated below, such as the facing flags, comes from the earlier frame. A
    // point valid only there is held for the whole interval; one valid only in the later frame
    // appears from halfway on.
    TakeFrame result = before;
    result.time = float(time);
    result.rootX = float(before.rootX + (after.rootX - before.rootX) * u);
    result.rootY = float(before.rootY + (after.rootY - before.rootY) * u);
    for (int point = 0; point < takePointCount; ++point) {
        if (before.pointValid[point] && after.pointValid[point]) {
            result.points[point] =
                before.points[point] + (after.points[point] - before.points[point]) * u;
        } else if (after.pointValid[point] && u >= 0.5) {
            result.points[point] = after.points[point];
            result.pointValid[point] = true;
        }
    }
    return result;
}

// The weight is the share of a: 1 keeps a, 0 takes b. Points are blended relative to each frame's
// hips and set on a's hips, so a different place in the picture doesn't shift the limbs. A point
// not valid in both frames stays as in a.
TakeFrame blendTakeFrames(const TakeFrame& a, const TakeFrame& b, double weight) {
    TakeFrame result = a;
    result.rootX = float(b.rootX + (a.rootX - b.rootX) * weight);
    result.rootY = float(b.rootY + (a.rootY - b.rootY) * weight);
    const std::optional<QPointF> hipA = hipCentre(a);
    const std::optional<QPointF> hipB = hipCentre(b);
    if (!hipA || !hipB)
        return result;
    for (int point = 0; point < takePointCount; ++point) {
        if (!a.pointValid[point] || !b.pointValid[point])
            continue;
        result.points[point] =
            *hipA + (b.points[point] - *hipB) * (1 - weight) + (a.points[point] - *hipA) * weight;
        result.pointValid[point] = true;
    }
    return result;
}

MotionClip buildActionFromTake(const Take& take, int first, int last, bool smoothSeam,
                               double seamSeconds, const BodyPartSwitches& switches,
                               bool* facesLeft, bool useGivenFacing) {
    MotionClip clip;
    // Both ends of the range are included. A bad range, fewer than two frames with a pose or a
    // span under a millisecond gives an empty clip.
    if (take.empty() || first < 0 || last < first || last >= int(take.size()))
        return clip;
    Take frames;
    std::copy_if(take.begin() + first, take.begin() + last + 1, std::back_inserter(frames),
                 [](const TakeFrame& frame) { return frame.hasPose; });
    if (frames.size() < 2)
        return clip;
    const double t0 = frames.front().time;
    const double span = double(frames.back().time) - t0;
    if (span < 0.001)
        return clip;

    // facesLeft works both ways: it is read when useGivenFacing is set, and otherwise receives the
    // majority vote unless null. A tie counts as left.
    bool left = true;
    if (useGivenFacing && facesLeft) {
        left = *facesLeft;
    } else {
        int vote = 0;
        for (const TakeFrame& frame : frames)
            vote += frame.facesLeft ? 1 : -1;
        left = vote >= 0;
        if (facesLeft)
            *facesLeft = left;
    }

    // Metres per pixel from the longest reach measured, with the leg length
    // the frame that reached it measured.
    double reach = 0;
    double legLength = 0.85;
    for (const TakeFrame& frame : frames) {
        if (frame.legReach > reach) {
            reach = frame.legReach;
            if (frame.legLength > 0.2)
                legLength = frame.legLength;
        }
    }
    // A reach of 400 pixels for a leg of 0.8 gives 0.002, the same as the fallback for a reach of
    // 12 pixels or less.
    const double scale = reach > 12 ? legLength / reach : 0.002;

    std::optional<QPointF> origin;
    float heldX = 0, heldY = 0;
    // Positions count from the first valid hips, with y turned to grow upwards. Frames without
    // hips keep the last position instead of jumping back to zero.
    for (TakeFrame& frame : frames) {
        if (frame.hipsValid) {
            if (!origin)
                origin = QPointF(frame.hipX, frame.hipY);
            heldX = float((frame.hipX - origin->x()) * scale);
            heldY = float((origin->y() - frame.hipY) * scale);
        }
        frame.rootX = heldX;
        frame.rootY = heldY;
    }

    // With at most 40% of the span, the blended head and the cut tail can't overlap.
    const double seam = smoothSeam ? std::clamp(seamSeconds, 0.0, 0.4 * span) : 0.0;
    // Comes before the seam, because the blend mixes only points valid in both frames.
    repairArms(frames);
    if (seam > 0.05 && frames.size() >= 4)
        blendSeam(frames, seam);

    const bool legs = switches[4] || switches[5];
    // Makes rootZ count forwards: a figure facing left whose hips move 0.5 to the left has rootX
    // -0.5 and rootZ 0.5.
    const float sign = left ? -1.0f : 1.0f;
    const TakeFrame& base = frames.front();
    for (const TakeFrame& frame : frames) {
        PoseFrame pose{};
        pose.time = frame.time - base.time;
        takeFrameToPose(frame, switches, left, pose);
        if (legs) {
            // Measured from the first frame as it is now, since the seam blend may have changed
            // its root.
            pose.rootZ = sign * (frame.rootX - base.rootX);
            pose.rootY = frame.rootY - base.rootY;
        }
        clip.frames.push_back(pose);
    }
    const float end = clip.frames.back().time;
    clip.duration = end > 0 ? end : float(span);
    const float travel = legs ? clip.frames.back().rootZ : 0.0f;
    // The whole travel is known only once the last frame is done, hence the second pass.
    for (PoseFrame& pose : clip.frames)
        pose.travelZ = travel;
    return clip;
}

// Writes only what it can measure: a part whose switch is off, whose points are invalid or whose
// segment is too short keeps what the pose already held.
void takeFrameToPose(const TakeFrame& frame, const BodyPartSwitches& switches, bool facesLeft,
                     PoseFrame& pose) {
    const int view = facesLeft ? 0 : 4;
    // Part, its group switch, and the points it runs between.
    struct Bone {
        int part, group, from, to;
    };
    static constexpr std::array<Bone, 13> bones{{
        {0, 0, 1, 0},
        {2, 2, 1, 3},
        {3, 2, 3, 5},
        {4, 2, 5, 7},
        {5, 3, 2, 4},
        {6, 3, 4, 6},
        {7, 3, 6, 8},
        {8, 4, 9, 11},
        {9, 4, 11, 13},
        {10, 4, 13, 15},
        {11, 5, 10, 12},
        {12, 5, 12, 14},
        {13, 5, 14, 16},
    }};
    const auto angleOf = [](const QPointF& from, const QPointF& to) {
        return std::atan2(to.y() - from.y(), to.x() - from.x());
    };
    for (const Bone& bone : bones) {
        if (!switches[std::size_t(bone.group)] || !frame.pointValid[bone.from] ||
            !frame.pointValid[bone.to])
            continue;
        const QPointF from = frame.points[bone.from];
        const QPointF to = frame.points[bone.to];
        if (distance(from, to) >= shortestSegment)
            writeAngle(pose, view, bone.part, angleOf(from, to));
    }
    const std::optional<QPointF> shoulders = shoulderCentre(frame);
    const std::optional<QPointF> hips = hipCentre(frame);
    // Replaces the angle from the table's first row, which starts at the left shoulder, and also
    // serves when only the right shoulder is valid.
    if (switches[0] && shoulders && frame.pointValid[nosePoint] &&
        distance(*shoulders, frame.points[nosePoint]) >= shortestSegment)
        writeAngle(pose, view, 0, angleOf(*shoulders, frame.points[nosePoint]));
    if (!switches[1] || !shoulders || !hips)
        return;
    // The middle lies on the line from hips to shoulders, so part 1, part 14 and the lower back
    // all get the same angle. The halves need a torso of at least 0.024.
    const QPointF middle = (*hips + *shoulders) / 2.0;
    const double length = distance(*hips, *shoulders);
    if (length >= shortestSegment)
        writeAngle(pose, view, 1, angleOf(*hips, *shoulders));
    if (length / 2 >= shortestSegment) {
        writeAngle(pose, view, 14, angleOf(middle, *shoulders));
        const double back = angleOf(*hips, middle);
        pose.lowerBackAngle[view] = float(back);
        pose.lowerBackValid[view] = true;
        pose.lowerBackAngle[4 - view] = float(mirrorAngle(back));
        pose.lowerBackValid[4 - view] = true;
    }
}

// The percentage of the longest seam buildActionFromTake allows, 40% of the span, that comes to
// 0.25 seconds. For 2 seconds that is 0.25 / 0.8, or 31; spans up to 0.6 get 0.
int defaultSeamValue(double span) {
    if (span <= 0.6)
        return 0;
    const double x = 0.4 * span;
    return std::clamp(int(std::lround(std::min(x, 0.25) * 100 / std::max(x, 0.05))), 0, 100);
}

/*
 * Samples a motion clip at a given time, can re-project its 3D vectors for a chosen view, and
 * turns the resulting frame into segment angles, lengths, depths and a position for one figure.
 * The sampling methods interpolate between neighbouring frames first, and re-projection then
 * overwrites the per-view angles and sets hasViewFactors. evaluateMotionPose reads that flag to
 * choose between the exact view and the nearest fixed facing, so a re-projected frame needs the
 * same yaw and pitch in both steps. Part numbers index the frame arrays, the binding and the group
 * table alike.
 */
#include "model/Figure.h"
#include "motion/BodyPoseMapping.h"
#include "motion/MotionBinding.h"
#include "motion/MotionLibrary.h"
#include "motion/MotionPose.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;

// An interpolated angle with its validity. When valid is false the value is merely carried along
// and must not be used as a pose angle.
struct Blend {
    float value;
    bool valid;
};

// One angle between two frames: wrapped when both are set, switching sides
// at the midpoint when only the later one is.
Blend blendAngle(float a, bool aValid, float b, bool bValid, float x) {
    if (aValid && bValid)
        return {float(a + wrapAngle(double(b) - double(a)) * x), true};
    // A part set only in the earlier frame keeps that angle for the whole interval; it is not
    // dropped at the midpoint.
    if (aValid)
        return {a, true};
    if (bValid && x >= 0.5f)
        return {b, true};
    return {a, false};
}

// Returns null both for a negative id, meaning an unbound part, and for an id the figure does not
// have. The pointer goes into figure.segments, so it lasts only as long as that vector is
// unchanged.
const Segment* segmentOf(const Figure& figure, int segmentId) {
    const int index = segmentId < 0 ? -1 : figure.segmentIndex(segmentId);
    return index < 0 ? nullptr : &figure.segments[std::size_t(index)];
}

// The re-projected angles of one clip frame.
struct Projected {
    float angles[libraryPartCount] = {};
    bool valid[libraryPartCount] = {};
    // Ratio of on-screen to true length, where 1 means no shortening. Parts without a usable
    // vector keep 1.
    float factors[libraryPartCount];
    float backAngle = 0.0f;
    bool backValid = false;
    float backFactor = 1.0f;
    // The factors need an explicit fill, since a braced initializer would set the first element to
    // 1 and the rest to 0.
    Projected() { std::fill(std::begin(factors), std::end(factors), 1.0f); }
};

// Projects one 3D vector into a screen angle and a length factor. The caller preloads angle with
// the previous frame's value, so leaving it untouched means holding it. A vector of almost no
// length changes nothing, and valid stays false for that frame.
void projectVector(const float* v, double yaw, double pitch, bool foreshorten, float& angle,
                   bool& valid, float& factor, bool& produced) {
    const double length =
        std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
    if (length < 0.00001)
        return;
    const QPointF p = projectToView(v[0], v[1], v[2], yaw, pitch);
    const double onScreen = std::hypot(p.x(), p.y());
    // A vector pointing nearly along the line of sight has an unstable screen angle, so below a
    // fifth of its true length the previous angle is held. The first usable vector has nothing to
    // hold and takes its own angle however short it looks. For example, length 1 seen as 0.15
    // holds, while 0.25 updates.
    if (!(produced && onScreen < 0.2 * length))
        angle = float(std::atan2(p.y(), p.x()));
    produced = true;
    valid = true;
    // The floor of 0.05 keeps a segment seen end-on from collapsing to zero length.
    factor = foreshorten ? float(std::clamp(onScreen / length, 0.05, 1.0)) : 1.0f;
}

} // namespace

// Blends two neighbouring frames, with x running from 0 at a to 1 at b. Fields not written below
// keep the value copied from a, so a decides things such as has3D and the travel per cycle.
PoseFrame lerpPoseFrame(const PoseFrame& a, const PoseFrame& b, float x) {
    PoseFrame r = a;
    r.time = a.time + (b.time - a.time) * x;
    r.rootZ = a.rootZ + (b.rootZ - a.rootZ) * x;
    r.rootX = a.rootX + (b.rootX - a.rootX) * x;
    r.rootY = a.rootY + (b.rootY - a.rootY) * x;
    for (int i = 0; i < 3; ++i) {
        r.leftLeg[i] = a.leftLeg[i] + (b.leftLeg[i] - a.leftLeg[i]) * x;
        r.rightLeg[i] = a.rightLeg[i] + (b.rightLeg[i] - a.rightLeg[i]) * x;
    }
    // Foot contact is a flag and cannot be blended, so it switches at the midpoint.
    r.leftFootDown = x < 0.5f ? a.leftFootDown : b.leftFootDown;
    r.rightFootDown = x < 0.5f ? a.rightFootDown : b.rightFootDown;
    for (int v = 0; v < libraryViewCount; ++v) {
        for (int p = 0; p < libraryPartCount; ++p) {
            const Blend blend = blendAngle(a.angles[v][p], a.angleValid[v][p], b.angles[v][p],
                                           b.angleValid[v][p], x);
            r.angles[v][p] = blend.value;
            r.angleValid[v][p] = blend.valid;
        }
        const Blend back = blendAngle(a.lowerBackAngle[v], a.lowerBackValid[v], b.lowerBackAngle[v],
                                      b.lowerBackValid[v], x);
        r.lowerBackAngle[v] = back.value;
        r.lowerBackValid[v] = back.valid;
    }
    // Anchors follow the same rule as angles: blended when both are set, a's kept when only a is
    // set, and b's taken from the midpoint when only b is set.
    auto anchor = [x](const float* pa, bool va, const float* pb, bool vb, float* out, bool& valid) {
        const bool useB = !va && vb && x >= 0.5f;
        for (int i = 0; i < 3; ++i)
            out[i] = va && vb ? pa[i] + (pb[i] - pa[i]) * x : useB ? pb[i] : pa[i];
        valid = va || useB;
    };
    for (int p = 0; p < libraryPartCount; ++p)
        anchor(a.partAnchors[p], a.partAnchorValid[p], b.partAnchors[p], b.partAnchorValid[p],
               r.partAnchors[p], r.partAnchorValid[p]);
    anchor(a.lowerBackMid, a.lowerBackMidValid, b.lowerBackMid, b.lowerBackMidValid, r.lowerBackMid,
           r.lowerBackMidValid);
    return r;
}

// The first frame from the second on whose time reaches t.
static std::size_t frameAtOrAfter(const std::vector<PoseFrame>& frames, double t) {
    // The search starts at the second frame so that the result is at least 1 and the caller can
    // read index i - 1. It needs frames sorted by time, and returns the size when t lies past the
    // last one, which callers rule out beforehand.
    const auto found =
        std::lower_bound(frames.begin() + 1, frames.end(), t,
                         [](const PoseFrame& f, double time) { return f.time < time; });
    return std::size_t(found - frames.begin());
}

// Interpolates the clip at a time, clamped to its first and last frames. An empty clip gives a
// default frame.
PoseFrame sampleClip(const MotionClip& clip, double time) {
    const auto& frames = clip.frames;
    if (frames.empty())
        return {};
    if (frames.size() == 1 || time <= frames.front().time)
        return frames.front();
    if (time >= frames.back().time)
        return frames.back();
    const std::size_t i = frameAtOrAfter(frames, time);
    const double span = double(frames[i].time) - frames[i - 1].time;
    // Two frames at practically the same time would divide by zero, so the earlier one is used as
    // it is.
    const float x = std::abs(span) < 1e-6 ? 0.0f : float((time - frames[i - 1].time) / span);
    return lerpPoseFrame(frames[i - 1], frames[i], x);
}

// Replaces the frame's angles with ones projected for this yaw and pitch, and fills in its length
// factors. The frame should already hold the clip sampled at the same time, because anchors, root
// and legs are left as they are. Clips without 3D data leave it unchanged.
void reprojectPoseFrame(const MotionClip& clip, double time, double yaw, double pitch,
                        bool foreshorten, PoseFrame& frame) {
    const auto& frames = clip.frames;
    if (frames.empty() || !frames.front().has3D)
        return;
    // The whole clip is projected, not just the two frames around the time, because a held angle
    // can come from any earlier frame. The cost of a call therefore grows with the clip's length.
    std::vector<Projected> records(frames.size());
    bool produced[libraryPartCount] = {};
    bool backProduced = false;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        Projected& rec = records[f];
        if (f > 0) {
            // The hold rule repeats the previous angle of this pass.
            std::copy(std::begin(records[f - 1].angles), std::end(records[f - 1].angles),
                      rec.angles);
            rec.backAngle = records[f - 1].backAngle;
        }
        const PoseFrame& src = frames[f];
        for (int p = 0; p < libraryPartCount; ++p)
            if (src.partVectorValid[p])
                projectVector(src.partVectors[p], yaw, pitch, foreshorten, rec.angles[p],
                              rec.valid[p], rec.factors[p], produced[p]);
        if (src.lowerBackVectorValid)
            projectVector(src.lowerBackVector, yaw, pitch, foreshorten, rec.backAngle,
                          rec.backValid, rec.backFactor, backProduced);
    }
    // The first frame has no history to hold from and may differ from the last. Copying the last
    // record over it makes a seamless clip's two ends agree, so the loop does not jump.
    if (clip.seamless && frames.size() >= 2)
        records.front() = records.back();

    Projected result;
    if (frames.size() < 2 || time <= frames.front().time) {
        result = records.front();
    } else if (time >= frames.back().time) {
        result = records.back();
    } else {
        const std::size_t i = frameAtOrAfter(frames, time);
        const double span = double(frames[i].time) - frames[i - 1].time;
        const float m = std::abs(span) < 1e-6 ? 0.0f : float((time - frames[i - 1].time) / span);
        const Projected& a = records[i - 1];
        const Projected& b = records[i];
        auto mix = [m](float aAngle, bool aValid, float aFactor, float bAngle, bool bValid,
                       float bFactor, float& angle, bool& valid, float& factor) {
            const Blend blend = blendAngle(aAngle, aValid, bAngle, bValid, m);
            angle = blend.value;
            valid = blend.valid;
            // The factor must follow the same side as the angle blended above, or a part would
            // take one frame's direction with the other's length.
            if (aValid && bValid)
                factor = aFactor + (bFactor - aFactor) * m;
            else
                factor = (!aValid && bValid && m >= 0.5f) ? bFactor : aFactor;
        };
        for (int p = 0; p < libraryPartCount; ++p)
            mix(a.angles[p], a.valid[p], a.factors[p], b.angles[p], b.valid[p], b.factors[p],
                result.angles[p], result.valid[p], result.factors[p]);
        mix(a.backAngle, a.backValid, a.backFactor, b.backAngle, b.backValid, b.backFactor,
            result.backAngle, result.backValid, result.backFactor);
    }
    // The same result goes into each view slot, so a reader gets the projected angles whichever
    // view index it uses.
    for (int v = 0; v < libraryViewCount; ++v) {
        for (int p = 0; p < libraryPartCount; ++p) {
            frame.angles[v][p] = result.angles[p];
            frame.angleValid[v][p] = result.valid[p];
        }
        frame.lowerBackAngle[v] = result.backAngle;
        frame.lowerBackValid[v] = result.backValid;
    }
    std::copy(std::begin(result.factors), std::end(result.factors), frame.lengthFactors);
    frame.lowerBackFactor = result.backFactor;
    // Tells evaluateMotionPose that the angles belong to the exact yaw and pitch, and that the
    // length factors may be used.
    frame.hasViewFactors = true;
}

// Samples an action from the root-motion or in-place clips. A yaw above pi skips re-projection and
// leaves the clip's stored per-view angles. An unknown name or an empty clip gives a default
// frame.
PoseFrame MotionLibrary::sampleAction(bool rootMotion, const QString& name, double time, bool loop,
                                      double yaw, bool foreshorten, double pitch) const {
    const MotionClip* clip = findMotionClip(rootMotion ? m_rootMotionClips : m_inPlaceClips, name);
    if (!clip || clip->frames.empty())
        return {};
    double t = time;
    double cycles = 0.0;
    // Whole cycles are taken off the time and remembered for the travel below. With a duration of
    // 2 and a time of 5, cycles is 2 and t is 1. A time equal to the duration is not wrapped, so
    // it still shows the last frame.
    if (loop && clip->duration > 0.0001f && t > clip->duration) {
        cycles = std::floor(t / clip->duration);
        t -= cycles * clip->duration;
    } else {
        t = std::min(t, double(clip->duration));
    }
    PoseFrame frame = sampleClip(*clip, t);
    if (yaw <= pi && frame.has3D)
        reprojectPoseFrame(*clip, t, yaw, pitch, foreshorten, frame);
    // Each completed cycle adds the clip's travel, so the figure carries on from where the last
    // cycle ended. Two cycles with a travelZ of 1.5 add 3 to rootZ.
    if (cycles > 0.0) {
        frame.rootZ += float(cycles * frame.travelZ);
        frame.rootX += float(cycles * frame.travelX);
    }
    return frame;
}

// Samples just the first or last moment of an in-place clip as a still pose, with the same yaw
// rule as sampleAction.
PoseFrame MotionLibrary::samplePose(const QString& name, bool atEnd, double yaw, bool foreshorten,
                                    double pitch) const {
    const MotionClip* clip = findMotionClip(m_inPlaceClips, name);
    if (!clip || clip->frames.empty())
        return {};
    const double t = atEnd ? double(clip->duration) : 0.0;
    PoseFrame frame = sampleClip(*clip, t);
    if (yaw <= pi && frame.has3D)
        reprojectPoseFrame(*clip, t, yaw, pitch, foreshorten, frame);
    return frame;
}

// Thigh plus shin length at the figure's scale, or 0 when either is not bound to an existing
// segment. The caller treats 0 as having no such leg.
double figureLegLength(const Figure& figure, const MotionBinding& binding, int thighPart,
                       int shinPart) {
    const Segment* thigh = segmentOf(figure, binding.partSegment[std::size_t(thighPart)]);
    const Segment* shin = segmentOf(figure, binding.partSegment[std::size_t(shinPart)]);
    if (!thigh || !shin)
        return 0.0;
    return (std::hypot(thigh->dx, thigh->dy) + std::hypot(shin->dx, shin->dy)) * figure.scale;
}

double viewDepthKey(double x, double y, double z, double yaw, double pitch) {
    return -std::cos(yaw) * z - std::sin(yaw) * x - 0.15 * std::sin(pitch) * y;
}

// Yaws run from pi/2 down to -pi/2 in steps of pi/4, in the order of the frame's view slots. An
// index out of range falls back to the first.
double facingAngle(int index) {
    static const double yaws[libraryViewCount] = {pi / 2, pi / 4, 0.0, -pi / 4, -pi / 2};
    return index >= 0 && index < libraryViewCount ? yaws[index] : yaws[0];
}

// Compares plain differences without wrapping, and on a tie keeps the lower index. A yaw of 0.5 is
// about 0.29 from pi/4 and 0.5 from 0, so it gives index 1.
int nearestFacing(double yaw) {
    int best = 0;
    for (int v = 1; v < libraryViewCount; ++v)
        if (std::abs(facingAngle(v) - yaw) < std::abs(facingAngle(best) - yaw))
            best = v;
    return best;
}

// Dial 0 gives pi/2, 90 gives 0 and 180 gives -pi/2, the reverse of the pitch dial's direction.
// Values outside the range are clamped.
double yawFromDial(int value) {
    return (90.0 - std::clamp(value, 0, 180)) / 90.0 * (pi / 2);
}

double pitchFromDial(int value) {
    return (std::clamp(value, 0, 180) - 90.0) / 90.0 * (pi / 2);
}

// Maps a part to its limb switch. Part 14 shares group 1 with part 1, so the two are switched
// together.
int libraryPartGroup(int part) {
    static const int groups[libraryPartCount] = {0, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 1};
    return part >= 0 && part < libraryPartCount ? groups[part] : -1;
}

// Builds the figure's pose from a sampled frame: angles and lengths first, then depths, then the
// position, and last the leg correction, which needs the first and third of these. The result is
// reset at the start, so nothing carries over from an earlier pose.
void MotionLibrary::evaluateMotionPose(MotionPose& out, const PoseFrame& frame, int travelMode,
                                       double yaw, double pitch, bool foreshorten, double strength,
                                       const MotionBinding& binding, const Figure& figure,
                                       float skeletonLegLength,
                                       const std::map<int, double>* restLengths) {
    out = MotionPose();
    const double s = std::clamp(strength, 0.0, 1.0);
    int view = 0;
    // Without re-projected angles only the stored views exist, so yaw snaps to the nearest one and
    // pitch to 0. Depths, travel and legs below then use the same view as the angles.
    if (!frame.hasViewFactors) {
        view = nearestFacing(yaw);
        yaw = facingAngle(view);
        pitch = 0.0;
    }
    const double left = figureLegLength(figure, binding, 8, 9);
    const double right = figureLegLength(figure, binding, 11, 12);
    // Averages the two legs when both are bound; otherwise the maximum picks the one that is, or
    // 0.
    const double figureLeg = left > 0 && right > 0 ? (left + right) / 2 : std::max(left, right);
    // Converts skeleton units to figure units. It stays 0 when either leg length is unusable,
    // which turns off both travel and the leg correction.
    const double k =
        figureLeg > 0.0001 && skeletonLegLength > 0.0001f ? figureLeg / skeletonLegLength : 0.0;

    auto segmentFor = [&](int part) {
        const int id = binding.partSegment[std::size_t(part)];
        return segmentOf(figure, id) ? id : -1;
    };
    auto groupOn = [&](int part) {
        return binding.limbEnabled[std::size_t(libraryPartGroup(part))];
    };
    auto blendToward = [&](int id, double target) {
        const Segment* segment = segmentOf(figure, id);
        const double current = std::atan2(segment->dy, segment->dx);
        out.angles[id] = current + wrapAngle(target - current) * s;
    };
    auto setLength = [&](int id, float factor) {
        if (!foreshorten || !frame.hasViewFactors || id < 0 || !(factor > 0.0f))
            return;
        const Segment* segment = segmentOf(figure, id);
        if (!segment)
            return;
        double base = std::hypot(segment->dx, segment->dy);
        // A positive rest length replaces the segment's current length, so a segment that is
        // already shortened is not shortened again from there.
        if (restLengths) {
            const auto found = restLengths->find(id);
            if (found != restLengths->end() && found->second > 0)
                base = found->second;
        }
        // Strength blends the factor from 1 towards its full value. A factor of 0.5 at strength
        // 0.5 on a base of 40 gives 0.75 * 40 = 30.
        out.lengths[id] = ((factor - 1.0) * s + 1.0) * base;
    };

    for (int part = 0; part < libraryPartCount; ++part) {
        const int id = segmentFor(part);
        if (id < 0)
            continue;
        // Segments of a switched-off group are listed in keep and get no angle, which also
        // excludes them from the leg correction.
        if (!groupOn(part)) {
            out.keep.insert(id);
            continue;
        }
        if (!frame.angleValid[view][part])
            continue;
        blendToward(id, frame.angles[view][part]);
        // Part 0 turns but is never foreshortened.
        if (part != 0)
            setLength(id, frame.lengthFactors[part]);
    }

    const int lower = segmentFor(1);
    const int upper = segmentFor(14);
    // With both back segments bound, the lower one takes the separate lower-back angle in place of
    // part 1's from the loop above. With just one bound, it stands for the whole back and takes
    // part 1's angle, even if it is bound as part 14.
    if (groupOn(1)) {
        if (lower >= 0 && upper >= 0) {
            if (frame.lowerBackValid[view]) {
                blendToward(lower, frame.lowerBackAngle[view]);
                setLength(lower, frame.lowerBackFactor);
            }
        } else if (lower >= 0 || upper >= 0) {
            const int one = lower >= 0 ? lower : upper;
            if (frame.angleValid[view][1]) {
                blendToward(one, frame.angles[view][1]);
                setLength(one, frame.lengthFactors[1]);
            }
        }
    }

    if (frame.has3D) {
        // Each list shares one depth. The first bound part carries the key and the others link to
        // it; parts 1 and 14 are handled separately below.
        static const std::vector<std::vector<int>> lists = {
            {0}, {2, 3, 4}, {5, 6, 7}, {8, 9, 10}, {11, 12, 13}};
        // Fades out the limbs' z as the view turns from yaw 0: full at 0 and gone once the yaw
        // reaches a tenth of pi, or 18 degrees. Part 0 keeps its z.
        const double sideFade =
            1.0 - std::clamp(std::abs(std::sin(yaw)) / std::sin(0.1 * pi), 0.0, 1.0);
        for (const std::vector<int>& list : lists) {
            if (!groupOn(list.front()))
                continue;
            int representative = -1;
            for (int part : list)
                if (segmentFor(part) >= 0) {
                    representative = part;
                    break;
                }
            if (representative < 0)
                continue;
            int anchorPart = -1;
            // The anchor of the list's first part is preferred even when that part is not bound;
            // the representative's own is the fallback.
            if (frame.partAnchorValid[list.front()])
                anchorPart = list.front();
            else if (frame.partAnchorValid[representative])
                anchorPart = representative;
            if (anchorPart < 0)
                continue;
            const float* a = frame.partAnchors[anchorPart];
            const double z = list.front() == 0 ? a[2] : a[2] * sideFade;
            const int repId = segmentFor(representative);
            out.depths[repId] = viewDepthKey(a[0], a[1], z, yaw, pitch);
            for (int part : list) {
                const int id = segmentFor(part);
                if (part != representative && id >= 0)
                    out.depthLinks[id] = repId;
            }
        }
        const int head = segmentFor(0);
        if (head >= 0 && out.depths.count(head)) {
            const int headIndex = figure.segmentIndex(head);
            for (int part = 2; part <= 7; ++part) {
                int id = segmentFor(part);
                if (id < 0)
                    continue;
                if (const auto link = out.depthLinks.find(id); link != out.depthLinks.end())
                    id = link->second;
                const auto key = out.depths.find(id);
                // For parts 2 to 7 whose key-carrying segment comes before the head in the figure,
                // the head's key is pushed just below theirs. A head at 0.5 and such a key at 0.2
                // give 0.199. Links are resolved first, since linked segments have no key of their
                // own.
                if (key != out.depths.end() && figure.segmentIndex(id) < headIndex)
                    out.depths[head] = std::min(out.depths[head], key->second - 0.001);
            }
        }
        if (groupOn(1)) {
            if (lower >= 0 && upper >= 0) {
                if (frame.lowerBackMidValid)
                    out.depths[lower] = viewDepthKey(frame.lowerBackMid[0], frame.lowerBackMid[1],
                                                     frame.lowerBackMid[2], yaw, pitch);
                if (frame.partAnchorValid[14])
                    out.depths[upper] =
                        viewDepthKey(frame.partAnchors[14][0], frame.partAnchors[14][1],
                                     frame.partAnchors[14][2], yaw, pitch);
            } else if ((lower >= 0 || upper >= 0) && frame.partAnchorValid[1]) {
                out.depths[lower >= 0 ? lower : upper] =
                    viewDepthKey(frame.partAnchors[1][0], frame.partAnchors[1][1],
                                 frame.partAnchors[1][2], yaw, pitch);
            }
        }
    }

    QPointF position = figure.location;
    if (travelMode != 0 && k > 0) {
        // Mode 2 uses the full root movement, while the other non-zero modes use just its height
        // and leave the figure's x alone.
        const QPointF p = travelMode == 2
                              ? projectToView(frame.rootX, frame.rootY, frame.rootZ, yaw, pitch)
                              : projectToView(0.0, frame.rootY, 0.0, yaw, pitch);
        const double dx = travelMode == 2 ? k * p.x() : 0.0;
        const double dy = k * p.y();
        if (std::hypot(dx, dy) > 0.0001) {
            out.hasPosition = true;
            out.position = figure.location + QPointF(dx * s, dy * s);
            position = out.position;
        }
    }

    if (k > 0) {
        const struct {
            int thigh, shin;
            const float* leg;
        } legs[2] = {{8, 9, frame.leftLeg}, {11, 12, frame.rightLeg}};
        for (const auto& leg : legs) {
            const double length =
                std::sqrt(double(leg.leg[0]) * leg.leg[0] + double(leg.leg[1]) * leg.leg[1] +
                          double(leg.leg[2]) * leg.leg[2]);
            if (!(length > 0.0001))
                continue;
            const QPointF p = projectToView(leg.leg[0], leg.leg[1], leg.leg[2], yaw, pitch);
            // Weights the correction by how much of the leg's length is visible: none up to a
            // ratio of 0.22, full from 0.60, and half at 0.41. A leg pointing at the viewer gives
            // too little direction to aim by.
            const double w =
                std::clamp((std::hypot(p.x(), p.y()) / length - 0.22) / 0.38, 0.0, 1.0);
            const int thigh = segmentFor(leg.thigh);
            const int shin = segmentFor(leg.shin);
            if (!(w > 0) || thigh < 0 || shin < 0 || !out.angles.count(thigh) ||
                !out.angles.count(shin))
                continue;
            // reachTwoBone writes into out.angles, so the earlier angles are saved here to blend
            // from when the weight is below 1.
            const double a0 = out.angles[thigh];
            const double b0 = out.angles[shin];
            // The target is the projected leg vector in figure units, and position already
            // includes any travel, so the legs are solved for where the figure will stand.
            if (reachTwoBone(figure, thigh, shin, position, QPointF(k * p.x(), k * p.y()),
                             out.angles, out.lengths.empty() ? nullptr : &out.lengths) &&
                w < 1) {
                out.angles[thigh] = a0 + wrapAngle(out.angles[thigh] - a0) * w;
                out.angles[shin] = b0 + wrapAngle(out.angles[shin] - b0) * w;
            }
        }
    }

    out.active = out.hasPose = !out.angles.empty() || out.hasPosition;
}

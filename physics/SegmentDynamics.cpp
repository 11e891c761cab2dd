/*
 * Swings the dynamic segments of figures as damped springs and caches the outcome per layer and
 * frame. resolveFrame reuses a cached frame or simulates onwards from the last one, since each
 * frame's spring state continues the one before. Beside that state it keeps the resulting pose,
 * which can be copied back without simulating while the figure's signature still matches. Live
 * playback has its own state per layer, advanced by stepLive and shown by applyLive. Both routes
 * run through simulateFigureDynamics, which expects figures in their unswung pose.
 */
#include "physics/SegmentDynamics.h"

#include "core/Hub.h"
#include "core/frames/FrameService.h"
#include "geometry/Utilities.h"
#include "model/Frame.h"
#include "physics/PhysicsService.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// The most a tip may swing away from its rest direction.
constexpr double maxSwing = 1.9198621771937625; // 110 degrees

// A segment's geometry before the swing, measured for the whole figure before any segment is
// turned. The vector rest runs from base to tip, and restHeading is its direction in radians.
struct SegmentRestInfo {
    QPointF base;
    QPointF tip;
    QPointF rest;
    double restLength = 0.0;
    double restHeading = 0.0;
    int parentId = -1;
};

// Result lies in [-pi, pi], so a turn is measured the short way round: 350 degrees becomes -10.
double wrapAngle(double angle) {
    return std::remainder(angle, 2.0 * std::numbers::pi);
}

double smooth(double x) {
    if (x <= 0.0)
        return 0.0;
    if (x >= 1.0)
        return 1.0;
    return x * x * (3.0 - 2.0 * x);
}

double lengthOf(QPointF v) {
    return std::hypot(v.x(), v.y());
}

// One step of the damped spring that pulls the tip towards its target.
void springStep(SegmentSpringState& s, const Segment& segment, QPointF target, QPointF base,
                double restLength, double dt, QPointF wind) {
    const double weight = std::clamp(segment.dynamicsTuning().weight, 0.0, 10.0);
    const double tension = std::clamp(segment.dynamicsTuning().tension, 0.0, 10.0);
    const double damping = std::clamp(segment.dynamicsTuning().damping, 0.0, 10.0);
    // Weights above 8 increasingly hold the tip to its target: 0 at 8, 0.5 at 9 and fully fixed at
    // 10.
    const double pin = smooth((weight - 8.0) / 2.0);
    const QPointF lastTarget = s.lastTarget;
    // Stored before the pinned return too, so the next step measures the target's motion from here
    // and not from an older place.
    s.lastTarget = target;
    if (pin >= 1.0) {
        // Equal positions also mean zero speed, as speed is read from their difference.
        s.position = s.previousPosition = target;
        return;
    }
    // The floor keeps the divisions by h from producing huge speeds when dt is tiny or 0.
    const double h = std::max(dt, 1.0 / 120.0);
    const double half = h / 2.0;
    // A light segment trails its parent's motion more.
    const double follow = (10.0 - weight) * 0.22;
    // Speed is not stored but derived from the last two positions. The target's own motion is
    // subtracted in proportion to follow, 1.1 at weight 5 and 0 at weight 10, which makes the tip
    // lag.
    QPointF v = (s.position - s.previousPosition) / h - (target - lastTarget) / h * follow;
    s.previousPosition = s.position;
    QPointF p = s.position;
    // Tension 5 gives 14.5 radians per second. Above 8 an extra term eases in, so tension 10
    // reaches 16 + 6.5 + 12 = 34.5.
    const double omega = 1.6 * tension + 6.5 + 12.0 * smooth((tension - 8.0) / 2.0);
    const double k = omega * omega;
    // The bracket is the damping ratio: 0.12 at damping 0, 0.42 at 5 and 1 at 10, where the spring
    // is critically damped and settles without oscillating.
    const double c = 2.0 * omega * (0.12 + 0.06 * damping + 0.28 * smooth((damping - 8.0) / 2.0));
    // Heavier segments catch less wind: a gain of 1 at weight 0, 0.65 at 5 and none once pinned.
    const double gain = (0.7 * (10.0 - weight) / 10.0 + 0.3) * (1.0 - pin);
    for (int i = 0; i < 2; ++i) {
        // Speed is updated before position, which keeps a spring bounded at larger steps than the
        // reverse order would; two half steps refine it further.
        v += (k * (target - p) - c * v + gain * wind) * half;
        p += v * half;
    }
    if (pin > 0.0) {
        p += (target - p) * pin;
        v *= 1.0 - pin;
    }
    // Encodes the speed for the next call, which reads it back from the difference. The length
    // correction below moves only the position, so it becomes part of that speed.
    s.previousPosition = p - v * h;
    s.position = p;
    const double d = lengthOf(p - base);
    // Puts the tip back at its rest distance from the base, so the segment turns but never
    // stretches. A tip lying on the base has no direction and takes the target instead.
    s.position = d < 1e-6 ? target : base + (p - base) * restLength / d;
}

bool hasDynamicSegments(const Figure& figure) {
    return std::any_of(figure.segments.begin(), figure.segments.end(),
                       [](const Segment& s) { return s.dynamics && !s.polyfillPlaceholder; });
}

// The figure's pose as the swing reads it: where it stands and every
// segment's place, length and width. Kept poses trust the frame caches'
// invalidation for everything else; this tells a different figure that
// shares the id, or a pose moved without it.
std::uint64_t poseSignature(const Figure& figure) {
    std::uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](double value) {
        std::uint64_t bits = 0;
        // Hashes the exact bits, so even the smallest change in a value counts as a different
        // pose.
        std::memcpy(&bits, &value, sizeof bits);
        hash = (hash ^ bits) * 1099511628211ull;
    };
    mix(figure.location.x());
    mix(figure.location.y());
    mix(figure.scale);
    mix(figure.rotation);
    for (const Segment& s : figure.segments) {
        mix(double(s.id) + 65536.0 * double(s.parent) + 4294967296.0 * double(s.type));
        mix(s.angle);
        mix(s.length);
        mix(s.thickness);
    }
    return hash;
}

} // namespace

// One entry per figure, in frame order, with 0 for a figure that has nothing to swing. Take these
// before simulating, because the swing changes the angles that go into the hash.
std::vector<std::uint64_t> dynamicsPoseSignatures(const Frame& frame) {
    std::vector<std::uint64_t> signatures;
    signatures.reserve(frame.figures.size());
    for (const Figure& figure : frame.figures)
        signatures.push_back(hasDynamicSegments(figure) ? poseSignature(figure) : 0);
    return signatures;
}

// Pairs the swung segments with signatures taken from the same frame before the swing, matching
// figures by position in the list.
DynamicsFramePose recordDynamicsPose(const std::vector<std::uint64_t>& signatures,
                                     const Frame& swung) {
    DynamicsFramePose pose;
    for (std::size_t f = 0; f < signatures.size() && f < swung.figures.size(); ++f) {
        const Figure& figure = swung.figures[f];
        if (signatures[f] == 0)
            continue;
        DynamicsFigurePose entry;
        entry.figureId = figure.id;
        entry.signature = signatures[f];
        entry.segments.reserve(figure.segments.size());
        for (const Segment& s : figure.segments)
            entry.segments.push_back({s.angle, s.dx, s.dy, s.shape});
        pose.push_back(std::move(entry));
    }
    return pose;
}

// Checks all dynamic figures before writing to one, so a false return leaves the frame unswung and
// the caller can still simulate it.
bool applyDynamicsPose(Frame& frame, const DynamicsFramePose& pose) {
    std::vector<std::pair<Figure*, const DynamicsFigurePose*>> matched;
    for (Figure& figure : frame.figures) {
        if (!hasDynamicSegments(figure))
            continue;
        const auto kept = std::find_if(pose.begin(), pose.end(), [&figure](const auto& entry) {
            return entry.figureId == figure.id;
        });
        if (kept == pose.end() || kept->segments.size() != figure.segments.size() ||
            kept->signature != poseSignature(figure))
            return false;
        matched.emplace_back(&figure, &*kept);
    }
    for (const auto& [figure, kept] : matched) {
        for (std::size_t i = 0; i < figure->segments.size(); ++i) {
            Segment& segment = figure->segments[i];
            const DynamicsFigurePose::SegmentPose& swung = kept->segments[i];
            segment.angle = swung.angle;
            segment.dx = swung.dx;
            segment.dy = swung.dy;
            segment.shape = swung.shape;
        }
    }
    return true;
}

// Finds where a segment is attached. A root uses the figure's location; a parent with a spring
// state gives its simulated tip, which takes precedence over the figure's geometry; other parents
// give their current tip. The fallback serves a parent id that the figure does not hold.
QPointF dynamicsBasePoint(const Figure& figure, int figureId, int parentId,
                          const DynamicsState& state, QPointF fallback) {
    if (parentId < 0)
        return figure.location;
    if (const auto simulated = state.find({figureId, parentId}); simulated != state.end())
        return simulated->second.position;
    const int index = figure.segmentIndex(parentId);
    if (index >= 0)
        return Utilities::instance().segmentPosition(figure, figure.segments[std::size_t(index)]);
    return fallback;
}

void rotateChildSegments(Figure& figure, int parentId, double delta) {
    if (std::abs(delta) < 1e-12)
        return;
    for (Segment& child : figure.segments) {
        // Dynamic children are left out, along with what hangs from them, because their own spring
        // turns them. The id check stops a segment that is its own parent from recursing forever.
        if (child.parent != parentId || child.id == parentId || child.polyfillPlaceholder ||
            child.dynamics)
            continue;
        child.angle += delta;
        child.updateVector();
        rotateChildSegments(figure, child.id, delta);
    }
}

// Measures the rest pose, then turns each dynamic segment towards its spring position and carries
// its other children along. With applyOnly the existing springs are not advanced, only turned into
// angles, so dt and wind have no effect.
void simulateFigureDynamics(Figure& figure, DynamicsState& state, double dt, bool applyOnly,
                            QPointF wind) {
    Utilities& utilities = Utilities::instance();
    std::map<int, SegmentRestInfo> rest;
    std::vector<int> dynamic;
    for (const Segment& segment : figure.segments) {
        if (segment.polyfillPlaceholder)
            continue;
        SegmentRestInfo info;
        info.parentId = segment.parent;
        info.tip = utilities.segmentPosition(figure, segment, false);
        const int parent = segment.parent >= 0 ? figure.segmentIndex(segment.parent) : -1;
        info.base = parent >= 0
                        ? utilities.segmentPosition(figure, figure.segments[std::size_t(parent)])
                        : figure.location;
        info.rest = info.tip - info.base;
        info.restLength = lengthOf(info.rest);
        // A segment without visible length has no direction, so one is made from its angle and
        // nominal length. The minimum keeps restLength above zero.
        if (info.restLength < 1e-6) {
            info.restLength = std::max(figure.scale * segment.length, 1e-6);
            info.rest = info.restLength * QPointF(std::cos(segment.angle), std::sin(segment.angle));
            info.tip = info.base + info.rest;
        }
        info.restHeading = std::atan2(info.rest.y(), info.rest.x());
        rest[segment.id] = info;
        if (segment.dynamics)
            dynamic.push_back(segment.id);
    }
    if (dynamic.empty())
        return;
    // Parents swing before their children.
    std::stable_sort(dynamic.begin(), dynamic.end(), [&figure](int a, int b) {
        // A child's base is its parent's stored tip, so in the wrong order it would use the tip
        // from the previous step.
        return figure.segmentDepth(a) < figure.segmentDepth(b);
    });
    for (const int id : dynamic) {
        const int index = figure.segmentIndex(id);
        if (index < 0)
            continue;
        const SegmentRestInfo& info = rest.at(id);
        const QPointF base = dynamicsBasePoint(figure, figure.id, info.parentId, state, info.base);
        double turn = 0.0;
        if (const auto parent = rest.find(info.parentId);
            info.parentId >= 0 && parent != rest.end()) {
            const QPointF parentBase = dynamicsBasePoint(figure, figure.id, parent->second.parentId,
                                                         state, parent->second.base);
            const QPointF v = base - parentBase;
            // How far the parent now points from its rest heading. A parent resting at 90 degrees
            // and now at 120 gives 30, and the child's rest direction turns by the same 30.
            if (lengthOf(v) >= 1e-6)
                turn = wrapAngle(std::atan2(v.y(), v.x()) - parent->second.restHeading);
        }
        const QPointF targetRest = Utilities::rotateVector(turn, info.rest);
        const QPointF target = base + targetRest;
        auto [entry, created] = state.try_emplace({figure.id, id});
        SegmentSpringState& s = entry->second;
        // A spring seen for the first time starts at its target with no speed, so a newly added
        // segment does not jerk.
        if (created)
            s = {target, target, target};
        Segment& segment = figure.segments[std::size_t(index)];
        if (!applyOnly)
            springStep(s, segment, target, base, info.restLength, dt, wind);
        const double restDir = std::atan2(targetRest.y(), targetRest.x());
        const QPointF swing = s.position - base;
        double dir = std::atan2(swing.y(), swing.x());
        // Only the drawn direction is limited; the spring keeps its position. With a rest
        // direction of 0, a swing to 130 degrees is drawn at 110.
        const double deviation = wrapAngle(dir - restDir);
        if (deviation > maxSwing)
            dir = restDir + maxSwing;
        else if (deviation < -maxSwing)
            dir = restDir - maxSwing;
        const double old = segment.angle;
        segment.angle = dir;
        segment.updateVector();
        if (!segment.dontRotateChildren)
            rotateChildSegments(figure, id, dir - old);
    }
    // Outlines are rebuilt last, when all angles are final, since static children may have turned
    // as well.
    for (Segment& segment : figure.segments)
        if (!segment.polyfillPlaceholder)
            segment.shape = utilities.segmentPath(figure, segment);
}

bool frameHasDynamicSegments(const Frame& frame) {
    return std::any_of(frame.figures.begin(), frame.figures.end(), hasDynamicSegments);
}

void applyDynamicsState(Frame& frame, const DynamicsState& state) {
    // The simulation adds entries for segments it has not met, so it works on a copy and the
    // caller's state stays as it was.
    DynamicsState copy = state;
    for (Figure& figure : frame.figures)
        simulateFigureDynamics(figure, copy, 0.0, true, QPointF());
}

// Returns true only when the frame has dynamic segments and has been swung in place. A frame
// without them still advances the state if the layer has simulated frames, so later frames can
// carry on from it.
bool SegmentDynamics::resolveFrame(Hub& hub, Frame& frame, int frameNumber, int layer, int fps) {
    if (frameNumber < 0 || layer < 0)
        return false;
    const bool dynamic = frameHasDynamicSegments(frame);
    const auto known = frameCache.find(layer);
    if (!dynamic && (known == frameCache.end() || known->second.lastFrame < 0))
        return false;
    DynamicsLayerCache& cache = frameCache[layer];
    const int rate = std::max(fps, 1);
    const double dt = 1.0 / rate;
    PhysicsService& physics = hub.physics();
    if (cache.lastFrame >= frameNumber) {
        if (const auto cached = cache.frames.find(frameNumber); cached != cache.frames.end()) {
            if (!dynamic)
                return false;
            const auto pose = cache.poses.find(frameNumber);
            // The kept pose is the quick route. If the figure no longer matches it, the stored
            // spring state is applied again and the new pose replaces the old one.
            if (pose == cache.poses.end() || !applyDynamicsPose(frame, pose->second)) {
                const std::vector<std::uint64_t> signatures = dynamicsPoseSignatures(frame);
                applyDynamicsState(frame, cached->second);
                cache.poses[frameNumber] = recordDynamicsPose(signatures, frame);
            }
            return true;
        }
        // The frame lies within the simulated range but has no state, so the layer starts again
        // from frame 0.
        cache.lastFrame = -1;
        cache.frames.clear();
        cache.poses.clear();
    }
    DynamicsState state;
    if (cache.lastFrame >= 0) {
        if (const auto last = cache.frames.find(cache.lastFrame); last != cache.frames.end())
            state = last->second;
        else
            cache.lastFrame = -1;
    }
    const int first = cache.lastFrame + 1;
    if (cache.lastFrame < 0) {
        // Two seconds of warm-up on frame 0, so the swing starts settled.
        const Frame start = frameNumber == 0 ? frame : hub.frames().getFrameAt(0, layer, false);
        if (frameHasDynamicSegments(start)) {
            const int steps = std::max(int(std::lround(2.0 * rate)), 1);
            for (int j = 0; j < steps; ++j) {
                // Each step needs a fresh copy, because simulating turns the segments and the rest
                // pose must be read unturned. At 24 fps this makes 48 steps, with wind taken from
                // frames -48 to -1.
                Frame copy = start;
                const QPointF wind = physics.windForceAt(j - steps, fps);
                for (Figure& figure : copy.figures)
                    simulateFigureDynamics(figure, state, dt, false, wind);
            }
        }
    }
    // With frame 10 cached and 13 requested, frames 11 and 12 are fetched and stepped only for
    // their effect on the state; 13 is swung in the caller's frame.
    for (int i = first; i <= frameNumber; ++i) {
        const QPointF wind = physics.windForceAt(i, fps);
        if (i == frameNumber) {
            const std::vector<std::uint64_t> signatures = dynamicsPoseSignatures(frame);
            for (Figure& figure : frame.figures)
                simulateFigureDynamics(figure, state, dt, false, wind);
            cache.poses[i] = recordDynamicsPose(signatures, frame);
        } else {
            Frame earlier = hub.frames().getFrameAt(i, layer, false);
            if (frameHasDynamicSegments(earlier) || (!state.empty() && !earlier.figures.empty()))
                for (Figure& figure : earlier.figures)
                    simulateFigureDynamics(figure, state, dt, false, wind);
        }
        cache.frames[i] = state;
    }
    cache.lastFrame = frameNumber;
    return dynamic;
}

// Advances the layer's live springs by dt and swings the given frame. The live state is separate
// from the frame cache, so playing does not alter cached frames.
void SegmentDynamics::stepLive(int layer, Frame& frame, double dt, QPointF wind) {
    DynamicsState& state = liveState[layer];
    for (Figure& figure : frame.figures)
        simulateFigureDynamics(figure, state, dt, false, wind);
}

// Shows the current live swing without advancing it; false leaves the frame untouched.
bool SegmentDynamics::applyLive(int layer, Frame& frame) const {
    const auto live = liveState.find(layer);
    if (live == liveState.end() || live->second.empty() || !frameHasDynamicSegments(frame))
        return false;
    applyDynamicsState(frame, live->second);
    return true;
}

// Drops the given frame and all later ones in each layer. With 20 cached, a change at 15 keeps
// frames up to 14 and the next request resumes there; a change at 0 sets lastFrame to -1, which
// brings back the warm-up.
void SegmentDynamics::invalidateFrom(int frame) {
    for (auto& [layer, cache] : frameCache) {
        cache.frames.erase(cache.frames.lower_bound(frame), cache.frames.end());
        cache.poses.erase(cache.poses.lower_bound(frame), cache.poses.end());
        if (cache.lastFrame >= frame)
            cache.lastFrame = frame - 1;
    }
}

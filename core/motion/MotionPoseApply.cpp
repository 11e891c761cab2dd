/*
 * Puts a finished pose onto a figure's segments and brings normalised morph values into channel
 * units. Scaling edits the pose in place and has to come first, since applyMotionPose copies the
 * weights as they stand. Applying goes in steps that build on each other: posed segments turn and
 * their changes are noted, segments without an angle follow the nearest posed one above, and
 * offsets are then added to the turned vectors.
 */
#include "core/motion/MotionPoseApply.h"

#include "core/motion/MotionBinding.h"
#include "lipsync/GeneratedMouth.h"
#include "model/Figure.h"
#include "motion/BodyPoseMapping.h"
#include "motion/MotionMappingServices.h"
#include "motion/MotionPose.h"

#include <algorithm>
#include <cmath>

namespace {

// The change of the nearest segment at or above this one that has a pose
// angle; 0 when none has.
double carriedChange(const Figure& figure, int segmentId, const std::map<int, double>& changes) {
    int id = segmentId;
    // The step limit ends the walk even if parent links form a loop. The nearest change is taken
    // alone, not summed: below a segment turned by 0.1 whose own parent turned by 0.3, the result
    // is 0.1.
    for (std::size_t steps = 0; id >= 0 && steps <= figure.segments.size(); ++steps) {
        const auto found = changes.find(id);
        if (found != changes.end())
            return found->second;
        const int index = figure.segmentIndex(id);
        if (index < 0)
            return 0.0;
        id = figure.segments[std::size_t(index)].parent;
    }
    return 0.0;
}

void turnSegment(Segment& segment, double angle, double change) {
    const double length = std::hypot(segment.dx, segment.dy);
    segment.angle = angle;
    segment.length = length;
    segment.dx = std::cos(angle) * length;
    segment.dy = std::sin(angle) * length;
    if (std::abs(change) >= 1e-9)
        segment.rotatePicture(change);
}

} // namespace

void applyMotionPose(Figure& figure, const MotionPose& pose) {
    if (pose.hasPosition)
        figure.location = pose.position;

    std::map<int, double> changes;
    for (const auto& [id, angle] : pose.angles) {
        const int index = figure.segmentIndex(id);
        if (index < 0)
            continue;
        Segment& segment = figure.segments[std::size_t(index)];
        // Measured from the vector before turnSegment overwrites it. The picture is turned by this
        // difference, so going from 0.2 to 0.5 rotates it by 0.3.
        const double change = wrapAngle(angle - std::atan2(segment.dy, segment.dx));
        changes[id] = change;
        turnSegment(segment, angle, change);
        const auto length = pose.lengths.find(id);
        if (length != pose.lengths.end()) {
            segment.length = length->second;
            segment.updateVector();
        }
    }
    if (!changes.empty()) {
        for (Segment& segment : figure.segments) {
            if (segment.polyfillPlaceholder || changes.contains(segment.id) || segment.parent < 0)
                continue;
            // Only posed segments are in the map, and this pass adds none, so the order of
            // segments in the figure does not affect the result.
            const double change = carriedChange(figure, segment.parent, changes);
            if (std::abs(change) >= 1e-9)
                turnSegment(segment, std::atan2(segment.dy, segment.dx) + change, change);
        }
    }

    for (const auto& [id, offset] : pose.offsets) {
        const int index = figure.segmentIndex(id);
        if (index < 0)
            continue;
        Segment& segment = figure.segments[std::size_t(index)];
        if (segment.segGroupId >= 0) {
            segment.lookOffset = offset;
        } else {
            // Without a clip the offset moves the vector's end, which also changes angle and
            // length: (3, 4) with offset (1, 0) becomes (4, 4). With a clip, only lookOffset
            // changes.
            const double angle = std::atan2(segment.dy, segment.dx);
            const double length = std::hypot(segment.dx, segment.dy);
            segment.setVector(QPointF(std::cos(angle) * length + offset.x(),
                                      std::sin(angle) * length + offset.y()));
            segment.updateAngleAndLength();
        }
    }
    for (const auto& [id, weights] : pose.morphWeights) {
        const int index = figure.segmentIndex(id);
        if (index < 0)
            continue;
        for (auto it = weights.begin(); it != weights.end(); ++it)
            if (!it.key().isEmpty())
                figure.segments[std::size_t(index)].morphWeights[it.key()] = it.value();
    }
    // A generated mouth takes precedence: while it is set with a valid segment, the pose's
    // imageIndex is not looked at.
    if (pose.generatedMouth && pose.imageSegment >= 0) {
        if (const int index = figure.segmentIndex(pose.imageSegment); index >= 0)
            drawGeneratedMouth(figure.segments[std::size_t(index)], pose.outerLip, pose.innerLip,
                               pose.mouthStyle, pose.mouthValues, pose.mouthLook);
    } else if (pose.imageSegment >= 0 && pose.imageIndex >= 0) {
        const int index = figure.segmentIndex(pose.imageSegment);
        if (index >= 0) {
            Segment& segment = figure.segments[std::size_t(index)];
            if (pose.imageIsGroup)
                segment.imageIndex = pose.imageIndex;
            else
                segment.segGroupFrame = pose.imageIndex;
        }
    }
    // Cleared whatever the pose held, so that an outline cached for the former pose is not taken
    // as current.
    figure.cachedOutlineValid = false;
}

// Run this once per pose. A second run would clamp values already scaled: in a range of 0 to 30,
// 0.5 becomes 15, then 1, then 30.
void scaleNormalisedMorphValues(MotionPose& pose, const Figure& figure,
                                const MotionBinding& binding,
                                const MotionMappingServices& services) {
    for (auto& [id, weights] : pose.morphWeights) {
        if (id == binding.mouth)
            continue;
        const int index = figure.segmentIndex(id);
        if (index < 0)
            continue;
        const int clip = figure.segments[std::size_t(index)].segGroupId;
        for (auto it = weights.begin(); it != weights.end(); ++it) {
            const auto [low, high] = services.morphChannelRange(clip, it.key());
            // The rest value is the one in the range nearest 0, and each side is scaled
            // separately. For -10 to 30 it is 0, so 0.5 gives 15 and -0.5 gives -5. For 20 to 100
            // it is 20, so 0.5 gives 60 and negative input stays at 20.
            const double rest = low > 0.0 ? low : (high < 0.0 ? high : 0.0);
            const double t = std::clamp(it.value(), -1.0, 1.0);
            it.value() = t >= 0.0 ? rest + t * (high - rest) : rest + t * (rest - low);
        }
    }
}

/*
 * Ties figures with physics to the figures they are attached to. A parent with physics is joined
 * body to body, while one without gets a kinematic anchor body that follows its keyed frames.
 * Anchors must therefore be created before the joints, which look them up by layer, parent and
 * segment, and are then updated for each step. Lengths are divided by the pixels per metre on the
 * way into the world, so that value must be the same, and not zero, in all calls.
 */
#include "physics/Attachments.h"

#include "model/Frame.h"
#include "physics/ColliderPolygons.h"
#include "physics/PhysicsBodySpec.h"
#include "physics/PhysicsWorld.h"
#include "physics/Ragdoll.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double degreesToRadians = std::numbers::pi / 180.0;

bool attachesToOther(const Figure& figure) {
    return figure.physicsEnabled() && figure.attachedFigure >= 0 &&
           figure.attachedFigure != figure.id;
}

} // namespace

// A negative segment id stands for the figure itself, with its location and rotation. Otherwise
// the pose is the segment's end point and its direction in degrees: from (0, 0) to (0, 10) gives
// 90. An unknown segment returns false and leaves both outputs untouched.
bool segmentAnchorPose(const Figure& figure, int segmentId, QPointF* position, double* angle) {
    if (segmentId < 0) {
        *position = figure.location;
        *angle = figure.rotation;
        return true;
    }
    const int index = figure.segmentIndex(segmentId);
    if (index < 0)
        return false;
    const Segment& segment = figure.segments[size_t(index)];
    const QPointF start = segmentStartPoint(figure, segment);
    const QPointF end = segmentEndPoint(figure, segment);
    *position = end;
    *angle = std::atan2(end.y() - start.y(), end.x() - start.x()) * 180.0 / std::numbers::pi;
    return true;
}

std::vector<AttachmentAnchor> createAttachmentAnchors(PhysicsWorld& world,
                                                      const std::map<int, Frame>& startFrames,
                                                      const std::vector<int>& layers,
                                                      double pixelsPerMetre) {
    std::vector<AttachmentAnchor> anchors;
    for (int layer : layers) {
        const auto frame = startFrames.find(layer);
        if (frame == startFrames.end())
            continue;
        for (const Figure& figure : frame->second.figures) {
            if (!attachesToOther(figure))
                continue;
            const Figure* parent = frame->second.findFigure(figure.attachedFigure);
            // A parent with physics has a body of its own to join to, so it needs no anchor.
            if (!parent || parent->physicsEnabled())
                continue;
            // Figures hanging on the same segment share one anchor.
            const bool made = std::any_of(anchors.begin(), anchors.end(), [&](const auto& a) {
                return a.layerKey == layer && a.figureId == parent->id &&
                       a.segmentId == figure.attachedSegment;
            });
            QPointF position;
            double angle = 0.0;
            if (made || !segmentAnchorPose(*parent, figure.attachedSegment, &position, &angle))
                continue;
            PhysicsBodyDef def;
            def.type = PhysicsBodyDef::Kinematic;
            def.position = position / pixelsPerMetre;
            def.angle = angle * degreesToRadians;
            anchors.push_back({layer, parent->id, figure.attachedSegment, world.createBody(def)});
        }
    }
    return anchors;
}

void createAttachmentJoints(PhysicsWorld& world, const std::map<int, Frame>& startFrames,
                            const std::vector<PhysicsBodyEntry>& bodies,
                            const std::vector<RagdollBodies>& ragdolls,
                            const std::vector<PhysicsBodySpec>& specs,
                            const std::vector<AttachmentAnchor>& anchors, double pixelsPerMetre) {
    // Attachments with a ragdoll at either end get no joint here.
    const auto isRagdoll = [&](int layer, int id) {
        return std::any_of(ragdolls.begin(), ragdolls.end(), [&](const RagdollBodies& r) {
            return r.layerKey == layer && r.figureId == id;
        });
    };
    // Gives -1 when the figure has no valid body; the attachment is then skipped.
    const auto bodyOf = [&](int layer, int id) {
        const auto entry = std::find_if(bodies.begin(), bodies.end(), [&](const auto& e) {
            return e.layerKey == layer && e.figureId == id && world.isValid(e.body);
        });
        return entry == bodies.end() ? -1 : entry->body;
    };
    for (const auto& start : startFrames) {
        // Named copies, not bindings: lambdas below capture them.
        const auto& layer = start.first;
        const auto& frame = start.second;
        for (const Figure& figure : frame.figures) {
            if (!attachesToOther(figure))
                continue;
            const Figure* parent = frame.findFigure(figure.attachedFigure);
            if (!parent || isRagdoll(layer, parent->id) || isRagdoll(layer, figure.id))
                continue;
            const int b = bodyOf(layer, figure.id);
            int a = -1;
            if (parent->physicsEnabled()) {
                a = bodyOf(layer, parent->id);
            } else {
                const auto anchor =
                    std::find_if(anchors.begin(), anchors.end(), [&](const auto& x) {
                        return x.layerKey == layer && x.figureId == parent->id &&
                               x.segmentId == figure.attachedSegment && world.isValid(x.body);
                    });
                a = anchor == anchors.end() ? -1 : anchor->body;
            }
            if (a < 0 || b < 0)
                continue;
            // The joint sits at the end of the parent's segment, or at the parent's location when
            // no segment is named or the named one is not found.
            QPointF point = parent->location;
            if (figure.attachedSegment >= 0) {
                const int index = parent->segmentIndex(figure.attachedSegment);
                if (index >= 0)
                    point = segmentEndPoint(*parent, parent->segments[size_t(index)]);
            }
            const QPointF p = point / pixelsPerMetre;
            // The angle between the bodies at the start becomes the joint's rest angle. It is
            // wrapped to half a turn either way: 350 degrees against 0 counts as -10.
            const double reference =
                std::remainder(world.angle(b) - world.angle(a), 2.0 * std::numbers::pi);
            // A pinned figure turns about the joint point, driven by a motor only when its spec
            // has a positive torque; any other figure is welded to its parent.
            if (figure.physicsPinned()) {
                const auto spec = std::find_if(specs.begin(), specs.end(), [&](const auto& s) {
                    return s.layerKey == layer && s.figureId == figure.id;
                });
                const bool motor = spec != specs.end() && spec->motorTorque > 0.0;
                world.addRevoluteJoint(a, b, world.localPoint(a, p), world.localPoint(b, p),
                                       reference, motor,
                                       motor ? spec->motorSpeed * degreesToRadians : 0.0,
                                       motor ? spec->motorTorque : 0.0);
            } else {
                world.addWeldJoint(a, b, world.localPoint(a, p), world.localPoint(b, p), reference,
                                   0.0, 1.0);
            }
        }
    }
}

void updateAttachmentAnchors(PhysicsWorld& world, const std::vector<AttachmentAnchor>& anchors,
                             const std::map<int, std::vector<Frame>>& keyedFrames,
                             const std::map<int, Frame>& startFrames, int stepIndex, double dt,
                             double pixelsPerMetre) {
    for (const AttachmentAnchor& anchor : anchors) {
        const auto keyed = keyedFrames.find(anchor.layerKey);
        if (!world.isValid(anchor.body) || keyed == keyedFrames.end() || stepIndex < 0 ||
            stepIndex >= int(keyed->second.size()))
            continue;
        const Figure* target = keyed->second[size_t(stepIndex)].findFigure(anchor.figureId);
        const Figure* previous = nullptr;
        // Step 0 has no keyed frame before it, so its movement is measured from the start frame.
        if (stepIndex <= 0) {
            const auto start = startFrames.find(anchor.layerKey);
            previous =
                start == startFrames.end() ? nullptr : start->second.findFigure(anchor.figureId);
        } else {
            previous = keyed->second[size_t(stepIndex - 1)].findFigure(anchor.figureId);
        }
        QPointF position, previousPosition;
        double angle = 0.0, previousAngle = 0.0;
        // When the figure or segment is missing at either end of the step, the anchor is not
        // touched and no velocity is made up from half a movement.
        if (!target || !previous ||
            !segmentAnchorPose(*target, anchor.segmentId, &position, &angle) ||
            !segmentAnchorPose(*previous, anchor.segmentId, &previousPosition, &previousAngle))
            continue;
        // Velocity is the change since the previous frame divided by the step: 10 pixels at 100
        // per metre in 1/24 s is 2.4 m/s. The floor on `dt` prevents a division by zero.
        const double k = 1.0 / std::max(dt, 0.000001);
        world.setTransform(anchor.body, position / pixelsPerMetre, angle * degreesToRadians);
        world.setLinearVelocity(anchor.body, (position - previousPosition) / pixelsPerMetre * k);
        world.setAngularVelocity(anchor.body, (angle - previousAngle) * degreesToRadians * k);
    }
}

/*
 * Builds one dynamic body per figure segment and joins them into a ragdoll. segmentPoses first
 * works out where each segment starts and ends in the figure's units; buildRagdoll then scales by
 * 1 / pixelsPerMetre, centres a body on each segment with its x axis along it, and gives it a
 * shape. The joints come in a second loop because they need both bodies to exist. Parts are pushed
 * once per segment in segment order, so a parent's segment index also finds its part.
 */
#include "physics/Ragdoll.h"

#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "model/Image.h"
#include "physics/Colliders.h"
#include "physics/PhysicsBodySpec.h"
#include "physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double degreesToRadians = std::numbers::pi / 180.0;

struct SegmentPose {
    QPointF start;
    QPointF end;
};

// Places parents before children by repeated passes, so the list may hold segments in any order.
// Listed as grandchild, child, root, three segments take three passes. Each useful pass places at
// least one segment, so n passes are enough.
std::vector<SegmentPose> segmentPoses(const Figure& figure, const std::vector<int>& parents) {
    const size_t n = figure.segments.size();
    std::vector<SegmentPose> poses(n, {figure.location, figure.location});
    std::vector<bool> resolved(n, false);
    const Utilities& utilities = Utilities::instance();
    for (size_t pass = 0; pass < n; ++pass) {
        bool any = false;
        for (size_t i = 0; i < n; ++i) {
            const int parent = parents[i];
            if (resolved[i] || (parent >= 0 && !resolved[size_t(parent)]))
                continue;
            const Segment& segment = figure.segments[i];
            poses[i].start = parent >= 0 ? poses[size_t(parent)].end : figure.location;
            const QPointF offset = segment.bendy
                                       ? utilities.bendySegmentVector(figure, segment).first
                                       : QPointF(segment.dx, segment.dy) * figure.scale;
            poses[i].end = poses[i].start + offset;
            resolved[i] = true;
            any = true;
        }
        // Nothing placed means the remaining segments sit in a parent loop or hang from one; they
        // get their ends from the fallback below.
        if (!any)
            break;
    }
    for (size_t i = 0; i < n; ++i) {
        if (resolved[i])
            continue;
        const Segment& segment = figure.segments[i];
        poses[i] = {segmentStartPoint(figure, segment), segmentEndPoint(figure, segment)};
    }
    return poses;
}

} // namespace

bool buildRagdoll(Hub& hub, PhysicsWorld& world, int ground, const PhysicsBodySpec& spec,
                  const Figure& figure, double pixelsPerMetre, int collisionGroup,
                  RagdollBodies& out) {
    if (figure.segments.empty() || !isDynamicBodyType(spec.bodyType))
        return false;
    out.layerKey = spec.layerKey;
    out.figureId = spec.figureId;
    out.parts.clear();
    const double m = 1.0 / pixelsPerMetre;
    PhysicsShapeMaterial material = figureShapeMaterial(spec, figure);
    material.group = collisionGroup;
    std::vector<int> parents;
    // Parents are stored as ids but used here as indices; a negative index makes the segment a
    // root.
    for (const Segment& segment : figure.segments)
        parents.push_back(segment.parent != -1 ? figure.segmentIndex(segment.parent) : -1);
    const std::vector<SegmentPose> poses = segmentPoses(figure, parents);

    for (size_t i = 0; i < figure.segments.size(); ++i) {
        const Segment& segment = figure.segments[i];
        const QPointF s = poses[i].start;
        const QPointF e = poses[i].end;
        const double l = Utilities::distance(s, e);
        const QPointF c = (s + e) * 0.5;
        // The same rounded angle goes to the body and to the image collider's frame, so the two
        // agree.
        const double theta = double(float(std::atan2(e.y() - s.y(), e.x() - s.x())));

        PhysicsBodyDef def;
        def.type = PhysicsBodyDef::Dynamic;
        def.position = c * m;
        def.angle = theta;
        def.linearDamping = float(spec.linearDamping);
        def.angularDamping = float(spec.angularDamping);
        def.gravityScale = float(spec.gravityScale);
        def.allowSleep = figure.physicsAllowSleep();
        // A figure that may sleep starts asleep; one that may not starts awake.
        def.awake = !figure.physicsAllowSleep();
        def.bullet = true;
        const int body = world.createBody(def);

        const double h = l * 0.5 * m;
        const double w = figure.thickness * figure.scale * segment.thickness;
        const double floor = spec.colliderPadding < 0.0 ? 0.5 : 3.0;
        // Half the drawn width plus padding, with a floor of 3 pixels, or 0.5 when the padding is
        // negative. A width of 4 with padding 0 gives max(2, 3) = 3 pixels; with padding -1 it
        // gives max(1, 0.5) = 1.
        const double r = std::max(w * 0.5 + spec.colliderPadding, floor) * m;
        const double rc = std::max(r, 0.0001);
        QPointF localStart(-h, 0.0);
        QPointF localEnd(h, 0.0);

        bool shaped = false;
        // An image's opaque area is preferred as the shape. Its four corners are mapped one by one
        // so the quad keeps the image's rotation; if no collider results, the segment's own
        // outline is used below.
        if (const Image* image = segmentImage(hub, segment); image && l > 1e-6) {
            const QRectF bounds = image->opaqueBounds();
            const std::optional<QTransform> placement = imagePlacementTransform(
                segment, s, e, image->pixmap.width(), image->pixmap.height());
            if (placement && bounds.isValid() && bounds.width() > 0 && bounds.height() > 0) {
                const ColliderPolygon quad{
                    placement->map(bounds.topLeft()), placement->map(bounds.topRight()),
                    placement->map(bounds.bottomRight()), placement->map(bounds.bottomLeft())};
                shaped = addConvexPolygonCollider(world, body, material, quad, spec.colliderPadding,
                                                  {c, theta, m}, 0.0);
            }
        }
        if (!shaped) {
            const bool defaultAnchors = std::abs(segment.imageStart().x() - 0.5) <= 0.001 &&
                                        std::abs(segment.imageStart().y()) <= 0.001 &&
                                        std::abs(segment.imageEnd().x() - 0.5) <= 0.001 &&
                                        std::abs(segment.imageEnd().y() - 1.0) <= 0.001;
            if (l < 2.0) {
                world.addCircle(body, {}, rc, material);
                // Too short to have a useful direction: both recorded ends collapse onto the
                // body's origin.
                localStart = localEnd = QPointF();
            } else if (segment.type == Segment::Ellipse && defaultAnchors) {
                world.addCircle(body, {}, std::max(l * 0.5 + w + spec.colliderPadding, 0.5) * m,
                                material);
            } else if (segment.type == Segment::Ellipse) {
                // The ellipse becomes eight points 45 degrees apart, the most a polygon may have.
                // The lower bound on b keeps a very flat ellipse from losing its area, and a
                // refused hull falls back to a capsule.
                const double b = std::max(std::abs(segment.ratio) * h, r * 0.5);
                std::vector<QPointF> points;
                for (int k = 0; k < 8; ++k) {
                    const double t = k * std::numbers::pi / 4.0;
                    points.emplace_back(std::cos(t) * h, std::sin(t) * b);
                }
                if (!world.addPolygon(body, points, std::max(r * 0.35, 0.002), material))
                    world.addCapsule(body, localStart, localEnd, rc, material);
            } else {
                world.addCapsule(body, localStart, localEnd, rc, material);
            }
        }
        out.parts.push_back({spec.layerKey, spec.figureId, int(i), parents[i], segment.id,
                             segment.parent, body, localStart, localEnd});
    }

    // Hinges at the segment starts: springs back to the starting angle,
    // looser as the amount grows; a pinned figure's roots hang on the world.
    const double d = 1.0 - std::clamp(spec.ragdollAmount, 0.0, 1.0);
    for (const RagdollPart& part : out.parts) {
        // The hinge point is the segment's start in world metres, turned into each body's own
        // frame when the joint is made.
        const QPointF p = poses[size_t(part.segmentIndex)].start * m;
        if (part.parentSegmentIndex >= 0) {
            const int a = out.parts[size_t(part.parentSegmentIndex)].body;
            const double reference = world.angle(part.body) - world.angle(a);
            // An amount of 0 gives d = 1, a spring of 5.5 Hz with damping ratio 0.95; 0.5 gives 3
            // Hz and 0.65. From about 0.98 upwards the spring is dropped for a free hinge.
            if (d > 0.02)
                world.addWeldJoint(a, part.body, world.localPoint(a, p),
                                   world.localPoint(part.body, p), reference, d * 5.0 + 0.5,
                                   d * 0.6 + 0.35);
            else
                world.addRevoluteJoint(a, part.body, world.localPoint(a, p),
                                       world.localPoint(part.body, p), reference, false, 0.0, 0.0);
        } else if (spec.pinned) {
            // Only roots get here, and the motor runs only with a positive torque. Roots of an
            // unpinned figure get no joint, so the ragdoll moves freely.
            world.addRevoluteJoint(ground, part.body, world.localPoint(ground, p),
                                   world.localPoint(part.body, p), 0.0, spec.motorTorque > 0.0,
                                   spec.motorSpeed * degreesToRadians, spec.motorTorque);
        }
    }
    return !out.parts.empty();
}

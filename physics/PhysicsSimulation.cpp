/*
 * Simulates figures as rigid bodies for a number of frames and returns the posed frames, leaving
 * the start frames untouched. The specs become single bodies or ragdolls in a temporary
 * PhysicsWorld, joined to each other and to attachment anchors. Each frame then drives the
 * kinematic bodies, fires explosions, steps the world, and writes the body states into a copy of
 * that step's keyed frame. Figures use pixels and degrees while the world uses metres and radians,
 * so values are converted each time they cross over. The order inside the frame loop matters,
 * since later passes read what earlier ones placed.
 */
#include "physics/PhysicsSimulation.h"

#include "core/Hub.h"
#include "core/frames/FrameService.h"
#include "geometry/Utilities.h"
#include "physics/Attachments.h"
#include "physics/ColliderPolygons.h"
#include "physics/Colliders.h"
#include "physics/ExplosionImpulses.h"
#include "physics/PhysicsService.h"
#include "physics/PhysicsWorld.h"
#include "physics/Ragdoll.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double degreesToRadians = std::numbers::pi / 180.0;
constexpr double radiansToDegrees = 57.29577951308232;
// In metres, so a wall is 0.04 m or 4 px thick.
constexpr double wallHalfThickness = 0.02;
// Ragdoll parts are capped so that stiff springs cannot fling them.
constexpr double maxRagdollSpeed = 18.0;
// Radians per second, about 1375 degrees. The speed limit above is in metres per second, so 18
// means 1800 px per second.
constexpr double maxRagdollSpin = 24.0;

// State of one body after a step, already in pixels and degrees.
struct StepResult {
    QPointF position;
    double rotation = 0.0;
    QPointF velocity;
    double angularVelocity = 0.0;
};

// How a figure hangs on its parent. The two flags exclude each other, since hinged needs a pinned
// figure and riding one that is not pinned.
struct FigureLinks {
    bool hinged = false;
    bool riding = false;
};

FigureLinks linksOf(const Frame& start, const Figure& figure) {
    const Figure* parent =
        figure.attachedFigure >= 0 ? start.findFigure(figure.attachedFigure) : nullptr;
    FigureLinks links;
    // Under a parent with physics any pinned figure is hinged; under a parent without it, only one
    // of a dynamic body type.
    links.hinged = parent && figure.physicsPinned() &&
                   (parent->physicsEnabled() ||
                    (isDynamicBodyType(figure.physicsBodyType()) && !parent->physicsEnabled()));
    links.riding =
        figure.physicsEnabled() && !figure.physicsPinned() && parent && parent->id != figure.id;
    return links;
}

// Rejects a NaN or infinite position, rotation or velocity before it reaches the solver, where it
// could spread to other bodies through contacts and joints.
bool finiteSpec(const PhysicsBodySpec& s) {
    return std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.rotation) &&
           std::isfinite(s.linearVelocityX) && std::isfinite(s.linearVelocityY) &&
           std::isfinite(s.angularVelocity);
}

// Turns the segment offsets and leaves the figure's own rotation alone: (10, 0) turned by 90
// degrees becomes (0, 10).
void rotateSegments(Figure& figure, double radians) {
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    for (Segment& segment : figure.segments) {
        // Both old values are needed for both results, so they are copied before dx is
        // overwritten.
        const double dx = segment.dx;
        const double dy = segment.dy;
        segment.dx = dx * c - dy * s;
        segment.dy = dx * s + dy * c;
        // Angle and length are derived from dx and dy and must be renewed after every change of
        // them.
        segment.updateAngleAndLength();
    }
}

// The walls stand outside the scene with their inner faces on its edges. For a scene 1280 px wide
// the right edge is at 6.4 m, so that wall is centred at 6.42 and spans 6.40 to 6.44.
void addWalls(PhysicsWorld& world, int ground, const QRectF& scene) {
    const double l = scene.left() / physicsPixelsPerMetre;
    const double r = scene.right() / physicsPixelsPerMetre;
    const double t = scene.top() / physicsPixelsPerMetre;
    const double b = scene.bottom() / physicsPixelsPerMetre;
    const double w = wallHalfThickness;
    const PhysicsShapeMaterial material;
    world.addBox(ground, (r - l) / 2, w, {(l + r) / 2, b + w}, material);
    world.addBox(ground, (r - l) / 2, w, {(l + r) / 2, t - w}, material);
    world.addBox(ground, w, (b - t) / 2, {l - w, (t + b) / 2}, material);
    world.addBox(ground, w, (b - t) / 2, {r + w, (t + b) / 2}, material);
}

} // namespace

QRectF physicsSceneRect(const Hub& hub) {
    const double w = hub.sceneWidth;
    const double h = hub.sceneHeight;
    return {-w / 2.0, -h / 2.0, w, h};
}

std::vector<PhysicsBodySpec> gatherPhysicsBodySpecs(const std::map<int, Frame>& startFrames,
                                                    bool everyFigureWhenNone) {
    // Decided over all layers before any spec is made: one enabled figure in one layer switches
    // the fallback off for every layer.
    bool anyEnabled = false;
    for (const auto& [layer, frame] : startFrames) {
        anyEnabled |= std::any_of(frame.figures.begin(), frame.figures.end(),
                                  [](const Figure& f) { return f.physicsEnabled(); });
    }
    std::vector<PhysicsBodySpec> specs;
    for (const auto& [layer, frame] : startFrames) {
        for (const Figure& figure : frame.figures) {
            if (figure.physicsEnabled() || (!anyEnabled && everyFigureWhenNone))
                specs.push_back(makePhysicsBodySpec(figure, layer));
        }
    }
    return specs;
}

bool segmentWorldAngle(const Figure& figure, int segmentId, double& radians) {
    const int index = figure.segmentIndex(segmentId);
    if (index < 0)
        return false;
    const Segment& segment = figure.segments[size_t(index)];
    const QPointF start = segmentStartPoint(figure, segment);
    const QPointF end = segmentEndPoint(figure, segment);
    // The result lies between -pi and pi, so the difference of two such angles can be off by a
    // full turn and has to be reduced by the caller.
    radians = std::atan2(end.y() - start.y(), end.x() - start.x());
    return true;
}

// A figure whose layer is not in layers still takes part and can push others, but no frames are
// returned for it. A frameCount of zero or less gives empty lists.
void runPhysicsSimulation(Hub& hub, int startFrame, int frameCount,
                          const std::map<int, Frame>& startFrames, const std::vector<int>& layers,
                          const std::vector<PhysicsBodySpec>& specs,
                          std::map<int, std::vector<Frame>>& out,
                          const PhysicsRunOptions& options) {
    out.clear();
    // A negative count turned into size_t would ask for an enormous buffer.
    for (int layer : layers)
        out[layer].reserve(size_t(std::max(frameCount, 0)));
    // Type 2 is the kinematic type: such a figure follows its keyed poses instead of being moved
    // by forces.
    const bool anyKinematic = std::any_of(specs.begin(), specs.end(),
                                          [](const PhysicsBodySpec& s) { return s.bodyType == 2; });

    // keyed[layer][i] is the frame that step i is written over. Both branches below add exactly
    // one pose per step, which the indexing in the output pass relies on.
    std::map<int, std::vector<Frame>> keyed;
    for (int layer : layers) {
        std::vector<Frame>& poses = keyed[layer];
        const auto start = startFrames.find(layer);
        // Without the timeline every step starts from the start frame given.
        const Frame still = options.followTimeline ? Frame()
                            : start != startFrames.end()
                                ? start->second
                                : hub.frames().getFrameAt(startFrame, layer, false);
        for (int i = 0; i < frameCount; ++i) {
            if (!options.followTimeline) {
                poses.push_back(still);
                continue;
            }
            Frame pose = hub.frames().getFrameAt(startFrame + i, layer, false);
            if (start != startFrames.end()) {
                // Simulated figures start each step from the run's own state.
                for (Figure& figure : pose.figures) {
                    // Kinematic figures keep their timeline pose, because that pose is what drives
                    // their bodies.
                    const Figure* initial = start->second.findFigure(figure.id);
                    if (initial && figure.physicsEnabled() && figure.physicsBodyType() != 2)
                        figure = *initial;
                }
            }
            poses.push_back(std::move(pose));
        }
    }

    const QRectF scene = physicsSceneRect(hub);
    const PhysicsService& settings = hub.physics();
    PhysicsWorld world(settings.physicsGravity() / physicsPixelsPerMetre);
    // Immovable partner for the walls and for figures pinned to the scene.
    const int ground = world.createBody({});
    if (settings.canvasBounds)
        addWalls(world, ground, scene);

    std::vector<PhysicsBodyEntry> bodies;
    std::vector<RagdollBodies> ragdolls;
    RagdollGroups groups;
    for (const PhysicsBodySpec& spec : specs) {
        // Inside this loop the name means an iterator and hides the int parameter, which is used
        // again further down for the timeline base.
        const auto startFrame = startFrames.find(spec.layerKey);
        const Frame* start = startFrame == startFrames.end() ? nullptr : &startFrame->second;
        const Figure figure = start ? start->figureById(spec.figureId) : Figure();
        if (!finiteSpec(spec))
            continue;
        if (spec.ragdollAmount > 0.0 && isDynamicBodyType(spec.bodyType) &&
            !figure.segments.empty()) {
            RagdollBodies ragdoll;
            // A ragdoll never enters bodies; its parts are read back in a pass of their own. When
            // building it fails, the figure goes on below as a single rigid body.
            if (buildRagdoll(hub, world, ground, spec, figure, physicsPixelsPerMetre, groups.next(),
                             ragdoll)) {
                ragdolls.push_back(std::move(ragdoll));
                continue;
            }
        }
        const FigureLinks links = start ? linksOf(*start, figure) : FigureLinks();
        PhysicsBodyDef def;
        // Any type that is neither dynamic nor 0 ends up kinematic.
        def.type = isDynamicBodyType(spec.bodyType) ? PhysicsBodyDef::Dynamic
                   : spec.bodyType == 0             ? PhysicsBodyDef::Static
                                                    : PhysicsBodyDef::Kinematic;
        def.position = QPointF(spec.x, spec.y) / physicsPixelsPerMetre;
        def.angle = spec.rotation * degreesToRadians;
        def.linearVelocity =
            QPointF(spec.linearVelocityX, spec.linearVelocityY) / physicsPixelsPerMetre;
        def.angularVelocity = spec.angularVelocity * degreesToRadians;
        def.linearDamping = float(spec.linearDamping);
        def.angularDamping = float(spec.angularDamping);
        def.gravityScale = float(spec.gravityScale);
        def.allowSleep = figure.physicsAllowSleep();
        // A figure that may sleep is created asleep and rests until something wakes it.
        def.awake = !figure.physicsAllowSleep();
        // A hinged or riding figure must be able to turn with its joint, so the rotation lock is
        // not applied to it. The output pass makes the same distinction.
        def.fixedRotation = spec.lockedRotation && !links.hinged && !links.riding;
        // Bullets are also swept against other moving bodies, so fast figures do not pass through
        // one another between steps.
        def.bullet = def.type == PhysicsBodyDef::Dynamic;
        const int body = world.createBody(def);
        buildFigureColliders(hub, world, body, spec, figure, physicsPixelsPerMetre);
        // Mass comes from the colliders, so this check can only follow buildFigureColliders.
        // Destroying a body leaves the ids of the others unchanged.
        if (def.type == PhysicsBodyDef::Dynamic && !world.massFinite(body)) {
            world.destroyBody(body);
            continue;
        }
        // Pins the figure to the scene at its origin, so it can only turn. Both anchors come from
        // the same world point, which leaves the joint nothing to correct at the start. The motor
        // runs only with a positive torque.
        if (spec.pinned && def.type == PhysicsBodyDef::Dynamic && !links.hinged) {
            const QPointF origin = def.position;
            world.addRevoluteJoint(ground, body, world.localPoint(ground, origin),
                                   world.localPoint(body, origin), 0.0, spec.motorTorque > 0.0,
                                   spec.motorSpeed * degreesToRadians, spec.motorTorque);
        }
        bodies.push_back({spec.layerKey, spec.figureId, spec.bodyType, spec.lockedRotation, body});
    }

    // Anchors and bodies must all exist before the joints that connect them.
    const std::vector<AttachmentAnchor> anchors =
        createAttachmentAnchors(world, startFrames, layers, physicsPixelsPerMetre);
    createAttachmentJoints(world, startFrames, bodies, ragdolls, specs, anchors,
                           physicsPixelsPerMetre);

    // At least 1 fps, which avoids a division by zero.
    const double dt = double(1.0f / float(std::max(hub.fps, 1)));
    // Ragdolls get finer steps: at 24 fps, 20 sub-steps last 1/480 s each and 12 last 1/288 s.
    const int subSteps = ragdolls.empty() ? 12 : 20;
    const int base = options.timelineBase >= 0 ? options.timelineBase : startFrame;
    // Only a frame before the base can be an extra one: with base 10, frame 7 is kept while 10
    // becomes -1, as step 0 already stands for it.
    const int extraFrame = options.followTimeline || options.extraExplosionFrame < 0 ||
                                   options.extraExplosionFrame >= base
                               ? -1
                               : options.extraExplosionFrame;

    for (int i = 0; i < frameCount; ++i) {
        if (anyKinematic) {
            for (const PhysicsBodyEntry& entry : bodies) {
                const auto poses = keyed.find(entry.layerKey);
                if (entry.bodyType != 2 || !world.isValid(entry.body) || poses == keyed.end() ||
                    i >= int(poses->second.size()))
                    continue;
                const Figure* target = poses->second[size_t(i)].findFigure(entry.figureId);
                const auto start = startFrames.find(entry.layerKey);
                // Step 0 has no keyed pose before it, so the start frame serves as the previous
                // one.
                const Figure* previous =
                    i == 0 ? (start == startFrames.end() ? nullptr
                                                         : start->second.findFigure(entry.figureId))
                           : poses->second[size_t(i - 1)].findFigure(entry.figureId);
                if (!target || !previous)
                    continue;
                world.setTransform(entry.body, target->location / physicsPixelsPerMetre,
                                   target->rotation * degreesToRadians);
                // The velocity lets the body push and drag what it touches. It is the distance
                // from the previous pose over one frame: 5 px at 24 fps is 0.05 m in 1/24 s, or
                // 1.2 m/s.
                world.setLinearVelocity(entry.body, (target->location - previous->location) /
                                                        physicsPixelsPerMetre / dt);
                world.setAngularVelocity(entry.body, (target->rotation - previous->rotation) *
                                                         degreesToRadians / dt);
            }
        }
        if (!anchors.empty())
            updateAttachmentAnchors(world, anchors, keyed, startFrames, i, dt,
                                    physicsPixelsPerMetre);
        // Comes before the step so that the impulses act within this frame. It gets both the step
        // number and the timeline frame.
        applyExplosionsToWorld(world, hub.explosions, scene, i, i + base, physicsPixelsPerMetre,
                               extraFrame);
        world.step(dt, subSteps);

        // Runs after the step, so the next one starts from the capped speeds. Scaling the vector
        // keeps its direction.
        for (const RagdollBodies& ragdoll : ragdolls) {
            for (const RagdollPart& part : ragdoll.parts) {
                if (!world.isValid(part.body))
                    continue;
                const QPointF v = world.linearVelocity(part.body);
                if (v.x() * v.x() + v.y() * v.y() > maxRagdollSpeed * maxRagdollSpeed)
                    world.setLinearVelocity(part.body,
                                            v / std::hypot(v.x(), v.y()) * maxRagdollSpeed);
                const double w = world.angularVelocity(part.body);
                if (std::abs(w) > maxRagdollSpin)
                    world.setAngularVelocity(part.body, w > 0 ? maxRagdollSpin : -maxRagdollSpin);
            }
        }

        // Keyed by layer and figure id, so that the pass over a layer finds only its own figures.
        std::map<std::pair<int, int>, StepResult> results;
        for (const PhysicsBodyEntry& entry : bodies) {
            if (!world.isValid(entry.body))
                continue;
            results[{entry.layerKey, entry.figureId}] = {
                world.position(entry.body) * physicsPixelsPerMetre,
                world.angle(entry.body) * radiansToDegrees,
                world.linearVelocity(entry.body) * physicsPixelsPerMetre,
                world.angularVelocity(entry.body) * radiansToDegrees};
        }

        for (int layer : layers) {
            // The keyed pose stays unchanged: the child pass below compares against it, and the
            // next step reads it as the previous kinematic pose.
            const Frame& pose = keyed[layer][size_t(i)];
            Frame copy = pose;
            const auto startIt = startFrames.find(layer);
            for (Figure& figure : copy.figures) {
                const auto result = results.find({layer, figure.id});
                if (result == results.end())
                    continue;
                const StepResult& r = result->second;
                figure.location = r.position;
                const Figure* initial =
                    startIt == startFrames.end() ? nullptr : startIt->second.findFigure(figure.id);
                // Taken from the start frame, as when the body was made, so both places agree on
                // the links.
                const FigureLinks links =
                    initial ? linksOf(startIt->second, *initial) : FigureLinks();
                // A free or hinged figure turns with its body, a locked one that rides takes the
                // body's rotation, and any other locked figure keeps the rotation of its pose.
                if (!figure.physicsLockedRotation() || links.hinged) {
                    if (links.riding || figure.segments.empty()) {
                        figure.rotation = r.rotation;
                    } else {
                        // The pose turns in the segments; the figure's rotation stays.
                        const double delta = r.rotation - figure.rotation;
                        // With the body at 30 degrees and the figure's rotation at 10, the
                        // segments turn by 20. The world reports angles within half a turn, so
                        // delta may be off by 360, which makes no difference to sine and cosine.
                        if (std::abs(delta) >= 1e-9)
                            rotateSegments(figure, delta * degreesToRadians);
                    }
                } else if (links.riding) {
                    figure.rotation = r.rotation;
                }
                figure.setPhysicsLinearVelocityX(r.velocity.x());
                figure.setPhysicsLinearVelocityY(r.velocity.y());
                figure.setPhysicsAngularVelocity(r.angularVelocity);
            }
            // Figures without physics hanging from a simulated segment turn with it.
            for (Figure& child : copy.figures) {
                // Needs the simulated figures posed first, hence a second loop. Only direct
                // children of a figure with physics turn here.
                if (child.physicsEnabled() || child.attachedFigure < 0 || child.attachedSegment < 0)
                    continue;
                const Figure* parent = copy.findFigure(child.attachedFigure);
                const Figure* keyedParent = pose.findFigure(child.attachedFigure);
                double now = 0.0;
                double before = 0.0;
                if (!parent || !keyedParent || !parent->physicsEnabled() ||
                    !segmentWorldAngle(*parent, child.attachedSegment, now) ||
                    !segmentWorldAngle(*keyedParent, child.attachedSegment, before))
                    continue;
                // Takes the shorter way round: from 3.1 to -3.1 the plain difference is -6.2,
                // while the remainder is about 0.083.
                const double delta = std::remainder(now - before, 2.0 * std::numbers::pi);
                if (std::abs(delta) < 1e-9)
                    continue;
                if (child.segments.empty())
                    child.rotation += delta * radiansToDegrees;
                else
                    rotateSegments(child, delta);
            }
            for (const RagdollBodies& ragdoll : ragdolls) {
                Figure* figure =
                    ragdoll.layerKey == layer ? copy.findFigure(ragdoll.figureId) : nullptr;
                if (!figure)
                    continue;
                bool rooted = false;
                QPointF root;
                for (const RagdollPart& part : ragdoll.parts) {
                    if (!world.isValid(part.body))
                        continue;
                    const QPointF a = world.worldPoint(part.body, part.localStart);
                    const QPointF b = world.worldPoint(part.body, part.localEnd);
                    // The first valid part without a parent sets the figure's location; later ones
                    // do not move it.
                    if (part.parentSegmentIndex < 0 && !rooted) {
                        rooted = true;
                        root = a * physicsPixelsPerMetre;
                    }
                    if (part.segmentIndex >= 0 &&
                        part.segmentIndex < int(figure->segments.size())) {
                        Segment& segment = figure->segments[size_t(part.segmentIndex)];
                        // Segment offsets are stored without the figure's scale: a part 0.5 m long
                        // is 50 px, which at scale 2 is stored as 25. The lower limit avoids
                        // dividing by a zero scale.
                        const QPointF v =
                            (b - a) * physicsPixelsPerMetre / std::max(figure->scale, 1e-6);
                        segment.dx = v.x();
                        segment.dy = v.y();
                        segment.updateAngleAndLength();
                    }
                }
                if (rooted)
                    figure->location = root;
                // The offsets now hold world directions, so any rotation left on the figure would
                // turn them a second time.
                figure->rotation = 0.0;
            }
            // Follows all the passes that move figures, so attachments are placed against final
            // poses.
            Utilities::instance().updateAttachmentsInFrame(copy, false, false);
            if (options.rebuildFigures) {
                // buildFigure receives the whole frame, so the ids are collected first and no
                // reference into figures is held while it runs.
                std::vector<int> ids;
                for (const Figure& figure : copy.figures)
                    ids.push_back(figure.id);
                for (int id : ids)
                    hub.buildFigure(copy, layer, id, false);
            }
            out[layer].push_back(std::move(copy));
        }
    }
}

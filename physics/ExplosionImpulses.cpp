/*
 * Turns scene explosions into pushes on bodies, in metres for the rigid-body world and in pixels
 * for point bodies. Both paths share the firing test and the scene-relative centre and reach, but
 * only point bodies have their velocity and spin worked out here, written through pointers into
 * the caller's data. Nothing is remembered between calls, so a second call for the same step adds
 * the kick again.
 */
#include "physics/ExplosionImpulses.h"

#include "physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QPointF centreIn(const PhysicsExplosion& e, const QRectF& scene) {
    return {scene.center().x() + e.x * scene.width() / 2.0,
            scene.center().y() + e.y * scene.height() / 2.0};
}

double reachUnit(const QRectF& scene) {
    return std::max(scene.width(), scene.height()) / 2.0;
}

} // namespace

int explosionEffectiveFrame(const PhysicsExplosion& explosion, int simulationStart) {
    return explosion.frameSet ? explosion.frame : explosion.frame + simulationStart;
}

bool explosionFiresAt(const PhysicsExplosion& e, int stepIndex, int timelineFrame, int extraFrame) {
    // Without a set frame the number counts steps of the run, so 5 fires at step index 5 whatever
    // the timeline shows.
    if (!e.frameSet)
        return e.frame == stepIndex;
    // A negative extraFrame switches the extra match off.
    return e.frame == timelineFrame || (stepIndex == 0 && extraFrame >= 0 && extraFrame == e.frame);
}

void applyExplosionsToWorld(PhysicsWorld& world, const std::vector<PhysicsExplosion>& explosions,
                            const QRectF& scene, int stepIndex, int timelineFrame,
                            double pixelsPerMetre, int extraFrame) {
    // The scale is a divisor below, so zero must not get past here.
    if (!scene.isValid() || scene.isNull() || pixelsPerMetre <= 0.0)
        return;
    for (const PhysicsExplosion& e : explosions) {
        if (!explosionFiresAt(e, stepIndex, timelineFrame, extraFrame))
            continue;
        const double unit = reachUnit(scene);
        world.explode(centreIn(e, scene) / pixelsPerMetre, e.radius * unit / pixelsPerMetre,
                      e.cutoff * unit / pixelsPerMetre, e.power * 40.0);
    }
}

void applyExplosionsToPointBodies(const std::vector<PhysicsExplosion>& explosions,
                                  const QRectF& scene, int stepIndex, int timelineFrame,
                                  std::vector<ExplosionTarget>& targets, int extraFrame) {
    if (!scene.isValid() || scene.isNull())
        return;
    for (const PhysicsExplosion& e : explosions) {
        if (!explosionFiresAt(e, stepIndex, timelineFrame, extraFrame))
            continue;
        const QPointF centre = centreIn(e, scene);
        const double r = e.radius * reachUnit(scene);
        const double falloff = e.cutoff * reachUnit(scene);
        const double reach = r + falloff;
        const double e0 = e.power * 420.0;
        for (ExplosionTarget& target : targets) {
            if (!target.velocity || !target.angularVelocity)
                continue;
            const bool extent = target.bounds.isValid() && !target.bounds.isNull();
            const QRectF moved = target.bounds.translated(target.position);
            const QPointF p = extent ? moved.center() : target.position;
            const QPointF offset = p - centre;
            const double d = std::hypot(offset.x(), offset.y());
            if (d > reach)
                continue;
            // At the centre itself there is no direction to normalise, so the push goes right.
            const QPointF u = d > 0.000001 ? offset / d : QPointF(1.0, 0.0);
            double f = 1.0;
            // Full strength holds inside the radius, then fades in a straight line to zero at the
            // reach. With radius 480, falloff 240 and distance 600, f is (720 - 600) / 240 = 0.5.
            if (d > r && falloff > 0.000001)
                f = std::clamp((reach - d) / falloff, 0.0, 1.0);
            const double strength = e0 * f;
            *target.velocity += u * strength;
            if (!extent)
                continue;
            QPointF nearest;
            double best = std::numeric_limits<double>::infinity();
            for (const QPointF& corner :
                 {moved.topLeft(), moved.topRight(), moved.bottomRight(), moved.bottomLeft()}) {
                const double dist = std::hypot(corner.x() - centre.x(), corner.y() - centre.y());
                if (dist < best) {
                    best = dist;
                    nearest = corner;
                }
            }
            // The corner nearest the blast is the lever arm; on equal distances the first one
            // listed wins. Dividing by the diagonal makes the spin depend on the box's shape and
            // not its size, with 1 as the least divisor for tiny boxes.
            const QPointF arm = nearest - p;
            const double diagonal = std::hypot(moved.width(), moved.height());
            *target.angularVelocity +=
                (arm.x() * u.y() - arm.y() * u.x()) / std::max(diagonal, 1.0) * strength * 0.6;
        }
    }
}

/*
 * Simulates figures as point masses with boxes, one body per layer and figure. The entry is
 * evaluate: it builds or refreshes the figure's body, steps if time is due, and returns the body's
 * state. A step goes through the whole set, so the first figure asked at a new frame advances the
 * others too; the last frame, step count and clock are therefore shared. The session must be
 * enabled first, which also starts the clock that evaluate restarts.
 */
#include "physics/LivePhysicsSession.h"

#include "model/Figure.h"
#include "physics/ExplosionImpulses.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace {

// A change must exceed these to count: exactly 0.25 px is ignored, 0.3 px is not.
constexpr double movedTolerance = 0.25;  // pixels
constexpr double turnedTolerance = 0.05; // degrees
constexpr int maxStepsPerEvaluation = 12;

LivePhysicsBody bodyOf(const PhysicsBodySpec& spec) {
    LivePhysicsBody body;
    body.position = QPointF(spec.x, spec.y);
    body.velocity = QPointF(spec.linearVelocityX, spec.linearVelocityY);
    body.rotation = spec.rotation;
    body.angularVelocity = spec.angularVelocity;
    // The bounds are stored relative to the body: a left edge at 90 with the body at 100 becomes
    // -10.
    body.bounds = spec.colliderBounds.translated(-body.position);
    body.restitution = spec.restitution;
    body.linearDamping = spec.linearDamping;
    body.angularDamping = spec.angularDamping;
    body.gravityScale = spec.gravityScale;
    body.bodyType = spec.bodyType;
    body.lockedRotation = spec.lockedRotation;
    body.pinned = spec.pinned;
    body.allowSleep = spec.allowSleep;
    // A body that may sleep starts asleep, until something wakes it.
    body.asleep = spec.allowSleep;
    body.keyedPosition = body.position;
    body.keyedRotation = spec.rotation;
    return body;
}

void wake(LivePhysicsBody& body) {
    body.asleep = false;
    body.sleepTime = 0.0;
}

void jumpToPose(LivePhysicsBody& body, const PhysicsBodySpec& spec) {
    body.position = QPointF(spec.x, spec.y);
    // A locked body keeps the rotation it was built with.
    if (!body.lockedRotation)
        body.rotation = spec.rotation;
    body.velocity = QPointF();
    body.angularVelocity = 0.0;
    wake(body);
}

// Keeps the body inside the walls, reflecting its velocity; true on a hit.
bool bounceOffWalls(LivePhysicsBody& body, const QRectF& walls) {
    bool hit = false;
    QRectF r = body.bounds.translated(body.position);
    if (r.left() < walls.left()) {
        body.position.rx() += walls.left() - r.left();
        hit = true;
    } else if (r.right() > walls.right()) {
        body.position.rx() += walls.right() - r.right();
        hit = true;
    }
    // The overlap is already pushed out; restitution scales the rebound, so 200 px/s into a wall
    // at 0.5 leaves at 100.
    if (hit)
        body.velocity.setX(-body.velocity.x() * body.restitution);
    r = body.bounds.translated(body.position);
    bool floorOrCeiling = false;
    if (r.top() < walls.top()) {
        body.position.ry() += walls.top() - r.top();
        floorOrCeiling = true;
    } else if (r.bottom() > walls.bottom()) {
        body.position.ry() += walls.bottom() - r.bottom();
        floorOrCeiling = true;
    }
    if (floorOrCeiling)
        body.velocity.setY(-body.velocity.y() * body.restitution);
    return hit || floorOrCeiling;
}

} // namespace

// With -1 as the last frame, the next evaluation takes its frame as new and steps it, and cannot
// mistake it for a scrub backwards.
void LivePhysicsSession::restartFrameTracking() {
    m_lastFrame = -1;
    m_stepCount = 0;
    m_timeAccumulator = 0.0;
}

void LivePhysicsSession::setEnabled(bool on) {
    if (on == m_enabled)
        return;
    m_enabled = on;
    m_dirty = true;
    restartFrameTracking();
    if (on)
        m_clock.start();
    else
        reset();
}

void LivePhysicsSession::reset() {
    m_bodies.clear();
    m_dirty = true;
    restartFrameTracking();
}

void LivePhysicsSession::invalidate() {
    m_dirty = true;
    restartFrameTracking();
}

void LivePhysicsSession::setWindow(int start, int end) {
    // Asked before every resolved frame: restarting the tracking each time
    // would step on every repaint and never notice a scrub backwards.
    if (start == m_windowStart && end == m_windowEnd)
        return;
    m_windowStart = start;
    m_windowEnd = end;
    restartFrameTracking();
}

bool LivePhysicsSession::containsFrame(int frame) const {
    // Without a usable window, as with the initial -1 and -1, no frame is shut out.
    if (m_windowStart < 0 || m_windowEnd < m_windowStart)
        return true;
    return frame >= m_windowStart && frame <= m_windowEnd;
}

void LivePhysicsSession::followFigure(LivePhysicsBody& body, const PhysicsBodySpec& spec,
                                      int frame) {
    // Damping, restitution, gravity scale and body type are not refreshed here; they keep their
    // values until the body is rebuilt.
    body.allowSleep = spec.allowSleep;
    if (!body.allowSleep)
        wake(body);
    // Measured against the figure's pose at the last evaluation: the body
    // leaving its key by falling is the simulation, not an edit.
    const QPointF keyed(spec.x, spec.y);
    const bool moved = QLineF(keyed, body.keyedPosition).length() > movedTolerance;
    const bool turned = std::abs(spec.rotation - body.keyedRotation) > turnedTolerance;
    body.keyedPosition = keyed;
    body.keyedRotation = spec.rotation;
    if (body.bodyType == 2) {
        body.position = keyed;
        if (!body.lockedRotation)
            body.rotation = spec.rotation;
    } else if (isDynamicBodyType(body.bodyType)) {
        // Only a pose change seen at the frame already stepped counts as an edit. The body
        // restarts at rest from the new pose, and resetting the last frame makes evaluate step
        // that frame again.
        if ((moved || turned) && frame == m_lastFrame) {
            jumpToPose(body, spec);
            m_lastFrame = -1;
            m_timeAccumulator = 0.0;
        }
    } else if (body.bodyType == 0 && (moved || turned)) {
        jumpToPose(body, spec);
    }
}

bool LivePhysicsSession::simulatesFrame(int frame) const {
    return m_enabled && containsFrame(frame);
}

LivePhysicsResult LivePhysicsSession::evaluate(int frame, const PhysicsBodySpec& spec, int fps,
                                               const LivePhysicsEnvironment& environment) {
    if (!simulatesFrame(frame))
        return {};
    // Steps cannot run backwards, so an earlier frame starts over from the figures' poses. This
    // must come before the lookup, since clearing the map would leave the iterator dangling.
    if (m_lastFrame >= 0 && frame < m_lastFrame)
        reset();
    const double dt = 1.0 / std::max(fps, 1);
    const BodyKey key{spec.layerKey, spec.figureId};
    auto found = m_bodies.find(key);
    if (m_dirty || found == m_bodies.end()) {
        found = m_bodies.insert_or_assign(key, bodyOf(spec)).first;
    } else {
        // The box travels with the body.
        found->second.bounds = spec.colliderBounds.translated(-QPointF(spec.x, spec.y));
        followFigure(found->second, spec, frame);
    }
    // A new frame takes one step however far the playhead jumped: going from 10 to 20 advances dt
    // once, not ten times.
    if (frame != m_lastFrame) {
        m_lastFrame = frame;
        m_timeAccumulator = 0.0;
        step(dt, environment, frame, true);
        m_dirty = false;
        m_clock.restart();
    } else if (environment.playing) {
        // While playing on an unchanged frame, steps follow real time. At 25 fps dt is 0.04 s, so
        // 100 ms gives two steps and carries 0.02 s over. The tiny margin keeps rounding from
        // delaying a step; the cap bounds the work of one call and leaves the remaining time to
        // later ones.
        m_timeAccumulator += double(m_clock.restart()) / 1000.0;
        for (int steps = 0; m_timeAccumulator + 1e-12 >= dt && steps < maxStepsPerEvaluation;
             ++steps) {
            step(dt, environment, frame, false);
            m_timeAccumulator -= dt;
        }
    }
    const LivePhysicsBody& body = found->second;
    return {body.position, body.rotation, body.velocity, body.angularVelocity,
            isDynamicBodyType(body.bodyType)};
}

void LivePhysicsSession::step(double dt, const LivePhysicsEnvironment& environment, int frame,
                              bool firstOfFrame) {
    // The extra real-time steps skip explosions. The count goes up only afterwards, so a run's
    // first step has index 0. The targets point into the map, which must not lose bodies during
    // the call.
    if (firstOfFrame && environment.explosions && !environment.explosions->empty()) {
        std::vector<ExplosionTarget> targets;
        for (auto& [key, body] : m_bodies) {
            if (isDynamicBodyType(body.bodyType) && !body.pinned)
                targets.push_back(
                    {body.position, &body.velocity, &body.angularVelocity, body.bounds});
        }
        applyExplosionsToPointBodies(*environment.explosions, environment.scene, m_stepCount, frame,
                                     targets, -1);
    }
    ++m_stepCount;
    const bool walls = environment.walls.isValid() && !environment.walls.isNull();
    for (auto& [key, body] : m_bodies) {
        if (!isDynamicBodyType(body.bodyType) || body.pinned || (body.allowSleep && body.asleep))
            continue;
        // Velocity changes before position, so gravity already acts in this step: from rest,
        // undamped, with 980 px/s² and dt 0.04, the body gains 39.2 px/s and moves 1.568 px. The
        // clamp stops strong damping from reversing the motion.
        body.velocity = (body.velocity + dt * body.gravityScale * environment.gravity) *
                        std::max(0.0, 1.0 - dt * body.linearDamping);
        body.position += body.velocity * dt;
        if (body.lockedRotation) {
            body.angularVelocity = 0.0;
        } else {
            body.angularVelocity *= std::max(0.0, 1.0 - dt * body.angularDamping);
            body.rotation += body.angularVelocity * dt;
        }
        if (walls && bounceOffWalls(body, environment.walls))
            wake(body);
        const bool slow = QLineF(QPointF(), body.velocity).length() <= 6.0 &&
                          std::abs(body.angularVelocity) <= 4.0;
        // Sleep takes 0.35 s of slow steps in a row, nine at 0.04 s; a faster step or a wall hit
        // restarts the count.
        if (body.allowSleep && slow) {
            body.sleepTime += dt;
            if (body.sleepTime >= 0.35) {
                body.asleep = true;
                body.velocity = QPointF();
                body.angularVelocity = 0.0;
            }
        } else {
            wake(body);
        }
    }
}

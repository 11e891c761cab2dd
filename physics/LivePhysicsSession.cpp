#include "physics/LivePhysicsSession.h"

#include "model/Figure.h"
#include "physics/ExplosionImpulses.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace {

constexpr double movedTolerance = 0.25;  // pixels
constexpr double turnedTolerance = 0.05; // degrees
constexpr int maxStepsPerEvaluation = 12;

LivePhysicsBody bodyOf(const Figure& figure, const QRectF& bounds) {
    LivePhysicsBody body;
    body.position = figure.location;
    body.velocity = QPointF(figure.physicsLinearVelocityX, figure.physicsLinearVelocityY);
    body.rotation = figure.rotation;
    body.angularVelocity = figure.physicsAngularVelocity;
    body.bounds = bounds;
    body.restitution = std::clamp(figure.physicsRestitution, 0.0, 1.0);
    body.linearDamping = std::max(figure.physicsLinearDamping, 0.0);
    body.angularDamping = std::max(figure.physicsAngularDamping, 0.0);
    body.gravityScale = figure.physicsGravityScale;
    body.bodyType = figure.physicsBodyType;
    body.lockedRotation = figure.physicsLockedRotation;
    body.pinned = figure.physicsPinned;
    body.allowSleep = figure.physicsAllowSleep;
    // A body that may sleep starts asleep, until something wakes it.
    body.asleep = figure.physicsAllowSleep;
    body.keyedPosition = figure.location;
    body.keyedRotation = figure.rotation;
    return body;
}

void wake(LivePhysicsBody& body) {
    body.asleep = false;
    body.sleepTime = 0.0;
}

void jumpToPose(LivePhysicsBody& body, const Figure& figure) {
    body.position = figure.location;
    if (!body.lockedRotation)
        body.rotation = figure.rotation;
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
    if (m_windowStart < 0 || m_windowEnd < m_windowStart)
        return true;
    return frame >= m_windowStart && frame <= m_windowEnd;
}

void LivePhysicsSession::followFigure(LivePhysicsBody& body, const Figure& figure, int frame) {
    body.allowSleep = figure.physicsAllowSleep;
    if (!body.allowSleep)
        wake(body);
    // Measured against the figure's pose at the last evaluation: the body
    // leaving its key by falling is the simulation, not an edit.
    const bool moved = QLineF(figure.location, body.keyedPosition).length() > movedTolerance;
    const bool turned = std::abs(figure.rotation - body.keyedRotation) > turnedTolerance;
    body.keyedPosition = figure.location;
    body.keyedRotation = figure.rotation;
    if (body.bodyType == 2) {
        body.position = figure.location;
        if (!body.lockedRotation)
            body.rotation = figure.rotation;
    } else if (body.bodyType == 1) {
        if ((moved || turned) && frame == m_lastFrame) {
            jumpToPose(body, figure);
            m_lastFrame = -1;
            m_timeAccumulator = 0.0;
        }
    } else if (body.bodyType == 0 && (moved || turned)) {
        jumpToPose(body, figure);
    }
}

LivePhysicsResult LivePhysicsSession::evaluate(int frame, int layerIndex, const Figure& figure,
                                               const QRectF& collider, int fps,
                                               const LivePhysicsEnvironment& environment) {
    if (!m_enabled || !figure.physicsEnabled || !containsFrame(frame))
        return {};
    if (m_lastFrame >= 0 && frame < m_lastFrame)
        reset();
    const double dt = 1.0 / std::max(fps, 1);
    const BodyKey key{layerIndex, figure.id};
    // The box travels with the body.
    const QRectF bounds = collider.translated(-figure.location);
    auto found = m_bodies.find(key);
    if (m_dirty || found == m_bodies.end()) {
        found = m_bodies.insert_or_assign(key, bodyOf(figure, bounds)).first;
    } else {
        found->second.bounds = bounds;
        followFigure(found->second, figure, frame);
    }
    if (frame != m_lastFrame) {
        m_lastFrame = frame;
        m_timeAccumulator = 0.0;
        step(dt, environment, frame, true);
        m_dirty = false;
        m_clock.restart();
    } else if (environment.playing) {
        m_timeAccumulator += double(m_clock.restart()) / 1000.0;
        for (int steps = 0; m_timeAccumulator + 1e-12 >= dt && steps < maxStepsPerEvaluation;
             ++steps) {
            step(dt, environment, frame, false);
            m_timeAccumulator -= dt;
        }
    }
    const LivePhysicsBody& body = found->second;
    return {body.position, body.rotation, body.velocity, body.angularVelocity, body.bodyType == 1};
}

void LivePhysicsSession::step(double dt, const LivePhysicsEnvironment& environment, int frame,
                              bool firstOfFrame) {
    if (firstOfFrame && environment.explosions && !environment.explosions->empty()) {
        std::vector<ExplosionTarget> targets;
        for (auto& [key, body] : m_bodies) {
            if (body.bodyType == 1 && !body.pinned)
                targets.push_back(
                    {body.position, &body.velocity, &body.angularVelocity, body.bounds});
        }
        applyExplosionsToPointBodies(*environment.explosions, environment.scene, m_stepCount, frame,
                                     targets, -1);
    }
    ++m_stepCount;
    const bool walls = environment.walls.isValid() && !environment.walls.isNull();
    for (auto& [key, body] : m_bodies) {
        if (body.bodyType != 1 || body.pinned || (body.allowSleep && body.asleep))
            continue;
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

#pragma once

#include "model/PhysicsExplosion.h"
#include "physics/PhysicsBodySpec.h"

#include <QElapsedTimer>
#include <QPointF>
#include <QRectF>

#include <map>
#include <utility>
#include <vector>

// Where the session puts one figure at a frame; all zero when it does not
// simulate the figure.
struct LivePhysicsResult {
    QPointF position;
    double rotation = 0.0;
    QPointF velocity;
    double angularVelocity = 0.0;
    bool isDynamic = false;
};

// A figure as a point mass with a collision box (pixels, degrees, seconds).
struct LivePhysicsBody {
    QPointF position;
    QPointF velocity;
    double rotation = 0.0;
    double angularVelocity = 0.0;
    QRectF bounds; // relative to the position
    double restitution = 0.0;
    double linearDamping = 0.0;
    double angularDamping = 0.0;
    double gravityScale = 1.0;
    int bodyType = 1;
    bool lockedRotation = false;
    bool pinned = false;
    bool allowSleep = false;
    bool asleep = false;
    double sleepTime = 0.0;
    // The figure's own pose when last evaluated, to tell an edit from the
    // simulation's own motion.
    QPointF keyedPosition;
    double keyedRotation = 0.0;
};

// What the scene gives a step.
struct LivePhysicsEnvironment {
    QRectF walls; // null: no walls
    QRectF scene; // where explosions are placed, walls or not
    QPointF gravity{0.0, 980.0};
    const std::vector<PhysicsExplosion>* explosions = nullptr;
    bool playing = false;
};

// The light fallback simulation of live physics: figures the rigid-body
// preview does not supply fall, bounce off the walls and sleep as point
// masses, one step per shown frame and in real time while playing.
class LivePhysicsSession {
public:
    using BodyKey = std::pair<int, int>; // layer index, figure id

    void setEnabled(bool on);
    // Drops the bodies; the next evaluation rebuilds them from their figures.
    void reset();
    // Rebuilds the bodies from their figures on the next frame step.
    void invalidate();
    void setWindow(int start, int end);
    bool containsFrame(int frame) const;
    // Whether evaluate would simulate anything at this frame; asked before
    // building a body spec, whose collider bounds cost a figure walk.
    bool simulatesFrame(int frame) const;

    // spec.layerKey is the figure's layer index.
    LivePhysicsResult evaluate(int frame, const PhysicsBodySpec& spec, int fps,
                               const LivePhysicsEnvironment& environment);
    void step(double dt, const LivePhysicsEnvironment& environment, int frame, bool firstOfFrame);

    bool enabled() const { return m_enabled; }
    bool dirty() const { return m_dirty; }
    int lastFrame() const { return m_lastFrame; }
    int stepCount() const { return m_stepCount; }
    const std::map<BodyKey, LivePhysicsBody>& bodies() const { return m_bodies; }

private:
    void restartFrameTracking();
    void followFigure(LivePhysicsBody& body, const PhysicsBodySpec& spec, int frame);

    bool m_enabled = false;
    bool m_dirty = true;
    int m_windowStart = -1;
    int m_windowEnd = -1;
    int m_lastFrame = -1;
    int m_stepCount = 0;
    double m_timeAccumulator = 0.0;
    QElapsedTimer m_clock;
    std::map<BodyKey, LivePhysicsBody> m_bodies;
};

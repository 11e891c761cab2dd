#pragma once

#include <QPointF>

#include <memory>
#include <vector>

// Surface and mass of a shape; the defaults are the rigid-body engine's own.
struct PhysicsShapeMaterial {
    float friction = 0.6f;
    float restitution = 0.0f;
    float density = 1.0f;
    // Shapes sharing a negative group never collide with each other.
    int group = 0;
};

struct PhysicsBodyDef {
    enum Type { Static, Kinematic, Dynamic };
    Type type = Static;
    QPointF position;   // metres
    double angle = 0.0; // radians
    QPointF linearVelocity;
    double angularVelocity = 0.0;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    float gravityScale = 1.0f;
    bool allowSleep = true;
    bool awake = true;
    bool fixedRotation = false;
    bool bullet = false;
};

// One shape as it was asked for; a capsule counts as one.
struct PhysicsShapeInfo {
    enum Kind { Polygon, Circle, Capsule, Segment, Chain };
    Kind kind = Polygon;
    std::vector<QPointF> points; // body-local metres: hull, centre, capsule or chain ends
    double radius = 0.0;
    PhysicsShapeMaterial material;
};

struct PhysicsJointInfo {
    enum Kind { Revolute, Weld };
    Kind kind = Revolute;
    int bodyA = -1;
    int bodyB = -1;
    bool motor = false;
    double motorSpeed = 0.0;
    double maxMotorTorque = 0.0;
    double angularHertz = 0.0;
};

// One rigid-body world in metres and radians, y down. Bodies are small
// integer handles. Every shape is checked here before the engine sees it, so
// degenerate input is refused with false instead of tripping the engine's
// assertions.
class PhysicsWorld {
public:
    explicit PhysicsWorld(QPointF gravity);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    int createBody(const PhysicsBodyDef& def);
    void destroyBody(int body);
    bool isValid(int body) const;

    // A convex polygon of the hull of the points, grown by radius; false when
    // the hull is not 3 to 8 distinct points with area.
    bool addPolygon(int body, const std::vector<QPointF>& points, double radius,
                    const PhysicsShapeMaterial& material);
    void addBox(int body, double halfWidth, double halfHeight, QPointF centre,
                const PhysicsShapeMaterial& material);
    void addCircle(int body, QPointF centre, double radius, const PhysicsShapeMaterial& material);
    void addCapsule(int body, QPointF a, QPointF b, double radius,
                    const PhysicsShapeMaterial& material);
    // A two-sided segment; false when shorter than the engine accepts.
    bool addSegment(int body, QPointF a, QPointF b, const PhysicsShapeMaterial& material);
    // A one-sided open chain; the first and last points are ghosts.
    bool addChain(int body, const std::vector<QPointF>& points,
                  const PhysicsShapeMaterial& material);
    void resetMass(int body);

    // Hull of 3 to 8 finite points with area, counter-clockwise in y-down
    // axes; empty otherwise.
    static std::vector<QPointF> convexHull(const std::vector<QPointF>& points);

    void addRevoluteJoint(int bodyA, int bodyB, QPointF localA, QPointF localB,
                          double referenceAngle, bool motor, double motorSpeed,
                          double maxMotorTorque);
    // A weld; an angular frequency above 0 makes its rotation a spring.
    void addWeldJoint(int bodyA, int bodyB, QPointF localA, QPointF localB, double referenceAngle,
                      double angularHertz, double dampingRatio);

    QPointF position(int body) const;
    // Wrapped into [-pi, pi].
    double angle(int body) const;
    QPointF linearVelocity(int body) const;
    double angularVelocity(int body) const;
    QPointF localPoint(int body, QPointF world) const;
    QPointF worldPoint(int body, QPointF local) const;
    double mass(int body) const;
    bool massFinite(int body) const;
    bool awake(int body) const;
    bool fixedRotation(int body) const;
    bool bullet(int body) const;
    PhysicsBodyDef::Type type(int body) const;

    void setTransform(int body, QPointF position, double angle);
    void setLinearVelocity(int body, QPointF velocity);
    void setAngularVelocity(int body, double velocity);

    // A radial blast: bodies within radius + falloff are pushed away from the
    // centre by impulsePerLength times their width facing it, the push
    // falling linearly to 0 across the falloff.
    void explode(QPointF centre, double radius, double falloff, double impulsePerLength);

    // Steps dt in subSteps equal parts.
    void step(double dt, int subSteps);

    const std::vector<PhysicsShapeInfo>& shapes(int body) const;
    const std::vector<PhysicsJointInfo>& joints() const;
    int bodyCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

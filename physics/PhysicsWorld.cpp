/*
 * Puts a Box2D world behind integer body ids and Qt points, so callers never handle engine
 * pointers. An id is the index into the body and shape lists; a destroyed body leaves an empty
 * slot, and calls on it do nothing or return a neutral value. Geometry is checked and cleaned
 * before it reaches the engine, which asserts on bad shapes. Each collider added becomes engine
 * fixtures plus one record that describes it, and joints are recorded likewise. A caller creates
 * bodies, adds colliders, then joints, and after that alternates between setting velocities or
 * impulses, step and reading back.
 */
#include "physics/PhysicsWorld.h"

#include "geometry/ClipperUtil.h"
#include "physics/ColliderPolygons.h"

#include <box2d/box2d.h>

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Counted per sub-step: a step of 12 sub-steps makes 96 velocity passes and up to 36 position
// passes.
constexpr int velocityIterations = 8;
constexpr int positionIterations = 3;
// The engine welds points closer than half its slop and asserts on a polygon
// whose area is below its epsilon; these margins keep us clear of both.
constexpr double weldDistance = 0.005;
// In square metres; at 100 px per metre this is a hundredth of a square pixel.
constexpr double minimumArea = 1e-6;
// Polygon growing works on a pixel-sized grid.
constexpr double offsetScale = 100.0;

b2Vec2 toB2(QPointF p) {
    return b2Vec2(float(p.x()), float(p.y()));
}

QPointF fromB2(const b2Vec2& v) {
    return {double(v.x), double(v.y)};
}

bool finitePoint(QPointF p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Positive when o, a, b turn from the x axis towards the y axis, negative for the other way, zero
// when they lie on one line.
double cross(QPointF o, QPointF a, QPointF b) {
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

// Signed area by the shoelace sum, positive for the same turning sense as cross. The square (0,0),
// (1,0), (1,1), (0,1) sums to 2 and gives 1.
double polygonArea(const std::vector<QPointF>& points) {
    double area = 0.0;
    for (size_t i = 0; i < points.size(); ++i) {
        const QPointF& a = points[i];
        const QPointF& b = points[(i + 1) % points.size()];
        area += a.x() * b.y() - b.x() * a.y();
    }
    return area * 0.5;
}

b2FixtureDef fixtureDef(const b2Shape* shape, const PhysicsShapeMaterial& material) {
    b2FixtureDef def;
    def.shape = shape;
    def.friction = material.friction;
    def.restitution = material.restitution;
    def.density = material.density;
    // The filter holds 16 bits. Without the clamp a group of 40000 would wrap to a negative
    // number, and the sign decides whether members of a group always or never collide.
    def.filter.groupIndex = int16(std::clamp(material.group, -32768, 32767));
    return def;
}

// Collects the bodies whose fixtures overlap a box.
class BodyQuery : public b2QueryCallback {
public:
    bool ReportFixture(b2Fixture* fixture) override {
        b2Body* body = fixture->GetBody();
        // A body with several fixtures is reported once for each, but must be listed once so that
        // an explosion pushes it only once.
        if (std::find(bodies.begin(), bodies.end(), body) == bodies.end())
            bodies.push_back(body);
        // Returning false would end the query at the first fixture.
        return true;
    }
    std::vector<b2Body*> bodies;
};

} // namespace

// bodies and shapes grow together in createBody, so one id indexes both.
struct PhysicsWorld::Impl {
    explicit Impl(QPointF gravity)
        : world(toB2(gravity)) {}
    b2World world;
    std::vector<b2Body*> bodies;
    std::vector<std::vector<PhysicsShapeInfo>> shapes;
    std::vector<PhysicsJointInfo> joints;

    // Gives null for a negative id, one past the end or a destroyed body. The other methods lean
    // on this instead of checking ranges themselves.
    b2Body* body(int id) const {
        return id >= 0 && id < int(bodies.size()) ? bodies[size_t(id)] : nullptr;
    }
};

PhysicsWorld::PhysicsWorld(QPointF gravity)
    : m_impl(std::make_unique<Impl>(gravity)) {
    // The allowSleep flag of a body has effect only while sleeping is allowed for the world.
    m_impl->world.SetAllowSleeping(true);
    m_impl->world.SetContinuousPhysics(true);
}

// Defined here, where Impl is complete, as unique_ptr needs the full type to delete it.
PhysicsWorld::~PhysicsWorld() = default;

int PhysicsWorld::createBody(const PhysicsBodyDef& def) {
    b2BodyDef bd;
    bd.type = def.type == PhysicsBodyDef::Static      ? b2_staticBody
              : def.type == PhysicsBodyDef::Kinematic ? b2_kinematicBody
                                                      : b2_dynamicBody;
    bd.position = toB2(def.position);
    bd.angle = float(def.angle);
    bd.linearVelocity = toB2(def.linearVelocity);
    bd.angularVelocity = float(def.angularVelocity);
    bd.linearDamping = def.linearDamping;
    bd.angularDamping = def.angularDamping;
    bd.gravityScale = def.gravityScale;
    bd.allowSleep = def.allowSleep;
    bd.awake = def.awake;
    bd.fixedRotation = def.fixedRotation;
    bd.bullet = def.bullet;
    m_impl->bodies.push_back(m_impl->world.CreateBody(&bd));
    m_impl->shapes.emplace_back();
    return int(m_impl->bodies.size()) - 1;
}

void PhysicsWorld::destroyBody(int body) {
    if (b2Body* b = m_impl->body(body)) {
        // Box2D deletes the body's fixtures and joints along with it. The slot is emptied rather
        // than erased, because erasing would shift every later id.
        m_impl->world.DestroyBody(b);
        m_impl->bodies[size_t(body)] = nullptr;
    }
}

bool PhysicsWorld::isValid(int body) const {
    return m_impl->body(body) != nullptr;
}

// Returns at least three points in the turning order that polygonArea counts as positive, or an
// empty list. Too few or too many points, a coordinate that is not finite or exceeds a million,
// and a sliver of almost no area all give the empty list. The hull never has more points than the
// input, so it stays within the engine's vertex limit.
std::vector<QPointF> PhysicsWorld::convexHull(const std::vector<QPointF>& points) {
    if (points.size() < 3 || points.size() > size_t(b2_maxPolygonVertices))
        return {};
    std::vector<QPointF> unique;
    for (const QPointF& p : points) {
        if (!finitePoint(p) || std::abs(p.x()) > 1e6 || std::abs(p.y()) > 1e6)
            return {};
        // Of points closer than the weld distance the first one stays. Merging them here keeps the
        // engine from doing so and ending up with too few vertices.
        const bool near = std::any_of(unique.begin(), unique.end(), [&](QPointF q) {
            return std::hypot(p.x() - q.x(), p.y() - q.y()) < weldDistance;
        });
        if (!near)
            unique.push_back(p);
    }
    if (unique.size() < 3)
        return {};
    std::sort(unique.begin(), unique.end(), [](QPointF a, QPointF b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    // Monotone chain; collinear points are left out.
    std::vector<QPointF> hull(2 * unique.size());
    size_t k = 0;
    for (const QPointF& p : unique) {
        // Drops the last point while it bends the wrong way or lies on a straight line: for (0,0),
        // (1,0), (2,0) the cross product is 0 and the middle point goes.
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    // Walks back from the last point but one to build the other side. The limit lower keeps this
    // pass from removing points of the finished first side.
    for (size_t i = unique.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], unique[i]) <= 0)
            --k;
        hull[k++] = unique[i];
    }
    // The walk ends on the point it began with, so the last entry is a duplicate.
    hull.resize(k - 1);
    if (hull.size() < 3 || polygonArea(hull) <= minimumArea)
        return {};
    return hull;
}

// False means that no fixture was made: the body is missing, the points have no usable hull or the
// radius is not finite.
bool PhysicsWorld::addPolygon(int body, const std::vector<QPointF>& points, double radius,
                              const PhysicsShapeMaterial& material) {
    b2Body* b = m_impl->body(body);
    std::vector<QPointF> hull = convexHull(points);
    if (!b || hull.empty() || !std::isfinite(radius))
        return false;
    if (radius > 1e-9) {
        // The engine's polygons have no radius of their own: the hull itself grows.
        ClipperUtil::Contour scaled;
        for (const QPointF& p : hull)
            scaled.push_back(p * offsetScale);
        // A radius of 0.1 becomes 10 on the scaled grid, and the result is divided back below.
        ClipperUtil::Contour grown = ClipperUtil::offsetPolygon(scaled, radius * offsetScale);
        for (QPointF& p : grown)
            p /= offsetScale;
        // Growing can add corner points, and convexHull refuses more than the engine allows, so
        // the outline is reduced first. If it is refused all the same, the hull without growth is
        // used.
        reduceColliderPolygon(grown);
        std::vector<QPointF> grownHull = convexHull(grown);
        if (!grownHull.empty())
            hull = std::move(grownHull);
    }
    std::vector<b2Vec2> vertices;
    for (const QPointF& p : hull)
        vertices.push_back(toB2(p));
    b2PolygonShape shape;
    shape.Set(vertices.data(), int32(vertices.size()));
    const b2FixtureDef def = fixtureDef(&shape, material);
    b->CreateFixture(&def);
    // The recorded points are the ones given to the engine, with any growth already in them.
    m_impl->shapes[size_t(body)].push_back({PhysicsShapeInfo::Polygon, hull, radius, material});
    return true;
}

void PhysicsWorld::addBox(int body, double halfWidth, double halfHeight, QPointF centre,
                          const PhysicsShapeMaterial& material) {
    b2Body* b = m_impl->body(body);
    if (!b)
        return;
    // Zero, negative and non-finite sizes are raised to the weld distance, so the box always has
    // an area the engine accepts.
    const double hx = std::max(std::isfinite(halfWidth) ? halfWidth : 0.0, weldDistance);
    const double hy = std::max(std::isfinite(halfHeight) ? halfHeight : 0.0, weldDistance);
    const QPointF c = finitePoint(centre) ? centre : QPointF();
    b2PolygonShape shape;
    shape.SetAsBox(float(hx), float(hy), toB2(c), 0.0f);
    const b2FixtureDef def = fixtureDef(&shape, material);
    b->CreateFixture(&def);
    const std::vector<QPointF> corners{c + QPointF(-hx, -hy), c + QPointF(hx, -hy),
                                       c + QPointF(hx, hy), c + QPointF(-hx, hy)};
    m_impl->shapes[size_t(body)].push_back({PhysicsShapeInfo::Polygon, corners, 0.0, material});
}

void PhysicsWorld::addCircle(int body, QPointF centre, double radius,
                             const PhysicsShapeMaterial& material) {
    b2Body* b = m_impl->body(body);
    if (!b || !finitePoint(centre))
        return;
    // Keeps a tiny positive radius, so a zero or invalid one still gives a circle.
    const double r = std::max(std::isfinite(radius) ? radius : 0.0, 0.0001);
    b2CircleShape shape;
    shape.m_p = toB2(centre);
    shape.m_radius = float(r);
    const b2FixtureDef def = fixtureDef(&shape, material);
    b->CreateFixture(&def);
    m_impl->shapes[size_t(body)].push_back({PhysicsShapeInfo::Circle, {centre}, r, material});
}

void PhysicsWorld::addCapsule(int body, QPointF a, QPointF b, double radius,
                              const PhysicsShapeMaterial& material) {
    b2Body* bd = m_impl->body(body);
    if (!bd || !finitePoint(a) || !finitePoint(b))
        return;
    const double r = std::max(std::isfinite(radius) ? radius : 0.0, 0.0001);
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    // No capsule shape here: a box between two circles of the radius.
    for (const QPointF& c : {a, b}) {
        b2CircleShape circle;
        circle.m_p = toB2(c);
        circle.m_radius = float(r);
        const b2FixtureDef def = fixtureDef(&circle, material);
        bd->CreateFixture(&def);
    }
    // From (0,0) to (2,0) with radius 0.5, the box is centred at (1,0) with half sizes 1 and 0.5,
    // and the circles add the round ends. A very short or thin box would be degenerate, so only
    // the circles remain.
    if (length > weldDistance && r > weldDistance) {
        b2PolygonShape box;
        box.SetAsBox(float(length * 0.5), float(r), toB2((a + b) * 0.5),
                     float(std::atan2(d.y(), d.x())));
        const b2FixtureDef def = fixtureDef(&box, material);
        bd->CreateFixture(&def);
    }
    // One record stands for the two or three fixtures made above.
    m_impl->shapes[size_t(body)].push_back({PhysicsShapeInfo::Capsule, {a, b}, r, material});
}

// A line that collides from both sides and adds no mass to its body. False when it is too short
// for the engine.
bool PhysicsWorld::addSegment(int body, QPointF a, QPointF b,
                              const PhysicsShapeMaterial& material) {
    b2Body* bd = m_impl->body(body);
    if (!bd || !finitePoint(a) || !finitePoint(b) ||
        std::hypot(b.x() - a.x(), b.y() - a.y()) <= weldDistance)
        return false;
    b2EdgeShape shape;
    shape.SetTwoSided(toB2(a), toB2(b));
    const b2FixtureDef def = fixtureDef(&shape, material);
    bd->CreateFixture(&def);
    m_impl->shapes[size_t(body)].push_back({PhysicsShapeInfo::Segment, {a, b}, 0.0, material});
    return true;
}

bool PhysicsWorld::addChain(int body, const std::vector<QPointF>& points,
                            const PhysicsShapeMaterial& material) {
    b2Body* bd = m_impl->body(body);
    // The first and last points are only neighbours that smooth the collision at the ends, so four
    // points give a single solid edge.
    if (!bd || points.size() < 4)
        return false;
    for (size_t i = 0; i < points.size(); ++i) {
        if (!finitePoint(points[i]))
            return false;
        // The engine asserts on chain points closer than its slop.
        if (i > 1 && i + 1 < points.size() &&
            std::hypot(points[i].x() - points[i - 1].x(), points[i].y() - points[i - 1].y()) <=
                weldDistance)
            return false;
    }
    std::vector<b2Vec2> vertices;
    for (size_t i = 1; i + 1 < points.size(); ++i)
        vertices.push_back(toB2(points[i]));
    b2ChainShape shape;
    // Chains collide on one side, and the order of the points decides which.
    shape.CreateChain(vertices.data(), int32(vertices.size()), toB2(points.front()),
                      toB2(points.back()));
    const b2FixtureDef def = fixtureDef(&shape, material);
    bd->CreateFixture(&def);
    m_impl->shapes[size_t(body)].push_back({PhysicsShapeInfo::Chain, points, 0.0, material});
    return true;
}

void PhysicsWorld::resetMass(int body) {
    if (b2Body* b = m_impl->body(body))
        b->ResetMassData();
}

void PhysicsWorld::addRevoluteJoint(int bodyA, int bodyB, QPointF localA, QPointF localB,
                                    double referenceAngle, bool motor, double motorSpeed,
                                    double maxMotorTorque) {
    b2Body* a = m_impl->body(bodyA);
    b2Body* b = m_impl->body(bodyB);
    // A joint needs two different existing bodies; otherwise the call does nothing.
    if (!a || !b || a == b)
        return;
    b2RevoluteJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.localAnchorA = toB2(localA);
    def.localAnchorB = toB2(localB);
    def.referenceAngle = float(referenceAngle);
    // Joined bodies overlap around the anchor, and contacts between them would fight the joint.
    def.collideConnected = false;
    def.enableMotor = motor;
    def.motorSpeed = float(motorSpeed);
    def.maxMotorTorque = float(maxMotorTorque);
    m_impl->world.CreateJoint(&def);
    m_impl->joints.push_back(
        {PhysicsJointInfo::Revolute, bodyA, bodyB, motor, motorSpeed, maxMotorTorque, 0.0});
}

void PhysicsWorld::addWeldJoint(int bodyA, int bodyB, QPointF localA, QPointF localB,
                                double referenceAngle, double angularHertz, double dampingRatio) {
    b2Body* a = m_impl->body(bodyA);
    b2Body* b = m_impl->body(bodyB);
    if (!a || !b || a == b)
        return;
    b2WeldJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.localAnchorA = toB2(localA);
    def.localAnchorB = toB2(localB);
    def.referenceAngle = float(referenceAngle);
    def.collideConnected = false;
    // A frequency of zero or less leaves the stiffness at zero, which the engine treats as a rigid
    // weld. A positive one makes an angular spring whose stiffness depends on the inertia of both
    // bodies, so their colliders have to be added first.
    if (angularHertz > 0.0)
        b2AngularStiffness(def.stiffness, def.damping, float(angularHertz), float(dampingRatio), a,
                           b);
    m_impl->world.CreateJoint(&def);
    m_impl->joints.push_back(
        {PhysicsJointInfo::Weld, bodyA, bodyB, false, 0.0, 0.0, std::max(angularHertz, 0.0)});
}

// A missing body reads as the origin, and the other state readers return zero in the same way;
// isValid tells the two cases apart.
QPointF PhysicsWorld::position(int body) const {
    const b2Body* b = m_impl->body(body);
    return b ? fromB2(b->GetPosition()) : QPointF();
}

double PhysicsWorld::angle(int body) const {
    const b2Body* b = m_impl->body(body);
    // Passing through sine and cosine brings the angle into -pi to pi: a body turned by 1.5 pi
    // reads as -0.5 pi. Full turns are lost.
    return b ? double(b2Rot(b->GetAngle()).GetAngle()) : 0.0;
}

QPointF PhysicsWorld::linearVelocity(int body) const {
    const b2Body* b = m_impl->body(body);
    return b ? fromB2(b->GetLinearVelocity()) : QPointF();
}

double PhysicsWorld::angularVelocity(int body) const {
    const b2Body* b = m_impl->body(body);
    return b ? double(b->GetAngularVelocity()) : 0.0;
}

QPointF PhysicsWorld::localPoint(int body, QPointF world) const {
    const b2Body* b = m_impl->body(body);
    return b ? fromB2(b->GetLocalPoint(toB2(world))) : QPointF();
}

QPointF PhysicsWorld::worldPoint(int body, QPointF local) const {
    const b2Body* b = m_impl->body(body);
    return b ? fromB2(b->GetWorldPoint(toB2(local))) : QPointF();
}

double PhysicsWorld::mass(int body) const {
    const b2Body* b = m_impl->body(body);
    return b ? double(b->GetMass()) : 0.0;
}

bool PhysicsWorld::massFinite(int body) const {
    const b2Body* b = m_impl->body(body);
    if (!b)
        return false;
    // Mass, centre and inertia are each checked, as odd colliders can spoil one without the
    // others.
    b2MassData data;
    b->GetMassData(&data);
    return std::isfinite(data.mass) && std::isfinite(data.center.x) &&
           std::isfinite(data.center.y) && std::isfinite(data.I);
}

bool PhysicsWorld::awake(int body) const {
    const b2Body* b = m_impl->body(body);
    return b && b->IsAwake();
}

bool PhysicsWorld::fixedRotation(int body) const {
    const b2Body* b = m_impl->body(body);
    return b && b->IsFixedRotation();
}

bool PhysicsWorld::bullet(int body) const {
    const b2Body* b = m_impl->body(body);
    return b && b->IsBullet();
}

PhysicsBodyDef::Type PhysicsWorld::type(int body) const {
    const b2Body* b = m_impl->body(body);
    // A missing body counts as static.
    if (!b || b->GetType() == b2_staticBody)
        return PhysicsBodyDef::Static;
    return b->GetType() == b2_kinematicBody ? PhysicsBodyDef::Kinematic : PhysicsBodyDef::Dynamic;
}

void PhysicsWorld::setTransform(int body, QPointF position, double angle) {
    // A position or angle that is not finite is ignored and the body keeps its place; the velocity
    // setters do likewise.
    if (b2Body* b = m_impl->body(body); b && finitePoint(position) && std::isfinite(angle))
        b->SetTransform(toB2(position), float(angle));
}

void PhysicsWorld::setLinearVelocity(int body, QPointF velocity) {
    if (b2Body* b = m_impl->body(body); b && finitePoint(velocity))
        b->SetLinearVelocity(toB2(velocity));
}

void PhysicsWorld::setAngularVelocity(int body, double velocity) {
    if (b2Body* b = m_impl->body(body); b && std::isfinite(velocity))
        b->SetAngularVelocity(float(velocity));
}

// Gives each dynamic body in reach one impulse, full within radius and fading to zero across
// falloff. Distance and size are taken from the body's bounding box, not from its exact outline.
void PhysicsWorld::explode(QPointF centre, double radius, double falloff, double impulsePerLength) {
    if (!finitePoint(centre) || !std::isfinite(radius) || !std::isfinite(falloff) ||
        !std::isfinite(impulsePerLength))
        return;
    const double reach = std::max(radius, 0.0) + std::max(falloff, 0.0);
    b2AABB box;
    box.lowerBound = toB2(centre - QPointF(reach, reach));
    box.upperBound = toB2(centre + QPointF(reach, reach));
    BodyQuery query;
    // The query tests boxes, so it also returns bodies in the corners beyond reach; the distance
    // check below drops them.
    m_impl->world.QueryAABB(&query, box);
    for (b2Body* body : query.bodies) {
        if (body->GetType() != b2_dynamicBody)
            continue;
        b2AABB bounds;
        // bounds holds no meaningful value until the first fixture sets it, so that one is
        // assigned and the rest are merged in.
        bool first = true;
        for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child) {
                if (first)
                    bounds = f->GetAABB(child);
                else
                    bounds.Combine(f->GetAABB(child));
                first = false;
            }
        }
        if (first)
            continue;
        // The nearest point of the box. With the centre inside the box it is the centre itself, so
        // the distance is 0 and the force full.
        const QPointF closest(
            std::clamp(centre.x(), double(bounds.lowerBound.x), double(bounds.upperBound.x)),
            std::clamp(centre.y(), double(bounds.lowerBound.y), double(bounds.upperBound.y)));
        const double distance = std::hypot(closest.x() - centre.x(), closest.y() - centre.y());
        if (distance > reach)
            continue;
        // With radius 1 and falloff 2, a body at distance 2 gets 1 - (2 - 1) / 2 = 0.5. Without a
        // falloff nothing outside the radius is pushed, which also avoids a division by zero.
        double scale = 1.0;
        if (distance > radius)
            scale =
                falloff > 1e-9 ? std::clamp(1.0 - (distance - radius) / falloff, 0.0, 1.0) : 0.0;
        QPointF direction = fromB2(body->GetWorldCenter()) - centre;
        const double length = std::hypot(direction.x(), direction.y());
        // A body centred on the explosion has no direction of its own and is pushed along the x
        // axis.
        direction = length > 1e-9 ? direction / length : QPointF(1.0, 0.0);
        const double width = double(bounds.upperBound.x - bounds.lowerBound.x);
        const double height = double(bounds.upperBound.y - bounds.lowerBound.y);
        // Extent of the box across the push: one 2 wide and 1 high offers 1 to a push along x and
        // 2 to a push along y, so broad sides receive more.
        const double facing = std::abs(width * direction.y()) + std::abs(height * direction.x());
        const QPointF impulse = direction * impulsePerLength * facing * scale;
        // Acting at the nearest point instead of the centre of mass, the impulse can also set the
        // body spinning. The last argument wakes a sleeping body.
        body->ApplyLinearImpulse(toB2(impulse), toB2(closest), true);
    }
}

// Splits dt into equal parts, at least one: 1/24 s in 12 sub-steps runs the solver with 1/288 s
// each time.
void PhysicsWorld::step(double dt, int subSteps) {
    const int n = std::max(subSteps, 1);
    const float h = float(dt / n);
    for (int i = 0; i < n; ++i)
        m_impl->world.Step(h, velocityIterations, positionIterations);
}

const std::vector<PhysicsShapeInfo>& PhysicsWorld::shapes(int body) const {
    // Lets an unknown id return a reference to an empty list. A reference to a real entry holds
    // only until the next createBody, which may move the lists.
    static const std::vector<PhysicsShapeInfo> none;
    return body >= 0 && body < int(m_impl->shapes.size()) ? m_impl->shapes[size_t(body)] : none;
}

const std::vector<PhysicsJointInfo>& PhysicsWorld::joints() const {
    return m_impl->joints;
}

// Destroyed slots are left out, so the count can be lower than the highest id and is no bound for
// a loop over ids.
int PhysicsWorld::bodyCount() const {
    return int(std::count_if(m_impl->bodies.begin(), m_impl->bodies.end(),
                             [](const b2Body* b) { return b != nullptr; }));
}

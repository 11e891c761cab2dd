/*
 * Checks how figures are turned into collision shapes, from the choice of shape kind down to the
 * coordinates, padding, refusals and ragdoll parts. Most tests describe a figure with a few limbs,
 * let makePhysicsBodySpec derive its body data, build the shapes on a body of a PhysicsWorld and
 * read them back with shapes(). Figures are measured in pixels and the world in metres at 100 px
 * to the metre, so expected values are pixel sizes divided by 100. The world serves as a container
 * here: the tests inspect shapes and do not step it.
 */
#include "core/HubTestSupport.h"

#include "physics/Colliders.h"
#include "physics/PhysicsBodySpec.h"
#include "physics/PhysicsWorld.h"
#include "physics/Ragdoll.h"

#include <cmath>

namespace {

using Kind = PhysicsShapeInfo::Kind;

// The offset runs from the parent's end to this limb's end, so offsets add up along a branch. The
// parent is named by its id, with -1 for a limb that starts at the figure's location.
struct Limb {
    int id;
    int parent;
    QPointF offset;
    int type = Segment::Line;
    double ratio = 1.0;
};

Figure figureOf(QPointF location, std::initializer_list<Limb> limbs) {
    Figure figure;
    figure.id = 7;
    figure.location = location;
    figure.setPhysicsEnabled(true);
    for (const Limb& limb : limbs) {
        Segment segment;
        segment.id = limb.id;
        segment.parent = limb.parent;
        segment.dx = limb.offset.x();
        segment.dy = limb.offset.y();
        segment.type = limb.type;
        segment.ratio = limb.ratio;
        // Angle and length are derived from dx and dy, so this must follow their assignment.
        segment.updateAngleAndLength();
        figure.segments.push_back(segment);
    }
    return figure;
}

class Colliders : public HubTest {
protected:
    // The shapes the figure's body gets as a body of that type.
    std::vector<PhysicsShapeInfo> shapesOf(Figure figure, int bodyType, double padding = 0.0) {
        figure.setPhysicsBodyType(bodyType);
        figure.setPhysicsColliderPadding(padding);
        const PhysicsBodySpec spec = makePhysicsBodySpec(figure, 0);
        PhysicsBodyDef def;
        // Types 1 and 2 both get a dynamic body here, so the collider code can tell a kinematic
        // figure only by the spec and the figure it is given.
        def.type = bodyType == 0 ? PhysicsBodyDef::Static : PhysicsBodyDef::Dynamic;
        // The divisor has to match the 100.0 passed to buildFigureColliders, or body and shapes
        // would be in different scales.
        def.position = QPointF(spec.x, spec.y) / 100.0;
        // A new body for each call keeps the shapes of earlier calls out of the result, although
        // they stay in the same world.
        const int body = world.createBody(def);
        buildFigureColliders(*hub, world, body, spec, figure, 100.0);
        return world.shapes(body);
    }

    PhysicsWorld world{QPointF(0.0, 9.8)};
};

TEST_F(Colliders, strategyFollowsTheFigureContent) {
    const Figure limbs = figureOf({0, 0}, {{1, -1, {0, 40}}, {2, 1, {40, 40}}, {3, 1, {-40, 40}}});
    const Figure openLine = figureOf({0, 0}, {{1, -1, {100, 0}}, {2, 1, {200, 0}}});
    // The limbs end at (100, 0), (50, 100) and (2, 2). The last is not exactly back at the start,
    // but a gap of about 2.8 px still counts as closed.
    const Figure closedLoop =
        figureOf({0, 0}, {{1, -1, {100, 0}}, {2, 1, {-50, 100}}, {3, 2, {-48, -98}}});
    // A ratio of 1.05 is near enough to 1 for a true circle; 0.5 has to be approximated by a
    // polygon.
    const Figure circle = figureOf({0, 0}, {{1, -1, {0, 40}, Segment::Ellipse, 1.05}});
    const Figure oval = figureOf({0, 0}, {{1, -1, {0, 40}, Segment::Ellipse, 0.5}});
    const Figure twoOvals = figureOf(
        {0, 0}, {{1, -1, {0, 40}, Segment::Ellipse, 0.5}, {2, 1, {0, 90}, Segment::Ellipse, 0.5}});
    struct Case {
        const char* name;
        Figure figure;
        int bodyType;
        std::vector<Kind> kinds;
    };
    const std::vector<Case> cases{
        {"text figure: bounds box", Figure(), 1, {Kind::Polygon}},
        {"dynamic limbs: capsules", limbs, 1, {Kind::Capsule, Kind::Capsule, Kind::Capsule}},
        {"static open line: one chain", openLine, 0, {Kind::Chain}},
        {"static closed loop: segments",
         closedLoop,
         0,
         {Kind::Segment, Kind::Segment, Kind::Segment}},
        {"static branch: segments", limbs, 0, {Kind::Segment, Kind::Segment, Kind::Segment}},
        {"kinematic line: chain", openLine, 2, {Kind::Chain}},
        {"round ellipse: circle", circle, 1, {Kind::Circle}},
        {"flat ellipse: polygon", oval, 1, {Kind::Polygon}},
        {"static ellipses: hull", twoOvals, 0, {Kind::Polygon}},
    };
    // Kinds are compared as an ordered list, so a missing, extra or swapped shape fails as well as
    // a wrong one.
    for (const Case& c : cases) {
        std::vector<Kind> kinds;
        for (const PhysicsShapeInfo& shape : shapesOf(c.figure, c.bodyType))
            kinds.push_back(shape.kind);
        EXPECT_EQ(kinds, c.kinds) << c.name;
    }
}

TEST_F(Colliders, shapesSitWhereTheFigureIs) {
    // A line drawn right to left runs toward +x once it is a chain, with
    // 4 px ghosts beyond both ends.
    const auto chain = shapesOf(figureOf({0, 0}, {{1, -1, {-100, 0}}, {2, 1, {-200, 0}}}), 0);
    ASSERT_EQ(chain.size(), 1u);
    const std::vector<QPointF>& points = chain.front().points;
    // Two limbs have three points, and a ghost at both ends makes five. The line reaches 100 + 200
    // = 300 px to the left, hence -3.0, and 4 px more is -3.04; the other ghost lies at 0.04.
    ASSERT_EQ(points.size(), 5u);
    EXPECT_NEAR(points.front().x(), -3.04, 1e-4);
    EXPECT_NEAR(points[1].x(), -3.0, 1e-4);
    EXPECT_NEAR(points.back().x(), 0.04, 1e-4);

    // The flat ellipse is an 8-point polygon, the capsule as thick as the stroke.
    EXPECT_EQ(shapesOf(figureOf({0, 0}, {{1, -1, {0, 40}, Segment::Ellipse, 0.5}}), 1)
                  .front()
                  .points.size(),
              8u);
    Figure limb = figureOf({0, 0}, {{1, -1, {0, 40}}});
    limb.thickness = 10.0;
    // Half the thickness of 10 px is 5 px, or 0.05 m.
    EXPECT_NEAR(shapesOf(limb, 1).front().radius, 0.05, 1e-6);
    // Padding of -20 would take the 5 px radius to -15. It stops at half a pixel, 0.005 m, so a
    // limb keeps some thickness.
    EXPECT_NEAR(shapesOf(limb, 1, -20.0).front().radius, 0.005, 1e-6);
    // Limbs shorter than a quarter pixel add nothing: the hull takes over.
    const auto tiny = shapesOf(figureOf({0, 0}, {{1, -1, {0.1, 0}}}), 1);
    ASSERT_EQ(tiny.size(), 1u);
    EXPECT_EQ(tiny.front().kind, Kind::Polygon);
}

TEST_F(Colliders, paddingGrowsOrShrinksPolygons) {
    const int body = world.createBody({});
    // The last value scales pixels to metres, so 3 px of padding becomes 0.03.
    const BodyFrame frame{{0, 0}, 0.0, 0.01};
    const ColliderPolygon triangle{{0, 0}, {40, 0}, {0, 40}};
    const PhysicsShapeMaterial material;
    ASSERT_TRUE(addConvexPolygonCollider(world, body, material, triangle, 3.0, frame, 0.0));
    ASSERT_TRUE(addConvexPolygonCollider(world, body, material, triangle, -3.0, frame, 0.0));
    // Shapes are listed in the order they were added: 0 is the grown triangle, 1 the shrunk one.
    const auto& shapes = world.shapes(body);
    // Padding outwards shows up as a rounding radius, 3 × 0.01; padding inwards moves the edges
    // and leaves the corners sharp.
    EXPECT_NEAR(shapes[0].radius, 0.03, 1e-9);
    EXPECT_EQ(shapes[1].radius, 0.0);
    // Grown: the hull reaches 3 px beyond the left edge; shrunk: it lies inside.
    double grownLeft = 1e9, shrunkLeft = 1e9;
    for (const QPointF& p : shapes[0].points)
        grownLeft = std::min(grownLeft, p.x());
    for (const QPointF& p : shapes[1].points)
        shrunkLeft = std::min(shrunkLeft, p.x());
    EXPECT_NEAR(grownLeft, -0.03, 0.002);
    EXPECT_NEAR(shrunkLeft, 0.03, 0.002);
    // Growing a corner can add points, but the outline must stay within the eight a polygon may
    // have.
    EXPECT_LE(shapes[0].points.size(), 8u);

    // Shrinking never goes past half the thinnest width.
    const ColliderPolygon thin{{0, 0}, {100, 0}, {100, 4}, {0, 4}};
    ASSERT_TRUE(addConvexPolygonCollider(world, body, material, thin, -10.0, frame, 0.0));
    double top = 1e9, bottom = -1e9;
    for (const QPointF& p : world.shapes(body).back().points) {
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    EXPECT_GT(bottom - top, 0.0);
}

TEST_F(Colliders, badShapesAreRefusedBeforeTheEngine) {
    const int body = world.createBody({});
    const BodyFrame frame{{0, 0}, 0.0, 0.01};
    const PhysicsShapeMaterial material;
    const double nan = std::nan("");
    // In order: no points, too few points, three on one line and so without area, a triangle of a
    // tenth of a pixel, a value that is not a number, and one that is finite as a double but far
    // beyond the range of a float.
    const std::vector<ColliderPolygon> bad{
        {},
        {{0, 0}, {10, 0}},
        {{0, 0}, {10, 0}, {20, 0}},
        {{0, 0}, {0.1, 0}, {0, 0.1}},
        {{0, 0}, {nan, 0}, {0, 10}},
        {{0, 0}, {1e300, 0}, {0, 10}},
    };
    for (const ColliderPolygon& polygon : bad)
        EXPECT_FALSE(addConvexPolygonCollider(world, body, material, polygon, 0.0, frame, 0.0));
    // A refused polygon must leave nothing behind on the body.
    EXPECT_TRUE(world.shapes(body).empty());
    // Lengths here are already in metres: 0.001 is a tenth of a pixel.
    EXPECT_FALSE(world.addSegment(body, {0, 0}, {0.001, 0}, material));
    // The first three points lie within a millimetre of one another, so the four mark just two
    // distinct places.
    EXPECT_FALSE(world.addChain(body, {{0, 0}, {0, 0}, {0.001, 0}, {1, 0}}, material));
    // A 12-point outline is thinned to 8 rather than dropped.
    ColliderPolygon twelve;
    for (int j = 0; j < 12; ++j)
        twelve.emplace_back(50 * std::cos(j * M_PI / 6), 30 * std::sin(j * M_PI / 6));
    EXPECT_TRUE(addConvexPolygonCollider(world, body, material, twelve, 0.0, frame, 0.0));
    EXPECT_EQ(world.shapes(body).back().points.size(), 8u);
}

TEST_F(Colliders, boundsBoxEnclosesTheTurnedFigure) {
    // A figure without content: a 40 px box where the figure stands.
    Figure empty;
    empty.location = QPointF(300, 200);
    PhysicsBodySpec spec = makePhysicsBodySpec(empty, 0);
    EXPECT_EQ(spec.colliderBounds.center(), QPointF(300, 200));
    int body = world.createBody({});
    addColliderBoundsBox(world, body, {}, spec, 100.0);
    // Points are relative to the body, so the location (300, 200) does not appear in them: half of
    // 40 px is 0.2 m to all sides.
    for (const QPointF& p : world.shapes(body).front().points) {
        EXPECT_NEAR(std::abs(p.x()), 0.2, 1e-6);
        EXPECT_NEAR(std::abs(p.y()), 0.2, 1e-6);
    }
    // Bounds 100 x 20 around the body, which starts turned by 90 degrees.
    spec.x = 0;
    spec.y = 0;
    // The shape is stored in the body's own axes, so the box is turned back by the start rotation.
    // In those axes the 100 px side runs along y (0.5 either way) and the 20 px side along x
    // (0.1), and the turned body then covers the bounds as given.
    spec.rotation = 90.0;
    spec.colliderBounds = QRectF(-50, -10, 100, 20);
    body = world.createBody({});
    addColliderBoundsBox(world, body, {}, spec, 100.0);
    for (const QPointF& p : world.shapes(body).front().points) {
        EXPECT_NEAR(std::abs(p.x()), 0.1, 1e-6);
        EXPECT_NEAR(std::abs(p.y()), 0.5, 1e-6);
    }
}

TEST_F(Colliders, everyRagdollHasItsOwnGroup) {
    const Figure figure = figureOf({0, 0}, {{1, -1, {0, 40}}, {2, 1, {40, 40}}, {3, 1, {0, 1}}});
    PhysicsBodySpec spec = makePhysicsBodySpec(figure, 0);
    spec.ragdollAmount = 0.5;
    const int ground = world.createBody({});
    RagdollGroups groups;
    RagdollBodies first, second;
    // One group is drawn for each ragdoll and shared by its parts. The numbers count down from -1,
    // so the second figure gets -2 although it is built from the same spec.
    ASSERT_TRUE(buildRagdoll(*hub, world, ground, spec, figure, 100.0, groups.next(), first));
    ASSERT_TRUE(buildRagdoll(*hub, world, ground, spec, figure, 100.0, groups.next(), second));
    ASSERT_EQ(first.parts.size(), 3u);
    EXPECT_EQ(world.shapes(first.parts[0].body).front().material.group, -1);
    EXPECT_EQ(world.shapes(second.parts[0].body).front().material.group, -2);
    // Parts mirror the hierarchy; limbs are capsules, the tiny one a circle.
    EXPECT_EQ(first.parts[1].parentSegmentIndex, 0);
    EXPECT_EQ(world.shapes(first.parts[0].body).front().kind, Kind::Capsule);
    EXPECT_EQ(world.shapes(first.parts[2].body).front().kind, Kind::Circle);
    EXPECT_EQ(first.parts[2].localStart, QPointF());
    EXPECT_TRUE(world.bullet(first.parts[0].body));
    // Static and kinematic figures are never ragdolls.
    spec.bodyType = 0;
    RagdollBodies none;
    EXPECT_FALSE(buildRagdoll(*hub, world, ground, spec, figure, 100.0, groups.next(), none));
}

} // namespace

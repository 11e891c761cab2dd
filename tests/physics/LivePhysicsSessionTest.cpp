/*
 * Drives a LivePhysicsSession directly, without a scene, and compares its positions and velocities
 * with values worked out by hand. The fixture holds an enabled session and an environment whose
 * walls are a 200 px square around the origin; at() turns a figure into a spec and evaluates it
 * for one frame at 10 frames a second, a step of 0.1 s. The session remembers its bodies between
 * calls, so the order of frames matters: a later frame steps, the same frame does not, and an
 * earlier one restarts.
 */
#include "physics/LivePhysicsSession.h"
#include "model/Figure.h"
#include "physics/PhysicsBodySpec.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Damping is zero so that speeds change through gravity and impacts alone and can be calculated
// exactly. The restitution of 0.5 halves the speed on a bounce.
Figure pointBody(int id, QPointF at, int bodyType = 1) {
    Figure figure;
    figure.id = id;
    figure.location = at;
    figure.setPhysicsEnabled(true);
    figure.setPhysicsBodyType(bodyType);
    figure.setPhysicsLinearDamping(0.0);
    figure.setPhysicsAngularDamping(0.0);
    figure.setPhysicsRestitution(0.5);
    return figure;
}

// The figure's spec with a 20 x 20 box centred on it.
PhysicsBodySpec specOf(const Figure& figure) {
    PhysicsBodySpec spec = makePhysicsBodySpec(figure, 0);
    // The box is rebuilt around the current location, so a test that moves its figure moves the
    // collider too.
    spec.colliderBounds = QRectF(figure.location - QPointF(10, 10), QSizeF(20, 20));
    return spec;
}

class LivePhysicsSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        session.setEnabled(true);
        environment.walls = QRectF(-100, -100, 200, 200);
        environment.scene = environment.walls;
    }
    LivePhysicsResult at(int frame, const Figure& figure) {
        return session.evaluate(frame, specOf(figure), 10, environment);
    }
    LivePhysicsSession session;
    LivePhysicsEnvironment environment;
};

TEST_F(LivePhysicsSessionTest, aBodyFallsOneStepPerShownFrameAndRestartsWhenScrubbedBack) {
    const Figure ball = pointBody(1, {0, 0});
    // Semi-implicit Euler at dt 0.1 s under 980 px/s²: 9.8, then 29.4 px down.
    EXPECT_NEAR(at(0, ball).position.y(), 9.8, 1e-9);
    EXPECT_NEAR(at(1, ball).position.y(), 29.4, 1e-9);
    const LivePhysicsResult again = at(1, ball);
    EXPECT_NEAR(again.position.y(), 29.4, 1e-9) << "a repaint of the frame is no step";
    EXPECT_TRUE(again.isDynamic);
    EXPECT_NEAR(again.velocity.y(), 196.0, 1e-9);
    // Back to frame 0: the body starts again from its figure.
    EXPECT_NEAR(at(0, ball).position.y(), 9.8, 1e-9);
    // The count starts over with the body: the two steps of the first run are gone and the one
    // just taken remains.
    EXPECT_EQ(session.stepCount(), 1);

    // A type the panel does not offer, as a file may hold it, falls the same.
    LivePhysicsSession other;
    other.setEnabled(true);
    const Figure typeFive = pointBody(2, {0, 0}, 5);
    other.evaluate(0, specOf(typeFive), 10, environment);
    const LivePhysicsResult fallen = other.evaluate(1, specOf(typeFive), 10, environment);
    EXPECT_NEAR(fallen.position.y(), 29.4, 1e-9);
    EXPECT_TRUE(fallen.isDynamic);
}

TEST_F(LivePhysicsSessionTest, theFloorStopsAndReflectsTheBody) {
    Figure ball = pointBody(1, {0, 80});
    ball.setPhysicsLinearVelocityY(300.0);
    const LivePhysicsResult hit = at(0, ball);
    // The box (10 px below the centre) rests on the floor at 100.
    EXPECT_DOUBLE_EQ(hit.position.y(), 90.0);
    // Gravity adds 98 to the 300 px/s before the move, which would end at 80 + 39.8 = 119.8. The
    // body is put back to 90, and its 398 px/s turn into -199.
    EXPECT_NEAR(hit.velocity.y(), -(300.0 + 98.0) * 0.5, 1e-9);
}

TEST_F(LivePhysicsSessionTest, bodiesThatDoNotFallStayWhereTheirFiguresAre) {
    struct Case {
        const char* name;
        int bodyType;
        bool pinned;
    };
    for (const Case& c :
         {Case{"static", 0, false}, Case{"kinematic", 2, false}, Case{"pinned", 1, true}}) {
        LivePhysicsSession fresh;
        fresh.setEnabled(true);
        Figure figure = pointBody(1, {5, 5}, c.bodyType);
        figure.setPhysicsPinned(c.pinned);
        const LivePhysicsResult result = fresh.evaluate(0, specOf(figure), 10, environment);
        // A pinned body still counts as dynamic, although it does not move; static and kinematic
        // ones do not.
        EXPECT_EQ(result.isDynamic, c.bodyType == 1) << c.name;
        EXPECT_EQ(result.position, QPointF(5, 5)) << c.name;
    }
    // A kinematic body follows its keyed figure frame by frame.
    Figure mover = pointBody(2, {0, 0}, 2);
    at(0, mover);
    // Only the figure is moved. The body takes the new place exactly, without a speed or a step of
    // its own.
    mover.location = {30, 0};
    EXPECT_EQ(at(1, mover).position, QPointF(30, 0));
}

TEST_F(LivePhysicsSessionTest, aSleepyBodyRestsUntilAWallWakesIt) {
    Figure ball = pointBody(1, {0, 0});
    ball.setPhysicsAllowSleep(true);
    // A body that may sleep starts asleep.
    EXPECT_EQ(at(0, ball).position, QPointF(0, 0));

    Figure resting = pointBody(2, {0, 90});
    // Sleep is forbidden for the first frame so that the body starts awake, then allowed so that
    // it has to fall asleep by itself. Without gravity it lies still on the floor: 90 plus half
    // the box is 100.
    resting.setPhysicsAllowSleep(false);
    environment.gravity = QPointF();
    session.reset();
    at(0, resting);
    resting.setPhysicsAllowSleep(true);
    // Five steps of 0.1 s make 0.5 s, enough to pass the 0.35 s limit.
    for (int frame = 1; frame <= 5; ++frame)
        at(frame, resting);
    EXPECT_TRUE(session.bodies().at({0, 2}).asleep) << "0.35 s slow puts it to sleep";
}

TEST_F(LivePhysicsSessionTest, anEditOnTheShownFrameMovesTheBodyButItsOwnFallDoesNot) {
    Figure ball = pointBody(1, {0, 0});
    at(0, ball);
    // The same frame with an unchanged figure is no edit: the body has moved away from its figure
    // by falling, and that difference must not send it back.
    const double fallen = at(0, ball).position.y();
    EXPECT_GT(fallen, 0.0);
    ball.location = {40, -50};
    const LivePhysicsResult moved = at(0, ball);
    // The body jumped to the edited pose and took one fresh step from it.
    EXPECT_NEAR(moved.position.x(), 40.0, 1e-9);
    EXPECT_NEAR(moved.position.y(), -50.0 + 9.8, 1e-9);
}

TEST_F(LivePhysicsSessionTest, explosionsKickDynamicBodiesOnTheirFrame) {
    std::vector<PhysicsExplosion> explosions(1);
    explosions[0].x = -0.5; // left of the ball
    explosions[0].y = 0.0;
    explosions[0].radius = 1.0;
    explosions[0].cutoff = 0.5;
    explosions[0].power = 1.0;
    explosions[0].frame = 0;
    explosions[0].frameSet = true;
    // The environment only points to the list, so the vector has to live as long as frames are
    // evaluated with it.
    environment.explosions = &explosions;
    // With gravity off, any movement can come from the explosion alone. It lies to the left, so
    // the push must go to the right.
    environment.gravity = QPointF();
    environment.walls = QRectF(); // no walls: explosions still find the scene
    const LivePhysicsResult kicked = at(0, pointBody(1, {0, 0}));
    EXPECT_GT(kicked.velocity.x(), 0.0);
    EXPECT_GT(kicked.position.x(), 0.0);
}

TEST_F(LivePhysicsSessionTest, outsideItsWindowOrSwitchedOffItSimulatesNothing) {
    // The window includes its last frame: 10 is inside, 4 is not.
    session.setWindow(5, 10);
    EXPECT_FALSE(session.containsFrame(4));
    EXPECT_TRUE(session.containsFrame(10));
    EXPECT_FALSE(at(2, pointBody(1, {0, 0})).isDynamic);
    EXPECT_TRUE(at(6, pointBody(1, {0, 0})).isDynamic);
    session.setEnabled(false);
    // Switching off drops the bodies at once, not at the next evaluation.
    EXPECT_TRUE(session.bodies().empty());
    EXPECT_FALSE(at(6, pointBody(1, {0, 0})).isDynamic);
}

} // namespace

/*
 * Runs the physics simulation over small keyed scenes and checks the frames it produces. A test
 * keys figures into the front layer with key(), then run() gathers body specs from frame 0 and
 * takes n steps. Element i of the result is the layer after step i + 1, so it belongs to timeline
 * frame i + 1. Physics settings and explosions live on the hub, so a setting changed in a test
 * applies to the runs after it. Lengths are pixels and y grows downwards.
 */
#include "TestSegments.h"
#include "core/HubTestSupport.h"

#include "core/frames/FrameService.h"
#include "core/frames/Interpolation.h"
#include "physics/PhysicsService.h"
#include "physics/PhysicsSimulation.h"
#include "physics/PhysicsTestScene.h"

#include <cmath>

namespace {

Figure ball(int id, QPointF location) {
    return physicsBall(id, location);
}

// A two-segment figure that falls as a ragdoll, turned 30 degrees.
Figure ragdoll(int id) {
    Figure doll;
    doll.id = id;
    doll.setPhysicsEnabled(true);
    doll.setPhysicsRagdollAmount(0.5);
    doll.rotation = 30.0;
    doll.segments = {segmentAlong(1, -1, 0, 40), segmentAlong(2, 1, 30, 30)};
    return doll;
}

class PhysicsRun : public HubTest {
protected:
    // The expected numbers in the tests rest on these settings: 24 steps make one second, gravity
    // pulls straight down at strength 1 and the canvas edges are walls. Tests that need free
    // flight or no fall change them afterwards.
    void SetUp() override {
        HubTest::SetUp();
        hub->fps = 24;
        physics().gravityAngle = 90.0;
        physics().gravityStrength = 1.0;
        physics().canvasBounds = true;
        hub->explosions.clear();
    }
    void TearDown() override {
        hub->explosions.clear();
        HubTest::TearDown();
    }
    PhysicsService& physics() { return hub->physics(); }

    // The layer's frames after each of n steps from its key at 0.
    std::vector<Frame> run(int n, bool followTimeline = false) {
        // Start frames and results are keyed by layer index, 0 being the front layer. The start
        // pose comes from frame 0 alone, and at() throws if the layer has no frame there.
        const std::map<int, Frame> starts{{0, hub->layers.front().frames.at(0)}};
        std::map<int, std::vector<Frame>> out;
        runPhysicsSimulation(*hub, 0, n, starts, {0}, gatherPhysicsBodySpecs(starts, false), out,
                             {false, followTimeline, -1, -1});
        return out[0];
    }
    // Replaces whatever the frame held, so a test can key 0 again for a new scene; its other keys
    // stay.
    void key(int frame, std::initializer_list<Figure> figures) {
        hub->layers.front().frames[frame] = makeFrame(figures, Linear);
    }
};

// Strength 1 is 980 px/s², angle 90 points down and angle 0 right, so strength 0.5 at angle 0
// gives x = 490.
TEST_F(PhysicsRun, gravityFollowsAngleAndStrength) {
    EXPECT_NEAR(physics().physicsGravity().x(), 0.0, 1e-9);
    EXPECT_NEAR(physics().physicsGravity().y(), 980.0, 1e-9);
    physics().gravityAngle = 0.0;
    physics().gravityStrength = 0.5;
    EXPECT_NEAR(physics().physicsGravity().x(), 490.0, 1e-9);
}

TEST_F(PhysicsRun, aBallFallsOntoTheFloorAndRests) {
    key(0, {ball(1, {0, 0})});
    // Falling 495 px at 980 px/s² takes about one second, so 96 steps, four seconds, leave time to
    // settle.
    const std::vector<Frame> frames = run(96);
    ASSERT_EQ(frames.size(), 96u);
    EXPECT_GT(frames[0].figures[0].location.y(), 0.0);
    const Figure& last = frames.back().figures[0];
    // The circle's bottom (45 px below the origin) lies on the 540 px floor.
    EXPECT_NEAR(last.location.y(), 495.0, 2.0);
    EXPECT_NEAR(last.physicsLinearVelocityY(), 0.0, 5.0);
    EXPECT_NEAR(last.location.x(), 0.0, 1.0);

    // The same run again gives the same frames.
    const std::vector<Frame> again = run(96);
    // Locations must match exactly, not nearly: a run may carry nothing over from the one before.
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(again[i].figures[0].location, frames[i].figures[0].location) << i;

    // Without walls it falls through.
    physics().canvasBounds = false;
    EXPECT_GT(run(96).back().figures[0].location.y(), 600.0);
}

TEST_F(PhysicsRun, aSleepingBodyHangsUntilTouched) {
    Figure sleeper = ball(1, {0, 0});
    // A body allowed to sleep starts asleep, so a second of gravity leaves it exactly on its key.
    // Without the flag the same ball falls, as in the floor test.
    sleeper.setPhysicsAllowSleep(true);
    key(0, {sleeper});
    EXPECT_EQ(run(24).back().figures[0].location, QPointF(0, 0));
}

TEST_F(PhysicsRun, aPinnedMotorTurnsItsFigure) {
    physics().gravityStrength = 0.0;
    Figure wheel = ball(1, {0, 0});
    wheel.setPhysicsPinned(true);
    wheel.setPhysicsMotorTorque(50.0);
    wheel.setPhysicsMotorSpeed(90.0);
    key(0, {wheel});
    const Figure turned = run(24).back().figures[0];
    EXPECT_NEAR(turned.physicsAngularVelocity(), 90.0, 1.0);
    EXPECT_NEAR(turned.location.x(), 0.0, 0.01);
    EXPECT_NEAR(turned.location.y(), 0.0, 0.01);
    // The pose turns in the segments: the segment now points left of down.
    EXPECT_LT(turned.segments[0].dx, -20.0);
}

TEST_F(PhysicsRun, aKinematicFigurePushesAlongItsKeys) {
    Figure pusher = ball(1, {-400, 495});
    pusher.setPhysicsBodyType(2);
    Figure moved = pusher;
    moved.location = QPointF(400, 495);
    key(0, {pusher, ball(2, {0, 495})});
    key(24, {moved, ball(2, {0, 495})});
    // The keys lie 800 px and 24 frames apart, about 33.3 px a frame. Frame 11 is near x = -33.3
    // and frame 12 near 0, which makes the expected velocity 33.3 * 24 = 800 px/s.
    const double keyed11 = hub->frames().getFrameAt(11, 0, false).figures[0].location.x();
    const double keyed12 = hub->frames().getFrameAt(12, 0, false).figures[0].location.x();
    // Element 11 is timeline frame 12, which is why its location is compared with keyed12.
    const std::vector<Frame> frames = run(25, true);
    // Placed on its keyed pose with the velocity that reaches the next one;
    // the ball in its way is shoved along.
    EXPECT_NEAR(frames[11].figures[0].location.x(), keyed12, 0.01);
    EXPECT_NEAR(frames[12].figures[0].physicsLinearVelocityX(), (keyed12 - keyed11) * 24.0, 1.0);
    EXPECT_GT(frames.back().figures[1].location.x(), 100.0);
}

TEST_F(PhysicsRun, anExplosionPushesBodiesAway) {
    physics().gravityStrength = 0.0;
    PhysicsExplosion blast;
    blast.id = 1;
    blast.power = 1.0;
    blast.radius = 0.35;
    blast.cutoff = 0.25;
    blast.frame = 0;
    blast.frameSet = true;
    hub->explosions = {blast};
    // A full blast crosses the canvas in a step; walls would bounce it back.
    physics().canvasBounds = false;
    // The circle's centre lies 20 px below the origin, so y = -20 puts both centres at y = 0,
    // mirrored left and right.
    key(0, {ball(1, {200, -20}), ball(2, {-200, -20})});
    const std::vector<Frame> frames = run(2);
    const Frame& after = frames.back();
    EXPECT_GT(after.figures[0].physicsLinearVelocityX(), 10.0);
    EXPECT_LT(after.figures[1].physicsLinearVelocityX(), -10.0);
    // Beyond radius and cutoff nothing moves.
    key(0, {ball(1, {900, -20})});
    // With gravity off and the blast out of reach no force is left, so the velocity is exactly
    // zero.
    EXPECT_EQ(run(2).back().figures[0].physicsLinearVelocityX(), 0.0);
}

TEST_F(PhysicsRun, aRagdollHangsItsPoseInTheSegments) {
    key(0, {ragdoll(1)});
    const std::vector<Frame> frames = run(48);
    // The ragdoll is keyed at 30 degrees, but from the first step on its angle is held by the
    // segments. If the figure's rotation stayed at 30 as well, the turn would count twice.
    for (const Frame& frame : frames)
        EXPECT_EQ(frame.figures[0].rotation, 0.0);
    EXPECT_GT(frames.back().figures[0].location.y(), 300.0);
}

TEST_F(PhysicsRun, aBodyOfAnyOtherTypeMovesAsADynamicOne) {
    // Files may hold types the panel does not offer: all but static (0) and
    // kinematic (2) move as dynamic (1), in every way a dynamic body does.
    const auto wheel = [] {
        Figure figure = ball(1, {0, 0});
        figure.setPhysicsPinned(true);
        figure.setPhysicsMotorTorque(50.0);
        figure.setPhysicsMotorSpeed(90.0);
        return figure;
    };
    const struct {
        const char* name;
        Figure figure;
    } cases[] = {{"ball", ball(1, {0, 0})}, {"pinned motor", wheel()}, {"ragdoll", ragdoll(1)}};
    for (const auto& c : cases) {
        key(0, {c.figure});
        const std::vector<Frame> dynamic = run(48);
        Figure other = c.figure;
        other.setPhysicsBodyType(5);
        key(0, {other});
        const std::vector<Frame> frames = run(48);
        // Has to hold before the loop, which indexes both runs by the length of one.
        ASSERT_EQ(frames.size(), dynamic.size()) << c.name;
        for (size_t i = 0; i < frames.size(); ++i) {
            const Figure& a = frames[i].figures[0];
            const Figure& b = dynamic[i].figures[0];
            EXPECT_EQ(a.location, b.location) << c.name << " " << i;
            EXPECT_EQ(a.rotation, b.rotation) << c.name << " " << i;
            EXPECT_EQ(a.segments[0].dx, b.segments[0].dx) << c.name << " " << i;
        }
    }
    // The comparisons above would also pass if both runs stood still; this one shows that type 5
    // really moves.
    Figure typeFive = ball(1, {0, 0});
    typeFive.setPhysicsBodyType(5);
    key(0, {typeFive});
    EXPECT_NEAR(run(96).back().figures[0].location.y(), 495.0, 2.0) << "it falls to the floor";
}

TEST_F(PhysicsRun, nonFiniteSpecsAndEmptyRunsAreHarmless) {
    key(0, {ball(1, {0, 0})});
    std::map<int, Frame> starts{{0, hub->layers.front().frames.at(0)}};
    std::vector<PhysicsBodySpec> specs = gatherPhysicsBodySpecs(starts, false);
    specs[0].x = std::nan("");
    // Starts with an entry for layer 5, to show that a run drops old results before it writes its
    // own.
    std::map<int, std::vector<Frame>> out{{5, {}}};
    runPhysicsSimulation(*hub, 0, 3, starts, {0}, specs, out, {});
    ASSERT_EQ(out.size(), 1u);
    // A body with a non-finite spec is left out of the simulation: its frames are still written,
    // with the figure at its keyed location.
    EXPECT_EQ(out[0].back().figures[0].location, QPointF(0, 0));
    // Zero steps must also replace the frames that the run above left for layer 0.
    runPhysicsSimulation(*hub, 0, 0, starts, {0}, specs, out, {});
    EXPECT_TRUE(out[0].empty());
}

} // namespace

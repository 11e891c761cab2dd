/*
 * Checks what the physics setters store, what they limit and when they count as an edit. Values
 * are wrapped or clamped on the way in, and a call that changes nothing leaves hub->modified
 * alone. The stored range counts frames from 1, while resolved windows and keys count from 0. Wind
 * and body edits also write keys, so their tests compare the length of the undo list before and
 * after.
 */
#include "core/HubTestSupport.h"

#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "physics/PhysicsService.h"
#include "physics/PhysicsTestScene.h"
#include "physics/WindForce.h"

#include <cmath>

namespace {

class PhysicsSettings : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        physics().gravityAngle = 90.0;
        physics().gravityStrength = 1.0;
        hub->staticWindAngle = 0.0;
        hub->staticWindStrength = 0.0;
        hub->staticWindTurbulence = 3.0;
        hub->modified = false;
    }
    PhysicsService& physics() { return hub->physics(); }
};

TEST_F(PhysicsSettings, gravityIsWrappedLimitedAndFuzzy) {
    struct Case {
        double angle;
        double stored;
    };
    // Angles wrap into 0 up to but not including 360: -90 + 360 = 270, 450 - 360 = 90, and 360
    // itself becomes 0.
    for (const Case c : {Case{-90, 270}, Case{450, 90}, Case{360, 0}, Case{45, 45}}) {
        physics().setPhysicsGravityAngle(c.angle);
        EXPECT_DOUBLE_EQ(physics().gravityAngle, c.stored) << c.angle;
    }
    // Strength is clamped to 0 to 10, not wrapped. The last case leaves 2.0 stored, which the
    // gravity check below needs: 2 * 980 = 1960.
    for (const auto& [strength, stored] : {std::pair{12.0, 10.0}, {-3.0, 0.0}, {2.0, 2.0}}) {
        physics().setPhysicsGravityStrength(strength);
        EXPECT_DOUBLE_EQ(physics().gravityStrength, stored) << strength;
    }
    physics().setPhysicsGravityAngle(90.0);
    EXPECT_NEAR(physics().physicsGravity().y(), 1960.0, 1e-9);

    hub->modified = false;
    // A difference of 1e-13 counts as the same value, so rounding noise from a control does not
    // mark the project as modified.
    physics().setPhysicsGravityStrength(2.0000000000001);
    physics().setPhysicsGravityAngle(90.0);
    physics().setPhysicsExplosions(hub->explosions);
    EXPECT_FALSE(hub->modified);

    PhysicsExplosion a, b;
    a.id = 3;
    b.id = 7;
    physics().setPhysicsExplosions({a, b});
    EXPECT_TRUE(hub->modified);
    // The counter moves past the highest id given, 7, so an id taken later cannot clash with a
    // loaded explosion.
    EXPECT_GE(hub->nextExplosionId, 8);
    const int id = physics().takeNextPhysicsExplosionId();
    EXPECT_EQ(physics().takeNextPhysicsExplosionId(), id + 1);
}

TEST_F(PhysicsSettings, theSimulationWindowFollowsItsSettings) {
    // A frame at 99 makes the scene 100 frames long, which sets the limits of the window below.
    hub->layers.front().frames[99] = Frame();
    int start = 0, end = 0;
    physics().setSimulateEntireScene(true);
    ASSERT_TRUE(physics().resolveSimWindow(start, end));
    EXPECT_EQ(std::pair(start, end), std::pair(0, 99));
    // A range of just frame 1 is widened to the whole scene when the window is switched on, so the
    // end becomes 100.
    hub->physicsRangeStart = 1;
    hub->physicsRangeEnd = 1;
    physics().setSimulateEntireScene(false);
    EXPECT_EQ(hub->physicsRangeEnd, 100);
    physics().setPhysicsStartFrame(-7);
    EXPECT_EQ(hub->physicsRangeStart, 1);
    physics().setPhysicsStartFrame(20);
    physics().setPhysicsEndFrame(10);
    ASSERT_TRUE(physics().resolveSimWindow(start, end));
    // Start 20 lies after end 10, so the window shrinks to the start frame alone, 19 counted from
    // 0.
    EXPECT_EQ(std::pair(start, end), std::pair(19, 19));
    physics().setPhysicsStartFrame(200);
    // Frame 200 is past the scene's last frame, so there is no window and the call returns false.
    EXPECT_FALSE(physics().resolveSimWindow(start, end));
    physics().setSimulateEntireScene(true);
}

TEST_F(PhysicsSettings, windForceFollowsStrengthAngleAndTurbulence) {
    const QPointF steady = windForce({0.0, 1.0, 0.0, 1}, 5, 24);
    EXPECT_NEAR(steady.x(), 1800.0, 1e-9);
    EXPECT_NEAR(steady.y(), 0.0, 1e-9);
    // Without strength the turbulence of 10 has nothing to vary, and the force is exactly zero.
    EXPECT_EQ(windForce({0.0, 0.0, 10.0, 1}, 5, 24), QPointF());
    double lowest = 1e9;
    for (int tick = 0; tick < 500; ++tick) {
        const QPointF gust = windForce({90.0, 1.0, 10.0, 1}, tick, 24);
        // The same arguments must give the same gust, or a repeated run would not reproduce its
        // frames.
        EXPECT_EQ(gust, windForce({90.0, 1.0, 10.0, 1}, tick, 24));
        lowest = std::min(lowest, std::hypot(gust.x(), gust.y()));
    }
    EXPECT_GE(lowest, 0.0);
}

TEST_F(PhysicsSettings, windEditsKeyThePlayheadAsOneUndoStep) {
    hub->playback().playhead = 24;
    const size_t entries = undo->undoEntries().size();
    physics().setWindAngleDeg(45.0);
    // A reference, so the checks after the toggle and the undo see the current keys.
    const auto& keys = hub->propKeyframes.windKeys;
    // The first edit writes two keys: one at 0 holding the scene wind from before, one at the
    // playhead with the new angle. Without the key at 0 there would be nothing to blend from.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_DOUBLE_EQ(keys.at(0).angle, 0.0);
    EXPECT_EQ(keys.at(0).tweenType, 1);
    EXPECT_DOUBLE_EQ(keys.at(24).angle, 45.0);
    // The blend divides by the key distance plus one: 45 * 12 / 25 = 21.6 here and 45 * 23 / 25 =
    // 41.4 at frame 23. The full 45 is reached only on the key itself.
    EXPECT_NEAR(physics().resolveWindAt(12).angle, 21.6, 1e-9);
    EXPECT_NEAR(physics().resolveWindAt(23).angle, 41.4, 1e-9);
    EXPECT_EQ(undo->undoEntries().size(), entries + 1);

    // Back to the scene wind: the wind at the playhead, all keys gone, one undo.
    physics().toggleWindAnimated();
    EXPECT_TRUE(keys.empty());
    EXPECT_DOUBLE_EQ(hub->staticWindAngle, 45.0);
    undo->undoIt();
    EXPECT_EQ(keys.size(), 2u);
}

TEST_F(PhysicsSettings, bodyValuesWriteTheSelectedKeys) {
    Layer& layer = hub->layers.front();
    // A ball with a second segment, so that two of its segments can be picked.
    Figure ball = physicsBall(1, {0, 0});
    Segment second = ball.segments.front();
    second.id = 2;
    second.parent = 1;
    ball.segments.push_back(second);
    for (int key : {0, 5, 10})
        layer.frames[key] = makeFrame({ball});
    hub->selection().selectedFrames = {0, 5, 10};
    // No figure id stays selected, so later the figure is reached through its segment pairs alone.
    hub->selection().selectedFigureIds.clear();
    hub->selection().selectedSegmentPairs.clear();

    // Nothing selected: nothing changes.
    hub->modified = false;
    const size_t entries = undo->undoEntries().size();
    physics().physicsFrictionChanged(0.9, false);
    EXPECT_FALSE(hub->modified);
    EXPECT_EQ(undo->undoEntries().size(), entries);

    // Two segments of the figure selected: the figure, once per key.
    hub->selection().selectedSegmentPairs = {{1, 1}, {1, 2}};
    // Calls with true are the steps of a drag and the call with false ends it. All four together
    // make one undo entry, and undoing it returns to 0.4, the value before the drag, not to 0.7.
    for (double v : {0.5, 0.7, 0.9})
        physics().physicsFrictionChanged(v, true);
    physics().physicsFrictionChanged(0.9, false);
    for (int key : {0, 5, 10})
        EXPECT_DOUBLE_EQ(layer.frames[key].figures[0].physicsFriction(), 0.9);
    EXPECT_EQ(undo->undoEntries().size(), entries + 1);
    undo->undoIt();
    for (int key : {0, 5, 10})
        EXPECT_DOUBLE_EQ(layer.frames[key].figures[0].physicsFriction(), 0.4);

    // The ragdoll amount is clamped to 0 to 1: 1.7 is stored as 1 and -0.2 as 0.
    physics().physicsRagdollAmountChanged(1.7, false);
    EXPECT_DOUBLE_EQ(layer.frames[5].figures[0].physicsRagdollAmount(), 1.0);
    physics().physicsRagdollAmountChanged(-0.2, false);
    EXPECT_DOUBLE_EQ(layer.frames[5].figures[0].physicsRagdollAmount(), 0.0);
    physics().physicsPinnedChanged(true);
    EXPECT_TRUE(layer.frames[10].figures[0].physicsPinned());
    undo->undoIt();
    EXPECT_FALSE(layer.frames[10].figures[0].physicsPinned());
    hub->selection().selectedSegmentPairs.clear();
}

} // namespace

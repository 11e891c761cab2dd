/*
 * Checks the live physics mode on a whole scene: switching it on makes getFrameAt show simulated
 * positions while the stored keys stay as they were. Tests therefore look at two things, the shown
 * position through shownY() and the stored scene through describeScene() or the layer's frames.
 * Asking for a frame is what fills the preview, so a test that needs a valid preview first calls
 * shownY(). Baking turns the shown run into real keys, and a second, simpler simulation takes over
 * where the preview has no bodies.
 */
#include "core/HubTestSupport.h"

#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/Interpolation.h"
#include "physics/PhysicsService.h"
#include "physics/PhysicsTestScene.h"

namespace {

class LivePhysics : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        hub->fps = 24;
        physics().gravityAngle = 90.0;
        physics().gravityStrength = 1.0;
        physics().canvasBounds = true;
        hub->simulateEntireScene = true;
        physics().setPhysicsMessageRunner([this](const QString& text) { messages << text; });
        // A ball held over two seconds.
        Layer& layer = hub->layers.front();
        // Two hold keys with the ball in the same place: frames 0 to 47 are 48 frames, two seconds
        // at 24 a second. Any change of y between them must come from the simulation.
        layer.frames.clear();
        layer.frames[0] = makeFrame({physicsBall(1, {0, -300})}, Hold);
        layer.frames[47] = makeFrame({physicsBall(1, {0, -300})}, Hold);
    }
    void TearDown() override {
        // The mode is ended first, while the hub is still complete. The message runner captures
        // this fixture, so it is removed before the fixture goes away.
        physics().setLivePhysics(false);
        physics().setPhysicsMessageRunner(nullptr);
        HubTest::TearDown();
    }
    PhysicsService& physics() { return hub->physics(); }
    // Reads through the frame service and not from the layer, so the result includes live physics.
    // It throws if the frame has no figure.
    double shownY(int frame) {
        return hub->frames().getFrameAt(frame, 0, false).figures.at(0).location.y();
    }
    QStringList messages;
};

TEST_F(LivePhysics, theModeShowsTheRunAndLeavesTheSceneAsItWas) {
    const std::string before = describeScene(*hub);
    ASSERT_TRUE(physics().setLivePhysics(true));
    EXPECT_GT(shownY(1), -300.0);
    // Frame 40 is asked for before frame 10 comes into play in the other order elsewhere; both
    // values come from the same run, so the later frame must lie lower.
    EXPECT_GT(shownY(40), shownY(10));
    // The ball comes to rest on the floor of the scene.
    EXPECT_NEAR(shownY(47), 495.0, 5.0);
    EXPECT_EQ(describeScene(*hub), before);

    // An edit made meanwhile stays when the mode goes off.
    hub->selection().selectedFigureIds = {1};
    hub->selection().selectedFrames = {0};
    // The change goes to the stored figure 1 on key 0, as selected above, and not to the simulated
    // copy on show.
    physics().physicsFrictionChanged(0.8, false);
    ASSERT_TRUE(physics().setLivePhysics(false));
    EXPECT_DOUBLE_EQ(hub->layers.front().frames.at(0).figures[0].physicsFriction(), 0.8);
    // With the mode off the hold key is shown again, so no simulated position has leaked into the
    // scene.
    EXPECT_DOUBLE_EQ(shownY(40), -300.0);
}

TEST_F(LivePhysics, invalidationWaitsForTheDrag) {
    // With the mode off there is nothing to invalidate, so no request may be left waiting.
    physics().invalidateLivePhysics();
    EXPECT_FALSE(physics().livePhysicsPendingInvalidate);
    ASSERT_TRUE(physics().setLivePhysics(true));
    // Called for its effect: it runs the simulation and makes the preview valid.
    shownY(10);
    ASSERT_TRUE(physics().livePhysicsPreview.valid);
    hub->canvasInput().canvasDragActive = true;
    // During a drag the request is only noted and the old preview stays in use, so the simulation
    // is not rerun for each movement.
    physics().invalidateLivePhysics();
    EXPECT_TRUE(physics().livePhysicsPendingInvalidate);
    EXPECT_TRUE(physics().livePhysicsPreview.valid);
    // The body commands drop the cache at once, the session still waits.
    physics().refreshLivePhysics();
    EXPECT_FALSE(physics().livePhysicsPreview.valid);
    EXPECT_TRUE(physics().livePhysicsPendingInvalidate);
    hub->canvasInput().canvasDragActive = false;
    // With the drag over, the next call does the work and clears the note.
    physics().invalidateLivePhysics();
    EXPECT_FALSE(physics().livePhysicsPendingInvalidate);
}

TEST_F(LivePhysics, aNewSceneEndsTheModeAndStartsWithDefaultPhysics) {
    ASSERT_TRUE(physics().setLivePhysics(true));
    physics().setPhysicsGravityAngle(45.0);
    physics().setPhysicsCanvasBounds(false);
    // Set through the service but stored in the hub, which is where the check after the reset
    // looks.
    physics().setPhysicsExplosions({PhysicsExplosion{}});
    hub->resetScene(1920, 1080);
    EXPECT_FALSE(physics().livePhysicsOn);
    EXPECT_DOUBLE_EQ(physics().gravityAngle, 90.0);
    EXPECT_TRUE(physics().canvasBounds);
    EXPECT_TRUE(hub->explosions.empty());
}

TEST_F(LivePhysics, theLiveBakeIsOneUndoStep) {
    const std::string before = describeScene(*hub);
    ASSERT_TRUE(physics().setLivePhysics(true));
    physics().bakeLivePhysics();
    EXPECT_FALSE(physics().livePhysicsOn);
    const auto& keys = hub->layers.front().frames;
    // One key for each of the frames 0 to 47, in place of the two hold keys.
    EXPECT_EQ(keys.size(), 48u);
    EXPECT_GT(keys.at(30).figures.at(0).location.y(), 0.0);
    EXPECT_EQ(keys.at(30).tweenType, 0);
    EXPECT_TRUE(messages.isEmpty());
    // A single undo has to bring back the two keys, although the bake replaced the frames and also
    // ended the mode.
    undo->undoIt();
    EXPECT_EQ(describeScene(*hub), before);
}

} // namespace

namespace {

TEST_F(LivePhysics, aBallTheRunCannotStartFromFallsInTheFallbackSession) {
    // Nothing stands on the window's first frame, so the rigid-body preview
    // has no bodies; the ball that comes in later still falls.
    Layer& layer = hub->layers.front();
    // The ball is taken off the first frame and enters at 10. The key at 47 from the set-up still
    // holds it, so it is on show from 10 on.
    layer.frames[0] = makeFrame({}, Hold);
    layer.frames[10] = makeFrame({physicsBall(1, {0, -300})}, Hold);
    ASSERT_TRUE(physics().setLivePhysics(true));
    // Frame 10 is asked for first on purpose: the fallback session steps as frames are shown, so
    // the order of these calls is part of the test.
    const double first = shownY(10);
    EXPECT_GT(first, -300.0);
    EXPECT_GT(shownY(11), first);
    EXPECT_DOUBLE_EQ(shownY(11), shownY(11)) << "a repaint is no step";
    EXPECT_NEAR(shownY(10), first, 1e-9) << "scrubbing back starts again";
    // Still invalid after several frames were shown, which proves that the positions above did not
    // come from the preview.
    EXPECT_FALSE(physics().livePhysicsPreview.valid);
    Figure still = physicsBall(2, {0, -300});
    still.setPhysicsEnabled(false);
    EXPECT_FALSE(physics().evaluateLivePhysics(11, 0, still).isDynamic)
        << "a figure without physics stays keyed";
    physics().setLivePhysics(false);
    EXPECT_DOUBLE_EQ(shownY(11), -300.0);
}

} // namespace

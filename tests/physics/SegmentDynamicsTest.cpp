/*
 * Tests the spring swing of dynamic segments at three levels: stepping a single figure, showing
 * frames of a timeline, and the live preview. Stepping moves the figure's segments and keeps tip
 * positions in a state that must be passed on from step to step. On the timeline, asking for a
 * frame walks the swing up to it and caches states and poses per frame, so the tests compare
 * cached results with ones computed after clearCache(). Layer data edited directly has to be
 * announced with a tell call, or the caches go on showing the old swing. Angles are radians with y
 * downwards, so a tail hanging down is at pi / 2.
 */
#include "core/HubTestSupport.h"

#include "core/SceneNotices.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "physics/PhysicsService.h"
#include "physics/SegmentDynamics.h"

#include <cmath>
#include <functional>
#include <numbers>

namespace {

// A figure at (100, 100) with a root segment 40 long pointing right and, on
// its end, a dynamic tail 30 long pointing down.
Figure tailFigure(double weight = 8.0) {
    Figure figure;
    figure.id = 1;
    figure.location = QPointF(100, 100);
    Segment root;
    root.id = 1;
    root.setVector(QPointF(40, 0));
    root.updateAngleAndLength();
    Segment tail;
    tail.id = 2;
    tail.parent = 1;
    tail.setVector(QPointF(0, 30));
    tail.updateAngleAndLength();
    // Just the tail is dynamic; the root keeps its keyed pose, so the tail's base stays at (140,
    // 100).
    tail.dynamics = true;
    tail.editDynamicsTuning().weight = weight;
    figure.segments = {root, tail};
    return figure;
}

double tailAngle(const Figure& figure) {
    return figure.segments[1].angle;
}

TEST(SegmentDynamicsTest, ASpringAtRestStaysAndWindPushesIt) {
    Figure figure = tailFigure();
    // Shared by both loops, so the wind acts on a spring already at rest rather than on a new one.
    DynamicsState state;
    for (int i = 0; i < 24; ++i)
        simulateFigureDynamics(figure, state, 1.0 / 24, false, QPointF());
    EXPECT_NEAR(tailAngle(figure), std::numbers::pi / 2, 1e-9) << "no wind, no motion: at rest";

    for (int i = 0; i < 24; ++i)
        simulateFigureDynamics(figure, state, 1.0 / 24, false, QPointF(1800, 0));
    // Right is angle 0 and down is pi / 2, so a push to the right makes the angle smaller.
    EXPECT_LT(tailAngle(figure), std::numbers::pi / 2 - 0.05) << "blown to the right";
    // 1.9198621771937625 is 110 degrees in radians, the farthest a segment may swing from its rest
    // angle.
    EXPECT_GE(tailAngle(figure), std::numbers::pi / 2 - 1.9198621771937625 - 1e-9)
        << "never past 110 degrees from rest";
    // States are keyed by figure id and segment id. The tip is measured from the tail's base, the
    // figure's (100, 100) plus the root's (40, 0).
    const SegmentSpringState& tip = state.at({1, 2});
    EXPECT_NEAR(std::hypot(tip.position.x() - 140, tip.position.y() - 100), 30, 1e-6)
        << "the tip keeps the segment's length";
}

TEST(SegmentDynamicsTest, WeightTenPinsTheTipAndChildrenFollowUnlessTold) {
    Figure pinned = tailFigure(10.0);
    DynamicsState state;
    for (int i = 0; i < 12; ++i)
        simulateFigureDynamics(pinned, state, 1.0 / 24, false, QPointF(5000, 0));
    EXPECT_NEAR(tailAngle(pinned), std::numbers::pi / 2, 1e-9) << "no wind acts at weight 10";

    // A still child of the tail turns with it, unless the tail keeps it.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        Figure figure = tailFigure();
        Segment tip;
        tip.id = 3;
        tip.parent = 2;
        tip.setVector(QPointF(0, 10));
        tip.updateAngleAndLength();
        figure.segments.push_back(tip);
        figure.segments[1].dontRotateChildren = keep;
        DynamicsState blown;
        for (int i = 0; i < 12; ++i)
            simulateFigureDynamics(figure, blown, 1.0 / 24, false, QPointF(1800, 0));
        const double turn = tailAngle(figure) - std::numbers::pi / 2;
        // A child that follows adds the tail's turn to its own pi / 2; a child that is kept stays
        // at pi / 2 whatever the tail does.
        EXPECT_NEAR(figure.segments[2].angle, std::numbers::pi / 2 + (keep ? 0.0 : turn), 1e-9);
    }
    // Depth counts the segments from the root down: the root is 1 and the tail 2. An unknown id
    // gives 0.
    EXPECT_EQ(tailFigure().segmentDepth(2), 2);
    EXPECT_EQ(tailFigure().segmentDepth(9), 0);
}

// Both keys hold the same figure, so nothing but the wind can move the tail between them. The wind
// keys are emptied so that the static wind applies, blowing right at strength 1.
class SegmentDynamicsTimeline : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        hub->fps = 24;
        hub->propKeyframes.windKeys.clear();
        hub->staticWindStrength = 1.0;
        hub->staticWindAngle = 0.0;
        Layer& layer = hub->layers.front();
        layer.frames.clear();
        layer.frames[0] = makeFrame({tailFigure()}, 1);
        layer.frames[100] = makeFrame({tailFigure()}, 1);
        // The layer's frames were replaced directly, so the caches must be told before the first
        // frame is asked for.
        tellSceneFramesChanged();
    }
    void TearDown() override {
        hub->staticWindStrength = 0.0;
        hub->physics().segmentDynamics.clearCache();
        HubTest::TearDown();
    }
    double shownAt(int frame) {
        return tailAngle(hub->frames().getFrameAt(frame, 0, false).figures.front());
    }
    const DynamicsLayerCache& cache() { return hub->physics().segmentDynamics.frameCache[0]; }
};

TEST_F(SegmentDynamicsTimeline, FramesShowOneSwingHoweverReached) {
    const double at60 = shownAt(60);
    // Going back to 40 must neither restart nor shorten the swing, so the last simulated frame
    // stays 60.
    const double at40 = shownAt(40);
    EXPECT_EQ(cache().lastFrame, 60);
    EXPECT_NE(at60, std::numbers::pi / 2) << "the wind swings the tail";
    hub->physics().segmentDynamics.clearCache();
    EXPECT_DOUBLE_EQ(shownAt(40), at40) << "the same swing walked up to 40 afresh";
    // Continues from the state at 40, where the first reading walked from the start in one go;
    // both must end at the same angle.
    EXPECT_DOUBLE_EQ(shownAt(60), at60);

    // Invalidated from 30, frame 60 is simulated again from frame 29 on.
    hub->physics().segmentDynamics.invalidateFrom(30);
    // Frames before 30 stay valid, and the state at 29 is what the next walk continues from.
    EXPECT_EQ(cache().lastFrame, 29);
    EXPECT_FALSE(cache().frames.contains(30));
    EXPECT_DOUBLE_EQ(shownAt(60), at60);
    // Frames 0 to 60 each have one state again, 61 in all, none missing or left over.
    EXPECT_EQ(cache().frames.size(), 61u);

    // A layer without dynamic segments is left alone.
    hub->physics().segmentDynamics.clearCache();
    // The flag is cleared on both keys, so no frame between them has a dynamic segment either.
    for (auto& [key, frame] : hub->layers.front().frames)
        frame.figures.front().segments[1].dynamics = false;
    tellSceneFramesChanged();
    EXPECT_DOUBLE_EQ(shownAt(10), std::numbers::pi / 2);
    EXPECT_TRUE(hub->physics().segmentDynamics.frameCache.empty());
}

// A frame shown again takes its kept pose: the same angles and outlines a
// fresh resolve gives, after an edit too; a figure whose pose moved without
// the caches hearing of it is swung afresh from the state.
TEST_F(SegmentDynamicsTimeline, KeptPosesEqualAFreshResolveAfterAnEdit) {
    // Returns a copy of the figure, so a pose taken before clearCache() can still be compared
    // afterwards.
    const auto figureAt = [this](int frame) {
        return hub->frames().getFrameAt(frame, 0, false).figures.front();
    };
    // Played up to 60: every frame keeps its pose.
    const auto play = [&figureAt] {
        for (int frame = 0; frame <= 60; ++frame)
            figureAt(frame);
    };
    const auto expectSameSwing = [](const Figure& kept, const Figure& fresh, const char* when) {
        // The loop indexes both figures, so the counts must agree first. A failed ASSERT leaves
        // just this lambda, and the test goes on.
        ASSERT_EQ(kept.segments.size(), fresh.segments.size()) << when;
        for (std::size_t i = 0; i < kept.segments.size(); ++i) {
            const Segment& a = kept.segments[i];
            const Segment& b = fresh.segments[i];
            EXPECT_DOUBLE_EQ(a.angle, b.angle) << when << " segment " << a.id;
            EXPECT_EQ(QPointF(a.dx, a.dy), QPointF(b.dx, b.dy)) << when << " segment " << a.id;
            EXPECT_TRUE(a.shape == b.shape) << when << " segment " << a.id;
        }
    };
    SegmentDynamics& dynamics = hub->physics().segmentDynamics;
    play();
    ASSERT_TRUE(cache().poses.contains(40));
    const Figure kept = figureAt(40);
    dynamics.clearCache();
    expectSameSwing(kept, figureAt(40), "played");

    // The first key's tail tapers, which moves no joint: the kept poses of
    // the frames it shows must go with the edit.
    play();
    Segment& tail = hub->layers.front().frames[0].figures.front().segments[1];
    tail.setTaperStart(3.0);
    tellKeyContentChanged(0, 0);
    // Frame 60 is asked for first, so 40 is then read back from a swing that has already passed
    // it.
    figureAt(60);
    const Figure keptAfterEdit = figureAt(40);
    dynamics.clearCache();
    expectSameSwing(keptAfterEdit, figureAt(40), "after the edit");

    // Frame 40 edited without the caches hearing of it, the tail back at
    // rest: a changed pose or a segment edit is swung afresh from the state;
    // a recoloured tail keeps the kept swing and its new colour.
    const Frame shown = hub->frames().getFrameAt(40, 0, false);
    const std::pair<const char*, std::function<void(Figure&)>> edits[] = {
        {"moved", [](Figure& f) { f.location += QPointF(25, 0); }},
        {"a longer root",
         [](Figure& f) {
             f.segments[0].setVector(QPointF(55, 0));
             f.segments[0].updateAngleAndLength();
         }},
        {"a thicker tail", [](Figure& f) { f.segments[1].thickness = 6.0; }},
        {"a dynamic tip added",
         [](Figure& f) {
             // The states at frame 40 were simulated without this segment, so the new tip has no
             // spring state of its own there.
             Segment tip;
             tip.id = 3;
             tip.parent = 2;
             tip.setVector(QPointF(0, 12));
             tip.updateAngleAndLength();
             tip.dynamics = true;
             f.segments.push_back(tip);
         }},
        {"another figure under the id", [](Figure& f) { f.segments.erase(f.segments.begin()); }},
        {"recoloured", [](Figure& f) { f.segments[1].setColor(Qt::red); }},
    };
    for (const auto& [name, edit] : edits) {
        // Each case starts from an emptied cache and a full play, so it cannot be compared with
        // what an earlier case resolved.
        dynamics.clearCache();
        play();
        ASSERT_TRUE(cache().poses.contains(40)) << name;
        Frame resolved = shown;
        Figure& figure = resolved.figures.front();
        // Puts the tail back to its keyed vector, as a figure looks before its swing is applied.
        // This has to come before the edit, because one edit erases the root and leaves no segment
        // at index 1.
        figure.segments[1].setVector(QPointF(0, 30));
        figure.segments[1].updateAngleAndLength();
        edit(figure);
        // Copied after the edit, so both figures start out equal. One then goes through
        // resolveFrame, which may use the kept pose, the other straight through the state cached
        // for frame 40.
        Frame fresh = resolved;
        ASSERT_TRUE(dynamics.resolveFrame(*hub, resolved, 40, 0, 24)) << name;
        applyDynamicsState(fresh, cache().frames.at(40));
        expectSameSwing(resolved.figures.front(), fresh.figures.front(), name);
        // Compares whole segments, so a kept pose that brought back the old colour or thickness
        // would fail here.
        EXPECT_TRUE(resolved.figures.front().segments == fresh.figures.front().segments)
            << name << ": the rest of each segment is the caller's";
    }
}

TEST_F(SegmentDynamicsTimeline, TheLivePreviewStepsAtMostEightTimesATick) {
    PhysicsService& physics = hub->physics();
    hub->playback().playhead = 10;
    ASSERT_TRUE(physics.setLiveDynamics(true));
    // The warm-up runs inside setLiveDynamics: 2 seconds * 24 steps = 48, before the first tick.
    EXPECT_EQ(physics.liveDynamicsTickCount, 48) << "two seconds of warm-up";
    ASSERT_TRUE(physics.segmentDynamics.liveState.contains(0));

    // A one-second stall: eight steps, the rest of the backlog dropped.
    physics.liveDynamicsClock.start();
    // One second of backlog is 24 steps. Eight of them run, taking the count from 48 to 56, and
    // the other 16 are discarded rather than carried to the next tick, so a stall cannot build up
    // work.
    physics.liveDynamicsAccumulator = 1.0;
    physics.tickLiveDynamics(false);
    EXPECT_EQ(physics.liveDynamicsTickCount, 56);
    EXPECT_DOUBLE_EQ(physics.liveDynamicsAccumulator, 0.0);

    const std::size_t keys = hub->layers.front().frames.size();
    physics.stopLiveDynamics();
    EXPECT_FALSE(physics.liveDynamicsOn);
    EXPECT_TRUE(physics.segmentDynamics.liveState.empty());
    EXPECT_EQ(hub->layers.front().frames.size(), keys) << "the preview keys nothing";
}

} // namespace

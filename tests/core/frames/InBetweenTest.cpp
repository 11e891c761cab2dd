/*
 * Checks the frames the frame service builds between the keys of a layer, through a live hub. The
 * fixture writes the keys straight into the front layer and then sends the scene's change notice,
 * because a read may be answered from the frame cache instead of the keys. Most checks read one
 * frame back and compare the figure's x, which runs evenly from 0 to 100 under a linear tween.
 * Other tests set service flags, cache entries or physics state by hand to put the services into
 * the middle of a drag or a simulation step.
 */
#include "../HubTestSupport.h"
#include "WaveStroke.h"

#include "core/SceneNotices.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/frames/FrameService.h"
#include "core/frames/Interpolation.h"
#include "core/frames/PlaybackService.h"
#include "physics/PhysicsService.h"

#include <cmath>
#include <numbers>

namespace {

// One layer; figure 1 (one root segment) at x = 0 on key 0 and x = 100 on
// the other keys given.
class InBetweenTest : public HubTest {
protected:
    // The figure keeps id 1 in each key, since a blend matches the figures of its two keys by id.
    Frame keyWithFigureAt(double x, int tweenType = Linear) {
        Figure figure = makeFigure(1, {{1, -1}});
        figure.location = QPointF(x, 0.0);
        return makeFrame({figure}, tweenType);
    }

    // Replaces the whole layer, so a test can call it again for a new setup. With keys 0, 10 and
    // 20 the figure moves only in the first tween and stands at 100 in the second.
    void setTween(std::initializer_list<int> keys, int tweenType = Linear) {
        Layer& layer = hub->layers.front();
        layer.frames.clear();
        for (const int key : keys)
            layer.frames[key] = keyWithFigureAt(key == 0 ? 0.0 : 100.0, tweenType);
        // The keys were changed behind the service's back; without the notice, the next read could
        // get a frame cached for the earlier keys.
        tellSceneFramesChanged();
    }

    // An empty frame gives NaN, which equals no number: a missing figure fails the comparison
    // instead of reading the front of an empty vector.
    double xAt(int frame, bool baking = false) {
        const Frame shown = hub->frames().getFrameAt(frame, 0, baking);
        return shown.figures.empty() ? std::nan("") : shown.figures.front().location.x();
    }

    // The offset the wiggle is expected to add at progress w. It is not zero at the ends: w = 0
    // still gives 4 sin 0.8, about 2.87. At w = 0.5 the second sine has made two whole turns and
    // vanishes, which leaves about 3.54 from the first.
    static double wiggleDx(double w) {
        const double phi = w * 2.0 * std::numbers::pi * 4.0;
        return 4.0 * std::sin(2.1 * phi + 0.8) + 10.0 * std::sin(phi);
    }
};

} // namespace

TEST_F(InBetweenTest, FramesBetweenKeysTween) {
    setTween({0, 10});
    EXPECT_DOUBLE_EQ(xAt(0), 0.0);
    EXPECT_DOUBLE_EQ(xAt(5), 50.0);
    EXPECT_DOUBLE_EQ(xAt(10), 100.0);
    // The layer ends with its last key: frame 10 is shown, frame 11 is empty. A negative frame and
    // a layer index on either side of the range give an empty frame as well.
    EXPECT_TRUE(hub->frames().getFrameAt(11, 0, false).figures.empty());
    EXPECT_TRUE(hub->frames().getFrameAt(-1, 0, false).figures.empty());
    EXPECT_TRUE(hub->frames().getFrameAt(5, -1, false).figures.empty());
    EXPECT_TRUE(hub->frames().getFrameAt(5, 1, false).figures.empty());

    hub->layers.front().frames[0].tweenStepAmount = 3;
    tellSceneFramesChanged();
    // Offsets from the key fall back to a multiple of the step of 3: 1 and 2 to 0, 5 to 3, while 6
    // stays. Frame 5 therefore shows the x of frame 3, which is 30.
    for (const auto& [frame, x] : {std::pair{1, 0.0}, {2, 0.0}, {3, 30.0}, {5, 30.0}, {6, 60.0}})
        EXPECT_DOUBLE_EQ(xAt(frame), x) << "frame " << frame;
}

TEST_F(InBetweenTest, ClipOnlyKeysNeitherEndNorJoinATween) {
    // Key 5 also has its figure at x = 100, so frame 6 would show 100 if the clip-only key took
    // part. Skipped, it leaves one tween from 0 to 8, and frame 6 lies at 75.
    setTween({0, 5, 8});
    hub->layers.front().frames[5].clipOnlyChange = true;
    hub->layers.front().frames[5].clipChanges.push_back(ClipChange());
    const Frame shown = hub->frames().getFrameAt(6, 0, false);
    ASSERT_EQ(shown.figures.size(), 1u);
    EXPECT_DOUBLE_EQ(shown.figures.front().location.x(), 100.0 * 6.0 / 8.0);
    EXPECT_TRUE(shown.clipChanges.empty());

    // Only a clip-only key follows: the key is held.
    setTween({0, 4});
    hub->layers.front().frames[4].clipOnlyChange = true;
    tellSceneFramesChanged();
    // A tween toward key 4 would give 75 here.
    EXPECT_DOUBLE_EQ(xAt(3), 0.0);
}

TEST_F(InBetweenTest, WiggleAddsItsMotionOnTheLinearProgress) {
    setTween({0, 10}, Wiggle);
    // The wiggle comes on top of the tween: the plain position 50 plus about 3.54.
    EXPECT_NEAR(xAt(5), 50.0 + wiggleDx(0.5), 1e-9);
    EXPECT_TRUE(hub->frames().inBetweenCache.empty() ||
                !hub->frames().inBetweenCache.contains({5, 0}))
        << "wiggle frames are never cached";

    // With nothing to tween toward, the figure is held at x = 0 but still wiggles. The clip-only
    // key still sets the length: frame 3 of 4 is progress 0.75, and frame 4, the clip-only key
    // itself, shows the wiggle at 1.
    setTween({0, 4}, Wiggle);
    hub->layers.front().frames[4].clipOnlyChange = true;
    tellSceneFramesChanged();
    EXPECT_NEAR(xAt(3), wiggleDx(0.75), 1e-9);
    EXPECT_NEAR(xAt(4), wiggleDx(1.0), 1e-9);
}

TEST_F(InBetweenTest, BakingAndDragsBypassTheCache) {
    setTween({0, 10});
    // The tween runs from 0 to 100 and cannot reach -7, so this x shows whether a read was
    // answered from the cache or built from the keys.
    Frame stale = keyWithFigureAt(-7.0);
    hub->frames().storeInBetween(5, 0, stale);
    EXPECT_DOUBLE_EQ(xAt(5), -7.0) << "a cached frame is served";
    EXPECT_DOUBLE_EQ(xAt(5, true), 50.0) << "baking never reads the cache";
    // The baking read replaced the planted frame, so a later plain read would get 50 too.
    EXPECT_DOUBLE_EQ(hub->frames().inBetweenCache.at({5, 0}).figures.front().location.x(), 50.0)
        << "but stores what it builds";

    tellSceneFramesChanged();
    // The stale frame is planted again after the drop, so the 50 read during the drag can only
    // have been built from the keys.
    hub->frames().storeInBetween(5, 0, stale);
    hub->canvasInput().canvasDragActive = true;
    EXPECT_DOUBLE_EQ(xAt(5), 50.0);
    EXPECT_DOUBLE_EQ(xAt(6), 60.0);
    EXPECT_FALSE(hub->frames().inBetweenCache.contains({6, 0}))
        << "nothing is stored while dragging";
    // Prebuilding during a drag must store nothing either; frame 7 has not been read, so an entry
    // for it could come only from this call.
    hub->frames().prebuildInbetweens(0, 10);
    EXPECT_FALSE(hub->frames().inBetweenCache.contains({7, 0}));
}

TEST_F(InBetweenTest, CacheCostCountsDrawings) {
    Frame drawn = keyWithFigureAt(0.0);
    const Frame bare = drawn;
    DrawingStroke stroke;
    // Ten strokes of 50 cubics make the 500 cubics whose size the cost must at least cover. The
    // bare frame's cost is subtracted, so that the rest of the frame does not help to reach it.
    stroke.cubics.assign(50, ThickCubic());
    drawn.figures.front().segments.front().drawingStrokes.assign(10, stroke);
    hub->frames().storeInBetween(1, 0, bare);
    const std::int64_t bareCost = hub->frames().inBetweenCacheBytes;
    hub->frames().storeInBetween(2, 0, drawn);
    EXPECT_GE(hub->frames().inBetweenCacheBytes - bareCost, std::int64_t(500 * sizeof(ThickCubic)));

    // The counter is set by hand to leave 1024 bytes of room, far less than 500 cubics need. A
    // refused frame must leave the count as it was, or the budget would drift away from what the
    // cache holds.
    hub->frames().inBetweenCacheBytes = FrameService::inBetweenCacheBudget - 1024;
    hub->frames().storeInBetween(3, 0, drawn);
    EXPECT_FALSE(hub->frames().inBetweenCache.contains({3, 0})) << "over the budget: refused";
    EXPECT_EQ(hub->frames().inBetweenCacheBytes, FrameService::inBetweenCacheBudget - 1024);
}

TEST_F(InBetweenTest, DynamicsStepOnlyOutsideItsOwnReads) {
    setTween({0, 10});
    for (auto& [key, frame] : hub->layers.front().frames)
        frame.figures.front().segments.front().dynamics = true;
    // A reference, so each check below sees the simulation cache as the latest read left it.
    const auto& cache = hub->physics().segmentDynamics.frameCache;

    hub->frames().getFrameAt(5, 0, true);
    EXPECT_TRUE(cache.empty()) << "baking leaves dynamics out";

    // Set by hand, as it stands while a step is reading frames for itself. If such a read started
    // a step of its own, the step would call itself again.
    hub->frames().dynamicsStepRunning = true;
    hub->frames().getFrameAt(5, 0, false);
    EXPECT_TRUE(cache.empty()) << "a nested read skips the step";
    hub->frames().dynamicsStepRunning = false;

    hub->frames().getFrameAt(5, 0, false);
    ASSERT_TRUE(cache.contains(0));
    EXPECT_EQ(cache.at(0).lastFrame, 5);
    // The simulation at frame 5 builds on the frames before it, so one read fills frames 0 to 5,
    // which makes six.
    EXPECT_EQ(cache.at(0).frames.size(), 6u) << "every frame from 0 is simulated and kept";
    EXPECT_FALSE(hub->frames().dynamicsStepRunning);

    // The simulated frames 0 to 5 lie before key 10 but were blended toward it, so its edit makes
    // them stale. The layer's entry stays, and -1 marks that no frame is simulated.
    tellKeyContentChanged(0, 10);
    EXPECT_EQ(cache.at(0).lastFrame, -1)
        << "a changed key drops the simulation of the tween toward it";
}

TEST_F(InBetweenTest, BlendKeepsTheFiguresOfTheFirstKey) {
    Figure one = makeFigure(1, {{1, -1}});
    Figure two = makeFigure(2, {{1, -1}});
    Figure three = makeFigure(3, {{1, -1}});
    two.attachedFigure = 1;
    two.attachedSegment = 1;
    Frame a = makeFrame({one, two}, Linear);
    a.clipChanges.push_back(ClipChange());
    a.tweenStepAmount = 4;
    Figure twoLater = two;
    twoLater.attachedFigure = -1;
    twoLater.location = QPointF(40.0, 0.0);
    // Figure 1 is missing from the later key and figure 3 from the first, so each way of being
    // unmatched is covered.
    const Frame b = makeFrame({twoLater, three}, Linear);

    // Progress 0 still takes the attachment from the later key, though the location is the first
    // key's. Step amount and clip changes belong to a key and are not carried into the blend.
    const Frame blend = hub->frames().blendFrames(a, b, 0.0, 0, false);
    EXPECT_EQ(blend.figureIds(), (std::vector<int>{1, 2}));
    EXPECT_EQ(blend.tweenType, 0);
    EXPECT_EQ(blend.tweenStepAmount, 1);
    EXPECT_TRUE(blend.clipChanges.empty());
    EXPECT_EQ(blend.figures[1].attachedFigure, -1) << "detached in the later key";
    EXPECT_EQ(blend.figures[1].attachedSegment, 1);
    EXPECT_DOUBLE_EQ(hub->frames().blendFrames(a, b, 0.5, 0, false).figures[1].location.x(), 20.0);

    setTween({0, 10});
    // Neither 7 as the later key nor 3 as the layer exists; both give an empty frame.
    EXPECT_TRUE(hub->frames().blendKeys(0, 7, 0.5, 0, false).figures.empty());
    EXPECT_TRUE(hub->frames().blendKeys(0, 10, 0.5, 3, false).figures.empty());
}

// An in-between keeps strokes its key holds as they are, and the frame cache
// hands out what it holds: a stroke edited in any one of the key, the cached
// in-between and the copy shown stays there, however the three keep them.
TEST_F(InBetweenTest, AStrokeEditedInOneFrameShowsInNoOther) {
    // The first round has the same strokes in both keys and only moves the figure. The second
    // bends one stroke from 2 to 6, so a blended stroke sits beside one that is kept.
    for (const bool reshaped : {false, true}) {
        SCOPED_TRACE(reshaped ? "one stroke of two reshaped" : "the same drawing moved");
        Layer& layer = hub->layers.front();
        layer.frames.clear();
        for (const int key : {0, 10}) {
            Figure figure = makeFigure(1, {{1, -1}});
            figure.location = QPointF(key * 10.0, 0.0);
            Segment& segment = figure.segments.front();
            segment.dx = 10.0;
            segment.length = 10.0;
            segment.inkLocalSpace = true;
            segment.setInkRestBounds(QRectF(0, 0, 60, 60));
            segment.drawingStrokes.push_back(wave(0, 3, {}, 2.0, "kept"));
            const double bend = reshaped && key == 10 ? 6.0 : 2.0;
            segment.drawingStrokes.push_back(wave(1, 3, {}, bend, "bent"));
            layer.frames[key] = makeFrame({figure}, Linear);
        }
        tellSceneFramesChanged();

        // Returns the strokes by value: the results are snapshots that the later edits must not
        // reach.
        const auto strokesOf = [](const Frame& frame) {
            return frame.figures.front().segments.front().drawingStrokes;
        };
        // Moves a point of the first stroke, the one that both keys hold alike in either round and
        // that the in-between therefore keeps as drawn.
        const auto nudge = [](Frame& frame) {
            frame.figures.front().segments.front().drawingStrokes[0].cubics[0].p0 +=
                QPointF(100.0, 0.0);
        };
        Frame shown = hub->frames().getFrameAt(5, 0, false);
        ASSERT_TRUE(hub->frames().inBetweenCache.contains({5, 0}));
        // A reference into the cache. It holds only while the entry stays, so no change notice may
        // be sent before the last use below.
        Frame& cached = hub->frames().inBetweenCache.at({5, 0});
        Frame& key = layer.frames.at(0);
        const std::vector<DrawingStroke> inBetween = strokesOf(shown);
        ASSERT_EQ(strokesOf(cached), inBetween);
        EXPECT_EQ(inBetween.front(), strokesOf(key).front()) << "kept as drawn";

        // Edited without a notice on purpose: a notice would drop the cached frame that is to be
        // compared.
        nudge(key);
        EXPECT_EQ(strokesOf(cached), inBetween) << "the key's edit reached the cache";
        EXPECT_EQ(strokesOf(shown), inBetween) << "the key's edit reached the copy shown";
        const std::vector<DrawingStroke> editedKey = strokesOf(key);

        nudge(shown);
        EXPECT_EQ(strokesOf(cached), inBetween) << "the shown copy's edit reached the cache";
        EXPECT_EQ(strokesOf(key), editedKey);

        const std::vector<DrawingStroke> editedShown = strokesOf(shown);
        nudge(cached);
        EXPECT_EQ(strokesOf(shown), editedShown) << "the cache's edit reached the copy shown";
        EXPECT_EQ(strokesOf(key), editedKey);
        // A new read is served from the cache, so it shows the edit made there, not a fresh blend.
        EXPECT_EQ(strokesOf(hub->frames().getFrameAt(5, 0, false)), strokesOf(cached));
    }
}

TEST_F(InBetweenTest, FiguresAtAFrameAndClipLayers) {
    setTween({0, 10});
    EXPECT_TRUE(hub->frames().getFiguresAt(11, 0).empty());
    ASSERT_EQ(hub->frames().getFiguresAt(10, 0).size(), 1u);
    EXPECT_DOUBLE_EQ(hub->frames().getFiguresAt(4, 0).front().location.x(), 40.0);
    hub->layers.front().frames[0].figures.push_back(makeFigure(2));
    hub->layers.front().frames[0].figures.push_back(makeFigure(3));
    // Figures 2 and 3 exist in key 0 only. Frame 4 counts them because a blend keeps the figures
    // of its first key; past the end the count is again that of key 0, not the single figure of
    // key 10.
    EXPECT_EQ(hub->frames().getFigureCountAt(4, 0), 3);
    EXPECT_EQ(hub->frames().getFigureCountAt(40, 0), 3) << "after the end: key 0";

    // A clip's layer resolves the same way without touching the scene's cache.
    tellSceneFramesChanged();
    const Layer clipLayer = hub->layers.front();
    EXPECT_DOUBLE_EQ(hub->frames().resolveLayerFrame(clipLayer, 5).figures.front().location.x(),
                     50.0);
    EXPECT_TRUE(hub->frames().resolveLayerFrame(clipLayer, 11).figures.empty());
    EXPECT_TRUE(hub->frames().inBetweenCache.empty());
}

TEST_F(InBetweenTest, LiveDynamicsStepsOnceOnThePlayheadFrame) {
    setTween({0, 10});
    for (auto& [key, frame] : hub->layers.front().frames)
        frame.figures.front().segments.front().dynamics = true;
    // A live tip held straight below the figure's origin turns the segment down.
    const QPointF origin = hub->frames().getFrameAt(4, 0, true).figures.front().location;
    // The points lie 50 below the origin. Canvas y grows downward, so the segment must point at an
    // angle of plus half pi. The origin was read as baking, which leaves dynamics out.
    hub->physics().segmentDynamics.liveState[0][{1, 1}] = {
        origin + QPointF(0, 50), origin + QPointF(0, 50), origin + QPointF(0, 50)};
    hub->physics().liveDynamicsOn = true;
    // The playhead stands on the frame that is asked for, with live dynamics on and no scrubbing.
    hub->playback().playhead = 4;
    hub->playback().scrubbing = false;

    EXPECT_NEAR(hub->frames().getFiguresAt(4, 0).front().segments.front().angle,
                std::numbers::pi / 2, 1e-9);
    hub->frames().liveDynamicsStepRunning = true;
    EXPECT_NE(hub->frames().getFiguresAt(4, 0).front().segments.front().angle, std::numbers::pi / 2)
        << "a call from inside the step shows the frame unstepped";
    hub->frames().liveDynamicsStepRunning = false;
    hub->physics().liveDynamicsOn = false;
    hub->physics().segmentDynamics.clearLive();
}

// A right drag moves the figure of the key at the playhead step by step; each
// step drops only the frames built from that key, and undoing the drag shows
// the tween as it was, not as the cache last held it.
TEST_F(InBetweenTest, DragStepDropsTheFramesOfItsKeyAndUndoShowsThemFresh) {
    setTween({0, 10, 20});
    // Fills the cache first, so that the checks after the drag step can tell dropped frames from
    // frames that were not built yet.
    hub->frames().prebuildInbetweens(0, 20);
    ASSERT_DOUBLE_EQ(xAt(15), 100.0);
    hub->playback().playhead = 20;
    hub->playback().currentKey = 20;
    CanvasInputService& input = hub->canvasInput();
    // These fields stand in for the press that starts a gesture: which figure is dragged, and the
    // point from which the first move is measured.
    input.rightDragFigureId = 1;
    input.gestureLastPoint = QPointF(100.0, 0.0);

    input.canvasRightDrag(QPointF(140.0, 0.0), false);
    const auto& cache = hub->frames().inBetweenCache;
    for (int frame = 0; frame < 10; ++frame)
        EXPECT_TRUE(cache.contains({frame, 0})) << "frame " << frame << " does not show key 20";
    // The dropped stretch starts at key 10 itself and not at frame 11, while frame 9, the last one
    // of the earlier tween, stays.
    for (int frame = 10; frame <= 20; ++frame)
        EXPECT_FALSE(cache.contains({frame, 0})) << "frame " << frame << " shows key 20";
    // The move of 40 puts key 20 at x = 140, and frame 15 lies halfway from 100. The release adds
    // 20 more, so the key stands at 160 and frame 15 at 130.
    EXPECT_DOUBLE_EQ(xAt(15), 120.0);

    input.canvasRightRelease(QPointF(160.0, 0.0));
    EXPECT_DOUBLE_EQ(xAt(15), 130.0);
    // One undo takes back the drag step and the release together, and the in-betweens are read
    // again from the restored key.
    undo->undoIt();
    EXPECT_DOUBLE_EQ(xAt(20), 100.0);
    EXPECT_DOUBLE_EQ(xAt(15), 100.0);
    EXPECT_DOUBLE_EQ(xAt(5), 50.0);
}

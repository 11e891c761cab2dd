/*
 * Drives the key edit service's tweening commands on a scene with one moving figure and checks
 * which keys result, where the figure lands on them and what undo holds. The poses are pairs of
 * key and x, so a blend shows as a single coordinate that can be worked out by hand. Dialogs are
 * replaced by runners held in the hub, so an answer has to be installed before the command that
 * asks for it, and it stays in force until the next one is set. Commands work on the current frame
 * or selection, which each test sets up first.
 */
#include "FrameEditSupport.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"

namespace {

class TweenCommands : public FrameEditTest {
protected:
    // The answer is captured by value because the runner is called after this helper has returned.
    void answerInsert(int count, int type = Linear) {
        FrameDialogRunners runners = failing();
        runners.insertTweenedFrames = [count, type] {
            return std::optional<InsertTweenedFramesChoice>(InsertTweenedFramesChoice{count, type});
        };
        hub->keys().setFrameDialogRunners(runners);
    }

    // fromKey is an ordinal counted from 1, not a frame number: with keys 0, 2, 10 and 12, the
    // answer 1 means key 0.
    void answerTweenFrom(int fromKey, bool includeTweened, int type = Linear) {
        FrameDialogRunners runners = failing();
        // The answers are copied into the runner, while `this` lets it note the largest source the
        // command offered, for the test to check afterwards.
        runners.tweenFromFrame = [=, this](int maxSource) {
            lastMaxSource = maxSource;
            return std::optional<TweenFromFrameChoice>(
                TweenFromFrameChoice{fromKey, type, includeTweened});
        };
        hub->keys().setFrameDialogRunners(runners);
    }

    // The base set for each answer: messages are collected, and an unexpected custom tween dialog
    // fails the test and then acts as cancelled. A test that expects that dialog has to replace
    // customTween.
    FrameDialogRunners failing() {
        FrameDialogRunners runners;
        runners.message = [this](const QString& text) { messages.append(text); };
        runners.customTween = []() -> std::optional<double> {
            ADD_FAILURE() << "unexpected custom tween dialog";
            return std::nullopt;
        };
        return runners;
    }

    // Stays at -1 until a tween-from dialog has been asked for.
    int lastMaxSource = -1;
};

// Records what is rendered, reading the frames as the real render does.
class ReadingRender : public FakeRender {
public:
    using FakeRender::FakeRender;
    // The pose is read before the base class renders, so shownX tells where the figure stood at
    // the moment of the call. A later render overwrites it.
    QImage renderExportFrame(int frame, bool absolute, bool transparent, bool camera) override {
        shownX =
            Director::instance()->frames().getFrameAt(frame, 0, false).figures.front().location.x();
        return FakeRender::renderExportFrame(frame, absolute, transparent, camera);
    }
    double shownX = -1.0;
};

} // namespace

// Blend i of n lies at i / (n + 2) of the way to the next key, however far off that key is: one
// blend gives 1/3 of 120 = 40, two give 1/4 and 2/4, which are 30 and 60.
TEST_F(TweenCommands, InsertTweenedFramesOnAKeyBlendsTowardTheNextKey) {
    setPoses({{0, 0.0}, {10, 120.0}});
    goTo(0);
    answerInsert(1);
    hub->keys().insertTweenedFrames();
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 1, 10}));
    EXPECT_NEAR(xAtKey(1), 40.0, 1e-9) << "1/3 of the way";
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    // Brings back keys 0 and 10 alone, so that the second insertion starts from the same scene as
    // the first.
    undo->undoIt();

    answerInsert(2);
    goTo(0);
    hub->keys().insertTweenedFrames();
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 1, 2, 10}));
    EXPECT_NEAR(xAtKey(1), 30.0, 1e-9);
    EXPECT_NEAR(xAtKey(2), 60.0, 1e-9);
    EXPECT_EQ(layer().frames.at(1).tweenType, Linear);
}

TEST_F(TweenCommands, BlendsLandingOnAKeyPushItOn) {
    setPoses({{0, 0.0}, {2, 100.0}, {5, 200.0}});
    goTo(0);
    answerInsert(3);
    hub->keys().insertTweenedFrames();
    // Blends take frames 1, 2 and 3, so the key at 2 moves to the first free frame, 4. The key at
    // 5 moves by the same 2 frames to 7, which keeps the distance between them.
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 1, 2, 3, 4, 7}));
    EXPECT_NEAR(xAtKey(2), 40.0, 1e-9) << "2/5 of the way";
    EXPECT_DOUBLE_EQ(xAtKey(4), 100.0) << "the old key 2, never replaced";

    setPoses({{0, 0.0}, {1, 100.0}});
    goTo(0);
    // With no room between keys 0 and 1 the blend takes frame 1 and the old key there moves to 2.
    hub->keys().addTweenedFrame50();
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 1, 2}));
    EXPECT_DOUBLE_EQ(xAtKey(1), 50.0);
    EXPECT_DOUBLE_EQ(xAtKey(2), 100.0);
}

TEST_F(TweenCommands, OnAnInBetweenTheShownFramesStopBeforeTheNextKey) {
    setPoses({{0, 0.0}, {10, 100.0}});
    goTo(4);
    answerInsert(3);
    hub->keys().insertTweenedFrames();
    // The count includes the shown frame itself: three from frame 4 are 4, 5 and 6. Each keeps the
    // pose it already showed, so frame 5 stays at 50 and the motion does not change.
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 4, 5, 6, 10}));
    EXPECT_DOUBLE_EQ(xAtKey(5), 50.0);

    setPoses({{0, 0.0}, {10, 100.0}});
    goTo(8);
    answerInsert(5);
    hub->keys().insertTweenedFrames();
    // Five frames from 8 would run to 12, but key 10 ends the tween, so just 8 and 9 become keys.
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 8, 9, 10})) << "no empty keys past the end";
    EXPECT_DOUBLE_EQ(xAtKey(10), 100.0);
}

TEST_F(TweenCommands, AddTweenedFrameNeedsATweenWithAnEnd) {
    setPoses({{0, 0.0}, {10, 100.0}});
    // Nothing follows the last key, so there is no pose to blend toward; both commands leave the
    // keys and the undo list alone, and no dialog opens.
    goTo(10);
    hub->keys().addTweenedFrame50();
    hub->keys().addCustomTweenedFrame();
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 10}));
    EXPECT_TRUE(undo->undoEntries().empty());

    FrameDialogRunners runners = failing();
    runners.customTween = [] { return std::optional<double>(0.25); };
    hub->keys().setFrameDialogRunners(runners);
    goTo(0);
    hub->keys().addCustomTweenedFrame();
    EXPECT_DOUBLE_EQ(xAtKey(1), 25.0);
    goTo(6);
    hub->keys().addCustomTweenedFrame();
    // Key 1 from the step before now starts this tween, so the blend is 25 + 0.25 * (100 - 25) =
    // 43.75. Going by the position of frame 6 would give about 66.7 instead.
    EXPECT_DOUBLE_EQ(xAtKey(6), 43.75) << "the slider alone sets the blend of keys 1 and 10";
}

TEST_F(TweenCommands, ExplodeTurnsInBetweensIntoKeys) {
    setPoses({{0, 0.0}, {3, 30.0}, {6, 60.0}});
    // The two spans get different tween types, so that the new keys show which key they took
    // theirs from: 1 and 2 follow key 0, 4 and 5 follow key 3.
    layer().frames.at(3).tweenType = EaseIn;
    hub->selection().selectedFrames = {0, 3};
    hub->keys().explodeSelectedTweens();
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(layer().frames.at(2).tweenType, Linear);
    EXPECT_EQ(layer().frames.at(4).tweenType, EaseIn);
    EXPECT_DOUBLE_EQ(xAtKey(1), 10.0);
    undo->undoIt();
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 3, 6}));

    // Across a clip-only key: only the frames before it belong to key 0.
    setPoses({{0, 0.0}, {10, 100.0}});
    // A clip-only key carries clip changes but no pose. It ends the run exploded from key 0, so 1
    // to 4 become keys while 6 to 9 stay in-betweens.
    Frame clipOnly;
    clipOnly.clipOnlyChange = true;
    clipOnly.clipChanges.push_back(ClipChange());
    layer().frames[5] = clipOnly;
    hub->keys().explodeKeys({0}, 0);
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 1, 2, 3, 4, 5, 10}));
    EXPECT_TRUE(layer().frames.at(5).clipOnlyChange);
}

TEST_F(TweenCommands, InsertKeyFromTweenIsOneUndoStep) {
    setPoses({{0, 0.0}, {10, 100.0}}, EaseOut);
    // Frame 12 lies past the last key, so there is no tween to take a key from. The single undo
    // entry counted below also shows that this call recorded nothing.
    hub->keys().insertKeyFromTween(12);
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 10}));
    hub->keys().insertKeyFromTween(5);
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 5, 10}));
    EXPECT_EQ(layer().frames.at(5).tweenType, EaseOut);
    EXPECT_EQ(hub->playback().currentKey, 5);
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 10}));
}

TEST_F(TweenCommands, InsertKeyFromTweenTakesTheClipChangesOfAClipOnlyKey) {
    setPoses({{0, 0.0}, {10, 100.0}});
    // Both poses put the segment in the same group, so the in-between has a group frame that the
    // clip change can set.
    layer().frames.at(0).figures.front().segments.front().segGroupId = 4;
    layer().frames.at(10).figures.front().segments.front().segGroupId = 4;
    Frame clipOnly;
    clipOnly.clipOnlyChange = true;
    ClipChange change;
    change.figureId = 1;
    change.segmentId = 1;
    change.groupFrame = 3;
    clipOnly.clipChanges.push_back(change);
    layer().frames[5] = clipOnly;
    hub->keys().insertKeyFromTween(5);
    const Frame& made = layer().frames.at(5);
    // The clip-only key becomes a full key: its change is applied to the segment of the new pose,
    // and its own list is emptied so that the change is not held twice.
    EXPECT_FALSE(made.clipOnlyChange);
    EXPECT_TRUE(made.clipChanges.empty());
    EXPECT_EQ(made.figures.front().segments.front().segGroupFrame, 3);
}

TEST_F(TweenCommands, TweenPreviewLeavesTheSceneAndNoShiftedInBetweens) {
    ReadingRender render(log);
    hub->exports().installRender(&render);
    setPoses({{0, 0.0}, {10, 100.0}});
    // The marker and the camera key both lie after the frame where the blend is put, so a shift
    // left behind by the preview would show in the description of the scene.
    hub->markers[4] = Qt::red;
    hub->propKeyframes.cameraKeyAt(6);
    goTo(0);
    const std::string before = describeScene(*hub);
    const QImage image = hub->keys().renderTweenPreview(0.5);
    EXPECT_FALSE(image.isNull());
    EXPECT_DOUBLE_EQ(render.shownX, 50.0) << "the blend rendered at key + 1";
    hub->keys().renderTweenPreview(0.2);
    EXPECT_EQ(describeScene(*hub), before);
    EXPECT_TRUE(hub->frames().inBetweenCache.empty());
    // Frame 1 reads 10 again, its own place between the keys. An in-between cached during the last
    // preview would give 20.
    EXPECT_DOUBLE_EQ(hub->frames().getFrameAt(1, 0, false).figures.front().location.x(), 10.0);
}

// ---- Tweening from a frame -----------------------------------------------------------

TEST_F(TweenCommands, TweenFromFrameSpacesByCountOrByDistance) {
    // The middle poses start at 999, far from any blend, so a key that was not touched is easy to
    // tell.
    setPoses({{0, 0.0}, {2, 999.0}, {10, 999.0}, {12, 120.0}});
    hub->playback().currentKey = 12;
    hub->selection().selectedFigureIds = {1};
    answerTweenFrom(1, false);
    hub->keys().tweenFromFrame();
    EXPECT_EQ(lastMaxSource, 3);
    // Without the in-betweens the keys are spaced evenly by their count: 2 and 10 are the first
    // and second of three steps, so 120 gives 40 and 80.
    EXPECT_NEAR(xAtKey(2), 40.0, 1e-9);
    EXPECT_NEAR(xAtKey(10), 80.0, 1e-9);
    undo->undoIt();
    EXPECT_DOUBLE_EQ(xAtKey(2), 999.0) << "one undo step";

    hub->playback().currentKey = 12;
    hub->selection().selectedFigureIds = {1};
    answerTweenFrom(1, true);
    hub->keys().tweenPositionFromFrame();
    // With the in-betweens counted, the distance in frames decides: 2/12 and 10/12 of 120 are 20
    // and 100.
    EXPECT_NEAR(xAtKey(2), 20.0, 1e-9);
    EXPECT_NEAR(xAtKey(10), 100.0, 1e-9);
}

TEST_F(TweenCommands, TweenFromFrameRefusesSourcesThatAreNotBefore) {
    setPoses({{0, 0.0}, {4, 999.0}, {8, 80.0}});
    hub->playback().currentKey = 8;
    hub->selection().selectedFigureIds = {1};
    // Zero and -3 name no key, 3 is the current key itself, and 2 is the key right before it,
    // which leaves nothing in between to tween.
    for (const int source : {0, -3, 3, 2}) {
        answerTweenFrom(source, false);
        hub->keys().tweenFromFrame();
        EXPECT_DOUBLE_EQ(xAtKey(4), 999.0) << "source " << source;
    }
    EXPECT_TRUE(undo->undoEntries().empty());
}

TEST_F(TweenCommands, AFigureMissingBetweenIsAddedOnlyByTheWholeTween) {
    setPoses({{0, 0.0}, {4, 999.0}, {8, 80.0}});
    layer().frames.at(4).figures.clear();
    hub->playback().currentKey = 8;
    hub->selection().selectedFigureIds = {1};
    answerTweenFrom(1, false);
    // The position tween moves figures that are there, so an empty key stays empty; the whole
    // tween below puts the figure in, halfway between 0 and 80.
    hub->keys().tweenPositionFromFrame();
    EXPECT_TRUE(layer().frames.at(4).figures.empty());
    hub->keys().tweenFromFrame();
    EXPECT_NEAR(xAtKey(4), 40.0, 1e-9);
}

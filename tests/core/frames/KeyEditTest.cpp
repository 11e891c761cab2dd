/*
 * Checks the commands that edit keys: changing tween length, type and step, adding, duplicating
 * and deleting keys, and pasting frames. The tests lay out keys directly, choose the current key,
 * playhead, clicked frame or selection, run a command and compare the resulting key frames and
 * figure positions. Several commands choose their target differently in the advanced timeline, so
 * tests that depend on it switch it on first. Undo is checked along the way, because a command
 * that moves many keys has to come back in one step.
 */
#include "FrameEditSupport.h"

#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "stopmotion/StopMotionSession.h"

namespace {

using KeyEdit = FrameEditTest;

// A tween length change on keys {0, 10, 20}: the selection, the current key, the new number of
// in-betweens, and the key frames expected afterwards.
struct SpanCase {
    const char* name;
    std::vector<int> selection;
    int current;
    int span;
    std::vector<int> keys;
};

class TweenSpan : public FrameEditTest, public ::testing::WithParamInterface<SpanCase> {};

} // namespace

// Keys {0, 10, 20}: a span change moves the later keys, one undo step each.
TEST_P(TweenSpan, MovesLaterKeysInOneUndoStep) {
    const SpanCase c = GetParam();
    setKeys(layer(), {0, 10, 20});
    hub->selection().selectedFrames = c.selection;
    hub->playback().currentKey = c.current;
    // Counting from here makes the check about the entries this command adds, whatever the fixture
    // set up before.
    const std::size_t before = undo->undoEntries().size();
    hub->keys().tweenFramesChanged(c.span);
    EXPECT_EQ(keysOf(layer()), c.keys) << c.name;
    ASSERT_EQ(undo->undoEntries().size(), before + 1);
    undo->undoIt();
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 10, 20}));
}

// The span counts the frames between two keys, so the next key lands at key + span + 1. Span 4 on
// key 0 puts the next key on 5 instead of 10, and key 20 follows by the same -5 to 15. With {0,
// 10} and span 3, key 10 goes first and moves 20 to 14; then key 0 moves 10 to 4 and 14 to 8. A
// span of -5 counts as 0, which makes the keys adjacent: 0 and 1.
INSTANTIATE_TEST_SUITE_P(
    Table, TweenSpan,
    ::testing::Values(SpanCase{"shorter", {0}, 0, 4, {0, 5, 15}},
                      SpanCase{"longer", {0}, 0, 14, {0, 15, 25}},
                      SpanCase{"selection, last key first", {0, 10}, 0, 3, {0, 4, 8}},
                      SpanCase{"negative is 0", {0}, 0, -5, {0, 1, 11}}));

TEST_F(KeyEdit, SpanOfTheLastKeyChangesNothing) {
    setKeys(layer(), {0, 10, 20});
    // Key 0 is selected too and does have a following key, but with the last key as the current
    // one the whole command does nothing and records nothing.
    hub->selection().selectedFrames = {0, 20};
    hub->playback().currentKey = 20;
    hub->keys().tweenFramesChanged(5);
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 10, 20}));
    EXPECT_TRUE(undo->undoEntries().empty());
}

TEST_F(KeyEdit, TweenTypeAndStepGoToTheCurrentOrSelectedKeys) {
    setKeys(layer(), {0, 10, 20});
    hub->playback().currentKey = 10;
    hub->selection().selectedFrames = {0};
    // A single selected key doesn't count as a multiple selection, so the type goes to current key
    // 10 although key 0 is the one selected.
    hub->keys().setTweenType(5);
    EXPECT_EQ(layer().frames.at(10).tweenType, 5) << "one selected key: the current key";
    EXPECT_EQ(layer().frames.at(0).tweenType, 0);
    hub->selection().selectedFrames = {};
    hub->keys().setTweenType(7);
    EXPECT_EQ(undo->undoEntries().size(), 2u) << "an empty selection still records a step";
    hub->selection().selectedFrames = {0, 20};
    // Step amounts are clamped to 1 to 10: 0 becomes 1 and 25 becomes 10. With two keys selected
    // the current key is not included, so key 10 keeps its 1.
    hub->keys().setTweenStepAmount(0);
    EXPECT_EQ(layer().frames.at(0).tweenStepAmount, 1);
    hub->keys().setTweenStepAmount(25);
    EXPECT_EQ(layer().frames.at(20).tweenStepAmount, 10);
    EXPECT_EQ(layer().frames.at(10).tweenStepAmount, 1);
}

TEST_F(KeyEdit, StepDragIsOneUndoStepOfItsOwnLayer) {
    setKeys(layer(), {0, 10});
    hub->selection().selectedFrames = {0};
    hub->playback().currentKey = 0;
    // Passing true means the drag is still going on: values are applied at once but no entry is
    // made. The final call with false records one entry that leads back to the value before the
    // first drag call, so undo gives 1 and not 6.
    for (int step = 2; step <= 6; ++step)
        hub->keys().setTweenStepAmount(step, true);
    EXPECT_TRUE(undo->undoEntries().empty());
    hub->keys().setTweenStepAmount(7, false);
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    EXPECT_EQ(layer().frames.at(0).tweenStepAmount, 1);

    // A drag that never ended does not lend its state to another layer...
    hub->keys().setTweenStepAmount(3, true);
    // The second layer starts at 4 so that its own earlier value can be told from the 1 and 3 seen
    // on the first layer. If the state of the open drag were reused, undo would write the wrong
    // value or touch the wrong layer.
    Layer second;
    second.frames[0].tweenStepAmount = 4;
    hub->layers.push_back(second);
    hub->currentLayer = 1;
    hub->keys().setTweenStepAmount(5, false);
    undo->undoIt();
    EXPECT_EQ(hub->layers[1].frames.at(0).tweenStepAmount, 4);
    EXPECT_EQ(hub->layers[0].frames.at(0).tweenStepAmount, 3)
        << "the abandoned drag's layer is not rewound";

    // ...nor to a new scene.
    hub->keys().setTweenStepAmount(3, true);
    // A scene reset in the middle of a drag must also drop the remembered start value. The next
    // finished change then undoes to the new scene's 1.
    hub->resetScene(1920, 1080);
    hub->selection().selectedFrames = {0};
    hub->keys().setTweenStepAmount(2, false);
    undo->undoIt();
    EXPECT_EQ(layer().frames.at(0).tweenStepAmount, 1);
}

TEST_F(KeyEdit, AddFrameOnAdjacentKeysPushesTheLaterKeysAndSceneKeys) {
    useAdvancedTimeline();
    setPoses({{0, 0.0}, {1, 10.0}, {2, 20.0}});
    hub->propKeyframes.cameraKeyAt(2);
    hub->markers[2] = Qt::red;
    goTo(1);
    // There is no free frame between keys 1 and 2, so the copy of key 1 takes frame 2 and the old
    // key 2 moves to 3. The camera key and marker on frame 2 move with it, otherwise they would
    // end up on the inserted key.
    hub->keys().newFrame(false, false);
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_DOUBLE_EQ(xAtKey(2), 10.0) << "a copy of key 1";
    EXPECT_DOUBLE_EQ(xAtKey(3), 20.0);
    EXPECT_TRUE(hub->propKeyframes.hasCameraKey(3));
    EXPECT_TRUE(hub->markers.contains(3));
    EXPECT_EQ(hub->playback().playhead, 2);
    EXPECT_EQ(hub->selection().selectedFrames, std::vector<int>{2});

    goTo(2);
    hub->keys().newFrame(false, true);
    EXPECT_TRUE(layer().frames.at(3).figures.empty()) << "Blank Frame gives no figures";
}

TEST_F(KeyEdit, AddFrameInsideATweenKeysTheShownPose) {
    useAdvancedTimeline();
    setPoses({{0, 0.0}, {10, 100.0}});
    goTo(4);
    hub->keys().newFrame(false, false);
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 4, 10}));
    // Linear between 0 at frame 0 and 100 at frame 10, so frame 4 is fixed at the 40 that was on
    // screen.
    EXPECT_DOUBLE_EQ(xAtKey(4), 40.0);
    undo->undoIt();
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 10}));

    goTo(4);
    // With the first argument true the figures come from key 0, which owns the tween, and not from
    // the interpolated pose.
    hub->keys().newFrame(true, false);
    EXPECT_DOUBLE_EQ(xAtKey(4), 0.0) << "Duplicate Frame copies the owning key";

    setPoses({{0, 0.0}, {10, 100.0}});
    goTo(0);
    // On a key that has in-betweens after it, the new key goes on the next frame, 1. Key 10 need
    // not move because that frame is free.
    hub->keys().newFrame(false, false);
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 1, 10})) << "the first in-between";
}

TEST_F(KeyEdit, AddFramePastTheEndExtendsInOneUndoStep) {
    useAdvancedTimeline();
    setPoses({{0, 0.0}, {10, 100.0}});
    // The clicked cell lies past the last key, and it wins over the playhead at 3: the new key
    // goes to 15 with the pose of last key 10.
    timeline.setClickedFrame(15);
    goTo(3);
    hub->keys().newFrame(false, false);
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 10, 15}));
    EXPECT_DOUBLE_EQ(xAtKey(15), 100.0);
    EXPECT_EQ(hub->playback().playhead, 15);
    undo->undoIt();
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 10}));
    EXPECT_TRUE(undo->undoEntries().empty()) << "the extension went with the key";
    // One redo has to bring back both the longer layer and its new key, leaving nothing further to
    // redo.
    undo->redo();
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 10, 15}));
    EXPECT_TRUE(undo->redoEntries().empty());
}

TEST_F(KeyEdit, ClassicCommands) {
    setPoses({{0, 0.0}, {5, 50.0}, {9, 90.0}});
    hub->playback().currentKey = 0;
    // The current key is 0, yet the new key goes one frame after the last key: 9 + 1 = 10.
    hub->keys().appendFrame(false);
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 5, 9, 10})) << "always after the last key";

    goTo(5);
    // The copy of key 5 takes the frame of the next key, 9, and pushes the later keys by one: 9 to
    // 10 and 10 to 11.
    hub->keys().duplicate();
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 5, 9, 10, 11}));
    EXPECT_DOUBLE_EQ(xAtKey(9), 50.0);
    EXPECT_EQ(hub->playback().currentKey, 9) << "the playhead is on the new key";
    EXPECT_EQ(hub->playback().playhead, 9);

    goTo(0);
    // A blank frame follows the same pattern: from key 0 it takes the next key's frame, 5, and
    // becomes the current key.
    hub->keys().blankFrame();
    EXPECT_TRUE(layer().frames.at(5).figures.empty());
    EXPECT_EQ(hub->playback().currentKey, 5);
}

TEST_F(KeyEdit, DeletingOneSomeAndAllKeys) {
    useAdvancedTimeline();
    // Sets up the selection and the selection mode before each deletion, since the command works
    // on both.
    const auto remove = [this](std::vector<int> keys) {
        hub->selection().selectedFrames = std::move(keys);
        hub->playback().setSelectionMode(1);
        hub->keys().deleteSelectedFrames();
    };
    setKeys(layer(), {0, 5, 9});
    remove({5});
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 9}));

    setKeys(layer(), {0, 3, 7, 10});
    remove({3, 7});
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 10}));
    undo->undoIt();
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 3, 7, 10})) << "one undo step";

    setPoses({{0, 0.0}, {4, 40.0}}, EaseIn);
    // A layer can't be left without a key at 0. Deleting the whole set leaves a blank key there
    // with tween type 0, so the EaseIn of the removed key doesn't survive.
    remove({0, 4});
    EXPECT_EQ(keysOf(layer()), std::vector<int>{0});
    EXPECT_TRUE(layer().frames.at(0).figures.empty());
    EXPECT_EQ(layer().frames.at(0).tweenType, 0);
    EXPECT_EQ(hub->playback().playhead, 0);
}

TEST_F(KeyEdit, DeletingAKeyPrunesClipOnlyKeysOfItsFigures) {
    useAdvancedTimeline();
    layer().frames.clear();
    layer().frames[0] = makeFrame({makeFigure(1, {{1, -1}})});
    layer().frames[4] = makeFrame({makeFigure(2, {{1, -1}})});
    // The clip-only key at 6 changes nothing but a clip of figure 2, and figure 2 lives on key 4.
    // Once key 4 is deleted the change has no figure left to apply to, so key 6 must go with it.
    Frame clipOnly;
    clipOnly.clipOnlyChange = true;
    ClipChange change;
    change.figureId = 2;
    change.segmentId = 1;
    change.groupFrame = 3;
    clipOnly.clipChanges.push_back(change);
    layer().frames[6] = clipOnly;
    layer().frames[9] = makeFrame({makeFigure(1, {{1, -1}})});
    hub->selection().selectedFrames = {4};
    hub->playback().setSelectionMode(1);
    hub->keys().deleteSelectedFrames();
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 9}));
}

TEST_F(KeyEdit, DeleteOutsideTheAdvancedTimelineIsSilent) {
    setKeys(layer(), {0, 5});
    hub->selection().selectedFrames = {5};
    hub->playback().setSelectionMode(1);
    // Outside the advanced timeline this command returns without effect. The figure service's
    // Delete below is the path that removes the selected key there.
    hub->keys().deleteSelectedFrames();
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 5}));
    hub->figures().deletePressed();
    EXPECT_EQ(keysOf(layer()), std::vector<int>{0}) << "the classic Delete removes the key";
}

// ---- Writing keys -------------------------------------------------------------------------

TEST_F(KeyEdit, WrittenKeysKeepTheirSpacingAndTakeThePresetRule) {
    setKeys(layer(), {0, 41, 42, 43, 44, 45, 46, 48, 60});
    // The later keys get BounceOut so that the checks on 40 and 47 can tell which earlier key a
    // pasted preset was taken from.
    for (auto& [key, frame] : layer().frames)
        frame.tweenType = key == 0 ? EaseOut : BounceOut;
    std::vector<Frame> frames(3, makeFrame({makeFigure(7, {{1, -1}})}, Hold));
    // Source frames {3, 10, 12} are 7 and 2 apart, so from destination 40 they land on 40, 47 and
    // 49. Nothing is pushed; the existing keys in between stay where they are. The Hold carried by
    // the pasted frames is dropped in favour of the preset of the key before: 40 takes EaseOut
    // from key 0, and 47 takes it from 40 rather than BounceOut from key 46.
    hub->keys().pasteFramesAtTotalFrame(frames, {3, 10, 12}, 40);
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 60}));
    EXPECT_TRUE(layer().frames.at(47).findFigure(7));
    EXPECT_FALSE(layer().frames.at(41).findFigure(7)) << "keys between stay";
    EXPECT_EQ(layer().frames.at(40).tweenType, EaseOut) << "the key before's preset";
    EXPECT_EQ(layer().frames.at(47).tweenType, EaseOut) << "then the key written before";
    EXPECT_EQ(hub->playback().playhead, 40);
    EXPECT_EQ(hub->playback().currentKey, 40);
    undo->undoIt();
    EXPECT_FALSE(layer().frames.contains(40));

    // Three frames but one source position, so the spacing is unknown and they go to 70, 71 and
    // 72.
    hub->keys().pasteFramesAtTotalFrame(frames, {5}, 70);
    EXPECT_EQ(keysOf(layer()).back(), 72) << "a count mismatch writes consecutive frames";
    EXPECT_EQ(layer().frames.at(70).tweenType, hub->defaultInterpolation())
        << "past the end: the default preset";

    hub->keys().pasteFramesAtTotalFrame({Frame()}, {}, -4);
    EXPECT_TRUE(layer().frames.at(0).figures.empty()) << "a negative destination is 0";
}

TEST_F(KeyEdit, WritingOntoAnEmptyLayerAddsAStartKey) {
    layer().frames.clear();
    hub->keys().pasteFramesAtTotalFrame({makeFrame({makeFigure(1, {{1, -1}})})}, {0}, 5);
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 5}));
    // Frames 1 to 4 lie between the added key at 0 and the written key at 5.
    EXPECT_EQ(hub->frames().getTweenFrameCount(0, 0), 4);
}

TEST_F(KeyEdit, InsertedKeysPushTheKeyAtTheDestination) {
    setPoses({{0, 0.0}, {5, 50.0}, {8, 80.0}});
    // The inserted keys take 5 and 7, a stretch of 3 frames, so the old keys at 5 and 8 move on by
    // 3 to 8 and 11.
    hub->keys().pasteInsertFramesAtTotalFrame({Frame(), Frame()}, {0, 2}, 5);
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 5, 7, 8, 11}));
    EXPECT_DOUBLE_EQ(xAtKey(8), 50.0);
    const std::size_t entries = undo->undoEntries().size();
    // Source frames must ascend, since the spacing is worked out from them. {6, 2} is refused
    // before any key moves or an entry is made.
    hub->keys().pasteInsertFramesAtTotalFrame({Frame(), Frame()}, {6, 2}, 5);
    EXPECT_EQ(undo->undoEntries().size(), entries) << "descending sources change nothing";
}

TEST_F(KeyEdit, AddBlankFramesInsertsInsideAndWritesAtTheEnd) {
    setPoses({{0, 0.0}, {10, 100.0}, {12, 120.0}});
    hub->playback().currentKey = 10;
    int asked = 0;
    FrameDialogRunners runners;
    // Answers in place of the dialog with a quantity of 3. It holds a reference to the local
    // counter, so it must not be called after this test has ended.
    runners.frameRange = [&asked](const FrameRangeRequest& request) {
        ++asked;
        EXPECT_EQ(request.firstLabel, QStringLiteral("Quantity:"));
        EXPECT_FALSE(request.secondShown);
        return std::optional<FrameRangeChoice>(FrameRangeChoice{3, 0, 0, false});
    };
    hub->keys().setFrameDialogRunners(runners);
    hub->keys().addBlankFrames();
    // Three blank keys take 10, 11 and 12, and the old keys 10 and 12 move on by 3 to 13 and 15.
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 10, 11, 12, 13, 15}));
    EXPECT_TRUE(layer().frames.at(10).figures.empty());
    EXPECT_DOUBLE_EQ(xAtKey(13), 100.0);
    useAdvancedTimeline();
    goTo(3);
    timeline.setClickedFrame(20);
    // Clicked frame 20 is past last key 15, so the blanks go to 20, 21 and 22 and there is nothing
    // to push.
    hub->keys().addBlankFrames();
    EXPECT_EQ(keysOf(layer()).back(), 22) << "past the end the keys are written over";
    EXPECT_TRUE(layer().frames.contains(15));
    EXPECT_EQ(asked, 2);
}

TEST_F(KeyEdit, PasteTargetInTheAdvancedTimeline) {
    useAdvancedTimeline();
    setKeys(layer(), {0, 19});
    goTo(3);
    timeline.setClickedFrame(30);
    // A clicked frame past the last key, 19, is the target itself. At 15 the click lies inside the
    // layer and the playhead's 3 is used instead; with true the answer is the key at 19.
    EXPECT_EQ(hub->keys().pasteTargetFrame(false), 30);
    timeline.setClickedFrame(15);
    EXPECT_EQ(hub->keys().pasteTargetFrame(false), 3);
    EXPECT_EQ(hub->keys().pasteTargetFrame(true), 19);
}

/*
 * Checks that moving, copying, retiming and nudging timeline keys lands them on the right frames
 * and that undo puts them back. The tests fill the layer directly, set the selection or playhead,
 * call the key drag service and then compare the key map, the selection and the number of undo
 * entries. Figure 1's x position records the frame a key started on, so one list of pairs shows
 * both where a key is now and where it came from. The end of the file covers clip-change keys and
 * the blending of layer effect stacks.
 */
#include "FrameEditSupport.h"

#include "core/LayerFxState.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyDragService.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/TimelineCellService.h"

namespace {

class KeyDrags : public FrameEditTest {
protected:
    // Keys at the frames, each holding figure 1 at x = its own frame, so
    // that a key's origin shows after the move.
    void setOrigins(std::initializer_list<int> keys) {
        layer().frames.clear();
        for (const int key : keys) {
            Figure figure = makeFigure(1, {{1, -1}});
            figure.location = QPointF(key, 0.0);
            layer().frames[key] = makeFrame({figure});
        }
    }
    // Each key with the frame it came from (-1 for a blank key).
    std::vector<std::pair<int, int>> origins() {
        std::vector<std::pair<int, int>> result;
        for (const auto& [key, frame] : layer().frames) {
            const Figure* figure = frame.findFigure(1);
            // The test keys sit at frame 0 or later, so -1 can't be mistaken for a real origin.
            result.emplace_back(key, figure ? int(figure->location.x()) : -1);
        }
        return result;
    }
};

// One drop on a fresh layer: the keys present, the selected frames, the frame the first selected
// key is dropped on, and whether to copy instead of move. The result pairs are (frame now, frame
// of origin), so a copied key shows up as two pairs with the same origin.
struct DragCase {
    const char* name;
    std::vector<int> keys;
    std::vector<int> selection;
    int drop;
    bool duplicate;
    std::vector<std::pair<int, int>> result;
    std::vector<int> selectedAfter;
};

class DropKeys : public KeyDrags, public ::testing::WithParamInterface<DragCase> {};

} // namespace

TEST_P(DropKeys, MovesOrCopiesAndUndoesInOneStep) {
    const DragCase c = GetParam();
    layer().frames.clear();
    // The same layout as setOrigins builds, written out because that helper takes an
    // initializer_list and a vector doesn't convert to one.
    for (const int key : c.keys) {
        Figure figure = makeFigure(1, {{1, -1}});
        figure.location = QPointF(key, 0.0);
        layer().frames[key] = makeFrame({figure});
    }
    const auto before = origins();
    hub->selection().selectedFrames = c.selection;
    if (c.duplicate)
        hub->keyDrags().duplicateSelectedKeys(c.drop);
    else
        hub->keyDrags().moveSelectedKeys(c.drop);
    EXPECT_EQ(origins(), c.result) << c.name;
    EXPECT_EQ(hub->selection().selectedFrames, c.selectedAfter) << c.name;
    // Pushing other keys aside and changing the selection must not add entries of their own, or
    // the single undo below would restore only part of the drag.
    ASSERT_EQ(undo->undoEntries().size(), 1u) << c.name;
    undo->undoIt();
    EXPECT_EQ(origins(), before) << c.name;
}

// Dropping 10 on 5 pushes 5 to 6, which in turn pushes 6 to 7. Spacing inside the selection is
// kept: with {5, 8} dropped on -4 the target becomes 0, so 5 lands on 0, 8 on 3, and the old key 0
// is pushed to 1. When key 0 itself moves away, a blank key takes its place, since the layer keeps
// a key at 0. Duplicating {5, 6} onto 6 writes copies at 6 and 7, leaves the original 5 alone and
// pushes the original 6 to 8.
INSTANTIATE_TEST_SUITE_P(
    Table, DropKeys,
    ::testing::Values(
        DragCase{"keys in the way are pushed along",
                 {0, 5, 6, 10},
                 {10},
                 5,
                 false,
                 {{0, 0}, {5, 10}, {6, 5}, {7, 6}},
                 {5}},
        DragCase{"first key moved right leaves a blank start",
                 {0, 5},
                 {0},
                 2,
                 false,
                 {{0, -1}, {2, 0}, {5, 5}},
                 {2}},
        DragCase{"a drop on itself still records", {0, 5}, {5}, 5, false, {{0, 0}, {5, 5}}, {5}},
        DragCase{"a negative drop is frame 0",
                 {0, 5, 8},
                 {5, 8},
                 -4,
                 false,
                 {{0, 5}, {1, 0}, {3, 8}},
                 {0, 3}},
        DragCase{
            "frames that are no keys are ignored", {0, 5}, {3, 5}, 7, false, {{0, 0}, {7, 5}}, {7}},
        DragCase{"duplicate pushes overlapped keys past the copies",
                 {0, 5, 6},
                 {5, 6},
                 6,
                 true,
                 {{0, 0}, {5, 5}, {6, 5}, {7, 6}, {8, 6}},
                 {6, 7}}));

TEST_F(KeyDrags, DuplicateOnItselfDoesNothing) {
    setOrigins({0, 5});
    hub->selection().selectedFrames = {5};
    // Unlike a move onto itself, which still records an entry, a copy dropped on its own source
    // records nothing.
    hub->keyDrags().duplicateSelectedKeys(5);
    EXPECT_TRUE(undo->undoEntries().empty());
}

TEST_F(KeyDrags, RippleRetimeMovesTheSceneAndUndoRestoresEverything) {
    setOrigins({0, 10, 20});
    hub->markers = {{4, Qt::red}, {12, Qt::blue}};
    hub->propKeyframes.cameraKeyAt(15);
    SoundKey sound;
    sound.soundFile = QStringLiteral("beat.wav");
    hub->soundClips.addClip(11, sound);
    hub->selection().selectedFrames = {10};
    hub->playback().playhead = 3;
    // Key 10 goes to 14, so whatever lies from the key onwards shifts by 4: key 20 to 24, the
    // marker at 12 to 16, the camera key at 15 to 19 and the sound clip at 11 to 15. The marker at
    // 4 is before the key and stays.
    hub->keyDrags().rippleRetimeKey(14);
    EXPECT_EQ(origins(), (std::vector<std::pair<int, int>>{{0, 0}, {14, 10}, {24, 20}}));
    EXPECT_EQ(hub->markers, (std::map<int, QColor>{{4, Qt::red}, {16, Qt::blue}}));
    EXPECT_TRUE(hub->propKeyframes.hasCameraKey(19));
    EXPECT_EQ(hub->soundClips.clips.front().startFrame, 15);
    EXPECT_EQ(hub->selection().selectedFrames, std::vector<int>{14});
    undo->undoIt();
    EXPECT_EQ(origins(), (std::vector<std::pair<int, int>>{{0, 0}, {10, 10}, {20, 20}}));
    EXPECT_EQ(hub->markers, (std::map<int, QColor>{{4, Qt::red}, {12, Qt::blue}}));
    EXPECT_TRUE(hub->propKeyframes.hasCameraKey(15));
    EXPECT_EQ(hub->soundClips.clips.front().startFrame, 11) << "sound clips go back too";
}

TEST_F(KeyDrags, RippleRetimeStopsRightAfterThePreviousKey) {
    setOrigins({0, 10, 20});
    // The lowest allowed target is one frame after the previous key, here 0 + 1. Key 0 can't move
    // left and a frame without a key gives itself back.
    EXPECT_EQ(hub->keyDrags().rippleRetimeMinimum(10), 1);
    EXPECT_EQ(hub->keyDrags().rippleRetimeMinimum(0), 0);
    EXPECT_EQ(hub->keyDrags().rippleRetimeMinimum(7), 7) << "not a key";
    hub->selection().selectedFrames = {20};
    // Frame 3 is below the minimum for key 20, so the key stops at 11, right after key 10.
    hub->keyDrags().rippleRetimeKey(3);
    EXPECT_EQ(origins(), (std::vector<std::pair<int, int>>{{0, 0}, {10, 10}, {11, 20}}));
    hub->selection().selectedFrames = {10};
    // The limit comes from the last key of the layer, not the dragged one: key 11 may go no
    // further than 9,999,999, and as it stays one frame behind, key 10 stops at 9,999,998.
    hub->keyDrags().rippleRetimeKey(20'000'000);
    EXPECT_EQ(origins(),
              (std::vector<std::pair<int, int>>{{0, 0}, {9'999'998, 10}, {9'999'999, 20}}))
        << "no key leaves the time axis";
}

TEST_F(KeyDrags, NudgesMoveByOneAndRefuseOnAnInBetween) {
    setOrigins({0, 5, 10});
    goTo(5);
    hub->keyDrags().nudgeSelectedKeys(1);
    EXPECT_EQ(origins(), (std::vector<std::pair<int, int>>{{0, 0}, {6, 5}, {10, 10}}));
    // A ripple nudge carries the later keys along, so 6 goes to 5 and 10 to 9. The plain nudge
    // above moved its own key and left 10 in place.
    hub->keyDrags().rippleNudgeKey(-1);
    EXPECT_EQ(origins(), (std::vector<std::pair<int, int>>{{0, 0}, {5, 5}, {9, 10}}));
    EXPECT_EQ(hub->selection().selectionFocus, 1);
    hub->selection().selectedFrames = {0};
    hub->keyDrags().nudgeSelectedKeys(-1);
    EXPECT_EQ(undo->undoEntries().size(), 2u) << "frame 0 cannot go left";

    // With the playhead on an in-between both kinds of nudge are refused before anything is
    // recorded, so the count stays at the two entries made above.
    hub->playback().onTweenFrame = true;
    hub->selection().selectedFrames = {5};
    hub->keyDrags().nudgeSelectedKeys(1);
    hub->keyDrags().rippleNudgeKey(1);
    EXPECT_EQ(undo->undoEntries().size(), 2u) << "the tween warning instead";
}

TEST_F(KeyDrags, ClipChangeKeyStaysInsideItsTween) {
    setOrigins({0, 10});
    Frame change;
    change.clipOnlyChange = true;
    layer().frames[4] = change;
    // The target has to lie strictly between the full keys around the clip-change key, here frames
    // 1 to 9. Landing on 0 or 10 would hit a full key, so these calls return false and leave no
    // undo entry.
    EXPECT_FALSE(hub->keyDrags().moveClipChangeKey(0, 4, 10)) << "onto the next full key";
    EXPECT_FALSE(hub->keyDrags().moveClipChangeKey(0, 4, 0));
    EXPECT_FALSE(hub->keyDrags().moveClipChangeKey(0, 4, -1));
    EXPECT_FALSE(hub->keyDrags().moveClipChangeKey(0, 10, 7)) << "a full key";
    EXPECT_TRUE(undo->undoEntries().empty());
    ASSERT_TRUE(hub->keyDrags().moveClipChangeKey(0, 4, 7));
    EXPECT_TRUE(layer().frames.at(7).clipOnlyChange);
    EXPECT_FALSE(layer().frames.contains(4));
    undo->undoIt();
    EXPECT_TRUE(layer().frames.at(4).clipOnlyChange);
    EXPECT_FALSE(layer().frames.contains(7));
}

TEST_F(KeyDrags, DeletingAClipChangeKeyResetsItsCell) {
    setOrigins({0, 10});
    Frame change;
    change.clipOnlyChange = true;
    layer().frames[4] = change;
    // Selecting the cell first matters: the test then shows that deletion also clears the timeline
    // selection, which would otherwise name a key that is gone.
    ASSERT_TRUE(hub->timelineCells().selectClipChangeKey(0, 4));
    EXPECT_EQ(hub->selection().timelineSelection.kind, TimelineRowSelection::ClipChangeKey);
    hub->keyDrags().deleteClipChangeKey(0, 4);
    EXPECT_FALSE(layer().frames.contains(4));
    EXPECT_EQ(hub->selection().timelineSelection.kind, TimelineRowSelection::None);
    undo->undoIt();
    EXPECT_TRUE(layer().frames.contains(4));
    EXPECT_FALSE(hub->timelineCells().selectClipChangeKey(0, 10)) << "a full key";
}

// ---- Effect stacks between two layer-effect keys ------------------------------------------------

TEST_F(KeyDrags, LayerShowsTheBlendedStackBetweenItsEffectKeys) {
    FigureFx glow;
    glow.kind = FigureFx::Glow;
    glow.glowStrength = 0.0;
    LayerFxKey first;
    first.stack = {glow};
    first.stackTweenType = Linear;
    glow.glowStrength = 11.0;
    LayerFxKey second;
    second.stack = {glow};
    layer().fxKeys = {{0, first}, {10, second}};
    // Strengths 0 and 11 on keys 0 and 10 are expected to give 5.0 at frame 5, a weight of 5/11.
    const auto at5 = hub->layerCommands().getResolvedLayerFxState(layer(), 0, 5);
    ASSERT_EQ(at5.stack.size(), 1u);
    EXPECT_DOUBLE_EQ(at5.stack[0].glowStrength, 5.0) << "the key distance is the span";
    // The tween type on the earlier key governs the span. With Hold its own stack is shown
    // unchanged up to frame 9, the last frame before the next key.
    layer().fxKeys.at(0).stackTweenType = Hold;
    EXPECT_DOUBLE_EQ(
        hub->layerCommands().getResolvedLayerFxState(layer(), 0, 9).stack[0].glowStrength, 0.0);
}

/*
 * Drives the playback service over a strip of four keys and checks that the playhead, the current
 * key and the selected frames move together as they should. Calls such as selectFrameAtIndex and
 * thumbnailAtIndex take a cell index, while the results are frame numbers, so index 3 and frame 9
 * are the same cell. Steps inside a test build on what the steps before them left behind, so their
 * order matters.
 */
#include "../HubTestSupport.h"

#include "core/figures/SelectionService.h"
#include "core/frames/Interpolation.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "stopmotion/StopMotionHost.h"

namespace {

// A classic strip of keys 0, 2, 5 and 9 on the only layer.
class PlayheadTest : public HubTest {
protected:
    // The base set-up runs first because the keys go on the hub's first layer, which must exist by
    // then.
    void SetUp() override {
        HubTest::SetUp();
        setKeys(hub->layers.front(), {0, 2, 5, 9});
    }

    // Moves to a strip cell as a click does, with a single selection.
    void goTo(int index) { hub->playback().selectFrameAtIndex(index, false); }

    // Returns a copy, so a result taken before a later command does not change with it.
    std::vector<int> selected() const { return hub->selection().selectedFrames; }
};

} // namespace

TEST_F(PlayheadTest, SetFrameClampsToTheStripAndKeepsAMultipleSelection) {
    hub->playback().setFrame(-5, false);
    EXPECT_EQ(hub->playback().playhead, 0);
    hub->playback().setFrame(999, false);
    EXPECT_EQ(hub->playback().playhead, 9);
    EXPECT_EQ(hub->playback().currentKey, 9);
    EXPECT_EQ(selected(), (std::vector<int>{9})) << "a single selection follows the key";

    hub->selection().selectedFrames = {0, 2, 5};
    // The argument 1 puts the playhead on 2, the cell at index 1. With three frames selected the
    // selection stays as it was, unlike the single one above that followed to 9.
    hub->playback().setFrame(1, false);
    EXPECT_EQ(hub->playback().playhead, 2);
    EXPECT_EQ(selected(), (std::vector<int>{0, 2, 5}));
}

TEST_F(PlayheadTest, ShiftClicksExtendTheRangeFromTheCurrentCell) {
    goTo(1);
    hub->playback().selectFrameAtIndex(3, true);
    EXPECT_EQ(selected(), (std::vector<int>{2, 5, 9}));
    EXPECT_EQ(hub->playback().currentKey, 9);

    // On the current cell nothing changes; before it the range runs to its end.
    hub->playback().selectFrameAtIndex(3, true);
    EXPECT_EQ(selected(), (std::vector<int>{2, 5, 9}));
    // Index 2 is frame 5, so the range is now 5 to 9 and key 2 drops out: a shift-click rebuilds
    // the range and does not add to it.
    hub->playback().selectFrameAtIndex(2, true);
    EXPECT_EQ(selected(), (std::vector<int>{5, 9}));
    EXPECT_EQ(hub->playback().playhead, 5);

    // The playhead stands on 5, yet the result still reaches 9; a backward range does not stop at
    // the current cell.
    hub->playback().selectFrameAtIndex(0, true);
    EXPECT_EQ(selected(), (std::vector<int>{0, 2, 5, 9}));
    hub->playback().selectFrameAtIndex(4, true);
    EXPECT_EQ(selected(), (std::vector<int>{0, 2, 5, 9})) << "past the strip: refused";
}

TEST_F(PlayheadTest, StepsAndKeyJumps) {
    goTo(3);
    hub->playback().nextFrame();
    EXPECT_EQ(hub->playback().playhead, 9) << "the classic strip stops at its last cell";
    hub->playback().prevFrame();
    EXPECT_EQ(hub->playback().playhead, 5);
    EXPECT_EQ(selected(), (std::vector<int>{5}));

    // From 5 the jump back skips key 2 and lands on 0, and the jump forward from 0 skips it again
    // and lands on 5. prevFrame has no such filter in this test: it runs before the flag is set.
    hub->layers.front().frames[2].clipOnlyChange = true;
    hub->playback().prevKeyframe();
    EXPECT_EQ(hub->playback().playhead, 0) << "clip-only keys are passed over";
    hub->playback().prevKeyframe();
    EXPECT_EQ(hub->playback().playhead, 0) << "nothing before the first full key";
    hub->playback().nextKeyframe();
    EXPECT_EQ(hub->playback().playhead, 5);
    hub->playback().lastFrame();
    EXPECT_EQ(hub->playback().playhead, 9);
    hub->playback().firstFrame();
    EXPECT_EQ(hub->playback().playhead, 0);
}

TEST_F(PlayheadTest, SelectionCommandsBuildRanges) {
    goTo(2);
    hub->playback().addSelectionForward();
    EXPECT_EQ(selected(), (std::vector<int>{5, 9}));
    EXPECT_EQ(hub->playback().currentKey, 9);

    // goTo collapses the selection to one cell first, so the ranges below do not inherit frames
    // from the block above.
    goTo(2);
    hub->playback().addSelectionBackward();
    EXPECT_EQ(selected(), (std::vector<int>{2, 5})) << "previous, then current";
    hub->playback().addSelectionBackward();
    EXPECT_EQ(selected(), (std::vector<int>{0, 2, 5}));

    goTo(0);
    hub->playback().selectFramesToBeginning();
    EXPECT_EQ(selected(), (std::vector<int>{0})) << "already at the beginning";
    goTo(2);
    hub->playback().selectFramesToBeginning();
    EXPECT_EQ(selected(), (std::vector<int>{0, 2, 5}));
    EXPECT_EQ(hub->playback().playhead, 0);
    goTo(1);
    hub->playback().selectFramesToEnd();
    EXPECT_EQ(selected(), (std::vector<int>{2, 5, 9}));

    // A figure is selected beforehand to show that selecting all frames drops it and moves the
    // focus to 1.
    hub->selection().selectedFigureIds = {4};
    hub->playback().selectAllFrames();
    EXPECT_EQ(selected(), (std::vector<int>{0, 2, 5, 9}));
    EXPECT_TRUE(hub->selection().selectedFigureIds.empty());
    EXPECT_EQ(hub->selection().selectionFocus, 1);
}

TEST_F(PlayheadTest, SelectionRecordsAndRanges) {
    goTo(1);
    // An empty list is accepted and leaves the current key on 2; a filled list makes its last
    // entry current, here 5.
    hub->playback().setFrameSelection({}, true);
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(hub->playback().currentKey, 2);
    hub->playback().dragSelectIndexRange(0, 3);
    EXPECT_TRUE(selected().empty()) << "a drag extends only an existing selection";
    hub->playback().setFrameSelection({0, 5}, false);
    EXPECT_EQ(hub->playback().currentKey, 5);
    hub->playback().dragSelectIndexRange(3, 1);
    EXPECT_EQ(selected(), (std::vector<int>{2, 5, 9}));

    // The ends may come in either order and are cell indices: 9 and 2 are swapped, then 9 is cut
    // to the last index, giving 2 to 3.
    hub->playback().setPlayRange(9, 2);
    EXPECT_EQ(hub->playback().playRangeStart, 2);
    EXPECT_EQ(hub->playback().playRangeEnd, 3);

    // The delete target lives in the shared host, not in the hub, so it is set to another value
    // first to prove that the mode change resets it.
    StopMotionHost::instance()->deleteTarget = StopMotionHost::DeleteSelectedPath;
    hub->playback().setSelectionMode(2);
    EXPECT_EQ(hub->selection().selectionFocus, 2);
    EXPECT_EQ(StopMotionHost::instance()->deleteTarget, StopMotionHost::DeleteNothing);
}

TEST_F(PlayheadTest, CurrentKeyFollowsThePlayheadAndStripCellsReadTheirKeys) {
    hub->playback().placePlayheadAt(7);
    EXPECT_EQ(hub->playback().currentKey, 5);
    hub->playback().placePlayheadAt(40);
    EXPECT_EQ(hub->playback().currentKey, 9) << "past the end: the last key before the playhead";

    // Thumbnails are stored by frame but read by cell: index 2 is frame 5, and index 4, past the
    // last cell, gives a null pixmap.
    hub->thumbnails[5] = QPixmap(2, 2);
    EXPECT_FALSE(hub->playback().thumbnailAtIndex(2).isNull());
    EXPECT_TRUE(hub->playback().thumbnailAtIndex(4).isNull());
    hub->propKeyframes.cameraKeyAt(9).tweenType = Linear;
    EXPECT_TRUE(hub->playback().hasCameraTweenAt(3)) << "index 3 is key 9";
    EXPECT_TRUE(hub->playback().hasCameraTweenAt(9));
    EXPECT_FALSE(hub->playback().hasCameraTweenAt(1));
}

TEST_F(PlayheadTest, AFrameMenuSelectsTheKeyUnderThePointer) {
    hub->layers.resize(2);
    setKeys(hub->layers[1], {0, 4});
    // One menu request and its expected result; a layer of -1 means the current one, which the
    // loop resets to 0.
    struct Case {
        const char* name;
        std::vector<int> selection;
        int frame;
        int layer;
        bool onKey;
        std::vector<int> after;
    };
    const std::vector<Case> cases{
        {"an unselected key alone", {0, 2}, 5, -1, true, {5}},
        {"a key of a larger selection becomes its current one", {2, 5, 9}, 5, 0, true, {2, 9, 5}},
        {"the only selected key", {5}, 5, -1, true, {5}},
        {"an in-between: the playhead move selects its key", {0, 2}, 7, -1, false, {5}},
        {"another layer becomes current", {0}, 4, 1, true, {4}},
    };
    for (const Case& c : cases) {
        hub->layerCommands().switchToLayer(0);
        hub->selection().selectedFrames = c.selection;
        hub->playback().setSelectionMode(2);
        // Starts as the opposite of the expected value, so a call that never writes it fails the
        // check.
        bool onKey = !c.onKey;
        ASSERT_TRUE(hub->playback().prepareFrameContextMenu(c.frame, c.layer, &onKey)) << c.name;
        EXPECT_EQ(onKey, c.onKey) << c.name;
        EXPECT_EQ(hub->playback().playhead, c.frame) << c.name;
        EXPECT_EQ(hub->currentLayer, c.layer < 0 ? 0 : c.layer) << c.name;
        if (c.onKey) {
            EXPECT_EQ(hub->playback().currentKey, c.frame) << c.name;
        }
        EXPECT_EQ(selected(), c.after) << c.name;
        EXPECT_EQ(hub->selection().selectionFocus, 1)
            << c.name << ": the edit commands act on frames";
    }

    hub->playback().playing = true;
    EXPECT_FALSE(hub->playback().prepareFrameContextMenu(2, -1, nullptr))
        << "no menu while playing";
    hub->playback().playing = false;
}

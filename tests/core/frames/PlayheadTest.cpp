#include "../DirectorTestSupport.h"

#include "core/frames/Interpolation.h"
#include "stopmotion/StopMotionHost.h"

namespace {

// A classic strip of keys 0, 2, 5 and 9 on the only layer.
class PlayheadTest : public DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        setKeys(director->layers.front(), {0, 2, 5, 9});
    }

    // Moves to a strip cell as a click does, with a single selection.
    void goTo(int index) { director->selectFrameAtIndex(index, false); }

    std::vector<int> selected() const { return director->selectedFrames; }
};

} // namespace

TEST_F(PlayheadTest, SetFrameClampsToTheStripAndKeepsAMultipleSelection) {
    director->setFrame(-5, false);
    EXPECT_EQ(director->playhead, 0);
    director->setFrame(999, false);
    EXPECT_EQ(director->playhead, 9);
    EXPECT_EQ(director->currentKey, 9);
    EXPECT_EQ(selected(), (std::vector<int>{9})) << "a single selection follows the key";

    director->selectedFrames = {0, 2, 5};
    director->setFrame(1, false);
    EXPECT_EQ(director->playhead, 2);
    EXPECT_EQ(selected(), (std::vector<int>{0, 2, 5}));
}

TEST_F(PlayheadTest, ShiftClicksExtendTheRangeFromTheCurrentCell) {
    goTo(1);
    director->selectFrameAtIndex(3, true);
    EXPECT_EQ(selected(), (std::vector<int>{2, 5, 9}));
    EXPECT_EQ(director->currentKey, 9);

    // On the current cell nothing changes; before it the range runs to its end.
    director->selectFrameAtIndex(3, true);
    EXPECT_EQ(selected(), (std::vector<int>{2, 5, 9}));
    director->selectFrameAtIndex(2, true);
    EXPECT_EQ(selected(), (std::vector<int>{5, 9}));
    EXPECT_EQ(director->playhead, 5);

    director->selectFrameAtIndex(0, true);
    EXPECT_EQ(selected(), (std::vector<int>{0, 2, 5, 9}));
    director->selectFrameAtIndex(4, true);
    EXPECT_EQ(selected(), (std::vector<int>{0, 2, 5, 9})) << "past the strip: refused";
}

TEST_F(PlayheadTest, StepsAndKeyJumps) {
    goTo(3);
    director->nextFrame();
    EXPECT_EQ(director->playhead, 9) << "the classic strip stops at its last cell";
    director->prevFrame();
    EXPECT_EQ(director->playhead, 5);
    EXPECT_EQ(selected(), (std::vector<int>{5}));

    director->layers.front().frames[2].clipOnlyChange = true;
    director->prevKeyframe();
    EXPECT_EQ(director->playhead, 0) << "clip-only keys are passed over";
    director->prevKeyframe();
    EXPECT_EQ(director->playhead, 0) << "nothing before the first full key";
    director->nextKeyframe();
    EXPECT_EQ(director->playhead, 5);
    director->lastFrame();
    EXPECT_EQ(director->playhead, 9);
    director->firstFrame();
    EXPECT_EQ(director->playhead, 0);
}

TEST_F(PlayheadTest, SelectionCommandsBuildRanges) {
    goTo(2);
    director->addSelectionForward();
    EXPECT_EQ(selected(), (std::vector<int>{5, 9}));
    EXPECT_EQ(director->currentKey, 9);

    goTo(2);
    director->addSelectionBackward();
    EXPECT_EQ(selected(), (std::vector<int>{2, 5})) << "previous, then current";
    director->addSelectionBackward();
    EXPECT_EQ(selected(), (std::vector<int>{0, 2, 5}));

    goTo(0);
    director->selectFramesToBeginning();
    EXPECT_EQ(selected(), (std::vector<int>{0})) << "already at the beginning";
    goTo(2);
    director->selectFramesToBeginning();
    EXPECT_EQ(selected(), (std::vector<int>{0, 2, 5}));
    EXPECT_EQ(director->playhead, 0);
    goTo(1);
    director->selectFramesToEnd();
    EXPECT_EQ(selected(), (std::vector<int>{2, 5, 9}));

    director->selectedFigureIds = {4};
    director->selectAllFrames();
    EXPECT_EQ(selected(), (std::vector<int>{0, 2, 5, 9}));
    EXPECT_TRUE(director->selectedFigureIds.empty());
    EXPECT_EQ(director->selectionFocus, 1);
}

TEST_F(PlayheadTest, SelectionRecordsAndRanges) {
    goTo(1);
    director->setFrameSelection({}, true);
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(director->currentKey, 2);
    director->dragSelectIndexRange(0, 3);
    EXPECT_TRUE(selected().empty()) << "a drag extends only an existing selection";
    director->setFrameSelection({0, 5}, false);
    EXPECT_EQ(director->currentKey, 5);
    director->dragSelectIndexRange(3, 1);
    EXPECT_EQ(selected(), (std::vector<int>{2, 5, 9}));

    director->setPlayRange(9, 2);
    EXPECT_EQ(director->playRangeStart, 2);
    EXPECT_EQ(director->playRangeEnd, 3);

    StopMotionHost::instance()->deleteFocus = StopMotionHost::MotionPathFocus;
    director->setSelectionMode(2);
    EXPECT_EQ(director->selectionFocus, 2);
    EXPECT_EQ(StopMotionHost::instance()->deleteFocus, StopMotionHost::NoDeleteFocus);
}

TEST_F(PlayheadTest, CurrentKeyFollowsThePlayheadAndStripCellsReadTheirKeys) {
    director->placePlayheadAt(7);
    EXPECT_EQ(director->currentKey, 5);
    director->placePlayheadAt(40);
    EXPECT_EQ(director->currentKey, 9) << "past the end: the last key before the playhead";

    director->thumbnails[5] = QPixmap(2, 2);
    EXPECT_FALSE(director->thumbnailAtIndex(2).isNull());
    EXPECT_TRUE(director->thumbnailAtIndex(4).isNull());
    director->propKeyframes.cameraKeyAt(9).tweenType = Linear;
    EXPECT_TRUE(director->hasCameraTweenAt(3)) << "index 3 is key 9";
    EXPECT_TRUE(director->hasCameraTweenAt(9));
    EXPECT_FALSE(director->hasCameraTweenAt(1));
}

TEST_F(PlayheadTest, AFrameMenuSelectsTheKeyUnderThePointer) {
    director->layers.resize(2);
    setKeys(director->layers[1], {0, 4});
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
        director->switchToLayer(0);
        director->selectedFrames = c.selection;
        director->setSelectionMode(2);
        bool onKey = !c.onKey;
        ASSERT_TRUE(director->prepareFrameContextMenu(c.frame, c.layer, &onKey)) << c.name;
        EXPECT_EQ(onKey, c.onKey) << c.name;
        EXPECT_EQ(director->playhead, c.frame) << c.name;
        EXPECT_EQ(director->currentLayer, c.layer < 0 ? 0 : c.layer) << c.name;
        if (c.onKey) {
            EXPECT_EQ(director->currentKey, c.frame) << c.name;
        }
        EXPECT_EQ(selected(), c.after) << c.name;
        EXPECT_EQ(director->selectionFocus, 1) << c.name << ": the edit commands act on frames";
    }

    director->playing = true;
    EXPECT_FALSE(director->prepareFrameContextMenu(2, -1, nullptr)) << "no menu while playing";
    director->playing = false;
}

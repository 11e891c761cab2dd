/*
 * Turns selected figures into one picture and clears pictures from segments, checking the figures
 * of the key, the image and group tables and the undo list together. A conversion touches all of
 * these at once, so undo and redo have to move them together. The fixture empties both tables
 * before and after each test, because the tests expect exact table sizes.
 */
#include "../../tools/ToolTestSupport.h"

#include "core/canvasedit/ImageCommandService.h"
#include "model/Figure.h"

namespace {

// Ten one-limb figures, ids 1 to 10, along x; figure 5 hangs on figure 8.
class SelectionToImageTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        hub->images.clear();
        hub->imageGroups.clear();
        for (int id = 1; id <= 10; ++id) {
            // Figures are appended in id order, so the figure with id n sits at index n - 1 until
            // a test changes the list.
            Figure figure = makeFigure(id, {{1, -1}});
            figure.location = QPointF(id * 40.0, 0);
            key().figures.push_back(figure);
            hub->buildFigure(key(), 0, id);
        }
        // Index 4 is figure 5.
        key().figures[4].attachedFigure = 8;
    }
    void TearDown() override {
        hub->images.clear();
        hub->imageGroups.clear();
        ToolTest::TearDown();
    }
};

TEST_F(SelectionToImageTest, TheSelectionBecomesOnePictureInTheBottomMostPlace) {
    // Frame 4 gets its copy before the conversion, so the same ten figures can be converted a
    // second time further down.
    hub->layers.front().frames[4] = key();
    // The ids are given in reverse on purpose: the picture takes the place of figure 4, index 3,
    // whatever the order of selection. Ten figures less two plus the picture make nine.
    hub->selection().selectedFigureIds = {8, 4};
    hub->imageCommands().convertSelectionToImage();
    ASSERT_EQ(key().figures.size(), 9u);
    const Figure& picture = key().figures[3];
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{picture.id});
    ASSERT_EQ(picture.segments.size(), 1u);
    EXPECT_EQ(picture.segments[0].imageGroupId, hub->imageGroups.back().groupId);
    // Figure 5 hung on figure 8, which went into the picture, so its link must not keep naming a
    // figure that is gone.
    EXPECT_EQ(key().findFigure(5)->attachedFigure, -1) << "detached, still there";
    EXPECT_EQ(key().findFigure(4), nullptr);
    EXPECT_EQ(undo->undoEntries().size(), 1u);

    // The first picture of the project: undo empties the tables again.
    undo->undoIt();
    EXPECT_EQ(key().figures.size(), 10u);
    EXPECT_TRUE(hub->images.empty());
    EXPECT_TRUE(hub->imageGroups.empty());
    undo->redo();
    EXPECT_EQ(key().figures.size(), 9u);
    EXPECT_EQ(hub->images.size(), 1u);
    EXPECT_EQ(hub->imageGroups.size(), 1u);

    // The same picture in another key shares the image but gets a group of its own.
    hub->playback().currentKey = hub->playback().playhead = 4;
    // The conversion left only the picture selected, so the original ids have to be selected again
    // for frame 4.
    hub->selection().selectedFigureIds = {8, 4};
    hub->imageCommands().convertSelectionToImage();
    EXPECT_EQ(key(4).figures.size(), 9u);
    EXPECT_EQ(hub->images.size(), 1u);
    EXPECT_EQ(hub->imageGroups.size(), 2u);
}

TEST_F(SelectionToImageTest, ClearingImagesChangesOnlyKeysWhereTheSegmentShowsOne) {
    LayerKeys& keys = hub->layers.front().frames;
    // Both copies are taken while the segment has no picture. Keys 0 and 8 then get group 3, and
    // key 4 stays at -1 although it is selected too.
    keys[4] = keys[0];
    keys[8] = keys[0];
    keys[0].figures[0].segments[0].imageGroupId = 3;
    keys[8].figures[0].segments[0].imageGroupId = 3;
    hub->selection().selectedFigureIds = {1};
    hub->selection().selectedSegment = 1;
    hub->selection().selectedFrames = {0, 4, 8};
    hub->imageCommands().clearSegmentImages();
    for (const int k : {0, 4, 8})
        EXPECT_EQ(keys[k].figures[0].segments[0].imageGroupId, -1) << k;
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    EXPECT_EQ(keys[0].figures[0].segments[0].imageGroupId, 3);
    EXPECT_EQ(keys[8].figures[0].segments[0].imageGroupId, 3);

    // Not on the stop-motion layer.
    hub->layers.front().role = 1;
    hub->imageCommands().clearSegmentImages();
    EXPECT_EQ(keys[0].figures[0].segments[0].imageGroupId, 3);
    hub->layers.front().role = 0;
}

} // namespace

#include "../../tools/ToolTestSupport.h"

#include "core/canvasedit/ImageCommandService.h"
#include "model/Figure.h"

namespace {

// Ten one-limb figures, ids 1 to 10, along x; figure 5 hangs on figure 8.
class SelectionToImageTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        director->images.clear();
        director->imageGroups.clear();
        for (int id = 1; id <= 10; ++id) {
            Figure figure = makeFigure(id, {{1, -1}});
            figure.location = QPointF(id * 40.0, 0);
            key().figures.push_back(figure);
            director->buildFigure(key(), 0, id);
        }
        key().figures[4].attachedFigure = 8;
    }
    void TearDown() override {
        director->images.clear();
        director->imageGroups.clear();
        ToolTest::TearDown();
    }
};

TEST_F(SelectionToImageTest, TheSelectionBecomesOnePictureInTheBottomMostPlace) {
    director->layers.front().frames[4] = key();
    director->selection().selectedFigureIds = {8, 4};
    director->imageCommands().convertSelectionToImage();
    ASSERT_EQ(key().figures.size(), 9u);
    const Figure& picture = key().figures[3];
    EXPECT_EQ(director->selection().selectedFigureIds, std::vector<int>{picture.id});
    ASSERT_EQ(picture.segments.size(), 1u);
    EXPECT_EQ(picture.segments[0].imageGroupId, director->imageGroups.back().groupId);
    EXPECT_EQ(key().findFigure(5)->attachedFigure, -1) << "detached, still there";
    EXPECT_EQ(key().findFigure(4), nullptr);
    EXPECT_EQ(undo->undoEntries().size(), 1u);

    // The first picture of the project: undo empties the tables again.
    undo->undoIt();
    EXPECT_EQ(key().figures.size(), 10u);
    EXPECT_TRUE(director->images.empty());
    EXPECT_TRUE(director->imageGroups.empty());
    undo->redo();
    EXPECT_EQ(key().figures.size(), 9u);
    EXPECT_EQ(director->images.size(), 1u);
    EXPECT_EQ(director->imageGroups.size(), 1u);

    // The same picture in another key shares the image but gets a group of its own.
    director->playback().currentKey = director->playback().playhead = 4;
    director->selection().selectedFigureIds = {8, 4};
    director->imageCommands().convertSelectionToImage();
    EXPECT_EQ(key(4).figures.size(), 9u);
    EXPECT_EQ(director->images.size(), 1u);
    EXPECT_EQ(director->imageGroups.size(), 2u);
}

TEST_F(SelectionToImageTest, ClearingImagesChangesOnlyKeysWhereTheSegmentShowsOne) {
    LayerKeys& keys = director->layers.front().frames;
    keys[4] = keys[0];
    keys[8] = keys[0];
    keys[0].figures[0].segments[0].imageGroupId = 3;
    keys[8].figures[0].segments[0].imageGroupId = 3;
    director->selection().selectedFigureIds = {1};
    director->selection().selectedSegment = 1;
    director->selection().selectedFrames = {0, 4, 8};
    director->imageCommands().clearSegmentImages();
    for (const int k : {0, 4, 8})
        EXPECT_EQ(keys[k].figures[0].segments[0].imageGroupId, -1) << k;
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    EXPECT_EQ(keys[0].figures[0].segments[0].imageGroupId, 3);
    EXPECT_EQ(keys[8].figures[0].segments[0].imageGroupId, 3);

    // Not on the stop-motion layer.
    director->layers.front().role = 1;
    director->imageCommands().clearSegmentImages();
    EXPECT_EQ(keys[0].figures[0].segments[0].imageGroupId, 3);
    director->layers.front().role = 0;
}

} // namespace

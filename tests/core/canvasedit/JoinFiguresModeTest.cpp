#include "../../tools/ToolTestSupport.h"

#include "core/ToolService.h"
#include "model/Figure.h"

namespace {

// Figure 1 at the origin, a chain along x ending at 10 and 20; figure 2 at
// (100, 0) with one segment. The join mode of the move tool is on.
class JoinFiguresModeTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        Figure second = makeFigure(2, {{1, -1}});
        second.location = QPointF(100, 0);
        key().figures = {makeFigure(1, {{1, -1}, {2, 1}}), second};
        hub->buildFigure(key(), 0, 1);
        hub->buildFigure(key(), 0, 2);
        hub->canvasInput().setJoinQuestionRunner([this] {
            ++asked;
            return answer;
        });
        hub->selection().topBarJoinFiguresModeChanged(true);
    }
    void TearDown() override {
        hub->canvasInput().setJoinQuestionRunner(nullptr);
        ToolTest::TearDown();
    }
    void click(QPointF p) {
        press(p);
        drag(p + QPointF(30, 0)); // nothing of the press is dragged
        release(p + QPointF(30, 0));
    }

    int asked = 0;
    bool answer = false;
};

TEST_F(JoinFiguresModeTest, CancelKeepsTheModeArmedAndYesMergesIntoTheSecondFigure) {
    click({100, 0}); // figure 2's origin
    EXPECT_EQ(hub->canvasInput().joinFirstFigureId, 2);
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{2});

    click({20, 0}); // the end of figure 1's chain
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(key().figures.size(), 2u);
    EXPECT_EQ(key().findFigure(2)->location, QPointF(100, 0));
    EXPECT_TRUE(hub->tools().joinFiguresModeActive);
    EXPECT_EQ(hub->canvasInput().joinFirstFigureId, 2);
    EXPECT_TRUE(undo->undoEntries().empty());
    // The question ended the gesture: the next press is not refused.
    EXPECT_FALSE(hub->canvasInput().canvasGestureActive);

    answer = true;
    click({20, 0});
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(key().figures.size(), 1u);
    EXPECT_EQ(key().figures.front().id, 1);
    EXPECT_EQ(key().figures.front().segments.size(), 3u);
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{1});
    EXPECT_FALSE(hub->tools().joinFiguresModeActive);
    EXPECT_EQ(hub->canvasInput().joinFirstFigureId, -1);
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_TRUE(hub->modified);

    undo->undoIt();
    EXPECT_EQ(key().figures.size(), 2u);
}

TEST_F(JoinFiguresModeTest, TheFirstClickNeedsAnOrigin) {
    click({50, 50}); // nothing there
    EXPECT_EQ(hub->canvasInput().joinFirstFigureId, -1);
    click({20, 0}); // a segment end, not an origin: still the first click
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(hub->canvasInput().joinFirstFigureId, -1);
    click({0, 0});
    EXPECT_EQ(hub->canvasInput().joinFirstFigureId, 1);
    EXPECT_EQ(key().findFigure(1)->location, QPointF(0, 0)) << "the click drags nothing";
}

TEST_F(JoinFiguresModeTest, AttachModeHangsTheFirstFigureOnTheSecondClick) {
    hub->selection().topBarAttachFigureModeChanged(true);
    EXPECT_FALSE(hub->tools().joinFiguresModeActive);
    click({100, 0});
    EXPECT_EQ(hub->canvasInput().attachFirstFigureId, 2);
    click({10, 0}); // the end of figure 1's first segment
    EXPECT_EQ(key().findFigure(2)->attachedFigure, 1);
    EXPECT_EQ(key().findFigure(2)->attachedSegment, 1);
    EXPECT_FALSE(hub->tools().attachFigureModeActive);
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_EQ(asked, 0);
}

} // namespace

#include "../../tools/ToolTestSupport.h"

#include "core/ToolService.h"
#include "model/Figure.h"

namespace {

qint64 fakeNow = 0;
qint64 fakeClock() {
    return fakeNow;
}

// Figure 1 at the origin with a chain of two segments along x; figure 2 at
// (100, 0) with one segment.
class PointerGesturesTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        Figure second = makeFigure(2, {{1, -1}});
        second.location = QPointF(100, 0);
        key().figures = {makeFigure(1, {{1, -1}, {2, 1}}), second};
        director->buildFigure(key(), 0, 1);
        director->buildFigure(key(), 0, 2);
        director->canvasInput().moveClock = &fakeClock;
        fakeNow = 1000;
        director->modified = false;
    }
    void TearDown() override {
        director->canvasInput().moveClock = &QDateTime::currentMSecsSinceEpoch;
        ToolTest::TearDown();
    }
    Figure& figure(int id) { return *key().findFigure(id); }
};

TEST_F(PointerGesturesTest, AMoveIsOneUndoStepAndDropsStepsTooCloseInTimeAndPlace) {
    press({100, 0});
    drag({105, 0});
    EXPECT_EQ(figure(2).location, QPointF(105, 0));
    fakeNow += 10;
    drag({105.5, 0}); // 10 ms and half a unit after the last step: dropped
    EXPECT_EQ(figure(2).location, QPointF(105, 0));
    fakeNow += 10;
    drag({105.5, 0}); // 20 ms after the last step carried out
    EXPECT_EQ(figure(2).location, QPointF(105.5, 0));
    fakeNow += 1;
    drag({107, 0}); // soon, but 1.5 units away
    EXPECT_EQ(figure(2).location, QPointF(107, 0));
    release({107, 0});
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_TRUE(director->modified);

    undo->undoIt();
    EXPECT_EQ(figure(2).location, QPointF(100, 0));
}

struct LassoCase {
    const char* name;
    bool shiftLasso;
    std::vector<QPointF> points;
    std::vector<int> figures;
    std::vector<std::pair<int, int>> segments;
};

class LassoTest : public PointerGesturesTest, public ::testing::WithParamInterface<LassoCase> {};

TEST_P(LassoTest, SelectsFiguresByOriginOrSegmentsByTheirEnds) {
    const LassoCase& c = GetParam();
    director->selection().selectedFigureIds = {2};
    director->selection().selectedSegmentPairs = {{2, 1}};
    director->canvasInput().lassoSelect(c.points, c.shiftLasso);
    EXPECT_EQ(director->selection().selectedFigureIds, c.figures);
    EXPECT_EQ(director->selection().selectedSegmentPairs, c.segments);
    EXPECT_FALSE(director->canvasInput().canvasGestureActive);
}

const std::vector<QPointF> aroundFirst = {{-5, -5}, {15, -5}, {15, 5}, {-5, 5}};

INSTANTIATE_TEST_SUITE_P(
    Table, LassoTest,
    ::testing::Values(
        // The Shift lasso takes figure 1 by its origin and replaces the selection.
        LassoCase{"shiftTakesOrigins", true, aroundFirst, {1}, {{2, 1}}},
        // The Ctrl lasso takes the end of segment 1 only (segment 2 ends at 20).
        LassoCase{"ctrlTakesSegmentEnds", false, aroundFirst, {}, {{1, 1}}},
        // One point is no lasso: the selection stays.
        LassoCase{"onePointIsNothing", false, {{0, 0}}, {2}, {{2, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointerGesturesTest, ShiftCtrlOnAnAttachedFigureDetachesItAsOneUndoStep) {
    figure(2).attachedFigure = 1;
    figure(2).attachedSegment = 2;
    press({100, 0}, {.control = true, .shift = true});
    EXPECT_EQ(figure(2).attachedFigure, -1);
    EXPECT_EQ(director->selection().selectedFigureIds, std::vector<int>{2});
    release({100, 0}, {.control = true, .shift = true});
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_TRUE(director->modified);

    undo->undoIt();
    EXPECT_EQ(figure(2).attachedFigure, 1);
}

} // namespace

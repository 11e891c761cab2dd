/*
 * Drives the Line and Circle tools with simulated pointer gestures and checks what they leave in
 * the frame's figures, the selection and the undo list. Each test picks a tool, sets up figures
 * and the selection where it needs them, makes a gesture and reads the result back. The selection
 * decides the outcome: with a figure selected a drag grows that figure, with none it makes a new
 * one. Tests that run several cases in one body therefore reset the figures, the selection or both
 * before each gesture.
 */
#include "ToolTestSupport.h"

#include "core/ToolSettingsService.h"
#include "geometry/Utilities.h"

#include <cmath>

namespace {

class LineCircleToolTest : public ToolTest {
protected:
    // Call this again after each gesture or undo instead of keeping the reference, because a
    // change to the figure list can invalidate it.
    const Figure& only() {
        EXPECT_EQ(key().figures.size(), 1u);
        return key().figures.front();
    }
    // Looks a segment up by id, not by position. The id must exist in the figure, since the index
    // found is used unchecked.
    const Segment& segment(const Figure& figure, int id) {
        return figure.segments[std::size_t(figure.segmentIndex(id))];
    }
};

TEST_F(LineCircleToolTest, FirstDragMakesAFigureAndTheNextGrowsIt) {
    hub->tools().setActiveTool(ToolId::Line);
    gesture({100, 100}, {130, 140});
    const Figure& made = only();
    EXPECT_EQ(made.location, QPointF(100, 100));
    ASSERT_EQ(made.segments.size(), 1u);
    EXPECT_EQ(made.segments[0].id, 1);
    // The drag covers (30, 40), a 3-4-5 triangle, hence the length of 50.
    EXPECT_NEAR(made.segments[0].length, 50, 1e-9);
    EXPECT_EQ(made.segments[0].type, 0);
    EXPECT_EQ(hub->selection().selectedSegment, 1);
    EXPECT_EQ(hub->selection().selectionFocus, 3);

    // The next drag continues from the end of segment 1, wherever it starts.
    gesture({300, 300}, {130, 200});
    const Figure& grown = only();
    ASSERT_EQ(grown.segments.size(), 2u);
    const Segment& second = segment(grown, 2);
    EXPECT_EQ(second.parent, 1);
    EXPECT_NEAR(second.dx, 0, 1e-9);
    // From the first segment's end at (130, 140) to the release at (130, 200) is (0, 60); the
    // press at (300, 300) plays no part.
    EXPECT_NEAR(second.dy, 60, 1e-9);
    EXPECT_EQ(hub->selection().selectedSegment, 2);
    EXPECT_EQ(undo->undoEntries().size(), 2u) << "one undo step a drag";

    undo->undoIt();
    EXPECT_EQ(only().segments.size(), 1u);
    undo->undoIt();
    EXPECT_TRUE(key().figures.empty());
}

TEST_F(LineCircleToolTest, ClicksAndShortDragsMakeNothing) {
    hub->tools().setActiveTool(ToolId::Line);
    // The drag moves only 0.3 on each axis, about 0.42 in all, which is too short to make a
    // segment.
    gesture({100, 100}, {100.3, 100.3});
    press({50, 50});
    release({50, 50});
    EXPECT_TRUE(key().figures.empty());
    EXPECT_TRUE(undo->undoEntries().empty());
    EXPECT_FALSE(undo->isPending());
}

TEST_F(LineCircleToolTest, SegmentsEndUnderThePointerWhateverTheScale) {
    hub->tools().setActiveTool(ToolId::Line);
    // figure scale -> stored vector of a drag of (40, 0) from the origin
    const struct {
        double scale;
        double dx;
    } cases[] = {{2.0, 20.0}, {0.5, 80.0}, {0.0, 40.0e6}};
    // The stored vector is the drag divided by the figure scale: 40 / 2 = 20 and 40 / 0.5 = 80.
    // For scale 0 the expected 40e6 equals 40 / 1e-6, so the result stays finite.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        Figure figure = makeFigure(7, {{1, -1}});
        figure.scale = c.scale;
        key().figures = {figure};
        hub->selection().selectedFigureIds = {7};
        hub->selection().selectedSegment = -1;
        gesture({500, 500}, {40, 0});
        const Figure& grown = only();
        ASSERT_EQ(grown.segments.size(), 2u);
        const Segment& added = segment(grown, 2);
        EXPECT_EQ(added.parent, -1) << "no segment selected: a root at the figure's origin";
        EXPECT_TRUE(std::isfinite(added.dx) && std::isfinite(added.length));
        // The tolerance is relative because the expected values run from 20 to 40e6.
        EXPECT_NEAR(added.dx, c.dx, c.dx * 1e-9);
    }
}

TEST_F(LineCircleToolTest, InheritCopiesPlainSegmentsOnly) {
    ToolColorSlot& slot = hub->toolSettings().toolColorSlot(SegmentSlot);
    slot.thickness = 6;
    slot.color = Qt::red;
    hub->canvasInput().topBarSegmentInheritChanged(true);
    hub->tools().setActiveTool(ToolId::Line);
    Figure figure = makeFigure(7, {{1, -1}, {2, 1}});
    figure.thickness = 2;
    figure.segments[0].thickness = 3;
    figure.segments[0].setColor(Qt::blue);
    figure.segments[1].drawingStrokes.push_back(DrawingStroke());
    key().figures = {figure};
    // from segment -> expected thickness and colour of the new one
    const struct {
        int from;
        double thickness;
        QColor color;
    } cases[] = {{1, 3, Qt::blue}, {2, 3, Qt::red}};
    // Segment 1 is plain, so its thickness 3 and blue are copied. Segment 2 carries a drawing, so
    // the slot applies: its thickness 6 over the figure's 2 gives 3 again, and red tells the cases
    // apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        hub->selection().selectedFigureIds = {7};
        hub->selection().selectedSegment = c.from;
        gesture({500, 500}, {50, 50});
        const Figure& grown = only();
        const Segment& added = grown.segments.back();
        EXPECT_NEAR(added.thickness, c.thickness, 1e-9);
        EXPECT_EQ(added.effectiveColor(), c.color);
        EXPECT_EQ(added.parent, c.from);
    }
    hub->canvasInput().topBarSegmentInheritChanged(false);
    hub->toolSettings().toolColorSlots.fill(ToolColorSlot());
}

TEST_F(LineCircleToolTest, CirclesAreFilledAsTheSlotSays) {
    ToolColorSlot& slot = hub->toolSettings().toolColorSlot(SegmentSlot);
    for (const bool filled : {false, true}) {
        SCOPED_TRACE(filled);
        // Without clearing both, the second circle could grow the first figure, and segments[0]
        // would still be the circle of the round before.
        key().figures.clear();
        hub->selection().selectedFigureIds.clear();
        slot.filled = filled;
        hub->tools().setActiveTool(ToolId::Circle);
        gesture({0, 0}, {30, 0});
        EXPECT_EQ(only().segments[0].type, int(Segment::Ellipse));
        EXPECT_EQ(only().segments[0].filled, filled);
    }
    hub->toolSettings().toolColorSlots.fill(ToolColorSlot());
}

TEST_F(LineCircleToolTest, ControlJoinsOntoTheFigureUnderThePointer) {
    hub->tools().setActiveTool(ToolId::Line);
    Figure target = makeFigure(3, {{1, -1}});
    target.location = QPointF(200, 200);
    Figure dragged = makeFigure(7, {{1, -1}});
    key().figures = {target, dragged};
    hub->buildFigure(key(), 0, 3);
    hub->buildFigure(key(), 0, 7);
    hub->selection().selectedFigureIds = {7};
    hub->selection().selectedSegment = 1;
    // Asks the geometry for the target segment's end so that the release lands exactly on it.
    const QPointF end =
        hub->utilities->segmentPosition(key().figures[0], key().figures[0].segments[0]);
    gesture({10, 0}, end, {.control = true});
    ASSERT_EQ(key().figures.size(), 1u) << "joined";
    const Figure& merged = key().figures.front();
    EXPECT_EQ(merged.segments.size(), 2u) << "the join appends nothing of its own";
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{merged.id});
    EXPECT_EQ(hub->selection().selectedSegment, -1);
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    // The join is a single undo step, so one undo brings both figures back.
    undo->undoIt();
    EXPECT_EQ(key().figures.size(), 2u);
}

} // namespace

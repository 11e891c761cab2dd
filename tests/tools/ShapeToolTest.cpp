/*
 * Drives the shape tool with press, move and release on an empty key and checks what lands there:
 * the figure, its stroke, its undo step and its size. The fixture picks the tool and a known slot
 * thickness before each test, and tests that expect one result read it through one shared
 * accessor. The hub's settings outlive a test, so teardown puts them back.
 */
#include "ToolTestSupport.h"

#include "core/ToolSettingsService.h"
#include "geometry/ShapeOutline.h"
#include "tools/ShapeTool.h"

namespace {

class ShapeToolTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        hub->tools().setActiveTool(ToolId::Shape);
        hub->toolSettings().toolColorSlot(SegmentSlot).thickness = 4;
    }
    void TearDown() override {
        hub->toolSettings().toolColorSlots.fill(ToolColorSlot());
        hub->tools().shapeKind = 0;
        hub->canvasInput().topBarShapeRelativeThicknessChanged(false);
        ToolTest::TearDown();
    }
    // Returns a reference into the key's figures, so it holds only until they change; the key must
    // hold exactly one figure with one segment and one stroke.
    const DrawingStroke& onlyStroke() {
        EXPECT_EQ(key().figures.size(), 1u);
        const Figure& figure = key().figures.front();
        EXPECT_EQ(figure.segments.size(), 1u);
        EXPECT_EQ(figure.segments.front().drawingStrokes.size(), 1u);
        return figure.segments.front().drawingStrokes.front();
    }
};

TEST_F(ShapeToolTest, ADragMakesOneClosedStrokeInANewFigure) {
    key().figures = {makeFigure(3, {{1, -1}})};
    // A figure is selected before the drag, yet the stroke must go into a new one, which then
    // takes over the selection.
    hub->selection().selectedFigureIds = {3};
    hub->tools().shapeKind = 3;
    gesture({10, 10}, {110, 70});
    ASSERT_EQ(key().figures.size(), 2u);
    const Figure& made = key().figures.back();
    const DrawingStroke& stroke = made.segments.front().drawingStrokes.front();
    EXPECT_TRUE(stroke.closed);
    EXPECT_FALSE(stroke.strokeId.isEmpty());
    EXPECT_EQ(stroke.cubics.size(),
              hub->tools().shapePathForTool(3, QRectF(10, 10, 100, 60)).size());
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{made.id});
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    EXPECT_EQ(key().figures.size(), 1u);
}

TEST_F(ShapeToolTest, SmallOrClickedShapesMakeNothing) {
    // One thin side is enough to drop the shape: 1.5 by 70 and 70 by 1.9 make nothing, just as a
    // plain click does.
    for (const QPointF end : {QPointF(10, 10), QPointF(11.5, 80), QPointF(80, 11.9)}) {
        gesture({10, 10}, end);
        EXPECT_TRUE(key().figures.empty()) << end.x() << "," << end.y();
    }
    EXPECT_TRUE(undo->undoEntries().empty());
}

TEST_F(ShapeToolTest, ShiftSquaresTheShapeTowardTheDrag) {
    // The longer side sets both and each axis keeps its own sign: (30, -10) gives 30 across and
    // -30 up.
    EXPECT_EQ(ShapeTool::constrainedPoint({0, 0}, {30, -10}, true), QPointF(30, -30));
    EXPECT_EQ(ShapeTool::constrainedPoint({0, 0}, {-5, 20}, true), QPointF(-20, 20));
    EXPECT_EQ(ShapeTool::constrainedPoint({0, 0}, {-5, 20}, false), QPointF(-5, 20));
    Tool* tool = hub->tools().activeToolObject;
    press({0, 0});
    ToolPointerEvent event;
    event.position = QPointF(100, 40);
    event.shift = true;
    tool->move(event);
    EXPECT_EQ(hub->canvasInput().gestureEndPoint, QPointF(100, 100));
    tool->release(event);
    // The events go straight to the tool, so the canvas's gesture is ended by hand.
    hub->canvasInput().endPointerGesture();
    const QRectF bounds = closedCubicPath(onlyStroke().cubics).boundingRect();
    EXPECT_NEAR(bounds.width(), 100, 1e-6);
    EXPECT_NEAR(bounds.height(), 100, 1e-6) << "an ellipse becomes a circle";
}

TEST_F(ShapeToolTest, RelativeThicknessFollowsTheShapeSize) {
    // relative, end point -> stroke thickness with slot thickness 4
    const struct {
        bool relative;
        QPointF end;
        // The 8 fits a scale by the root of the area: sqrt(400 * 100) is 200, twice the square's
        // 100, so 4 doubles. The longer side alone would give 16.
        double thickness;
    } cases[] = {{false, {400, 100}, 4}, {true, {100, 100}, 4}, {true, {400, 100}, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end.x());
        key().figures.clear();
        hub->canvasInput().topBarShapeRelativeThicknessChanged(c.relative);
        gesture({0, 0}, c.end);
        EXPECT_NEAR(onlyStroke().thickness, c.thickness, 1e-9);
    }
}

} // namespace

#include "../../tools/ToolTestSupport.h"

#include "model/Figure.h"

#include <cmath>

namespace {

// Figure 1's one segment holds one straight stroke from (0, 0) to (40, 0);
// the edit tool is on with that stroke active.
class StrokeTransformBoxTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        Figure figure = makeFigure(1, {{1, -1}});
        figure.segments[0].drawingStrokes = {stroke({0, 0}, {40, 0}, 2.0)};
        key().figures = {figure};
        hub->buildFigure(key(), 0, 1);
        hub->tools().setActiveTool(ToolId::Edit);
        hub->selection().selectedFigureIds = {1};
        activate();
    }

    static DrawingStroke stroke(QPointF from, QPointF to, double thickness) {
        DrawingStroke s;
        ThickCubic cubic;
        cubic.p0 = from;
        cubic.cp1 = from + (to - from) / 3;
        cubic.cp2 = from + (to - from) * 2 / 3;
        cubic.p3 = to;
        cubic.pressure0 = 0.5;
        cubic.cornerP3 = true;
        s.cubics = {cubic};
        s.setThickness(thickness);
        return s;
    }

    void activate() {
        CanvasInputService& input = hub->canvasInput();
        input.activeDrawingStrokeSegment = 1;
        input.activeDrawingStrokeIndex = 0;
        input.updateDrawingStrokeEditAnchor(true);
    }

    const StrokeTransformBox& box() { return hub->canvasInput().strokeBox; }
    const DrawingStroke& drawn() { return key().figures.front().segments[0].drawingStrokes[0]; }
};

TEST_F(StrokeTransformBoxTest, FollowsTheActiveStrokeAndNeverShrinksBelowFour) {
    ASSERT_TRUE(box().active);
    EXPECT_EQ(box().figureId, 1);
    EXPECT_EQ(box().segmentId, 1);
    EXPECT_EQ(box().strokeIndex, 0);
    EXPECT_NEAR(box().centre.x(), 20.0, 1e-9);
    EXPECT_NEAR(box().centre.y(), 0.0, 1e-9);
    EXPECT_GT(box().halfWidth, 20.0);
    EXPECT_DOUBLE_EQ(box().angle, 0.0);

    // A speck of a stroke: its bounds are smaller than the box may get.
    key().figures.front().segments[0].drawingStrokes = {stroke({5, 5}, {5.5, 5}, 0.1)};
    activate();
    ASSERT_TRUE(box().active);
    EXPECT_DOUBLE_EQ(box().halfWidth, 4.0);
    EXPECT_DOUBLE_EQ(box().halfHeight, 4.0);
    EXPECT_EQ(box().centre, QPointF(5.25, 5));

    // Another tool, or no active stroke, takes the box away.
    hub->canvasInput().activeDrawingStrokeIndex = 3;
    hub->canvasInput().updateDrawingStrokeEditAnchor(true);
    EXPECT_FALSE(box().active);
    EXPECT_TRUE(hub->canvasInput().strokeBoxHandles().empty());
}

TEST_F(StrokeTransformBoxTest, TiedHandlesGoToTheLaterOne) {
    CanvasInputService& input = hub->canvasInput();
    input.strokeBox.centre = QPointF(100, 100);
    input.strokeBox.halfWidth = 40;
    input.strokeBox.halfHeight = 4;
    // Handles 1 (140, 96) and 5 (140, 100) are equally far from (140, 98).
    ASSERT_TRUE(input.pressStrokeBox(QPointF(140, 98)));
    EXPECT_EQ(box().handle, 5);
    input.endPointerGesture();
    ASSERT_TRUE(input.pressStrokeBox(QPointF(140.5, 95.5)));
    EXPECT_EQ(box().handle, 1);
    input.endPointerGesture();
    // Away from every handle and from the outline: not the box's press.
    EXPECT_FALSE(input.pressStrokeBox(QPointF(100, 140)));
    // On the outline, away from the stroke's points: a move.
    ASSERT_TRUE(input.pressStrokeBox(QPointF(80, 104)));
    EXPECT_EQ(box().handle, 9);
}

TEST_F(StrokeTransformBoxTest, StretchingAnEdgeScalesAlongTheBoxAndThickensBySqrtOfTheArea) {
    const StrokeTransformBox before = box();
    const QPointF right = hub->canvasInput().strokeBoxHandles()[5];
    // Dragging the right middle one box width further doubles the width;
    // the left edge stays.
    gesture(right, right + QPointF(2 * before.halfWidth, 0));

    EXPECT_NEAR(box().halfWidth, 2 * before.halfWidth, 1e-9);
    EXPECT_NEAR(box().halfHeight, before.halfHeight, 1e-9);
    EXPECT_NEAR(box().centre.x() - box().halfWidth, before.centre.x() - before.halfWidth, 1e-9);
    const ThickCubic& cubic = drawn().cubics.front();
    const double left = before.centre.x() - before.halfWidth;
    EXPECT_NEAR(cubic.p0.x(), left + 2 * (0 - left), 1e-6);
    EXPECT_NEAR(cubic.p3.x(), left + 2 * (40 - left), 1e-6);
    EXPECT_NEAR(cubic.p3.y(), 0.0, 1e-6);
    EXPECT_NEAR(drawn().thickness, 2.0 * std::sqrt(2.0), 1e-9);
    // What is not geometry stays as it was.
    EXPECT_DOUBLE_EQ(cubic.pressure0, 0.5);
    EXPECT_TRUE(cubic.cornerP3);
    EXPECT_FALSE(cubic.cornerP0);
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_EQ(box().handle, -1);

    undo->undoIt();
    EXPECT_EQ(drawn().cubics.front().p3, QPointF(40, 0));
    EXPECT_DOUBLE_EQ(drawn().thickness, 2.0);
}

TEST_F(StrokeTransformBoxTest, ShiftSnapsTheBoxAngleAndARotationKeepsTheThickness) {
    const QPointF centre = box().centre;
    const QPointF knob = hub->canvasInput().strokeBoxHandles()[8];
    const double radius = std::hypot(knob.x() - centre.x(), knob.y() - centre.y());
    // 17 degrees clockwise on screen from straight up.
    const double turned = (-90.0 + 17.0) * M_PI / 180.0;
    const QPointF target = centre + radius * QPointF(std::cos(turned), std::sin(turned));
    gesture(knob, target, {.shift = true});

    EXPECT_NEAR(box().angle, M_PI / 12, 1e-9);
    const ThickCubic& cubic = drawn().cubics.front();
    // A rotation alone is rigid: the stroke keeps its length and thickness.
    EXPECT_NEAR(std::hypot(cubic.p3.x() - cubic.p0.x(), cubic.p3.y() - cubic.p0.y()), 40.0, 1e-6);
    EXPECT_NEAR(std::atan2(cubic.p3.y() - cubic.p0.y(), cubic.p3.x() - cubic.p0.x()), M_PI / 12,
                1e-9);
    EXPECT_DOUBLE_EQ(drawn().thickness, 2.0);
}

TEST_F(StrokeTransformBoxTest, ShiftOnACornerScalesBothAxesByTheLargerFactor) {
    CanvasInputService& input = hub->canvasInput();
    input.strokeBox.centre = QPointF(0, 0);
    input.strokeBox.halfWidth = 10;
    input.strokeBox.halfHeight = 5;
    ASSERT_TRUE(input.pressStrokeBox(QPointF(10, 5))); // corner 2
    input.dragStrokeBoxHandle(QPointF(20, 6), true);
    // Width grows by 1.5, height by 1.1: both take 1.5; corner 0 stays.
    EXPECT_NEAR(box().halfWidth, 15.0, 1e-9);
    EXPECT_NEAR(box().halfHeight, 7.5, 1e-9);
    EXPECT_EQ(box().centre, QPointF(5, 2.5));
    // Past the opposite corner nothing flips and nothing goes below 4.
    input.dragStrokeBoxHandle(QPointF(-12, -5), false);
    EXPECT_NEAR(box().halfWidth, 4.0, 1e-9);
    EXPECT_NEAR(box().halfHeight, 4.0, 1e-9);
    // An edge middle ignores Shift.
    input.endPointerGesture();
    input.strokeBox.centre = QPointF(0, 0);
    input.strokeBox.halfWidth = 10;
    input.strokeBox.halfHeight = 5;
    ASSERT_TRUE(input.pressStrokeBox(QPointF(10, 0))); // edge 5
    input.dragStrokeBoxHandle(QPointF(30, 3), true);
    EXPECT_NEAR(box().halfWidth, 20.0, 1e-9);
    EXPECT_NEAR(box().halfHeight, 5.0, 1e-9);
}

TEST_F(StrokeTransformBoxTest, AQuarterTurnedBoxStretchesAlongTheSceneVertical) {
    CanvasInputService& input = hub->canvasInput();
    input.strokeBox.centre = QPointF(20, 0);
    input.strokeBox.angle = M_PI / 2;
    input.strokeBox.halfWidth = 20;
    input.strokeBox.halfHeight = 6;
    // Handle 5, the box's local +x middle, lies below the centre.
    const QPointF handle = input.strokeBoxHandles()[5];
    EXPECT_NEAR(handle.x(), 20.0, 1e-9);
    EXPECT_NEAR(handle.y(), 20.0, 1e-9);
    ASSERT_TRUE(input.pressStrokeBox(handle));
    input.dragStrokeBoxHandle(handle + QPointF(0, 40), false);
    input.applyStrokeBoxTransform(key().figures.front(), key().figures.front().segments[0]);
    const ThickCubic& cubic = drawn().cubics.front();
    // The horizontal stroke is across the box's x axis: only its y would
    // stretch, and it has none; it moves down with the box's middle.
    EXPECT_NEAR(cubic.p0.x(), 0.0, 1e-6);
    EXPECT_NEAR(cubic.p3.x(), 40.0, 1e-6);
    EXPECT_NEAR(cubic.p0.y(), 20.0, 1e-6);
}

} // namespace

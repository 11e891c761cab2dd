#include "ToolTestSupport.h"

#include "core/ToolSettingsService.h"
#include "geometry/FigureFixtures.h"
#include "geometry/Utilities.h"
#include "core/canvasedit/IKTool.h"

#include <array>
#include <cmath>

namespace {

// A straight chain of five segments 10 long along x from the origin, segment
// n ending at (10n, 0); segment 5 is selected and dragged by its end.
class IKToolTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        key().figures = {makeFigure(1, {{1, -1}, {2, 1}, {3, 2}, {4, 3}, {5, 4}})};
        hub->buildFigure(key(), 0, 1);
        hub->toolSettings().ikChainLength = 2;
        hub->tools().setActiveTool(ToolId::IK);
    }
    void TearDown() override {
        hub->toolSettings().ikChainLength = 2;
        ToolTest::TearDown();
    }
    Segment& segment(int id) {
        Figure& figure = key().figures.front();
        return figure.segments[std::size_t(figure.segmentIndex(id))];
    }
    QPointF end(int id) {
        const Figure& figure = key().figures.front();
        return hub->utilities->segmentPosition(figure, segment(id));
    }
    // Presses on segment 5's end (selecting it), drags to the point, releases.
    void dragEnd(QPointF to, Keys k = {}) {
        press({50, 0}, k);
        ASSERT_EQ(hub->selection().selectedSegment, 5);
        drag((QPointF(50, 0) + to) / 2, k);
        drag(to, k);
        release(to, k);
    }
    static double angleDegrees(const Segment& s) { return s.angle * 180 / M_PI; }
};

TEST_F(IKToolTest, ChainLengthLimitsWhatTurns) {
    // chain limit (Alt for none) -> segments that keep angle 0, and those of
    // which at least one turns
    const struct {
        bool alt;
        std::vector<int> still;
        std::vector<int> turned;
    } cases[] = {{false, {1, 2, 3}, {4, 5}}, {true, {}, {1, 2, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alt);
        key().figures = {makeFigure(1, {{1, -1}, {2, 1}, {3, 2}, {4, 3}, {5, 4}})};
        hub->buildFigure(key(), 0, 1);
        dragEnd({35, 15}, {.alt = c.alt});
        for (const int id : c.still)
            EXPECT_NEAR(segment(id).angle, 0, 1e-9) << id;
        double turned = 0;
        for (const int id : c.turned)
            turned = std::max(turned, std::abs(segment(id).angle));
        EXPECT_GT(turned, 1e-3);
        EXPECT_LT(QLineF(end(5), QPointF(35, 15)).length(), 1) << "the end follows when in reach";
        for (const int id : {1, 2, 3, 4, 5})
            EXPECT_NEAR(segment(id).length, 10, 1e-9) << "lengths hold";
    }
    EXPECT_EQ(undo->undoEntries().size(), 2u) << "one undo step a drag";
}

// Free drawings on the dragged chain of two follow their segments; a drawing
// the step never reached stays as it was, though it does not end on its
// segment's end.
TEST_F(IKToolTest, DrawingsFollowTheDraggedChainAndNothingElse) {
    const auto draw = [this](int id, const std::vector<QPointF>& points) {
        Segment& drawn = segment(id);
        drawn.drawingStrokes = {fixtures::strokeThrough(points)};
        drawn.setImageStart({0.0, 0.5});
        drawn.setImageEnd({1.0, 0.5});
    };
    draw(1, {{0, 0}, {6, 3}});
    draw(3, {{20, 0}, {30, 0}});
    draw(4, {{30, 0}, {40, 0}});
    draw(5, {{40, 0}, {50, 0}});
    const std::vector<DrawingStroke> outside = segment(1).drawingStrokes;
    const std::vector<DrawingStroke> above = segment(3).drawingStrokes;
    dragEnd({35, 15});
    ASSERT_GT(std::abs(segment(4).angle), 1e-3);

    EXPECT_EQ(segment(1).drawingStrokes, outside) << "a drawing off its segment's end stays";
    EXPECT_EQ(segment(3).drawingStrokes, above) << "the segment above the chain stays";
    for (const int id : {4, 5}) {
        const std::vector<DrawingStroke>& strokes = segment(id).drawingStrokes;
        ASSERT_EQ(strokes.size(), 1u);
        EXPECT_LT(QLineF(strokes.front().cubics.front().p0, end(id - 1)).length(), 1e-6) << id;
        EXPECT_LT(QLineF(strokes.front().cubics.back().p3, end(id)).length(), 1e-6) << id;
    }
}

TEST_F(IKToolTest, AStaticParentAnchorsAChainOfOne) {
    segment(4).isStatic = true;
    dragEnd({40, 50}, {.alt = true});
    EXPECT_NEAR(angleDegrees(segment(5)), 90, 1e-6);
    for (const int id : {1, 2, 3, 4})
        EXPECT_NEAR(segment(id).angle, 0, 1e-9);
}

TEST_F(IKToolTest, ChildrenFollowUnlessTheSegmentKeepsThem) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        key().figures = {makeFigure(1, {{1, -1}, {2, 1}, {3, 2}, {4, 3}, {5, 4}})};
        segment(3).dontRotateChildren = keep;
        hub->buildFigure(key(), 0, 1);
        press({30, 0});
        ASSERT_EQ(hub->selection().selectedSegment, 3);
        drag({20, 10});
        release({20, 10});
        EXPECT_GT(std::abs(segment(3).angle), 1e-3);
        EXPECT_NEAR(segment(1).angle, 0, 1e-9) << "outside the chain of two";
        if (keep)
            EXPECT_NEAR(segment(4).angle, 0, 1e-9);
        else
            EXPECT_NEAR(segment(4).angle, segment(3).angle, 1e-9);
    }
}

TEST_F(IKToolTest, AnchorsHoldUnlessShiftControl) {
    segment(2).anchor = true;
    hub->buildFigure(key(), 0, 1);
    dragEnd({35, 20}, {.alt = true});
    EXPECT_LT(QLineF(end(2), QPointF(20, 0)).length(), 0.5) << "the pin holds";

    key().figures = {makeFigure(1, {{1, -1}, {2, 1}, {3, 2}, {4, 3}, {5, 4}})};
    segment(2).anchor = true;
    hub->buildFigure(key(), 0, 1);
    dragEnd({10, 40}, {.control = true, .shift = true});
    EXPECT_NEAR(segment(2).angle, 0, 1e-9) << "no pins: the plain chain of two";
    EXPECT_NEAR(segment(3).angle, 0, 1e-9);
}

TEST_F(IKToolTest, APinBeyondReachIsPulledJustInside) {
    segment(3).anchor = true;
    hub->buildFigure(key(), 0, 1);
    // A press on the figure but no segment end: the whole figure moves.
    hub->selection().selectedFigureIds = {1};
    hub->selection().selectedSegment = -1;
    IKTool& ik = *hub->tools().ikTool;
    ik.beginDrag({0, 0}, 2, false);
    ASSERT_TRUE(ik.figurePinMode);
    ik.drag({100, 0});
    ik.endDrag();
    EXPECT_EQ(key().figures.front().location, QPointF(100, 0));
    EXPECT_NEAR(IKTool::chainReach(key().figures.front(), 3), 30, 1e-9);
    EXPECT_LT(QLineF(end(3), QPointF(100 - 0.999 * 30, 0)).length(), 0.05);
}

struct YieldCase {
    const char* name;
    ToolKeys keys;
    std::array<bool, 3> dragMode; // Rotate, Solo, Free of the options bar
    QPointF from;
    QPointF to;
    std::vector<QPointF> ends; // of segments 1 to 5 after the release
};

class IKToolYields : public IKToolTest, public ::testing::WithParamInterface<YieldCase> {};

// The turning keys and drag modes, and a press on no segment end of a figure
// without pins, start no IK drag: the drag is the move tool's, one undo step.
TEST_P(IKToolYields, ToTheMoveToolsDrag) {
    const YieldCase& c = GetParam();
    hub->tools().moveDragMode = c.dragMode;
    press(c.from, c.keys);
    EXPECT_FALSE(hub->tools().ikTool->active);
    drag((c.from + c.to) / 2, c.keys);
    drag(c.to, c.keys);
    release(c.to, c.keys);
    for (int id = 1; id <= 5; ++id)
        EXPECT_LT(QLineF(end(id), c.ends[std::size_t(id - 1)]).length(), 1e-6)
            << "segment " << id << " ends at " << end(id).x() << ", " << end(id).y();
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_TRUE(hub->modified);
    undo->undoIt();
    for (int id = 1; id <= 5; ++id)
        EXPECT_LT(QLineF(end(id), QPointF(10 * id, 0)).length(), 1e-6) << id;
}

INSTANTIATE_TEST_SUITE_P(
    Table, IKToolYields,
    ::testing::Values(
        // Shift+Alt turns segment 3 about its start; its children keep their angles.
        YieldCase{"shiftAltTurnsTheSegmentAlone", {.alt = true, .shift = true}, {}, {30, 0},
                  {20, 10}, {{10, 0}, {20, 0}, {20, 10}, {30, 10}, {40, 10}}},
        // Shift moves the joint; the children's ends stay.
        YieldCase{"shiftMovesTheJointKeepingTheChildren", {.shift = true}, {}, {30, 0},
                  {30, 10}, {{10, 0}, {20, 0}, {30, 10}, {40, 0}, {50, 0}}},
        // The Rotate mode turns the whole figure about its origin.
        YieldCase{"rotateModeTurnsTheFigure", {}, {true, false, false}, {30, 0}, {0, 30},
                  {{0, 10}, {0, 20}, {0, 30}, {0, 40}, {0, 50}}},
        // The origin of a figure without Anchor pins moves the figure.
        YieldCase{"theOriginMovesTheFigure", {}, {}, {0, 0}, {6, 8},
                  {{16, 8}, {26, 8}, {36, 8}, {46, 8}, {56, 8}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

/*
 * Checks the pen from its curve arithmetic up to the strokes it leaves in the figures. The first
 * test calls the handle functions directly; the others click and drag through the tool and look at
 * its nodes, handles and mode. Nodes collect in the tool until the path is closed, committed or
 * discarded, and only closing or committing turns them into a drawing stroke. Auto curve decides
 * whether handles are computed from the neighbouring nodes or pulled by hand, so tests that depend
 * on it set it before the first click.
 */
#include "ToolTestSupport.h"

#include "core/ToolSettingsService.h"
#include "core/figures/FigureEditService.h"
#include "tools/PenTool.h"

#include <QLineF>

#include <cmath>
#include <string>

namespace {

void expectPoint(QPointF actual, QPointF expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

TEST(PenCurves, AutoHandles) {
    // A right angle at (100, 0) between (0, 0) and (100, 50).
    const std::vector<QPointF> points{{0, 0}, {100, 0}, {100, 50}};
    // Holds 1/6, the strength value at which a handle is a third of its chord. A handle is 2 * x *
    // chord long: for the chord of 100 that is 2 * 1/6 * 100 = 33.3.
    const double third = 1.0 / 6.0;
    // The expected in1 and out1 belong to the middle point and in2 to the last one. An empty
    // corners list means that no point is a corner.
    struct Case {
        const char* name;
        double x;
        std::vector<bool> corners;
        QPointF in1, out1, in2;
    };
    // The tangent at the middle bisects the chords: direction (1, 1) / sqrt 2.
    const double r = 1 / std::sqrt(2.0);
    // The incoming chord is 100 long and the outgoing one 50, so the middle point's handles share
    // a direction but differ in length. After a corner the tangent no longer bisects: the
    // in-handle collapses and the out-handle runs along the next chord, to 50 / 3 below the point.
    const Case cases[] = {
        {"strength 0", 0, {}, {100, 0}, {100, 0}, {100, 50}},
        {"strength 50",
         third,
         {},
         QPointF(100, 0) - QPointF(r, r) * (100 / 3.0),
         QPointF(100, 0) + QPointF(r, r) * (50 / 3.0),
         {100, 50}},
        {"strength 100",
         2 * third,
         {},
         QPointF(100, 0) - QPointF(r, r) * (200 / 3.0),
         QPointF(100, 0) + QPointF(r, r) * (100 / 3.0),
         {100, 50}},
        {"corner", third, {false, true, false}, {100, 0}, {100, 0}, {100, 50}},
        {"after a corner", third, {true, false, false}, {100, 0}, {100, 50 / 3.0}, {100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto handles = computeAutoHandles(points, false, c.x, c.corners);
        ASSERT_EQ(handles.size(), 3u);
        expectPoint(handles[0].first, points[0]);
        expectPoint(handles[0].second, points[0]); // open ends keep their handles
        expectPoint(handles[1].first, c.in1);
        expectPoint(handles[1].second, c.out1);
        expectPoint(handles[2].first, c.in2);
    }
    // Coincident neighbours keep collapsed handles.
    const auto same = computeAutoHandles({{0, 0}, {5, 5}, {5, 5}, {9, 0}}, false, third, {});
    // The chord between the two equal points has no length and so no direction for a handle to
    // follow.
    expectPoint(same[1].second, {5, 5});
    expectPoint(same[2].first, {5, 5});
    // A closed triangle rounds every corner: no handle stays on its node.
    const auto closed = computeAutoHandles(points, true, third, {});
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_GT(QLineF(closed[i].first, points[i]).length(), 1);
    // A closed path has as many cubics as nodes, the last one leading back to the first node.
    // Without handles for the points there are no curves at all.
    EXPECT_EQ(cubicsFromHandles(points, closed, true).size(), 3u);
    EXPECT_TRUE(cubicsFromHandles(points, {}, false).empty());
}

class PenToolTest : public ToolTest {
protected:
    // The base fixture has to run first, because it provides the hub used here. The pen pointer is
    // borrowed from the tool service and not owned.
    void SetUp() override {
        ToolTest::SetUp();
        hub->toolSettings().toolColorSlot(PenSlot).thickness = 4; // close radius 8
        hub->tools().setActiveTool(ToolId::Pen);
        pen = penTool(hub->tools());
    }
    // Resets the colour slots while the base fixture is still up.
    void TearDown() override {
        hub->toolSettings().toolColorSlots.fill(ToolColorSlot());
        ToolTest::TearDown();
    }
    void setAutoCurve(bool on) { hub->toolSettings().penAutoCurveToggled(on); }
    void click(QPointF p, Keys k = {}) {
        press(p, k);
        release(p, k);
    }
    // Gathers copies of the strokes of every segment in every figure, so tests need not know which
    // figure received the drawing.
    std::vector<DrawingStroke> strokes() {
        std::vector<DrawingStroke> all;
        for (const Figure& figure : key().figures)
            for (const Segment& segment : figure.segments)
                all.insert(all.end(), segment.drawingStrokes.begin(), segment.drawingStrokes.end());
        return all;
    }
    PenTool* pen = nullptr;
};

TEST_F(PenToolTest, ClosingNeedsThreeNodes) {
    setAutoCurve(true);
    click({0, 0});
    click({100, 0});
    // (3, 3) is about 4.2 from the first node, well inside the close radius of 8, so only the node
    // count keeps the path open.
    click({3, 3}); // near the first node, but two nodes only: a third node
    EXPECT_EQ(pen->nodes.size(), 3);
    EXPECT_TRUE(strokes().empty());
    click({50, 80});
    click({2, 2}); // four nodes: closes
    EXPECT_TRUE(pen->nodes.isEmpty());
    const auto made = strokes();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(made[0].closed);
    // The closing click adds no node: four nodes give three pieces between them and one back to
    // the start.
    EXPECT_EQ(made[0].cubics.size(), 4u);
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    EXPECT_TRUE(key().figures.empty());
}

TEST_F(PenToolTest, ClosingDragShapesTheFirstNodeWithoutAutoCurve) {
    setAutoCurve(false);
    click({0, 0});
    click({100, 0});
    click({50, 80});
    // A press near the first node only begins the closing; the stroke is read after the release,
    // so the drag in between can still shape that node.
    press({1, 1});
    EXPECT_EQ(pen->mode, 2);
    drag({0, 30});
    expectPoint(pen->nodes.front().outHandle, {0, 30});
    // The in-handle mirrors the out-handle through the node at (0, 0).
    expectPoint(pen->nodes.front().inHandle, {0, -30});
    // The closing piece arrives through the first node's in-handle.
    expectPoint(pen->buildCubics(true).back().cp2, {0, -30});
    release({0, 30});
    const auto made = strokes();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(made[0].closed);
    EXPECT_EQ(made[0].cubics.size(), 3u);
}

TEST_F(PenToolTest, ReturnCommitsTwoNodesOrMore) {
    click({0, 0});
    EXPECT_FALSE(pen->commitPenPath()) << "one node commits nothing";
    // A refused commit keeps the path, so the next click carries on from it.
    EXPECT_EQ(pen->nodes.size(), 1);
    click({60, 0});
    EXPECT_TRUE(pen->commitPenPath());
    const auto made = strokes();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_FALSE(made[0].closed);
    EXPECT_TRUE(pen->nodes.isEmpty());
}

TEST_F(PenToolTest, ShiftSnapsToFifteenDegrees) {
    click({0, 0});
    // The direction of (100, 20) is about 11.3 degrees, and the nearest multiple of 15 is 15. Only
    // the angle changes; the distance from the previous node stays about 102.
    const QPointF snapped = PenTool::snapToAngle(pen->nodes.front(), {100, 20}, true);
    const double angle = std::atan2(snapped.y(), snapped.x()) * 180 / M_PI;
    EXPECT_NEAR(angle, 15, 1e-9);
    EXPECT_NEAR(std::hypot(snapped.x(), snapped.y()), std::hypot(100, 20), 1e-9);
    expectPoint(PenTool::snapToAngle(pen->nodes.front(), {100, 20}, false), {100, 20});
    // A Shift click through the tool must place the node just where the helper put it.
    click({100, 20}, {.shift = true});
    expectPoint(pen->nodes.back().position, snapped);
}

TEST_F(PenToolTest, BackspaceTakesNodesBackOneByOne) {
    click({0, 0});
    click({50, 0});
    click({50, 50}, {.alt = true}); // makes node 2 a corner
    EXPECT_TRUE(pen->nodes[1].corner);
    // Removing the third node also takes back the corner that its Alt click had put on the node
    // before it.
    EXPECT_TRUE(pen->removeLastNode());
    EXPECT_EQ(pen->nodes.size(), 2);
    EXPECT_FALSE(pen->nodes.back().corner);
    EXPECT_TRUE(pen->removeLastNode());
    EXPECT_TRUE(pen->removeLastNode());
    EXPECT_FALSE(pen->removeLastNode()) << "an empty path leaves the key to the canvas";
}

TEST_F(PenToolTest, DraggingANewNodePullsMirroredHandles) {
    setAutoCurve(false);
    click({0, 0});
    press({100, 0});
    drag({130, 10});
    const PenNode& node = pen->nodes.back();
    expectPoint(node.outHandle, {130, 10});
    // Mirrored through the node: 2 * (100, 0) - (130, 10) = (70, -10).
    expectPoint(node.inHandle, {70, -10});
    EXPECT_FALSE(node.sharp);
    release({130, 10});
    EXPECT_EQ(pen->mode, 0);
    // Hovering draws the rubber band toward the pointer.
    drag({200, 100});
    EXPECT_TRUE(pen->extendsPath());
    // No button is down any more, so the move adds no node and only the preview piece ends at the
    // pointer.
    expectPoint(pen->rubberBandPiece().p3, {200, 100});
}

TEST_F(PenToolTest, SwitchingToolsDiscardsThePath) {
    click({0, 0});
    click({50, 0});
    // The pen is active already, yet choosing it again still counts as a switch and drops the two
    // nodes without making a stroke.
    hub->tools().setActiveTool(ToolId::Pen);
    EXPECT_TRUE(pen->nodes.isEmpty());
    EXPECT_TRUE(strokes().empty());
}

// Return and Delete reach the path through the tool service and the delete
// command, which know the pen only as a tool of the registry (Escape: the
// tool switch tests).
struct PenKeyCase {
    const char* name;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*run)(Director&);
    int nodesLeft;
    std::size_t strokesMade;
};

// PenToolTest already derives from the gtest base class, so only the parameter interface is added
// here; TestWithParam would bring in that base a second time.
class PenKeys : public PenToolTest, public ::testing::WithParamInterface<PenKeyCase> {};

// Starts from three open nodes: Return turns them into one stroke and leaves none, while Delete
// drops one node and leaves two.
TEST_P(PenKeys, ReachThePathThroughTheToolService) {
    click({0, 0});
    click({60, 0});
    click({60, 60});
    GetParam().run(*hub);
    EXPECT_EQ(pen->nodes.size(), GetParam().nodesLeft);
    EXPECT_EQ(strokes().size(), GetParam().strokesMade);
}

// The last argument names each case after its table entry. GoogleTest needs these names to be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, PenKeys,
    ::testing::Values(PenKeyCase{"ReturnCommitsIt", [](Director& d) { d.tools().enterCommand(); },
                                 0, 1},
                      PenKeyCase{"DeleteTakesTheLastNodeBack",
                                 [](Director& d) { d.figures().deletePressed(); }, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PenToolTest, TurningAutoCurveOnSmoothsThePathAlreadyPlaced) {
    setAutoCurve(false);
    click({0, 0});
    click({60, 0});
    click({60, 60});
    // With auto curve off, a click without a drag leaves the handle on its node.
    expectPoint(pen->nodes[1].outHandle, {60, 0});
    setAutoCurve(true);
    EXPECT_GT(QLineF(pen->nodes[1].outHandle, {60, 0}).length(), 1)
        << "the settings reach the pen's path";
}

} // namespace

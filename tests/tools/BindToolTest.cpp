/*
 * Drives the bone tool through the canvas input service, as real pointer events would, and checks
 * the rig, the skeleton and the undo history afterwards. A press opens a gesture, moves update it,
 * and the release or a switch of tool ends it, leaving at most one undo step. The last case goes
 * through the options bar instead and checks that its controls and the rig follow each other.
 */
#include "../rig/RigSceneSupport.h"

#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "panels/TopBar.h"
#include "tools/BindTool.h"
#include "widgets/SegmentedToggle.h"
#include "widgets/SliderEdit.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>

namespace {

// The bone tool on the picture of the rig fixture, its figure selected.
class BindToolTest : public RigSceneTest {
protected:
    // The selection has to be set before the tool is activated, since activation takes its rig
    // target from it. Clearing the history last lets each test count its own steps from zero, and
    // the failed assertion on a null tool keeps the test body from running.
    void SetUp() override {
        RigSceneTest::SetUp();
        hub->selection().selectedFigureIds = {1};
        hub->selection().selectedSegment = 1;
        hub->tools().setActiveTool(ToolId::Bind);
        tool = dynamic_cast<BindTool*>(hub->tools().activeToolObject);
        ASSERT_NE(tool, nullptr);
        undo->clear();
    }
    // The menu runner is static and may hold a reference to a local of the finished test, so it
    // must not outlive it.
    void TearDown() override {
        BindTool::setMenuRunner(nullptr);
        hub->tools().setActiveTool(ToolId::Move);
        RigSceneTest::TearDown();
    }
    void press(QPointF p) {
        hub->canvasInput().canvasMousePress(p, false, false, false, false, false, false, false,
                                            false, false);
    }
    void drag(QPointF p) {
        hub->canvasInput().canvasMouseMove(p, false, false, false, false, false);
    }
    void release(QPointF p) {
        hub->canvasInput().canvasMouseRelease(p, false, false, false, false);
    }

    BindTool* tool = nullptr;
};

} // namespace

TEST_F(BindToolTest, ActivatingTargetsTheSelectedPictureInAddBoneMode) {
    EXPECT_EQ(rig().rigTargetFigureId, 1);
    EXPECT_EQ(rig().rigTargetSegmentId, 1);
    EXPECT_TRUE(rig().addBoneMode);
    EXPECT_TRUE(rig().isRigEditTarget(1, 1));
}

// The radius is 14 / zoom with a floor of 8: zoom 2 would give 7 and is raised, zoom 0.5 gives 28.
// Without a viewer the zoom counts as 1.
TEST_F(BindToolTest, RadiusFollowsTheZoom) {
    CallLog log;
    FakeViewer viewer(log);
    hub->viewer = &viewer;
    for (const auto& [zoom, radius] : {std::pair{2.0, 8.0}, {0.5, 28.0}, {1.0, 14.0}}) {
        viewer.frameView.zoom = zoom;
        EXPECT_DOUBLE_EQ(tool->hitRadius(), radius) << zoom;
    }
    // The viewer is a local object, so the hub must let go of it before the test returns.
    hub->viewer = nullptr;
    EXPECT_DOUBLE_EQ(tool->hitRadius(), 14.0);
}

TEST_F(BindToolTest, ARubberBandPullsABoneOutOfTheNearestJoint) {
    // Away from every joint: the band starts at the nearest, the picture's end.
    press({0, 130});
    // Gesture 2 is the rubber band and 1 is moving a joint. This press lies 30 units from the
    // joint, outside the hit radius of 14; the later one at (0, 161) lies 1 unit from the new
    // joint.
    EXPECT_EQ(tool->gesture, 2);
    EXPECT_TRUE(rig().rubberBand.shown);
    expectNear(rig().rubberBand.start, {0, 100});
    drag({0, 140});
    drag({0, 160});
    expectNear(rig().rubberBand.end, {0, 160});
    release({0, 160});
    EXPECT_FALSE(rig().rubberBand.shown);
    ASSERT_NE(segment(2), nullptr);
    EXPECT_EQ(segment(2)->parent, 1);
    expectNear(worldEnd(2), {0, 160});
    EXPECT_EQ(undo->undoEntries().size(), 1u);

    // A press on a joint moves it instead.
    press({0, 161});
    EXPECT_EQ(tool->gesture, 1);
    drag({20, 160});
    release({20, 160});
    expectNear(worldEnd(2), {20, 160});
    EXPECT_EQ(undo->undoEntries().size(), 2u);
}

TEST_F(BindToolTest, AShortRubberBandAddsNothingAndLeavesNoStep) {
    // 0.35 r is 4.9 units at zoom 1; the band starts at the joint (0, 100).
    press({0, 130});
    // The pointer travels 26 units, but what counts is the distance from the band's start: 4
    // units, below the limit of 4.9.
    drag({0, 104});
    release({0, 104});
    EXPECT_EQ(segment(2), nullptr);
    EXPECT_TRUE(undo->undoEntries().empty());
    EXPECT_FALSE(rig().pending.open);
}

TEST_F(BindToolTest, NoMenuMidDragAndASwitchMidDragCommits) {
    // Sets up a second bone to drag, then clears the history so that adding it is not counted.
    rig().beginRigEdit();
    ASSERT_TRUE(rig().addBone(1, {0, 150}, false));
    rig().commitRigEdit();
    undo->clear();
    int menus = 0;
    BindTool::setMenuRunner([&menus](QMenu&, QPoint) -> QAction* {
        ++menus;
        return nullptr;
    });
    rig().setAddBoneMode(false);
    press({0, 150}); // bone 2's end joint
    ASSERT_EQ(tool->gesture, 1);
    drag({30, 150});
    hub->canvasInput().menus().canvasContextMenu({30, 150}, {});
    EXPECT_EQ(menus, 0);
    // Leaving the tool mid-drag commits the open edit instead of dropping it, and undo takes the
    // joint back to where it was before the press.
    hub->tools().setActiveTool(ToolId::Move);
    EXPECT_FALSE(rig().pending.open);
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    expectNear(worldEnd(2), {30, 150});
    undo->undoIt();
    expectNear(worldEnd(2), {0, 150});

    hub->tools().setActiveTool(ToolId::Bind);
    // The same request now opens the menu, which shows that the drag alone held it back.
    hub->canvasInput().menus().canvasContextMenu({30, 150}, {});
    EXPECT_EQ(menus, 1);
}

TEST_F(BindToolTest, TheOptionsBarRigRowReachesTheRigAndShowsIt) {
    TopBar bar;
    rig().setAddBoneMode(true);
    EXPECT_TRUE(bar.button(73)->isChecked());
    rig().editBones(1, 1);
    EXPECT_EQ(bar.slider(84)->editValue(), 24.0);

    bar.toggle(74)->setCurrentIndex(1);
    EXPECT_TRUE(host().curvedChain);
    bar.toggle(76)->setCurrentIndex(1);
    EXPECT_TRUE(host().flexiSolver);
    bar.slider(84)->setValueAndNotify(30);
    EXPECT_EQ(host().meshEdge(), 30.0);
    bar.button(73)->setChecked(false);
    EXPECT_FALSE(rig().addBoneMode);
    bar.button(79)->setChecked(true);
    EXPECT_TRUE(rig().rigidityPaintMode);
    bar.button(73)->setChecked(true);
    EXPECT_FALSE(rig().rigidityPaintMode);
    EXPECT_FALSE(bar.button(79)->isChecked()) << "add-bone mode ends painting";
    // The curved chain, the solver and the mesh edge each made one step; switching the add-bone
    // and paint modes made none.
    EXPECT_EQ(undo->undoEntries().size(), 3u);

    hub->selection().selectedFrames = {0, 5};
    // The second selected frame needs the host figure too for the edit to span two frames.
    hub->layers.front().frames[5] = makeFrame({hostFigure()});
    rig().beginRigEdit();
    EXPECT_EQ(bar.label(85)->text(), "Rig: 2 frames");
    rig().dropRigEdit();
}

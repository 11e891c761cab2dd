/*
 * Runs a table of canvas picks against one starting scene, to show that picking by any listed
 * route lets go of a branch picked earlier. Each round rebuilds the two figures, arms a tool or
 * mode, clicks, and then asks two independent questions: which mouth target lip sync reports, and
 * which segments a static edit changes. Selection, modes and layers live in the shared Director,
 * so the order of rebuild, arm, click and check matters.
 */
#include "CanvasMouse.h"
#include "MainWindowFixture.h"
#include "MenuAnswer.h"
#include "TestSegments.h"

#include "canvas/Viewer.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "lipsync/LipSyncService.h"
#include "tools/TextTool.h"

#include <functional>

namespace {

constexpr int branchFigure = 7;
constexpr int pickedFigure = 8;
// Scene coordinates have their origin in the middle, so a 1920 by 1080 scene spans -960 to 960 and
// -540 to 540. All three points lie inside it.
const QPointF branchAt(-300, -200);
const QPointF pickedAt(-300, 200);
const QPointF emptyCanvas(500, -350);

// Figure 7 has its branch picked (a double click on its first segment); a
// route then picks figure 8, or nothing.
class PickRoutesPathTest : public MainWindowTest {
protected:
    // Rebuilds the scene from nothing, so no round inherits figures or static flags from the one
    // before. The figures must be on the key before buildFigure looks them up by id, and segment 1
    // must be selected before the branch can be picked from it.
    void placeFigures() {
        Director* hub = Director::instance();
        hub->resetScene(1920, 1080);
        window->moveToolPressed();
        Frame& key = hub->layers.front().frames.at(0);
        Figure branch = twoSegmentFigure(branchFigure, 80.0);
        branch.location = branchAt;
        Figure picked = twoSegmentFigure(pickedFigure, 80.0);
        picked.location = pickedAt;
        key.figures = {branch, picked};
        hub->buildFigure(key, 0, branchFigure);
        hub->buildFigure(key, 0, pickedFigure);
        hub->modified = false;
        SelectionService& selection = hub->selection();
        selection.selectedFigureIds = {branchFigure};
        selection.selectedSegment = 1;
        ASSERT_TRUE(selection.selectSegmentBranch());
    }

    // The canvas menu opens on the release and is closed unchosen.
    void rightClick(QPointF scenePoint) {
        Viewer& viewer = *window->viewer();
        // The result serves as the widget position: it is the event's local point and the input to
        // mapToGlobal.
        const QPointF at = viewer.screenToScenePoint(scenePoint);
        MenuAnswer closed;
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // Qt reports the buttons held after the event, so the press carries the right button
            // and the release carries none.
            QMouseEvent event(type, at, viewer.mapToGlobal(at), Qt::RightButton,
                              type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(&viewer, &event);
        }
    }

    // The id must be on key 0 of the front layer, as the result is dereferenced unchecked. The
    // reference points into the live scene and lasts only until the figures are replaced.
    static const Figure& figureOnKey(int id) {
        return *Director::instance()->layers.front().frames.at(0).findFigure(id);
    }

    // A failed assertion can leave the test with a mode still on, and the text runner is static,
    // so both are reset here as well.
    void TearDown() override {
        Director* hub = Director::instance();
        hub->selection().topBarJoinFiguresModeChanged(false);
        hub->selection().topBarAttachFigureModeChanged(false);
        TextTool::setTextRunner(nullptr);
        MainWindowTest::TearDown();
    }
};

// Each route that picks on the canvas drops the branch: Alt+L's target and
// what a segment edit changes are what the route picked, and the branch's
// figure keeps its segments as they were.
TEST_F(PickRoutesPathTest, ARoutesPickReplacesABranchPickedBefore) {
    struct Route {
        const char* name;
        std::function<void(MainWindow&)> arm;
        QPointF at;
        Qt::KeyboardModifiers modifiers;
        int figure;  // what the route picks, -1 for nothing
        int segment; // -1 for the figure whole
        // Last and defaulted, so that left-click routes can leave it out.
        Qt::MouseButton button = Qt::LeftButton;
    };
    // The 80 matches the length given to twoSegmentFigure: (-300, 200) becomes (-220, 200).
    const QPointF onFirstSegment = pickedAt + QPointF(80, 0); // its end dot
    const std::vector<Route> routes = {
        {"fill tool on a segment", [](MainWindow& w) { w.fillToolPressed(); }, onFirstSegment,
         Qt::NoModifier, pickedFigure, 1},
        {"fill tool on empty canvas", [](MainWindow& w) { w.fillToolPressed(); }, emptyCanvas,
         Qt::NoModifier, -1, -1},
        {"tween tool on a figure", [](MainWindow& w) { w.tweenToolPressed(); }, onFirstSegment,
         Qt::NoModifier, pickedFigure, -1},
        {"join's first click on an origin",
         [](MainWindow&) { Director::instance()->selection().topBarJoinFiguresModeChanged(true); },
         pickedAt, Qt::NoModifier, pickedFigure, -1},
        {"attach's first click on an origin",
         [](MainWindow&) { Director::instance()->selection().topBarAttachFigureModeChanged(true); },
         pickedAt, Qt::NoModifier, pickedFigure, -1},
        {"Shift+Ctrl on an origin", [](MainWindow& w) { w.moveToolPressed(); }, pickedAt,
         Qt::ShiftModifier | Qt::ControlModifier, pickedFigure, -1},
        {"text tool on empty canvas, its text cancelled",
         [](MainWindow& w) {
             // An empty optional stands for a cancelled text entry.
             TextTool::setTextRunner([](QWidget*) { return std::optional<QString>(); });
             w.textToolPressed();
         },
         emptyCanvas, Qt::NoModifier, -1, -1},
        {"the canvas menu on a segment, closed", [](MainWindow& w) { w.moveToolPressed(); },
         onFirstSegment, Qt::NoModifier, pickedFigure, 1, Qt::RightButton},
    };
    Director* hub = Director::instance();
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        // Must come before arming, because it presses the move tool and would replace the route's
        // own.
        placeFigures();
        route.arm(*window);
        // The same point given twice makes a drag that goes nowhere, in effect a click.
        if (route.button == Qt::RightButton)
            rightClick(route.at);
        else
            dragCanvasThrough(*window->viewer(), {route.at, route.at}, route.modifiers);
        hub->selection().topBarJoinFiguresModeChanged(false);
        hub->selection().topBarAttachFigureModeChanged(false);

        int figure = -1;
        int segment = -1;
        const bool target = hub->lipSync().hasGeneratedMouthTarget(&figure, &segment);
        // A route naming a segment must yield exactly that target. For the others a target is
        // optional, but it must not belong to another figure: after a click on empty canvas,
        // figure 7 would fail against -1.
        if (route.segment >= 0) {
            ASSERT_TRUE(target);
            EXPECT_EQ(figure, route.figure);
            EXPECT_EQ(segment, route.segment);
        } else if (target) {
            EXPECT_EQ(figure, route.figure);
        }

        // The edit serves as a probe, marking whatever is still selected.
        hub->figures().setSegmentStatic(true);
        for (const Segment& limb : figureOnKey(branchFigure).segments)
            EXPECT_FALSE(limb.isStatic) << "segment " << limb.id << " of the branch's figure";
        // With route segment 1 only limb 1 may turn static; with -1 no limb matches, so none may.
        for (const Segment& limb : figureOnKey(pickedFigure).segments)
            EXPECT_EQ(limb.isStatic, limb.id == route.segment) << "segment " << limb.id;
    }
}

} // namespace

/*
 * Checks what changing tools and pressing Escape do to work in progress, by seeding the hub's
 * services directly and then reading them back. Most tests write activeTool or the canvas input
 * fields by hand, so the starting state exists before setActiveTool() or cancel() runs. The
 * fixture puts one figure with three strokes on segment 2, which the polyfill, unlink,
 * active-stroke and undo tests share. The undo tests pair a frame copied before an edit with the
 * frame after it. StopMotionHost is a process-wide object, so the tests that touch it put its
 * overlay and tool fields back at the end.
 */
#include "HubTestSupport.h"

#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "physics/PhysicsService.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionService.h"
#include "tools/PenTool.h"

#include <QSignalSpy>

namespace {

// Builds an active box on one stroke. The index is zero-based within the segment's strokes, so
// boxOn(1, 2, 1) points at "b" in the ToolTest figure.
StrokeTransformBox boxOn(int figureId, int segmentId, int strokeIndex) {
    StrokeTransformBox box;
    box.active = true;
    box.figureId = figureId;
    box.segmentId = segmentId;
    box.strokeIndex = strokeIndex;
    return box;
}

// One row of the table: the tool left, the tool entered, and whether the multi-stroke session must
// survive. The other pending state is expected to go in every row.
struct SwitchCase {
    int from;
    int to;
    bool sessionKept;
};

class ToolSwitch : public HubTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(ToolSwitch, KeepsTheStrokeSessionOnlyBetweenDrawingTools) {
    const SwitchCase c = GetParam();
    // Assigned straight to the field so that arriving at the first tool cannot clear the state
    // seeded below.
    hub->tools().activeTool = c.from;
    hub->canvasInput().multiStrokeSession = MultiStrokeBuildSession{3, 1, true};
    hub->canvasInput().replaceTarget = {4, 1, QStringLiteral("stroke")};
    hub->canvasInput().drawingStrokeEditTarget.segmentId = 3;
    hub->canvasInput().strokeBox.active = true;
    // Attached after the seeding, so the count covers the switch alone.
    QSignalSpy session(hub, &Director::multiStrokeBuildSessionChanged);

    hub->tools().setActiveTool(c.to);

    EXPECT_EQ(hub->tools().activeTool, c.to);
    EXPECT_EQ(hub->tools().activeToolObject, hub->tools().toolObject(c.to));
    EXPECT_EQ(hub->canvasInput().multiStrokeSession.isActive(), c.sessionKept);
    // A session that ends is announced exactly once; one that is kept is not announced at all.
    EXPECT_EQ(session.count(), c.sessionKept ? 0 : 1);
    EXPECT_FALSE(hub->canvasInput().replaceTarget.isComplete());
    // Cleared means equal to a default-constructed target, so a leftover in any compared field
    // would fail here.
    EXPECT_EQ(hub->canvasInput().drawingStrokeEditTarget, DrawingStrokeEditTarget());
    EXPECT_FALSE(hub->canvasInput().strokeBox.active);
}

// Both ends of the switch matter: 4 to 12 keeps the session, but 4 to 1 and 16 to 4 end it,
// although 4 is in all three. The row 4 to 4 shows that choosing the current tool again still
// drops the replace target, the edit target and the box while the session stays.
INSTANTIATE_TEST_SUITE_P(Table, ToolSwitch,
                         ::testing::Values(SwitchCase{4, 12, true}, SwitchCase{4, 1, false},
                                           SwitchCase{12, 4, true}, SwitchCase{17, 13, true},
                                           SwitchCase{11, 5, false}, SwitchCase{13, 0, false},
                                           SwitchCase{4, 4, true}, SwitchCase{16, 4, false},
                                           SwitchCase{4, 17, true}));

// The selected figure at key 0 has segments 1 to 3, segment 2 with strokes.
class ToolTest : public HubTest {
protected:
    // The base SetUp must run first because the hub is used right after it. The strokes go to
    // segments[1], the vector position of segment 2, so "a", "b" and "c" have the stroke indexes
    // 0, 1 and 2.
    void SetUp() override {
        HubTest::SetUp();
        Figure figure = makeFigure(1, {{1, -1}, {2, 1}, {3, 2}});
        for (const char* id : {"a", "b", "c"}) {
            DrawingStroke stroke;
            stroke.strokeId = QString::fromLatin1(id);
            ThickCubic piece;
            piece.p3 = QPointF(3, 0);
            stroke.cubics = {piece};
            figure.segments[1].drawingStrokes.push_back(stroke);
        }
        hub->layers.front().frames[0].figures.push_back(figure);
        hub->selection().selectedFigureIds = {1};
    }

    // Looks the figure up on each call. Undo and redo work with whole frames, so a reference held
    // across them may no longer point at the live figure.
    Figure& figure() { return hub->layers.front().frames.at(0).figures.front(); }
};

// Two corners make a polyfill; a single corner is dropped with the polygon.
TEST_F(ToolTest, LeavingTheFillToolFinishesThePolyfill) {
    for (const std::vector<int>& corners : {std::vector<int>{2, 3}, std::vector<int>{2}}) {
        SCOPED_TRACE(corners.size());
        // Both passes share one hub, so the polyfills and undo entries of the first pass are
        // removed before the second is counted.
        figure().polyfills.clear();
        undo->clear();
        hub->tools().activeTool = ToolId::Fill;
        hub->canvasInput().polyfills().buildingPolyfill = true;
        hub->canvasInput().polyfills().fillPoints = corners;
        hub->tools().setActiveTool(ToolId::Draw);
        // Corners {2, 3} give one polyfill and one undo entry. Corner {2} gives neither, so a
        // dropped polygon leaves no empty undo step.
        const bool made = corners.size() >= 2;
        ASSERT_EQ(figure().polyfills.size(), made ? 1u : 0u);
        if (made) {
            EXPECT_EQ(figure().polyfills.front().segmentIds, corners);
        }
        EXPECT_EQ(undo->undoEntries().size(), made ? 1u : 0u);
        EXPECT_FALSE(hub->canvasInput().polyfills().buildingPolyfill);
        EXPECT_TRUE(hub->canvasInput().polyfills().fillPoints.empty());
        // The new polyfill is not left selected; -1 is expected whether or not one was made.
        EXPECT_EQ(hub->selection().selectedPolyfill, -1);
    }
}

TEST_F(ToolTest, CharacterWorkspaceWithoutAPartRefusesDrawingTools) {
    hub->characterCommands().characterWorkspaceActive = true;
    // With the workspace active and no part chosen, a request for the blob tool ends on the move
    // tool instead of leaving the previous tool active.
    hub->activeCharacterPart = -1;
    QSignalSpy status(hub, &Director::transientStatusMessage);
    QSignalSpy workspace(hub, &Director::characterWorkspaceChanged);
    hub->tools().setActiveTool(ToolId::Blob);
    EXPECT_EQ(hub->tools().activeTool, ToolId::Move);
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status.at(0).at(0).toString(),
              QStringLiteral("Add a clip before drawing or creating segments."));
    EXPECT_EQ(status.at(0).at(1).toInt(), 4000);
    // The refusal also emits the workspace signal once, besides the status message.
    EXPECT_EQ(workspace.count(), 1);

    hub->tools().setActiveTool(ToolId::Pan);
    EXPECT_EQ(hub->tools().activeTool, ToolId::Pan) << "panning needs no part";
    hub->characterCommands().characterWorkspaceActive = false;
}

TEST_F(ToolTest, SwitchingToolsDropsADrawnCameraPathTool) {
    StopMotionHost* host = StopMotionHost::instance();
    host->pathsOverlayVisible = true;
    // With the overlay visible, switching the main tool takes the path tool from 3 back to 1, not
    // to 0.
    host->activePathTool = 3;
    hub->tools().setActiveTool(ToolId::Edit);
    EXPECT_EQ(host->activePathTool, 1);
    host->pathsOverlayVisible = false;
    host->activePathTool = 0;
}

// One cancel() clears all of these together, because none of them is a pen path or a polygon,
// which take the key press for themselves. Only the live dynamics part reports a status message,
// hence the count of one.
TEST_F(ToolTest, EscapeCancelsWhatIsInProgress) {
    hub->tools().activeTool = ToolId::Draw;
    hub->canvasInput().replaceTarget = {2, 1, QStringLiteral("stroke")};
    // The segment id alone is enough for isActive(); the pen test below relies on the same thing.
    hub->canvasInput().multiStrokeSession.segmentId = 2;
    hub->tools().attachFigureModeActive = true;
    hub->tools().joinFiguresModeActive = true;
    hub->physics().liveDynamicsOn = true;
    QSignalSpy searchCancelled(&hub->tools(), &ToolService::cancelled);
    QSignalSpy status(hub, &Director::transientStatusMessage);

    hub->tools().cancel();

    EXPECT_FALSE(hub->canvasInput().replaceTarget.isComplete());
    EXPECT_FALSE(hub->canvasInput().multiStrokeSession.isActive());
    EXPECT_FALSE(hub->tools().attachFigureModeActive);
    EXPECT_FALSE(hub->tools().joinFiguresModeActive);
    EXPECT_FALSE(hub->physics().liveDynamicsOn);
    EXPECT_EQ(searchCancelled.count(), 1) << "the library panel's search goes too";
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status.at(0).at(0).toString(), QStringLiteral("Live dynamics preview off."));
    EXPECT_EQ(status.at(0).at(1).toInt(), 4000);
}

TEST_F(ToolTest, EscapeUnlinksTheSelectedSegment) {
    // Links segments 1 and 2. Selecting either member should be enough; here it is segment 2.
    figure().setCoMoveGroups({{1, 2}});
    hub->selection().selectedSegment = 2;
    QSignalSpy status(hub, &Director::transientStatusMessage);
    hub->tools().cancel();
    // The groups end up present but empty, so the dereference is valid after unlinking.
    EXPECT_TRUE(figure().coMoveGroups->empty());
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status.at(0).at(0).toString(), QStringLiteral("Segments unlinked."));
    // Unlinking is one undoable edit. The second cancel() finds no link and so sends no further
    // message.
    EXPECT_EQ(undo->undoEntries().size(), 1u);

    hub->tools().cancel();
    EXPECT_EQ(status.count(), 1) << "nothing left to unlink";
}

TEST_F(ToolTest, EscapeWithThePenToolDropsThePathFirst) {
    hub->tools().setActiveTool(ToolId::Pen);
    auto* pen = dynamic_cast<PenTool*>(hub->tools().toolObject(ToolId::Pen));
    // A single default node counts as a path in progress. It is appended directly, without
    // simulated mouse input.
    pen->nodes.append(PenNode{});
    hub->canvasInput().multiStrokeSession.segmentId = 2;
    hub->tools().cancel();
    EXPECT_TRUE(pen->nodes.isEmpty());
    // The path shields the session from the first press. The second press finds no nodes and ends
    // the session.
    EXPECT_TRUE(hub->canvasInput().multiStrokeSession.isActive()) << "one step per press";
    hub->tools().cancel();
    EXPECT_FALSE(hub->canvasInput().multiStrokeSession.isActive());
}

TEST_F(ToolTest, EscapeWithTheFillToolDropsTheCorners) {
    hub->tools().setActiveTool(ToolId::Fill);
    hub->canvasInput().polyfills().buildingPolyfill = true;
    hub->canvasInput().polyfills().fillPoints = {1, 2};
    // Unlike leaving the tool, which would turn these two corners into a polyfill, cancelling
    // throws them away.
    hub->tools().cancel();
    EXPECT_FALSE(hub->canvasInput().polyfills().buildingPolyfill);
    EXPECT_TRUE(hub->canvasInput().polyfills().fillPoints.empty());
    EXPECT_TRUE(figure().polyfills.empty());
}

TEST_F(ToolTest, ActiveStrokePrefersTheEditTargetThenTheAnchor) {
    // Starts at 7 so that the -1 shows the function writes the output even when it finds no
    // stroke.
    int segment = 7;
    EXPECT_TRUE(hub->tools().activeDrawingStrokeId(&segment).isEmpty());
    EXPECT_EQ(segment, -1);

    // The sources are added from weakest to strongest. The stored segment and index give "a", the
    // box then overrides them with "b", and the edit target overrides both with "c", while the
    // weaker ones stay set.
    hub->canvasInput().activeDrawingStrokeSegment = 2;
    hub->canvasInput().activeDrawingStrokeIndex = 0;
    EXPECT_EQ(hub->tools().activeDrawingStrokeId(&segment), QStringLiteral("a"));
    EXPECT_EQ(segment, 2);

    hub->canvasInput().strokeBox = boxOn(1, 2, 1);
    EXPECT_EQ(hub->tools().activeDrawingStrokeId(), QStringLiteral("b"));

    hub->canvasInput().drawingStrokeEditTarget.segmentId = 2;
    hub->canvasInput().drawingStrokeEditTarget.strokeIndex = 2;
    hub->canvasInput().drawingStrokeEditTarget.anchorIndex = 0;
    hub->canvasInput().drawingStrokeEditTarget.part = Piece;
    EXPECT_EQ(hub->tools().activeDrawingStrokeId(), QStringLiteral("c"));

    // An edit target with an index past the three strokes gives an empty id and does not fall back
    // to the box's "b". The segment is still reported as 2.
    hub->canvasInput().drawingStrokeEditTarget.strokeIndex = 9;
    EXPECT_TRUE(hub->tools().activeDrawingStrokeId(&segment).isEmpty()) << "no such stroke";
    EXPECT_EQ(segment, 2);

    // Without a selected figure there is nothing to look the stroke up in, whatever the other
    // fields say.
    hub->selection().selectedFigureIds.clear();
    EXPECT_TRUE(hub->tools().activeDrawingStrokeId().isEmpty());
}

TEST_F(ToolTest, UndoSelectsTheSameStrokeAgainByItsId) {
    CallLog log;
    FakeViewer viewer(log);
    // The viewer lives on this test's stack, so the pointer is set back to null before the
    // function returns.
    hub->viewer = &viewer;
    // A copy, not a reference, because the edit below changes the live frame.
    const Frame before = hub->layers.front().frames.at(0);
    // The edit puts a new stroke in front and keeps "b" selected.
    DrawingStroke added;
    added.strokeId = QStringLiteral("new");
    auto& strokes = figure().segments[1].drawingStrokes;
    strokes.insert(strokes.begin(), added);
    // The box follows the stroke only with the edit tool.
    hub->tools().activeTool = ToolId::Edit;
    hub->canvasInput().activeDrawingStrokeSegment = 2;
    // Inserting in front moves "a", "b" and "c" to 1, 2 and 3, so "b" is now index 2. Undo removes
    // the new stroke and "b" is 1 again; keeping the bare index would have selected "c".
    hub->canvasInput().activeDrawingStrokeIndex = 2;
    hub->canvasInput().strokeBox = boxOn(1, 2, 2);
    undo->addFrames({0}, {before}, {hub->layers.front().frames.at(0)});

    undo->undoIt();
    EXPECT_EQ(hub->canvasInput().activeDrawingStrokeIndex, 1);
    EXPECT_EQ(hub->canvasInput().strokeBox.strokeIndex, 1);
    EXPECT_EQ(hub->tools().activeDrawingStrokeId(), QStringLiteral("b"));
    EXPECT_TRUE(log.calls.contains(QStringLiteral("canvas.invalidateInkMeshes 1")));

    undo->redo();
    EXPECT_EQ(hub->canvasInput().activeDrawingStrokeIndex, 2);
    EXPECT_EQ(hub->tools().activeDrawingStrokeId(), QStringLiteral("b"));
    hub->viewer = nullptr;
}

TEST_F(ToolTest, UndoLeavesTheSelectionWhenTheStrokeIsGone) {
    const Frame before = hub->layers.front().frames.at(0);
    auto& strokes = figure().segments[1].drawingStrokes;
    DrawingStroke added;
    added.strokeId = QStringLiteral("new");
    strokes.push_back(added);
    hub->canvasInput().activeDrawingStrokeSegment = 2;
    // The appended stroke has index 3. After undo three strokes remain, so 3 matches none and the
    // id comes back empty, while the stored index is left as it was.
    hub->canvasInput().activeDrawingStrokeIndex = 3;
    undo->addFrames({0}, {before}, {hub->layers.front().frames.at(0)});

    undo->undoIt();
    EXPECT_EQ(hub->canvasInput().activeDrawingStrokeSegment, 2);
    EXPECT_EQ(hub->canvasInput().activeDrawingStrokeIndex, 3) << "as the memento left it";
    EXPECT_TRUE(hub->tools().activeDrawingStrokeId().isEmpty());
}

TEST_F(ToolTest, NewStrokesGoToTheSessionSegment) {
    hub->selection().selectedSegment = 3;
    EXPECT_EQ(hub->tools().multiStrokeTargetSegment(), 3);
    // Segment 3 is still selected here, so the answer 2 shows that the session's segment wins over
    // the selection.
    hub->canvasInput().multiStrokeSession.segmentId = 2;
    EXPECT_EQ(hub->tools().multiStrokeTargetSegment(), 2);
}

TEST_F(ToolTest, DeleteGoesToTheCameraPathToolFirst) {
    StopMotionHost* host = StopMotionHost::instance();
    MotionPath path;
    path.setPoints({QPointF(0, 0), QPointF(10, 0)});
    host->addPath(path);
    // A timing graph that has its point 1 selected.
    QObject graph;
    int removals = 0;
    // Adds one only when the request names this graph. Using the graph as context object also ends
    // the connection when the graph is destroyed.
    QObject::connect(host, &StopMotionHost::removeGraphPointRequested, &graph,
                     [&](QObject* target) { removals += target == &graph; });
    host->timingGraph = &graph;
    host->selectedPathPoint = 1;
    // The selected point and the graph are already set, so the hidden overlay is what makes this
    // return false.
    EXPECT_FALSE(hub->stopMotion().deleteMotionPathSelection()) << "path tool not active";

    host->pathsOverlayVisible = true;
    host->deleteTarget = StopMotionHost::DeleteGraphPoint;
    EXPECT_TRUE(hub->stopMotion().deleteMotionPathSelection());
    // The first delete used up the selected point, so the same target now has nothing to act on,
    // and the removal count stays at one.
    EXPECT_FALSE(hub->stopMotion().deleteMotionPathSelection()) << "no point selected any more";
    EXPECT_EQ(removals, 1);
    host->deleteTarget = StopMotionHost::DeleteSelectedPath;
    EXPECT_TRUE(hub->stopMotion().deleteMotionPathSelection());
    EXPECT_EQ(host->selectedPath, -1);
    EXPECT_TRUE(host->paths().empty());
    // The path and its selection are gone, so the call reports the key press as not handled.
    EXPECT_FALSE(hub->stopMotion().deleteMotionPathSelection());
    host->pathsOverlayVisible = false;
    host->deleteTarget = StopMotionHost::DeleteNothing;
}

} // namespace

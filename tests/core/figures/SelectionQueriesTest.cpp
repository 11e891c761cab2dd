/*
 * Checks the queries that turn the selection into one answer, such as the segment a command acts
 * on, the image group to show or whether arrow keys step frames, and the canvas calls that start
 * strokes, sessions and drags. Tests write the selection fields directly, ask, and compare, with
 * -1 standing for none. Selection, tools, playback and morph state all sit on one hub, so what one
 * step sets is still there for the next. Table loops therefore put back what an earlier row
 * changed, and a mode switched on for one check is switched off before the next.
 */
#include "../HubTestSupport.h"

#include "core/ToolIds.h"
#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/ClipSelectionContext.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/FigureFixtures.h"
#include "model/ImageGroup.h"
#include "morphs/MorphService.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

// One layer with a key at 0: figure 1 is a root (1) with children 2 and 3,
// 3 having a child 4; figure 2 is a lone plain limb.
class SelectionQueriesTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        Layer& layer = hub->layers.front();
        layer.frames.clear();
        layer.frames[0] =
            makeFrame({makeFigure(1, {{1, -1}, {2, 1}, {3, 1}, {4, 3}}), makeFigure(2, {{1, -1}})});
        hub->currentLayer = 0;
        hub->playback().currentKey = 0;
        hub->playback().playhead = 0;
        select({}, -1);
        // Done separately, because select() does not touch the selected frames.
        hub->selection().selectedFrames.clear();
        undo->clear();
    }

    // Clears the segment pairs as well, since a leftover pair would win over the segment chosen
    // here. The selected frames stay as they are.
    void select(std::vector<int> figures, int segment) {
        hub->selection().selectedFigureIds = std::move(figures);
        hub->selection().selectedSegment = segment;
        hub->selection().selectedSegmentPairs.clear();
    }
    Frame& key() { return hub->layers.front().frames.at(0); }
    // The id must exist in key 0, as the result of the lookup is dereferenced unchecked. Tests
    // that replace the key's figures have to give them the ids they ask for later.
    Figure& figure(int id) { return *key().findFigure(id); }
    SelectionService& selection() { return hub->selection(); }
    CanvasInputService& input() { return hub->canvasInput(); }
};

} // namespace

TEST_F(SelectionQueriesTest, SelectedSegmentIdFollowsTheSelectionAndTheStrokeTarget) {
    DrawingStroke stroke = fixtures::strokeThrough({{0, 0}, {5, 5}});
    struct Case {
        const char* name;
        std::vector<int> figures;
        int segment;
        std::function<void()> arrange;
        int expected;
    };
    // Having the segment is not enough: with figures 1 and 2 selected, segment 3 gives -1 even
    // though figure 1 contains it. With one figure, a selected segment or a stroke's segment is
    // returned only if the figure holds that id, so 9 gives -1.
    const std::vector<Case> cases{
        {"a lone plain limb stands for its figure", {2}, -1, [] {}, 1},
        {"several segments need a choice", {1}, -1, [] {}, -1},
        {"a lone drawn limb does not",
         {2},
         -1,
         [&] { figure(2).segments[0].drawingStrokes = {stroke}; },
         -1},
        {"two figures never give a segment", {1, 2}, 3, [] {}, -1},
        {"the selected stroke's segment, without an edit target",
         {1},
         -1,
         [&] {
             input().activeDrawingStrokeIndex = 0;
             input().activeDrawingStrokeSegment = 4;
         },
         4},
        {"a stroke segment the figure lacks",
         {1},
         -1,
         [&] {
             input().activeDrawingStrokeIndex = 0;
             input().activeDrawingStrokeSegment = 9;
         },
         -1},
        {"the selected segment first", {1}, 2, [] {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes back the ink and the active stroke that an earlier row arranged. This has to come
        // before arrange(), which sets them up for the current row.
        figure(2).segments[0].drawingStrokes.clear();
        input().activeDrawingStrokeIndex = input().activeDrawingStrokeSegment = -1;
        select(c.figures, c.segment);
        c.arrange();
        EXPECT_EQ(selection().selectedSegmentId(), c.expected);
        // Does not depend on the selection, so the answer is the same in every row: figure 2 is
        // the second figure of key 0, at index 1. A frame without a key gives -1, not the figure
        // of the key before it.
        EXPECT_EQ(selection().figureIndexInKey(0, 2), 1);
        EXPECT_EQ(selection().figureIndexInKey(3, 2), -1) << "frame 3 is no key";
    }
}

TEST_F(SelectionQueriesTest, TheSelectionContextNamesTheShownImageGroupOrNothing) {
    ImageGroup three;
    three.groupId = 5;
    three.imageIds = {11, 12, 13};
    ImageGroup empty;
    empty.groupId = 6;
    hub->imageGroups = {three, empty};
    // Index 2 is the segment with id 3, the one selected on the next line. Its group 5 has three
    // images, hence the frame count of 3 below.
    figure(1).segments[2].imageGroupId = 5;
    select({1}, 3);

    ClipSelectionContext context;
    selection().resolveSelectionContext(context);
    ASSERT_TRUE(context.valid);
    EXPECT_TRUE(context.isImageGroup);
    EXPECT_EQ(context.groupId, 5);
    EXPECT_EQ(context.frameCount, 3);
    EXPECT_EQ(context.figureId, 1);
    EXPECT_EQ(context.segmentId, 3);
    EXPECT_EQ(context.figure.segments.size(), 4u);

    // A segment pair wins over the selected segment; an empty group gives nothing.
    figure(2).segments[0].imageGroupId = 6;
    // The selected segment 3 still points to the filled group 5. That the context is now invalid
    // shows that the pair was looked at first and that its empty group did not fall back to the
    // selected segment.
    selection().selectedSegmentPairs = {{2, 1}};
    ClipSelectionContext none;
    EXPECT_FALSE(selection().resolveSelectionContext(none).valid);
    EXPECT_EQ(none.groupId, -1);
    // No selected segment, no context.
    select({1}, -1);
    // select() has removed the pair, so this time nothing at all names a segment.
    EXPECT_FALSE(selection().resolveSelectionContext(none).valid);
}

TEST_F(SelectionQueriesTest, SelectAllAndBranchesSetTheSelectionKind) {
    selection().selectAll();
    EXPECT_EQ(selection().selectedFigureIds, (std::vector<int>{1, 2}));
    EXPECT_EQ(selection().primaryFigureId, 1);
    // The focus follows the kind of selection: 2 after taking all figures, 3 after taking a
    // segment branch, and 0 when the key has no figures.
    EXPECT_EQ(selection().selectionFocus, 2);

    // A double click on segment 3 takes its branch, figure selection off.
    select({1}, 3);
    // Planted so that the branch call has a fill selection to clear.
    selection().selectedPolyfill = 4;
    ASSERT_TRUE(selection().selectSegmentBranch());
    // The branch is the segment and what descends from it: 3 and its child 4. The root 1 and the
    // sibling 2 stay out.
    EXPECT_EQ(selection().selectedSegmentPairs, (std::vector<std::pair<int, int>>{{1, 3}, {1, 4}}));
    EXPECT_TRUE(selection().selectedFigureIds.empty());
    EXPECT_EQ(selection().selectedPolyfill, -1);
    EXPECT_EQ(selection().selectedSegment, 3);
    EXPECT_EQ(selection().selectionFocus, 3);
    select({1}, 8);
    EXPECT_FALSE(selection().selectSegmentBranch()) << "no such segment";

    // With no figures left the call must also clear what was selected before, so the primary
    // figure returns to -1.
    key().figures.clear();
    selection().selectAll();
    EXPECT_TRUE(selection().selectedFigureIds.empty());
    EXPECT_EQ(selection().primaryFigureId, -1);
    EXPECT_EQ(selection().selectionFocus, 0);
}

TEST_F(SelectionQueriesTest, RigTargetsAreSegmentsWithPicturesOrTheirBones) {
    select({1}, 2);
    // Segment 2 has no picture, and no picture names it as a bone yet.
    EXPECT_FALSE(selection().selectedSegmentIsRigTarget());
    figure(1).segments[0].imageGroupId = 3;
    SegmentSkinBone bone;
    bone.segmentId = 2;
    // The bone belongs to segment 1, which holds the picture, and names segment 2. Segment 2
    // becomes a target through that link alone, without a picture of its own.
    figure(1).segments[0].setSkinBones({bone});
    EXPECT_TRUE(selection().selectedSegmentIsRigTarget()) << "segment 2 bends the picture";
    select({1}, 1);
    EXPECT_TRUE(selection().selectedSegmentIsRigTarget()) << "the picture itself";
    select({1, 2}, 1);
    EXPECT_FALSE(selection().selectedSegmentIsRigTarget());
}

TEST_F(SelectionQueriesTest, TheAttachButtonDetachesTheHangingFigureAsOneStep) {
    figure(2).attachedFigure = 1;
    figure(2).attachedSegment = 3;
    select({1}, 2);
    // The figure hangs from segment 3, and a neighbouring segment of the same figure must not
    // report it.
    EXPECT_EQ(selection().figureAttachedAtSelectedSegment(), -1);
    select({1}, 3);
    ASSERT_EQ(selection().figureAttachedAtSelectedSegment(), 2);

    // Switched on beforehand, to show that the call ends the join mode even when it only detaches
    // and starts no mode itself.
    hub->tools().joinFiguresModeActive = true;
    selection().topBarAttachFigureModeChanged(true);
    EXPECT_EQ(figure(2).attachedFigure, -1);
    EXPECT_FALSE(hub->tools().attachFigureModeActive) << "the mode does not start";
    EXPECT_FALSE(hub->tools().joinFiguresModeActive) << "the modes never run together";
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    // One undo brings back both halves of the link, the figure and the segment it hung from.
    undo->undoIt();
    EXPECT_EQ(figure(2).attachedFigure, 1);
    EXPECT_EQ(figure(2).attachedSegment, 3);

    // Nothing hangs there: the mode starts.
    select({1}, 1);
    // Figure 2 hangs from segment 3 again after the undo, so segment 1 is free and the same call
    // now starts the mode.
    selection().topBarAttachFigureModeChanged(true);
    EXPECT_TRUE(hub->tools().attachFigureModeActive);
    selection().topBarJoinFiguresModeChanged(true);
    EXPECT_FALSE(hub->tools().attachFigureModeActive);
}

TEST_F(SelectionQueriesTest, ArrowKeysStepFramesOnlyForAKeySelectionWithoutTyping) {
    struct Case {
        int focus;
        std::vector<int> frames;
        std::vector<int> figures;
        std::vector<std::pair<int, int>> pairs;
        bool expected;
    };
    // Focus 1 answers true even while a figure is selected. Focus 2 needs a selected frame and no
    // figure: frame 0 alone passes, frame 0 with figure 1 fails, and no frame at all fails.
    const std::vector<Case> cases{
        {1, {}, {1}, {}, true},        {2, {0}, {}, {}, true}, {2, {0}, {1}, {}, false},
        {3, {0}, {}, {{1, 2}}, false}, {2, {}, {}, {}, false},
    };
    for (const Case& c : cases) {
        selection().selectionFocus = c.focus;
        selection().selectedFrames = c.frames;
        selection().selectedFigureIds = c.figures;
        selection().selectedSegmentPairs = c.pairs;
        EXPECT_EQ(selection().arrowKeysTargetFrames(), c.expected) << "focus " << c.focus;
    }

    QLineEdit field;
    field.show();
    QApplication::setActiveWindow(&field);
    field.setFocus();
    // Keyboard focus arrives through the event loop, so the test has to wait for it before asking.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.hasFocus(); }));
    // Focus 1 gave true in the table above, so a false here can only come from the text field.
    selection().selectionFocus = 1;
    EXPECT_FALSE(selection().arrowKeysTargetFrames()) << "the text field keeps its arrows";
}

TEST_F(SelectionQueriesTest, StrokeStartsRefuseInBetweensAndMorphRecordings) {
    input().startEraserStroke();
    EXPECT_EQ(undo->pendingKind(), FrameEditUndo);
    // The pending step must be dropped, or it would still be there for the next check, which
    // expects that no frame edit was opened.
    undo->abandonPending(FrameEditUndo);

    hub->morphs().morphSessionOpen = true;
    input().startEraserStroke();
    EXPECT_NE(undo->pendingKind(), FrameEditUndo);
    input().startSculptStroke();
    EXPECT_EQ(undo->pendingKind(), FrameEditUndo) << "sculpting reshapes, it adds nothing";
    undo->abandonPending(FrameEditUndo);
    EXPECT_FALSE(input().canBeginStroke(ToolId::Eraser, false));
    EXPECT_TRUE(input().canBeginStroke(ToolId::Draw, false)) << "draw and blob replace the drawing";
    hub->morphs().morphSessionOpen = false;

    // Nothing is pending at this point, so one check after both calls covers both: either stroke
    // would have left a frame edit open.
    hub->playback().onTweenFrame = true;
    input().startEraserStroke();
    input().startSculptStroke();
    hub->playback().onTweenFrame = false;
    EXPECT_NE(undo->pendingKind(), FrameEditUndo);

    // The split agrees with the morph checks above: the eraser is in this list and is refused
    // during a recording, while draw and sculpt are in the other one and may start.
    for (const int tool : {ToolId::Line, ToolId::Circle, ToolId::Fill, ToolId::Text, ToolId::Bucket,
                           ToolId::Eraser, ToolId::Shape, ToolId::Pencil, ToolId::Pen})
        EXPECT_TRUE(toolAddsOrErasesStrokes(tool)) << tool;
    for (const int tool : {ToolId::Move, ToolId::Edit, ToolId::Draw, ToolId::Camera, ToolId::Pan,
                           ToolId::IK, ToolId::Tween, ToolId::Blob, ToolId::Sculpt})
        EXPECT_FALSE(toolAddsOrErasesStrokes(tool)) << tool;
}

TEST_F(SelectionQueriesTest, AddStrokesStartsASessionOnTheSelectedSegmentOnly) {
    // Each refusal below breaks one condition only: first two figures with the right tool, then
    // the wrong tool with one figure. After that the same selection is accepted.
    hub->tools().activeTool = ToolId::Draw;
    select({1, 2}, 3);
    EXPECT_FALSE(input().canBeginMultiStrokeBuildSession()) << "two figures";
    select({1}, 3);
    hub->tools().activeTool = ToolId::Edit;
    EXPECT_FALSE(input().canBeginMultiStrokeBuildSession()) << "the edit tool";
    hub->tools().activeTool = ToolId::Draw;
    ASSERT_TRUE(input().canBeginMultiStrokeBuildSession());
    ASSERT_TRUE(input().beginMultiStrokeBuildSession());
    EXPECT_EQ(input().multiStrokeSession.figureId, 1);
    EXPECT_EQ(input().multiStrokeSession.segmentId, 3);
    EXPECT_EQ(selection().selectedFigureIds, std::vector<int>{1});
    EXPECT_EQ(selection().primaryFigureId, 1);
    EXPECT_EQ(selection().selectionFocus, 3);
    EXPECT_FALSE(input().canBeginMultiStrokeBuildSession()) << "one session at a time";
    input().endMultiStrokeBuildSession();
}

TEST_F(SelectionQueriesTest, InkSourcesAreCapturedOncePerDragForBentDrawingsOnly) {
    using namespace fixtures;
    // Both limbs carry the same ink and differ in direction and bend. Only this one has a curve,
    // so it is the one that gets a capture.
    Segment bent = drawingLimb(1, 100, 0, {40, 100}, {strokeThrough({{20, 0}, {20, 50}})});
    bent.bendy = true;
    bent.curve = 90;
    Segment straight = drawingLimb(2, 0, 100, {40, 100}, {strokeThrough({{20, 0}, {20, 50}})});
    Figure drawn = figureAt({300, 300}, {bent, straight});
    drawn.id = 1;
    // Replaces every figure of the key, so the fixture's figure 2 is gone for this test. The id 1
    // set above is what select() and the capture lookups use.
    key().figures = {drawn};
    select({1}, 1);

    input().captureInkPlacementSources();
    EXPECT_FALSE(input().inkPlacementCapture.active) << "no drag in progress";
    input().canvasDragActive = true;
    input().captureInkPlacementSources();
    // A reference to the live capture, not a copy. The reference length it holds is checked
    // against the length of the bent segment.
    const InkPlacementCapture& capture = input().inkPlacementCapture;
    ASSERT_TRUE(capture.active);
    EXPECT_NE(input().capturedInkStrokes(1, 1), nullptr);
    EXPECT_EQ(input().capturedInkStrokes(1, 2), nullptr) << "a straight drawing has no placement";
    EXPECT_DOUBLE_EQ(capture.reference, key().figures[0].segments[0].length);

    // Later steps of the same drag keep the first capture.
    figure(1).segments[0].drawingStrokes.clear();
    input().captureInkPlacementSources();
    EXPECT_EQ(input().capturedInkStrokes(1, 1)->size(), 1u);
    input().endPointerGesture();
    EXPECT_FALSE(input().inkPlacementCapture.active) << "released with the drag";
}

TEST_F(SelectionQueriesTest, ThePressedStrokeBecomesActiveAsTheToolAllows) {
    using namespace fixtures;
    Segment first = drawingLimb(1, 100, 0, {40, 100}, {strokeThrough({{0, 0}, {40, 0}})});
    // This segment has strokes 0 and 1, the first one only stroke 0. Looking for index 1 without a
    // segment id therefore has to pass over segment 1 and end at segment 2.
    Segment second = drawingLimb(
        2, 0, 100, {40, 100}, {strokeThrough({{0, 0}, {40, 0}}), strokeThrough({{0, 9}, {9, 9}})});
    Figure drawn = figureAt({0, 0}, {first, second});
    drawn.id = 1;

    struct Case {
        const char* name;
        int tool;
        int selected;
        int index;
        int segment;
        int expectedIndex;
        int expectedSegment;
        int expectedSelected;
    };
    // Edit records stroke 1 of segment 2 but leaves segment 1 selected, while move also selects
    // segment 2. IK with segment 1 selected ignores the stroke and reports that segment with index
    // -1.
    const std::vector<Case> cases{
        {"the pen only clears", ToolId::Pen, -1, 1, 2, -1, -1, -1},
        {"edit keeps the segment selection", ToolId::Edit, 1, 1, 2, 1, 2, 1},
        {"IK with a segment selected names it alone", ToolId::IK, 1, 1, 2, -1, 1, 1},
        {"move selects the stroke's segment", ToolId::Move, -1, 1, 2, 1, 2, 2},
        {"a known index finds the first segment holding it", ToolId::Move, -1, 1, -1, 1, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hub->tools().activeTool = c.tool;
        selection().selectedSegment = c.selected;
        // No row expects 7, so a call that fails to write one of the two fields is noticed.
        input().activeDrawingStrokeIndex = input().activeDrawingStrokeSegment = 7;
        // Far from every stroke: only the given index and id count.
        input().updateActiveDrawingStroke(&drawn, QPointF(5000, 5000), c.index, c.segment);
        EXPECT_EQ(input().activeDrawingStrokeIndex, c.expectedIndex);
        EXPECT_EQ(input().activeDrawingStrokeSegment, c.expectedSegment);
        EXPECT_EQ(selection().selectedSegment, c.expectedSelected);
    }

    // A lone segment is never selected through a stroke; no strokes, nothing.
    Figure lone = figureAt({0, 0}, {first});
    hub->tools().activeTool = ToolId::Move;
    selection().selectedSegment = -1;
    input().updateActiveDrawingStroke(&lone, QPointF(5000, 5000), 0, 1);
    EXPECT_EQ(input().activeDrawingStrokeSegment, 1);
    EXPECT_EQ(selection().selectedSegment, -1);
    // This limb has no ink, so the index 0 passed in is refused and the active stroke is cleared.
    Figure bare = figureAt({0, 0}, {limb(1, -1, 10, 0)});
    input().updateActiveDrawingStroke(&bare, QPointF(0, 0), 0, 1);
    EXPECT_EQ(input().activeDrawingStrokeIndex, -1);
}

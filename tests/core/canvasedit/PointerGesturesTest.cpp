#include "../../tools/ToolTestSupport.h"

#include "core/DisplayService.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/LayerService.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"

#include <QLineF>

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
        hub->buildFigure(key(), 0, 1);
        hub->buildFigure(key(), 0, 2);
        hub->canvasInput().moveClock = &fakeClock;
        fakeNow = 1000;
        hub->modified = false;
    }
    void TearDown() override {
        hub->canvasInput().moveClock = &QDateTime::currentMSecsSinceEpoch;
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
    EXPECT_TRUE(hub->modified);

    undo->undoIt();
    EXPECT_EQ(figure(2).location, QPointF(100, 0));
}

// A second press while a drag holds figure 2 (a pen and a mouse at once)
// picks nothing: the drag goes on with its own figure and stays one step.
TEST_F(PointerGesturesTest, ASecondPressDuringAGestureIsRefused) {
    press({100, 0});
    fakeNow += 100;
    drag({110, 0});
    const std::vector<int> grabbed = hub->selection().selectedFigureIds;
    ASSERT_EQ(grabbed, std::vector<int>{2});
    EXPECT_TRUE(hub->canvasInput().canvasMousePress({0, 0}, false, false, false, false, false,
                                                    false, false, false, false))
        << "the press is taken, so the canvas starts nothing of its own";
    EXPECT_EQ(hub->selection().selectedFigureIds, grabbed);
    fakeNow += 100;
    drag({120, 0});
    release({120, 0});
    EXPECT_EQ(figure(2).location, QPointF(120, 0));
    EXPECT_EQ(figure(1).location, QPointF(0, 0));
    EXPECT_EQ(undo->undoEntries().size(), 1u);

    // The gesture over, a press picks again.
    press({0, 0});
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{1});
    release({0, 0});
}

struct CutShortCase {
    const char* name;
    int toolPicked; // in the middle of the drag, before the release; -1: none
    bool released;  // else the gesture ends as a dialog or a double-click ends it
};

class CutShortGesture : public PointerGesturesTest,
                        public ::testing::WithParamInterface<CutShortCase> {};

// A drag that ends without its release committing keeps what it moved, and
// that is one undo step of its own: the next drag is another.
TEST_P(CutShortGesture, KeepsItsChangesAsOneUndoStep) {
    const CutShortCase& c = GetParam();
    press({100, 0});
    drag({120, 10});
    if (c.toolPicked >= 0)
        hub->tools().setActiveTool(c.toolPicked);
    if (c.released)
        release({120, 10});
    else
        hub->canvasInput().endPointerGesture();
    EXPECT_FALSE(hub->canvasInput().canvasGestureActive);
    EXPECT_EQ(figure(2).location, QPointF(120, 10));
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_FALSE(undo->isPending());
    EXPECT_TRUE(hub->modified);

    hub->tools().setActiveTool(ToolId::Move);
    gesture({0, 0}, {0, 30});
    EXPECT_EQ(undo->undoEntries().size(), 2u);
    undo->undoIt();
    undo->undoIt();
    EXPECT_EQ(figure(2).location, QPointF(100, 0));
    EXPECT_EQ(figure(1).location, QPointF(0, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CutShortGesture,
    ::testing::Values(
        // The line tool's key pressed in the middle of the drag, then the release.
        CutShortCase{"lineToolPicked", ToolId::Line, true},
        // The draw tool takes no release of the canvas's gestures at all.
        CutShortCase{"drawToolPicked", ToolId::Draw, true},
        // A dialog or a double-click ends the gesture without a release.
        CutShortCase{"endedWithoutARelease", -1, false}),
    [](const auto& info) { return std::string(info.param.name); });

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
    hub->selection().selectedFigureIds = {2};
    hub->selection().selectedSegmentPairs = {{2, 1}};
    // A modified press on empty canvas is what starts the lasso's gesture.
    EXPECT_FALSE(hub->canvasInput().canvasMousePress({300, 300}, !c.shiftLasso, false, c.shiftLasso,
                                                     false, false, false, false, false, false));
    hub->canvasInput().lassoSelect(c.points, c.shiftLasso);
    EXPECT_EQ(hub->selection().selectedFigureIds, c.figures);
    EXPECT_EQ(hub->selection().selectedSegmentPairs, c.segments);
    EXPECT_FALSE(hub->canvasInput().canvasGestureActive);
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
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{2});
    release({100, 0}, {.control = true, .shift = true});
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_TRUE(hub->modified);

    undo->undoIt();
    EXPECT_EQ(figure(2).attachedFigure, 1);
}

// Figure 3 beside them: one drawn stroke from (0, 60) to (60, 60), its
// origin at the stroke's start.
class PressCascadeTest : public PointerGesturesTest {
protected:
    void SetUp() override {
        PointerGesturesTest::SetUp();
        Figure drawing = makeFigure(3, {{1, -1}});
        drawing.location = QPointF(0, 60);
        drawing.segments[0].dx = 0.0;
        drawing.segments[0].length = 0.0;
        DrawingStroke stroke;
        ThickCubic cubic;
        cubic.p0 = QPointF(0, 60);
        cubic.cp1 = QPointF(20, 60);
        cubic.cp2 = QPointF(40, 60);
        cubic.p3 = QPointF(60, 60);
        stroke.cubics = {cubic};
        stroke.setThickness(4.0);
        drawing.segments[0].drawingStrokes = {stroke};
        key().figures.push_back(drawing);
        hub->buildFigure(key(), 0, 3);
    }
};

struct PressCase {
    const char* name;
    int tool;
    ToolKeys keys;
    QPointF at;
    int editMode;
    bool handled;
    std::vector<int> selected;
    int segment;
    bool dots = false; // bend dots and ellipse handles shown
    bool bend = false; // the press grabbed a bend dot
    bool ratio = false; // or an ellipse handle
};

class PressCascade : public PressCascadeTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PressCascade, PicksWhatLiesUnderThePress) {
    const PressCase& c = GetParam();
    hub->tools().activeTool = c.tool;
    hub->tools().editSelectionMode = c.editMode;
    const bool shown = hub->display().drawMiddleDots;
    hub->display().drawMiddleDots = c.dots;
    if (c.dots) {
        // Figure 2's limb as an ellipse: its handles at (105, -5) and (105, 5).
        figure(2).segments[0].type = Segment::Ellipse;
        figure(2).segments[0].ratio = 1.0;
        hub->buildFigure(key(), 0, 2);
        // Only a selected figure's dots are grabbed.
        hub->selection().selectedFigureIds = c.selected;
    }
    const bool handled =
        hub->canvasInput().canvasMousePress(c.at, c.keys.control && !c.keys.alt && !c.keys.shift,
                                            false, false, false, false, false, false, false, false);
    EXPECT_EQ(handled, c.handled);
    EXPECT_EQ(hub->selection().selectedFigureIds, c.selected);
    EXPECT_EQ(hub->selection().selectedSegment, c.segment);
    EXPECT_EQ(hub->canvasInput().bendHandleDrag, c.bend);
    EXPECT_EQ(hub->canvasInput().ratioHandleDrag, c.ratio);
    hub->canvasInput().endPointerGesture();
    hub->display().drawMiddleDots = shown;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PressCascade,
    ::testing::Values(
        PressCase{"segmentEndTakesItsSegment", ToolId::Move, {}, {20, 0}, 0, true, {1}, 2},
        PressCase{"originTakesTheFigure", ToolId::Move, {}, {100, 0}, 0, true, {2}, -1},
        PressCase{"limbBodyTakesTheFigure", ToolId::Move, {}, {105, 8}, 0, true, {2}, -1},
        // Ctrl alone leaves bodies to the lasso.
        PressCase{"ctrlOverABodyPicksNothing",
                  ToolId::Move,
                  {.control = true},
                  {105, 8},
                  0,
                  false,
                  {},
                  -1},
        PressCase{"strokeBodyTakesTheWholeDrawing", ToolId::Move, {}, {30, 60}, 0, true, {3}, -1},
        PressCase{"ikToolTakesDrawingsToo", ToolId::IK, {}, {30, 60}, 0, true, {3}, -1},
        PressCase{"editToolTakesDrawings", ToolId::Edit, {}, {30, 60}, 0, true, {3}, -1},
        // The edit tool's "Segments" mode leaves drawings out, "Drawings" joints.
        PressCase{"segmentsModeIgnoresStrokes", ToolId::Edit, {}, {30, 60}, 1, true, {}, -1},
        PressCase{"drawingsModeIgnoresJoints", ToolId::Edit, {}, {20, 0}, 2, true, {}, -1},
        PressCase{"emptyCanvasClearsTheSelection", ToolId::Move, {}, {300, 300}, 0, true, {}, -1},
        // Segment 1's bend dot (5, 0) lies nearer than its ends.
        PressCase{"bendDotTakesItsSegment", ToolId::Move, {}, {5, -3}, 0, true, {1}, 1, true, true},
        PressCase{"editToolTakesBendDots", ToolId::Edit, {}, {5, -3}, 0, true, {1}, 1, true, true},
        PressCase{"ikToolTakesBendDots", ToolId::IK, {}, {5, -3}, 0, true, {1}, 1, true, true},
        PressCase{"ellipseHandleTakesItsSegment",
                  ToolId::Move,
                  {},
                  {105, 5},
                  0,
                  true,
                  {2},
                  1,
                  true,
                  false,
                  true},
        PressCase{"hiddenDotsLeaveTheEnd", ToolId::Move, {}, {5, -3}, 0, true, {1}, 1},
        PressCase{
            "ctrlLeavesDotsOut", ToolId::Move, {.control = true}, {5, -3}, 0, true, {1}, 1, true},
        PressCase{"segmentsModeTakesDots", ToolId::Edit, {}, {5, -3}, 1, true, {1}, 1, true, true},
        PressCase{"drawingsModeLeavesDots", ToolId::Edit, {}, {5, -3}, 2, true, {}, -1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PressCascadeTest, ADrawingDraggedByItsStrokeMovesWithItsInk) {
    gesture({30, 60}, {40, 65});
    EXPECT_EQ(figure(3).location, QPointF(10, 65));
    EXPECT_EQ(figure(3).segments[0].drawingStrokes[0].cubics[0].p0, QPointF(10, 65));
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    EXPECT_EQ(figure(3).segments[0].drawingStrokes[0].cubics[0].p0, QPointF(0, 60));
}

TEST_F(PressCascadeTest, ADrawnStrokeMovesWithItsOrigin) {
    hub->tools().activeTool = ToolId::Draw;
    hub->canvasInput().commitPolylineStroke({{200, 200}, {260, 240}, {320, 200}}, {}, {}, -1, -1,
                                            false);
    hub->tools().activeTool = ToolId::Move;
    const Figure drawn = key().figures.back();
    Utilities& shapes = Utilities::instance();
    const QPointF before = shapes.figureBoundingRect(drawn, false).rectangle.center();
    gesture(drawn.location, drawn.location + QPointF(40, 30));
    const Figure& moved = *key().findFigure(drawn.id);
    const QPointF shift = shapes.figureBoundingRect(moved, false).rectangle.center() - before;
    EXPECT_NEAR(shift.x(), 40, 0.5);
    EXPECT_NEAR(shift.y(), 30, 0.5);
    EXPECT_EQ(undo->undoEntries().size(), 2u);
}

struct ShapeCase {
    const char* name;
    int type;
    bool bendy;
    double curve;
};

class MovedShape : public PointerGesturesTest, public ::testing::WithParamInterface<ShapeCase> {};

// A figure dragged whole keeps its built shapes, shifted: they match what
// building it again where it now stands gives.
TEST_P(MovedShape, MatchesARebuildAtTheNewPlace) {
    Segment& limb = figure(2).segments.front();
    limb.type = GetParam().type;
    limb.bendy = GetParam().bendy;
    limb.curve = GetParam().curve;
    limb.ratio = 0.5;
    hub->buildFigure(key(), 0, 2);
    press({100, 0});
    drag({117.5, 3.25});
    const SegmentShape shifted = figure(2).segments.front().shape;
    EXPECT_EQ(figure(2).location, QPointF(117.5, 3.25));
    hub->buildFigure(key(), 0, 2);
    const SegmentShape built = figure(2).segments.front().shape;
    release({117.5, 3.25});
    const auto near = [](QPointF a, QPointF b) { return QLineF(a, b).length() < 1e-6; };
    EXPECT_TRUE(near(shifted.start, built.start));
    EXPECT_TRUE(near(shifted.end, built.end));
    const QRectF a = shifted.placement().map(shifted.path).boundingRect();
    const QRectF b = built.placement().map(built.path).boundingRect();
    EXPECT_TRUE(near(a.topLeft(), b.topLeft()) && near(a.bottomRight(), b.bottomRight()))
        << "shifted path " << a.x() << "," << a.y() << " built " << b.x() << "," << b.y();
}

INSTANTIATE_TEST_SUITE_P(Table, MovedShape,
                         ::testing::Values(ShapeCase{"line", 0, false, 0.0},
                                           ShapeCase{"curvedLine", 0, false, 40.0},
                                           ShapeCase{"bendyLine", 0, true, 90.0},
                                           ShapeCase{"ellipse", 1, false, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointerGesturesTest, CtrlOnASegmentTogglesItAsTheTemporaryRootWithoutADrag) {
    for (const int tool : {ToolId::Move, ToolId::IK}) {
        SCOPED_TRACE(tool);
        hub->tools().activeTool = tool;
        gesture({20, 0}, {60, 40}, {.control = true});
        EXPECT_EQ(figure(1).tempRootSegmentId, 2);
        EXPECT_EQ(figure(1).location, QPointF(0, 0)) << "no drag";
        gesture({20, 0}, {20, 0}, {.control = true});
        EXPECT_EQ(figure(1).tempRootSegmentId, -1) << "a second press lets it go";
    }
    // An attached figure turns about its attach point only.
    Figure hanging = makeFigure(2, {{1, -1}, {2, 1}});
    hanging.attachedFigure = 1;
    hanging.attachedSegment = 2;
    hanging.location = QPointF(20, 0);
    figure(2) = hanging;
    hub->buildFigure(key(), 0, 1);
    gesture({40, 0}, {40, 0}, {.control = true});
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{2});
    EXPECT_EQ(figure(2).tempRootSegmentId, -1);
    EXPECT_TRUE(undo->undoEntries().empty());
}

// With the dots shown, a drag of segment 1's bend dot bends it and one of
// figure 2's ellipse handle sets its ratio; each is one undo step.
TEST_F(PointerGesturesTest, DraggingABendDotOrAnEllipseHandleShapesTheSegment) {
    ASSERT_TRUE(hub->display().drawMiddleDots) << "shown by default";
    figure(2).segments[0].type = Segment::Ellipse;
    figure(2).segments[0].ratio = 1.0;
    hub->buildFigure(key(), 0, 2);
    hub->selection().selectedFigureIds = {1};
    gesture({5, -3}, {5, -12});
    EXPECT_NE(figure(1).segments[0].curve, 0.0);
    EXPECT_EQ(Utilities::instance().segmentPosition(figure(1), figure(1).segments[0]),
              QPointF(10, 0))
        << "the ends stay";
    hub->selection().selectedFigureIds = {2};
    gesture({105, 5}, {105, 8});
    EXPECT_DOUBLE_EQ(figure(2).segments[0].ratio, 1.6);
    EXPECT_EQ(figure(2).location, QPointF(100, 0));
    EXPECT_EQ(undo->undoEntries().size(), 2u);
    EXPECT_TRUE(hub->modified);
    undo->undoIt();
    undo->undoIt();
    EXPECT_EQ(figure(1).segments[0].curve, 0.0);
    EXPECT_EQ(figure(2).segments[0].ratio, 1.0);

    // Alt+Ctrl on a bend dot turns the segment bendy, and starts no drag.
    hub->selection().selectedFigureIds = {1};
    gesture({5, -3}, {5, -12}, {.control = true, .alt = true});
    EXPECT_TRUE(figure(1).segments[0].bendy);
    EXPECT_EQ(figure(1).segments[0].curve, 0.0);
    EXPECT_EQ(figure(1).location, QPointF(0, 0));
}

// Figure 2 dragged by its origin onto segment 2's end with Alt and Ctrl held
// at the release becomes a branch of figure 1, in the drag's undo step.
TEST_F(PointerGesturesTest, AltCtrlAtTheReleaseJoinsTheDraggedFigure) {
    gesture({100, 0}, {20, 0}, {.control = true, .alt = true});
    ASSERT_EQ(key().figures.size(), 1u);
    EXPECT_EQ(figure(1).segments.size(), 3u);
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{1});
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_TRUE(hub->modified);
    undo->undoIt();
    ASSERT_EQ(key().figures.size(), 2u);
    EXPECT_EQ(figure(2).location, QPointF(100, 0));

    // Released over nothing, the drag is an ordinary move.
    gesture({100, 0}, {200, 50}, {.control = true, .alt = true});
    EXPECT_EQ(key().figures.size(), 2u);
    EXPECT_EQ(figure(2).location, QPointF(200, 50));
}

struct TemporaryRootCase {
    const char* name;
    QPointF from;
    QPointF via;
    QPointF to;
    ToolKeys keys;
    QPointF origin;     // of figure 1 after the release
    QPointF firstJoint; // segment 1's end, where figure 2 hangs
    QPointF rootJoint;  // segment 2's end
};

class TemporaryRootDragTest : public PointerGesturesTest,
                              public ::testing::WithParamInterface<TemporaryRootCase> {};

// Figure 1 is a chain of three segments along x whose last end (30, 0) is
// its temporary root; figure 2 hangs on segment 1's end (10, 0). The drag
// turns the figure about the temporary root; after the release the figure has
// its own root, segment ids and flags again, figure 2 still hangs on segment
// 1, and the whole drag is one undo step.
TEST_P(TemporaryRootDragTest, TurnsAboutItAndKeepsTheRootIdsAndAttachments) {
    const TemporaryRootCase& c = GetParam();
    figure(1) = makeFigure(1, {{1, -1}, {2, 1}, {3, 2}});
    figure(1).tempRootSegmentId = 3;
    figure(1).segments[0].isStatic = true; // on the way back to the origin
    figure(2).attachedFigure = 1;
    figure(2).attachedSegment = 1;
    figure(2).location = QPointF(10, 0);
    figure(2).segments[0].dx = 0.0; // hanging down, away from figure 1's joints
    figure(2).segments[0].dy = 10.0;
    hub->buildFigure(key(), 0, 1);
    press(c.from, c.keys);
    drag(c.via, c.keys);
    drag(c.to, c.keys);
    release(c.to, c.keys);
    const auto near = [](QPointF a, QPointF b) { return QLineF(a, b).length() < 1e-6; };
    const auto text = [](QPointF p) { return std::to_string(p.x()) + ", " + std::to_string(p.y()); };
    Utilities& shapes = Utilities::instance();
    const Figure& turned = figure(1);
    ASSERT_EQ(turned.segments.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(turned.segments[std::size_t(i)].id, i + 1);
        EXPECT_EQ(turned.segments[std::size_t(i)].parent, i == 0 ? -1 : i);
    }
    EXPECT_TRUE(turned.segments[0].isStatic) << "flags come back";
    EXPECT_EQ(turned.tempRootSegmentId, 3);
    EXPECT_TRUE(near(turned.location, c.origin)) << text(turned.location);
    const QPointF first = shapes.segmentPosition(turned, turned.segments[0]);
    EXPECT_TRUE(near(first, c.firstJoint)) << text(first);
    const QPointF root = shapes.segmentPosition(turned, turned.segments[2]);
    EXPECT_TRUE(near(root, c.rootJoint)) << text(root);
    EXPECT_EQ(figure(2).attachedFigure, 1);
    EXPECT_EQ(figure(2).attachedSegment, 1);
    EXPECT_TRUE(near(figure(2).location, c.firstJoint)) << text(figure(2).location);
    EXPECT_TRUE(hub->canvasInput().tempRootedFigures.empty());
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_TRUE(hub->modified);

    undo->undoIt();
    EXPECT_EQ(figure(1).location, QPointF(0, 0));
    EXPECT_EQ(figure(1).tempRootSegmentId, 3);
    EXPECT_EQ(figure(2).location, QPointF(10, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TemporaryRootDragTest,
    ::testing::Values(
        // Shift on the origin turns the figure half round about (30, 0).
        TemporaryRootCase{"shiftDragOfTheOrigin", {0, 0}, {30, -30}, {60, 0}, {.shift = true},
                          {60, 0}, {50, 0}, {30, 0}},
        // Segment 2's end turns about the root, not about the origin.
        TemporaryRootCase{"dragOfAJoint", {20, 0}, {25, -5}, {30, -10}, {}, {30, -30}, {30, -20},
                          {30, 0}},
        // A press on the temporary root takes the figure as its origin does.
        TemporaryRootCase{"dragOfTheRootMovesTheFigure", {30, 0}, {35, 5}, {40, 10}, {}, {10, 10},
                          {20, 10}, {40, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

// Figure 1 is a chain of four segments along x; a Ctrl-press with the IK
// tool makes segment 2's end (20, 0) its temporary root. Dragging segment 4's
// end then solves the chain from that root: the origin and segments 1 and 2
// stay, and after the release the figure has its own root and ids again, all
// in one undo step. A click without a drag changes nothing.
TEST_F(PointerGesturesTest, AnIkDragSolvesFromTheTemporaryRoot) {
    ToolSettingsService& settings = hub->toolSettings();
    const int chainLength = settings.ikChainLength;
    settings.ikChainLength = 0; // the whole chain up to the root
    hub->tools().setActiveTool(ToolId::IK);
    figure(1) = makeFigure(1, {{1, -1}, {2, 1}, {3, 2}, {4, 3}});
    hub->buildFigure(key(), 0, 1);
    gesture({20, 0}, {20, 0}, {.control = true});
    ASSERT_EQ(figure(1).tempRootSegmentId, 2);
    const Figure before = figure(1);
    press({40, 0});
    release({40, 0});
    EXPECT_TRUE(undo->undoEntries().empty()) << "a click";
    EXPECT_EQ(figure(1).segments, before.segments);

    press({40, 0});
    drag({35, 8});
    EXPECT_FALSE(hub->canvasInput().tempRootedFigures.empty()) << "rooted for the drag";
    drag({30, 15});
    release({30, 15});
    settings.ikChainLength = chainLength;
    const auto near = [](QPointF a, QPointF b, double within) {
        return QLineF(a, b).length() < within;
    };
    const Utilities& shapes = Utilities::instance();
    const Figure& posed = figure(1);
    ASSERT_EQ(posed.segments.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(posed.segments[std::size_t(i)].id, i + 1);
        EXPECT_EQ(posed.segments[std::size_t(i)].parent, i == 0 ? -1 : i);
    }
    EXPECT_EQ(posed.tempRootSegmentId, 2);
    EXPECT_TRUE(near(posed.location, {0, 0}, 1e-6));
    EXPECT_TRUE(near(shapes.segmentPosition(posed, posed.segments[0]), {10, 0}, 1e-6));
    EXPECT_TRUE(near(shapes.segmentPosition(posed, posed.segments[1]), {20, 0}, 1e-6))
        << "the temporary root holds";
    EXPECT_TRUE(near(shapes.segmentPosition(posed, posed.segments[3]), {30, 15}, 0.5))
        << "the end follows the pointer";
    EXPECT_TRUE(hub->canvasInput().tempRootedFigures.empty());
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_TRUE(hub->modified);

    undo->undoIt();
    EXPECT_EQ(figure(1).segments, before.segments);
}

struct PressEditCase {
    const char* name;
    int tool;
    ToolKeys keys;
    std::size_t figures; // on the key after the press
};

class PressEdit : public PointerGesturesTest, public ::testing::WithParamInterface<PressEditCase> {};

// Alt+Ctrl roots figure 1 at segment 2's end; Alt tears segment 2 off. The
// drag that follows belongs to the same undo step.
TEST_P(PressEdit, IsOneUndoStepWithTheDragThatFollows) {
    const PressEditCase& c = GetParam();
    hub->tools().activeTool = c.tool;
    press({20, 0}, c.keys);
    EXPECT_EQ(key().figures.size(), c.figures);
    const int moved = hub->selection().selectedFigureIds.front();
    const QPointF pressed = figure(moved).location;
    if (c.keys.control) {
        EXPECT_EQ(pressed, QPointF(20, 0)) << "the new root is the segment's end";
    } else {
        EXPECT_EQ(figure(1).segments.size(), 1u);
    }
    drag({30, 10}, c.keys);
    release({30, 10}, c.keys);
    if (c.tool == ToolId::Move) {
        EXPECT_EQ(figure(moved).location, pressed + QPointF(10, 10));
    }
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_TRUE(hub->modified);
    undo->undoIt();
    EXPECT_EQ(key().figures.size(), 2u);
    EXPECT_EQ(figure(1).location, QPointF(0, 0));
    EXPECT_EQ(figure(1).segments.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PressEdit,
    ::testing::Values(
        PressEditCase{"moveAltCtrlReroots", ToolId::Move, {.control = true, .alt = true}, 2},
        PressEditCase{"editAltCtrlReroots", ToolId::Edit, {.control = true, .alt = true}, 2},
        PressEditCase{"moveAltRipsOff", ToolId::Move, {.alt = true}, 3},
        PressEditCase{"editAltRipsOff", ToolId::Edit, {.alt = true}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointerGesturesTest, PickAcrossLayersSwitchesToTheLayerOfTheFigureUnderThePress) {
    Layer other = hub->layers.front();
    other.frames.clear();
    Figure far = makeFigure(7, {{1, -1}});
    far.location = QPointF(300, 300);
    other.frames[0].figures = {far};
    hub->layers.push_back(other);
    hub->buildFigure(hub->layers.back().frames.at(0), 1, 7);

    press({300, 300});
    release({300, 300});
    EXPECT_EQ(hub->currentLayer, 0) << "off: the press only clears the selection";
    EXPECT_TRUE(hub->selection().selectedFigureIds.empty());

    hub->selection().pickAcrossLayers = true;
    gesture({300, 300}, {310, 300});
    EXPECT_EQ(hub->currentLayer, 1);
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{7});
    EXPECT_EQ(hub->layers.back().frames.at(0).figures.front().location, QPointF(310, 300));

    hub->layers.back().visible = false;
    hub->layerCommands().switchToLayer(0);
    press({310, 300});
    EXPECT_EQ(hub->currentLayer, 0) << "hidden layers are not tried";
    hub->canvasInput().endPointerGesture();
    hub->selection().pickAcrossLayers = false;
}

} // namespace

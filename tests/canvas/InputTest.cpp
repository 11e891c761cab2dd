/*
 * Drives a Viewer with synthetic mouse, pen, touch, key and pinch input and checks what each
 * gesture leaves in the scene, the selection, the undo list and the view. The fixture fits a 640 x
 * 400 canvas over one empty key. Its helpers turn scene points into widget positions and send
 * events synchronously, so a test can read the result on the next line. The hub, its tool settings
 * and the undo list come from shared instances, so tests put back what they change. Near the end,
 * a recording tool takes the sculpt tool's place in the registry to show exactly which events the
 * canvas forwards.
 */
#include "CanvasTestSupport.h"

#include "brushes/DrawBrushOverlay.h"
#include "canvas/PenSample.h"
#include "canvas/TemporaryToolHost.h"
#include "core/Commands.h"
#include "core/Tool.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/ClipChangeService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/Utilities.h"
#include "model/DrawingStroke.h"
#include "strokes/SculptBrush.h"
#include "tools/EraserTool.h"
#include "tools/PenTool.h"
#include "tools/StrokeInput.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabletEvent>
#include <QTest>
#include <QTouchEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace {

// A canvas fitted to 640 x 400 over an empty scene with one key.
class CanvasInput : public ::testing::Test {
protected:
    // Works on the shared Director, so everything a test here depends on is set explicitly instead
    // of being taken from whatever ran before: one empty key at frame 0, no undo entries, no
    // snapping, no stabilization and a default brush.
    void SetUp() override {
        hub = Director::instance();
        setUpLayers(*hub, {{{0, {}}}});
        Undo::instance()->clear();
        // Snapping and stabilization both alter the points a drag delivers. With them off, a
        // committed stroke can be compared with the points that were sent.
        hub->toolSettings().snapEnabled = false;
        hub->toolSettings().stringStabilization = false;
        hub->toolSettings().toolColorSlot(DrawSlot).stabilization = 0;
        hub->toolSettings().toolColorSlot(DrawSlot).brush = StrokeBrushSettings();
        // The runner takes the place of opening a real menu, which would wait for a person. It
        // counts the call and notes the position and the number of entries. It captures the
        // fixture, so it must not stay installed beyond the test.
        hub->canvasInput().menus().setCanvasMenuRunner([this](QMenu& menu, QPoint at) {
            ++menusShown;
            menuAt = at;
            menuEntries = menu.actions().size();
        });
        // A widget is never resized below its minimum size; lifting the minimum makes sure the
        // canvas really gets 640 x 400.
        viewer.setMinimumSize(0, 0);
        viewer.resize(640, 400);
        // Comes after the resize, because the fit depends on the size of the widget.
        viewer.fitToViewport();
    }
    // Runs before the members are destroyed. The menu runner goes first because it holds a pointer
    // to this fixture while the hub lives on.
    void TearDown() override {
        hub->canvasInput().menus().setCanvasMenuRunner({});
        hub->tools().setActiveTool(ToolId::Move);
        hub->selection().selectedFigureIds.clear();
    }

    // Widget position of a scene point.
    QPointF at(QPointF scene) const { return viewer.screenToScenePoint(scene); }

    // Sends one mouse event given in scene units. Here button is the one that changed and buttons
    // are those held after the event, so a move passes NoButton for the first and a release passes
    // NoButton for the second.
    void mouse(QEvent::Type type, QPointF scene, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Converted with the view as it stands at this event. While a gesture pans the view, the
        // same scene point lands on a different pixel from one event to the next.
        const QPointF local = at(scene);
        QMouseEvent event(type, local, local, viewer.mapToGlobal(local), button, buttons,
                          modifiers);
        // sendEvent delivers directly, without the event queue: the viewer has handled the event
        // when this returns.
        QCoreApplication::sendEvent(&viewer, &event);
    }
    // A left drag through the scene points.
    void drag(const std::vector<QPointF>& points, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              Qt::MouseButton button = Qt::LeftButton) {
        // Needs at least one point. A single point gives a press and a release at the same place,
        // which the tests use as a click.
        mouse(QEvent::MouseButtonPress, points.front(), button, button, modifiers);
        // The last point is sent twice, first as a move and then as the release, so a tool that
        // only follows moves still sees the end of the path.
        for (std::size_t i = 1; i < points.size(); ++i)
            mouse(QEvent::MouseMove, points[i], Qt::NoButton, button, modifiers);
        mouse(QEvent::MouseButtonRelease, points.back(), button, Qt::NoButton, modifiers);
    }

    // Looks the key up anew on each call. at() throws if frame 0 has no key, so a lost key fails
    // the test instead of quietly creating an empty one.
    const Frame& key() const { return hub->layers[0].frames.at(0); }
    std::size_t undoCount() const { return Undo::instance()->undoEntries().size(); }
    // A drawn figure keeps its strokes in its own drawing space; tests read them in the scene.
    DrawingStroke onlyStroke() const {
        // The first figure, its first segment and its first stroke must all exist, which is why
        // callers check the number of figures first. The stroke is returned by value; a caller
        // that binds it to a const reference keeps that copy alive, but later edits to the scene
        // do not show in it.
        const Figure& figure = key().figures.front();
        return drawingStrokesInWorld(figure, figure.segments.front(), &Utilities::instance())
            .front();
    }

    Director* hub = nullptr;
    Viewer viewer;
    // Written by the menu runner from SetUp: the number of menus asked for, then the global
    // position and the entry count of the latest one.
    int menusShown = 0;
    QPoint menuAt;
    int menuEntries = 0;
};

// Gives steps + 1 points, both ends included; steps must be above zero because it divides. For
// example, arc({0, 0}, 100, 0, 180, 40) makes 41 points 4.5 degrees apart, from (100, 0) through
// (0, 100) to (-100, 0). With y pointing down, growing angles turn clockwise on screen.
std::vector<QPointF> arc(QPointF centre, double radius, double fromDeg, double toDeg, int steps) {
    std::vector<QPointF> points;
    for (int i = 0; i <= steps; ++i) {
        const double a = (fromDeg + (toDeg - fromDeg) * i / steps) * M_PI / 180;
        points.push_back(centre + radius * QPointF(std::cos(a), std::sin(a)));
    }
    return points;
}

// A half circle is drawn from (100, 0) to (-100, 0), so the start and end of the committed curve
// are known whatever pieces the fit chooses.
TEST_F(CanvasInput, DrawToolStrokeBecomesOneFigureAsOneUndoStep) {
    hub->tools().activeTool = ToolId::Draw;
    drag(arc({0, 0}, 100, 0, 180, 40));
    ASSERT_EQ(key().figures.size(), 1u);
    EXPECT_EQ(undoCount(), 1u);
    // The copy returned by onlyStroke lives as long as this reference does.
    const DrawingStroke& stroke = onlyStroke();
    EXPECT_FALSE(stroke.cubics.empty());
    EXPECT_FALSE(stroke.closed);
    // The stroke is a fit through the samples rather than the samples themselves, so its ends are
    // only held to 1.5 units.
    EXPECT_NEAR(stroke.cubics.front().p0.x(), 100, 1.5);
    EXPECT_NEAR(stroke.cubics.back().p3.x(), -100, 1.5);
    // After the commit the gesture has to be gone as well: a pointer still marked down, or
    // leftover points, would leak into the next stroke.
    EXPECT_FALSE(viewer.pointerDown);
    EXPECT_TRUE(viewer.drawing.points().empty());

    // A click shorter than 5 scene units commits nothing.
    drag({{300, 300}, {302, 301}});
    // The drag above is sqrt(4 + 1) = 2.24 units long, so the count stays at the one figure drawn
    // before.
    EXPECT_EQ(key().figures.size(), 1u);
}

// The same short click is repeated with different modifiers. Only Alt may select the figure and
// open the session that adds strokes to it, and in no case may a figure be added.
TEST_F(CanvasInput, ShortAltClicksOfTheDrawToolPickTheFigureUnderThemAndCtrlClicksAStroke) {
    // A disc segment that takes drawing strokes, under the clicks.
    setUpLayers(*hub, {{{0, {discFigure(7, QPointF(0, 0), 60, Qt::black)}}}});
    hub->tools().activeTool = ToolId::Draw;
    struct Case {
        const char* name;
        std::vector<QPointF> points;
        Qt::KeyboardModifiers modifiers;
        bool picked;
        // Whether the click opens the multi-stroke session on the disc.
        bool adding;
    };
    const Case cases[] = {
        {"plain click", {{0, 0}, {2, 1}}, Qt::NoModifier, false, false},
        // Ctrl chooses a stroke to replace: the disc has none, so nothing is chosen.
        {"Ctrl click chooses a stroke", {{0, 0}, {2, 1}}, Qt::ControlModifier, false, false},
        {"Alt click adds strokes", {{0, 0}, {2, 1}}, Qt::AltModifier, true, true},
        // With exactly Ctrl the straight press-to-release distance decides.
        {"Ctrl wiggle back to the press",
         {{0, 0}, {40, 30}, {-30, 40}, {1, 2}},
         Qt::ControlModifier,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The session and the selection live on the shared hub. Without clearing them, a case
        // after the Alt click would start with figure 7 already chosen and its session open.
        hub->canvasInput().endMultiStrokeBuildSession();
        hub->selection().selectedFigureIds.clear();
        // The wiggle travels about 170 units (50 + 71 + 49) yet ends sqrt(1 + 4) = 2.24 from its
        // press. Measured along the path it would count as a stroke; measured straight it is a
        // click.
        drag(c.points, c.modifiers);
        EXPECT_EQ(key().figures.size(), 1u) << "a click commits no stroke";
        EXPECT_EQ(hub->selection().selectedFigureIds,
                  c.picked ? std::vector<int>{7} : std::vector<int>{});
        EXPECT_EQ(hub->canvasInput().multiStrokeSession.isActive(), c.adding);
        // Even with Ctrl no replace target is set, since the disc carries no stroke that could be
        // replaced.
        EXPECT_FALSE(hub->canvasInput().replaceTarget.isComplete());
        if (c.adding) {
            EXPECT_EQ(hub->canvasInput().multiStrokeSession.figureId, 7);
        }
    }
    hub->canvasInput().endMultiStrokeBuildSession();
}

// Brushes that lay something at each sample must keep the pointer's own points, while a plain
// brush may have them fitted to a few curves. One and the same drag is committed with each kind
// and the pieces are counted.
TEST_F(CanvasInput, StampAndLivelyBrushesKeepEveryCapturedSample) {
    hub->tools().activeTool = ToolId::Draw;
    // 41 samples 7.8 units apart: far above the capture's minimum distance.
    const std::vector<QPointF> samples = arc({0, 0}, 100, 0, 180, 40);
    struct Case {
        const char* name;
        int brush;
        bool raw;
    };
    for (const Case& c : {Case{"plain brush, fitted", 0, false}, Case{"stamp brush", 100, true},
                          Case{"lively ink", 52, true}}) {
        SCOPED_TRACE(c.name);
        // A fresh empty key for each case, so that the one figure found afterwards is the one this
        // brush drew.
        setUpLayers(*hub, {{{0, {}}}});
        hub->toolSettings().toolColorSlot(DrawSlot).brush.brushIndex = c.brush;
        drag(samples);
        ASSERT_EQ(key().figures.size(), 1u);
        const DrawingStroke& stroke = onlyStroke();
        // 41 samples have 40 gaps, and the bound of 39 allows for one piece less. Neighbouring
        // samples are 2 * 100 * sin(2.25 degrees) = 7.85 units apart and every second one 15.7, so
        // the limit of 12 lets a single step pass but catches a piece that skips a sample.
        if (c.raw) {
            // One straight piece from each sample to the next, no fit.
            EXPECT_GE(stroke.cubics.size(), samples.size() - 2);
            EXPECT_FALSE(stroke.strokeId.isEmpty());
            for (const ThickCubic& piece : stroke.cubics)
                EXPECT_LT(QLineF(piece.p0, piece.p3).length(), 12);
        } else {
            // A half circle needs only a handful of fitted curves. Ten or more would mean that the
            // samples came through unfitted.
            EXPECT_LT(stroke.cubics.size(), 10u);
        }
    }
    // The slot belongs to the shared settings; left alone, the last brush of the loop would stay
    // in it.
    hub->toolSettings().toolColorSlot(DrawSlot).brush = StrokeBrushSettings();
}

// The pen's pressure shapes the width only with the tool's pressure on: off,
// the drawn stroke is as even as its preview.
TEST_F(CanvasInput, PenPressureShapesTheDrawnWidthOnlyWhenTheToolTakesIt) {
    hub->tools().activeTool = ToolId::Draw;
    const std::vector<QPointF> samples = arc({0, 0}, 100, 0, 180, 40);
    ToolColorSlot& slot = hub->toolSettings().toolColorSlot(DrawSlot);
    // Kept so that the slot can be given back as it was found; SetUp does not set the pressure
    // switch.
    const bool savedPressure = slot.pressure;
    for (const bool pressure : {true, false}) {
        SCOPED_TRACE(pressure ? "pressure on" : "pressure off");
        setUpLayers(*hub, {{{0, {}}}});
        slot.pressure = pressure;
        // Sends the arc as tablet events: the first sample as the press, the last as the release
        // and the rest as moves. Pressure climbs evenly with the index, 0.2 at sample 0, 0.2 + 0.6
        // * 20 / 40 = 0.5 at sample 20 and 0.8 at sample 40.
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const QEvent::Type type = i == 0                    ? QEvent::TabletPress
                                      : i + 1 == samples.size() ? QEvent::TabletRelease
                                                                : QEvent::TabletMove;
            const QPointF local = at(samples[i]);
            QTabletEvent event(type, QPointingDevice::primaryPointingDevice(), local,
                               viewer.mapToGlobal(local), 0.2 + 0.6 * double(i) / 40, 0, 0, 0, 0, 0,
                               Qt::NoModifier, Qt::LeftButton,
                               type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
            QCoreApplication::sendEvent(&viewer, &event);
        }
        ASSERT_EQ(key().figures.size(), 1u);
        const DrawingStroke stroke = onlyStroke();
        // Start at the opposite ends of the range 0 to 1, so that the first piece replaces both.
        double lowest = 1;
        double highest = 0;
        for (const ThickCubic& piece : stroke.cubics) {
            lowest = std::min({lowest, piece.pressure0, piece.pressure1});
            highest = std::max({highest, piece.pressure0, piece.pressure1});
        }
        // The pen went from 0.2 to 0.8. The limits of 0.4 and 0.6 leave room for the fit to smooth
        // the ends and still require a clear spread.
        if (pressure) {
            EXPECT_LT(lowest, 0.4);
            EXPECT_GT(highest, 0.6);
        } else {
            // With pressure off, each piece stores the full value 1 at both ends, whatever the pen
            // reported.
            EXPECT_DOUBLE_EQ(lowest, 1.0);
            EXPECT_DOUBLE_EQ(highest, 1.0);
        }
    }
    slot.pressure = savedPressure;
}

TEST_F(CanvasInput, SnapClosesALongStrokeButNotAShortScribble) {
    hub->tools().activeTool = ToolId::Draw;
    hub->toolSettings().snapEnabled = true;
    struct Case {
        const char* name;
        std::vector<QPointF> points;
        Qt::KeyboardModifiers modifiers;
        bool closed;
    };
    // Stops 5 degrees short of a full turn: the gap from end to start is 2 * 120 * sin(2.5
    // degrees), about 10.5 units.
    std::vector<QPointF> loop = arc({0, 0}, 120, 0, 355, 60);
    // Ends at (2, 1), only 2.24 units from its start and so nearer than the loop's gap. Nearness
    // of the ends alone must therefore not close a stroke; its length has to count too.
    std::vector<QPointF> scribble = {{0, 0}, {6, 4}, {10, 0}, {5, -3}, {2, 1}};
    for (const Case& c : {Case{"loop", loop, Qt::NoModifier, true},
                          Case{"scribble", scribble, Qt::NoModifier, false},
                          Case{"Alt turns snapping off", loop, Qt::AltModifier, false}}) {
        SCOPED_TRACE(c.name);
        setUpLayers(*hub, {{{0, {}}}});
        drag(c.points, c.modifiers);
        // The scribble may end up committing nothing at all. That is accepted only for a case that
        // expects no closed stroke, and the stroke checks are skipped because onlyStroke needs a
        // figure.
        if (key().figures.empty()) {
            EXPECT_FALSE(c.closed);
            continue;
        }
        const DrawingStroke& stroke = onlyStroke();
        EXPECT_EQ(stroke.closed, c.closed);
        // Closing has to join the ends, not just set the flag: the last end point must meet the
        // first start point, with the gap of 10.5 units gone.
        if (c.closed) {
            EXPECT_NEAR(QLineF(stroke.cubics.back().p3, stroke.cubics.front().p0).length(), 0,
                        1e-6);
        }
    }
}

// All the drags pass through the same zigzag and end at (200, 37). With Shift only the press and
// the end may matter; with Ctrl added the line turns to the nearest 15 degree step.
TEST_F(CanvasInput, ShiftDrawsAStraightLineAndCtrlSnapsItsAngle) {
    hub->tools().activeTool = ToolId::Draw;
    const std::vector<QPointF> wiggle = {{0, 0}, {40, 30}, {80, -20}, {120, 40}, {200, 37}};
    struct Case {
        Qt::KeyboardModifiers modifiers;
        double angle; // of the committed chord, degrees; NaN for freehand
    };
    // atan2(37, 200) is about 10.5 degrees. That is past the halfway mark of 7.5, so the snapped
    // case expects 15 and not 0.
    const double freeAngle = std::atan2(37.0, 200.0) * 180 / M_PI;
    for (const Case& c : {Case{Qt::ShiftModifier, freeAngle},
                          Case{Qt::ShiftModifier | Qt::ControlModifier, 15.0}}) {
        SCOPED_TRACE(int(c.modifiers));
        setUpLayers(*hub, {{{0, {}}}});
        drag(wiggle, c.modifiers);
        ASSERT_EQ(key().figures.size(), 1u);
        const DrawingStroke& stroke = onlyStroke();
        const QPointF a = stroke.cubics.front().p0;
        const QPointF b = stroke.cubics.back().p3;
        // The angle is taken from the committed end points, so it covers the path from the pointer
        // to the stored stroke, not just the snapping function.
        EXPECT_NEAR(std::atan2(b.y() - a.y(), b.x() - a.x()) * 180 / M_PI, c.angle, 0.5);
        // Straight: every control point lies on the chord.
        for (const ThickCubic& piece : stroke.cubics) {
            // n is the unit normal of the chord, so its dot product with cp1 - a is the distance
            // of the control point from the line. Any of the zigzag left in the stroke would show
            // up there.
            const QLineF chord(a, b);
            const QPointF n = QPointF(-chord.dy(), chord.dx()) / chord.length();
            EXPECT_NEAR(QPointF::dotProduct(piece.cp1 - a, n), 0, 0.5);
        }
    }
}

// Calls the snapping function directly. A snapped point keeps its distance from the start and
// changes only its direction; with snapping off the point comes back as it was, and a point on the
// start stays there since it has no direction to snap.
TEST_F(CanvasInput, LineAngleSnapsToFifteenDegreeSteps) {
    struct Case {
        QPointF point;
        bool snap;
        QPointF expected;
    };
    // The length of (10, 10), so dividing by s and multiplying by 10 gives each component of a
    // line at 45 degrees. The point (10, 10.5) lies at 46.4 degrees with length 14.5; snapped to
    // 45 it becomes about (10.25, 10.25).
    const double s = std::sqrt(2.0) * 10;
    for (const Case& c :
         {Case{{10, 0.5}, true, {std::hypot(10, 0.5), 0}},
          Case{{10, 10.5}, true, {std::hypot(10, 10.5) / s * 10, std::hypot(10, 10.5) / s * 10}},
          Case{{10, 0.5}, false, {10, 0.5}}, Case{{0, 0}, true, {0, 0}}}) {
        const QPointF r = snapLineAngle({0, 0}, c.point, c.snap);
        EXPECT_NEAR(r.x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(r.y(), c.expected.y(), 1e-9);
    }
}

// Two states in which a drawing tool may not change the key: a locked layer, and a frame between
// keys. The layer is unlocked before the second drag, so that the in-between frame alone has to
// refuse it.
TEST_F(CanvasInput, BrushToolsStayOffLockedLayersAndInBetweenFrames) {
    hub->tools().activeTool = ToolId::Draw;
    hub->layers[0].locked = true;
    drag(arc({0, 0}, 100, 0, 90, 10));
    EXPECT_TRUE(key().figures.empty());
    hub->layers[0].locked = false;
    hub->playback().onTweenFrame = true;
    drag(arc({0, 0}, 100, 0, 90, 10));
    EXPECT_TRUE(key().figures.empty());
    EXPECT_EQ(hub->selection().timelineSelection.sceneRow, TimelineRowSelection::BackgroundRow)
        << "a press beside the figures selects the in-between's background cell";
    // The playback state is on the shared hub and neither SetUp nor TearDown resets it.
    hub->playback().onTweenFrame = false;
}

TEST_F(CanvasInput, BackspaceTakesBackThePenToolsLastAnchor) {
    // The nodes are read and set on the registered tool itself, since that is the object the
    // canvas hands its keys to.
    auto* pen = dynamic_cast<PenTool*>(hub->tools().toolObject(ToolId::Pen));
    ASSERT_TRUE(pen);
    hub->tools().activeTool = ToolId::Pen;
    // Two corner nodes. The handles are positions, not offsets, so a handle equal to its anchor
    // means no handle at all.
    pen->nodes = {PenNode{{0, 0}, {0, 0}, {0, 0}}, PenNode{{50, 0}, {50, 0}, {50, 0}}};
    // With nothing left to take back the key goes on to the window.
    for (const auto& [left, accepted] : {std::pair{1, true}, {0, true}, {0, false}}) {
        // Three presses against two nodes: the first leaves one, the second none, and the third
        // finds nothing and must come back unaccepted, so that another handler can use the key.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(&viewer, &press);
        EXPECT_EQ(pen->nodes.size(), left);
        EXPECT_EQ(press.isAccepted(), accepted);
    }
    hub->tools().activeTool = ToolId::Move;
}

// One right button, three outcomes, decided by how far the pointer goes and whether a figure is
// selected. The menu counter stays at 1 through both longer drags, which shows that neither of
// them opens a menu at its release.
TEST_F(CanvasInput, RightClickWithinEightPixelsOpensTheMenuBeyondItDrags) {
    setUpLayers(*hub, {{{0, {discFigure(5, {0, 0}, 40, Qt::red)}}}});
    // The figure menu lists registered actions; these stand in for the window's.
    QAction copy;
    QAction remove;
    Commands::instance()->registerAction(&copy, "copy", 0);
    Commands::instance()->registerAction(&remove, "delete", 0);
    // zoomProduct is the number of pixels to a scene unit, so its inverse lets the drags be
    // written in pixels: 5 * scenePerPixel is 5 pixels on the widget at whatever zoom the fit
    // chose.
    const double scenePerPixel = 1 / viewer.zoomProduct();

    // Within 8 widget pixels: the menu for the press position.
    drag({{0, 0}, {5 * scenePerPixel, 0}}, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(menusShown, 1);
    // The menu belongs to the press at (0, 0), not to the release 5 pixels to the right.
    EXPECT_EQ(menuAt, viewer.mapToGlobal(at({0, 0})).toPoint());
    // At least the two actions registered above; the menu may hold further entries.
    EXPECT_GE(menuEntries, 2);

    // Beyond it with nothing selected: the view pans, no menu.
    hub->selection().selectedFigureIds.clear();
    const QPointF offset = viewer.viewOffset;
    drag({{0, 0}, {20 * scenePerPixel, 0}, {40 * scenePerPixel, 0}}, Qt::NoModifier,
         Qt::RightButton);
    EXPECT_EQ(menusShown, 1);
    EXPECT_NE(viewer.viewOffset, offset);

    // With a selected figure: the figure moves as one undo step.
    viewer.fitToViewport();
    // Selected again by hand, since the drag before needed an empty selection in order to pan.
    hub->selection().selectedFigureIds = {5};
    const QPointF before = key().figures.front().location;
    const std::size_t undos = undoCount();
    drag({{0, 0}, {10 * scenePerPixel, 0}, {30 * scenePerPixel, 0}}, Qt::NoModifier,
         Qt::RightButton);
    EXPECT_EQ(menusShown, 1);
    // Only the direction is checked. The pointer has to leave the 8 pixel zone first, and how much
    // of that stretch reaches the figure is left open.
    EXPECT_GT(key().figures.front().location.x(), before.x());
    EXPECT_EQ(undoCount(), undos + 1);
}

// Panning changes the view and not the drawing, so the lock on the layer must not stop it, whether
// it comes from the middle button under a drawing tool or from the pan tool's own left button.
TEST_F(CanvasInput, MiddleButtonPansEvenOnALockedLayerAndThePanToolWithTheLeft) {
    hub->layers[0].locked = true;
    for (auto [tool, button] :
         {std::pair{ToolId::Draw, Qt::MiddleButton}, std::pair{ToolId::Pan, Qt::LeftButton}}) {
        hub->tools().activeTool = tool;
        const QPointF offset = viewer.viewOffset;
        drag({{0, 0}, {10, 0}, {30, 0}}, Qt::NoModifier, button);
        // The distance is not compared: the drag converts its scene points through a view that is
        // moving under it.
        EXPECT_NE(viewer.viewOffset, offset) << tool;
        // The release has to mark the view as settled again, or it would still count as being in
        // motion.
        EXPECT_TRUE(viewer.viewSettled);
    }
    hub->layers[0].locked = false;
}

// Each drag circles the disc at radius 150, so its origin and both ends of its segment lie well
// inside. The modifiers alone decide what is gathered, and with both held neither selection is
// filled.
TEST_F(CanvasInput, CtrlOrShiftPressesOnEmptyCanvasDrawALasso) {
    // Shift gathers figures by origin, Ctrl segments by their ends.
    struct Case {
        Qt::KeyboardModifiers modifiers;
        bool figures;
        bool segments;
    };
    for (const Case& c :
         {Case{Qt::ControlModifier, false, true}, Case{Qt::ShiftModifier, true, false},
          Case{Qt::ControlModifier | Qt::ShiftModifier, false, false}}) {
        SCOPED_TRACE(int(c.modifiers));
        setUpLayers(*hub, {{{0, {discFigure(5, {0, 0}, 10, Qt::red)}}}});
        hub->selection().selectedFigureIds.clear();
        // Segment pairs are a selection of their own. Left from the Ctrl case, they would make the
        // Shift case fail.
        hub->selection().selectedSegmentPairs.clear();
        hub->tools().activeTool = ToolId::Move;
        std::vector<QPointF> loop = arc({0, 0}, 150, 0, 360, 40);
        drag(loop, c.modifiers);
        // Both sides are booleans: the case says whether figure 5 should have been gathered, and a
        // selection of anything else counts as not gathered.
        EXPECT_EQ(hub->selection().selectedFigureIds == std::vector<int>{5}, c.figures);
        EXPECT_EQ(!hub->selection().selectedSegmentPairs.empty(), c.segments);
        EXPECT_FALSE(viewer.lassoShown);
    }
}

TEST_F(CanvasInput, CameraKnobsSnapAndClamp) {
    hub->tools().activeTool = ToolId::Camera;
    // The panel and its knobs are placed by hand, so the positions pressed below are certain to
    // hit them. Half the width, 320, is the middle the rotation is measured from.
    viewer.viewportWidth = 640;
    viewer.cameraPanelRect = QRectF(100, 300, 440, 90);
    viewer.cameraRotationKnobRect = QRectF(315, 350, 10, 10);
    viewer.cameraZoomKnobRect = QRectF(140, 320, 10, 10);
    // Works in widget pixels and leaves out the scene conversion, because the camera panel lies on
    // the widget and not in the scene.
    const auto widgetDrag = [this](QPointF from, QPointF to) {
        QMouseEvent press(QEvent::MouseButtonPress, from, from, from, Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&viewer, &press);
        QMouseEvent move(QEvent::MouseMove, to, to, to, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&viewer, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, to, to, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(&viewer, &release);
    };
    struct Case {
        double x;
        double rotation;
    };
    // The press hits the middle of the rotation knob. In these cases a pixel from 320 stands for a
    // degree: 350 gives 30. A pointer 1.5 pixels off snaps to 0, while 900 and -300 run into the
    // limits of 180 and -180.
    for (const Case& c : {Case{321.5, 0}, Case{350, 30}, Case{900, 180}, Case{-300, -180}}) {
        widgetDrag({320, 355}, {c.x, 355});
        EXPECT_DOUBLE_EQ(hub->propKeyframes.cameraKeyAt(0).rotation, c.rotation) << c.x;
    }
    // Both ends of the zoom slider: far left of the panel the scale stops at 1, far right of it at
    // 360.
    for (const auto& [x, scale] : {std::pair{50.0, 1.0}, std::pair{2000.0, 360.0}}) {
        widgetDrag({145, 325}, {x, 325});
        EXPECT_DOUBLE_EQ(hub->propKeyframes.cameraKeyAt(0).scale, scale) << x;
    }
    // Ctrl outside the panel recentres the camera; a click inside on no control does nothing.
    hub->propKeyframes.cameraKeyAt(0).offsetX = 50;
    // The panel begins at (100, 300), so (20, 20) is outside it. The press alone has to clear the
    // offset of 50 set just before.
    QMouseEvent ctrlPress(QEvent::MouseButtonPress, QPointF(20, 20), QPointF(20, 20),
                          QPointF(20, 20), Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(&viewer, &ctrlPress);
    EXPECT_DOUBLE_EQ(hub->propKeyframes.cameraKeyAt(0).offsetX, 0);
}

// The eraser crosses the stroke in several moves. All of them together must make one undo step,
// and a drag that touches nothing must make none.
TEST_F(CanvasInput, EraserAcrossAStrokeIsOneUndoStep) {
    hub->tools().activeTool = ToolId::Draw;
    drag({{-100, 0}, {-50, 0}, {0, 0}, {50, 0}, {100, 0}});
    ASSERT_EQ(key().figures.size(), 1u);
    const std::size_t pieces = onlyStroke().cubics.size();
    const std::size_t undos = undoCount();
    hub->tools().activeTool = ToolId::Eraser;
    hub->toolSettings().eraserThickness = 20;
    drag({{0, -60}, {0, -20}, {0, 0}, {0, 20}, {0, 60}});
    EXPECT_EQ(undoCount(), undos + 1);
    const auto& strokes = key().figures.front().segments.front().drawingStrokes;
    // A cut may split the stroke in two or leave one stroke with a different number of pieces, and
    // either counts. What it must not leave is a single stroke with as many pieces as before.
    bool cut = strokes.size() != 1 || strokes.front().cubics.size() != pieces;
    EXPECT_TRUE(cut);
    // An eraser drag over empty canvas records nothing.
    drag({{300, -60}, {300, 60}});
    EXPECT_EQ(undoCount(), undos + 1);
}

// Calls the pen handler directly to see its return value, which tells whether the pen event was
// taken. Pressures outside 0 to 1 are sent on purpose, both in the press and in the moves.
TEST_F(CanvasInput, PenDrivesBrushStrokesAndClampsPressure) {
    hub->tools().activeTool = ToolId::Draw;
    hub->toolSettings().toolColorSlot(DrawSlot).pressure = true;
    const QPointingDevice* device = QPointingDevice::primaryPointingDevice();
    const auto pen = [&](QEvent::Type type, QPointF scene, double pressure, Qt::MouseButton button,
                         Qt::MouseButtons buttons) {
        return viewer.handlePenEvent(type, at(scene), viewer.mapToGlobal(at(scene)), pressure,
                                     button, buttons, Qt::NoModifier, device, 1000);
    };
    // A release without a stroke is not taken.
    EXPECT_FALSE(pen(QEvent::TabletRelease, {0, 0}, 0.5, Qt::LeftButton, Qt::NoButton));
    // The press reports 1.7, which has to be stored as 1.0.
    EXPECT_TRUE(pen(QEvent::TabletPress, {0, 0}, 1.7, Qt::LeftButton, Qt::LeftButton));
    EXPECT_DOUBLE_EQ(viewer.pointerPressure, 1.0);
    EXPECT_TRUE(viewer.penStrokeActive);
    // Mouse events are refused while the pen draws.
    const QPointF local = at({10, 10});
    // A Qt event starts out accepted, so finding it unaccepted means that the viewer turned it
    // down. This matters because systems often send mouse events along with a pen, and they would
    // otherwise draw a second stroke.
    QMouseEvent mouse(QEvent::MouseButtonPress, local, local, local, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&viewer, &mouse);
    EXPECT_FALSE(mouse.isAccepted());
    // Odd moves report -0.3 and even ones 0.6. The last move is number 20, an even one, hence the
    // 0.6 expected after the loop.
    for (int i = 1; i <= 20; ++i)
        pen(QEvent::TabletMove, {i * 10.0, i * 3.0}, i % 2 ? -0.3 : 0.6, Qt::NoButton,
            Qt::LeftButton);
    EXPECT_DOUBLE_EQ(viewer.pointerPressure, 0.6);
    EXPECT_TRUE(pen(QEvent::TabletRelease, {200, 60}, 0.6, Qt::LeftButton, Qt::NoButton));
    EXPECT_EQ(key().figures.size(), 1u);
    // Still set after the pen has lifted, so that a mouse release arriving after the pen's own is
    // swallowed and not handled as a second one.
    EXPECT_TRUE(viewer.suppressNextRelease);
    // Binding to the member of the returned temporary keeps the whole stroke alive for the loop.
    for (const ThickCubic& c : onlyStroke().cubics) {
        EXPECT_GE(c.pressure0, 0.0);
        EXPECT_LE(c.pressure0, 1.0);
    }
}

// A pen press over a button on the canvas has to act as a click at once, without waiting for the
// pen to lift. The mouse press that follows it at the same place must neither click again nor
// begin a stroke.
TEST_F(CanvasInput, PenOnAFloatingButtonClicksItAndSwallowsTheSyntheticPress) {
    hub->tools().activeTool = ToolId::Draw;
    int clicks = 0;
    QObject::connect(viewer.finishButton, &QPushButton::clicked, [&] { ++clicks; });
    viewer.finishButton->setGeometry(10, 10, 80, 30);
    viewer.finishButton->setVisible(true);
    // Inside the button, which covers x from 10 to 90 and y from 10 to 40.
    const QPointF inside(30, 20);
    EXPECT_TRUE(viewer.handlePenEvent(QEvent::TabletPress, inside, inside, 1.0, Qt::LeftButton,
                                      Qt::LeftButton, Qt::NoModifier, nullptr, 0));
    EXPECT_EQ(clicks, 1);
    QMouseEvent synthetic(QEvent::MouseButtonPress, inside, inside, inside, Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&viewer, &synthetic);
    // The flag is good for one press: the synthetic press used it up, so the next real press
    // counts again.
    EXPECT_FALSE(viewer.swallowNextLeftPress);
    EXPECT_FALSE(viewer.pointerDown);
    EXPECT_TRUE(key().figures.empty());
}

// The pen stays in one place while its barrel button goes down and up. That must act as a right
// click on the disc and ask for the menu once.
TEST_F(CanvasInput, PenBarrelIsTheRightButton) {
    setUpLayers(*hub, {{{0, {discFigure(5, {0, 0}, 40, Qt::red)}}}});
    QAction copy;
    Commands::instance()->registerAction(&copy, "copy", 0);
    hub->tools().activeTool = ToolId::Move;
    PenSample sample;
    sample.globalPos = viewer.mapToGlobal(at({0, 0}));
    sample.phase = 1;
    viewer.handlePenSample(sample, Qt::NoModifier);
    // Only the barrel changes between the three samples; its change from off to on is the press
    // and the change back is the release. With no movement between them the distance stays within
    // the limit for a click.
    sample.barrel = true;
    viewer.handlePenSample(sample, Qt::NoModifier);
    sample.barrel = false;
    viewer.handlePenSample(sample, Qt::NoModifier);
    EXPECT_EQ(menusShown, 1);
}

// Counts the two calls the viewer makes to its temporary tool host, so that a test can tell a
// missing call from a repeated one.
class RecordingTemporaryTools : public TemporaryToolHost {
public:
    void noteTemporaryToolUsed() override { ++used; }
    void finishTemporaryTool() override { ++finished; }
    int used = 0;
    int finished = 0;
};

TEST_F(CanvasInput, PenPansWithThePanToolAndTellsTheTemporaryTool) {
    RecordingTemporaryTools tools;
    // The viewer keeps a plain pointer to this local object. The viewer outlives the test body, so
    // the pointer has to be taken back at the end of the test.
    viewer.temporaryTools = &tools;
    hub->tools().activeTool = ToolId::Pan;
    const QPointF offset = viewer.viewOffset;
    viewer.handlePenEvent(QEvent::TabletPress, {100, 100}, {100, 100}, 1, Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier, nullptr, 0);
    // The move follows the press at once. Invalidating the throttle keeps its timing out of the
    // offset check below.
    viewer.penRepaintThrottle.invalidate();
    viewer.handlePenEvent(QEvent::TabletMove, {130, 90}, {130, 90}, 1, Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier, nullptr, 0);
    // Here the positions are widget pixels, so the distance can be checked exactly: from (100,
    // 100) to (130, 90) is (30, -10).
    EXPECT_EQ(viewer.viewOffset, offset + QPointF(30, -10));
    viewer.handlePenEvent(QEvent::TabletRelease, {130, 90}, {130, 90}, 1, Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier, nullptr, 0);
    EXPECT_TRUE(viewer.viewSettled);
    // One whole pan, from press to release, reports one use and one finish, not one for each
    // event.
    EXPECT_EQ(tools.used, 1);
    EXPECT_EQ(tools.finished, 1);
    viewer.temporaryTools = nullptr;
}

TEST_F(CanvasInput, TwoFingerTouchPansFromItsSecondEvent) {
    ASSERT_TRUE(showCanvas(viewer, QSize(640, 400)));
    // The gesture goes to the window found under the fingers: wait until the
    // window system has placed the shown window where Qt thinks it is.
    const QPoint centre = viewer.mapToGlobal(QPoint(320, 200));
    // The display is shared with the tests that run beside this one, and the
    // window system answers with the topmost window there: keep ours raised.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Tried again on each poll, because another window may come to the front at any moment
            // while this one waits.
            viewer.window()->raise();
            return QApplication::topLevelAt(centre) == viewer.window();
        },
        20000));
    // Static, so that the device is created once and outlives the events that refer to it.
    static QPointingDevice* device = QTest::createTouchDevice();
    const QPointF offset = viewer.viewOffset;
    // Each touch sequence is sent when its temporary is destroyed at the end of the statement. The
    // first event with two fingers only sets the starting point, so the view must not move yet.
    QTest::touchEvent(&viewer, device).press(0, {100, 100}, &viewer).press(1, {200, 100}, &viewer);
    EXPECT_TRUE(viewer.twoFingerTouch);
    EXPECT_EQ(viewer.viewOffset, offset);
    QTest::touchEvent(&viewer, device).move(0, {110, 120}, &viewer).move(1, {210, 120}, &viewer);
    // Both fingers moved by (10, 20), and so did the point midway between them, from (150, 100) to
    // (160, 120). The view follows by the same amount.
    EXPECT_EQ(viewer.viewOffset, offset + QPointF(10, 20));
    // A lifted finger stops the pan.
    QTest::touchEvent(&viewer, device).release(0, {110, 120}, &viewer).stationary(1);
    EXPECT_FALSE(viewer.twoFingerTouch);
    // The second finger lifts on its own. Only after that must the started pan be forgotten, so
    // that the next touch begins afresh.
    QTest::touchEvent(&viewer, device).release(1, {210, 120}, &viewer);
    EXPECT_FALSE(viewer.touchPanStarted);
}

// A pinch that ends within a few degrees of upright is taken as meant to be upright. The cases
// stand on both sides of the limit, 2.9 snapping and 3.2 not, and use turns in both directions.
TEST_F(CanvasInput, APinchEndingCloseToUprightSnapsBackToNoRotation) {
    ASSERT_TRUE(showCanvas(viewer, QSize(640, 400)));
    // The pinch's steps go to the canvas as its gesture handler passes them
    // on: a synthesised native pinch reaches the canvas only when the window
    // system finds it topmost under the fingers, which a display shared with
    // other windows cannot promise.
    // The fingers turn about a point away from the canvas's middle.
    const QPointF middle = viewer.mapToGlobal(QPointF(200, 150));
    struct Case {
        double degrees;
        bool snapsBack;
    };
    for (const Case c : {Case{2.5, true}, Case{-2.9, true}, Case{3.2, false}, Case{-6, false}}) {
        SCOPED_TRACE(c.degrees);
        // Each case starts upright, and the offset is taken after this, so that the previous turn
        // does not count.
        viewer.setViewRotation(0, viewer.frameView.viewCenter, true);
        const QPointF offsetBefore = viewer.viewOffset;
        // The turn arrives in four equal parts, for example 4 times 0.625 for 2.5 degrees. The
        // steps are relative, so they have to add up.
        for (int step = 1; step <= 4; ++step) {
            Viewer::PinchStep turn;
            turn.turn = c.degrees / 4;
            turn.globalCentre = middle;
            viewer.applyPinch(turn);
            EXPECT_TRUE(viewer.twoFingerTouch);
        }
        EXPECT_NEAR(viewer.frameView.viewRotation, c.degrees, 1e-9) << "the pinch turned the view";
        // The finishing step carries no turn of its own; it only ends the gesture, and this is
        // where the snap is decided. While the fingers are down, the rotation is left as turned.
        Viewer::PinchStep end;
        end.finished = true;
        end.globalCentre = middle;
        viewer.applyPinch(end);
        EXPECT_FALSE(viewer.twoFingerTouch);
        EXPECT_EQ(viewer.frameView.viewRotation, c.snapsBack ? 0.0 : c.degrees);
        // Snapped back about the same point, the view is where it started.
        const QPointF moved = viewer.viewOffset - offsetBefore;
        // Turning back about a different point would reach 0 degrees and still leave the view
        // displaced, which the rotation alone would not show.
        if (c.snapsBack)
            EXPECT_LT(std::hypot(moved.x(), moved.y()), 1e-6);
        else
            EXPECT_GT(std::hypot(moved.x(), moved.y()), 1.0) << "turned about the fingers";
    }
    viewer.setViewRotation(0, viewer.frameView.viewCenter, true);
}

TEST_F(CanvasInput, EscapeEndsTheAddStrokesBuildWithTheDrawTool) {
    hub->tools().activeTool = ToolId::Draw;
    // Set directly, without going through an Alt click: only the ending of the session by the key
    // is of interest here.
    hub->canvasInput().multiStrokeSession.active = true;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&viewer, &escape);
    EXPECT_FALSE(hub->canvasInput().multiStrokeSession.isActive());
}

// Shift goes down in the middle of a drag that has already begun, so the eraser has to change from
// freehand to a line on a key event alone, and change back when the key is let go.
TEST_F(CanvasInput, ShiftDuringAnEraserDragErasesAStraightLine) {
    hub->tools().activeTool = ToolId::Draw;
    drag({{-100, 0}, {0, 0}, {100, 0}});
    const std::size_t undos = undoCount();
    hub->tools().activeTool = ToolId::Eraser;
    hub->toolSettings().eraserThickness = 10;
    // The press is at (0, -80), far above the stroke on y 0, so with a thickness of 10 the
    // freehand eraser touches nothing before Shift is pressed.
    mouse(QEvent::MouseButtonPress, {0, -80}, Qt::LeftButton, Qt::LeftButton);
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QCoreApplication::sendEvent(&viewer, &shift);
    const auto* eraser = dynamic_cast<EraserTool*>(hub->tools().toolObject(ToolId::Eraser));
    ASSERT_NE(eraser, nullptr);
    EXPECT_TRUE(eraser->lineMode);
    // The pointer jumps across the stroke in one move while the line mode is on.
    mouse(QEvent::MouseMove, {0, 80}, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    // Nothing is erased until the line is committed.
    EXPECT_EQ(key().figures.front().segments.front().drawingStrokes.front().cubics.size(),
              onlyStroke().cubics.size());
    QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QCoreApplication::sendEvent(&viewer, &shiftUp);
    EXPECT_FALSE(eraser->lineMode);
    mouse(QEvent::MouseButtonRelease, {0, 80}, Qt::LeftButton, Qt::NoButton);
    // Press, line and release make one undo step together, although the mode changed twice on the
    // way.
    EXPECT_EQ(undoCount(), undos + 1);
    // A vertical line through the middle of a horizontal stroke leaves a part on either side.
    EXPECT_GT(key().figures.front().segments.front().drawingStrokes.size(), 1u);
}

TEST_F(CanvasInput, BrushCursorFollowsToolSizeAndPressure) {
    hub->tools().activeTool = ToolId::Draw;
    // A thickness of 0 would give an outline without size. The radius of 1 scene unit expected
    // below is the least one shown.
    hub->toolSettings().toolColorSlot(DrawSlot).thickness = 0;
    viewer.setZoom(4);
    // A move without buttons is enough to bring up the outline.
    mouse(QEvent::MouseMove, {0, 0}, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(viewer.brushOverlay->isOverlayVisible());
    EXPECT_NEAR(viewer.brushOverlay->radius(), 1 * viewer.zoomProduct(), 1e-9);
    hub->toolSettings().toolColorSlot(DrawSlot).thickness = 40;
    viewer.pointerDown = true;
    // With the pointer down, the outline shrinks with the pressure: 40 / 2 * 0.5 = 10 units. With
    // it up, the same pressure value is ignored and the full 20 units show.
    viewer.pointerPressure = 0.5;
    viewer.updateBrushCursor();
    EXPECT_NEAR(viewer.brushOverlay->radius(), 10 * viewer.zoomProduct(), 1e-9);
    viewer.pointerDown = false;
    viewer.updateBrushCursor();
    EXPECT_NEAR(viewer.brushOverlay->radius(), 20 * viewer.zoomProduct(), 1e-9);
    // Tools that are not brush tools, playback and a location pick hide it.
    viewer.frameView.playingSnapshot = true;
    // The states are changed directly on the hub and the viewer, so the outline has to be brought
    // up to date by hand each time.
    viewer.updateBrushCursor();
    EXPECT_FALSE(viewer.brushOverlay->isVisible());
    viewer.frameView.playingSnapshot = false;
    hub->tools().activeTool = ToolId::Move;
    viewer.updateBrushCursor();
    EXPECT_FALSE(viewer.brushOverlay->isVisible());
    hub->toolSettings().toolColorSlot(DrawSlot).thickness = 10;
}

// Ctrl and Alt together borrow the eyedropper, but only for tools that put down colour. The match
// is exact: with Shift added it no longer applies.
TEST_F(CanvasInput, EyedropperModifiersBelongToTheColourTools) {
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    for (int tool :
         {ToolId::Draw, ToolId::Fill, ToolId::Bucket, ToolId::Blob, ToolId::Shape, ToolId::Pen}) {
        hub->tools().activeTool = tool;
        EXPECT_TRUE(viewer.eyedropperModifiersActive(ctrlAlt)) << tool;
        EXPECT_FALSE(viewer.eyedropperModifiersActive(ctrlAlt | Qt::ShiftModifier)) << tool;
    }
    for (int tool : {ToolId::Eraser, ToolId::Sculpt, ToolId::Pencil, ToolId::Width, ToolId::Move}) {
        hub->tools().activeTool = tool;
        EXPECT_FALSE(viewer.eyedropperModifiersActive(ctrlAlt)) << tool;
    }
}

// While a location is being picked, the press belongs to the pick and not to the active tool. The
// draw tool is chosen because it would otherwise begin a stroke there.
TEST_F(CanvasInput, LocationPickTakesTheNextLeftPress) {
    QPointF picked(-1, -1);
    QObject::connect(&viewer, &Viewer::locationPicked, [&](QPointF p) { picked = p; });
    hub->tools().activeTool = ToolId::Draw;
    viewer.beginLocationPick();
    mouse(QEvent::MouseButtonPress, {25, -40}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_NEAR(picked.x(), 25, 1e-6);
    EXPECT_NEAR(picked.y(), -40, 1e-6);
    // The pick ends with the press it took, so the press after it goes to the tool again.
    EXPECT_FALSE(viewer.locationPickActive);
    EXPECT_FALSE(viewer.pointerDown);
}

} // namespace

namespace {

// Draws a stroke with the mouse on a shown canvas and keeps a picture of it
// with the brush outline over it (in the build folder) for a person to look at.
TEST_F(CanvasInput, DrawnStrokeShowsOnTheCanvasWithTheBrushOutline) {
    ASSERT_TRUE(showCanvas(viewer, QSize(640, 400)));
    viewer.fitToViewport();
    hub->tools().activeTool = ToolId::Draw;
    hub->toolSettings().toolColorSlot(DrawSlot).thickness = 24;
    hub->toolSettings().toolColorSlot(DrawSlot).color = QColor(20, 60, 200);
    // 61 points from x -500 to 400 in steps of 15, on a sine wave 180 units high.
    std::vector<QPointF> wave;
    for (int i = 0; i <= 60; ++i)
        wave.push_back({-500 + i * 15.0, 180 * std::sin(i / 9.0)});
    // The wave's point number 30, at about (-50, -34) in the scene, given in widget pixels. The
    // stroke passes through it.
    const QPoint middle =
        viewer.screenToScenePoint(QPointF(-500 + 30 * 15.0, 180 * std::sin(30 / 9.0))).toPoint();
    // The stroke's colour near the middle of the wave.
    const auto strokeShown = [&](const QImage& canvas) {
        // Searches 9 by 9 pixels around the point, since rounding and the fit may shift the stroke
        // a little.
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
                if (QColor(canvas.pixel(middle + QPoint(dx, dy))).blue() > 150)
                    return true;
        return false;
    };
    // A stamp brush previews the dabs it will lay.
    hub->toolSettings().toolColorSlot(DrawSlot).brush.brushIndex = 100;
    // No release follows, so what is painted next is the preview of a stroke still being drawn.
    mouse(QEvent::MouseButtonPress, wave.front(), Qt::LeftButton, Qt::LeftButton);
    for (std::size_t i = 1; i < wave.size(); ++i)
        mouse(QEvent::MouseMove, wave[i], Qt::NoButton, Qt::LeftButton);
    paintCanvas(viewer);
    EXPECT_TRUE(strokeShown(readCanvas(viewer)));
    // Drops the unfinished stroke without committing it; the key is still empty when the next
    // stroke is under way.
    viewer.cancelPointerInteraction();
    hub->toolSettings().toolColorSlot(DrawSlot).brush = StrokeBrushSettings();

    // While the button is down the live preview shows what will be committed.
    mouse(QEvent::MouseButtonPress, wave.front(), Qt::LeftButton, Qt::LeftButton);
    for (std::size_t i = 1; i < wave.size(); ++i)
        mouse(QEvent::MouseMove, wave[i], Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(key().figures.empty());
    paintCanvas(viewer);
    EXPECT_TRUE(strokeShown(readCanvas(viewer)));
    mouse(QEvent::MouseButtonRelease, wave.back(), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(key().figures.size(), 1u);
    // The preview has to go once the figure is there, or the stroke would be painted twice.
    EXPECT_TRUE(viewer.previewMesh.isEmpty());

    // Moves the pointer past the end of the wave at x 400, so that the outline stands clear of the
    // stroke in the picture.
    mouse(QEvent::MouseMove, {420, -200}, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(viewer.brushOverlay->isOverlayVisible());
    paintCanvas(viewer);
    const QImage canvas = readCanvas(viewer);
    EXPECT_TRUE(strokeShown(canvas));
    // The canvas as painted, with the outline widget drawn over it as it shows.
    QImage picture = canvas.convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    viewer.brushOverlay->paintOverlay(painter);
    painter.end();
    // The result of saving is not checked: the picture is only there to be looked at.
    picture.save(QCoreApplication::applicationDirPath() +
                 QStringLiteral("/canvas-brush-stroke.png"));
}

} // namespace

namespace {

TEST_F(CanvasInput, APlainDragOnEmptyCanvasSelectsWithARubberBand) {
    setUpLayers(
        *hub, {{{0, {discFigure(5, {0, 0}, 10, Qt::red), discFigure(6, {400, 0}, 10, Qt::blue)}}}});
    // Figure 6 starts out selected and lies outside the band, so the test can tell a replaced
    // selection from one that was merely added to.
    hub->selection().selectedFigureIds = {6};
    hub->tools().activeTool = ToolId::Move;
    mouse(QEvent::MouseButtonPress, {-200, -200}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(hub->selection().selectedFigureIds.empty()) << "the press deselects";
    // The band now covers -200 to 200 both ways. Figure 5 near the origin is inside, figure 6 at x
    // 400 is not.
    mouse(QEvent::MouseMove, {200, 200}, Qt::NoButton, Qt::LeftButton);
    EXPECT_NEAR(hub->canvasInput().gestureStartPoint.x(), -200, 1e-6);
    EXPECT_NEAR(hub->canvasInput().gestureEndPoint.y(), 200, 1e-6);
    mouse(QEvent::MouseButtonRelease, {200, 200}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{5});
    // (-1, -1) stands for no band. Both corners have to return to it on release.
    EXPECT_EQ(hub->canvasInput().gestureStartPoint, QPointF(-1, -1));
    EXPECT_EQ(hub->canvasInput().gestureEndPoint, QPointF(-1, -1));
}

TEST_F(CanvasInput, ADoubleClickOnASelectedFigureSelectsTheSegmentUnderIt) {
    setUpLayers(*hub, {{{0, {discFigure(5, {0, 0}, 40, Qt::red)}}}});
    hub->tools().activeTool = ToolId::Move;
    // A single point makes this a click. The figure has to be selected first, because the
    // double-click reaches for a segment only in a figure already selected.
    drag({{0, 0}});
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{5});
    EXPECT_TRUE(hub->selection().selectedSegmentPairs.empty());
    // Qt sends a double-click in place of the second press, so only a release comes after it.
    mouse(QEvent::MouseButtonDblClick, {0, 0}, Qt::LeftButton, Qt::LeftButton);
    // The pair names figure 5 and its segment 1, the disc itself. The single selected segment has
    // to agree with it.
    EXPECT_EQ(hub->selection().selectedSegmentPairs, (std::vector<std::pair<int, int>>{{5, 1}}));
    EXPECT_EQ(hub->selection().selectedSegment, 1);
    // The release of the double-click is swallowed.
    EXPECT_TRUE(viewer.suppressNextRelease);
    mouse(QEvent::MouseButtonRelease, {0, 0}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(viewer.suppressNextRelease);
    // A double-click on empty canvas selects nothing.
    mouse(QEvent::MouseButtonDblClick, {300, 300}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {300, 300}, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(hub->selection().selectedSegmentPairs.empty());
}

// A segment selection left from a lasso or a branch gives way to a plain
// press, so that the next edit reaches what the press picked.
TEST_F(CanvasInput, APlainPressReplacesASegmentSelection) {
    setUpLayers(
        *hub, {{{0, {discFigure(5, {0, 0}, 40, Qt::red), discFigure(6, {300, 0}, 40, Qt::blue)}}}});
    hub->tools().activeTool = ToolId::Move;
    // A segment of figure 6 is left selected while no figure is. A press on figure 5 must clear
    // it, or an edit would still reach figure 6.
    hub->selection().selectedSegmentPairs = {{6, 1}};
    drag({{0, 0}});
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{5});
    EXPECT_TRUE(hub->selection().selectedSegmentPairs.empty());
    // Shift adds a figure and keeps what was selected.
    hub->selection().selectedSegmentPairs = {{5, 1}};
    // A Shift click on the second disc. The order of the ids shows that figure 6 was added after
    // figure 5.
    drag({{300, 0}}, Qt::ShiftModifier);
    EXPECT_EQ(hub->selection().selectedFigureIds, (std::vector<int>{5, 6}));
    EXPECT_EQ(hub->selection().selectedSegmentPairs, (std::vector<std::pair<int, int>>{{5, 1}}));
}

// The first double-click on a turned figure sets it upright in all the selected keys and does
// nothing else. Only when none of them is turned does a double-click go on to select a segment.
TEST_F(CanvasInput, ADoubleClickOnARotatedFigureTurnsItBackInEverySelectedKeyFirst) {
    Figure turned = discFigure(5, {0, 0}, 40, Qt::red);
    turned.rotation = 30;
    Figure upright = turned;
    upright.rotation = 0;
    // The same figure in three keys, turned by 30 degrees at 0 and 8 and already upright at 4, so
    // that the reset has to pass over a key with nothing to change.
    setUpLayers(*hub, {{{0, {turned}}, {4, {upright}}, {8, {turned}}}});
    hub->selection().selectedFrames = {0, 4, 8};
    hub->tools().activeTool = ToolId::Move;
    drag({{0, 0}});
    const std::size_t undos = undoCount();
    mouse(QEvent::MouseButtonDblClick, {0, 0}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {0, 0}, Qt::LeftButton, Qt::NoButton);
    for (const int frame : {0, 4, 8})
        EXPECT_EQ(hub->layers[0].frames[frame].figures[0].rotation, 0.0) << frame;
    EXPECT_EQ(undoCount(), undos + 1) << "the two turned keys, one step";
    EXPECT_TRUE(hub->selection().selectedSegmentPairs.empty()) << "the reset was the action";
    // Upright everywhere, the next double-click selects the segment.
    mouse(QEvent::MouseButtonDblClick, {0, 0}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {0, 0}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(hub->selection().selectedSegmentPairs, (std::vector<std::pair<int, int>>{{5, 1}}));
    // Selecting a segment is no edit, so the number of steps stays the same.
    EXPECT_EQ(undoCount(), undos + 1);
    // Takes back the one step, which must bring the rotation back in key 8 too and not just in the
    // key on show.
    Undo::instance()->undoIt();
    EXPECT_EQ(hub->layers[0].frames[8].figures[0].rotation, 30.0);
}

// Follows one figure through several drags: made by a line, extended from the selected segment at
// another scale, given a root ellipse and then a line that inherits. Each part builds on the
// segments and the selection the part before it left.
TEST_F(CanvasInput, LineAndCircleDragsMakeAFigureAndGrowIt) {
    setUpLayers(*hub, {{{0, {}}}});
    ToolColorSlot& slot = hub->toolSettings().toolColorSlot(SegmentSlot);
    slot.thickness = 4;
    slot.color = Qt::blue;
    slot.filled = false;
    hub->tools().setActiveTool(ToolId::Line);
    // Looks the segment up anew each time; at() throws if the index does not exist.
    const auto vectorOf = [this](std::size_t index) {
        const Segment& s = key().figures.front().segments.at(index);
        return QPointF(s.dx, s.dy);
    };
    const auto same = [](QPointF a, QPointF b) { return QLineF(a, b).length() < 1e-6; };

    // The first drag makes a figure at the press with one selected segment.
    drag({{0, 0}, {100, 0}});
    ASSERT_EQ(key().figures.size(), 1u);
    // Read again after the later drags, so it relies on them changing this figure in place.
    const Figure& figure = key().figures.front();
    EXPECT_TRUE(same(figure.location, {0, 0}));
    EXPECT_EQ(figure.thickness, 4);
    ASSERT_EQ(figure.segments.size(), 1u);
    EXPECT_EQ(figure.segments[0].id, 1);
    EXPECT_TRUE(same(vectorOf(0), {100, 0}));
    EXPECT_EQ(hub->selection().selectedSegment, 1);
    EXPECT_EQ(undoCount(), 1u);

    // The next one grows from the selected segment's end, in the figure's
    // units: at scale 2 that end is at (200, 0) and half the drag is stored.
    hub->layers[0].frames[0].figures[0].scale = 2;
    // The press at (50, 50) only starts the drag; the segment grows from the selected end at (200,
    // 0). The release at (200, 100) is (0, 100) away from it, which is (0, 50) at scale 2.
    drag({{50, 50}, {200, 100}});
    ASSERT_EQ(figure.segments.size(), 2u);
    EXPECT_EQ(figure.segments[1].parent, 1);
    EXPECT_TRUE(same(vectorOf(1), {0, 50}));
    EXPECT_EQ(figure.segments[1].thickness, 1) << "the slot's width over the figure's";
    EXPECT_FALSE(figure.segments[1].useSegmentColor) << "the figure's own colour";
    EXPECT_EQ(hub->selection().selectedSegment, 2);
    EXPECT_EQ(undoCount(), 2u);

    // Less than half a unit is a click: nothing is made.
    drag({{10, 10}, {10.3, 10}});
    // The drag is 0.3 units long.
    EXPECT_EQ(figure.segments.size(), 2u);

    // A circle with nothing but the figure selected is a filled root ellipse.
    hub->tools().setActiveTool(ToolId::Circle);
    hub->selection().selectedFigureIds = {figure.id};
    // No segment is selected, so the new one has nothing to hang on and becomes a root with parent
    // -1.
    hub->selection().selectedSegment = -1;
    slot.filled = true;
    slot.fill.paint = GradientData::fromColor(Qt::yellow);
    // A press beside the figure keeps the selection.
    drag({{300, 300}, {0, -80}});
    ASSERT_EQ(figure.segments.size(), 3u);
    const Segment& ring = figure.segments[2];
    EXPECT_EQ(ring.parent, -1);
    EXPECT_EQ(ring.type, int(Segment::Ellipse));
    EXPECT_TRUE(ring.filled);
    EXPECT_EQ(ring.fillColor(), QColor(Qt::yellow));
    // A root starts at the figure's origin (0, 0). The release at (0, -80) divided by the scale of
    // 2 gives (0, -40).
    EXPECT_TRUE(same(vectorOf(2), {0, -40}));

    // Inheriting, a line from the plain ellipse copies its width and colour.
    Segment& plain = hub->layers[0].frames[0].figures[0].segments[2];
    plain.thickness = 0.25;
    plain.useSegmentColor = true;
    plain.setColor(Qt::red);
    hub->tools().setActiveTool(ToolId::Line);
    hub->selection().selectedFigureIds = {figure.id};
    // The ellipse was the third segment made and has id 3, although it stands at index 2.
    hub->selection().selectedSegment = 3;
    hub->canvasInput().topBarSegmentInheritChanged(true);
    drag({{300, 300}, {30, -80}});
    hub->canvasInput().topBarSegmentInheritChanged(false);
    ASSERT_EQ(figure.segments.size(), 4u);
    EXPECT_EQ(figure.segments[3].thickness, 0.25);
    EXPECT_EQ(figure.segments[3].effectiveColor(), QColor(Qt::red));
    // Width and colour are inherited, the kind is not: the line tool still makes a line.
    EXPECT_EQ(figure.segments[3].type, int(Segment::Line));
    // Puts all the slots back to their defaults, since the width, colour and fill set here live in
    // the shared settings.
    hub->toolSettings().toolColorSlots.fill(ToolColorSlot());
}

// A body disc with an arm hanging from its bottom and a hand below the arm.
Figure armedDisc() {
    // The disc runs from (0, -40) to (0, 40). Segment 2 hangs on segment 1 and ends at (0, 100),
    // and segment 3 hangs on segment 2 and ends at (0, 130).
    Figure figure = discFigure(5, {0, 0}, 40, Qt::red);
    for (const auto& [id, parent, length] : {std::tuple{2, 1, 60.0}, std::tuple{3, 2, 30.0}}) {
        Segment limb;
        limb.id = id;
        limb.parent = parent;
        limb.dy = length;
        // Only dy was set, so the angle and the length have to be worked out from it before
        // anything reads them.
        limb.updateAngleAndLength();
        figure.segments.push_back(limb);
    }
    // Done once all the limbs are in the figure, because the path of a segment is worked out from
    // the figure as well as from the segment.
    for (Segment& segment : figure.segments)
        segment.shape = Utilities::instance().segmentPath(figure, segment);
    return figure;
}

// What a press takes hold of decides the result. In the first case the body moves by (100, 50),
// from (0, -40) to (100, 10). In the second the end dot goes a quarter turn about (0, 40), so the
// arm becomes (60, 0) and the hand turns with it to (30, 0). In the third the figure shifts by
// (60, -60), to (60, -100).
TEST_F(CanvasInput, TheMoveToolDragsFiguresByTheirBodyAndTurnsSegmentsByTheirEndDot) {
    struct Case {
        const char* name;
        std::vector<QPointF> drag;
        Qt::KeyboardModifiers modifiers;
        bool armStatic;
        QPointF location;
        QPointF arm, hand; // vectors after the drag
        // Has a default so that the cases without a turn can leave it out.
        double rotation = 0.0;
    };
    // The disc's origin is (0, -40), the arm turns about (0, 40), its end dot at (0, 100).
    // clang-format off
    const std::vector<Case> cases = {
        {"the body drags the figure", {{0, 0}, {50, 20}, {100, 50}}, Qt::NoModifier, false,
         {100, 10}, {0, 60}, {0, 30}},
        {"the end dot turns the arm and its hand about the joint",
         arc({0, 40}, 60, 90, 0, 6), Qt::NoModifier, false, {0, -40}, {60, 0}, {30, 0}},
        // The move tool finds no static end dot; the hand's body starts there.
        {"a static arm's end drags the figure by the hand", arc({0, 40}, 60, 90, 0, 6),
         Qt::NoModifier, true, {60, -100}, {0, 60}, {0, 30}},
        // Its rotation follows the pointer's previous place (15 degrees) about the origin.
        {"Shift on the body turns the figure's rotation, not its limbs",
         arc({0, -40}, 40, 90, 0, 6), Qt::ShiftModifier, false, {0, -40}, {0, 60}, {0, 30}, 15},
    };
    // clang-format on
    for (const Case& c : cases) {
        Figure figure = armedDisc();
        figure.segments[1].isStatic = c.armStatic;
        setUpLayers(*hub, {{{0, {figure}}}});
        // Cleared for each case, so that the count of 1 below is this drag's own step.
        Undo::instance()->clear();
        hub->tools().activeTool = ToolId::Move;
        drag(c.drag, c.modifiers);
        const Figure& moved = key().figures.front();
        EXPECT_NEAR(moved.location.x(), c.location.x(), 0.5) << c.name;
        EXPECT_NEAR(moved.location.y(), c.location.y(), 0.5) << c.name;
        EXPECT_NEAR(moved.segments[1].dx, c.arm.x(), 0.5) << c.name;
        EXPECT_NEAR(moved.segments[1].dy, c.arm.y(), 0.5) << c.name;
        // Turning a limb must not stretch it, whichever part was dragged.
        EXPECT_NEAR(moved.segments[1].length, 60, 1e-6) << c.name;
        EXPECT_NEAR(moved.segments[2].dx, c.hand.x(), 0.5) << c.name;
        EXPECT_NEAR(moved.segments[2].dy, c.hand.y(), 0.5) << c.name;
        EXPECT_NEAR(moved.rotation, c.rotation, 0.5) << c.name;
        EXPECT_FALSE(hub->canvasInput().canvasDragActive) << c.name;
        // A drag that changed the figure is one undo step.
        ASSERT_EQ(undoCount(), 1u) << c.name;
        EXPECT_TRUE(hub->modified) << c.name;
        Undo::instance()->undoIt();
        // The local figure is the one the layers were set up from, and the drag does not touch it.
        // It therefore still holds the location the undo has to bring back.
        EXPECT_EQ(key().figures.front().location, figure.location) << c.name;
        EXPECT_NEAR(key().figures.front().segments[1].dy, 60, 1e-6) << c.name;
    }
}

TEST_F(CanvasInput, PenClicksPlaceNodesThatReturnOrTheFirstNodeCommit) {
    auto* pen = dynamic_cast<PenTool*>(hub->tools().toolObject(ToolId::Pen));
    ASSERT_TRUE(pen);
    hub->tools().setActiveTool(ToolId::Pen);
    // Handles pulled by hand stay; auto curve would replace them at release.
    hub->toolSettings().penAutoCurveToggled(false);
    // Returns whether the viewer took the key, which the test needs both when Return commits and
    // when it finds a path too short to commit.
    const auto returnKey = [this] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(&viewer, &press);
        return press.isAccepted();
    };
    // One node is no path yet: Return keeps it.
    drag({{-200, 0}});
    EXPECT_TRUE(returnKey());
    EXPECT_EQ(pen->nodes.size(), 1);
    // A drag pulls the new node's handles, mirrored.
    drag({{0, 0}, {40, -60}});
    ASSERT_EQ(pen->nodes.size(), 2);
    // Handles are stored as positions. With the node at (0, 0), the out handle follows the pointer
    // to y -60 and the in handle lies opposite at y 60.
    EXPECT_NEAR(pen->nodes.back().outHandle.y(), -60, 1e-6);
    EXPECT_NEAR(pen->nodes.back().inHandle.y(), 60, 1e-6);
    EXPECT_TRUE(returnKey());
    EXPECT_TRUE(pen->nodes.isEmpty());
    ASSERT_EQ(key().figures.size(), 1u);
    EXPECT_EQ(undoCount(), 1u);
    EXPECT_FALSE(onlyStroke().closed);
    // Two nodes of an open path have one curve between them.
    EXPECT_EQ(onlyStroke().cubics.size(), 1u);

    // A click on the first node closes the path and commits it.
    for (const QPointF p : {QPointF(-200, 100), QPointF(200, 100), QPointF(0, 300)})
        drag({p});
    // (-203, 101) is about 3.2 units from the first node at (-200, 100), so a near miss still
    // closes the path.
    drag({{-203, 101}});
    EXPECT_TRUE(pen->nodes.isEmpty());
    ASSERT_EQ(key().figures.size(), 2u);
    EXPECT_EQ(undoCount(), 2u);
    // Read directly from the last figure, because onlyStroke looks at the first one, which is the
    // open path from before.
    const DrawingStroke& closed = key().figures.back().segments.front().drawingStrokes.front();
    EXPECT_TRUE(closed.closed);
    // Three nodes, and a third curve that leads back from the last to the first.
    EXPECT_EQ(closed.cubics.size(), 3u);
    hub->toolSettings().penAutoCurveToggled(true);
}

// On an in-between frame a press looks for the handle marks first and falls back to the cell when
// none is near. The marks are placed by hand, so their distances in pixels are exact.
TEST_F(CanvasInput, InBetweenHandlesSelectTheirSegmentWithinTwelvePixels) {
    setUpLayers(*hub, {{{0, {discFigure(5, {0, 0}, 40, Qt::red)}}}});
    hub->playback().onTweenFrame = true;
    hub->tools().activeTool = ToolId::Edit;
    // Scene units to a pixel. The reach is measured on screen, so the presses at 13 and 11 pixels
    // lie on either side of 12 at any zoom.
    const double pixel = 1 / viewer.zoomProduct();
    // Both marks lie at the origin and belong to figure 5, one for segment 1 and one for segment
    // 2, so their order is all that can decide between them.
    viewer.frameRenderer.handleLists.tweenHandleMarks = {{{0, 0}, 1, 5, false},
                                                         {{0, 0}, 2, 5, true}};
    // Beyond reach: the in-between's cell is selected instead.
    mouse(QEvent::MouseButtonPress, {13 * pixel, 0}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(hub->selection().selectedSegment, -1);
    // Within reach the later of two equally near handles wins, for each tool that picks.
    for (const int tool : {ToolId::Edit, ToolId::Move, ToolId::IK}) {
        hub->tools().activeTool = tool;
        hub->selection().selectedSegment = -1;
        hub->selection().selectedFigureIds.clear();
        // Set anew for each press, so that every tool starts on an in-between frame whatever the
        // press before it did.
        hub->playback().onTweenFrame = true;
        mouse(QEvent::MouseButtonPress, {11 * pixel, 0}, Qt::LeftButton, Qt::LeftButton);
        EXPECT_EQ(hub->selection().selectedSegment, 2) << tool;
        EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{5}) << tool;
    }
    // The tween tool does not pick handles.
    hub->selection().selectedSegment = -1;
    hub->tools().activeTool = ToolId::Tween;
    hub->playback().onTweenFrame = true;
    // Right on top of both marks, so only the tool can be the reason that nothing is picked.
    mouse(QEvent::MouseButtonPress, {0, 0}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(hub->selection().selectedSegment, -1);
    hub->playback().onTweenFrame = false;
}

TEST_F(CanvasInput, TheStabilizedEraserTrailsThePointerAndCatchesUpOnRelease) {
    hub->tools().activeTool = ToolId::Draw;
    drag({{-100, 0}, {0, 0}, {100, 0}});
    hub->tools().activeTool = ToolId::Eraser;
    hub->toolSettings().eraserThickness = 10;
    // The length of the string is the slack the pointer has before the eraser begins to follow.
    hub->toolSettings().eraserStabilization = 100; // a 40-unit string
    const std::size_t pieces = onlyStroke().cubics.size();
    mouse(QEvent::MouseButtonPress, {50, -60}, Qt::LeftButton, Qt::LeftButton);
    // The eraser starts at y -60. This move makes the distance 40, which just tightens the string.
    // The next goes on to y 10, a distance of 70, and pulls the eraser along by 30 to y -30.
    mouse(QEvent::MouseMove, {50, -20}, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, {50, 10}, Qt::NoButton, Qt::LeftButton);
    // The eraser hangs 40 units behind: nothing is cut yet, and the outline
    // shows where the eraser is.
    EXPECT_EQ(key().figures.front().segments.front().drawingStrokes.size(), 1u);
    // At y -30, with a thickness of 10, the eraser is still well short of the stroke on y 0,
    // although the pointer has already crossed it.
    EXPECT_EQ(onlyStroke().cubics.size(), pieces);
    EXPECT_TRUE(hub->canvasInput().eraserStabilizer.active);
    EXPECT_NEAR(hub->canvasInput().eraserStabilizer.position.y(), -30, 1e-6);
    // Transparent to begin with, so any alpha found afterwards was painted by the overlay.
    QImage overlay(viewer.size(), QImage::Format_ARGB32_Premultiplied);
    overlay.fill(Qt::transparent);
    QPainter painter(&overlay);
    viewer.brushOverlay->paintOverlay(painter);
    painter.end();
    const QPointF lag = at({50, -30});
    EXPECT_GT(qAlpha(overlay.pixel(lag.toPoint())), 0) << "the lag marker";
    // The release draws the eraser in to the pointer.
    mouse(QEvent::MouseButtonRelease, {50, 10}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(hub->canvasInput().eraserStabilizer.active);
    // Going from y -30 to the pointer at y 10, the eraser crosses the stroke and splits it.
    EXPECT_GT(key().figures.front().segments.front().drawingStrokes.size(), 1u);
    hub->toolSettings().eraserStabilization = 0;
}

TEST_F(CanvasInput, DraggingTheEyeLookPadPreviewsThenSetsTheLookOffset) {
    setUpLayers(*hub, {{{0, {discFigure(5, {0, 0}, 40, Qt::red)}}}});
    hub->tools().activeTool = ToolId::Edit;
    LookPad& pad = viewer.frameRenderer.handleLists.lookPad;
    // A pad centred on (100, 0), 30 wide and 15 high to its rim, whose rim stands for an offset of
    // 120 each way. It belongs to segment 1 of figure 5.
    pad = LookPad{true, {100, 0}, 30, 15, 120, 120, 5, 1};
    // A press outside the pad's ellipse is not the pad's.
    mouse(QEvent::MouseButtonPress, {100, 20}, Qt::LeftButton, Qt::LeftButton);
    // The press at (100, 20) is 20 below the centre, beyond the rim at 15. It would be inside if
    // the wider radius of 30 were used for both directions.
    EXPECT_FALSE(viewer.lookTargetDragging);
    mouse(QEvent::MouseButtonRelease, {100, 20}, Qt::LeftButton, Qt::NoButton);

    mouse(QEvent::MouseButtonPress, {100, 0}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(viewer.lookTargetDragging);
    EXPECT_TRUE(hub->clipChanges().lookPreview.present);
    // Half way to the rim is half the range; beyond the rim is the rim.
    for (const auto& [x, offset] : {std::pair{115.0, 60.0}, std::pair{190.0, 120.0}}) {
        // At x 115 the pointer is 15 of 30 from the centre: 0.5 * 120 = 60. At x 190 it is three
        // times the radius away and is held at 120.
        mouse(QEvent::MouseMove, {x, 0}, Qt::NoButton, Qt::LeftButton);
        EXPECT_NEAR(hub->clipChanges().lookPreview.offset.x(), offset, 1e-6) << x;
    }
    // The last move was at (190, 0), so the value stored has to come from the release point
    // itself: 15 up of 15 gives an offset of (0, -120).
    mouse(QEvent::MouseButtonRelease, {100, -15}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(viewer.lookTargetDragging);
    EXPECT_FALSE(hub->clipChanges().lookPreview.present);
    // Only now does the segment carry the offset; during the drag it was kept in the preview
    // alone.
    const QPointF set = key().figures.front().segments.front().lookOffset();
    EXPECT_NEAR(set.x(), 0, 1e-6);
    EXPECT_NEAR(set.y(), -120, 1e-6);
    EXPECT_TRUE(key().figures.front().location == QPointF(0, -40)) << "the figure stays";
}

// Asks which stretch of stroke lies under a brush, without changing anything. It has to give the
// nearest point and the section within the radius, and report false when the stroke is out of
// reach.
TEST_F(CanvasInput, TheWidthToolShowsTheStrokeSectionItWouldChange) {
    hub->tools().activeTool = ToolId::Draw;
    drag({{-200, 0}, {0, 0}, {200, 0}});
    hub->tools().activeTool = ToolId::Width;
    std::vector<QPointF> section;
    QPointF nearest;
    struct Case {
        QPointF point;
        double radius;
        bool found;
        double from, to;
    };
    // A radius of 40 around (0, 10) cuts the line y 0 at about 38.7 on either side, near enough to
    // the 40 given. Around (190, 5) it would reach about 230, but the stroke ends at 200. At (0,
    // 60) the line is 60 away and out of reach.
    for (const Case& c : {Case{{0, 10}, 40, true, -40, 40}, Case{{190, 5}, 40, true, 150, 200},
                          Case{{0, 60}, 40, false, 0, 0}}) {
        SCOPED_TRACE(c.point.x());
        // Fills section and nearest when it finds a stroke. Both are shared by the cases, so they
        // are read only after a hit.
        ASSERT_EQ(hub->canvasInput().sculptWidthPreview(c.point, c.radius, section, nearest),
                  c.found);
        if (!c.found)
            continue;
        EXPECT_NEAR(nearest.y(), 0, 1.5);
        EXPECT_NEAR(nearest.x(), c.point.x(), 10);
        // The section is the stretch of stroke inside the radius.
        EXPECT_NEAR(section.front().x(), c.from, 12);
        EXPECT_NEAR(section.back().x(), c.to, 12);
    }
}

TEST_F(CanvasInput, AWidthDragLocksItsTargetAndDraggingBackRestoresTheWidths) {
    hub->tools().activeTool = ToolId::Draw;
    drag({{-200, 0}, {0, 0}, {200, 0}});
    // The least and the greatest pressure of the stroke. Pressure is where the width is stored, so
    // the pair shows both a widening and an unchanged rest.
    const auto widths = [this] {
        double least = 1e9, most = 0;
        for (const ThickCubic& c : onlyStroke().cubics)
            for (const double p : {c.pressure0, c.pressure1}) {
                least = std::min(least, p);
                most = std::max(most, p);
            }
        return std::pair(least, most);
    };
    const auto drawn = widths();
    const std::size_t entries = undoCount();
    hub->tools().activeTool = ToolId::Width;

    // Far from every stroke the drag finds nothing to lock and leaves no step.
    drag({{0, -200}, {0, -150}});
    // The press is 200 units above the stroke. Nothing is locked there, and so the move that
    // follows changes nothing either.
    EXPECT_EQ(widths(), drawn);
    EXPECT_EQ(undoCount(), entries);

    // Pressed on the stroke, dragging up widens it around the locked point, whatever
    // the pointer passes over, in one undo step.
    drag({{0, 2}, {150, -60}});
    // The drag also runs 150 units to the side. The greatest width grows because the change
    // follows the height of the drag and stays around x 0.
    EXPECT_GT(widths().second, drawn.second);
    EXPECT_EQ(widths().first, drawn.first) << "the ends lie outside the brush";
    EXPECT_EQ(undoCount(), entries + 1);
    Undo::instance()->undoIt();
    EXPECT_EQ(widths(), drawn);

    // Back to the height it locked at, the drag sets the widths as drawn and still
    // leaves its step.
    drag({{0, 2}, {0, -60}, {0, 2}});
    // Compared exactly. Widths changed from one move to the next, instead of from those at the
    // press, could come back with a rounding error and fail here.
    EXPECT_EQ(widths(), drawn);
    // The step of the earlier drag was undone just before, so this drag's own step brings the
    // count to one again.
    EXPECT_EQ(undoCount(), entries + 1);
}

TEST_F(CanvasInput, SculptStepsWaitUntilTheirTravelAddsUpToThreeUnits) {
    hub->tools().activeTool = ToolId::Draw;
    drag({{-200, 0}, {0, 0}, {200, 0}});
    // A copy by value, so it keeps the shape as drawn while the tool works on the scene.
    const DrawingStroke drawn = onlyStroke();
    const std::size_t entries = undoCount();
    hub->tools().activeTool = ToolId::Sculpt;
    hub->toolSettings().sculptMode = SculptGrab;

    drag({{0, 0}, {0, 1}, {0, 2}});
    // Both distances are taken from the press, as no grab has been made yet: 1 squared plus 2
    // squared is 5, below the gate of 9.
    EXPECT_EQ(onlyStroke().cubics, drawn.cubics) << "1 + 4 squared units stay below the gate";
    EXPECT_EQ(undoCount(), entries) << "a drag that changed nothing leaves no step";

    drag({{0, 0}, {0, 1}, {0, 2}, {0, 2.5}});
    // The third move adds 2.5 squared: 1 + 4 + 6.25 = 11.25 passes the gate. The waiting moves are
    // not lost, as the grab covers the whole 2.5 from the press.
    EXPECT_NE(onlyStroke().cubics, drawn.cubics) << "the sum reaches 9: one grab of 2.5";
    EXPECT_EQ(undoCount(), entries + 1);
}

// The canvas hands the pointer of a brush tool to whichever object the tool
// registry holds for the current tool: here a recording one in the sculpt tool's place.
struct Received {
    // One call to the tool. The letters are joined into a string by the fixture, so that the order
    // of calls can be compared in one check.
    char kind; // p(ress), m(ove), r(elease), k(ey down), u(p)
    ToolPointerEvent event;
};

// Writes down each call and copies its event, and otherwise does nothing. What press returns and
// whether the tool works on the view are given from outside, so one class covers the tool that
// accepts, the one that refuses and the one on the view.
class RecordingTool : public Tool {
public:
    RecordingTool(Hub* hub, std::vector<Received>& log, bool takesPress, bool onView)
        : Tool(hub)
        , log(log)
        , takesPress(takesPress)
        , onView(onView) {}
    bool worksOnView() const override { return onView; }
    bool press(const ToolPointerEvent& e) override {
        log.push_back({'p', e});
        return takesPress;
    }
    bool move(const ToolPointerEvent& e) override {
        log.push_back({'m', e});
        return true;
    }
    bool release(const ToolPointerEvent& e) override {
        log.push_back({'r', e});
        return true;
    }
    // Only Shift is recorded and claimed. For other keys it answers false, which tells the caller
    // that the tool had no use for them.
    bool heldKeyChanged(int key, bool down, const ToolPointerEvent& e) override {
        if (key != Qt::Key_Shift)
            return false;
        log.push_back({down ? 'k' : 'u', e});
        return true;
    }

    // Refers to the fixture's list, so the tool must be gone from the registry before the fixture
    // is.
    std::vector<Received>& log;
    const bool takesPress;
    const bool onView;
};

// Swaps a recording tool into the registry for the length of a test. The registry is on the shared
// hub, so the real sculpt tool is kept aside and given back at the end.
class CanvasToolForwarding : public CanvasInput {
protected:
    void SetUp() override {
        CanvasInput::SetUp();
        hub->tools().activeTool = ToolId::Sculpt;
    }
    void TearDown() override {
        // Puts the real tool back first, which also destroys the recorder while its log still
        // exists. The base class then switches tools with the proper registry in place. If no
        // recorder was installed, saved is empty and the entry is left alone.
        if (saved)
            hub->tools().toolRegistry[ToolId::Sculpt] = std::move(saved);
        CanvasInput::TearDown();
    }
    // To be called once in a test: a second call would put the first recorder into saved, and the
    // real tool would be lost.
    void useRecordingTool(bool takesPress, bool onView = false) {
        auto& entry = hub->tools().toolRegistry[ToolId::Sculpt];
        // Moved out before the new tool goes in, because the assignment destroys whatever the
        // entry still owns.
        saved = std::move(entry);
        entry = std::make_unique<RecordingTool>(hub, log, takesPress, onView);
    }
    // Sends a real tablet event through Qt, unlike the tests above that call the pen handler
    // directly, so the delivery of the event is covered too.
    void pen(QEvent::Type type, QPointF scene, double pressure) {
        const QPointF local = at(scene);
        QTabletEvent event(type, QPointingDevice::primaryPointingDevice(), local,
                           viewer.mapToGlobal(local), pressure, 0, 0, 0, 0, 0, Qt::NoModifier,
                           Qt::LeftButton,
                           type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
        QCoreApplication::sendEvent(&viewer, &event);
    }
    // Joins the letters in the order of the calls, so a plain mouse drag reads "pmr".
    std::string kinds() const {
        std::string text;
        for (const Received& r : log)
            text += r.kind;
        return text;
    }

    std::vector<Received> log;
    std::unique_ptr<Tool> saved;
};

TEST_F(CanvasToolForwarding, MouseAndPenReachTheRegisteredToolWithTheirScenePointsAndKeys) {
    useRecordingTool(true);
    // Shift is held from the press on and let go between the move and the release, which makes the
    // key change the third of four calls.
    mouse(QEvent::MouseButtonPress, {10, 20}, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(viewer.pointerDown);
    mouse(QEvent::MouseMove, {30, 20}, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QCoreApplication::sendEvent(&viewer, &shiftUp);
    mouse(QEvent::MouseButtonRelease, {40, 25}, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(kinds(), "pmur");
    EXPECT_NEAR(log[0].event.position.x(), 10, 1e-6);
    EXPECT_NEAR(log[0].event.position.y(), 20, 1e-6);
    EXPECT_TRUE(log[0].event.shift);
    EXPECT_EQ(log[0].event.modifiers, Qt::ShiftModifier);
    EXPECT_FALSE(log[0].event.pen);
    EXPECT_NEAR(log[1].event.position.x(), 30, 1e-6);
    EXPECT_TRUE(log[2].event.shift) << "the key change sees the keys held before it";
    EXPECT_NEAR(log[3].event.position.x(), 40, 1e-6);
    EXPECT_NEAR(log[3].event.position.y(), 25, 1e-6);
    // By the time of the release the key is up, so the modifiers have to be taken from each event
    // and not kept from the press.
    EXPECT_FALSE(log[3].event.shift);
    EXPECT_FALSE(viewer.pointerDown);

    // The pen goes through the same calls. Only the pen flag and the pressure tell it from the
    // mouse.
    log.clear();
    pen(QEvent::TabletPress, {0, 0}, 0.25);
    pen(QEvent::TabletMove, {5, 0}, 0.5);
    pen(QEvent::TabletRelease, {10, 0}, 0.75);
    ASSERT_EQ(kinds(), "pmr");
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_TRUE(log[i].event.pen);
        // 0.25, 0.5 and 0.75 as sent: the tool gets the pressure unchanged.
        EXPECT_NEAR(log[i].event.pressure, 0.25 * double(i + 1), 1e-6);
        EXPECT_NEAR(log[i].event.position.x(), 5.0 * double(i), 1e-6);
    }
    EXPECT_FALSE(viewer.pointerDown);
}

// The answer of press decides whether a gesture begins. After a refusal neither the moves nor the
// release may reach the tool, for the mouse and for the pen alike, as it would get the end of
// something it never started.
TEST_F(CanvasToolForwarding, APressTheToolRefusesLeavesNothingDown) {
    useRecordingTool(false);
    mouse(QEvent::MouseButtonPress, {0, 0}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(viewer.pointerDown);
    mouse(QEvent::MouseMove, {20, 0}, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {20, 0}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(kinds(), "p");

    log.clear();
    pen(QEvent::TabletPress, {0, 0}, 0.5);
    EXPECT_FALSE(viewer.pointerDown);
    pen(QEvent::TabletMove, {5, 0}, 0.5);
    pen(QEvent::TabletRelease, {10, 0}, 0.5);
    EXPECT_EQ(kinds(), "p");
}

TEST_F(CanvasToolForwarding, AToolOnTheViewGetsTheLeftButtonInWidgetPixelsWhereEditingIsRefused) {
    useRecordingTool(true, true);
    // A locked layer refuses the editing tools, so any call that arrives shows that the tool on
    // the view goes a way of its own.
    hub->layers[0].locked = true;
    mouse(QEvent::MouseButtonPress, {10, 20}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, {30, 20}, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {40, 25}, Qt::LeftButton, Qt::NoButton);
    hub->layers[0].locked = false;
    ASSERT_EQ(kinds(), "pmr") << "the locked layer stops the editing tools, not this one";
    // The press position arrives rounded to whole pixels, while the move and the release keep
    // their fractions. The expected values follow that difference.
    EXPECT_EQ(log[0].event.widgetPosition, QPointF(at({10, 20}).toPoint()));
    EXPECT_EQ(log[1].event.widgetPosition, at({30, 20}));
    EXPECT_EQ(log[2].event.widgetPosition, at({40, 25}));
    // The scene position is filled in as well, so the tool may use either.
    EXPECT_NEAR(log[1].event.position.x(), 30, 1e-6);
    EXPECT_NEAR(log[2].event.position.y(), 25, 1e-6);
    EXPECT_FALSE(viewer.pointerDown);
    EXPECT_FALSE(hub->canvasInput().canvasGestureActive) << "the drawing's gesture never began";

    // The right button stays the canvas's own.
    log.clear();
    mouse(QEvent::MouseButtonPress, {0, 0}, Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, {0, 0}, Qt::RightButton, Qt::NoButton);
    // Not even the press is passed on, although the same tool took the left button just before.
    EXPECT_EQ(kinds(), "");
}

} // namespace

// The edit tool on a drawing of the real window: the anchors show as dots
// where they are, the picked anchor as selected with its handle, and a shown
// anchor drags.
#include "CanvasPathTest.h"

#include "canvas/CanvasTestSupport.h"
#include "core/Commands.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/FigureFixtures.h"

#include <QAction>

namespace {

// Dots that should show are matched within 12 of these colours. Where none should show the
// tolerance is 30, so that even a colour merely close to a dot's fails.
const QColor ordinaryDot(168, 106, 221);
const QColor targetDot(210, 160, 255);
const QColor cornerDot(Qt::cyan);
const QColor handleDot(Qt::darkGreen);

// An open stroke A - B - C with a sharp corner at B and C's handle pointing
// down, away from the line; the figure's origin and joint lie far below.
const QPointF anchorA(-300, -100);
// B is both the end of the first piece and the start of the second, each 200 long.
const QPointF anchorB(-100, -100);
const QPointF anchorC(100, -100);
const QPointF handleC(100, 0);

// Builds the one figure the tests work on: a single segment carrying a single stroke of two
// pieces. The selection checks rely on its id being 1.
Figure drawingFigure() {
    ThickCubic first = fixtures::straightPiece(anchorA, anchorB);
    ThickCubic second = fixtures::straightPiece(anchorB, anchorC);
    // The last control point of the second piece is the handle of C; moving it off the line is
    // what makes a handle there to look for.
    second.cp2 = handleC;
    // The corner is marked on both pieces, since each holds its own copy of the point they share.
    first.cornerP3 = second.cornerP0 = true;
    DrawingStroke stroke;
    stroke.cubics = {first, second};
    stroke.setThickness(3);
    stroke.setColor(Qt::black);
    stroke.strokeId = QStringLiteral("line");
    Segment segment = fixtures::limb(1, -1, 0, 60);
    segment.updateAngleAndLength();
    segment.drawingStrokes = {stroke};
    Figure figure = fixtures::figureAt(QPointF(300, 250), {segment});
    figure.id = 1;
    return figure;
}

// A point of an anchor's dot away from the handle line drawn over it.
QPointF besideHandle(QPointF anchor, QPointF handle) {
    // Steps five units from the anchor, straight away from the handle. For C at (100, -100) with
    // its handle at (100, 0) the way is (0, -100), which gives (100, -105). The two points must
    // differ, as their distance is the divisor.
    const QPointF away = anchor - handle;
    return anchor + away * (5 / std::hypot(away.x(), away.y()));
}

class EditAnchorsPath : public CanvasPathTest {
protected:
    void SetUp() override {
        CanvasPathTest::SetUp();
        // A fatal failure in the base's SetUp leaves only that function, so without this check the
        // code below would go on without a usable window.
        if (HasFatalFailure())
            return;
        hub = Director::instance();
        setUpLayers(*hub, {{{0, {drawingFigure()}}}});
        Commands::instance()->find(QStringLiteral("edit_tool"))->trigger();
        ASSERT_EQ(hub->tools().activeTool, ToolId::Edit);
    }
    // The Director is a single instance, so the edit tool is dropped here, while the window is
    // still there to do it.
    void TearDown() override {
        window->moveToolPressed();
        CanvasPathTest::TearDown();
    }
    QColor shown(const QImage& canvas, QPointF at) {
        return QColor(pixelAtScene(*window->viewer(), canvas, at));
    }
    // Reads the stroke from the current key at each call, in the same coordinates as the anchors
    // above. The pieces come back as a copy, which later gestures leave alone.
    std::vector<ThickCubic> worldPieces() {
        const Figure& figure = currentKey().figures.front();
        return drawingStrokesInWorld(figure, figure.segments.front(), hub->utilities)
            .front()
            .cubics;
    }

    Director* hub = nullptr;
};

TEST_F(EditAnchorsPath, TheSelectedDrawingShowsItsAnchorsAndThePickedOnesHandle) {
    const QImage unselected = paintSettled(*window->viewer());
    for (const QPointF at : {anchorA, anchorC})
        EXPECT_FALSE(colourNear(shown(unselected, at).rgb(), ordinaryDot, 30))
            << "no dots before the drawing is picked";

    // A click on the line picks the drawing.
    dragThrough({(anchorA + anchorB) / 2});
    ASSERT_EQ(hub->selection().selectedFigureIds, std::vector<int>{1});
    struct Probe {
        const char* name;
        QPointF at;
        QColor colour;
    };
    // Paints the canvas once, checks each probe on that picture and hands it back, so that the
    // caller can look for what must be absent in the same paint.
    const auto expectShown = [&](const char* when, std::initializer_list<Probe> probes) {
        SCOPED_TRACE(when);
        const QImage canvas = paintSettled(*window->viewer());
        for (const Probe& probe : probes) {
            SCOPED_TRACE(probe.name);
            const QColor colour = shown(canvas, probe.at);
            EXPECT_TRUE(colourNear(colour.rgb(), probe.colour, 12)) << colour.name().toStdString();
        }
        return canvas;
    };
    const QImage picked = expectShown("picked", {
                                                    {"first anchor", anchorA, ordinaryDot},
                                                    {"sharp corner", anchorB, cornerDot},
                                                    {"last anchor", anchorC, ordinaryDot},
                                                });
    EXPECT_FALSE(colourNear(shown(picked, handleC).rgb(), handleDot, 30))
        << "no handle before an anchor is picked";

    // A press on the last anchor makes it the target: selected, with the
    // handle it has.
    dragThrough({anchorC});
    // Joints count from zero along the stroke: A is 0, B is 1 and C is 2.
    EXPECT_EQ(hub->canvasInput().drawingStrokeEditTarget.joint(), 2);
    // The target is probed at (100, -105), off the handle's line. A must still look ordinary, so
    // that only the pressed anchor changes.
    expectShown("targeted", {
                                {"target", besideHandle(anchorC, handleC), targetDot},
                                {"first anchor", anchorA, ordinaryDot},
                                {"its handle", handleC, handleDot},
                            });
}

TEST_F(EditAnchorsPath, AShownAnchorDragsTheStrokeAndItsDotFollows) {
    dragThrough({(anchorA + anchorB) / 2});
    ASSERT_EQ(hub->selection().selectedFigureIds, std::vector<int>{1});
    const QPointF moved(-260, -200);
    const std::size_t before = steps();
    // Presses on A, passes (-290, -120) and ends at the new place, so the drag has a move on the
    // way.
    dragThrough({anchorA, anchorA + QPointF(10, -20), moved});
    const std::vector<ThickCubic> pieces = worldPieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(pieces.front().p0.x(), moved.x(), 0.5);
    EXPECT_NEAR(pieces.front().p0.y(), moved.y(), 0.5);
    EXPECT_NEAR(pieces.back().p3.x(), anchorC.x(), 0.5) << "the other end stays";
    // The moves of one drag make one undo step together.
    EXPECT_EQ(steps(), before + 1);

    const QImage canvas = paintSettled(*window->viewer());
    // The handle is taken from the dragged piece, as the drag may have moved it along with its
    // anchor.
    EXPECT_TRUE(
        colourNear(shown(canvas, besideHandle(moved, pieces.front().cp1)).rgb(), targetDot, 12))
        << "the dragged anchor shows where it went";
    // The old place must be empty too, or a dot left behind would go unnoticed.
    EXPECT_FALSE(colourNear(shown(canvas, anchorA).rgb(), ordinaryDot, 30));
}

} // namespace

/*
 * Performs one edit with each of five canvas tools and checks that the key changes while the hub's
 * edit counter rises by exactly one. A table row gives the tool, a function that lays out the
 * scene and one that does the edit. The loop builds the figures, clears the undo list, takes
 * copies of the key and the counter, runs the edit and compares. The rows share one test body, so
 * the fixture is torn down and set up again after each row, and the tool settings the rows
 * overwrite are saved first and written back last.
 */
#include "../../geometry/FigureFixtures.h"
#include "../../tools/ToolTestSupport.h"
#include "StraightCubic.h"

#include "core/ToolColorSlot.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/BucketFill.h"
#include "core/figures/FigureEditService.h"
#include "model/Figure.h"
#include "strokes/SculptBrush.h"

#include <functional>

namespace {

Figure drawingFigure(int id, std::vector<DrawingStroke> strokes) {
    Figure figure = makeFigure(id, {{1, -1}});
    figure.segments[0].drawingStrokes = std::move(strokes);
    return figure;
}

DrawingStroke straightStroke(QPointF from, QPointF to) {
    DrawingStroke stroke;
    stroke.cubics = {straightCubic(from, to)};
    stroke.setThickness(4.0);
    return stroke;
}

struct ToolEdit {
    const char* name;
    int tool;
    std::function<void(Director&)> prepare; // the scene before the edit, no edit counted
    std::function<void(Director&)> edit;
};

using EditCountTest = ToolTest;

} // namespace

// One edit of a canvas tool is one edit of the document, however many
// refreshes it runs.
TEST_F(EditCountTest, OneToolEditCountsOnce) {
    ToolSettingsService& settings = hub->toolSettings();
    // A copy, not a reference, because the bucket row writes into the live slot. The settings
    // reference above is used again after the loop, so the settings object has to outlive the
    // TearDown and SetUp calls in between.
    const ToolColorSlot bucketSlot = settings.toolColorSlot(BucketSlot);
    const double sculptThickness = settings.sculptThickness;
    const int sculptMode = settings.sculptMode;
    const ToolEdit edits[] = {
        {"a bucket recolouring a fill", ToolId::Bucket,
         [](Director& hub) {
             // The square spans -100 to 100 and starts blue, so a red fill at (0, 0) lands inside
             // it and really changes the paint.
             DrawingStroke square = fixtures::squareStroke(-100, -100, 200, 0);
             square.filled = true;
             square.setFillGradient(GradientData::fromColor(Qt::blue));
             hub.layers.front().frames.at(0).figures = {drawingFigure(1, {square})};
             hub.toolSettings().toolColorSlot(BucketSlot).behind = false;
             hub.toolSettings().toolColorSlot(BucketSlot).fill.paint =
                 GradientData::fromColor(Qt::red);
         },
         [](Director& hub) {
             // A failed ASSERT leaves just this lambda, so the loop goes on and the settings are
             // still restored at the end.
             ASSERT_TRUE(hub.canvasInput().bucket().bucketFill({0, 0}));
         }},
        {"a sculpt push", ToolId::Sculpt,
         [](Director& hub) {
             hub.layers.front().frames.at(0).figures = {
                 drawingFigure(1, {straightStroke({0, 30}, {120, 30})})};
             // The push at (60, 45) is 15 units off the line at y 30, so the brush reaches it even
             // if 40 is its full width.
             hub.toolSettings().sculptThickness = 40;
             hub.toolSettings().sculptMode = SculptPush;
         },
         [](Director& hub) {
             CanvasInputService& input = hub.canvasInput();
             input.startSculptStroke();
             input.sculptDrawingStrokes({60, 45}, 1.0);
             input.finishSculptStroke();
         }},
        {"a pen stroke drawn into the figure of a draw-together run", ToolId::Pen,
         [](Director& hub) {
             hub.canvasInput().topBarDrawTogetherClicked();
             // The first stroke opens the run's figure here, before the counter is read, so the
             // measured stroke joins a figure that is already there.
             hub.canvasInput().addPenStroke(straightStroke({200, 200}, {260, 200}));
             ASSERT_GE(hub.canvasInput().multiStrokeSession.figureId, 0);
         },
         [](Director& hub) {
             hub.canvasInput().addPenStroke(straightStroke({200, 240}, {260, 240}));
         }},
        {"a right drag moving a figure", ToolId::Move,
         [](Director& hub) {
             hub.layers.front().frames.at(0).figures = {
                 drawingFigure(1, {fixtures::squareStroke(-100, -100, 200, 4)})};
         },
         [](Director& hub) {
             CanvasInputService& input = hub.canvasInput();
             // The press's pick needs the canvas's shapes: the figure it found.
             input.rightDragFigureId = 1;
             // The press is replaced by the state set here. The drag and the release then each
             // give a new point, and both together must count as one edit.
             input.gestureLastPoint = QPointF(-100, 0);
             input.canvasRightDrag({-80, 20}, false);
             input.canvasRightRelease({-70, 30});
         }},
        {"the edit tool deleting a segment", ToolId::Edit,
         [](Director& hub) {
             Figure figure = makeFigure(1, {{1, -1}, {2, 1}});
             figure.segments[1].drawingStrokes = {straightStroke({0, -40}, {60, -40})};
             hub.layers.front().frames.at(0).figures = {figure};
             hub.selection().selectedFigureIds = {1};
             // The selected segment is an id, not an index: id 2 sits at index 1.
             hub.selection().selectedSegment = 2;
         },
         [](Director& hub) { hub.figures().deleteSelection(false); }},
    };
    for (const ToolEdit& c : edits) {
        SCOPED_TRACE(c.name);
        // Set before the preparation, because the pen row already draws in it.
        hub->tools().activeTool = c.tool;
        c.prepare(*hub);
        // Figures written straight into the key have no built shapes yet. Building them before the
        // copies below keeps that work out of the comparison.
        for (const Figure& figure : key().figures)
            hub->buildFigure(key(), 0, figure.id);
        undo->clear();
        const Frame before = key();
        const std::uint64_t edits = hub->editCount;
        c.edit(*hub);
        EXPECT_FALSE(key() == before) << "the edit changed the key";
        EXPECT_EQ(hub->editCount, edits + 1);
        // Closes the run the pen row opened so that it can't reach into the next row, and does so
        // after the counter was checked.
        hub->canvasInput().endMultiStrokeBuildSession();
        // The SetUp of the last row is matched by the TearDown that GoogleTest itself runs after
        // the test.
        TearDown();
        SetUp();
    }
    settings.toolColorSlot(BucketSlot) = bucketSlot;
    settings.sculptThickness = sculptThickness;
    settings.sculptMode = sculptMode;
}

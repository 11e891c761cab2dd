/*
 * Erases drawn strokes, fills and limbs in six eraser modes and checks what is left, how pieces
 * are renumbered and what undo records. setFigures comes first, as it stores the figures and
 * builds them. Tests that look at undo or at a whole sweep then use eraseThrough, which runs
 * start, points and finish. Tests of a single touch put a fresh EraserStrokeState in place and
 * call eraseStep directly, so no earlier point takes part. The results are read back from the key
 * by figure id or by position in its list.
 */
#include "../../geometry/FigureFixtures.h"
#include "../../tools/ToolTestSupport.h"

#include "core/ToolSettingsService.h"
#include "core/canvasedit/EraseStep.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"

#include <optional>

namespace {

using fixtures::limb;
using fixtures::strokeThrough;

Figure drawingFigure(int id, std::vector<DrawingStroke> strokes) {
    Figure figure = makeFigure(id, {{1, -1}});
    figure.segments[0].drawingStrokes = std::move(strokes);
    return figure;
}

// The location is the root joint; the limbs hang from it by their dx and dy.
Figure limbFigure(int id, QPointF location, std::vector<Segment> segments) {
    Figure figure;
    figure.id = id;
    figure.location = location;
    // Limbs are given as offsets, so angle and length have to be derived: (100, 0) becomes a
    // length of 100. This runs before the move below, which leaves the parameter without usable
    // contents.
    for (Segment& segment : segments)
        segment.updateAngleAndLength();
    figure.segments = std::move(segments);
    return figure;
}

// The eraser tool on one key: a 10-unit eraser without pressure or string.
class EraserModesTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        hub->tools().activeTool = ToolId::Eraser;
        hub->toolSettings().eraserThickness = 10;
        hub->toolSettings().eraserPressure = false;
        hub->toolSettings().eraserStabilization = 0;
    }
    void TearDown() override {
        // The tests leave their own mode in the settings, so it is overwritten here before the
        // base class cleans up.
        hub->toolSettings().eraserMode = 5;
        ToolTest::TearDown();
    }
    void setFigures(std::vector<Figure> figures) {
        // The loop below reads the ids from the key because the parameter has been moved from.
        key().figures = std::move(figures);
        for (const Figure& figure : key().figures)
            hub->buildFigure(key(), 0, figure.id);
    }
    // One eraser stroke through the points, as the canvas drives it.
    void eraseThrough(const std::vector<QPointF>& points, EraserMode mode) {
        // The list must not be empty, since its last point is used again to finish the stroke.
        hub->toolSettings().eraserMode = int(mode);
        CanvasInputService& input = hub->canvasInput();
        input.startEraserStroke();
        for (const QPointF p : points)
            input.eraseToPoint(p, 1.0);
        input.finishEraseStroke(points.back(), 1.0);
    }
    // -1 means the figure is gone, which is different from 0, a figure that is still there without
    // strokes. Strokes on the first segment are the ones counted.
    int strokeCount(int figureId) {
        const Figure* figure = key().findFigure(figureId);
        return figure ? int(figure->segments.front().drawingStrokes.size()) : -1;
    }
    // Gives the far joint of a limb in scene coordinates. The id must exist in the figure, because
    // the index found is used unchecked.
    QPointF segmentEnd(const Figure& figure, int segmentId) {
        return hub->utilities->segmentPosition(
            figure, figure.segments[std::size_t(figure.segmentIndex(segmentId))]);
    }
};

// Fifteen points down x = 0, from y -140 to 140 in steps of 20. The sweep crosses the limb at y
// -60, the line at y 0 and the square from y 40 to 80.
std::vector<QPointF> verticalSweep() {
    std::vector<QPointF> points;
    for (int i = 0; i <= 14; ++i)
        points.emplace_back(0, -140 + 20 * i);
    return points;
}

TEST_F(EraserModesTest, EachModeActsOnTheKindsOfFigureItIsFor) {
    struct Case {
        EraserMode mode;
        int lineStrokes; // figure 1, a line across the sweep; -1: removed
        int fillStrokes; // figure 2, a filled square without outline
        // Figures on the key afterwards. Three go in, so 4 means that the limb was cut and its far
        // end became a figure of its own.
        std::size_t figures;
        bool limbFigureKept; // figure 3, one straight limb across the sweep
    };
    // In Standard mode the line becomes two strokes, the square two fills and the limb two
    // figures. ToIntersection takes the line and the limb whole, because nothing crosses them, and
    // leaves the fill alone, so one figure remains.
    const Case cases[] = {
        {EraserMode::Lines, 2, 1, 4, true},     {EraserMode::Segment, 2, 1, 2, false},
        {EraserMode::Figure, -1, -1, 0, false}, {EraserMode::Fills, 1, 2, 3, true},
        {EraserMode::Standard, 2, 2, 4, true},  {EraserMode::ToIntersection, -1, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        DrawingStroke square =
            strokeThrough({{-20, 40}, {20, 40}, {20, 80}, {-20, 80}, {-20, 40}}, 0);
        square.filled = true;
        square.closed = true;
        setFigures({drawingFigure(1, {strokeThrough({{-50, 0}, {50, 0}}, 4)}),
                    drawingFigure(2, {square}), limbFigure(3, {-50, -60}, {limb(1, -1, 100, 0)})});
        undo->clear();

        eraseThrough(verticalSweep(), c.mode);
        EXPECT_EQ(strokeCount(1), c.lineStrokes);
        EXPECT_EQ(strokeCount(2), c.fillStrokes);
        EXPECT_EQ(key().figures.size(), c.figures);
        EXPECT_EQ(key().findFigure(3) != nullptr, c.limbFigureKept);
        ASSERT_EQ(undo->undoEntries().size(), 1u) << "one eraser stroke, one undo step";
        // Whatever the mode removed or split, one undo brings back three figures and the uncut
        // line.
        undo->undoIt();
        EXPECT_EQ(key().figures.size(), 3u);
        EXPECT_EQ(strokeCount(1), 1);
    }
}

TEST_F(EraserModesTest, AStrokeThatErasesNothingRecordsNothing) {
    setFigures({limbFigure(3, {-50, -60}, {limb(1, -1, 100, 0)})});
    // Fills leave limbs alone.
    eraseThrough(verticalSweep(), EraserMode::Fills);
    // The limb ends at x 50, so a sweep at x 300 misses it. setFigures writes to the key directly
    // and leaves no undo entry, so an entry found below could come just from the strokes.
    eraseThrough({{300, 0}, {300, 100}}, EraserMode::Standard);
    EXPECT_TRUE(undo->undoEntries().empty());
    EXPECT_EQ(key().figures.size(), 1u);
}

TEST_F(EraserModesTest, StepsWaitForFourUnitsOfTravelAndTheSceneCentreIsAPoint) {
    CanvasInputService& input = hub->canvasInput();
    input.eraserStroke = EraserStrokeState();
    input.eraseStep({0, 0}, 1.0);
    // The previous point is optional, so (0, 0) is a real point and not a sign that there is none.
    ASSERT_EQ(input.eraserStroke.previousPoint, std::optional<QPointF>(QPointF(0, 0)));
    // Distances are measured from the last point erased at, not from the last call, and their
    // squares add up: 1 + 4 + 9 = 14. That is not enough for a step, so the previous point stays.
    for (const double x : {1.0, 2.0, 3.0})
        input.eraseStep({x, 0}, 1.0);
    EXPECT_DOUBLE_EQ(input.eraserStroke.movement, 14.0);
    EXPECT_EQ(input.eraserStroke.previousPoint, std::optional<QPointF>(QPointF(0, 0)));
    input.eraseStep({4, 0}, 1.0); // 14 + 16 = 30
    EXPECT_EQ(input.eraserStroke.previousPoint, std::optional<QPointF>(QPointF(4, 0)));
    // A step that is carried out starts the sum again from zero.
    EXPECT_DOUBLE_EQ(input.eraserStroke.movement, 0.0);

    // A sweep from the scene centre covers the band, not only the dab.
    EXPECT_TRUE(eraserSweepPath({40, 0}, 1.0, QPointF(0, 0), 1.0, 10).contains(QPointF(20, 0)));
    // Without a previous point there is just the dab round (40, 0), and (20, 0) lies 20 units from
    // its centre.
    EXPECT_FALSE(eraserSweepPath({40, 0}, 1.0, std::nullopt, 1.0, 10).contains(QPointF(20, 0)));
    // No pressure still leaves a half-unit dab.
    EXPECT_NEAR(eraserDabPath({0, 0}, 0.0, 100).boundingRect().width(), 1.0, 1e-9);
}

TEST_F(EraserModesTest, FigureModeRemovesTouchedFiguresAndDetachesWhatHungOnThem) {
    // It stands at x 200, well away from the sweep, so it survives and loses nothing but its link
    // to figure 1.
    Figure hanging = limbFigure(4, {200, 0}, {limb(1, -1, 0, 50)});
    hanging.attachedFigure = 1;
    setFigures({limbFigure(1, {-50, 0}, {limb(1, -1, 100, 0)}),
                limbFigure(2, {-50, 5}, {limb(1, -1, 100, 0)}),
                drawingFigure(3, {strokeThrough({{-50, -5}, {50, -5}}, 4)}), hanging});
    // The three figures lie at y -5, 0 and 5, at least 25 units from either point. They are hit by
    // the band between the two points, not by the dabs at its ends.
    eraseThrough({{0, -30}, {0, 30}}, EraserMode::Figure);
    ASSERT_EQ(key().figures.size(), 1u);
    EXPECT_EQ(key().figures.front().id, 4);
    EXPECT_EQ(key().figures.front().attachedFigure, -1);
}

TEST_F(EraserModesTest, CuttingARootLimbMidwaySplitsOffItsEndWithTheChildren) {
    setFigures({limbFigure(1, {0, 0}, {limb(1, -1, 100, 0), limb(2, 1, 0, 50)})});
    hub->toolSettings().eraserMode = int(EraserMode::Lines);
    // Takes the place of startEraserStroke, which a direct call to eraseStep skips.
    hub->canvasInput().eraserStroke = EraserStrokeState();
    ASSERT_TRUE(hub->canvasInput().eraseStep({50, 0}, 1.0));

    ASSERT_EQ(key().figures.size(), 2u);
    const Figure& main = key().figures[0];
    const Figure& split = key().figures[1];
    EXPECT_EQ(main.id, 1);
    ASSERT_EQ(main.segments.size(), 1u);
    // The cut runs to the dab's reach (5 + 5); the round cap pulls back 2.
    EXPECT_NEAR(segmentEnd(main, 1).x(), 38, 0.1);
    EXPECT_NE(split.id, 1);
    ASSERT_EQ(split.segments.size(), 2u);
    EXPECT_EQ(split.segments[0].id, 3) << "the second piece takes a new id";
    // The new piece becomes the root of its own figure. The child keeps its id, 2, and has its
    // parent changed from 1 to 3.
    EXPECT_EQ(split.segments[0].parent, -1);
    EXPECT_EQ(split.segments[1].parent, 3);
    // 50 + 10 + 2 = 62, the mirror image of the first piece's end at 50 - 10 - 2 = 38. The new
    // root is 38 long, which puts the child's joint back at x 100.
    EXPECT_NEAR(split.location.x(), 62, 0.1);
    EXPECT_NEAR(segmentEnd(split, 2).x(), 100, 1e-6) << "the child stays where it was";
    EXPECT_NEAR(segmentEnd(split, 2).y(), 50, 1e-6);
}

// The "to intersection" eraser: what one touch at a point removes.
TEST_F(EraserModesTest, ToIntersectionErasesBackToTheNearestCrossings) {
    // The fresh stroke state keeps a touch from being joined by a sweep to the one before it.
    const auto touch = [&](QPointF at) {
        hub->toolSettings().eraserMode = int(EraserMode::ToIntersection);
        hub->canvasInput().eraserStroke = EraserStrokeState();
        return hub->canvasInput().eraseStep(at, 1.0);
    };
    // Tells whether a stroke's centre line, sampled at steps of 0.01, passes within 1.5 units of
    // the point. The stroke's width is not considered. A removed figure also answers false, so the
    // checks below pair it with ink that must still be there.
    const auto inkAt = [&](int figureId, QPointF p) {
        const Figure* figure = key().findFigure(figureId);
        if (!figure)
            return false;
        for (const DrawingStroke& stroke : figure->segments.front().drawingStrokes)
            for (const ThickCubic& cubic : stroke.cubics)
                for (double t = 0; t <= 1.0; t += 0.01) {
                    const QPointF q = cubic.pointAt(t);
                    if (std::hypot(q.x() - p.x(), q.y() - p.y()) < 1.5)
                        return true;
                }
        return false;
    };

    // A T junction: the bar stops at the stem's end; the stem crosses nothing.
    setFigures({drawingFigure(1, {strokeThrough({{-50, 0}, {50, 0}}, 4)}),
                drawingFigure(2, {strokeThrough({{0, 0}, {0, 50}}, 4)})});
    ASSERT_TRUE(touch({-30, 0}));
    // The part taken runs from the bar's free end at x -50 to the stem at x 0, so the right half
    // stays.
    EXPECT_FALSE(inkAt(1, {-30, 0}));
    EXPECT_TRUE(inkAt(1, {30, 0}));
    ASSERT_TRUE(touch({0, 30}));
    EXPECT_EQ(key().findFigure(2), nullptr);

    // A loop crossing itself at the origin: touching the loop leaves both tails.
    setFigures(
        {drawingFigure(1, {strokeThrough({{-50, 0}, {50, 0}, {50, 50}, {0, 50}, {0, -50}}, 4)})});
    // The line passes the origin twice, and everything between the two passes goes, including the
    // side at y 50 that was not touched.
    ASSERT_TRUE(touch({50, 25}));
    EXPECT_FALSE(inkAt(1, {50, 25}));
    EXPECT_FALSE(inkAt(1, {25, 50}));
    EXPECT_TRUE(inkAt(1, {-40, 0}));
    EXPECT_TRUE(inkAt(1, {0, -40}));

    // A closed square crossed once goes whole; crossed twice, the touched side goes.
    DrawingStroke square = fixtures::squareStroke(-20, -20, 40, 4);
    setFigures(
        {drawingFigure(1, {square}), drawingFigure(2, {strokeThrough({{0, -40}, {0, -10}}, 4)})});
    // The stem meets the square at (0, -20) and ends inside it. One crossing gives the cut no
    // second place to stop.
    ASSERT_TRUE(touch({20, 0}));
    EXPECT_EQ(key().findFigure(1), nullptr);
    setFigures(
        {drawingFigure(1, {square}), drawingFigure(2, {strokeThrough({{0, -40}, {0, 40}}, 4)})});
    ASSERT_TRUE(touch({20, 0}));
    ASSERT_EQ(strokeCount(1), 1);
    // Crossed at (0, -20) and (0, 20), the square loses its right half. The left half is left as a
    // single stroke that is now open.
    EXPECT_FALSE(key().findFigure(1)->segments.front().drawingStrokes.front().closed);
    EXPECT_FALSE(inkAt(1, {20, 0}));
    EXPECT_TRUE(inkAt(1, {-20, 0}));
    EXPECT_TRUE(inkAt(1, {-10, -20}));
}

TEST_F(EraserModesTest, ToIntersectionCutsALimbBetweenTheStrokesCrossingIt) {
    // The limb runs from x 0 to 100 and is crossed at 40 and 70. A touch at 50 takes the whole
    // stretch between them, beyond the dab's own reach, which ends at 60.
    setFigures({limbFigure(10, {0, 0}, {limb(1, -1, 100, 0), limb(2, 1, 0, 30)}),
                drawingFigure(1, {strokeThrough({{40, -20}, {40, 20}}, 4)}),
                drawingFigure(2, {strokeThrough({{70, -20}, {70, 20}}, 4)})});
    hub->toolSettings().eraserMode = int(EraserMode::ToIntersection);
    hub->canvasInput().eraserStroke = EraserStrokeState();
    ASSERT_TRUE(hub->canvasInput().eraseStep({50, 0}, 1.0));

    const Figure* main = key().findFigure(10);
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->segments.size(), 1u);
    EXPECT_NEAR(segmentEnd(*main, 1).x(), 40, 1e-6) << "no cap inset at a crossing";
    ASSERT_EQ(key().figures.size(), 4u);
    // The split-off figure is put directly behind the one it came from, ahead of the two crossing
    // strokes, so it is found at index 1.
    const Figure& split = key().figures[1];
    ASSERT_EQ(split.segments.size(), 2u);
    EXPECT_EQ(split.segments[0].id, 3);
    // The far piece begins exactly at the second crossing, and the child still hangs from x 100.
    EXPECT_NEAR(split.location.x(), 70, 1e-6);
    EXPECT_NEAR(segmentEnd(split, 3).x(), 100, 1e-6);
    EXPECT_NEAR(segmentEnd(split, 2).y(), 30, 1e-6);
    EXPECT_EQ(strokeCount(1), 1) << "the crossing strokes stay";
}

} // namespace

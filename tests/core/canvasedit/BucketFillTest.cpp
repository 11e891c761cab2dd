#include "../../geometry/FigureFixtures.h"
#include "../../tools/ToolTestSupport.h"

#include "core/ToolColorSlot.h"
#include "core/ToolSettingsService.h"
#include "geometry/DrawingAnchors.h"
#include "model/Figure.h"

namespace {

using fixtures::squareStroke;
using fixtures::strokeThrough;

Figure drawingFigure(int id, std::vector<DrawingStroke> strokes) {
    Figure figure = makeFigure(id, {{1, -1}});
    figure.segments[0].drawingStrokes = std::move(strokes);
    return figure;
}

// The bucket on one key of a 1920 x 1080 scene, painting red.
class BucketFillTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        director->tools().activeTool = 11;
        ToolSettingsService& settings = director->toolSettings();
        settings.bucketHoles = false;
        settings.bucketHairlines = false;
        settings.bucketGapSize = 0;
        settings.toolColorSlot(BucketSlot).behind = false;
        settings.toolColorSlot(BucketSlot).fill.paint = GradientData::fromColor(Qt::red);
    }
    void setFigures(std::vector<Figure> figures) {
        key().figures = std::move(figures);
        for (const Figure& figure : key().figures)
            director->buildFigure(key(), 0, figure.id);
        undo->clear();
    }
    bool fill(QPointF at) { return director->canvasInput().bucketFill(at); }
    const DrawingStroke& fillStrokeOf(const Figure& figure) {
        return figure.segments.front().drawingStrokes.front();
    }
};

TEST_F(BucketFillTest, AClickInARingFillsItBelowTheRing) {
    setFigures({drawingFigure(1, {squareStroke(-50, -50, 100, 4)})});
    ASSERT_TRUE(fill({0, 0}));
    ASSERT_EQ(key().figures.size(), 2u);
    EXPECT_EQ(key().figures[1].id, 1) << "the fill goes directly below the ring";
    const Figure& made = key().figures[0];
    const DrawingStroke& stroke = fillStrokeOf(made);
    EXPECT_TRUE(stroke.filled);
    EXPECT_TRUE(stroke.closed);
    EXPECT_DOUBLE_EQ(stroke.effectiveThickness(made.thickness), 0.0);
    EXPECT_EQ(stroke.fillGradient->firstColor(), QColor(Qt::red));
    EXPECT_EQ(director->selection().selectedFigureIds, std::vector<int>{made.id});
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    // It reaches under the ring's ink but not past it, in the scene: the fill
    // keeps its strokes in its own drawing space.
    const std::vector<DrawingStroke> inScene =
        drawingStrokesInWorld(made, made.segments.front(), director->utilities);
    QRectF bounds;
    for (const ThickCubic& cubic : inScene.front().cubics)
        bounds |= QRectF(cubic.p0, QSizeF(1e-9, 1e-9));
    EXPECT_LT(bounds.left(), -47.5);
    EXPECT_GT(bounds.left(), -52.5);

    // Outside every ring nothing happens.
    EXPECT_FALSE(fill({300, 300}));
    EXPECT_EQ(key().figures.size(), 2u);
}

// Below the ring, past a figure of fills only; with draw-behind at the bottom.
TEST_F(BucketFillTest, DrawBehindPutsTheFillAtTheBottom) {
    DrawingStroke patch = squareStroke(300, 0, 50, 0);
    patch.filled = true;
    for (const bool behind : {false, true}) {
        director->toolSettings().toolColorSlot(BucketSlot).behind = behind;
        setFigures({drawingFigure(1, {patch}), drawingFigure(2, {squareStroke(-50, -50, 100, 4)})});
        ASSERT_TRUE(fill({0, 0}));
        ASSERT_EQ(key().figures.size(), 3u);
        const int made = key().figures[behind ? 0 : 1].id;
        EXPECT_TRUE(made != 1 && made != 2) << behind;
    }
}

TEST_F(BucketFillTest, GapsUpToTheGapSizeAreBridged) {
    // A square ring whose ends stop 5 units apart.
    const DrawingStroke open =
        strokeThrough({{-50, -45}, {-50, 50}, {50, 50}, {50, -50}, {-45, -50}}, 1);
    for (const auto& [gap, fills] :
         {std::pair{0.0, false}, std::pair{4.0, false}, std::pair{8.0, true}}) {
        director->toolSettings().bucketGapSize = gap;
        setFigures({drawingFigure(1, {open})});
        EXPECT_EQ(fill({0, 0}), fills) << gap;
    }
}

TEST_F(BucketFillTest, RingsInsideBecomeHolesOnlyWithHolesOn) {
    for (const bool holes : {false, true}) {
        director->toolSettings().bucketHoles = holes;
        setFigures({drawingFigure(1, {squareStroke(-80, -80, 160, 4)}),
                    drawingFigure(2, {squareStroke(-20, -20, 40, 4)})});
        ASSERT_TRUE(fill({-60, 0}));
        EXPECT_EQ(fillStrokeOf(key().figures[0]).holes.size(), holes ? 1u : 0u);
    }
}

TEST_F(BucketFillTest, AClickOnAFillRecoloursItUnlessARingInsideIsClearlySmaller) {
    DrawingStroke big = squareStroke(-100, -100, 200, 0);
    big.filled = true;
    big.setFillGradient(GradientData::fromColor(Qt::blue));
    setFigures({drawingFigure(1, {big})});
    ASSERT_TRUE(fill({0, 0}));
    ASSERT_EQ(key().figures.size(), 1u) << "no new figure";
    EXPECT_EQ(fillStrokeOf(key().figures[0]).fillGradient->firstColor(), QColor(Qt::red));
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    EXPECT_EQ(fillStrokeOf(key().figures[0]).fillGradient->firstColor(), QColor(Qt::blue));

    // A small ring drawn over the big fill gets a fill of its own above it.
    setFigures({drawingFigure(1, {big}), drawingFigure(2, {squareStroke(-20, -20, 40, 4)})});
    ASSERT_TRUE(fill({0, 0}));
    ASSERT_EQ(key().figures.size(), 3u);
    EXPECT_EQ(key().figures[0].id, 1);
    EXPECT_EQ(fillStrokeOf(key().figures[0]).fillGradient->firstColor(), QColor(Qt::blue));
    EXPECT_EQ(fillStrokeOf(key().figures[1]).fillGradient->firstColor(), QColor(Qt::red));
}

TEST_F(BucketFillTest, PointInPolygonIsEvenOdd) {
    const std::vector<QPointF> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_TRUE(pointInPolygon(square, {5, 5}));
    EXPECT_FALSE(pointInPolygon(square, {15, 5}));
    EXPECT_FALSE(pointInPolygon({{0, 0}, {10, 0}}, {5, 0}));
}

} // namespace

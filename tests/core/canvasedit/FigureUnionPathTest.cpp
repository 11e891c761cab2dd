#include "../DirectorTestSupport.h"

#include "core/canvasedit/FigureUnionPath.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"

namespace {

// Builds a figure's limbs on key 0 and hands it back.
class FigureUnionPathTest : public DirectorTest {
protected:
    const Figure& built(Figure figure) {
        Frame& key = director->layers.front().frames[0];
        key.figures = {figure};
        director->buildFigure(key, 0, figure.id);
        return key.figures.front();
    }
    // Segment 2 turns down at the end of segment 1: joints (10, 0), (10, 10).
    Figure bentChain() {
        Figure figure = makeFigure(1, {{1, -1}, {2, 1}});
        figure.segments[1].dx = 0;
        figure.segments[1].dy = 10;
        return figure;
    }
};

TEST_F(FigureUnionPathTest, HullDropsCollinearPointsAndClosesOnItsStart) {
    const std::vector<QPoint> hull = convexHull({{5, 0}, {0, 0}, {10, 0}, {5, 5}});
    EXPECT_EQ(hull, (std::vector<QPoint>{{0, 0}, {10, 0}, {5, 5}, {0, 0}}));
    EXPECT_EQ(convexHull({{3, 4}}), std::vector<QPoint>{QPoint(3, 4)});
}

TEST_F(FigureUnionPathTest, ASimpleChainIsTracedAndABranchedFigureTakesTheHull) {
    const Figure& chain = built(bentChain());
    const QPainterPath traced = figureChainPath(chain, Utilities::instance());
    // Origin, each joint, the tip and back: the triangle under the bend.
    EXPECT_TRUE(traced.contains(QPointF(8, 2)));
    EXPECT_FALSE(traced.contains(QPointF(2, 8)));

    Figure branched = makeFigure(1, {{1, -1}, {2, 1}, {3, 1}});
    branched.segments[1].dx = 0;
    branched.segments[1].dy = 10;
    branched.segments[2].dx = 0;
    branched.segments[2].dy = -10;
    const Figure& fork = built(branched);
    ASSERT_FALSE(Utilities::isUnbranchedFigure(fork));
    const QPainterPath fill = figureFillPath(fork, Utilities::instance());
    // The hull of the origin and the three ends covers the far side too.
    EXPECT_TRUE(fill.contains(QPointF(9, -8)));
    EXPECT_TRUE(fill.contains(QPointF(9, 8)));
}

TEST_F(FigureUnionPathTest, TheFillGrowsByHalfTheLimbWidthWithinItsBounds) {
    struct Case {
        double figureThickness;
        double scale;
        double half;
    };
    for (const Case c : {Case{10, 1, 5}, Case{1000, 1, 280}, Case{0.01, 1, 1.5},
                         Case{10, 0.001, 1.5}, Case{100, 0.01, 2.5}}) {
        Figure figure = makeFigure(1, {{1, -1}});
        figure.thickness = c.figureThickness;
        figure.scale = c.scale;
        const Figure& limb = built(figure);
        const QRectF bounds = figureFillPath(limb, Utilities::instance()).boundingRect();
        EXPECT_NEAR(bounds.height(), 2 * c.half, 0.05 * c.half)
            << c.figureThickness << " at scale " << c.scale;
    }
    // A figure of drawings alone has no limb to fill.
    Figure drawing = makeFigure(1, {{1, -1}});
    drawing.segments[0].drawingStrokes.resize(1);
    EXPECT_TRUE(figureFillPath(built(drawing), Utilities::instance()).isEmpty());
}

} // namespace

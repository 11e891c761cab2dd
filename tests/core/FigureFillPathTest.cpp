/*
 * Checks how a filled figure gets its fill path: the convex hull of its joints, grown outwards by
 * half the scaled limb width. The Director's build then stores the result in the figure's
 * fillUnionPath and clears its stale flag.
 */
#include "core/Director.h"
#include "core/FigureFillPath.h"
#include "model/Frame.h"
#include "tools/Utilities.h"

#include <gtest/gtest.h>

namespace {

TEST(FigureFillPath, HullDropsCollinearPointsAndClosesOnItsStart) {
    const std::vector<QPoint> hull =
        convexHull({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}});
    // (5, 0) lies on the edge from (0, 0) to (10, 0) and (5, 5) lies inside, so both drop out. The
    // start point is repeated at the end, except for a lone point.
    EXPECT_EQ(hull, (std::vector<QPoint>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    EXPECT_EQ(convexHull({{3, 4}}), (std::vector<QPoint>{{3, 4}}));
}

TEST(FigureFillPath, FilledChainCoversItsJointsGrownByHalfTheLimbWidth) {
    Figure figure;
    figure.id = 1;
    figure.location = QPointF(100, 100);
    figure.thickness = 10;
    for (const auto& [id, parent, dx, dy] :
         {std::tuple{1, -1, 60.0, 0.0}, {2, 1, 0.0, 60.0}, {3, 2, -60.0, 0.0}}) {
        Segment s;
        s.id = id;
        s.parent = parent;
        s.dx = dx;
        s.dy = dy;
        figure.segments.push_back(s);
    }
    Utilities& utilities = Utilities::instance();
    for (Segment& s : figure.segments)
        s.shape = utilities.segmentPath(figure, s);
    const QPainterPath path = figureHullFillPath(figure, utilities);
    // The square of joints, grown by 5 on every side.
    EXPECT_TRUE(path.contains(QPointF(130, 130)));
    // The left edge of the joints is x = 100 and moves out to 95, so 96 is inside and 93 outside.
    // The width is 60 + 5 + 5.
    EXPECT_TRUE(path.contains(QPointF(96, 130)));
    EXPECT_FALSE(path.contains(QPointF(93, 130)));
    EXPECT_NEAR(path.boundingRect().width(), 70, 0.5);

    // Growth stays within 1.5 .. 280.
    figure.scale = 0.001;
    EXPECT_TRUE(inflateFigureFillPath(figure, QPainterPath()).isEmpty());
    QPainterPath dot;
    dot.addRect(0, 0, 1, 1);
    // Half the scaled width is 0.005 here and 5000 below, so the lower and the upper limit apply
    // on both sides.
    EXPECT_NEAR(inflateFigureFillPath(figure, dot).boundingRect().width(), 1 + 3, 0.05);
    figure.scale = 1000;
    EXPECT_NEAR(inflateFigureFillPath(figure, dot).boundingRect().width(), 1 + 560, 0.5);

    // Only drawing segments: nothing to fill.
    for (Segment& s : figure.segments)
        s.drawingStrokes.emplace_back();
    EXPECT_TRUE(figureHullFillPath(figure, utilities).isEmpty());
}

TEST(FigureFillPath, TheDirectorsFigureBuildFillsFilledFigures) {
    Frame frame;
    Figure figure;
    figure.id = 4;
    figure.filled = true;
    Segment limb;
    limb.id = 1;
    limb.dx = 40;
    limb.dy = 30;
    figure.segments.push_back(limb);
    frame.figures.push_back(figure);
    Director::instance()->buildFigure(frame, 0, 4);
    EXPECT_FALSE(frame.figures[0].fillUnionPathStale);
    // The middle of the limb, whose offset is (40, 30).
    EXPECT_TRUE(frame.figures[0].fillUnionPath.contains(QPointF(20, 15)));
}

} // namespace

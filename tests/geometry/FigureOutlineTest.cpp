#include "geometry/FigureOutline.h"

#include "geometry/FigureFixtures.h"
#include "geometry/LimbPath.h"
#include "geometry/Utilities.h"

#include <gtest/gtest.h>

using fixtures::figureAt;
using fixtures::limb;

namespace {

// The path's elements as (type, x, y), rounded to thousandths.
std::vector<std::tuple<int, long, long>> elements(const QPainterPath& path) {
    std::vector<std::tuple<int, long, long>> out;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        out.emplace_back(int(e.type), std::lround(e.x * 1000), std::lround(e.y * 1000));
    }
    return out;
}

// Root 1 from (0, 0) to (100, 0), its child 2 down to (100, 100).
Figure corner(double childCurve = 0, bool bendy = false) {
    Figure figure = figureAt({0, 0}, {limb(1, -1, 100, 0), limb(2, 1, 0, 100)});
    figure.segments[1].curve = childCurve;
    figure.segments[1].bendy = bendy;
    return figure;
}

TEST(FigureOutline, StraightMembersMakeAPolygon) {
    const Utilities& u = Utilities::instance();
    const QPainterPath path = figureOutlinePath(corner(), {-1, 1, 2}, u);
    EXPECT_EQ(path.fillRule(), Qt::WindingFill);
    const QPolygonF polygon = path.toFillPolygon();
    EXPECT_TRUE(path.contains(QPointF(80, 20)));
    EXPECT_FALSE(path.contains(QPointF(20, 80)));
    EXPECT_EQ(polygon.front(), QPointF(0, 0));
    EXPECT_TRUE(figureOutlinePath(corner(), {}, u).isEmpty());
    // A member naming no segment is passed over.
    EXPECT_EQ(elements(figureOutlinePath(corner(), {-1, 1, 77, 2}, u)),
              elements(figureOutlinePath(corner(), {-1, 1, 2}, u)));
}

TEST(FigureOutline, CurvedMembersFollowTheirLimb) {
    const Utilities& u = Utilities::instance();
    Figure figure = corner(40);
    const QPointF control =
        limbBowControl(figure, figure.segments[1], QPointF(100, 0), QPointF(100, 100));
    // Parent first: the quadratic limb from the end of 1 to the end of 2, then straight back.
    QPainterPath expected(QPointF(100, 0));
    expected.quadTo(control, QPointF(100, 100));
    expected.closeSubpath();
    EXPECT_EQ(elements(figureOutlinePath(figure, {1, 2}, u)), elements(expected));

    // Child first: its curve walked from its end up to its parent's.
    Figure three = figureAt({0, 0}, {limb(1, -1, 100, 0), limb(2, 1, 0, 100), limb(3, -1, 0, 50)});
    three.segments[1].curve = 40;
    const QPainterPath walked = figureOutlinePath(three, {2, 1, 3}, u);
    ASSERT_GE(walked.elementCount(), 3);
    EXPECT_EQ(walked.elementAt(0).type, QPainterPath::MoveToElement);
    EXPECT_EQ(QPointF(walked.elementAt(0)), QPointF(100, 100));
    EXPECT_EQ(walked.elementAt(1).type, QPainterPath::CurveToElement);
    EXPECT_NEAR(walked.pointAtPercent(0).y(), 100, 1e-9);
    // The curve bulges out past the chord x = 100.
    bool outside = false;
    for (double t = 0; t <= 0.5; t += 0.05)
        outside = outside || walked.pointAtPercent(t).x() > 101;
    EXPECT_TRUE(outside);
}

TEST(FigureOutline, BentMembersDrawTheirArc) {
    const Utilities& u = Utilities::instance();
    Figure figure = corner(90, true);
    const QPointF end = u.segmentPosition(figure, figure.segments[1]);
    const QPointF middle =
        QPointF(100, 0) + u.bendySegmentVector(figure, figure.segments[1]).second;
    // Child up to its parent: straight to the parent's end, along the arc, straight back.
    const QPainterPath path = figureOutlinePath(figure, {2, 1, -1}, u);
    bool passesMiddle = false;
    for (int i = 0; i <= 2000; ++i) {
        const QPointF p = path.pointAtPercent(i / 2000.0);
        passesMiddle = passesMiddle || QLineF(p, middle).length() < 1.0;
    }
    EXPECT_TRUE(passesMiddle);
    EXPECT_EQ(QPointF(path.elementAt(0)), end);
}

TEST(FigureOutline, TwoMembersNeverCloseWithACurve) {
    const Utilities& u = Utilities::instance();
    const Figure figure = corner(40);
    // [2, 1]: the child closes onto its first-listed parent, but two members
    // close with a straight line.
    const QPainterPath path = figureOutlinePath(figure, {2, 1}, u);
    EXPECT_EQ(path.elementAt(path.elementCount() - 1).type, QPainterPath::LineToElement);
}

} // namespace

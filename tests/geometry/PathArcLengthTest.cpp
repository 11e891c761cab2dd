// Points at lengths along a path, measured once: the points Qt's own
// per-query walk finds, on lines, curves and across subpaths, within the few
// hundredths of a percent by which Qt's curve lengths run long.
#include "geometry/PathArcLength.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(PathArcLength, FindsThePointsQtsWalkFinds) {
    QPainterPath line;
    line.moveTo(0, 0);
    line.lineTo(100, 0);
    QPainterPath circle;
    circle.addEllipse(QPointF(10, -5), 30, 30);
    QPainterPath wave;
    wave.moveTo(0, 0);
    wave.cubicTo(0, 100, 100, 100, 100, 0);
    wave.lineTo(150, 0);
    // A second subpath: the jump between them counts for nothing.
    wave.moveTo(300, 300);
    wave.cubicTo(320, 250, 400, 350, 450, 300);
    struct Case {
        const char* name;
        QPainterPath path;
    };
    for (const Case& c : {Case{"line", line}, Case{"circle", circle}, Case{"wave", wave}}) {
        SCOPED_TRACE(c.name);
        PathArcLength arc(c.path);
        const double length = c.path.length();
        const double tolerance = 0.02 + 5e-4 * length;
        EXPECT_NEAR(arc.length(), length, tolerance);
        for (int i = 0; i <= 50; ++i) {
            const double at = length * i / 50;
            const QPointF expected = c.path.pointAtPercent(c.path.percentAtLength(at));
            const QPointF point = arc.pointAtLength(at);
            EXPECT_NEAR(point.x(), expected.x(), tolerance) << at;
            EXPECT_NEAR(point.y(), expected.y(), tolerance) << at;
        }
        // Out of order and beyond either end.
        const QPointF start = c.path.pointAtPercent(0);
        const QPointF end = c.path.pointAtPercent(1);
        EXPECT_LT(QLineF(arc.pointAtLength(-5), start).length(), 1e-9);
        EXPECT_LT(QLineF(arc.pointAtLength(length + 5), end).length(), 1e-9);
        EXPECT_LT(QLineF(arc.pointAtLength(0), start).length(), 1e-9);
    }
    // Measured closer than Qt measures: the circle's four cubics are as long
    // as the circle to about a hundredth of a percent.
    EXPECT_NEAR(PathArcLength(circle).length(), 2 * M_PI * 30, 0.03);
    // Exact on a line.
    PathArcLength straight(line);
    EXPECT_DOUBLE_EQ(straight.pointAtLength(2.5).x(), 2.5);
}

TEST(PathArcLength, EmptyAndPointOnlyPathsHaveNoLength) {
    PathArcLength empty{QPainterPath()};
    EXPECT_EQ(empty.length(), 0.0);
    EXPECT_EQ(empty.pointAtLength(3), QPointF());
    QPainterPath dot;
    dot.moveTo(5, 7);
    PathArcLength point(dot);
    EXPECT_EQ(point.length(), 0.0);
    EXPECT_EQ(point.pointAtLength(1), QPointF(5, 7));
}

} // namespace

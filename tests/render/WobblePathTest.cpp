// Wobble (line boil) of limb paths and fill outlines.
#include "render/BrushedLimbs.h"

#include <QPolygonF>

#include <gtest/gtest.h>

namespace {

QPainterPath line(double length) {
    QPainterPath path(QPointF(0, 0));
    path.lineTo(length, 0);
    return path;
}

} // namespace

TEST(WobblePath, sampleCountGrowsWithLengthBetweenItsBounds) {
    struct Case {
        double length;
        int points;
    };
    for (const Case& c : {Case{20, 9}, Case{35.9, 9}, Case{100, 26}, Case{1200, 301},
                          Case{5000, 301}}) {
        SCOPED_TRACE(c.length);
        const QPainterPath wobbled = wobblePath(line(c.length), 3, 7, 0);
        EXPECT_EQ(wobbled.elementCount(), c.points);
        // The ends stay put: the displacement fades out there.
        EXPECT_NEAR(wobbled.elementAt(0).y, 0, 1e-9);
        EXPECT_NEAR(wobbled.elementAt(wobbled.elementCount() - 1).x, c.length, 1e-6);
    }
    // Nothing to wobble: no amplitude, a lone point, a path under 1 unit.
    EXPECT_EQ(wobblePath(line(100), 0, 7, 0), line(100));
    EXPECT_EQ(wobblePath(line(0.5), 3, 7, 0), line(0.5));
    EXPECT_EQ(wobblePath(QPainterPath(QPointF(1, 1)), 3, 7, 0).elementCount(), 1);
    // The same key gives the same boil; another phase another one.
    EXPECT_EQ(wobblePath(line(300), 3, 7, 2), wobblePath(line(300), 3, 7, 2));
    EXPECT_NE(wobblePath(line(300), 3, 7, 2), wobblePath(line(300), 3, 7, 3));
}

TEST(WobbleFillPath, outlinesMoveWithTheirSpineAndAlwaysClose) {
    QPainterPath outline;
    outline.addRect(QRectF(0, -5, 20, 10)); // 60 around: 33 samples
    const QPainterPath small = wobbleFillPath(outline, line(20), 3, 11, 1);
    const QList<QPolygonF> polygons = small.toFillPolygons();
    ASSERT_EQ(polygons.size(), 1);
    EXPECT_GE(polygons.front().size(), 33);
    EXPECT_EQ(polygons.front().first(), polygons.front().last());
    EXPECT_EQ(small.fillRule(), Qt::WindingFill);

    // Both sides of a long limb boil together: points across from each other
    // move by the same offset. The outline is 824 around, sampled every 4
    // units: x = 100 is sample 25 on top and 178 below.
    QPainterPath limb;
    limb.addRect(QRectF(0, -6, 400, 12));
    const QPolygonF wobbled = wobbleFillPath(limb, line(400), 6, 11, 1).toFillPolygons().front();
    const QPointF top = wobbled[25] - QPointF(100, -6);
    const QPointF bottom = wobbled[178] - QPointF(100, 6);
    EXPECT_GT(std::abs(top.y()), 1e-3);
    EXPECT_NEAR(top.x(), bottom.x(), 1e-6);
    EXPECT_NEAR(top.y(), bottom.y(), 1e-6);
    EXPECT_EQ(wobbleFillPath(limb, line(400), 0, 11, 1), limb);
}

/*
 * Checks the geometry that Utilities derives for a segment, both as bare points and as full paths.
 * Points-only shapes are compared with hand-computed positions for straight, bowed, elliptical and
 * chained limbs. Further tests probe a tapered Bezier outline around its centre line and show when
 * a limb's spine path is empty, a bowed line or the sampled spine. A drawing on a bent limb
 * switches the points over to that spine.
 */
#include "geometry/FigureFixtures.h"
#include "geometry/Utilities.h"

#include <gtest/gtest.h>

#include <cmath>

using fixtures::figureAt;
using fixtures::limb;

namespace {

void expectNear(QPointF actual, QPointF expected, double tolerance = 1e-3) {
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

TEST(SegmentShapePoints, PointsWithoutPaths) {
    Utilities& u = Utilities::instance();
    struct Case {
        const char* what;
        Figure figure;
        QPointF start, end, middle;
    };
    Figure circle = figureAt({0, 0}, {limb(1, -1, 100, 0)});
    circle.segments[0].type = Segment::Ellipse;
    // The ratio scales the ellipse's height against its length: 100 * 0.5 = 50, so it reaches 25
    // to either side of the centre (50, 0). The middle point lies on one side and the side point
    // on the other.
    circle.segments[0].ratio = 0.5;
    Figure bowed = figureAt({0, 0}, {limb(1, -1, 100, 0)});
    bowed.segments[0].curve = 20; // the centre line bows, the points do not
    // The first limb ends at (10 + 30, 10 + 40) = (40, 50), where the child starts; the child's
    // middle is then (40, 75).
    Figure chained = figureAt({10, 10}, {limb(1, -1, 30, 40), limb(2, 1, 0, 50)});
    for (const Case& c :
         {Case{"straight", figureAt({0, 0}, {limb(1, -1, 100, 0)}), {0, 0}, {100, 0}, {50, 0}},
          Case{"bowed", bowed, {0, 0}, {100, 0}, {50, 0}},
          Case{"circle", circle, {0, 0}, {100, 0}, {50, -25}},
          Case{"child", chained, {40, 50}, {40, 100}, {40, 75}}}) {
        // The last segment is the only one in the single-limb figures and the child in the chained
        // one.
        const Segment& segment = c.figure.segments.back();
        const SegmentShape shape = u.segmentShapePoints(c.figure, segment);
        expectNear(shape.start, c.start);
        expectNear(shape.end, c.end);
        expectNear(shape.midPoint, c.middle);
        // Asking for points alone must leave the outline unbuilt.
        EXPECT_TRUE(shape.path.isEmpty()) << c.what;
    }
    const SegmentShape round = u.segmentShapePoints(circle, circle.segments[0]);
    expectNear(round.center, {50, 0});
    expectNear(round.sidePoint, {50, 25});
    EXPECT_NEAR(round.rotationDegrees, 180, 1e-9);

    // A parent the figure lacks gives the default shape.
    const Figure orphan = figureAt({0, 0}, {limb(1, 42, 10, 0)});
    EXPECT_EQ(u.segmentShapePoints(orphan, orphan.segments[0]), SegmentShape());

    // A bent limb carrying a drawing starts and bends where its spine does.
    Figure drawn = figureAt({0, 0}, {limb(1, -1, 100, 0)});
    drawn.id = 31;
    drawn.segments[0].bendy = true;
    drawn.segments[0].curve = 90;
    drawn.segments[0].drawingStrokes.push_back(fixtures::strokeThrough({{0, 0}, {0, 80}}));
    const SegmentShape onSpine = u.segmentShapePoints(drawn, drawn.segments[0]);
    const SpineCacheEntry* spine = u.segmentSpine(drawn, drawn.segments[0]);
    ASSERT_TRUE(spine);
    expectNear(onSpine.start, spine->samples.points.front());
    expectNear(onSpine.midPoint, spinePointAt(spine->samples, 0.5));
    // The wider tolerance allows for a sampled spine that passes near the limb's bend rather than
    // exactly through it.
    expectNear(onSpine.midPoint, u.bendySegmentVector(drawn, drawn.segments[0]).second, 0.5);
}

TEST(SegmentShapes, TaperedBezierOutlineFollowsItsCubic) {
    Utilities& u = Utilities::instance();
    Figure figure = figureAt({0, 0}, {limb(1, -1, 200, 0)}, 1.0, 10.0);
    Segment& segment = figure.segments[0];
    segment.curveGeometry = 2;
    // Both handles 80 above the chord: the limb arches well clear of it.
    segment.editBezierHandles().cp1 = {60, -80};
    segment.editBezierHandles().cp2 = {140, -80};
    // The factors scale the thickness of 10, giving a width of 10 at the ends and 5 in the middle.
    segment.setTaperStart(1.0);
    segment.setTaperMiddle(0.5);
    segment.setTaperEnd(1.0);
    const SegmentShape shape = u.segmentPath(figure, segment);
    ASSERT_FALSE(shape.centerLine.isEmpty());
    for (int i = 1; i < 10; ++i) {
        const QPointF onCurve = shape.centerLine.pointAtPercent(i / 10.0);
        EXPECT_TRUE(shape.path.contains(onCurve)) << i;
    }
    // Halfway along, a cubic with its ends at y = 0 and both handles at -80 reaches 0.75 * -80 =
    // -60.
    EXPECT_LT(shape.centerLine.pointAtPercent(0.5).y(), -50);
    EXPECT_FALSE(shape.path.contains(QPointF(100, 0))) << "not along the straight chord";
    // Half as wide in the middle as at the ends.
    const QPointF top = shape.centerLine.pointAtPercent(0.5);
    // The half width at the top is 10 * 0.5 / 2 = 2.5, so 2 is inside and 3.5 outside; without the
    // taper, 3.5 would be inside as well.
    EXPECT_TRUE(shape.path.contains(top + QPointF(0, 2)));
    EXPECT_FALSE(shape.path.contains(top + QPointF(0, 3.5)));
}

TEST(SegmentSpinePath, PolylineOfTheSpineElseTheShapedCentreLine) {
    Utilities& u = Utilities::instance();
    Figure straight = figureAt({0, 0}, {limb(1, -1, 100, 0)});
    // A straight limb without a drawing has neither a spine nor a shaped centre line to offer.
    EXPECT_TRUE(u.segmentSpinePath(straight, straight.segments[0]).isEmpty());
    Figure bowed = straight;
    bowed.segments[0].curve = 30;
    const QPainterPath bow = u.segmentSpinePath(bowed, bowed.segments[0]);
    // A positive curve bows the limb toward negative y, and the middle moves by half the curve
    // value.
    EXPECT_NEAR(bow.pointAtPercent(0.5).y(), -15, 0.5);
    Figure drawn = bowed;
    drawn.id = 32;
    drawn.segments[0].drawingStrokes.push_back(fixtures::strokeThrough({{0, 0}, {0, 80}}));
    // The figure keeps the bow of 30, so only the added stroke changes the result. As a polyline
    // has one element per vertex, 41 elements mean 40 straight pieces.
    EXPECT_EQ(u.segmentSpinePath(drawn, drawn.segments[0]).elementCount(), 41);
}

} // namespace

/*
 * Checks how point lists, contours and fitted cubics become a DrawingStroke made of ThickCubic
 * pieces, and how such pieces are split, filled, hit-tested and measured. Each test builds its own
 * input, so no state passes between them and their order does not matter. Several builders report
 * unusable input by returning a default stroke with no cubics and an empty strokeId, and the tests
 * check that result beside the normal one.
 */
#include "FigureFixtures.h"
#include "GeometryTestShapes.h"

#include "geometry/CubicFitting.h"
#include "geometry/StrokeBuilding.h"
#include "geometry/Utilities.h"

#include <gtest/gtest.h>

#include <cmath>

using fixtures::straightPiece;

namespace {

// Pressures are clamped before the controls are interpolated: 2 and -1 become 1 and 0, which puts
// the controls at 2/3 and 1/3. Interpolating the raw values first would give 1 and 0 there
// instead.
TEST(DrawingStrokeFromPolyline, PressuresClampedAndControlsAtThirds) {
    const DrawingStroke s = drawingStrokeFromPolyline({{0, 0}, {30, 0}}, {2, -1});
    ASSERT_EQ(s.cubics.size(), 1u);
    const ThickCubic& c = s.cubics[0];
    EXPECT_EQ(c.pressure0, 1);
    EXPECT_EQ(c.pressure1, 0);
    EXPECT_DOUBLE_EQ(c.pressureCp1, 2.0 / 3);
    EXPECT_DOUBLE_EQ(c.pressureCp2, 1.0 / 3);
    EXPECT_NEAR(c.cp1.x(), 10, 1e-12);
    EXPECT_NEAR(c.cp2.x(), 20, 1e-12);
    EXPECT_FALSE(s.strokeId.isEmpty());
    // A missing pressure counts as 1; one point gives the default stroke.
    EXPECT_EQ(drawingStrokeFromPolyline({{0, 0}, {1, 0}, {2, 0}}, {0.5}).cubics[1].pressure1, 1);
    const DrawingStroke single = drawingStrokeFromPolyline({{0, 0}}, {});
    EXPECT_TRUE(single.cubics.empty());
    EXPECT_TRUE(single.strokeId.isEmpty());
}

TEST(ClosedPolygonStroke, CornerPiecesForEveryEdgeSkippingRepeats) {
    // The repeated (10, 0) would make an edge of no length, so it is skipped. Four distinct
    // corners remain and give four edges, the last running from (0, 10) back to (0, 0).
    const DrawingStroke s = closedPolygonStroke({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}});
    ASSERT_EQ(s.cubics.size(), 4u);
    for (const ThickCubic& c : s.cubics) {
        EXPECT_TRUE(c.cornerP0 && c.cornerP3);
        // Controls lying on their own end points make the piece a straight edge.
        EXPECT_EQ(c.cp1, c.p0);
        EXPECT_EQ(c.cp2, c.p3);
        EXPECT_EQ(c.pressure0 + c.pressureCp1 + c.pressureCp2 + c.pressure1, 4);
    }
    EXPECT_EQ(s.cubics.back().p3, QPointF(0, 0));
    // The outline closes by geometry alone: its last piece ends on the first point while the
    // closed flag stays unset.
    EXPECT_FALSE(s.closed);
    EXPECT_FALSE(s.strokeId.isEmpty());
    EXPECT_TRUE(closedPolygonStroke({{0, 0}, {1, 1}}).strokeId.isEmpty());
}

TEST(DrawingStrokeFromFittedCubics, EndPressuresFromTheProfileAndFittedControls) {
    // The last two numbers are the stretch of the pressure profile that the piece covers. Three
    // pressures spread over 0 to 1 put 0.6 at 0.5, so a runs from 0.2 to 0.6, while b starts and
    // ends at 0.5 and stays at 0.6.
    FittedCubic a{{0, 0}, {10, 0}, {20, 0}, {30, 0}, 0.0, 0.5};
    FittedCubic b{{30, 0}, {40, 0}, {50, 0}, {60, 0}, 0.5, 0.5};
    const DrawingStroke s = drawingStrokeFromFittedCubics({a, b}, {0.2, 0.6, 1.0});
    ASSERT_EQ(s.cubics.size(), 2u);
    EXPECT_DOUBLE_EQ(s.cubics[0].pressure0, 0.2);
    EXPECT_DOUBLE_EQ(s.cubics[0].pressure1, 0.6);
    // A linear profile is fitted exactly: controls on the thirds.
    EXPECT_NEAR(s.cubics[0].pressureCp1, 0.2 + 0.4 / 3, 1e-6);
    EXPECT_NEAR(s.cubics[0].pressureCp2, 0.2 + 0.8 / 3, 1e-6);
    // An empty span takes the thirds between its ends.
    EXPECT_DOUBLE_EQ(s.cubics[1].pressureCp1, 0.6);
    EXPECT_EQ(s.cubics[1].cp1, QPointF(40, 0));
    EXPECT_FALSE(s.cubics[0].cornerP0);
    // No cubics still gives a stroke with an id, unlike the polyline and polygon builders, so an
    // empty id cannot be used to detect empty input here.
    EXPECT_FALSE(drawingStrokeFromFittedCubics({}, {}).strokeId.isEmpty());
}

TEST(SplitAndInsertAnchors, HalvesMeetAndPressuresSplitAlike) {
    // With controls on the thirds, position and pressure both run linearly, so the values at a
    // split can be read straight from t: 0.25 gives x 7.5 and pressure 0.25.
    ThickCubic c = straightPiece({0, 0}, {30, 30});
    c.pressure0 = 0;
    c.pressure1 = 1;
    c.pressureCp1 = 1.0 / 3;
    c.pressureCp2 = 2.0 / 3;
    c.cornerP0 = c.cornerP3 = true;
    ThickCubic first, second;
    c.splitAt(0.25, first, second);
    EXPECT_EQ(first.p3, second.p0);
    EXPECT_NEAR(first.p3.x(), 7.5, 1e-12);
    EXPECT_NEAR(first.pressure1, 0.25, 1e-12);
    // The second half covers t from 0.25 to 1, so its middle is 0.25 + 0.5 * 0.75 = 0.625 of the
    // whole piece.
    EXPECT_NEAR(second.pressureAt(0.5), c.pressureAt(0.625), 1e-12);
    EXPECT_EQ(evaluateCubicBezier(second, 0.5), c.pointAt(0.625));

    std::vector<ThickCubic> chain{c};
    double t = 0.95;
    // The parameter is passed by reference and comes back as the value used: 0.95 is pulled in to
    // 0.88, which places the anchor at 30 * 0.88 = 26.4.
    ASSERT_TRUE(insertAnchorInChainClamped(chain, 0, t));
    EXPECT_EQ(t, 0.88);
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_NEAR(chain[0].p3.x(), 26.4, 1e-12);
    // The original had corners at both ends, yet neither half keeps one, not even at the outer
    // ends.
    for (const ThickCubic& half : chain)
        EXPECT_FALSE(half.cornerP0 || half.cornerP3);
    t = 0.5;
    // The chain now has two pieces, so index 2 is one past the end. It and -1 are refused without
    // changing the chain.
    EXPECT_FALSE(insertAnchorInChainClamped(chain, 2, t));
    EXPECT_FALSE(insertAnchorInChain(chain, -1, 0.5));
    EXPECT_EQ(chain.size(), 2u);
}

TEST(ContoursToPath, OddEvenPolygonsOfThreePointsOrMore) {
    const QPainterPath p = contoursToPath(
        {shapes::rect(0, 0, 10, 10), shapes::rect(3, 3, 4, 4), {{20, 20}, {30, 30}}});
    EXPECT_EQ(p.fillRule(), Qt::OddEvenFill);
    EXPECT_TRUE(p.contains(QPointF(1, 1)));
    // The point lies in both squares, and an even count leaves it unfilled whichever way the
    // contours wind.
    EXPECT_FALSE(p.contains(QPointF(5, 5)));
    EXPECT_FALSE(p.contains(QPointF(25, 25.5)));
}

TEST(PointInContour, OuterContourOnly) {
    BlobContourSet region{shapes::rect(0, 0, 10, 10), {shapes::rect(3, 3, 4, 4)}};
    // The point lies in the hole, which spans 3 to 7, and still counts as inside. A caller that
    // needs the filled area has to test the holes itself.
    EXPECT_TRUE(pointInContour(QPointF(5, 5), region));
    EXPECT_FALSE(pointInContour(QPointF(11, 5), region));
    // The point is on the line between the two outer points, but two points enclose nothing.
    EXPECT_FALSE(pointInContour(QPointF(1, 1), BlobContourSet{{{0, 0}, {5, 5}}, {}}));
}

TEST(StrokeFromContour, PolygonOrFittedOfASimplifiedContour) {
    const std::vector<QPointF> square = shapes::rect(0, 0, 40, 40);
    ContourStrokeOptions polygon;
    polygon.smoothing = 0;
    const DrawingStroke p = strokeFromContour(square, polygon);
    EXPECT_GE(p.cubics.size(), 4u);
    EXPECT_TRUE(p.cubics[0].cornerP0);

    ContourStrokeOptions fitted;
    fitted.mode = ContourStrokeOptions::Fitted;
    fitted.tolerance = 0.5;
    fitted.smoothing = 2;
    const DrawingStroke f = strokeFromContour(shapes::circle({50, 50}, 30, 64), fitted);
    ASSERT_FALSE(f.cubics.empty());
    // One piece per side of the 64-point circle would fail here, so a fitted piece has to span
    // several input points.
    EXPECT_LT(f.cubics.size(), 20u);
    EXPECT_FALSE(f.cubics[0].cornerP0);
    // The end of a fitted stroke may miss its start by a small gap, here allowed up to the fitting
    // tolerance of 0.5.
    EXPECT_NEAR(std::hypot(f.cubics.back().p3.x() - f.cubics.front().p0.x(),
                           f.cubics.back().p3.y() - f.cubics.front().p0.y()),
                0, 0.5);
    // Three distinct points are not enough: a triangle with legs of 0.1 yields no cubics, so check
    // for that before reading the first one.
    EXPECT_TRUE(strokeFromContour({{0, 0}, {0.1, 0}, {0, 0.1}}, polygon).cubics.empty());
}

TEST(StrokeFromContours, StyleFromTheTemplateAndHolesAsPolygons) {
    DrawingStroke style;
    style.setColor(QColor(10, 20, 30));
    style.setThickness(-2);
    style.setFillGradient(GradientData::fromColor(QColor(200, 0, 0)));
    style.joinStyle = 2;
    style.strokeId = "template";
    const BlobContourSet region{shapes::rect(0, 0, 50, 50), {shapes::rect(10, 10, 10, 10)}};
    const DrawingStroke s = strokeFromContours(region, style, ContourStrokeOptions{});
    EXPECT_TRUE(s.filled && s.closed);
    EXPECT_TRUE(s.hasColor);
    EXPECT_EQ(s.color, QColor(10, 20, 30));
    EXPECT_FALSE(s.colorLink->linked);
    EXPECT_TRUE(s.hasThickness);
    // The thickness of -2 ends up as 0 but still counts as set, which differs from the stroke
    // below that has no thickness at all.
    EXPECT_EQ(s.thickness, 0);
    EXPECT_TRUE(s.hasFill);
    EXPECT_FALSE(s.fillLink->linked);
    EXPECT_EQ(s.fillGradient->firstColor(), QColor(200, 0, 0));
    EXPECT_EQ(s.joinStyle, 2);
    ASSERT_EQ(s.holes.size(), 1u);
    // The style is copied from the template but its id is not, so strokes built from one template
    // do not share it.
    EXPECT_NE(s.strokeId, "template");
    EXPECT_FALSE(s.strokeId.isEmpty());

    DrawingStroke linked;
    linked.setLinkedFillGradient("swatch-1", GradientData::fromColor(QColor(0, 0, 255)));
    linked.setLinkedColor("swatch-2", GradientData::fromColor(QColor(0, 255, 0)));
    const DrawingStroke l = strokeFromContours(region, linked, ContourStrokeOptions{});
    EXPECT_TRUE(l.fillLink->linked);
    EXPECT_EQ(l.fillLink->swatchId, "swatch-1");
    EXPECT_EQ(l.fillGradient->firstColor(), QColor(0, 0, 255));
    EXPECT_TRUE(l.colorLink->linked);
    EXPECT_EQ(l.color, QColor(0, 255, 0));
    EXPECT_FALSE(l.hasThickness);

    // An outer contour of two points gives up the style as well: the result is unfilled although a
    // good region would be filled.
    const DrawingStroke none =
        strokeFromContours(BlobContourSet{{{0, 0}, {5, 5}}, {}}, style, ContourStrokeOptions{});
    EXPECT_TRUE(none.cubics.empty());
    EXPECT_FALSE(none.filled);
    EXPECT_TRUE(none.strokeId.isEmpty());
}

TEST(DrawingStrokeSampleBounds, BoundsOfTheWorldPolylines) {
    // Drawing space 40 x 100 on a limb 200 long from (100, 100): scale 2.
    DrawingStroke square = fixtures::squareStroke(0, 0, 40, 2);
    Figure f =
        fixtures::figureAt({100, 100}, {fixtures::drawingLimb(1, 0, 200, {40, 100}, {square})});
    const QRectF b = drawingStrokeSampleBounds(f, f.segments[0], square, &Utilities::instance());
    // The middle of the drawing, x 20, lies on the limb at x 100. The square's x of 0 and 40 then
    // map to 100 - 20 * 2 = 60 and 100 + 20 * 2 = 140, and its y of 0 and 40 to 100 and 180.
    EXPECT_NEAR(b.left(), 60, 1e-6);
    EXPECT_NEAR(b.right(), 140, 1e-6);
    EXPECT_NEAR(b.top(), 100, 1e-6);
    EXPECT_NEAR(b.bottom(), 180, 1e-6);
    EXPECT_TRUE(drawingStrokeSampleBounds(f, f.segments[0], DrawingStroke{}, &Utilities::instance())
                    .isNull());
}

TEST(LinkedColours, StrokeSettersLinkAndKeepTheFallback) {
    DrawingStroke s;
    // The plain colour kept beside the link is the gradient's first colour, (1, 2, 3).
    s.setLinkedColor("c", GradientData::fromColors(QColor(1, 2, 3), QColor(4, 5, 6), 0));
    EXPECT_TRUE(s.colorLink->linked);
    EXPECT_EQ(s.colorLink->swatchId, "c");
    EXPECT_EQ(s.color, QColor(1, 2, 3));
    EXPECT_TRUE(s.hasColor);
    s.fillGradient = GradientData::fromColor(QColor(9, 9, 9));
    GradientData noStops;
    noStops.stops.clear();
    // A gradient without stops has no colour to offer, so the link is made and the earlier fill
    // (9, 9, 9) remains as the fallback.
    s.setLinkedFillGradient("f", noStops);
    EXPECT_TRUE(s.fillLink->linked);
    EXPECT_TRUE(s.hasFill);
    EXPECT_EQ(s.fillGradient->firstColor(), QColor(9, 9, 9));
    // Setting a plain fill also undoes the link made just before.
    s.setFillGradient(GradientData::fromColor(QColor(7, 7, 7)));
    EXPECT_FALSE(s.fillLink->linked);
}

} // namespace

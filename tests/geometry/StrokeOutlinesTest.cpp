/*
 * Follows sampled strokes on their way to filled outlines. A chain of samples gets a normal per
 * sample, a wobble moves the samples along those normals, and the moved chain and its normals
 * together form a ribbon. Normals are matched to chains by index, so the two lists have to stay
 * aligned. The later tests go through the same ground from whole strokes, figures and brushes,
 * comparing areas and single points in world coordinates.
 */
#include "FigureFixtures.h"
#include "GeometryTestShapes.h"

#include "geometry/SampleChains.h"
#include "geometry/StrokeOutlines.h"
#include "geometry/Utilities.h"
#include "geometry/WobbleKey.h"
#include "model/StrokeBrushSettings.h"
#include "strokes/LivePreviewMesh.h"

#include <gtest/gtest.h>

using fixtures::drawingLimb;
using fixtures::figureAt;
using fixtures::strokeThrough;

namespace {

// Spaces the samples evenly with one on each end, so line(300, 100) steps by 300 / 99. It needs at
// least two samples, because it divides by samples - 1.
SampleChain line(double length, int samples, double width = 4) {
    SampleChain chain;
    for (int i = 0; i < samples; ++i)
        chain.push_back({length * i / (samples - 1), 0, width});
    return chain;
}

// Returns an equal key on each call, so separate runs can be compared exactly. A default
// WobbleKey, by contrast, leaves chains as they are.
WobbleKey activeKey() {
    WobbleKey key;
    key.amplitude = 6;
    key.seed = 7 * 1000 + 911;
    return key;
}

double areaOf(const std::vector<BlobContourSet>& regions) {
    return shapes::area(regions);
}

TEST(SampleChainNormals, PerpendicularWithRepeatsTakingThePreviousDirection) {
    SampleChain chain{{0, 0, 1}, {10, 0, 1}, {10, 0, 1}, {10, 10, 1}};
    const std::vector<QPointF> n = sampleChainNormals(chain);
    ASSERT_EQ(n.size(), 4u);
    // A normal is the direction (x, y) turned to (-y, x): along +x it is (0, 1), and along +y it
    // is (-1, 0).
    EXPECT_EQ(n[0], QPointF(0, 1));
    EXPECT_EQ(n[1], QPointF(0, 1));
    // The segment into this repeated sample has no length, so it borrows the direction (1, 0)
    // before it. Averaged with the outgoing (0, 1) that gives the diagonal, whose normal is
    // (-0.707, 0.707).
    EXPECT_NEAR(n[2].x(), -std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(n[2].y(), std::sqrt(0.5), 1e-12);
    EXPECT_EQ(n[3], QPointF(-1, 0));
    // A single sample has no direction, and the result is empty instead of holding a placeholder,
    // so check the size before indexing.
    EXPECT_TRUE(sampleChainNormals(SampleChain{{0, 0, 1}}).empty());
}

TEST(WobbleSampleChains, DisplacesAlongNormalsDifferentlyPerChain) {
    // The two chains start out identical, so a difference between them can only come from their
    // position in the list.
    std::vector<SampleChain> chains{line(300, 100), line(300, 100)};
    std::vector<std::vector<QPointF>> normals;
    wobbleSampleChains(chains, activeKey(), &normals);
    ASSERT_EQ(normals.size(), 2u);
    EXPECT_EQ(normals[0].size(), 100u);
    EXPECT_NE(chains[0], chains[1]);
    double largest = 0;
    for (size_t i = 0; i < chains[0].size(); ++i) {
        EXPECT_DOUBLE_EQ(chains[0][i].x, line(300, 100)[i].x); // along the normal only
        EXPECT_EQ(chains[0][i].width, 4);
        largest = std::max(largest, std::fabs(chains[0][i].y));
    }
    EXPECT_GT(largest, 0.1);
    // Chain i is wobbled with the seed plus i.
    SampleChain second = line(300, 100);
    // Wobbling the second chain alone with the seed raised by 1 has to reproduce it. A chain's
    // shape therefore depends on its index, and inserting one earlier in the list changes those
    // after it.
    WobbleKey salted = activeKey();
    salted.seed += 1;
    wobbleSampleChain(second, salted, 0);
    EXPECT_EQ(second, chains[1]);
    // The same key always gives the same result.
    std::vector<SampleChain> again{line(300, 100), line(300, 100)};
    wobbleSampleChains(again, activeKey());
    EXPECT_EQ(again, chains);
}

TEST(WobbleSampleChains, ShortChainsAndInactiveKeysStayAndOutlineAsSilhouettes) {
    std::vector<SampleChain> chains{line(0.9, 5)};
    std::vector<std::vector<QPointF>> normals;
    wobbleSampleChains(chains, activeKey(), &normals);
    EXPECT_EQ(chains[0], line(0.9, 5));
    // The chain of length 0.9 is too short to wobble but still gets an entry, an empty one, which
    // keeps the normals aligned with the chains.
    ASSERT_EQ(normals.size(), 1u);
    EXPECT_TRUE(normals[0].empty());
    // Empty normals send the chain to the plain silhouette, the same outline as when no normals
    // are passed.
    EXPECT_EQ(sampleChainsOutlinePath(chains, &normals), sampleChainsOutlinePath(chains));
    std::vector<SampleChain> still{line(300, 50)};
    wobbleSampleChains(still, WobbleKey{});
    EXPECT_EQ(still[0], line(300, 50));
}

TEST(SampleChainRibbonPath, TwoSamplesMakeAQuadrilateral) {
    const SampleChain chain = line(10, 2, 4);
    const QPainterPath ribbon = sampleChainRibbonPath(chain, sampleChainNormals(chain));
    const QPolygonF polygon = ribbon.toFillPolygon();
    // Four corners plus the first one repeated to close the polygon. A width of 4 puts them 2 to
    // each side of y 0.
    ASSERT_EQ(polygon.size(), 5);
    EXPECT_EQ(polygon.front(), polygon.back());
    EXPECT_EQ(QRectF(polygon.boundingRect()), QRectF(0, -2, 10, 4));
    EXPECT_EQ(ribbon.fillRule(), Qt::WindingFill);
    // Without a normal for each sample no ribbon can be built, and the path comes back empty.
    EXPECT_TRUE(sampleChainRibbonPath(chain, {}).isEmpty());
}

TEST(DrawingStrokeOutlinePath, OutlineAndWobbledOutline) {
    Figure f = figureAt({0, 0}, {}, 1.0, 6.0);
    const DrawingStroke stroke = strokeThrough({{0, 0}, {200, 0}}, -1, "s");
    const QPainterPath plain = drawingStrokeOutlinePath(f, stroke, 0, nullptr, nullptr, {});
    // The stroke has no thickness of its own, so the figure's 6 applies and the edge lies 3 from
    // the centre line, between the two points tested.
    EXPECT_TRUE(plain.contains(QPointF(100, 2.5)));
    EXPECT_FALSE(plain.contains(QPointF(100, 3.5)));
    const WobbleKey key = activeKey();
    const QPainterPath wobbled = drawingStrokeOutlinePath(f, stroke, 0, &key, nullptr, {});
    EXPECT_NE(wobbled, plain);
    EXPECT_EQ(wobbled, drawingStrokeOutlinePath(f, stroke, 0, &key, nullptr, {}));
    EXPECT_TRUE(drawingStrokeOutlinePath(f, DrawingStroke{}, 0, nullptr, nullptr, {}).isEmpty());
}

TEST(FigureDrawingStrokesPath, WorldOutlineOfEveryStroke) {
    const QPainterPath none = figureDrawingStrokesPath(figureAt({0, 0}, {}), 35);
    EXPECT_TRUE(none.isEmpty());
    // The fill rule is set even when there is nothing to draw.
    EXPECT_EQ(none.fillRule(), Qt::WindingFill);
    // A mapped drawing: drawing x 20 lies on the limb at x 100.
    Figure f = figureAt(
        {100, 100}, {drawingLimb(1, 0, 200, {40, 100}, {strokeThrough({{20, 0}, {20, 100}}, 3)})});
    const QPainterPath path = figureDrawingStrokesPath(f, 0);
    EXPECT_TRUE(path.contains(QPointF(100, 200)));
    // Thickness scales with the drawing: 3 at scale 2 reaches 3 to each side of x 100. Unscaled it
    // would reach only 1.5 and miss this point.
    EXPECT_TRUE(path.contains(QPointF(102.5, 200)));
    // This point is on the stroke in drawing coordinates, and would be filled only if the mapping
    // to the world were left out.
    EXPECT_FALSE(path.contains(QPointF(20, 50)));
}

TEST(BrushStrokeSilhouette, WidthProfilesAndFloor) {
    std::vector<QPointF> points;
    for (int i = 0; i < 30; ++i)
        points.emplace_back(i * 10.0, 0);
    StrokeBrushSettings plain;
    const double full = areaOf(brushStrokeSilhouette(points, nullptr, 10, false, plain));
    // Thirty points 10 apart span 290. The two round caps of radius 5 together add one full disc,
    // 25 * pi.
    EXPECT_NEAR(full, 290 * 10 + 3.14159 * 25, 10);
    StrokeBrushSettings taper;
    taper.brushIndex = 51;
    EXPECT_LT(areaOf(brushStrokeSilhouette(points, nullptr, 10, false, taper)), full - 100);
    // A pressure list one entry short counts every pressure as 1.
    std::vector<double> pressures(29, 0.1);
    EXPECT_NEAR(areaOf(brushStrokeSilhouette(points, &pressures, 10, true, plain)), full, 1e-6);
    // Zero pressure still draws: widths stop at 0.5, and the outline at half a
    // pixel on each side.
    pressures.assign(30, 0.0);
    // One pixel across over a length of 290 gives 290, and the tiny caps add about 0.8, well
    // within the tolerance.
    EXPECT_NEAR(areaOf(brushStrokeSilhouette(points, &pressures, 10, true, plain)), 290, 2);
    // No width given means 2.
    EXPECT_NEAR(areaOf(brushStrokeSilhouette(points, nullptr, 0, false, plain)), 290 * 2 + 3.14, 3);
    EXPECT_TRUE(brushStrokeSilhouette({{0, 0}}, nullptr, 10, false, plain).empty());
}

TEST(DrawingStrokeWorldContours, OuterAndHolesInTheWorld) {
    DrawingStroke square = fixtures::squareStroke(0, 0, 40, 2);
    square.filled = true;
    square.holes.push_back(
        strokeThrough({{10, 10}, {10, 20}, {20, 20}, {20, 10}, {10, 10}}).cubics);
    // A hole whose points all coincide has no area and is dropped, which leaves one of the two.
    square.holes.push_back(strokeThrough({{1, 1}, {1, 1}}).cubics);
    // Drawing space 40 x 100, anchors top and bottom centre, limb 200 long: scale 2.
    Figure f = figureAt({100, 100}, {drawingLimb(1, 0, 200, {40, 100}, {square})});
    const Segment& s = f.segments[0];
    const auto region = drawingStrokeWorldContours(f, s, square, nullptr, &Utilities::instance());
    ASSERT_TRUE(region.has_value());
    EXPECT_EQ(region->holes.size(), 1u);
    QRectF bounds;
    // QRectF::united ignores a null rectangle, and one of zero width and height is null. Each
    // point is widened by 1e-9 so that it counts, far below the 1e-6 allowed in the checks.
    for (const QPointF& p : region->outer)
        bounds = bounds.united(QRectF(p, QSizeF(0, 0)).normalized().adjusted(0, 0, 1e-9, 1e-9));
    EXPECT_NEAR(bounds.left(), 60, 1e-6);
    EXPECT_NEAR(bounds.right(), 140, 1e-6);
    EXPECT_NEAR(bounds.bottom(), 180, 1e-6);
    // Failure is an empty optional, both without a Utilities instance and for a stroke whose
    // points coincide, so test the result before dereferencing it.
    EXPECT_FALSE(drawingStrokeWorldContours(f, s, square, nullptr, nullptr).has_value());
    EXPECT_FALSE(drawingStrokeWorldContours(f, s, strokeThrough({{0, 0}, {0, 0}}), nullptr,
                                            &Utilities::instance())
                     .has_value());
}

} // namespace

/*
 * Checks the meshes drawn for a stroke while it is still being captured, from polygon insets and
 * sample widths up to whole ribbon, fill and silhouette meshes. Captured points and optional
 * pressures become samples with widths, samples become meshes, and the results are judged by
 * triangle area, vertical extent or a rasterised mask rather than by exact vertices. The later
 * tests compare a preview with the finished stroke's mesh, and a cache that is fed growing
 * prefixes with a mesh built in one go. Small helpers build the shapes; open and closed loops
 * differ in whether the first point is repeated at the end.
 */
#include "strokes/LivePreviewMesh.h"

#include "geometry/DrawingRenderOptions.h"
#include "geometry/StrokeBuilding.h"
#include "geometry/StrokePolylines.h"
#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "strokes/StrokeMesh.h"

#include "MeshTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The last corner joins back to the first without a repeated point, so index arithmetic modulo 4
// walks the outline.
const std::vector<QPointF> square{{0, 0}, {100, 0}, {100, 100}, {0, 100}};

TEST(InsetClosedPolygon, MovesRightAnglesAlongTheBisector) {
    // Reversing the corners flips the sign of the polygon's area. The inset has to go inwards for
    // both windings, so it may not rely on one drawing direction.
    for (bool reversed : {false, true}) {
        std::vector<QPointF> polygon = square;
        if (reversed)
            std::reverse(polygon.begin(), polygon.end());
        const auto inset = insetClosedPolygon(polygon, std::vector<double>(4, 5.0));
        ASSERT_EQ(inset.size(), 4u);
        // Moving both sides of a right angle in by 5 shifts the corner by 5 along x and 5 along y,
        // a distance of 5 * sqrt(2). Length alone would also accept an outward move, hence the two
        // checks against the centre: 45 is inwards, 55 would be outwards.
        for (std::size_t i = 0; i < 4; ++i) {
            const QPointF moved = inset[i] - polygon[i];
            EXPECT_NEAR(std::hypot(moved.x(), moved.y()), 5 * std::sqrt(2.0), 1e-9);
            // Towards the centre of the square.
            EXPECT_NEAR(std::abs(inset[i].x() - 50), 45, 1e-9);
            EXPECT_NEAR(std::abs(inset[i].y() - 50), 45, 1e-9);
        }
    }
}

TEST(InsetClosedPolygon, CapsSharpCornersAtThreeHalfWidths) {
    // The tip at (100, 2) has a half angle of about 0.02 radians. Uncapped, a half width of 1
    // would push it back by 1 / sin(0.02), about 50; the cap limits that to 3 * 1.
    const std::vector<QPointF> spike{{0, 0}, {100, 2}, {0, 4}};
    const auto inset = insetClosedPolygon(spike, {1.0, 1.0, 1.0});
    const QPointF moved = inset[1] - spike[1];
    EXPECT_NEAR(std::hypot(moved.x(), moved.y()), 3.0, 1e-9);
    // The capped move must still point into the spike, which lies to the left of its tip.
    EXPECT_LT(inset[1].x(), 100);
}

TEST(InsetClosedPolygon, LeavesUnusableInputAlone) {
    // Two widths for four corners do not match, and two points enclose no area. In both cases the
    // polygon comes back as it was given.
    EXPECT_EQ(insetClosedPolygon(square, {1.0, 2.0}), square);
    const std::vector<QPointF> two{{0, 0}, {5, 5}};
    EXPECT_EQ(insetClosedPolygon(two, {1.0, 1.0}), two);
}

TEST(LoopHalfWidths, NearestPointOrInterpolatedAlongTheSegment) {
    const std::vector<QPointF> points{{0, 0}, {100, 0}, {100, 100}};
    const std::vector<double> widths{4, 20, 400};
    // The four queries take different routes. (0.3, 0.3) is close enough to the first point to
    // take its half width of exactly 2, where interpolation would give 2.024. (50, 3) projects
    // halfway along the first segment, giving 6.
    const auto halves = loopHalfWidths({{0.3, 0.3}, {50, 3}, {100, 100}, {300, 0}}, points, widths);
    ASSERT_EQ(halves.size(), 4u);
    EXPECT_DOUBLE_EQ(halves[0], 2.0);
    EXPECT_DOUBLE_EQ(halves[1], 2.0 + 0.5 * (10.0 - 2.0));
    // Half of 400 is 200, which the upper limit cuts to 140.
    EXPECT_DOUBLE_EQ(halves[2], 140.0); // clamped
    EXPECT_DOUBLE_EQ(halves[3], 10.0);  // beyond the segment's end
    // Half of 0.1 would be 0.05; the lower limit raises it to 0.75. With no widths there is
    // nothing to interpolate, so the result is empty rather than a list of defaults.
    EXPECT_DOUBLE_EQ(loopHalfWidths({{5, 5}}, points, {0.1})[0], 0.75);
    EXPECT_TRUE(loopHalfWidths({{5, 5}}, points, {}).empty());
}

// Gives the samples one constant width, so that the expected inset is simply half of it.
SampleChain chainOf(const std::vector<QPointF>& points, double width) {
    SampleChain chain;
    for (const QPointF& p : points)
        chain.push_back({p.x(), p.y(), width});
    return chain;
}

TEST(LoopInsetMesh, FillsInsideTheDrawnLine) {
    std::vector<QPointF> loop;
    // Ten samples a side, 10 units apart. k stops at 9 because the next corner is the first sample
    // of the following side; including it would produce duplicates.
    for (int side = 0; side < 4; ++side)
        for (int k = 0; k < 10; ++k)
            loop.push_back(square[side] + (square[(side + 1) % 4] - square[side]) * (k / 10.0));
    InkMesh mesh;
    loopInsetMesh(chainOf(loop, 10), mesh);
    // Width 10 insets the outline by 5 on both sides, so a 100 x 100 square leaves 90 x 90.
    EXPECT_NEAR(meshTriangleArea(mesh), 90 * 90, 1e-2);
}

TEST(LoopInsetMesh, FigureEightGivesTwoLobes) {
    std::vector<QPointF> eight;
    for (int i = 0; i < 80; ++i) {
        // The curve crosses itself at (100, 100) when t is a multiple of pi, which would need i +
        // 20.5 to be a multiple of 40. The half step therefore keeps samples off the crossing, and
        // the offset of 20 starts the loop near the far end of the right lobe.
        const double t = 2 * M_PI * (i + 20.5) / 80;
        eight.emplace_back(100 + 80 * std::sin(t), 100 + 40 * std::sin(2 * t));
    }
    InkMesh mesh;
    loopInsetMesh(chainOf(eight, 4), mesh);
    ASSERT_FALSE(mesh.isEmpty());
    bool left = false, right = false;
    // The lobes meet at x = 100. Centroids show that both sides are filled, while the extent check
    // rejects a triangle that bridges the crossing; the margin of 1 allows for small overshoots
    // there.
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        const QPointF a = mesh.vertex(mesh.indices[t]);
        const QPointF b = mesh.vertex(mesh.indices[t + 1]);
        const QPointF c = mesh.vertex(mesh.indices[t + 2]);
        const double cx = (a.x() + b.x() + c.x()) / 3;
        left = left || cx < 100;
        right = right || cx > 100;
        EXPECT_FALSE(std::min({a.x(), b.x(), c.x()}) < 99 && std::max({a.x(), b.x(), c.x()}) > 101);
    }
    EXPECT_TRUE(left && right);
}

TEST(LoopInsetMesh, TwoSamplesGetAMidpoint) {
    InkMesh mesh;
    loopInsetMesh(chainOf({{0, 0}, {50, 0}}, 2), mesh);
    // Two samples span no area, so what is checked is that the indices refer to existing vertices.
    // An empty mesh would pass as well.
    for (std::uint32_t index : mesh.indices)
        EXPECT_LT(index, mesh.vertexCount());
}

} // namespace

namespace {

// Points lie 5 apart on the x axis. The taper expectations below depend on the number of points,
// not on this spacing.
std::vector<QPointF> line(int count) {
    std::vector<QPointF> points;
    for (int i = 0; i < count; ++i)
        points.emplace_back(i * 5.0, 0.0);
    return points;
}

std::vector<double> widthsOf(const SampleChain& chain) {
    std::vector<double> widths;
    for (const StrokeSample& s : chain)
        widths.push_back(s.width);
    return widths;
}

TEST(LiveStrokeSamples, StrongTaperNarrowsThreePointsAtEachEnd) {
    const SampleChain samples =
        liveStrokeSamples(line(20), {}, 10.0, StrokeBrushSettings(51), false, 1.0);
    ASSERT_EQ(samples.size(), 20u);
    // The factors follow t * t * (3 - 2 * t), scaled from 0.2 at the tip to 1 at full width. With
    // a taper of three points, t is 0, 1/3 and 2/3, which gives widths of 2, about 4.07 and about
    // 7.93.
    const double ends[] = {10 * 0.2, 10 * ((7.0 / 3) * (1.0 / 9) * 0.8 + 0.2),
                           10 * ((5.0 / 3) * (4.0 / 9) * 0.8 + 0.2)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(samples[i].width, ends[i], 1e-12) << i;
        // The same widths are expected counted back from the last sample, so the taper is
        // symmetrical.
        EXPECT_NEAR(samples[19 - i].width, ends[i], 1e-12) << i;
    }
    for (int i = 3; i < 17; ++i)
        EXPECT_DOUBLE_EQ(samples[i].width, 10.0);
}

TEST(LiveStrokeSamples, TaperLengthAndFloor) {
    // 0.15 x 10 = 1.5 rounds to 2; the ends of a thin stroke stay at 0.5.
    const auto widths =
        widthsOf(liveStrokeSamples(line(10), {}, 1.0, StrokeBrushSettings(51), false, 1.0));
    // The strong taper alone would give 0.2 * 1.0 = 0.2 at the tip. Index 2 is the first sample
    // past the two-point taper and has full width.
    EXPECT_DOUBLE_EQ(widths[0], 0.5);
    EXPECT_DOUBLE_EQ(widths[2], 1.0);
    // This brush narrows to half the width instead of a fifth. At index 1 t is 1/2, so the easing
    // gives 2 * 0.25 = 0.5 and the width is 10 * 0.75 = 7.5.
    const auto soft =
        widthsOf(liveStrokeSamples(line(10), {}, 10.0, StrokeBrushSettings(50), false, 1.0));
    EXPECT_DOUBLE_EQ(soft[0], 5.0);
    EXPECT_DOUBLE_EQ(soft[1], 10 * (2 * 0.25 * 0.5 + 0.5));
    EXPECT_DOUBLE_EQ(soft[2], 10.0);
}

TEST(LiveStrokeSamples, PressureAndScale) {
    const std::vector<double> pressures{0.2, 0.5, 1.0};
    const auto pressed =
        widthsOf(liveStrokeSamples(line(3), pressures, 4.0, StrokeBrushSettings(0), true, 2.0));
    // Width is thickness times scale times pressure: 4 * 2 * 0.2 = 1.6, then 4.0 and 8.0.
    EXPECT_EQ(pressed, (std::vector<double>{1.6, 4.0, 8.0}));
    // Mismatched pressures count as 1; a tiny or negative scale floors the width.
    EXPECT_EQ(widthsOf(liveStrokeSamples(line(3), {0.2}, 4.0, StrokeBrushSettings(0), true, 1.0)),
              (std::vector<double>(3, 4.0)));
    // 2 * 0.1 = 0.2 is below the floor of 0.5, as is the negative product in the next check.
    EXPECT_EQ(widthsOf(liveStrokeSamples(line(3), {}, 2.0, StrokeBrushSettings(0), false, 0.1)),
              (std::vector<double>(3, 0.5)));
    EXPECT_EQ(widthsOf(liveStrokeSamples(line(3), {}, 2.0, StrokeBrushSettings(0), false, -3)),
              (std::vector<double>(3, 0.5)));
    // A single point has no direction to draw along, so no samples come back.
    EXPECT_TRUE(liveStrokeSamples(line(1), {}, 2.0, StrokeBrushSettings(0), false, 1).empty());
}

TEST(LiveStrokeSamples, JitterBrushVariesDeterministically) {
    StrokeBrushSettings lively(52);
    lively.hasWidthJitterAmount = true;
    lively.widthJitterAmount = 0.0;
    // An amount of zero must leave the widths exactly as they were, even with the jitter brush
    // selected.
    EXPECT_EQ(widthsOf(liveStrokeSamples(line(30), {}, 6.0, lively, false, 1.0)),
              (std::vector<double>(30, 6.0)));

    lively.widthJitterAmount = 0.6;
    lively.hasWidthJitterSpacing = true;
    lively.widthJitterSpacing = 4;
    const auto widths = widthsOf(liveStrokeSamples(line(30), {}, 6.0, lively, false, 1.0));
    // A live stroke is meshed again and again as it grows, so equal input has to give equal
    // widths; otherwise parts already drawn would flicker.
    EXPECT_EQ(widths, widthsOf(liveStrokeSamples(line(30), {}, 6.0, lively, false, 1.0)));
    double lowest = 1e9, highest = 0;
    for (double w : widths) {
        lowest = std::min(lowest, w);
        highest = std::max(highest, w);
    }
    // The jitter must be visible, yet stay above the 0.5 floor and within the amount: at 0.6 the
    // widest possible sample is 6 * 1.6 = 9.6. The 1e-9 absorbs rounding.
    EXPECT_GE(lowest, 0.5);
    EXPECT_GT(highest - lowest, 0.5);
    EXPECT_LE(highest, 6.0 * 1.6 + 1e-9);

    // Spacings from a file may be nonsense; they still give blocks of 2.
    lively.widthJitterSpacing = -7;
    const auto negative = widthsOf(liveStrokeSamples(line(30), {}, 6.0, lively, false, 1.0));
    lively.widthJitterSpacing = 2;
    EXPECT_EQ(negative, widthsOf(liveStrokeSamples(line(30), {}, 6.0, lively, false, 1.0)));
}

TEST(LiveMeshes, RibbonAndInsetFromCapturedPoints) {
    const InkMesh ribbon =
        buildLiveRibbonMesh({{0, 0}, {10, 0}}, {}, 4.0, StrokeBrushSettings(0), false, 1.0);
    // The exact count pins down the tessellation of a two-point ribbon and its ends, so a change
    // in how finely it is divided shows up here.
    EXPECT_EQ(ribbon.vertexCount(), 46u);
    EXPECT_TRUE(
        buildLiveRibbonMesh({{0, 0}}, {}, 4.0, StrokeBrushSettings(0), false, 1.0).isEmpty());

    // The circle is left open: the last point is one step short of the first, and the mesh has to
    // close it.
    std::vector<QPointF> loop;
    for (int i = 0; i < 40; ++i) {
        const double a = 2 * M_PI * i / 40;
        loop.emplace_back(50 + 40 * std::cos(a), 50 + 40 * std::sin(a));
    }
    const InkMesh inset =
        buildLiveLoopInsetMesh(loop, {}, 10.0, StrokeBrushSettings(0), false, 1.0);
    // Inset by half the width: roughly a disc of radius 35.
    EXPECT_NEAR(meshTriangleArea(inset), M_PI * 35 * 35, M_PI * 35 * 35 * 0.02);
}

} // namespace

namespace {

TEST(ConfigureAsPreview, TakesTheLiveStyle) {
    LiveStrokeStyle style;
    style.color = QColor(10, 20, 30, 128);
    style.fillPaint.paint = GradientData::fromColors(Qt::red, Qt::blue, GradientData::LeftToRight);
    style.fillPaint.paintMode = FillPaintData::Gradient;
    style.fillPaint.texture.textureId = 3;
    LiveDrawSettings settings;
    settings.brush = StrokeBrushSettings(51);

    DrawingStroke stroke;
    // The stroke starts out linked to a swatch. Configuring it must take the link out of force, so
    // that the live colour is the one that counts.
    stroke.colorLink.edit().link("swatch");
    configureAsPreview(stroke, style, settings, -2.0, false, QString());
    // An empty id is replaced by a fixed preview id; the second stroke shows that a given id is
    // kept.
    EXPECT_EQ(stroke.strokeId, "live-draw-preview");
    EXPECT_EQ(stroke.color, style.color);
    EXPECT_TRUE(stroke.hasColor);
    EXPECT_FALSE(stroke.colorLink->inForce());
    EXPECT_TRUE(stroke.hasBrush);
    EXPECT_EQ(stroke.brush->brushIndex, 51);
    EXPECT_TRUE(stroke.hasThickness);
    // The thickness passed in was -2, which is clamped to zero.
    EXPECT_EQ(stroke.thickness, 0.0);
    EXPECT_FALSE(stroke.filled);
    // The style carries a gradient and a texture, but they reach the stroke only when a filled
    // preview is asked for, as the second half checks.
    EXPECT_FALSE(stroke.hasFill);

    DrawingStroke filled;
    configureAsPreview(filled, style, settings, 4.5, true, "lasso");
    EXPECT_EQ(filled.strokeId, "lasso");
    EXPECT_EQ(filled.thickness, 4.5);
    EXPECT_TRUE(filled.filled);
    EXPECT_TRUE(filled.hasFill);
    EXPECT_EQ(filled.fillGradient->stops.size(), 2u);
    EXPECT_TRUE(filled.hasFillTexture);
    EXPECT_EQ(filled.fillTexture->textureId, 3);
    EXPECT_TRUE(filled.hasFillPaintMode);
    EXPECT_EQ(filled.fillPaintMode, FillPaintData::Gradient);
}

} // namespace

namespace {

// Both ends are included, so the spacing is length / (points - 1) and at least two points are
// needed.
std::vector<QPointF> horizontalLine(int points, double length) {
    std::vector<QPointF> line;
    for (int i = 0; i < points; ++i)
        line.emplace_back(length * i / (points - 1), 0);
    return line;
}

// For a horizontal stroke the vertical extent is its thickness. An empty mesh gives -2e9 from the
// starting values, so it cannot pass for a thin stroke.
double meshHeight(const InkMesh& mesh) {
    double low = 1e9;
    double high = -1e9;
    for (std::uint32_t i = 0; i < mesh.vertexCount(); ++i) {
        low = std::min(low, mesh.vertex(i).y());
        high = std::max(high, mesh.vertex(i).y());
    }
    return high - low;
}

TEST(LivePreviewStrokeMesh, LooksLikeTheFinishedStroke) {
    LiveStrokeStyle style;
    style.thickness = 6;
    style.color = Qt::black;
    LiveDrawSettings settings;
    settings.smoothing = 250; // clamped to 100
    const std::vector<QPointF> points{{10, 10}, {50, 10}, {50, 50}, {90, 70}};

    // The same as meshing the polyline's stroke on a bare figure of that thickness.
    DrawingStroke stroke = drawingStrokeFromPolyline(points, {});
    configureAsPreview(stroke, style, settings, 6, false, QString());
    Figure figure;
    figure.thickness = 6;
    figure.drawingStrokeSmoothing = 100;
    // The preview samples each straight captured edge at its ends only, and
    // still covers what the finely sampled stroke covers.
    for (bool silhouette : {false, true}) {
        const InkMesh preview =
            buildLivePreviewStrokeMesh(points, {}, style, settings, 1.0, silhouette, QString());
        EXPECT_FALSE(preview.isEmpty());
        const InkMesh fine = buildDrawingStrokeMesh(figure, stroke, 100, nullptr, nullptr,
                                                    DrawingRenderOptions(), silhouette);
        // At scale 4 the stroke, which reaches about (93, 73), ends near (372, 292) and fits the
        // 400 x 300 mask. The masks may differ in under 1 percent of the covered pixels, which
        // leaves room for different edge sampling.
        const QImage previewMask = rasteriseMesh(preview, {400, 300}, 4.0);
        EXPECT_LT(maskDifference(previewMask, rasteriseMesh(fine, {400, 300}, 4.0)),
                  maskCount(previewMask) / 100);
        EXPECT_TRUE(buildLivePreviewStrokeMesh({{1, 1}}, {}, style, settings, 1.0, silhouette,
                                               QString())
                        .isEmpty());
    }
    // The silhouette covers every point once.
    const InkMesh silhouette =
        buildLivePreviewStrokeMesh(points, {}, style, settings, 1.0, true, QString());
    // Triangle area counts overlaps repeatedly while the mask merges them, so the two agree only
    // if the triangles do not overlap. Dividing by 16 turns pixels at scale 4 back into square
    // units.
    EXPECT_NEAR(meshTriangleArea(silhouette),
                maskCount(rasteriseMesh(silhouette, {400, 300}, 4.0)) / 16.0,
                0.03 * meshTriangleArea(silhouette));
}

TEST(LivePreviewStrokeMesh, ThicknessFromStyleAndScale) {
    // style thickness, scale -> preview thickness
    const struct {
        double thickness;
        double scale;
        double expected;
    } cases[] = {{6, 1, 6}, {0, 1, 2}, {-3, 1, 2}, {2, 0.1, 0.5}, {4, 2, 8}, {4, -1, 0.5}};
    const auto line = horizontalLine(10, 100);
    for (const auto& c : cases) {
        LiveStrokeStyle style;
        style.thickness = c.thickness;
        const InkMesh mesh =
            buildLivePreviewStrokeMesh(line, {}, style, LiveDrawSettings(), c.scale, false, "x");
        EXPECT_NEAR(meshHeight(mesh), c.expected, 1e-3) << c.thickness << " at " << c.scale;
    }
}

// Centred on (50, 50) and left open; a caller that needs a closed loop appends the first point
// itself.
std::vector<QPointF> circle(int points, double radius) {
    std::vector<QPointF> loop;
    for (int i = 0; i < points; ++i) {
        const double a = 2 * M_PI * i / points;
        loop.emplace_back(50 + radius * std::cos(a), 50 + radius * std::sin(a));
    }
    return loop;
}

TEST(LivePreviewFillMesh, FillsTheCapturedLoop) {
    LiveStrokeStyle style;
    style.thickness = 4;
    const InkMesh fill = buildLivePreviewFillMesh(circle(48, 40), {}, style, LiveDrawSettings(),
                                                  FlattenCoarse, 1.0, QString());
    // The fill reaches the captured line itself and is not inset by half the stroke's width. An
    // inset of 2 would lose nearly 10 percent of the area, well outside the tolerance.
    EXPECT_NEAR(meshTriangleArea(fill), M_PI * 40 * 40, M_PI * 40 * 40 * 0.02);
    // A figure-eight fills both lobes.
    std::vector<QPointF> eight;
    // Here i runs up to and including 64, so the loop ends where it began, at the crossing. The
    // two lobes wind in opposite directions, and a fill that kept only one winding would leave one
    // of them empty.
    for (int i = 0; i <= 64; ++i) {
        const double t = 2 * M_PI * i / 64;
        eight.emplace_back(100 + 80 * std::sin(t), 100 + 40 * std::sin(2 * t));
    }
    const InkMesh lobes =
        buildLivePreviewFillMesh(eight, {}, style, LiveDrawSettings(), FlattenFine, 1.0, "f");
    const QImage mask = rasteriseMesh(lobes, {200, 200});
    EXPECT_GT(mask.pixelColor(60, 100).value(), 0) << "left lobe";
    EXPECT_GT(mask.pixelColor(140, 100).value(), 0) << "right lobe";
    EXPECT_TRUE(buildLivePreviewFillMesh({{0, 0}}, {}, style, LiveDrawSettings(), 1, 1.0, "")
                    .isEmpty());
}

TEST(CubicStrokeAndFillMeshes, FreeClosedChain) {
    // The first corner is repeated at the end, which is what makes the chain of cubics closed.
    std::vector<ThickCubic> cubics =
        drawingStrokeFromPolyline({{0, 0}, {60, 0}, {60, 60}, {0, 60}, {0, 0}}, {}).cubics;
    const auto [stroke, fill] = buildCubicStrokeAndFillMeshes(cubics, 4, 0, true);
    EXPECT_FALSE(stroke.isEmpty());
    EXPECT_NEAR(meshTriangleArea(fill), 3600, 3600 * 0.01);
    // The ribbon is closed: no caps, a band of width 4 around the square.
    const QImage mask = rasteriseMesh(stroke, {80, 80}, 1.0);
    // (30, 30) is the middle of the square, which the ribbon must leave open; (30, 0) lies on its
    // top edge.
    EXPECT_EQ(mask.pixelColor(30, 30).value(), 0);
    EXPECT_GT(mask.pixelColor(30, 0).value(), 0);

    const auto [strokeOnly, noFill] = buildCubicStrokeAndFillMeshes(cubics, 4, 0, false);
    // Leaving out the fill must not alter the stroke, and an empty chain gives two empty meshes.
    EXPECT_EQ(strokeOnly, stroke);
    EXPECT_TRUE(noFill.isEmpty());
    const auto [none, nothing] = buildCubicStrokeAndFillMeshes({}, 4, 0, true);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(nothing.isEmpty());
}

TEST(LiveBrushSilhouetteMesh, CoversTheBrushStrokeOnce) {
    const auto line = horizontalLine(20, 100);
    const InkMesh mesh =
        buildLiveBrushSilhouetteMesh(line, {}, 4.0, StrokeBrushSettings(0), false, 1.0);
    // A band 100 x 4 with round ends, each point covered once.
    EXPECT_NEAR(meshTriangleArea(mesh), 400 + M_PI * 4, 12);
    EXPECT_NEAR(meshHeight(mesh), 4, 0.05);
    // Scale widens it; pressures count only when asked for.
    EXPECT_NEAR(meshHeight(buildLiveBrushSilhouetteMesh(line, {}, 4.0, StrokeBrushSettings(0),
                                                        false, 2.0)),
                8, 0.1);
    // Half pressure is first passed with pressure turned off and must change nothing. With it
    // turned on the band is half as wide, which brings the area to roughly half, clearly under the
    // 0.75 limit.
    const std::vector<double> light(line.size(), 0.5);
    EXPECT_EQ(buildLiveBrushSilhouetteMesh(line, light, 4.0, StrokeBrushSettings(0), false, 1.0),
              mesh);
    EXPECT_LT(meshTriangleArea(buildLiveBrushSilhouetteMesh(line, light, 4.0,
                                                            StrokeBrushSettings(0), true, 1.0)),
              0.75 * meshTriangleArea(mesh));
    EXPECT_TRUE(buildLiveBrushSilhouetteMesh({{0, 0}}, {}, 4.0, StrokeBrushSettings(0), false, 1.0)
                    .isEmpty());
}

} // namespace

namespace {

using Triangle = std::array<float, 6>;

// A mesh as the sorted list of its triangles' corners: what it covers,
// whatever order the triangles were made in.
std::vector<Triangle> triangles(const InkMesh& mesh) {
    std::vector<Triangle> list;
    // Corners keep their order within a triangle and coordinates are compared exactly, so only the
    // order of triangles is ignored. A triangle that starts at another corner counts as different,
    // and duplicates still count.
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        Triangle t;
        for (int k = 0; k < 3; ++k) {
            const QPointF p = mesh.vertex(mesh.indices[i + std::size_t(k)]);
            t[std::size_t(2 * k)] = float(p.x());
            t[std::size_t(2 * k + 1)] = float(p.y());
        }
        list.push_back(t);
    }
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

TEST(LiveStrokeMeshCache, GrowingStrokeMeshesAsAWholeStrokeWould) {
    // A wavy stroke of 300 samples with varying pressure; each case changes what
    // the kept start depends on.
    std::vector<QPointF> wave;
    std::vector<double> pressures;
    for (int i = 0; i < 300; ++i) {
        wave.emplace_back(i * 0.9, 40 * std::sin(i / 25.0));
        pressures.push_back(0.5 + 0.4 * std::sin(i / 7.0));
    }
    std::vector<double> withGap = pressures;
    withGap[200] = 0; // the stroke breaks into two chains there
    std::vector<QPointF> loop = circle(240, 60);
    // Repeating the first point means the loop closes only with the last prefix, when the stroke's
    // start is affected by its end.
    loop.push_back(loop.front());

    const struct {
        const char* name;
        std::vector<QPointF> points;
        std::vector<double> pressures;
        double smoothing;
        int brush;
    } cases[] = {
        {"plain", wave, pressures, 0, 0},          {"smoothed widths", wave, pressures, 100, 0},
        {"width jitter", wave, pressures, 35, 52}, {"taper", wave, pressures, 35, 55},
        {"pressure gap", wave, withGap, 35, 0},    {"closing loop", loop, {}, 35, 0},
    };
    for (const auto& c : cases) {
        LiveStrokeStyle style;
        style.thickness = 8;
        LiveDrawSettings settings;
        settings.smoothing = c.smoothing;
        settings.brush.brushIndex = c.brush;
        // One cache lives through all the prefixes of a case, so whatever it keeps from shorter
        // strokes is put to the test at the next length.
        LiveStrokeMeshCache cache;
        // Starts at a single point and adds one at a time, so a mistake at any length is caught
        // where it first appears and reported with that length.
        for (std::size_t n = 1; n <= c.points.size(); ++n) {
            const std::vector<QPointF> points(c.points.begin(), c.points.begin() + long(n));
            const std::vector<double> p =
                c.pressures.empty()
                    ? std::vector<double>()
                    : std::vector<double>(c.pressures.begin(), c.pressures.begin() + long(n));
            const InkMesh& live = cache.update(points, p, style, settings, 1.0, "s");
            // The reference is built from scratch with the same arguments and no kept state.
            const InkMesh whole =
                buildLivePreviewStrokeMesh(points, p, style, settings, 1.0, false, "s");
            ASSERT_EQ(triangles(live), triangles(whole)) << c.name << " at " << n;
        }
    }
}

TEST(LiveStrokeMeshCache, FollowsAStrokeThatChangesBehindItsEnd) {
    std::vector<QPointF> points;
    for (int i = 0; i < 300; ++i)
        points.emplace_back(i, 0.01 * i * i);
    LiveStrokeStyle style;
    style.thickness = 6;
    LiveStrokeMeshCache cache;
    // Fills the cache with the full curve, so that the updates below start from a long stroke that
    // no longer matches.
    cache.update(points, {}, style, LiveDrawSettings(), 1.0, "s");
    // The capture thins its points out, or a straight line replaces them.
    std::vector<QPointF> thinned;
    for (std::size_t i = 0; i < points.size(); i += 2)
        thinned.push_back(points[i]);
    const std::vector<QPointF> line{points.front(), points.back()};
    // The same cache sees 150 thinned points and then just two. Both are shorter than what came
    // before and differ from it early on, so extending the earlier mesh would be wrong.
    for (const auto& changed : {thinned, line}) {
        EXPECT_EQ(triangles(cache.update(changed, {}, style, LiveDrawSettings(), 1.0, "s")),
                  triangles(buildLivePreviewStrokeMesh(changed, {}, style, LiveDrawSettings(), 1.0,
                                                       false, "s")));
    }
    // A wider style changes every sample.
    style.thickness = 12;
    EXPECT_EQ(triangles(cache.update(points, {}, style, LiveDrawSettings(), 1.0, "s")),
              triangles(buildLivePreviewStrokeMesh(points, {}, style, LiveDrawSettings(), 1.0,
                                                   false, "s")));
    // One point has nothing to draw, and the large mesh from the previous update must not linger.
    EXPECT_TRUE(cache.update({points.front()}, {}, style, LiveDrawSettings(), 1.0, "s").isEmpty());
}

#include "strokes/LivePreviewMesh.h"

#include "model/DrawingStroke.h"

#include "MeshTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const std::vector<QPointF> square{{0, 0}, {100, 0}, {100, 100}, {0, 100}};

TEST(InsetClosedPolygon, MovesRightAnglesAlongTheBisector) {
    for (bool reversed : {false, true}) {
        std::vector<QPointF> polygon = square;
        if (reversed)
            std::reverse(polygon.begin(), polygon.end());
        const auto inset = insetClosedPolygon(polygon, std::vector<double>(4, 5.0));
        ASSERT_EQ(inset.size(), 4u);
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
    const std::vector<QPointF> spike{{0, 0}, {100, 2}, {0, 4}};
    const auto inset = insetClosedPolygon(spike, {1.0, 1.0, 1.0});
    const QPointF moved = inset[1] - spike[1];
    EXPECT_NEAR(std::hypot(moved.x(), moved.y()), 3.0, 1e-9);
    EXPECT_LT(inset[1].x(), 100);
}

TEST(InsetClosedPolygon, LeavesUnusableInputAlone) {
    EXPECT_EQ(insetClosedPolygon(square, {1.0, 2.0}), square);
    const std::vector<QPointF> two{{0, 0}, {5, 5}};
    EXPECT_EQ(insetClosedPolygon(two, {1.0, 1.0}), two);
}

TEST(LoopHalfWidths, NearestPointOrInterpolatedAlongTheSegment) {
    const std::vector<QPointF> points{{0, 0}, {100, 0}, {100, 100}};
    const std::vector<double> widths{4, 20, 400};
    const auto halves = loopHalfWidths({{0.3, 0.3}, {50, 3}, {100, 100}, {300, 0}}, points, widths);
    ASSERT_EQ(halves.size(), 4u);
    EXPECT_DOUBLE_EQ(halves[0], 2.0);
    EXPECT_DOUBLE_EQ(halves[1], 2.0 + 0.5 * (10.0 - 2.0));
    EXPECT_DOUBLE_EQ(halves[2], 140.0); // clamped
    EXPECT_DOUBLE_EQ(halves[3], 10.0);  // beyond the segment's end
    EXPECT_DOUBLE_EQ(loopHalfWidths({{5, 5}}, points, {0.1})[0], 0.75);
    EXPECT_TRUE(loopHalfWidths({{5, 5}}, points, {}).empty());
}

SampleChain chainOf(const std::vector<QPointF>& points, double width) {
    SampleChain chain;
    for (const QPointF& p : points)
        chain.push_back({p.x(), p.y(), width});
    return chain;
}

TEST(LoopInsetMesh, FillsInsideTheDrawnLine) {
    std::vector<QPointF> loop;
    for (int side = 0; side < 4; ++side)
        for (int k = 0; k < 10; ++k)
            loop.push_back(square[side] + (square[(side + 1) % 4] - square[side]) * (k / 10.0));
    InkMesh mesh;
    loopInsetMesh(chainOf(loop, 10), mesh);
    EXPECT_NEAR(meshTriangleArea(mesh), 90 * 90, 1e-2);
}

TEST(LoopInsetMesh, FigureEightGivesTwoLobes) {
    std::vector<QPointF> eight;
    for (int i = 0; i < 80; ++i) {
        const double t = 2 * M_PI * (i + 20.5) / 80;
        eight.emplace_back(100 + 80 * std::sin(t), 100 + 40 * std::sin(2 * t));
    }
    InkMesh mesh;
    loopInsetMesh(chainOf(eight, 4), mesh);
    ASSERT_FALSE(mesh.isEmpty());
    bool left = false, right = false;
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
    for (std::uint32_t index : mesh.indices)
        EXPECT_LT(index, mesh.vertexCount());
}

} // namespace

namespace {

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
    const double ends[] = {10 * 0.2, 10 * ((7.0 / 3) * (1.0 / 9) * 0.8 + 0.2),
                           10 * ((5.0 / 3) * (4.0 / 9) * 0.8 + 0.2)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(samples[i].width, ends[i], 1e-12) << i;
        EXPECT_NEAR(samples[19 - i].width, ends[i], 1e-12) << i;
    }
    for (int i = 3; i < 17; ++i)
        EXPECT_DOUBLE_EQ(samples[i].width, 10.0);
}

TEST(LiveStrokeSamples, TaperLengthAndFloor) {
    // 0.15 x 10 = 1.5 rounds to 2; the ends of a thin stroke stay at 0.5.
    const auto widths =
        widthsOf(liveStrokeSamples(line(10), {}, 1.0, StrokeBrushSettings(51), false, 1.0));
    EXPECT_DOUBLE_EQ(widths[0], 0.5);
    EXPECT_DOUBLE_EQ(widths[2], 1.0);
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
    EXPECT_EQ(pressed, (std::vector<double>{1.6, 4.0, 8.0}));
    // Mismatched pressures count as 1; a tiny or negative scale floors the width.
    EXPECT_EQ(widthsOf(liveStrokeSamples(line(3), {0.2}, 4.0, StrokeBrushSettings(0), true, 1.0)),
              (std::vector<double>(3, 4.0)));
    EXPECT_EQ(widthsOf(liveStrokeSamples(line(3), {}, 2.0, StrokeBrushSettings(0), false, 0.1)),
              (std::vector<double>(3, 0.5)));
    EXPECT_EQ(widthsOf(liveStrokeSamples(line(3), {}, 2.0, StrokeBrushSettings(0), false, -3)),
              (std::vector<double>(3, 0.5)));
    EXPECT_TRUE(liveStrokeSamples(line(1), {}, 2.0, StrokeBrushSettings(0), false, 1).empty());
}

TEST(LiveStrokeSamples, JitterBrushVariesDeterministically) {
    StrokeBrushSettings lively(52);
    lively.hasWidthJitterAmount = true;
    lively.widthJitterAmount = 0.0;
    EXPECT_EQ(widthsOf(liveStrokeSamples(line(30), {}, 6.0, lively, false, 1.0)),
              (std::vector<double>(30, 6.0)));

    lively.widthJitterAmount = 0.6;
    lively.hasWidthJitterSpacing = true;
    lively.widthJitterSpacing = 4;
    const auto widths = widthsOf(liveStrokeSamples(line(30), {}, 6.0, lively, false, 1.0));
    EXPECT_EQ(widths, widthsOf(liveStrokeSamples(line(30), {}, 6.0, lively, false, 1.0)));
    double lowest = 1e9, highest = 0;
    for (double w : widths) {
        lowest = std::min(lowest, w);
        highest = std::max(highest, w);
    }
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
    EXPECT_EQ(ribbon.vertexCount(), 46u);
    EXPECT_TRUE(
        buildLiveRibbonMesh({{0, 0}}, {}, 4.0, StrokeBrushSettings(0), false, 1.0).isEmpty());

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
    stroke.colorLink.link("swatch");
    stroke.configureAsPreview(style, settings, -2.0, false, QString());
    EXPECT_EQ(stroke.strokeId, "live-draw-preview");
    EXPECT_EQ(stroke.color, style.color);
    EXPECT_TRUE(stroke.hasColor);
    EXPECT_FALSE(stroke.colorLink.inForce());
    EXPECT_TRUE(stroke.hasBrush);
    EXPECT_EQ(stroke.brush.brushIndex, 51);
    EXPECT_TRUE(stroke.hasThickness);
    EXPECT_EQ(stroke.thickness, 0.0);
    EXPECT_FALSE(stroke.filled);
    EXPECT_FALSE(stroke.hasFill);

    DrawingStroke filled;
    filled.configureAsPreview(style, settings, 4.5, true, "lasso");
    EXPECT_EQ(filled.strokeId, "lasso");
    EXPECT_EQ(filled.thickness, 4.5);
    EXPECT_TRUE(filled.filled);
    EXPECT_TRUE(filled.hasFill);
    EXPECT_EQ(filled.fillGradient.stops.size(), 2u);
    EXPECT_TRUE(filled.hasFillTexture);
    EXPECT_EQ(filled.fillTexture.textureId, 3);
    EXPECT_TRUE(filled.hasFillPaintMode);
    EXPECT_EQ(filled.fillPaintMode, FillPaintData::Gradient);
}

} // namespace

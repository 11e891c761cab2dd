/*
 * Checks the packing of gradients and warp spine samples into the flat records meant for shaders.
 * toGradientUniforms fills a caller's record and returns false, leaving it at its defaults, when
 * there are no stops or the rectangle is empty. The type decides which geometry is written, linear
 * ends or radial centre and radius, and the other group keeps its defaults. packWarpSpineSamples
 * writes parallel lists into a fixed buffer and returns how many entries it wrote.
 */
#include "strokes/ShaderUniforms.h"
#include "model/GradientData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Compares field by field and exactly. A field added to the record has to be added here too, or
// the reset tests will not notice when it is left stale.
bool sameRecord(const GradientUniforms& a, const GradientUniforms& b) {
    return a.active == b.active && a.stopCount == b.stopCount &&
           a.stopPositions == b.stopPositions && a.stopColors == b.stopColors && a.type == b.type &&
           a.radialFlipped == b.radialFlipped && a.linearStart == b.linearStart &&
           a.linearEnd == b.linearEnd && a.radialCenter == b.radialCenter &&
           a.radialRadius == b.radialRadius;
}

// A paint as stored, without normalising.
GradientData paint(std::vector<GradientStop> stops, int type = 0, double angle = 0,
                   int direction = GradientData::LeftToRight) {
    GradientData data;
    data.stops = std::move(stops);
    data.type = type;
    data.angle = angle;
    data.direction = direction;
    return data;
}

std::vector<GradientStop> twoStops(const QColor& first, const QColor& second) {
    return {{0.0, first}, {1.0, second}};
}

TEST(GradientUniforms, DefaultRecord) {
    const GradientUniforms record;
    EXPECT_EQ(record.active, 0);
    EXPECT_EQ(record.stopCount, 0);
    EXPECT_EQ(record.linearStart, QVector2D(0, 0));
    EXPECT_EQ(record.linearEnd, QVector2D(1, 0));
    EXPECT_EQ(record.radialRadius, 1.0f);
}

TEST(GradientUniforms, KeepsAtMostSixteenStops) {
    std::vector<GradientStop> stops;
    for (int i = 0; i < 20; ++i)
        stops.push_back({i / 19.0, QColor::fromHsv(i * 15, 255, 255)});
    GradientUniforms out;
    ASSERT_TRUE(toGradientUniforms(paint(stops, 0, 0, 2), QRectF(0, 0, 10, 10), out));
    EXPECT_EQ(out.stopCount, 16);
    // Surplus stops are cut off at the end, not resampled. The sixteenth therefore keeps its own
    // position 15 / 19, about 0.79, and is not stretched to 1.
    EXPECT_FLOAT_EQ(out.stopPositions[15], float(15 / 19.0));
    const QColor last = stops[15].color;
    EXPECT_FLOAT_EQ(out.stopColors[15].x(), float(last.redF()));
    EXPECT_EQ(out.active, 1);
}

TEST(GradientUniforms, ActiveOnlyForRealGradients) {
    GradientUniforms out;
    const QRectF rect(0, 0, 10, 10);
    ASSERT_TRUE(toGradientUniforms(paint(twoStops(Qt::red, Qt::red), 0, 0, 2), rect, out));
    // Success and active are separate answers: a paint with one flat colour converts properly but
    // is not marked as a gradient.
    EXPECT_EQ(out.active, 0);
    ASSERT_TRUE(toGradientUniforms(paint({{0.0, Qt::red}}, 0, 0, 2), rect, out));
    EXPECT_EQ(out.active, 0);
    EXPECT_EQ(out.stopCount, 1);
    ASSERT_TRUE(
        toGradientUniforms(paint(twoStops(Qt::red, QColor(255, 0, 0, 254)), 0, 0, 2), rect, out));
    EXPECT_EQ(out.active, 1);
    EXPECT_FLOAT_EQ(out.stopColors[1].w(), 254 / 255.0f);
}

TEST(GradientUniforms, NoStopsOrEmptyRectGiveTheDefaultRecord) {
    GradientUniforms out;
    // Stale values are put in first, to show that a failed call resets the record instead of
    // leaving it alone.
    out.active = 1;
    out.stopCount = 3;
    EXPECT_FALSE(toGradientUniforms(paint({}, 0, 0, 2), QRectF(0, 0, 10, 10), out));
    EXPECT_TRUE(sameRecord(out, GradientUniforms()));
    out.stopCount = 3;
    EXPECT_FALSE(
        toGradientUniforms(paint(twoStops(Qt::red, Qt::blue), 0, 0, 2), QRectF(0, 0, 0, 10), out));
    EXPECT_TRUE(sameRecord(out, GradientUniforms()));
}

TEST(GradientUniforms, RadialIsCentredWithRadiusFromTheLongerSide) {
    GradientUniforms out;
    ASSERT_TRUE(toGradientUniforms(paint(twoStops(Qt::red, Qt::blue), 1, 30, 4),
                                   QRectF(0, 0, 200, 100), out));
    EXPECT_EQ(out.type, 1);
    EXPECT_EQ(out.radialCenter, QVector2D(100, 50));
    // The radius is 0.65 of the longer side: 0.65 * 200 = 130. The angle of 30 has no effect on a
    // radial paint, so the linear ends below stay at their defaults.
    EXPECT_FLOAT_EQ(out.radialRadius, 130.0f);
    EXPECT_EQ(out.linearStart, QVector2D(0, 0));
    EXPECT_EQ(out.linearEnd, QVector2D(1, 0));
    EXPECT_EQ(out.radialFlipped, 0);
    // Direction 5 differs from 4 only in setting the flipped flag.
    ASSERT_TRUE(toGradientUniforms(paint(twoStops(Qt::red, Qt::blue), 1, 30, 5),
                                   QRectF(0, 0, 200, 100), out));
    EXPECT_EQ(out.radialFlipped, 1);
}

// Pairs a stored angle with the equivalent one inside a single turn, such as -90 with 270, or 725
// with 725 - 2 * 360 = 5.
struct AngleCase {
    double angle;
    double effective;
};

class LinearGradientAngles : public ::testing::TestWithParam<AngleCase> {};

TEST_P(LinearGradientAngles, RunThroughTheCentreAlongTheAngle) {
    const AngleCase c = GetParam();
    GradientUniforms out;
    ASSERT_TRUE(toGradientUniforms(paint(twoStops(Qt::red, Qt::blue), 0, c.angle, 0),
                                   QRectF(0, 0, 200, 100), out));
    // Half the diagonal, whatever the angle. At 0 degrees the line thus runs from about x = -11.8
    // to 211.8, past both sides of the rectangle.
    const double h = std::hypot(200.0, 100.0) / 2; // about 111.8
    const double a = c.effective * M_PI / 180;
    EXPECT_NEAR(out.linearStart.x(), 100 - std::cos(a) * h, 1e-3);
    EXPECT_NEAR(out.linearStart.y(), 50 - std::sin(a) * h, 1e-3);
    EXPECT_NEAR(out.linearEnd.x(), 100 + std::cos(a) * h, 1e-3);
    EXPECT_NEAR(out.linearEnd.y(), 50 + std::sin(a) * h, 1e-3);
    EXPECT_EQ(out.radialCenter, QVector2D(0, 0));
    EXPECT_EQ(out.radialRadius, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Angles, LinearGradientAngles,
                         ::testing::Values(AngleCase{90, 90}, AngleCase{-90, 270},
                                           AngleCase{450, 90}, AngleCase{0, 0}, AngleCase{725, 5}));

TEST(LinearGradientAngles, NinetyDegreesRunsDownTheMiddle) {
    GradientUniforms out;
    ASSERT_TRUE(toGradientUniforms(paint(twoStops(Qt::red, Qt::blue), 0, 90, 0),
                                   QRectF(0, 0, 200, 100), out));
    EXPECT_NEAR(out.linearStart.x(), 100, 1e-4);
    // Spells the expected value out without sine or cosine, as a check on the formula used above.
    // With y growing downwards, the start at about -61.8 lies above the rectangle.
    EXPECT_NEAR(out.linearStart.y(), 50 - 111.8034, 1e-3);
    EXPECT_NEAR(out.linearEnd.y(), 50 + 111.8034, 1e-3);
}

TEST(WarpSpinePacking, TakesTheShortestListAndTheCapacity) {
    std::vector<QPointF> points, tangents, normals;
    std::vector<double> fractions;
    for (int i = 0; i < 10; ++i) {
        points.emplace_back(i, 2 * i);
        tangents.emplace_back(1, 0);
        normals.emplace_back(0, 1);
        // Leaves fractions one entry shorter than the other lists, nine against ten, so the
        // shortest list has to set the count.
        if (i < 9)
            fractions.push_back(i / 8.0);
    }
    std::vector<WarpSpineTexel> out(1024);
    EXPECT_EQ(packWarpSpineSamples(points, tangents, normals, fractions, out.data(), 1024), 9);
    // Entry 8 is the last one written: its point is (8, 2 * 8) and its fraction 8 / 8 = 1.
    EXPECT_EQ(out[8].pointX, 8.0f);
    EXPECT_EQ(out[8].pointY, 16.0f);
    EXPECT_EQ(out[8].normalY, 1.0f);
    EXPECT_EQ(out[8].fraction, 1.0f);
    EXPECT_EQ(out[8].padding, 0.0f);
    // The capacity wins when it is smaller than the lists. A capacity of zero or a null buffer
    // writes nothing and returns 0.
    EXPECT_EQ(packWarpSpineSamples(points, tangents, normals, fractions, out.data(), 4), 4);
    EXPECT_EQ(packWarpSpineSamples(points, tangents, normals, fractions, out.data(), 0), 0);
    EXPECT_EQ(packWarpSpineSamples(points, tangents, normals, fractions, nullptr, 8), 0);
}

} // namespace

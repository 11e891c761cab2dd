/*
 * Pins down how pressures along a stroke are looked up, fitted to cubic pieces and written back
 * into a stroke. Lookups interpolate linearly between neighbouring entries and limit the result to
 * 1. The fit turns a stretch of such a profile into the two inner pressures of a cubic, and the
 * refit does this for the pieces of a stroke by distance along a polyline. Many expected numbers
 * rest on one fact: a straight ramp has its inner pressures at one third and two thirds.
 */
#include "geometry/PressureProfile.h"
#include "model/DrawingStroke.h"

#include "FigureFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The cubic's pressure at t from its four pressures.
double bernstein(double p0, double c1, double c2, double p3, double t) {
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p3;
}

TEST(PressureProfileAt, InterpolatesAndClamps) {
    EXPECT_DOUBLE_EQ(pressureProfileAt({}, 0.3), 1.0);
    EXPECT_DOUBLE_EQ(pressureProfileAt({1.7}, 0.3), 1.0);
    EXPECT_DOUBLE_EQ(pressureProfileAt({0.2, 0.6}, 0.5), 0.4);
    EXPECT_DOUBLE_EQ(pressureProfileAt({0.2, 0.6}, 2.0), 0.6);
    EXPECT_DOUBLE_EQ(pressureProfileAt({0.2, 0.6}, -1.0), 0.2);
    // Three entries sit at 0, 0.5 and 1, so 0.75 lies halfway between 1.0 and 0.0.
    EXPECT_DOUBLE_EQ(pressureProfileAt({0.0, 1.0, 0.0}, 0.75), 0.5);
    // The limit applies after interpolating: 1.5 becomes 1, whereas limiting 3.0 first would give
    // 0.5.
    EXPECT_DOUBLE_EQ(pressureProfileAt({0.0, 3.0}, 0.5), 1.0);
}

TEST(PolylinePressureAt, LooksUpByDistance) {
    const std::vector<double> cumulative{0, 10, 10, 30};
    const std::vector<double> pressures{0.2, 0.4, 0.9, 0.5};
    EXPECT_DOUBLE_EQ(polylinePressureAt(30, cumulative, pressures, -5), 0.2);
    EXPECT_DOUBLE_EQ(polylinePressureAt(30, cumulative, pressures, 0), 0.2);
    EXPECT_DOUBLE_EQ(polylinePressureAt(30, cumulative, pressures, 5), 0.3);
    // A zero-length step takes the earlier point's pressure.
    EXPECT_DOUBLE_EQ(polylinePressureAt(30, cumulative, pressures, 10), 0.4);
    // 20 lies halfway from 10 to 30. The step starts from 0.9, the later of the two pressures at
    // 10, and with 0.5 at its end gives 0.7.
    EXPECT_DOUBLE_EQ(polylinePressureAt(30, cumulative, pressures, 20), 0.7);
    EXPECT_DOUBLE_EQ(polylinePressureAt(30, cumulative, pressures, 99), 0.5);
    EXPECT_DOUBLE_EQ(polylinePressureAt(10, {0, 10}, {2.0, 2.0}, 5), 1.0);
}

struct FitCase {
    const char* name;
    double p0, p3;
    std::vector<double> profile;
    double expectC1, expectC2;
};

class FitPressureControls : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitPressureControls, FollowsTheProfile) {
    const FitCase& c = GetParam();
    // The last two arguments are where the span starts and how long it is, so this fits the whole
    // profile.
    const auto [c1, c2] = fitPressureControls(c.p0, c.p3, c.profile, 0.0, 1.0);
    EXPECT_NEAR(c1, c.expectC1, 1e-9);
    EXPECT_NEAR(c2, c.expectC2, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FitPressureControls,
    ::testing::Values(FitCase{"constant", 0.7, 0.7, {0.7}, 0.7, 0.7},
                      FitCase{"linear", 0.1, 0.7, {0.1, 0.7}, 0.3, 0.5},
                      // A bulge far above 1 clamps both controls to 1.
                      FitCase{"clamped", 0.5, 0.5, {0.5, 1.0, 1.0, 1.0, 0.5}, 1.0, 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FitPressureControlsSpan, FitsTheSpanOfTheProfile) {
    // The second half of a triangle-shaped profile: a straight fall from 1 to 0.
    const auto [c1, c2] = fitPressureControls(1.0, 0.0, {0.0, 1.0, 0.0}, 0.5, 0.5);
    EXPECT_NEAR(c1, 2.0 / 3, 1e-9);
    EXPECT_NEAR(c2, 1.0 / 3, 1e-9);
    // A bump is followed as closely as a cubic can.
    const std::vector<double> cumulative{0, 25, 50, 75, 100};
    const std::vector<double> pressures{0.2, 0.6, 0.8, 0.6, 0.2};
    const auto [d1, d2] =
        fitPressureControlsOnPolyline(0.2, 0.2, 100, cumulative, pressures, 0, 100);
    // The profile has corners that a cubic can't match exactly, hence the wide tolerance.
    for (double t : {0.25, 0.5, 0.75})
        EXPECT_NEAR(bernstein(0.2, d1, d2, 0.2, t),
                    polylinePressureAt(100, cumulative, pressures, t * 100), 0.08);
}

} // namespace

namespace {

TEST(RefitPressuresFromPolyline, FollowsThePolylineAlongThePieces) {
    DrawingStroke stroke;
    stroke.cubics = {fixtures::straightPiece({0, 0}, {50, 0}), fixtures::straightPiece({50, 0}, {100, 0})};
    // Pressure runs from 0 to 0.9 over 100 units, so the joint at 50 gets 0.45 on both pieces. The
    // controls lie on the same ramp: 0.45 / 3 = 0.15 in the first piece, 0.45 + 0.3 = 0.75 in the
    // second.
    refitPressuresFromPolyline(stroke, {{0, 0}, {100, 0}}, {0.0, 0.9});
    EXPECT_NEAR(stroke.cubics[0].pressure0, 0.0, 1e-12);
    EXPECT_NEAR(stroke.cubics[0].pressure1, 0.45, 1e-12);
    EXPECT_NEAR(stroke.cubics[0].pressureCp1, 0.15, 1e-9);
    EXPECT_NEAR(stroke.cubics[1].pressure0, 0.45, 1e-12);
    EXPECT_NEAR(stroke.cubics[1].pressure1, 0.9, 1e-12);
    EXPECT_NEAR(stroke.cubics[1].pressureCp2, 0.75, 1e-9);
}

TEST(RefitPressuresFromPolyline, DegenerateInput) {
    DrawingStroke stroke;
    stroke.cubics = {fixtures::straightPiece({0, 0}, {50, 0})};
    const DrawingStroke before = stroke;
    refitPressuresFromPolyline(stroke, {{0, 0}, {10, 0}}, {0.5});
    EXPECT_EQ(stroke, before); // one pressure short
    // The counts match here, but a single point is still too few.
    refitPressuresFromPolyline(stroke, {{0, 0}}, {0.5});
    EXPECT_EQ(stroke, before);
    // Two coincident points: every pressure becomes the last one, clamped.
    refitPressuresFromPolyline(stroke, {{3, 3}, {3, 3}}, {0.2, 1.7});
    for (double p : {stroke.cubics[0].pressure0, stroke.cubics[0].pressureCp1,
                     stroke.cubics[0].pressureCp2, stroke.cubics[0].pressure1})
        EXPECT_DOUBLE_EQ(p, 1.0);
    // Pieces of no length keep their pressures.
    DrawingStroke point;
    point.cubics = {fixtures::straightPiece({5, 5}, {5, 5})};
    const DrawingStroke samePoint = point;
    refitPressuresFromPolyline(point, {{0, 0}, {10, 0}}, {0.2, 0.4});
    EXPECT_EQ(point, samePoint);
}

} // namespace

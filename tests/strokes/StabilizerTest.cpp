/*
 * Tests two ways to steady a pointer: one moves a fraction of the way to it, the other trails it
 * on a string. Both follow the same order: begin sets the tip and its pressure, process takes one
 * sample at a time, and finish draws the tip out to the pointer and deactivates. Points and
 * pressures come back in two parallel vectors that are cleared on each call. The tip's last
 * direction is shared state that shapes the curve finish draws.
 */
#include "strokes/LerpStabilizer.h"
#include "strokes/StringStabilizer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The expected shares belong to a factor of 0.5. Position moves by 0.51 per 1/120 second and
// pressure by 0.5.
struct LerpCase {
    double dt;
    double expectedFraction;
    double expectedPressureFraction;
};

class LerpStabilizerTable : public ::testing::TestWithParam<LerpCase> {};

TEST_P(LerpStabilizerTable, MovesTimeNormalisedFraction) {
    const LerpCase c = GetParam();
    LerpStabilizer stabilizer;
    stabilizer.begin(QPointF(0, 0), 0.0, 0.5);
    std::vector<QPointF> points;
    std::vector<double> pressures;
    stabilizer.process(QPointF(2, 0), 1.0, c.dt, points, pressures);
    ASSERT_EQ(points.size(), 1u);
    ASSERT_EQ(pressures.size(), 1u);
    EXPECT_NEAR(points[0].x(), 2 * c.expectedFraction, 1e-9);
    EXPECT_NEAR(points[0].y(), 0.0, 1e-12);
    EXPECT_NEAR(pressures[0], c.expectedPressureFraction, 1e-9);
    EXPECT_EQ(stabilizer.direction, QPointF(1, 0));
}

INSTANTIATE_TEST_SUITE_P(Rates, LerpStabilizerTable,
                         ::testing::Values(LerpCase{1.0 / 120, 0.51, 0.5},
                                           LerpCase{1.0 / 60, 1 - 0.49 * 0.49, 0.75},
                                           LerpCase{0.0, 0.51, 0.5}));

TEST(LerpStabilizer, FactorOneFollowsPointerButIgnoresTinyMoves) {
    LerpStabilizer stabilizer;
    stabilizer.begin(QPointF(5, 5), 1.0, 1.0);
    std::vector<QPointF> points;
    std::vector<double> pressures;
    // A move of 0.05 is too small to emit a point, though the factor of 1 would otherwise put the
    // tip right on the pointer.
    stabilizer.process(QPointF(5.05, 5), 0.2, 0.0, points, pressures);
    EXPECT_TRUE(points.empty());
    // The pressure still eases towards the new value while the move is ignored.
    EXPECT_NEAR(stabilizer.pressure, 0.2, 1e-12);

    stabilizer.process(QPointF(9, 8), 0.7, 0.0, points, pressures);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0], QPointF(9, 8));
    EXPECT_DOUBLE_EQ(pressures[0], 0.7);
}

TEST(LerpStabilizer, IgnoredMoveStillMovesPressureWithFactorBelowOne) {
    LerpStabilizer stabilizer;
    stabilizer.begin(QPointF(0, 0), 1.0, 0.5);
    std::vector<QPointF> points;
    std::vector<double> pressures;
    stabilizer.process(QPointF(0.05, 0), 0.0, 0.0, points, pressures);
    EXPECT_TRUE(points.empty());
    // Pressure goes halfway from 1 to 0 even though no point comes out, so the next point starts
    // from the eased value.
    EXPECT_NEAR(stabilizer.pressure, 0.5, 1e-12);
}

TEST(StringStabilizer, TipFollowsOnlyWhenStringIsTaut) {
    StringStabilizer stabilizer;
    stabilizer.begin(QPointF(0, 0), 0.0, 8.0);
    EXPECT_DOUBLE_EQ(stabilizer.drainStep, 4.0);
    std::vector<QPointF> points;
    std::vector<double> pressures;
    // At 7.9 the string of 8 is still slack, so the tip stays and nothing is emitted.
    stabilizer.process(QPointF(0, 7.9), 1.0, 0.0, points, pressures);
    EXPECT_TRUE(points.empty());
    stabilizer.process(QPointF(10, 0), 1.0, 0.0, points, pressures);
    ASSERT_EQ(points.size(), 1u);
    // The pointer is 10 away and the string 8 long, so the tip is pulled 10 - 8 = 2.
    EXPECT_NEAR(points[0].x(), 2.0, 1e-12);
    EXPECT_NEAR(points[0].y(), 0.0, 1e-12);
    // Pressure advances by the share of the distance covered, 2 / 10 = 0.2. The slack sample
    // before it must have left the pressure at 0, unlike the small moves of the lerp stabilizer.
    EXPECT_NEAR(pressures[0], 0.2, 1e-12);
}

TEST(StringStabilizer, ZeroLengthReproducesEverySample) {
    StringStabilizer stabilizer;
    stabilizer.begin(QPointF(0, 0), 1.0, 0.0);
    EXPECT_DOUBLE_EQ(stabilizer.drainStep, 2.0);
    std::vector<QPointF> points;
    std::vector<double> pressures;
    // Includes a move of 0.01 and a repeated point. With no string, both must still come out, the
    // repeat without dividing by its zero distance.
    const QPointF samples[] = {{0.01, 0}, {3, 4}, {3, 4}, {-2, 1}};
    for (const QPointF& sample : samples) {
        stabilizer.process(sample, 0.3, 0.0, points, pressures);
        ASSERT_EQ(points.size(), 1u);
        EXPECT_EQ(points[0], sample);
        EXPECT_DOUBLE_EQ(pressures[0], 0.3);
    }
}

TEST(StringStabilizer, InactiveProducesNothing) {
    StringStabilizer stabilizer;
    // Starts with leftover entries, so that the checks show the vectors being cleared although
    // begin was never called.
    std::vector<QPointF> points{{1, 1}};
    std::vector<double> pressures{1.0};
    stabilizer.process(QPointF(100, 0), 1.0, 0.0, points, pressures);
    EXPECT_TRUE(points.empty());
    EXPECT_TRUE(pressures.empty());
    stabilizer.finish(QPointF(100, 0), 1.0, points, pressures);
    EXPECT_TRUE(points.empty());
}

struct FinishCase {
    double distance;
    std::size_t expectedCount;
};

class StabilizerFinishTable : public ::testing::TestWithParam<FinishCase> {};

TEST_P(StabilizerFinishTable, DrainsToExactPointer) {
    const FinishCase c = GetParam();
    LerpStabilizer stabilizer;
    stabilizer.begin(QPointF(0, 0), 0.2, 0.5);
    // Set by hand because no sample has been processed; without a direction, finish would give a
    // single point and no curve.
    stabilizer.direction = QPointF(0, 1);
    std::vector<QPointF> points;
    std::vector<double> pressures;
    const QPointF target(c.distance, 0);
    stabilizer.finish(target, 1.0, points, pressures);
    ASSERT_EQ(points.size(), c.expectedCount);
    ASSERT_EQ(pressures.size(), c.expectedCount);
    // Exact equality: the last point has to be the pointer itself, not the rounded end of a curve.
    EXPECT_EQ(points.back().x(), target.x());
    EXPECT_EQ(points.back().y(), target.y());
    EXPECT_DOUBLE_EQ(pressures.back(), 1.0);
    // Pressures ramp linearly from the tip's pressure.
    EXPECT_NEAR(pressures.front(), 0.2 + 0.8 / double(c.expectedCount), 1e-12);
    // The curve leaves the tip along its last direction (upwards here).
    EXPECT_GT(points.front().y(), 0.0);
    EXPECT_FALSE(stabilizer.active);
    EXPECT_EQ(stabilizer.position, target);
}

INSTANTIATE_TEST_SUITE_P(Distances, StabilizerFinishTable,
                         ::testing::Values(FinishCase{40, 10}, FinishCase{200, 24},
                                           FinishCase{3, 2}));

TEST(StabilizerFinish, WithoutDirectionGivesSingleFinalPoint) {
    // begin alone leaves the direction at zero, so there is nothing to curve along and finish
    // jumps straight to the pointer.
    StringStabilizer stabilizer;
    stabilizer.begin(QPointF(0, 0), 0.5, 8.0);
    std::vector<QPointF> points;
    std::vector<double> pressures;
    stabilizer.finish(QPointF(30, 0), 0.9, points, pressures);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0], QPointF(30, 0));
    EXPECT_DOUBLE_EQ(pressures[0], 0.9);
}

TEST(StabilizerFinish, OnTheTipProducesNothingAndDeactivates) {
    LerpStabilizer stabilizer;
    stabilizer.begin(QPointF(4, 4), 0.5, 0.5);
    stabilizer.direction = QPointF(1, 0);
    std::vector<QPointF> points;
    std::vector<double> pressures;
    // The distance is zero, so no point is added even with a direction set, yet the stroke still
    // has to end.
    stabilizer.finish(QPointF(4, 4), 0.9, points, pressures);
    EXPECT_TRUE(points.empty());
    EXPECT_FALSE(stabilizer.active);
}

TEST(StabilizerReset, KeepsPositionAndClearsState) {
    StringStabilizer stabilizer;
    stabilizer.begin(QPointF(3, 3), 0.4, 20.0);
    stabilizer.direction = QPointF(1, 0);
    stabilizer.reset();
    EXPECT_FALSE(stabilizer.active);
    EXPECT_EQ(stabilizer.position, QPointF(3, 3));
    // Pressure returns to 1, not to the 0.4 given to begin, while position, drain step and length
    // are kept.
    EXPECT_DOUBLE_EQ(stabilizer.pressure, 1.0);
    EXPECT_EQ(stabilizer.direction, QPointF());
    EXPECT_DOUBLE_EQ(stabilizer.drainStep, 4.0);
    EXPECT_DOUBLE_EQ(stabilizer.length, 20.0);
}

TEST(StringStabilizerLength, ScalesAndCaps) {
    EXPECT_DOUBLE_EQ(stringStabilizerLength(0), 0.0);
    EXPECT_DOUBLE_EQ(stringStabilizerLength(-5), 0.0);
    // Each unit of the setting gives 0.4 of length. Negative settings count as 0, and 250 would
    // give 100 but stops at 40.
    EXPECT_DOUBLE_EQ(stringStabilizerLength(1), 0.4);
    EXPECT_DOUBLE_EQ(stringStabilizerLength(100), 40.0);
    EXPECT_DOUBLE_EQ(stringStabilizerLength(250), 40.0);
}

} // namespace

/*
 * Checks how a list of points becomes a measured chain and how a distance along it becomes a
 * position and a direction. The builder tests reuse one output chain, so each successful build
 * must replace what the last one left. The position tests go through a target made of raw points,
 * or through a built chain, and expect closed shapes to wrap and open ones to clamp.
 */
#include "fx/AuraChain.h"

#include <gtest/gtest.h>

namespace {

AuraTarget target(std::vector<QPointF> points, bool closed) {
    AuraTarget t;
    t.points = std::move(points);
    t.closed = closed;
    return t;
}

// Each side is 10 long, so the closed outline measures 40 and the open one, without the edge from
// (0, 10) back to (0, 0), only 30.
const std::vector<QPointF> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

} // namespace

TEST(AuraChainTest, BuildDropsClosePointsAndShortChains) {
    AuraChain chain;
    EXPECT_TRUE(buildAuraChain({{0, 0}, {0.2, 0}, {4, 0}, {4.3, 0}, {4, 3}}, false, 7, chain));
    // Spacing counts from the last kept point: (0.2, 0) and (4.3, 0) go, and the lengths run 0, 4,
    // 4 + 3 = 7.
    EXPECT_EQ(chain.points, (std::vector<QPointF>{{0, 0}, {4, 0}, {4, 3}}));
    EXPECT_EQ(chain.cumulativeLengths, (std::vector<double>{0, 4, 7}));
    EXPECT_DOUBLE_EQ(chain.totalLength, 7.0);
    EXPECT_EQ(chain.segmentId, 7);

    EXPECT_TRUE(buildAuraChain(square, true, 1, chain));
    EXPECT_DOUBLE_EQ(chain.totalLength, 40.0);

    // The points are about 0.42 apart, so one is dropped and no segment remains.
    EXPECT_FALSE(buildAuraChain({{0, 0}, {0.3, 0.3}}, false, 1, chain));
    EXPECT_FALSE(buildAuraChain({{0, 0}, {2.9, 0}}, false, 1, chain));
    EXPECT_FALSE(buildAuraChain({}, true, 1, chain));
}

struct PointCase {
    const char* name;
    bool closed;
    double distance;
    QPointF point;
    QPointF direction;
};

class AuraTargetPointTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(AuraTargetPointTest, PointAndDirection) {
    const PointCase& c = GetParam();
    QPointF point;
    QPointF direction;
    target(square, c.closed).pointAndDirectionAt(c.distance, point, direction);
    EXPECT_NEAR(point.x(), c.point.x(), 1e-9);
    EXPECT_NEAR(point.y(), c.point.y(), 1e-9);
    EXPECT_NEAR(direction.x(), c.direction.x(), 1e-9);
    EXPECT_NEAR(direction.y(), c.direction.y(), 1e-9);
}

// Closed, 45 wraps to 5 and -5 to 35, halfway down the closing edge. Open, 100 clamps to 30. A
// corner keeps the direction of the edge that ends there.
INSTANTIATE_TEST_SUITE_P(
    Table, AuraTargetPointTest,
    ::testing::Values(PointCase{"ClosedWraps", true, 45.0, {5, 0}, {1, 0}},
                      PointCase{"ClosedNegativeWraps", true, -5.0, {0, 5}, {0, -1}},
                      PointCase{"ClosingEdge", true, 35.0, {0, 5}, {0, -1}},
                      PointCase{"SecondEdge", false, 15.0, {10, 5}, {0, 1}},
                      PointCase{"Corner", false, 10.0, {10, 0}, {1, 0}},
                      PointCase{"OpenBeforeStart", false, -3.0, {0, 0}, {1, 0}},
                      PointCase{"OpenBeyondEnd", false, 100.0, {0, 10}, {-1, 0}},
                      PointCase{"NotANumber", false, std::nan(""), {0, 0}, {1, 0}}),
    [](const ::testing::TestParamInfo<PointCase>& info) { return std::string(info.param.name); });

TEST(AuraChainTest, UnusableTargetsGiveTheirFirstPoint) {
    // Starting at (9, 9) shows that the call really writes the point.
    QPointF point(9, 9);
    QPointF direction;
    target({{3, 4}}, false).pointAndDirectionAt(50.0, point, direction);
    EXPECT_EQ(point, QPointF(3, 4));
    EXPECT_EQ(direction, QPointF(1, 0));

    target({}, true).pointAndDirectionAt(1.0, point, direction);
    EXPECT_EQ(point, QPointF(0, 0));
    EXPECT_EQ(direction, QPointF(1, 0));

    target({{1, 1}, {2, 1}}, false).pointAndDirectionAt(0.5, point, direction);
    EXPECT_EQ(point, QPointF(1, 1)); // shorter than 3

    // A closed chain of 100 at 130 is at 30, at -10 at 90.
    AuraChain line;
    ASSERT_TRUE(buildAuraChain({{0, 0}, {50, 0}}, true, 1, line));
    auraChainPointAt(line, 130.0, point, direction);
    EXPECT_EQ(point, QPointF(30, 0));
    // 90 is 50 out plus 40 back, hence x = 10 and a reversed direction.
    auraChainPointAt(line, -10.0, point, direction);
    EXPECT_EQ(point, QPointF(10, 0));
    EXPECT_EQ(direction, QPointF(-1, 0));
}

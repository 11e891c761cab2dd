/*
 * Checks the eraser's circle hit test and the thinning of point lists, with small shapes whose
 * answers can be worked out by hand. The tests share no state, so they can run in any order.
 */
#include "geometry/PolylineCleanup.h"
#include "geometry/EraserCircle.h"

#include <gtest/gtest.h>

namespace {

using Points = std::vector<QPointF>;

TEST(EraserCircle, TouchesWithinHalfWidthPlusRadius) {
    const EraserCircle circle({0, 0}, 2);
    EXPECT_DOUBLE_EQ(circle.radiusSquared, 4);
    // Width 6 gives half width 3, plus radius 2 makes a reach of 5, and a distance of exactly 5
    // still counts.
    EXPECT_TRUE(circle.touches({5, 0}, 6));
    EXPECT_FALSE(circle.touches({5.01, 0}, 6));
    // Thin ink still reaches half a pixel.
    EXPECT_TRUE(circle.touches({2.5, 0}, 0));
    EXPECT_FALSE(circle.touches({2.51, 0}, 0));
}

TEST(ThinPolylineByDistance, DropsNearPointsAndTheClosingRepeat) {
    EXPECT_TRUE(thinPolylineByDistance({}, 1).empty());
    const Points square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    EXPECT_EQ(thinPolylineByDistance(square, 0.25), (Points{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    EXPECT_EQ(thinPolylineByDistance({{0, 0}, {0.2, 0}, {0.5, 0}, {3, 0}}, 0.25),
              (Points{{0, 0}, {0.5, 0}, {3, 0}}));
}

TEST(SimplifyContour, ResamplesAtTheTolerance) {
    EXPECT_EQ(simplifyContour({{0, 0}, {5, 0}}, 1), (Points{{0, 0}, {5, 0}}));
    // Three points a little more than 0.25 apart resample at 2 into two points.
    EXPECT_TRUE(simplifyContour({{0, 0}, {0.3, 0}, {0.6, 0}}, 2).empty());
    const Points square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_EQ(simplifyContour(square, 0), square);
    const Points resampled = simplifyContour(square, 5);
    // The edge from {0, 10} back to {0, 0} is not resampled, so {0, 5} is absent.
    EXPECT_EQ(resampled, (Points{{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}}));
}

} // namespace

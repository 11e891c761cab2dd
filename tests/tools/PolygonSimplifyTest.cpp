#include "geometry/Utilities.h"

#include <gtest/gtest.h>

namespace {

using Points = std::vector<QPointF>;

// A square with a point every unit along its sides.
Points denseSquare(double side) {
    Points p;
    for (int i = 0; i < side; ++i)
        p.emplace_back(i, 0);
    for (int i = 0; i < side; ++i)
        p.emplace_back(side, i);
    for (int i = 0; i < side; ++i)
        p.emplace_back(side - i, side);
    for (int i = 0; i < side; ++i)
        p.emplace_back(0, side - i);
    return p;
}

TEST(SimplifyClosedPolygon, KeepsTheShapeAndNeverFallsBelowATriangle) {
    const Utilities& u = Utilities::instance();
    const Points triangle{{0, 0}, {10, 0}, {0, 10}};
    EXPECT_EQ(u.simplifyClosedPolygon(triangle, 1), triangle);

    Points corners = u.simplifyClosedPolygon(denseSquare(20), 1);
    std::sort(corners.begin(), corners.end(), [](QPointF a, QPointF b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    EXPECT_EQ(corners, (Points{{0, 0}, {0, 20}, {20, 0}, {20, 20}}));

    // Points within 0.5 of the previous kept one vanish first.
    EXPECT_EQ(u.simplifyClosedPolygon({{0, 0}, {0.2, 0}, {5, 0}, {5.3, 0}}, 1),
              (Points{{0, 0}, {5, 0}}));

    // All vertices within the tolerance of a line: the ring pass would leave
    // two points, so the deduplicated polygon comes back.
    const Points flat{{0, 0}, {10, 0.1}, {20, 0}, {30, 0.1}, {40, 0}, {20, -0.1}};
    EXPECT_EQ(u.simplifyClosedPolygon(flat, 5), flat);
}

TEST(SimplifyClosedPolygon, CollinearityPassesUseTheUnflooredTolerance) {
    const Utilities& u = Utilities::instance();
    // A bump of 0.3 falls to the ring pass, whose tolerance is floored at 0.5;
    // a bump of 0.6 survives it and the collinearity passes at 0.2.
    const Points bumped{{0, 0}, {10, 0.3}, {20, 0}, {20, 20}, {0, 20}};
    EXPECT_EQ(u.simplifyClosedPolygon(bumped, 0.2).size(), 4u);
    EXPECT_EQ(u.simplifyClosedPolygon(bumped, 0.0).size(), 4u);
    const Points peaked{{0, 0}, {10, 0.6}, {20, 0}, {20, 20}, {0, 20}};
    EXPECT_EQ(u.simplifyClosedPolygon(peaked, 0.2).size(), 5u);
    EXPECT_EQ(u.simplifyClosedPolygon(peaked, 0.7).size(), 4u);
}

TEST(SimplifyPolylineIndices, EndsAndFarPoints) {
    EXPECT_EQ(simplifyPolylineIndices({{0, 0}, {1, 1}}, 1), (std::vector<std::int64_t>{0, 1}));
    EXPECT_EQ(simplifyPolylineIndices({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0),
              (std::vector<std::int64_t>{0, 3}));
    EXPECT_EQ(simplifyPolylineIndices({{0, 0}, {1, 2}, {2, 0}, {3, 0}}, 1),
              (std::vector<std::int64_t>{0, 1, 3}));
    EXPECT_EQ(simplifyPolylineIndices({{0, 0}, {1, 2}, {2, 0}, {3, 0}}, 0.5),
              (std::vector<std::int64_t>{0, 1, 2, 3}));
    // Coincident ends measure from the first point.
    EXPECT_EQ(simplifyPolylineIndices({{0, 0}, {1, 0}, {5, 0}, {0, 0}}, 2),
              (std::vector<std::int64_t>{0, 2, 3}));
}

TEST(ResamplePolylineByArcLength, EvenSpacingWithBothEnds) {
    const Points out = resamplePolylineByArcLength({{0, 0}, {10, 0}, {10, 5}}, 4);
    EXPECT_EQ(out, (Points{{0, 0}, {4, 0}, {8, 0}, {10, 2}, {10, 5}}));
    EXPECT_EQ(resamplePolylineByArcLength({{0, 0}, {8, 0}}, 4), (Points{{0, 0}, {4, 0}, {8, 0}}));
    EXPECT_EQ(resamplePolylineByArcLength({{0, 0}, {8, 0}}, 0), (Points{{0, 0}, {8, 0}}));
}

} // namespace

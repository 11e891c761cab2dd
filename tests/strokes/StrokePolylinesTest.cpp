/*
 * Checks how chains of cubic pieces become polylines, how a stroke's outline and holes become
 * contours, and which points such contours enclose. Contour building drops what is too short and
 * closes ends that nearly meet. A closed chain does not repeat its first point, so code that walks
 * its edges has to add the last one itself. The straight pieces used in nearly every case let the
 * expected lengths be worked out by hand.
 */
#include "geometry/StrokePolylines.h"

#include "geometry/FigureFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A straight piece of length chord must give exactly this many points, both ends included.
// Adaptive shows the stepping most plainly: 8.0 is one step and 2 points, while 8.1 needs two
// steps and 3 points.
struct FlattenCase {
    double chord;
    int quality;
    std::size_t points;
};

class FlattenCounts : public ::testing::TestWithParam<FlattenCase> {};

TEST_P(FlattenCounts, ChordSetsThePointCount) {
    const FlattenCase c = GetParam();
    const auto polyline = flattenCubicChain({fixtures::straightPiece({0, 0}, {c.chord, 0})}, c.quality);
    EXPECT_EQ(polyline.size(), c.points);
    EXPECT_EQ(polyline.front(), QPointF(0, 0));
    EXPECT_NEAR(polyline.back().x(), c.chord, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Qualities, FlattenCounts,
    ::testing::Values(FlattenCase{1.0, FlattenFine, 4}, FlattenCase{100.0, FlattenFine, 16},
                      FlattenCase{100.0, FlattenCoarse, 8}, FlattenCase{12.0, FlattenCoarse, 3},
                      FlattenCase{8.0, FlattenAdaptive, 2}, FlattenCase{8.1, FlattenAdaptive, 3},
                      // Unknown qualities flatten finely.
                      FlattenCase{100.0, 7, 16}));

TEST(FlattenCubicChain, EvenlySpacedAndJoinedWithoutDuplicates) {
    const auto short_ = flattenCubicChain({fixtures::straightPiece({0, 0}, {1, 0})}, FlattenFine);
    ASSERT_EQ(short_.size(), 4u);
    EXPECT_NEAR(short_[1].x(), 1.0 / 3, 1e-12);
    EXPECT_NEAR(short_[2].x(), 2.0 / 3, 1e-12);

    // Two pieces share their joint once; a chain that returns to its start does
    // not repeat it.
    const auto triangle =
        flattenCubicChain({fixtures::straightPiece({0, 0}, {30, 0}), fixtures::straightPiece({30, 0}, {15, 20}),
                           fixtures::straightPiece({15, 20}, {0, 0})},
                          FlattenFine);
    // A joint emitted by both neighbouring pieces would show up here as a step of length 0.
    for (std::size_t i = 1; i < triangle.size(); ++i)
        EXPECT_GT(std::hypot(triangle[i].x() - triangle[i - 1].x(),
                             triangle[i].y() - triangle[i - 1].y()),
                  0.25);
    EXPECT_GT(std::hypot(triangle.back().x(), triangle.back().y()), 0.25);
    // No pieces give no points, so front() and back() need a check before use on such a result.
    EXPECT_TRUE(flattenCubicChain({}, FlattenFine).empty());
}

// The curve rises 37.5 units (0.75 * 50) above its chord of 100, so the 8 unit limit on a step has
// to hold along a bend too.
TEST(FlattenCubicChain, AdaptiveFollowsCurvature) {
    ThickCubic arc;
    arc.p0 = {0, 0};
    arc.cp1 = {0, 50};
    arc.cp2 = {100, 50};
    arc.p3 = {100, 0};
    const auto polyline = flattenCubicChain({arc}, FlattenAdaptive);
    ASSERT_GT(polyline.size(), 8u);
    for (std::size_t i = 1; i < polyline.size(); ++i) {
        const QPointF d = polyline[i] - polyline[i - 1];
        EXPECT_LE(std::hypot(d.x(), d.y()), 8.0 + 1e-9);
    }
}

// The path begins at the origin, so the gap between its ends is the distance of end from (0, 0).
DrawingStroke openStroke(QPointF end) {
    DrawingStroke stroke;
    stroke.cubics = {fixtures::straightPiece({0, 0}, {40, 0}), fixtures::straightPiece({40, 0}, {40, 40}),
                     fixtures::straightPiece({40, 40}, end)};
    return stroke;
}

struct SnapCase {
    QPointF end;
    double width;
    bool closed;
    bool filled;
    bool snapped;
};

class ContourSnapping : public ::testing::TestWithParam<SnapCase> {};

TEST_P(ContourSnapping, NearlyMeetingEndsClose) {
    const SnapCase c = GetParam();
    DrawingStroke stroke = openStroke(c.end);
    stroke.closed = c.closed;
    stroke.filled = c.filled;
    const auto contours = drawingStrokeContours(stroke, c.width, FlattenFine);
    ASSERT_EQ(contours.size(), 1u);
    const QPointF last = contours[0].back();
    // Snapping is seen indirectly: a last point that still lies on the stroke's own end means the
    // contour was left open.
    const bool endsAtEnd = std::hypot(last.x() - c.end.x(), last.y() - c.end.y()) < 1e-9;
    EXPECT_EQ(!endsAtEnd, c.snapped);
    EXPECT_EQ(contours[0].front(), QPointF(0, 0));
}

// At width 10 a gap of 4.9 closes and 6.0 does not, so the limit there lies between them. A closed
// or filled stroke closes even at a gap of 20.
INSTANTIATE_TEST_SUITE_P(Ends, ContourSnapping,
                         ::testing::Values(SnapCase{{1.2, 0.0}, 1.0, false, false, true},
                                           SnapCase{{0.0, 6.0}, 1.0, false, false, false},
                                           SnapCase{{0.0, 4.9}, 10.0, false, false, true},
                                           SnapCase{{0.0, 6.0}, 10.0, false, false, false},
                                           SnapCase{{0.0, 20.0}, 1.0, true, false, true},
                                           SnapCase{{0.0, 20.0}, 1.0, false, true, true}));

// The outer contour comes first, then the holes in stored order. The hole 0.1 units long yields no
// contour, so an index into the result does not map back to stroke.holes by a fixed shift:
// contours[1] is holes[0], but contours[2] is holes[2].
TEST(DrawingStrokeContours, HolesFollowInOrderAndTinyOnesAreSkipped) {
    DrawingStroke stroke;
    stroke.filled = true;
    stroke.cubics = {fixtures::straightPiece({0, 0}, {100, 0}), fixtures::straightPiece({100, 0}, {100, 100}),
                     fixtures::straightPiece({100, 100}, {0, 100}), fixtures::straightPiece({0, 100}, {0, 0})};
    const std::vector<ThickCubic> holeA{fixtures::straightPiece({10, 10}, {20, 10}),
                                        fixtures::straightPiece({20, 10}, {10, 20})};
    const std::vector<ThickCubic> tiny{fixtures::straightPiece({50, 50}, {50.1, 50})};
    const std::vector<ThickCubic> holeB{fixtures::straightPiece({60, 60}, {80, 60}),
                                        fixtures::straightPiece({80, 60}, {60, 80})};
    stroke.holes = {holeA, tiny, holeB};
    const auto contours = drawingStrokeContoursPlain(stroke, 4);
    ASSERT_EQ(contours.size(), 3u);
    EXPECT_EQ(contours[1].front(), QPointF(10, 10));
    EXPECT_EQ(contours[2].front(), QPointF(60, 60));

    // Without an outer the holes remain.
    stroke.cubics = {fixtures::straightPiece({0, 0}, {0.1, 0})};
    // The outer is now too short and is dropped as well, so the first contour here is a hole.
    EXPECT_EQ(drawingStrokeContours(stroke, 4, FlattenFine).size(), 2u);
}

TEST(PolylinesContainPoint, WindingFillOfTheUsablePolylines) {
    const std::vector<QPointF> outer{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const std::vector<QPointF> sameWay{{40, 40}, {60, 40}, {60, 60}, {40, 60}};
    const std::vector<QPointF> opposite{{40, 40}, {40, 60}, {60, 60}, {60, 40}};
    EXPECT_TRUE(polylinesContainPoint({outer}, {50, 50}));
    EXPECT_FALSE(polylinesContainPoint({outer}, {150, 50}));
    // Both loops turn the same way and the winding number at the centre is 2, hence inside; an
    // even-odd rule would call it outside. Reversing the inner loop gives 1 - 1 = 0, a hole.
    EXPECT_TRUE(polylinesContainPoint({outer, sameWay}, {50, 50}));
    EXPECT_FALSE(polylinesContainPoint({outer, opposite}, {50, 50}));
    // Lines of two points enclose no area, so even their crossing point is outside.
    EXPECT_FALSE(polylinesContainPoint({{{0, 0}, {100, 100}}, {{0, 100}, {100, 0}}}, {50, 50}));
    EXPECT_FALSE(polylinesContainPoint({}, {0, 0}));
}

} // namespace

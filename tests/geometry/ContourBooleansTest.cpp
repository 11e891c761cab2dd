#include "geometry/ClipperUtil.h"

#include "GeometryTestShapes.h"

#include <gtest/gtest.h>

#include <QPolygonF>

#include <algorithm>
#include <limits>
#include <numeric>

using namespace shapes;
using namespace ClipperUtil;

namespace {

constexpr double pi = std::numbers::pi;

// --- Shared clean-up steps -------------------------------------------------------------

TEST(ContourHelpers, PointInContourUsesEvenOddCrossings) {
    const Contour square = rect(0, 0, 10, 10);
    EXPECT_TRUE(pointInContour({5, 5}, square));
    EXPECT_FALSE(pointInContour({15, 5}, square));
    EXPECT_FALSE(pointInContour({5, 5}, {{0, 0}, {10, 0}}));
    // The centre of a bow-tie's crossing lies in neither lobe.
    const Contour bowTie{{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    EXPECT_TRUE(pointInContour({9, 5}, bowTie));
    EXPECT_FALSE(pointInContour({5, 9}, bowTie));
}

TEST(ContourHelpers, DropNearDuplicatesCollapsesCloseAndClosingPoints) {
    const Contour c{{0, 0}, {0.1, 0}, {10, 0}, {10, 0.2}, {10, 10}, {0, 10}, {0.1, 0.1}};
    EXPECT_EQ(dropNearDuplicates(c), (Contour{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
}

TEST(ContourHelpers, OrientAgainstTurnsContoursOppositeToTheReference) {
    const Contour outer = rect(0, 0, 10, 10);
    Contour same = rect(2, 2, 2, 2);
    orientAgainst(same, outer);
    EXPECT_LT(signedArea(same) * signedArea(outer), 0);
    Contour already = reversed(rect(2, 2, 2, 2));
    orientAgainst(already, outer);
    EXPECT_EQ(already, reversed(rect(2, 2, 2, 2)));
    Contour untouched = rect(2, 2, 2, 2);
    orientAgainst(untouched, {{0, 0}, {1, 1}, {2, 2}});
    EXPECT_EQ(untouched, rect(2, 2, 2, 2));
}

TEST(ContourHelpers, HolesAreOrderedByAreaAndNestedOnesDropped) {
    std::vector<Contour> holes{rect(50, 50, 5, 5),
                               rect(0, 0, 20, 20),
                               rect(5, 5, 4, 4),
                               {{1, 1}, {2, 2}},
                               rect(30, 0, 10, 10)};
    orderAndPruneHoles(holes);
    EXPECT_EQ(holes,
              (std::vector<Contour>{rect(0, 0, 20, 20), rect(30, 0, 10, 10), rect(50, 50, 5, 5)}));
}

// Every hole tested against every larger one kept before it, by QRectF;
// holes of equal area keep the order the same sort gives them.
std::vector<Contour> prunedPairwise(std::vector<Contour> holes) {
    std::vector<double> areas;
    for (const Contour& hole : holes)
        areas.push_back(std::fabs(signedArea(hole)));
    std::vector<std::size_t> order(holes.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return areas[a] > areas[b]; });
    std::vector<Contour> kept;
    for (std::size_t index : order) {
        const Contour& hole = holes[index];
        if (hole.size() < 3)
            continue;
        QPointF mean;
        for (const QPointF& p : hole)
            mean += p;
        mean /= double(hole.size());
        const bool nested = std::any_of(kept.begin(), kept.end(), [&](const Contour& other) {
            return QPolygonF(QList<QPointF>(other.begin(), other.end())).boundingRect().contains(mean) &&
                   pointInContour(mean, other);
        });
        if (!nested)
            kept.push_back(hole);
    }
    return kept;
}

// The many holes of a union are pruned through a grid of their boxes; the
// result is the one of testing every pair: nested (also in a hole over many
// cells), touching, flat, U-shaped (mean inside the box, outside the hole)
// and far-off holes.
TEST(ContourHelpers, HolePruningOnManyHolesMatchesTestingEveryPair) {
    std::vector<Contour> holes;
    for (int i = 0; i < 12; ++i) {
        for (int k = 0; k < 12; ++k) {
            const double x = 30.0 * i, y = 30.0 * k;
            const double size = 10 + 0.01 * (12 * i + k);
            holes.push_back(rect(x, y, size, size));
            if ((i + k) % 3 == 0) // nested: dropped
                holes.push_back(rect(x + 2, y + 2, 3 + 0.001 * (12 * i + k), 3));
            if ((i + k) % 4 == 1) // touching its neighbour's edge: kept
                holes.push_back(rect(x + size, y, 5 + 0.001 * (12 * i + k), 4));
            if ((i + k) % 5 == 2) // flat, and a stray pair of points
                holes.push_back({{x, y}, {x + 5, y + 5}, {x + 10, y + 10}});
            if ((i + k) % 7 == 3) // around a smaller hole, its mean in the gap
                holes.push_back({{x - 8, y - 8},
                                 {x + 25, y - 8},
                                 {x + 25, y + 25 + 0.001 * k},
                                 {x + 22, y + 25},
                                 {x + 22, y - 5},
                                 {x - 5, y - 5},
                                 {x - 5, y + 25},
                                 {x - 8, y + 25}});
        }
    }
    // A large hole over many grid cells, small ones spread inside it.
    holes.push_back(rect(400, 0, 300, 300));
    for (int j = 0; j < 10; ++j)
        holes.push_back(rect(410 + 28 * j, 280 - 27 * j, 4, 4 + 0.01 * j));
    holes.push_back({{1, 1}, {2, 2}});
    holes.push_back(rect(900, 900, 1, 1.5));
    const std::vector<Contour> expected = prunedPairwise(holes);
    orderAndPruneHoles(holes);
    EXPECT_EQ(holes, expected);
    EXPECT_LT(expected.size(), 300u);
}

TEST(ContourHelpers, RegionInsideTheLargestBecomesItsHole) {
    std::vector<BlobContourSet> regions{{rect(20, 20, 10, 10), {rect(22, 22, 2, 2)}},
                                        {rect(0, 0, 100, 100), {}},
                                        {rect(200, 0, 10, 10), {}}};
    mergeContainedSets(regions);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].outer, rect(0, 0, 100, 100));
    ASSERT_EQ(regions[0].holes.size(), 1u); // the inner region's hole lies in it and is pruned
    EXPECT_EQ(regions[0].holes[0], reversed(rect(20, 20, 10, 10)));
    EXPECT_EQ(regions[1].outer, rect(200, 0, 10, 10));
}

TEST(ContourHelpers, RegionOutsideTheLargestIsNeverMadeItsHole) {
    // A U around the square: its vertex mean lies inside the square, the U does not.
    const Contour u{{-20, -20}, {120, -20}, {120, 120}, {110, 120},
                    {110, -10}, {-10, -10}, {-10, 120}, {-20, 120}};
    std::vector<BlobContourSet> regions{{rect(0, 0, 100, 100), {}}, {u, {}}};
    mergeContainedSets(regions);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_TRUE(regions[0].holes.empty());
    EXPECT_EQ(regions[1].outer, u);
}

// --- Fill clean-up ---------------------------------------------------------------------

TEST(FillContours, FigureEightSplitsIntoTwoRegions) {
    const Contour eight{{0, 0}, {40, 40}, {40, 0}, {0, 40}};
    const auto regions = fillContoursWithHoles(eight, {}, 0.35, 1.0);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_NEAR(area(regions), 800, 1);
}

TEST(FillContours, HolesAreSubtractedAndDegenerateOnesIgnored) {
    const auto regions = fillContoursWithHoles(
        rect(0, 0, 100, 100), {rect(10, 10, 20, 20), {{50, 50}, {50.1, 50}, {50, 50.1}}}, 0.35,
        1.0);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].holes.size(), 1u);
    EXPECT_NEAR(area(regions), 10000 - 400, 1e-6);
    EXPECT_LT(signedArea(regions[0].holes[0]) * signedArea(regions[0].outer), 0);
}

TEST(FillContours, TooSmallOrTooFewPointsGiveNothing) {
    EXPECT_TRUE(fillContoursWithHoles({{0, 0}, {10, 0}}, {}, 0.35, 1.0).empty());
    // A triangle of 0.009 square pixels is below a floor of 0.01.
    const Contour tiny{{0, 0}, {1, 0}, {0.5, 0.018}};
    EXPECT_TRUE(fillContoursWithHoles(tiny, {}, 0.0, 0.01).empty());
    EXPECT_EQ(fillContoursWithHoles(tiny, {}, 0.0, 0.008).size(), 1u);
    EXPECT_TRUE(fillContoursWithHoles(rect(0, 0, 10, std::numeric_limits<double>::quiet_NaN()), {},
                                      0.35, 1.0)
                    .empty());
}

// --- Union -------------------------------------------------------------------------------

TEST(UnionContourSets, SingleRegionComesBackUnchanged) {
    const BlobContourSet donut{rect(0, 0, 100, 100), {reversed(rect(30, 30, 40, 40))}};
    EXPECT_EQ(unionContourSets({donut}, 0.75, 4.0), std::vector<BlobContourSet>{donut});
    EXPECT_TRUE(unionContourSets({}, 0.75, 4.0).empty());
}

TEST(UnionContourSets, UncoveredHolesSurviveTheUnion) {
    const BlobContourSet a{rect(0, 0, 100, 100), {reversed(rect(10, 10, 20, 20))}};
    const BlobContourSet b{rect(80, 0, 100, 100), {reversed(rect(150, 10, 20, 20))}};
    const auto merged = unionContourSets({a, b}, 0.75, 4.0);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].holes.size(), 2u);
    EXPECT_NEAR(area(merged), 180 * 100 - 2 * 400, 1e-6);
}

TEST(UnionContourSets, CoveredHoleIsFilled) {
    const BlobContourSet donut{rect(0, 0, 100, 100), {reversed(rect(30, 30, 40, 40))}};
    const BlobContourSet patch{rect(20, 20, 60, 60), {}};
    const auto merged = unionContourSets({donut, patch}, 0.75, 4.0);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_TRUE(merged[0].holes.empty());
    EXPECT_NEAR(area(merged), 10000, 1e-6);
}

TEST(UnionContourSets, IslandInsideAHoleIsKept) {
    const BlobContourSet donut{rect(0, 0, 100, 100), {reversed(rect(30, 30, 40, 40))}};
    const BlobContourSet island{rect(45, 45, 10, 10), {}};
    const auto merged = unionContourSets({donut, island}, 0.75, 4.0);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_NEAR(area(merged), 10000 - 1600 + 100, 1e-6);
}

// Enough regions that the union merges them in batches of neighbours first:
// two grids of overlapping squares, each square with a small hole near its
// top left corner that its left, upper or upper-left neighbour covers. Only
// the holes of the two corner squares stay open.
TEST(UnionContourSets, ManyRegionsKeepOnlyTheUncoveredHoles) {
    std::vector<BlobContourSet> regions;
    const auto grid = [&](double x0, int n) {
        for (int row = 0; row < n; ++row)
            for (int col = 0; col < n; ++col) {
                const double x = x0 + 15 * col;
                const double y = 15 * row;
                regions.push_back({rect(x, y, 20, 20), {reversed(rect(x + 1, y + 1, 3, 3))}});
            }
    };
    grid(0, 7);
    grid(1000, 5);
    const auto merged = unionContourSets(regions, 0.75, 4.0);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0].holes.size() + merged[1].holes.size(), 2u);
    EXPECT_NEAR(area(merged), 110 * 110 - 9 + 80 * 80 - 9, 1e-6);
}

// Rows of overlapping bars (or columns, transposed), each bar with a hole at
// its far end that the next bar covers: one region and one hole per row. Long
// rows are swept across and merged in bands first; a few bars go in at once.
struct BarLayoutCase {
    const char* name;
    int rows;
    int barsPerRow;
    bool columns;
};

void PrintTo(const BarLayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class UnionOfBarLayouts : public ::testing::TestWithParam<BarLayoutCase> {};

TEST_P(UnionOfBarLayouts, KeepsOneRegionAndTheLastHolePerRow) {
    const BarLayoutCase& c = GetParam();
    const auto placed = [&](std::vector<QPointF> contour) {
        if (c.columns)
            for (QPointF& p : contour)
                p = QPointF(p.y(), p.x());
        return contour;
    };
    std::vector<BlobContourSet> regions;
    for (int row = 0; row < c.rows; ++row)
        for (int bar = 0; bar < c.barsPerRow; ++bar) {
            const double x = 15 * bar;
            const double y = 20 * row;
            regions.push_back(
                {placed(rect(x, y, 20, 6)), {placed(reversed(rect(x + 16, y + 1, 3, 3)))}});
        }
    const auto merged = unionContourSets(regions, 0.75, 4.0);
    ASSERT_EQ(merged.size(), std::size_t(c.rows));
    // Outers keep the sense they have however the union was swept.
    for (const BlobContourSet& region : merged) {
        EXPECT_EQ(region.holes.size(), 1u);
        EXPECT_GT(signedArea(region.outer), 0);
    }
    const double rowArea = (15.0 * (c.barsPerRow - 1) + 20) * 6 - 9;
    EXPECT_NEAR(area(merged), c.rows * rowArea, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Layouts, UnionOfBarLayouts,
                         ::testing::Values(BarLayoutCase{"long_rows", 4, 20, false},
                                           BarLayoutCase{"long_columns", 4, 20, true},
                                           BarLayoutCase{"few_bars", 2, 5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Regions whose contours do not nest simply are resolved on their own before
// the union; entering them as they are would fill or cut the wrong places.
struct UntidyUnionCase {
    const char* name;
    BlobContourSet region;
    double area; // of the union with a 10 x 10 square far away
};

class UnionOfUntidyRegions : public ::testing::TestWithParam<UntidyUnionCase> {};

TEST_P(UnionOfUntidyRegions, ResolvesEachRegionFirst) {
    const auto merged = unionContourSets({GetParam().region, {rect(300, 0, 10, 10), {}}}, 0.75, 4.0);
    EXPECT_NEAR(area(merged), GetParam().area, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnionOfUntidyRegions,
    ::testing::Values(
        UntidyUnionCase{"self_crossing_outer", {{{0, 0}, {100, 100}, {100, 0}, {0, 100}}, {}}, 5100},
        UntidyUnionCase{
            "hole_poking_out", {rect(0, 0, 100, 100), {reversed(rect(80, 40, 40, 20))}}, 9700},
        UntidyUnionCase{"hole_in_a_hole",
                        {rect(0, 0, 100, 100),
                         {reversed(rect(10, 10, 80, 80)), reversed(rect(30, 30, 20, 20))}},
                        3700},
        UntidyUnionCase{"region_below_the_minimum_area", {rect(0, 0, 1.5, 1.5), {}}, 100}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Overlap -------------------------------------------------------------------------------

struct OverlapCase {
    double offset; // x of the second 10 x 10 square
    bool overlaps; // with a minimum of 4 square pixels
};

class ContoursOverlap : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(ContoursOverlap, NeedsTheMinimumSharedArea) {
    EXPECT_EQ(contoursOverlap(rect(0, 0, 10, 10), rect(GetParam().offset, 0, 10, 10), 4.0),
              GetParam().overlaps);
}

INSTANTIATE_TEST_SUITE_P(Table, ContoursOverlap,
                         ::testing::Values(OverlapCase{10.0, false}, // edge shared only
                                           OverlapCase{9.61, false}, // 3.9 square pixels
                                           OverlapCase{9.6, true},   // 4.0
                                           OverlapCase{0.0, true}, OverlapCase{30.0, false}));

TEST(ContoursOverlapEdges, TooFewPointsNeverOverlap) {
    EXPECT_FALSE(contoursOverlap({{0, 0}, {10, 10}}, rect(0, 0, 10, 10), 0.0));
}

// --- Erasing -------------------------------------------------------------------------------

QPainterPath ringPath(QPointF centre, double inner, double outer) {
    QPainterPath path;
    Contour o = circle(centre, outer, 128);
    Contour i = reversed(circle(centre, inner, 128));
    path.addPolygon(QPolygonF(o.begin(), o.end()));
    path.closeSubpath();
    path.addPolygon(QPolygonF(i.begin(), i.end()));
    path.closeSubpath();
    return path;
}

TEST(EraseContours, EmptyEraserLeavesTheFillAsItWas) {
    const std::vector<Contour> fill{
        rect(0, 0, 100, 100), reversed(rect(10, 10, 10, 10)), {{50, 50}, {60, 60}}};
    const auto regions = eraseContours(fill, QPainterPath(), 1.0);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].outer, fill[0]);
    EXPECT_EQ(regions[0].holes, std::vector<Contour>{fill[1]});
}

TEST(EraseContours, ErasingARingKeepsTheIslandInTheMiddle) {
    const auto regions = eraseContours({rect(0, 0, 100, 100)}, ringPath({50, 50}, 20, 30), 1.0);
    ASSERT_EQ(regions.size(), 2u);
    // The centre comes first, then the square with the ring's outline as its hole.
    EXPECT_TRUE(regions[0].holes.empty());
    EXPECT_NEAR(area(regions[0].outer), pi * 400, 5);
    EXPECT_EQ(regions[1].holes.size(), 1u);
    EXPECT_NEAR(area(regions), 10000 - pi * (900 - 400), 10);
}

TEST(EraseContours, EraserCoveringEverythingLeavesNothing) {
    QPainterPath eraser;
    eraser.addRect(-10, -10, 200, 200);
    EXPECT_TRUE(eraseContours({rect(0, 0, 100, 100)}, eraser, 1.0).empty());
    EXPECT_TRUE(eraseContours({{{0, 0}, {1, 1}}}, eraser, 1.0).empty());
}

TEST(EraseContours, HoleOfTheFillStaysAHole) {
    QPainterPath eraser;
    eraser.addRect(90, -10, 50, 200);
    const auto regions =
        eraseContours({rect(0, 0, 100, 100), reversed(rect(20, 20, 20, 20))}, eraser, 1.0);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_NEAR(area(regions), 9000 - 400, 1e-6);
}

// --- Self-intersection and splitting -----------------------------------------------------------

struct CrossingCase {
    const char* name;
    Contour contour;
    bool selfIntersects;
    bool splits;
};

class ContourCrossing : public ::testing::TestWithParam<CrossingCase> {};

TEST_P(ContourCrossing, DetectsCrossingsAndSplits) {
    EXPECT_EQ(contourSelfIntersects(GetParam().contour), GetParam().selfIntersects);
    EXPECT_EQ(contourSplitsIntoRegions(GetParam().contour), GetParam().splits);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ContourCrossing,
    ::testing::Values(CrossingCase{"square", rect(0, 0, 10, 10), false, false},
                      CrossingCase{"bow_tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true, true},
                      CrossingCase{"triangle", {{0, 0}, {10, 0}, {0, 10}}, false, false},
                      CrossingCase{"two points", {{0, 0}, {10, 0}}, false, false}),
    [](const auto& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(ContourCrossingEdges, VertexOnANonAdjacentEdgeCounts) {
    // Vertex 4 touches edge 1-2 without crossing it.
    EXPECT_TRUE(contourSelfIntersects({{0, 0}, {20, 0}, {20, 20}, {10, 20}, {20, 10}, {0, 20}}));
    // Within 1e-9 of the edge counts as on it.
    EXPECT_TRUE(
        contourSelfIntersects({{0, 0}, {20, 0}, {20, 20}, {10, 20}, {20 - 1e-11, 10}, {0, 20}}));
    EXPECT_FALSE(contourSelfIntersects({{0, 0}, {20, 0}, {20, 20}, {10, 20}, {19.9, 10}, {0, 20}}));
}

TEST(ContourCrossingEdges, LongLoopsFindEveryKindOfMeeting) {
    // 2,000 points on a circle: the grid must not invent or miss anything.
    Contour circle;
    for (int i = 0; i < 2000; ++i) {
        const double a = 2 * M_PI * i / 2000;
        circle.emplace_back(500 + 400 * std::cos(a), 500 + 400 * std::sin(a));
    }
    EXPECT_FALSE(contourSelfIntersects(circle));
    // One vertex pulled across the circle to lie exactly on the far vertex.
    Contour touching = circle;
    touching[10] = circle[1010];
    EXPECT_TRUE(contourSelfIntersects(touching));
    // A crossing through the closing edge (last point back to the first).
    Contour closing = circle;
    closing.back() = {500, 950};
    EXPECT_TRUE(contourSelfIntersects(closing));
    // A spike across the whole loop crosses its far side strictly.
    Contour spike = circle;
    spike[500] = {520, 50};
    EXPECT_TRUE(contourSelfIntersects(spike));
}

// --- Offsets ------------------------------------------------------------------------------------

TEST(OffsetContourSets, ZeroDistanceReturnsTheInput) {
    const std::vector<BlobContourSet> input{{rect(0, 0, 10, 10), {}}, {{{0, 0}, {1, 1}}, {}}};
    EXPECT_EQ(offsetContourSets(input, 0.0), input);
}

TEST(OffsetContourSets, GrowsWithRoundCornersAndSensibleVertexCount) {
    const auto grown = offsetContourSets({{rect(0, 0, 10, 10), {}}}, 2.0);
    ASSERT_EQ(grown.size(), 1u);
    // Within what dropping points closer than 0.25 px takes off the corners.
    EXPECT_NEAR(area(grown), 100 + 4 * 10 * 2 + pi * 4, 0.5);
    // The explicit arc tolerance keeps the corners from being cut into
    // thousands of vertices at this integer scale.
    EXPECT_LT(grown[0].outer.size(), 600u);
}

TEST(OffsetContourSets, ShrinkingKeepsTheLargestPieceOnly) {
    // A dumbbell: two bulbs joined by a 4 px neck.
    const Contour dumbbell{{0, 0},   {40, 0},  {40, 18}, {60, 18}, {60, 5},  {90, 5},
                           {90, 35}, {60, 35}, {60, 22}, {40, 22}, {40, 40}, {0, 40}};
    const auto shrunk = offsetContourSets({{dumbbell, {}}}, -3.0);
    ASSERT_EQ(shrunk.size(), 1u);
    EXPECT_NEAR(area(shrunk), 34 * 34, 3);
}

TEST(OffsetContourSets, RegionWithHoleShrinksAroundTheHole) {
    const auto shrunk = offsetContourSets({{rect(0, 0, 100, 100), {rect(40, 40, 20, 20)}}}, -5.0);
    ASSERT_EQ(shrunk.size(), 1u);
    ASSERT_EQ(shrunk[0].holes.size(), 1u);
    EXPECT_NEAR(area(shrunk[0].outer), 90 * 90, 1);
    EXPECT_NEAR(area(shrunk[0].holes[0]), 30 * 30 - (4 - pi) * 25, 1);
}

TEST(OffsetContourSets, TwoPointOuterDisappears) {
    EXPECT_TRUE(offsetContourSets({{{{0, 0}, {10, 0}}, {}}}, 1.0).empty());
}

// --- Free regions of a rectangle ----------------------------------------------------------------

TEST(RegionsOfRectOutsidePath, EmptyPathLeavesTheRectangle) {
    const auto regions = regionsOfRectOutsidePath(QRectF(0, 0, 50, 30), QPainterPath(), 1.0);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].outer, (Contour{{0, 0}, {50, 0}, {50, 30}, {0, 30}}));
}

TEST(RegionsOfRectOutsidePath, RingGivesTheDiskFirstThenTheRectangleWithItsHole) {
    const auto regions =
        regionsOfRectOutsidePath(QRectF(0, 0, 100, 100), ringPath({50, 50}, 20, 25), 1.0);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_TRUE(regions[0].holes.empty());
    EXPECT_NEAR(area(regions[0].outer), pi * 400, 5);
    EXPECT_EQ(regions[1].holes.size(), 1u);
}

} // namespace

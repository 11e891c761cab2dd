// Mask grids: outline rasterisation, distance fields and boundary loops.
#include "rig/MaskGrid.h"
#include "rig/WarpMesh.h"

#include <gtest/gtest.h>

namespace {

// The cells are pairs of row and column, in that order, and the mask is stored row by row.
std::vector<std::uint8_t> maskOf(int columns, int rows,
                                 const std::vector<std::pair<int, int>>& cells) {
    std::vector<std::uint8_t> mask(std::size_t(columns * rows), 0);
    for (const auto& [i, j] : cells)
        mask[std::size_t(i * columns + j)] = 1;
    return mask;
}

} // namespace

TEST(MaskGrid, BoundaryLoopsOfCellsDiagonalsAndRings) {
    const auto one = traceMaskBoundaries(maskOf(4, 4, {{1, 2}}), 4, 4, 2.0, 10.0, 20.0);
    ASSERT_EQ(one.size(), 1u);
    // Row 1, column 2 with cells of 2 and the origin at (10, 20): x runs from 10 + 2 * 2 = 14 to
    // 16 and y from 20 + 1 * 2 = 22 to 24. The comparison also fixes the starting corner and the
    // direction.
    EXPECT_EQ(one[0], (std::vector<QPointF>{{14, 24}, {14, 22}, {16, 22}, {16, 24}}));

    const auto diagonal = traceMaskBoundaries(maskOf(2, 2, {{0, 0}, {1, 1}}), 2, 2, 1.0, 0, 0);
    // The two cells touch at the corner (1, 1) only; joining them there would give one loop that
    // crosses itself.
    ASSERT_EQ(diagonal.size(), 2u);
    for (const auto& loop : diagonal)
        EXPECT_EQ(loop.size(), 4u) << "each cell closes on its own";

    std::vector<std::pair<int, int>> ring;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (i != 1 || j != 1)
                ring.emplace_back(i, j);
    const auto loops = traceMaskBoundaries(maskOf(3, 3, ring), 3, 3, 1.0, 0, 0);
    ASSERT_EQ(loops.size(), 2u);
    // The order of the two loops is left open, so they are told apart by area. Holes run the other
    // way round, which makes their area negative: 3 * 3 = 9 outside and -1 for the middle cell.
    const double outer = std::max(outlineArea(loops[0]), outlineArea(loops[1]));
    const double hole = std::min(outlineArea(loops[0]), outlineArea(loops[1]));
    EXPECT_DOUBLE_EQ(outer, 9.0);
    EXPECT_DOUBLE_EQ(hole, -1.0);

    EXPECT_TRUE(traceMaskBoundaries(maskOf(3, 3, {}), 3, 3, 1.0, 0, 0).empty());
}

TEST(MaskGrid, DistanceFieldsWithAndWithoutSeeds) {
    // Without a seed there is no distance to measure, and each cell keeps the large filler value.
    const std::vector<float> none = squaredDistanceTransform(maskOf(3, 2, {}), 3, 2);
    for (float v : none)
        EXPECT_EQ(v, 1e12f);
    const std::vector<float> seeded = squaredDistanceTransform(maskOf(5, 1, {{0, 1}}), 5, 1);
    // The distances are squared: column 4 is 3 cells from the seed in column 1, hence 9.
    EXPECT_EQ(seeded, (std::vector<float>{1, 0, 1, 4, 9}));

    MaskGrid full;
    full.columns = 5;
    full.rows = 4;
    full.mask.assign(20, 1);
    // Beyond the edge of the grid counts as outside, so even a full mask has finite distances:
    // border cells get 1, and row 1, column 2 gets min(2, 3, 3, 3) = 2.
    full.computeInsideDistance();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(full.insideDistance[std::size_t(i * 5 + j)],
                      float(std::min({i + 1, 4 - i, j + 1, 5 - j})));
}

TEST(MaskGrid, RasterisationFillsCellsWhoseCentreIsInside) {
    MaskGrid grid;
    grid.columns = 6;
    grid.rows = 6;
    grid.cellSize = 1.0;
    // A square from 1 to 5 with a square hole from 2 to 4 (even-odd).
    rasterizeOutlines({{{1, 1}, {5, 1}, {5, 5}, {1, 5}}, {{2, 2}, {4, 2}, {4, 4}, {2, 4}}}, grid);
    int inside = 0;
    for (std::uint8_t b : grid.mask)
        inside += b;
    EXPECT_EQ(inside, 16 - 4);
    // The centre (2.5, 2.5) lies within both squares, so even-odd leaves it out; (1.5, 1.5) below
    // lies within the outer one alone.
    EXPECT_EQ(grid.mask[std::size_t(2 * 6 + 2)], 0) << "the hole";
    EXPECT_EQ(grid.mask[std::size_t(1 * 6 + 1)], 1);
}

/*
 * Builds a regular grid of triangles over a rectangle, leaving out masked corners and cells.
 * Corners are numbered first, row by row, and the cells then look up those numbers, so triangles
 * refer only to points that exist. The mesh is emptied at the start and stays so without at least
 * one column and row.
 */
#include "rig/SkinMeshes.h"

#include <cmath>

void buildLatticeMesh(double x, double y, double width, double height, int columns, int rows,
                      const std::vector<std::uint8_t>& vertexMask,
                      const std::vector<std::uint8_t>& cellMask, CachedMesh& out) {
    out = CachedMesh();
    if (columns < 1 || rows < 1)
        return;
    const std::size_t vertexCount = std::size_t(columns + 1) * std::size_t(rows + 1);
    const std::size_t cellCount = std::size_t(columns) * std::size_t(rows);
    // A mask of the wrong size, not just an empty one, is ignored as a whole.
    const bool allVertices = vertexMask.size() != vertexCount;
    const bool allCells = cellMask.size() != cellCount;
    std::vector<std::int64_t> index(vertexCount, -1);
    for (int j = 0; j <= rows; ++j) {
        for (int i = 0; i <= columns; ++i) {
            const std::size_t v = std::size_t(j) * std::size_t(columns + 1) + std::size_t(i);
            if (!allVertices && !vertexMask[v])
                continue;
            index[v] = std::int64_t(out.points.size());
            out.points.emplace_back(x + width * i / columns, y + height * j / rows);
        }
    }
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            if (!allCells && !cellMask[std::size_t(j) * std::size_t(columns) + std::size_t(i)])
                continue;
            const std::size_t a = std::size_t(j) * std::size_t(columns + 1) + std::size_t(i);
            const std::size_t b = a + 1;
            const std::size_t c = a + std::size_t(columns + 1);
            const std::size_t d = c + 1;
            // A cell that lost any corner is dropped, even if its own mask byte is set.
            if (index[a] < 0 || index[b] < 0 || index[c] < 0 || index[d] < 0)
                continue;
            // Both triangles share the diagonal a-d. With 2 columns, the first cell of the second
            // row has a = 3, b = 4, c = 6, d = 7, giving 3, 4, 7 and 3, 7, 6 before renumbering.
            for (std::size_t v : {a, b, d, a, d, c})
                out.triangles.push_back(std::uint32_t(index[v]));
        }
    }
    collectMeshEdges(out);
    // The cell's diagonal, its longest edge: 30 x 40 cells give 50.
    out.edgeLength = std::hypot(width / columns, height / rows);
    out.latticeColumns = columns;
    out.latticeRows = rows;
    out.pictureX = x;
    out.pictureY = y;
    out.pictureWidth = width;
    out.pictureHeight = height;
    out.isLattice = true;
}

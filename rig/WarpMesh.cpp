/*
 * Turns a picture's alpha bytes or a clip's outline loops into the input of the warp
 * triangulation: tidy loops, a point spacing and a mask grid with inside distances. The alpha path
 * grows the shape by thresholding a distance transform, the outline path by inflating the loops
 * with Clipper. Both raise the spacing for large areas, and both set the picture rectangle last,
 * because triangulateWarpMesh replaces the mesh it is given. Tracing alpha outlines alone shares
 * the coverage and tidying steps but adds no margin.
 */
#include "rig/WarpMesh.h"

#include "geometry/ClipperUtil.h"
#include "rig/MaskGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// Clipper's integer grid: 128 units per pixel or clip unit.
constexpr double OutlineScale = 128.0;
// In square pixels or clip units: a 2 x 2 speck is just large enough to stay.
constexpr double MinLoopArea = 4.0;
constexpr double Margin = 5.0;

// The negated comparison also sends NaN to 4. A request of 2 becomes 4 and one of 100 becomes 64.
double clampSpacing(double requested) {
    if (!(requested >= 4.0))
        return 4.0;
    return std::min(requested, 64.0);
}

// Areas are signed, so a hole turning against its outer loop is subtracted: 100 and -20 give 80.
double totalArea(const std::vector<WarpOutline>& loops) {
    double sum = 0.0;
    for (const WarpOutline& loop : loops)
        sum += outlineArea(loop);
    return sum;
}

// Compares the absolute area so that holes, whose area is negative, are kept as well.
std::vector<WarpOutline> keptLoops(const std::vector<WarpOutline>& loops) {
    std::vector<WarpOutline> kept;
    for (const WarpOutline& loop : loops) {
        if (loop.size() >= 3 && std::abs(outlineArea(loop)) >= MinLoopArea)
            kept.push_back(loop);
    }
    return kept;
}

// Covered cells of factor x factor pixels; empty when no pixel is covered.
std::vector<std::uint8_t> coverage(const std::vector<std::uint8_t>& alpha, int width, int height,
                                   int factor, int columns, int rows) {
    std::vector<std::uint8_t> cells(std::size_t(columns) * std::size_t(rows), 0);
    bool any = false;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* line = alpha.data() + std::size_t(y) * std::size_t(width);
        // The callers round columns and rows up, so a partial last cell has its place: width 10
        // with factor 4 gives 3 columns, and pixel 9 falls in cell 2.
        const std::size_t row = std::size_t(y / factor) * std::size_t(columns);
        for (int x = 0; x < width; ++x) {
            if (line[x]) {
                cells[row + std::size_t(x / factor)] = 1;
                any = true;
            }
        }
    }
    if (!any)
        cells.clear();
    return cells;
}

// Picks the whole factor that brings the cell count to about the budget. 4000 x 3000 pixels with a
// budget of 4 million give the root of 3, rounded up to 2, hence 2000 x 1500 cells.
int downsampling(int width, int height, double cellBudget) {
    return std::max(1, int(std::ceil(std::sqrt(double(width) * double(height) / cellBudget))));
}

bool alphaUsable(const std::vector<std::uint8_t>& alpha, int width, int height) {
    return width >= 2 && height >= 2 && alpha.size() >= std::size_t(width) * std::size_t(height);
}

} // namespace

double outlineArea(const WarpOutline& loop) {
    const std::size_t n = loop.size();
    if (n < 3)
        return 0.0;
    double sum = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        const QPointF& prev = loop[(k + n - 1) % n];
        // The square (0,0), (10,0), (10,10), (0,10) sums to 200 and so has area 100; listed in
        // reverse it gives -100.
        sum += (prev.y() + loop[k].y()) * (prev.x() - loop[k].x());
    }
    return sum / 2.0;
}

// An area of 1,000,000 gives about 14.3, so a requested spacing of 8 would be raised to that.
double warpMeshMinSpacing(double area) {
    return std::sqrt(std::abs(area) / (4000.0 * std::sqrt(1.5)));
}

std::uint32_t addWarpVertex(WarpVertexMap& map, std::vector<QPointF>& vertices, double x,
                            double y) {
    // Rounds to quarter units, so x = 10.0 and x = 10.1 both become 40. Going through a signed
    // integer keeps negative coordinates distinct, and the clamp keeps the conversion in range.
    const auto quarter = [](double v) {
        return std::uint32_t(
            std::int32_t(std::clamp(std::round(4.0 * v), -2147483648.0, 2147483647.0)));
    };
    const std::uint64_t key = (std::uint64_t(quarter(x)) << 32) | quarter(y);
    // The first point in a cell fixes the vertex position; later ones just get its index.
    const auto [it, added] = map.try_emplace(key, std::uint32_t(vertices.size()));
    if (added)
        vertices.emplace_back(x, y);
    return it->second;
}

std::vector<WarpOutline> tidyOutlines(const std::vector<WarpOutline>& loops, double tolerance) {
    // When the union or the simplification yields nothing, the loops from the step before are used
    // instead.
    std::vector<WarpOutline> united = ClipperUtil::unionOutlines(loops, OutlineScale);
    if (united.empty())
        united = loops;
    std::vector<WarpOutline> kept = keptLoops(united);
    if (kept.empty())
        return {};
    std::vector<WarpOutline> simple = ClipperUtil::simplifyOutlines(kept, tolerance, OutlineScale);
    if (simple.empty())
        simple = kept;
    // Filtered again because simplifying can shrink a loop below the minimum area or to fewer than
    // three points.
    return keptLoops(simple);
}

bool buildWarpMeshFromAlpha(const std::vector<std::uint8_t>& alpha, int width, int height,
                            double requestedSpacing, CachedMesh& mesh) {
    mesh = CachedMesh();
    if (!alphaUsable(alpha, width, height))
        return false;
    const double s0 = clampSpacing(requestedSpacing);
    const int factor = downsampling(width, height, 4.0e6);
    MaskGrid grid;
    grid.columns = (width + factor - 1) / factor;
    grid.rows = (height + factor - 1) / factor;
    grid.cellSize = factor;
    const std::vector<std::uint8_t> covered =
        coverage(alpha, width, height, factor, grid.columns, grid.rows);
    if (covered.empty())
        return false;
    const std::vector<float> distance = squaredDistanceTransform(covered, grid.columns, grid.rows);
    // Distances are squared and counted in cells, so the margin is converted the same way. With
    // factor 2 the reach is 2.5 squared, 6.25: a cell 2 away (4) joins the mask, one 3 away (9)
    // doesn't. The grid ends at the picture's edge, and so does the growth.
    const float reach = float(Margin / factor) * float(Margin / factor);
    grid.mask.resize(distance.size());
    for (std::size_t i = 0; i < distance.size(); ++i)
        grid.mask[i] = distance[i] <= reach ? 1 : 0;
    grid.computeInsideDistance();
    const std::vector<WarpOutline> loops = tidyOutlines(
        traceMaskBoundaries(grid.mask, grid.columns, grid.rows, factor, 0.0, 0.0), 2.0);
    if (loops.empty())
        return false;
    const double spacing = std::max(warpMeshMinSpacing(totalArea(loops)), s0);
    if (!triangulateWarpMesh(loops, spacing, grid, mesh))
        return false;
    mesh.pictureX = 0.0;
    mesh.pictureY = 0.0;
    mesh.pictureWidth = width;
    mesh.pictureHeight = height;
    return true;
}

bool traceAlphaOutlines(const std::vector<std::uint8_t>& alpha, int width, int height,
                        std::vector<WarpOutline>& loops) {
    loops.clear();
    if (!alphaUsable(alpha, width, height))
        return false;
    const int factor = downsampling(width, height, 1.0e6);
    const int columns = (width + factor - 1) / factor;
    const int rows = (height + factor - 1) / factor;
    const std::vector<std::uint8_t> covered = coverage(alpha, width, height, factor, columns, rows);
    if (covered.empty())
        return false;
    // The tolerance grows with the factor, staying at two cells, so the stair steps of a coarser
    // grid are still smoothed.
    loops =
        tidyOutlines(traceMaskBoundaries(covered, columns, rows, factor, 0.0, 0.0), 2.0 * factor);
    // The largest loop by absolute area is taken as an outer one. If it turns the negative way,
    // every loop is reversed, which leaves holes opposite to their outer loops.
    const auto largest =
        std::max_element(loops.begin(), loops.end(), [](const auto& a, const auto& b) {
            return std::abs(outlineArea(a)) < std::abs(outlineArea(b));
        });
    if (largest != loops.end() && outlineArea(*largest) < 0.0) {
        for (WarpOutline& loop : loops)
            std::reverse(loop.begin(), loop.end());
    }
    return !loops.empty();
}

bool buildWarpMeshFromOutlines(const std::vector<WarpOutline>& input, double requestedSpacing,
                               double pictureX, double pictureY, double pictureWidth,
                               double pictureHeight, CachedMesh& mesh) {
    mesh = CachedMesh();
    const double s0 = clampSpacing(requestedSpacing);
    const std::vector<WarpOutline> kept = keptLoops(input);
    if (kept.empty())
        return false;
    std::vector<WarpOutline> united = ClipperUtil::unionOutlines(kept, OutlineScale);
    if (united.empty())
        united = kept;
    // Clipper's own default arc tolerance for this growth, in grid units.
    const double arcTolerance = std::log10(2.0 + Margin * OutlineScale) * 0.25 / OutlineScale;
    std::vector<WarpOutline> grown =
        ClipperUtil::inflateOutlines(united, Margin, OutlineScale, arcTolerance);
    if (grown.empty())
        grown = united;
    const std::vector<WarpOutline> loops = tidyOutlines(grown, 2.0);
    if (loops.empty())
        return false;
    // tidyOutlines returns only loops of three or more points, so the first point exists.
    double minX = loops[0][0].x(), maxX = minX, minY = loops[0][0].y(), maxY = minY;
    for (const WarpOutline& loop : loops) {
        for (const QPointF& p : loop) {
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
    }
    const double width = maxX - minX, height = maxY - minY;
    MaskGrid grid;
    // Aims at 1500 cells along the longer side: 600 units give 0.4, while 300 would give 0.2 and
    // is held at 0.25.
    grid.cellSize = std::clamp(std::max(width, height) / 1500.0, 0.25, 1.0);
    grid.originX = minX - grid.cellSize;
    grid.originY = minY - grid.cellSize;
    // The origin lies one cell before the shape, and the 3 extra cells leave room for an empty
    // border on the far side too.
    grid.columns = std::max(2, int(std::ceil(width / grid.cellSize)) + 3);
    grid.rows = std::max(2, int(std::ceil(height / grid.cellSize)) + 3);
    rasterizeOutlines(loops, grid);
    grid.computeInsideDistance();
    const double spacing = std::max(warpMeshMinSpacing(totalArea(loops)), s0);
    if (!triangulateWarpMesh(loops, spacing, grid, mesh))
        return false;
    mesh.pictureX = pictureX;
    mesh.pictureY = pictureY;
    // At least 1, so that normalising by the picture size can't divide by zero.
    mesh.pictureWidth = std::max(1.0, pictureWidth);
    mesh.pictureHeight = std::max(1.0, pictureHeight);
    mesh.isLattice = false;
    return !mesh.triangles.empty();
}

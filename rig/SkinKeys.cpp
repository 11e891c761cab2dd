/*
 * Keeps the rigidity paint of a picture and computes the hashes by which solver states and bent
 * points are recognised again. The pose hash covers what moves from frame to frame, the bind hash
 * covers the rest placement, and meshShapeHash folds the bind and rigidity hashes together with a
 * sample of the mesh. A grid counts as painted only at its full size with a non-zero byte in it,
 * and both the weights and the grid hash go by that test.
 */
#include "rig/SkinKeys.h"

#include "model/HashCombine.h"
#include "rig/CachedMesh.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {

constexpr std::size_t GridBytes = std::size_t(RigidityGridSide) * RigidityGridSide;
constexpr std::uint64_t Golden = 0x9e3779b97f4a7c15ULL;

bool anyPaint(const std::vector<std::uint8_t>& grid) {
    return std::any_of(grid.begin(), grid.end(), [](std::uint8_t b) { return b != 0; });
}

// Clamps to the border cells: 0.5 gives 24, -0.01 gives 0, and 1.0 would give 48 but becomes 47.
int cellOf(double v) {
    return std::clamp(int(std::floor(v * RigidityGridSide)), 0, RigidityGridSide - 1);
}

// Folds a flag in the way the bind hash has always folded it.
void addFlag(std::uint64_t& h, bool flag) {
    h ^= ((h << 6) | std::uint64_t(flag ? 1 : 0)) + Golden + (h >> 2);
}

} // namespace

// Lists each undirected edge once, as two successive entries with the lower index first. Triangles
// (0, 1, 2) and (2, 1, 3) share edge 1-2 and give 0 1, 1 2, 0 2, 1 3, 2 3.
void collectMeshEdges(CachedMesh& mesh) {
    mesh.edges.clear();
    std::unordered_set<std::uint64_t> seen;
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = mesh.triangles[t + std::size_t(k)];
            const std::uint32_t b = mesh.triangles[t + std::size_t((k + 1) % 3)];
            const std::uint32_t lo = std::min(a, b), hi = std::max(a, b);
            if (seen.insert((std::uint64_t(lo) << 32) | hi).second) {
                mesh.edges.push_back(lo);
                mesh.edges.push_back(hi);
            }
        }
    }
}

bool rigidityGridHasPaint(const std::vector<std::uint8_t>& grid) {
    return grid.size() == GridBytes && anyPaint(grid);
}

void paintRigidity(std::vector<std::uint8_t>& grid, double x, double y, double rx, double ry,
                   std::uint8_t value) {
    // A grid of another size is replaced by a blank one, so its old content is lost.
    if (grid.size() != GridBytes)
        grid.assign(GridBytes, 0);
    // Half a cell is the least radius, which also keeps the divisions below away from zero.
    rx = std::max(1.0 / 96.0, rx);
    ry = std::max(1.0 / 96.0, ry);
    for (int i = cellOf(y - ry); i <= cellOf(y + ry); ++i) {
        for (int j = cellOf(x - rx); j <= cellOf(x + rx); ++j) {
            const double cx = (j + 0.5) / RigidityGridSide, cy = (i + 0.5) / RigidityGridSide;
            const double u = (cx - x) / rx, v = (cy - y) / ry;
            // A cell is painted when its centre lies in the ellipse; touching the ellipse is not
            // enough.
            if (u * u + v * v <= 1.0)
                grid[std::size_t(i) * RigidityGridSide + std::size_t(j)] = value;
        }
    }
    // Only erasing can remove the last paint, so the scan is left out when painting.
    if (value == 0 && !anyPaint(grid))
        grid.clear();
}

double rigidityWeightAt(const std::vector<std::uint8_t>& grid, const QPointF& p) {
    // Written as negated range tests so that a NaN coordinate also ends up with weight 1.
    if (!rigidityGridHasPaint(grid) || !(p.x() >= 0.0 && p.x() <= 1.0) ||
        !(p.y() >= 0.0 && p.y() <= 1.0))
        return 1.0;
    // A coordinate of exactly 1 would give column 48, hence the cap at 47.
    const int column = std::min(RigidityGridSide - 1, int(p.x() * RigidityGridSide));
    const int row = std::min(RigidityGridSide - 1, int(p.y() * RigidityGridSide));
    return grid[std::size_t(row) * RigidityGridSide + std::size_t(column)] ? 36.0 : 1.0;
}

std::uint64_t hashGrid48(const std::vector<std::uint8_t>& grid) {
    std::uint64_t h = HashCombine::kSeed;
    // Empty, wrongly sized and all-zero grids share one hash, as they all mean no paint.
    if (!rigidityGridHasPaint(grid))
        return h;
    for (std::size_t i = 0; i < GridBytes; i += 8) {
        std::uint64_t word = 0;
        // Eight cells enter as one word, built by shifts so that the hash does not depend on the
        // machine's byte order.
        for (std::size_t k = 0; k < 8; ++k)
            word |= std::uint64_t(grid[i + k]) << (8 * k);
        h ^= word;
        h *= 0x100000001b3ULL;
    }
    return h;
}

// The grid step is about 0.00024, so 10.00001 and 10 enter the hash as the same value.
void addRestFramePoseHash(std::uint64_t& h, const QPointF& p) {
    // Adding 0 turns a rounded -0 into +0, whose bits match.
    HashCombine::add(h, std::round(p.x() * 4096.0) / 4096.0 + 0.0);
    HashCombine::add(h, std::round(p.y() * 4096.0) / 4096.0 + 0.0);
}

std::uint64_t skinPoseHash(const std::vector<SkinBone>& bones) {
    std::uint64_t h = HashCombine::kSeed;
    for (const SkinBone& bone : bones) {
        // The control points are included so that a bend with both ends at rest still changes the
        // hash.
        for (const QPointF& p : {bone.posedStart, bone.posedEnd, bone.control1, bone.control2}) {
            HashCombine::add(h, p.x());
            HashCombine::add(h, p.y());
        }
    }
    return h;
}

std::uint64_t skinBindHash(const std::vector<SkinBone>& bones, bool flipH, bool flipV) {
    std::uint64_t h = std::uint64_t(bones.size()) + 0xbc94a9c283729db5ULL;
    // Same result as folding both flips into h ^ kSeed with addFlag: the seed is taken out again
    // for each step and put back after the loop.
    for (const bool flag : {flipH, flipV}) {
        const std::uint64_t t = h ^ HashCombine::kSeed;
        h ^= ((t << 6) | std::uint64_t(flag ? 1 : 0)) + Golden + (t >> 2);
    }
    h ^= HashCombine::kSeed;
    for (const SkinBone& bone : bones) {
        HashCombine::add(h, bone.segmentId);
        for (double v : {bone.restStart.x(), bone.restStart.y(), bone.restEnd.x(), bone.restEnd.y(),
                         bone.radius})
            HashCombine::add(h, v);
        addFlag(h, bone.flexiSolver);
        addFlag(h, bone.curvedChain);
    }
    return h;
}

std::uint64_t meshShapeHash(const CachedMesh& mesh, std::uint64_t bindHash,
                            std::uint64_t rigidityHash, std::uint64_t jobKey) {
    std::uint64_t h = HashCombine::kSeed;
    HashCombine::add(h, jobKey);
    HashCombine::add(h, bindHash);
    HashCombine::add(h, rigidityHash);
    HashCombine::add(h, std::uint64_t(mesh.points.size()));
    HashCombine::add(h, std::uint64_t(mesh.edges.size()));
    for (double v :
         {mesh.edgeLength, mesh.pictureX, mesh.pictureY, mesh.pictureWidth, mesh.pictureHeight})
        HashCombine::add(h, v);
    // The stride keeps the sample small whatever the mesh size: 1000 points give a stride of 41
    // and 25 sampled points, and fewer than 48 points are all read.
    const std::size_t k = std::max<std::size_t>(1, mesh.points.size() / 24);
    for (std::size_t i = 0; i < mesh.points.size(); i += k) {
        HashCombine::add(h, mesh.points[i].x());
        HashCombine::add(h, mesh.points[i].y());
    }
    // The same with a divisor of 32 over edge entries, so the edges must be collected before this
    // hash is taken.
    const std::size_t m = std::max<std::size_t>(1, mesh.edges.size() / 32);
    for (std::size_t i = 0; i < mesh.edges.size(); i += m)
        HashCombine::add(h, std::uint64_t(mesh.edges[i]));
    return h;
}

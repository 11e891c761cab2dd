#include "rig/SkinMeshes.h"

#include "model/HashCombine.h"

#include <QThreadPool>

#include <algorithm>
#include <array>
#include <cmath>

QPointF skinPictureToLocal(const SkinPicture& picture, const QPointF& fraction) {
    if (picture.centred)
        return QPointF((fraction.x() - 0.5) * picture.size, (fraction.y() - 0.5) * picture.size);
    return QPointF(fraction.x() * picture.width, fraction.y() * picture.height);
}

std::uint64_t skinBonesHash(const std::vector<SkinBonePose>& bones) {
    std::uint64_t h = HashCombine::kSeed;
    for (const SkinBonePose& bone : bones) {
        HashCombine::add(h, bone.segmentId);
        for (const QPointF& p : {bone.start, bone.end, bone.control1, bone.control2}) {
            HashCombine::add(h, p.x());
            HashCombine::add(h, p.y());
        }
        HashCombine::add(h, bone.skip);
    }
    return h;
}

std::uint64_t skinPoseHash(const std::vector<SkinBonePose>& bones, bool curvedChain,
                           bool flexiSolver) {
    std::uint64_t h = skinBonesHash(bones);
    HashCombine::add(h, curvedChain);
    HashCombine::add(h, flexiSolver);
    return h;
}

std::uint64_t hashGrid48(const std::vector<std::uint8_t>& grid) {
    if (grid.size() != 48 * 48 || std::all_of(grid.begin(), grid.end(), [](auto b) { return !b; }))
        return 0;
    std::uint64_t h = HashCombine::kSeed;
    for (std::size_t i = 0; i < grid.size(); i += 8) {
        std::uint64_t word = 0;
        for (std::size_t k = 0; k < 8; ++k)
            word |= std::uint64_t(grid[i + k]) << (8 * k);
        HashCombine::add(h, word);
    }
    return h;
}

namespace {

// A cell grid of the plane, each cell a block x block square of bytes.
struct CellGrid {
    int columns = 0;
    int rows = 0;
    int block = 1;
    std::vector<std::uint8_t> filled;

    bool at(int column, int row) const {
        return column >= 0 && row >= 0 && column < columns && row < rows &&
               filled[std::size_t(row) * std::size_t(columns) + std::size_t(column)];
    }
};

CellGrid cellGrid(const std::vector<std::uint8_t>& plane, int width, int height) {
    CellGrid grid;
    const double cells = double(width) * double(height);
    grid.block = std::max(1, int(std::ceil(std::sqrt(cells / 1.0e6))));
    grid.columns = (width + grid.block - 1) / grid.block;
    grid.rows = (height + grid.block - 1) / grid.block;
    grid.filled.assign(std::size_t(grid.columns) * std::size_t(grid.rows), 0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = plane.data() + std::size_t(y) * std::size_t(width);
        const std::size_t cellRow = std::size_t(y / grid.block) * std::size_t(grid.columns);
        for (int x = 0; x < width; ++x) {
            if (row[x])
                grid.filled[cellRow + std::size_t(x / grid.block)] = 1;
        }
    }
    return grid;
}

// Drops the points where a contour goes straight on.
std::vector<QPointF> cornersOnly(const std::vector<QPointF>& loop) {
    std::vector<QPointF> corners;
    const std::size_t n = loop.size();
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF& before = loop[(i + n - 1) % n];
        const QPointF& here = loop[i];
        const QPointF& after = loop[(i + 1) % n];
        const QPointF a = here - before;
        const QPointF b = after - here;
        if (a.x() * b.y() - a.y() * b.x() != 0.0)
            corners.push_back(here);
    }
    return corners;
}

} // namespace

bool traceAlphaContours(const std::vector<std::uint8_t>& plane, int width, int height,
                        std::vector<std::vector<QPointF>>& contours) {
    contours.clear();
    if (width < 2 || height < 2 || plane.size() < std::size_t(width) * std::size_t(height))
        return false;
    const CellGrid grid = cellGrid(plane, width, height);
    // Directed boundary edges between corner points, a filled cell on their
    // left (x right, y down): at most two leave any corner.
    const int stride = grid.columns + 1;
    const auto corner = [stride](int x, int y) { return y * stride + x; };
    std::vector<std::array<int, 2>> out(std::size_t(stride) * std::size_t(grid.rows + 1),
                                        std::array<int, 2>{-1, -1});
    const auto addEdge = [&out](int from, int to) {
        auto& leaving = out[std::size_t(from)];
        (leaving[0] < 0 ? leaving[0] : leaving[1]) = to;
    };
    bool any = false;
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            if (!grid.at(column, row))
                continue;
            any = true;
            if (!grid.at(column, row - 1))
                addEdge(corner(column + 1, row), corner(column, row));
            if (!grid.at(column - 1, row))
                addEdge(corner(column, row), corner(column, row + 1));
            if (!grid.at(column, row + 1))
                addEdge(corner(column, row + 1), corner(column + 1, row + 1));
            if (!grid.at(column + 1, row))
                addEdge(corner(column + 1, row + 1), corner(column + 1, row));
        }
    }
    if (!any)
        return false;
    const double block = grid.block;
    const auto point = [&](int id) {
        return QPointF(std::min(double(width), (id % stride) * block),
                       std::min(double(height), (id / stride) * block));
    };
    for (std::size_t start = 0; start < out.size(); ++start) {
        while (out[start][0] >= 0) {
            std::vector<QPointF> loop;
            int at = int(start);
            do {
                loop.push_back(point(at));
                auto& leaving = out[std::size_t(at)];
                const int next = leaving[0];
                leaving[0] = leaving[1];
                leaving[1] = -1;
                at = next;
            } while (at != int(start) && at >= 0);
            std::vector<QPointF> corners = cornersOnly(loop);
            if (corners.size() >= 3)
                contours.push_back(std::move(corners));
        }
    }
    return !contours.empty();
}

bool buildSkinMesh(const std::vector<std::uint8_t>& alpha, int width, int height, double edge,
                   SkinMesh& out) {
    std::vector<std::vector<QPointF>> contours;
    if (!traceAlphaContours(alpha, width, height, contours)) {
        out = SkinMesh();
        return false;
    }
    return buildWarpMesh(contours, edge, 0.0, 0.0, width, height, out);
}

void buildGridMesh(double x, double y, double width, double height, int columns, int rows,
                   const std::vector<std::uint8_t>& vertexMask,
                   const std::vector<std::uint8_t>& cellMask, SkinMesh& out) {
    out = SkinMesh();
    if (columns < 1 || rows < 1)
        return;
    const std::size_t vertexCount = std::size_t(columns + 1) * std::size_t(rows + 1);
    const std::size_t cellCount = std::size_t(columns) * std::size_t(rows);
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
            if (index[a] < 0 || index[b] < 0 || index[c] < 0 || index[d] < 0)
                continue;
            for (std::size_t v : {a, b, d, a, d, c})
                out.triangles.push_back(std::uint32_t(index[v]));
        }
    }
    out.bounds = QRectF(x, y, width, height);
    out.maxEdge = std::hypot(width / columns, height / rows);
}

void runSkinDeformJobs(std::vector<SkinDeformJob>& jobs) {
    // The bones' solver joins here; until then every mesh stays at rest.
    const auto solve = [](SkinDeformJob& job) {
        job.result = job.restMesh ? job.restMesh->points : std::vector<QPointF>();
    };
    if (jobs.size() == 1) {
        solve(jobs.front());
        return;
    }
    static QThreadPool pool;
    for (SkinDeformJob& job : jobs)
        pool.start([&job, &solve] { solve(job); });
    pool.waitForDone();
}

namespace {

struct ClipDeformEntry {
    std::uint64_t key = 0;
    std::uint64_t boneHash = 0;
    std::uint64_t rigidityHash = 0;
    bool curvedChain = false;
    bool flexiSolver = false;
    std::uint64_t topology = 0;
    std::vector<QPointF> result;
    std::uint64_t lastUse = 0;
};

std::vector<ClipDeformEntry>& clipDeformCache() {
    static std::vector<ClipDeformEntry> cache;
    return cache;
}

std::uint64_t nextClipDeformUse() {
    static std::uint64_t counter = 0;
    return ++counter;
}

ClipDeformEntry* findClipDeform(std::uint64_t key, std::uint64_t boneHash,
                                std::uint64_t rigidityHash, bool curvedChain, bool flexiSolver,
                                std::uint64_t topology) {
    for (ClipDeformEntry& entry : clipDeformCache()) {
        if (entry.key == key && entry.boneHash == boneHash &&
            entry.rigidityHash == rigidityHash && entry.curvedChain == curvedChain &&
            entry.flexiSolver == flexiSolver && entry.topology == topology)
            return &entry;
    }
    return nullptr;
}

} // namespace

bool isClipDeformCached(std::uint64_t key, std::uint64_t boneHash, std::uint64_t rigidityHash,
                        bool curvedChain, bool flexiSolver, const SkinMesh& restMesh,
                        std::uint64_t topology) {
    ClipDeformEntry* entry =
        findClipDeform(key, boneHash, rigidityHash, curvedChain, flexiSolver, topology);
    if (!entry || entry->result.size() != restMesh.points.size())
        return false;
    entry->lastUse = nextClipDeformUse();
    return true;
}

void storeClipDeform(std::uint64_t key, std::uint64_t boneHash, std::uint64_t rigidityHash,
                     bool curvedChain, bool flexiSolver, const SkinMesh& restMesh,
                     std::uint64_t topology, std::vector<QPointF> result) {
    if (result.size() != restMesh.points.size())
        return;
    std::vector<ClipDeformEntry>& cache = clipDeformCache();
    ClipDeformEntry* entry =
        findClipDeform(key, boneHash, rigidityHash, curvedChain, flexiSolver, topology);
    if (!entry) {
        if (cache.size() < 32) {
            entry = &cache.emplace_back();
        } else {
            entry = &*std::min_element(cache.begin(), cache.end(), [](const auto& a, const auto& b) {
                return a.lastUse < b.lastUse;
            });
        }
        *entry = ClipDeformEntry{key, boneHash, rigidityHash, curvedChain, flexiSolver, topology,
                                 {}, 0};
    }
    entry->result = std::move(result);
    entry->lastUse = nextClipDeformUse();
}

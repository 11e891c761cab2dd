/*
 * Maps single picture points to where the bent skin carries them, and bends whole lattices laid
 * over a picture. mapPointThroughSkin mirrors the point, then goes one of two ways: with a usable
 * mesh it finds the rest triangle around the point and applies that triangle's weights to the bent
 * corners, otherwise it does the same in a lattice built around the bones. The bent points of both
 * ways stay in static caches keyed by pose, bind and rigidity hashes, so a run of points under one
 * pose is solved once. The caches have no lock, so mapping calls must not overlap between threads.
 */
#include "rig/SkinMeshMapping.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// Beyond this distance from the mesh a point stops following the nearest
// triangle's affine map, which would fling far points across the scene.
constexpr double AffineReach = 64.0;
// Limits the grid to 96 by 96 bins; a larger mesh gets larger bins instead of more.
constexpr int MaxBinSide = 96;

double dot(const QPointF& a, const QPointF& b) {
    return a.x() * b.x() + a.y() * b.y();
}

// What barycentric weights in a triangle need of its corners alone, worked
// out once: a mapped point then pays two dot products per triangle tried.
struct RestTriangle {
    // Corner a and the edges from it to b and c.
    QPointF a, e1, e2;
    // Dot products of the edges, and their determinant d, which equals the square of twice the
    // triangle's area.
    double e11 = 0.0, e22 = 0.0, e12 = 0.0, d = 0.0;
    // Stays at zeros, with usable false, when the mesh names a corner that does not exist.
    std::array<std::uint32_t, 3> corners{};
    // False for a degenerate triangle or one with a bad corner index.
    bool usable = false;

    RestTriangle() = default;
    // The members are initialised in the order they are declared, so the products can use e1 and
    // e2. The limit on d rejects triangles with an area below about 5e-7.
    RestTriangle(const QPointF& a, const QPointF& b, const QPointF& c)
        : a(a)
        , e1(b - a)
        , e2(c - a)
        , e11(dot(e1, e1))
        , e22(dot(e2, e2))
        , e12(dot(e1, e2))
        , d(e22 * e11 - e12 * e12)
        , usable(std::abs(d) >= 1e-12) {}

    // Needs a usable triangle, as it divides by d. With a (0, 0), b (4, 0), c (0, 2) and p (1, 1),
    // e11 is 16, e22 is 4, e12 is 0 and d is 64, which gives w[1] = 4 * 4 / 64 = 0.25, w[2] = 2 *
    // 16 / 64 = 0.5 and w[0] = 0.25. Outside the triangle at least one weight is negative.
    void weights(const QPointF& p, std::array<double, 3>& w) const {
        const QPointF v = p - a;
        w[1] = (dot(v, e1) * e22 - dot(v, e2) * e12) / d;
        w[2] = (dot(v, e2) * e11 - dot(v, e1) * e12) / d;
        w[0] = 1.0 - w[1] - w[2];
    }
};

// Barycentric weights of p in (a, b, c); false for a degenerate triangle.
bool barycentricInTriangle(const QPointF& p, const QPointF& a, const QPointF& b, const QPointF& c,
                           std::array<double, 3>& w) {
    const RestTriangle triangle(a, b, c);
    if (!triangle.usable)
        return false;
    // True says only that the weights exist; whether p lies inside is for the caller to test by
    // their signs.
    triangle.weights(p, w);
    return true;
}

// One mesh's bent points and its rest triangles sorted into a grid of bins.
struct SkinPointMapSlot {
    // Null marks a free slot. The pointer is compared together with the serial, so another mesh at
    // the same address is told apart if its serial differs.
    const CachedMesh* mesh = nullptr;
    std::uint64_t meshSerial = 0;
    // The hashes of the pose that positions was solved for, which can lag behind the current bones
    // during coarse drawing.
    std::uint64_t poseBindHash = 0;
    std::uint64_t rigidityHash = 0;
    std::uint64_t key = 0;
    int columns = 1;
    int rows = 1;
    double originX = 0.0;
    double originY = 0.0;
    double cellWidth = 1.0;
    double cellHeight = 1.0;
    // Prefix sums, columns * rows + 1 of them, into the triangle numbers.
    std::vector<std::uint32_t> binOffsets;
    // A triangle's number is stored in each cell of the rectangle its corners span, so it can
    // occur many times.
    std::vector<std::uint32_t> binEntries;
    // The mesh's rest triangles, in its order.
    std::vector<RestTriangle> triangles;
    // The bent place of each mesh point, under the same index.
    std::vector<QPointF> positions;
    // A caller's token for one pose; 0 means none was given.
    std::uint64_t owner = 0;
    // The triangle that held the previous point, or -1.
    std::int64_t lastHit = -1;
    std::uint64_t useStamp = 0;

    // Tells only that the slot belongs to this mesh and key. Whether its bent points suit the pose
    // is decided afterwards by the hashes.
    bool fits(const CachedMesh& m, std::uint64_t requestKey) const {
        return key == requestKey && mesh == &m && meshSerial == m.serial &&
               positions.size() == m.points.size() && !binOffsets.empty();
    }
    // Points outside the grid land in its border cells, so the result can be used as an index
    // unchecked.
    std::pair<int, int> cellOf(const QPointF& p) const {
        return {std::clamp(int((p.x() - originX) / std::max(1e-6, cellWidth)), 0, columns - 1),
                std::clamp(int((p.y() - originY) / std::max(1e-6, cellHeight)), 0, rows - 1)};
    }
};

struct SkinPointMapCache {
    // Eight meshes can keep their bins and bent points at once; a ninth takes the slot used
    // longest ago.
    std::array<SkinPointMapSlot, 8> entries;
    std::uint64_t useCounter = 0;
};

SkinPointMapCache& pointMapCache() {
    static SkinPointMapCache cache;
    return cache;
}

// The lattice bent when a skinned clip has no mesh of its own, with the key
// of what bent it.
struct SkinLatticeWarp {
    bool set = false;
    std::size_t boneCount = 0;
    std::uint64_t poseBindHash = 0;
    std::uint64_t rigidityHash = 0;
    bool coarse = false;
    double centredSize = 0.0;
    double x = 0.0;
    double y = 0.0;
    double width = 1.0;
    double height = 1.0;
    int columns = 1;
    int rows = 1;
    std::vector<QPointF> positions;
};

// There is one lattice for all callers, so a call with other bones replaces it.
SkinLatticeWarp& latticeWarp() {
    static SkinLatticeWarp warp;
    return warp;
}

// Counts each time bent points are filled in, including those copied from SkinResultCache.
std::uint64_t& solveCount() {
    static std::uint64_t count = 0;
    return count;
}

// Here flipV mirrors x and flipH mirrors y. In a picture 100 wide measured from its corner, x = 30
// becomes 70; in a centred one, or without a space, it becomes -30.
QPointF mirrored(const QPointF& point, const SkinPictureSpace* space, bool flipH, bool flipV) {
    const bool middle = space && !space->centred;
    const double x = middle ? space->width : 0.0;
    const double y = middle ? space->height : 0.0;
    return {flipV ? x - point.x() : point.x(), flipH ? y - point.y() : point.y()};
}

// Sorts the triangles into cells in two passes: the first counts the entries of each cell, the
// prefix sums turn the counts into ranges, and the second writes the triangle numbers into them.
// Only rest points are read, so a new pose does not need new bins.
void buildBins(SkinPointMapSlot& slot, const CachedMesh& mesh) {
    slot.lastHit = -1;
    double left = std::numeric_limits<double>::max(), top = left;
    double right = std::numeric_limits<double>::lowest(), bottom = right;
    for (const QPointF& p : mesh.points) {
        left = std::min(left, p.x());
        top = std::min(top, p.y());
        right = std::max(right, p.x());
        bottom = std::max(bottom, p.y());
    }
    const double width = std::max(1.0, right - left), height = std::max(1.0, bottom - top);
    // Cells are about one edge long but not under 4 units: a mesh 200 wide with edges of 10 gets
    // 20 columns, and one 1000 wide with edges of 4 would get 250 and is held to 96.
    const double cell = std::max(4.0, mesh.edgeLength);
    slot.columns = std::clamp(int(std::ceil(width / cell)), 1, MaxBinSide);
    slot.rows = std::clamp(int(std::ceil(height / cell)), 1, MaxBinSide);
    slot.originX = left;
    slot.originY = top;
    slot.cellWidth = width / slot.columns;
    slot.cellHeight = height / slot.rows;
    const std::size_t cells = std::size_t(slot.columns) * std::size_t(slot.rows);
    const std::size_t points = mesh.points.size();
    const std::size_t triangles = mesh.triangles.size() / 3;
    // The rectangle of cells a triangle's corners span; false for a bad index.
    const auto span = [&](std::size_t t, int& c0, int& r0, int& c1, int& r1) {
        c0 = r0 = std::numeric_limits<int>::max();
        c1 = r1 = -1;
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint32_t v = mesh.triangles[3 * t + k];
            if (v >= points)
                return false;
            const auto [c, r] = slot.cellOf(mesh.points[v]);
            c0 = std::min(c0, c);
            c1 = std::max(c1, c);
            r0 = std::min(r0, r);
            r1 = std::max(r1, r);
        }
        return true;
    };
    // Every triangle keeps its mesh number; one with a bad index stays at the unusable default
    // instead of being left out.
    slot.triangles.resize(triangles);
    for (std::size_t t = 0; t < triangles; ++t) {
        std::array<std::uint32_t, 3> v;
        bool valid = true;
        for (std::size_t k = 0; k < 3; ++k) {
            v[k] = mesh.triangles[3 * t + k];
            valid = valid && v[k] < points;
        }
        if (!valid)
            continue;
        slot.triangles[t] = RestTriangle(mesh.points[v[0]], mesh.points[v[1]], mesh.points[v[2]]);
        slot.triangles[t].corners = v;
    }
    std::vector<std::uint32_t> counts(cells, 0);
    int c0, r0, c1, r1;
    for (std::size_t t = 0; t < triangles; ++t)
        if (span(t, c0, r0, c1, r1))
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c)
                    ++counts[std::size_t(r) * std::size_t(slot.columns) + std::size_t(c)];
    // Counts of 2, 0 and 3 give the offsets 0, 2, 2, 5, so cell i owns the entries from
    // binOffsets[i] up to binOffsets[i + 1].
    slot.binOffsets.assign(cells + 1, 0);
    for (std::size_t i = 0; i < cells; ++i)
        slot.binOffsets[i + 1] = slot.binOffsets[i] + counts[i];
    slot.binEntries.assign(slot.binOffsets.back(), 0);
    // Write positions, starting at each cell's first entry. The loop below must visit the same
    // cells as the counting loop, or entries would run into the next cell's range.
    std::vector<std::uint32_t> next(slot.binOffsets.begin(), slot.binOffsets.end() - 1);
    for (std::size_t t = 0; t < triangles; ++t)
        if (span(t, c0, r0, c1, r1))
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c)
                    slot.binEntries[next[std::size_t(r) * std::size_t(slot.columns) +
                                         std::size_t(c)]++] = std::uint32_t(t);
}

// Answers one point from a filled slot.
class SlotQuery {
public:
    SlotQuery(SkinPointMapSlot& slot, const CachedMesh& mesh, const QPointF& p)
        : slot(slot)
        , mesh(mesh)
        , p(p) {}

    // Tries the cheapest answer first: the triangle of the previous point, then the point's own
    // cell, then the eight cells around it, and last the nearest triangle. Where triangles overlap
    // at rest, the previous hit therefore wins.
    QPointF run() {
        if (slot.lastHit >= 0 && inside(std::uint32_t(slot.lastHit)))
            return answer;
        const auto [column, row] = slot.cellOf(p);
        if (searchCell(column, row))
            return answer;
        for (int r = row - 1; r <= row + 1; ++r)
            for (int c = column - 1; c <= column + 1; ++c)
                if ((r != row || c != column) && searchCell(c, r))
                    return answer;
        return nearest(column, row);
    }

private:
    // The corners and weights of triangle t; false when it cannot hold a point.
    const RestTriangle* weights(std::uint32_t t, std::array<double, 3>& w) const {
        if (t >= slot.triangles.size() || !slot.triangles[t].usable)
            return nullptr;
        const RestTriangle& triangle = slot.triangles[t];
        triangle.weights(p, w);
        return &triangle;
    }
    // Applies rest weights to the bent corners. Weights below 0 or above 1 are allowed and carry
    // the triangle's affine map past its edges.
    QPointF bent(const std::array<std::uint32_t, 3>& v, const std::array<double, 3>& w) const {
        return slot.positions[v[0]] * w[0] + slot.positions[v[1]] * w[1] +
               slot.positions[v[2]] * w[2];
    }
    bool inside(std::uint32_t t) {
        std::array<double, 3> w;
        const RestTriangle* triangle = weights(t, w);
        // The small tolerance keeps a point on a shared edge from being refused by both triangles
        // through rounding.
        if (!triangle || std::min({w[0], w[1], w[2]}) < -0.001)
            return false;
        answer = bent(triangle->corners, w);
        slot.lastHit = t;
        return true;
    }
    bool searchCell(int column, int row) {
        // The neighbour search asks for cells beyond the border as well, which hold nothing.
        if (column < 0 || row < 0 || column >= slot.columns || row >= slot.rows)
            return false;
        const std::size_t cell = std::size_t(row) * std::size_t(slot.columns) + std::size_t(column);
        for (std::uint32_t i = slot.binOffsets[cell]; i < slot.binOffsets[cell + 1]; ++i)
            if (inside(slot.binEntries[i]))
                return true;
        return false;
    }
    // Outside every triangle: ring by ring around the point's cell, the
    // triangle whose nearest point is nearest.
    QPointF nearest(int column, int row) {
        double best = std::numeric_limits<double>::infinity();
        // The point itself is the answer if the mesh has no usable triangle.
        answer = p;
        // Enough rings to reach every cell from any other: with 5 columns, ring 4 around column 0
        // still covers column 4.
        const int rings = std::max(slot.columns, slot.rows);
        int lastRing = rings - 1;
        for (int ring = 0; ring <= lastRing; ++ring) {
            // Walks the whole square but takes only the cells on its border, as the inner ones
            // belonged to earlier rings.
            for (int r = row - ring; r <= row + ring; ++r)
                for (int c = column - ring; c <= column + ring; ++c)
                    if (std::max(std::abs(r - row), std::abs(c - column)) == ring)
                        nearestInCell(c, r, best);
            // One more ring may hold a nearer triangle than the first one found.
            if (std::isfinite(best) && lastRing > ring + 1)
                lastRing = ring + 1;
        }
        return answer;
    }
    void nearestInCell(int column, int row, double& best) {
        if (column < 0 || row < 0 || column >= slot.columns || row >= slot.rows)
            return;
        const std::size_t cell = std::size_t(row) * std::size_t(slot.columns) + std::size_t(column);
        for (std::uint32_t i = slot.binOffsets[cell]; i < slot.binOffsets[cell + 1]; ++i) {
            std::array<double, 3> w;
            const RestTriangle* triangle = weights(slot.binEntries[i], w);
            if (!triangle)
                continue;
            const std::array<std::uint32_t, 3>& v = triangle->corners;
            // Setting negative weights to 0 and scaling the rest to a sum of 1 puts the point on
            // the triangle: (1.5, 0.5, -1) becomes (0.75, 0.25, 0).
            std::array<double, 3> clamped{std::max(0.0, w[0]), std::max(0.0, w[1]),
                                          std::max(0.0, w[2])};
            const double sum = clamped[0] + clamped[1] + clamped[2];
            if (sum <= 1e-8)
                continue;
            for (double& c : clamped)
                c /= sum;
            const QPointF onTriangle = mesh.points[v[0]] * clamped[0] +
                                       mesh.points[v[1]] * clamped[1] +
                                       mesh.points[v[2]] * clamped[2];
            const double d = std::hypot(p.x() - onTriangle.x(), p.y() - onTriangle.y());
            if (d < best) {
                best = d;
                // Up to 64 units away the true weights continue the bend smoothly beyond the mesh;
                // farther out the clamped ones hold the answer to the triangle's border.
                answer = bent(v, d > AffineReach ? clamped : w);
            }
        }
    }

    SkinPointMapSlot& slot;
    const CachedMesh& mesh;
    const QPointF p;
    QPointF answer;
};

// The slot of the mesh, filled with its bent points.
SkinPointMapSlot& filledSlot(const std::vector<SkinBone>& bones,
                             const std::vector<std::uint8_t>* rigidity,
                             const SkinPictureSpace* space, bool coarse, std::uint64_t key,
                             const CachedMesh& mesh, std::uint64_t owner) {
    SkinPointMapCache& cache = pointMapCache();
    auto& entries = cache.entries;
    auto slot = std::find_if(entries.begin(), entries.end(),
                             [&](const SkinPointMapSlot& s) { return s.fits(mesh, key); });
    const bool matched = slot != entries.end();
    // The shortcut for many points under one pose: neither bones nor rigidity are hashed or
    // compared, so an owner other than 0 must stand for a single state of both.
    if (matched && owner != 0 && slot->owner == owner) {
        slot->useStamp = ++cache.useCounter;
        return *slot;
    }
    if (!matched) {
        // A free slot is taken first, then the one with the oldest stamp.
        slot = std::find_if(entries.begin(), entries.end(),
                            [](const SkinPointMapSlot& s) { return !s.mesh; });
        if (slot == entries.end())
            slot = std::min_element(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
                return a.useStamp < b.useStamp;
            });
        *slot = SkinPointMapSlot();
        // The slot's mesh stays null until the end of the function, so a solve that throws leaves
        // a newly taken slot marked free.
        buildBins(*slot, mesh);
    }
    slot->useStamp = ++cache.useCounter;
    // Both flips are hashed as false because the point was mirrored beforehand and the mesh is
    // bent unflipped.
    const std::uint64_t poseBindHash = skinPoseHash(bones) ^ skinBindHash(bones, false, false);
    const std::uint64_t rigidityHash = rigidity ? hashGrid48(*rigidity) : 0;
    const bool current =
        matched && slot->poseBindHash == poseBindHash && slot->rigidityHash == rigidityHash;
    if (!current) {
        SkinResultCache::Request request;
        request.key = key;
        request.poseBindHash = poseBindHash;
        request.rigidityHash = rigidityHash;
        request.mesh = &mesh;
        request.meshSerial = mesh.serial;
        const SkinResultCache::Entry* solved =
            SkinResultCache::instance().find(request, mesh.points.size());
        // While drawing coarsely a mesh bent once is not solved again; its
        // hashes stay those of its solution, so the next full draw solves.
        if (solved || !coarse || !matched) {
            // A result already solved elsewhere for the same request is copied, and then coarse
            // drawing gets the new pose too.
            if (solved) {
                slot->positions = solved->positions;
            } else {
                deformSkinMeshAuto(bones, mesh, nullptr, false, false, slot->positions, rigidity,
                                   space, key);
                // Without a full set of bent points the mesh counts as unbent, which keeps the
                // corner lookups in range. The hashes are still stored, so the solve is not
                // repeated for this pose.
                if (slot->positions.size() != mesh.points.size())
                    slot->positions = mesh.points;
            }
            ++solveCount();
            slot->poseBindHash = poseBindHash;
            slot->rigidityHash = rigidityHash;
        }
    }
    slot->mesh = &mesh;
    slot->meshSerial = mesh.serial;
    slot->key = key;
    slot->owner = owner;
    return *slot;
}

// The lattice over the bones, bent, or empty when no bone can bend it.
const SkinLatticeWarp& bentLattice(const std::vector<SkinBone>& bones,
                                   const std::vector<std::uint8_t>* rigidity,
                                   const SkinPictureSpace* space, bool coarse, std::uint64_t key) {
    SkinLatticeWarp& warp = latticeWarp();
    // Zero stands for a picture that is not centred; a size of 1 or less is treated the same way.
    const double centredSize = space && space->centred && space->size > 1.0 ? space->size : 0.0;
    const std::uint64_t poseBindHash = skinPoseHash(bones) ^ skinBindHash(bones, false, false);
    const std::uint64_t rigidityHash = rigidity ? hashGrid48(*rigidity) : 0;
    // The coarse flag and the centred size take part because they decide the lattice's cells and
    // extent.
    if (warp.set && warp.boneCount == bones.size() && warp.poseBindHash == poseBindHash &&
        warp.rigidityHash == rigidityHash && warp.coarse == coarse &&
        warp.centredSize == centredSize)
        return warp;
    warp.set = true;
    warp.boneCount = bones.size();
    warp.poseBindHash = poseBindHash;
    warp.rigidityHash = rigidityHash;
    warp.coarse = coarse;
    warp.centredSize = centredSize;
    // Emptied before the search for bones, so that without any the remembered answer is an empty
    // lattice, which maps points to themselves.
    warp.positions.clear();
    double left = std::numeric_limits<double>::max(), top = left;
    double right = std::numeric_limits<double>::lowest(), bottom = right;
    bool any = false;
    for (const SkinBone& bone : bones) {
        if (bone.host)
            continue;
        any = true;
        for (const QPointF& p : {bone.restStart, bone.restEnd}) {
            left = std::min(left, p.x());
            top = std::min(top, p.y());
            right = std::max(right, p.x());
            bottom = std::max(bottom, p.y());
        }
    }
    if (!any)
        return warp;
    // The lattice reaches a full size to each side of the origin: a size of 100 gives -100 to 100,
    // twice as wide as the picture.
    if (centredSize > 0.0) {
        warp.x = warp.y = -centredSize;
        warp.width = warp.height = 2.0 * centredSize;
    } else {
        // The margin is 35 percent of the diagonal of the bones' rest box and at least 11.2 units.
        // A box of 300 by 400 has a diagonal of 500, so the pad is 175 and the lattice measures
        // 650 by 750.
        const double pad = 0.35 * std::max(32.0, std::hypot(right - left, bottom - top));
        warp.x = left - pad;
        warp.y = top - pad;
        warp.width = std::max(1.0, right - left + 2.0 * pad);
        warp.height = std::max(1.0, bottom - top + 2.0 * pad);
    }
    const double cell = coarse ? 8.0 : 5.0;
    const int fewest = coarse ? 48 : 64;
    const int most = centredSize > 0.0 ? (coarse ? 96 : 128) : (coarse ? 72 : 96);
    // At full quality a width of 650 asks for 130 columns and gets 96, while a centred width of
    // 200 asks for 40 and gets 64.
    warp.columns = std::clamp(int(std::lround(warp.width / cell)), fewest, most);
    warp.rows = std::clamp(int(std::lround(warp.height / cell)), fewest, most);
    // Only needed for the solve. Later lookups work out the rest corners again from the origin,
    // extent and cell counts kept in warp.
    CachedMesh lattice;
    buildLatticeMesh(warp.x, warp.y, warp.width, warp.height, warp.columns, warp.rows, {}, {},
                     lattice);
    deformSkinMeshAuto(bones, lattice, nullptr, false, false, warp.positions, rigidity, space, key);
    if (warp.positions.size() != lattice.points.size())
        warp.positions = lattice.points;
    ++solveCount();
    return warp;
}

QPointF mapThroughLattice(const SkinLatticeWarp& warp, const QPointF& p) {
    if (warp.positions.empty())
        return p;
    // The place in cell units, clamped so that a point outside uses the nearest border cell.
    const double fx = std::clamp((p.x() - warp.x) / warp.width, 0.0, 1.0) * warp.columns;
    const double fy = std::clamp((p.y() - warp.y) / warp.height, 0.0, 1.0) * warp.rows;
    // On the right edge fx equals the number of columns; the cap picks the last cell, with s = 1.
    const int i = std::min(warp.columns - 1, int(std::floor(fx)));
    const int j = std::min(warp.rows - 1, int(std::floor(fy)));
    const double s = fx - i, t = fy - j;
    const double x0 = warp.x + double(i) / warp.columns * warp.width;
    const double x1 = warp.x + double(i + 1) / warp.columns * warp.width;
    const double y0 = warp.y + double(j) / warp.rows * warp.height;
    const double y1 = warp.y + double(j + 1) / warp.rows * warp.height;
    const std::size_t stride = std::size_t(warp.columns) + 1;
    // The points lie row by row, one more to a row than there are columns: with 64 columns, cell
    // (2, 3) starts at 3 * 65 + 2 = 197.
    const std::size_t v = std::size_t(j) * stride + std::size_t(i);
    const QPointF& p00 = warp.positions[v];
    const QPointF& p10 = warp.positions[v + 1];
    const QPointF& p01 = warp.positions[v + stride];
    const QPointF& p11 = warp.positions[v + stride + 1];
    const QPointF r00(x0, y0), r10(x1, y0), r01(x0, y1), r11(x1, y1);
    std::array<double, 3> w;
    const bool outside = p.x() < warp.x || p.y() < warp.y || p.x() > warp.x + warp.width ||
                         p.y() > warp.y + warp.height;
    if (outside) {
        // The boundary cell's affine map carries the point on.
        const bool upper = s >= t;
        if (barycentricInTriangle(p, r00, upper ? r10 : r11, upper ? r11 : r01, w))
            return p00 * w[0] + (upper ? p10 : p11) * w[1] + (upper ? p11 : p01) * w[2];
    }
    // The cell is split along the diagonal from r00 to r11. Each half is tried with a slight
    // tolerance, so a point on the diagonal is taken by the first.
    if (barycentricInTriangle(p, r00, r10, r11, w) && std::min({w[0], w[1], w[2]}) >= -0.0001)
        return p00 * w[0] + p10 * w[1] + p11 * w[2];
    if (barycentricInTriangle(p, r00, r11, r01, w) && std::min({w[0], w[1], w[2]}) >= -0.0001)
        return p00 * w[0] + p11 * w[1] + p01 * w[2];
    // Bilinear blend of the four bent corners, reached when neither half accepts the point.
    return (p00 * (1 - s) + p10 * s) * (1 - t) + (p01 * (1 - s) + p11 * s) * t;
}

} // namespace

QPointF mapPointThroughSkin(const QPointF& point, const std::vector<SkinBone>& bones, bool flipH,
                            bool flipV, const std::vector<std::uint8_t>* rigidity,
                            const SkinPictureSpace* space, bool coarse, std::uint64_t key,
                            const CachedMesh* mesh, std::uint64_t owner) {
    // Mirroring the point first lets flipped and unflipped pictures share one bent mesh.
    const QPointF p = mirrored(point, space, flipH, flipV);
    // Three points and three indices are the least that can form a triangle; anything smaller goes
    // to the lattice.
    if (mesh && mesh->points.size() >= 3 && mesh->triangles.size() >= 3) {
        SkinPointMapSlot& slot = filledSlot(bones, rigidity, space, coarse, key, *mesh, owner);
        return SlotQuery(slot, *mesh, p).run();
    }
    return mapThroughLattice(bentLattice(bones, rigidity, space, coarse, key), p);
}

// A running total that is never reset, so the work of a stretch of calls is the difference of two
// readings.
std::uint64_t skinMeshMappingSolves() {
    return solveCount();
}

// Solves on every call and keeps nothing in the mapping caches. Unlike the point mapping, it hands
// the flips and the host frame to the solver, which mirrors the rest points there.
void deformPictureLattice(const std::vector<SkinBone>& bones, int columns, int rows,
                          const SkinPictureSpace& space, const SkinBone* hostFrame, bool flipH,
                          bool flipV, std::vector<QPointF>& out,
                          const std::vector<std::uint8_t>* vertexMask,
                          const std::vector<std::uint8_t>* rigidity) {
    double x = 0.0, y = 0.0;
    // Sides are held to at least 1 so that an empty picture still gives a lattice with area.
    double width = std::max(1.0, space.width), height = std::max(1.0, space.height);
    if (space.centred) {
        width = height = std::max(1.0, space.size);
        // A centred picture of size 200 runs from -100 to 100 on both axes.
        x = y = -width / 2;
    }
    CachedMesh lattice;
    buildLatticeMesh(x, y, width, height, columns, rows,
                     vertexMask ? *vertexMask : std::vector<std::uint8_t>{}, {}, lattice);
    deformSkinMeshAuto(bones, lattice, hostFrame, flipH, flipV, out, rigidity, &space, 0);
}

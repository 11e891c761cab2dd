#include "rig/SkinMeshMapping.h"

#include "model/HashCombine.h"

#include <QRectF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

// The rest triangles sorted into a grid of cells over the mesh's box, so
// that a point only tests the triangles near it.
struct TriangleGrid {
    QRectF box;
    int columns = 1;
    int rows = 1;
    std::vector<std::vector<std::uint32_t>> cells; // triangle numbers

    void build(const CachedMesh& mesh) {
        double left = std::numeric_limits<double>::max(), top = left;
        double right = std::numeric_limits<double>::lowest(), bottom = right;
        for (const QPointF& p : mesh.points) {
            left = std::min(left, p.x());
            top = std::min(top, p.y());
            right = std::max(right, p.x());
            bottom = std::max(bottom, p.y());
        }
        box = mesh.points.empty() ? QRectF() : QRectF(QPointF(left, top), QPointF(right, bottom));
        const std::size_t count = mesh.triangles.size() / 3;
        const int side = std::clamp(int(std::sqrt(double(count))), 1, 256);
        columns = rows = side;
        cells.assign(std::size_t(columns * rows), {});
        for (std::size_t t = 0; t < count; ++t) {
            const QPointF& a = mesh.points[mesh.triangles[3 * t]];
            const QPointF& b = mesh.points[mesh.triangles[3 * t + 1]];
            const QPointF& c = mesh.points[mesh.triangles[3 * t + 2]];
            const auto [c0, r0] =
                cellOf({std::min({a.x(), b.x(), c.x()}), std::min({a.y(), b.y(), c.y()})});
            const auto [c1, r1] =
                cellOf({std::max({a.x(), b.x(), c.x()}), std::max({a.y(), b.y(), c.y()})});
            for (int r = r0; r <= r1; ++r)
                for (int col = c0; col <= c1; ++col)
                    cells[std::size_t(r * columns + col)].push_back(std::uint32_t(t));
        }
    }

    std::pair<int, int> cellOf(const QPointF& p) const {
        const double w = std::max(box.width(), 1e-9), h = std::max(box.height(), 1e-9);
        return {std::clamp(int((p.x() - box.left()) / w * columns), 0, columns - 1),
                std::clamp(int((p.y() - box.top()) / h * rows), 0, rows - 1)};
    }
};

struct MappingState {
    const CachedMesh* mesh = nullptr;
    std::uint64_t meshHash = 0;
    std::int64_t poseSerial = 0;
    std::uint64_t inputHash = 0;
    std::vector<QPointF> bent;
    TriangleGrid grid;
};

// At most this many segments keep a solution; a new one beyond drops them all.
constexpr std::size_t MaxMappingStates = 64;

std::unordered_map<std::int64_t, MappingState>& mappingStates() {
    static std::unordered_map<std::int64_t, MappingState> states;
    return states;
}

std::uint64_t meshHash(const CachedMesh& mesh) {
    std::uint64_t h = HashCombine::kSeed;
    for (const QPointF& p : mesh.points) {
        HashCombine::add(h, p.x());
        HashCombine::add(h, p.y());
    }
    for (std::uint32_t index : mesh.triangles)
        HashCombine::add(h, std::uint64_t(index));
    return h;
}

std::uint64_t& solveCount() {
    static std::uint64_t count = 0;
    return count;
}

// Barycentric weights of p in (a, b, c); false for a degenerate triangle.
bool barycentric(const QPointF& p, const QPointF& a, const QPointF& b, const QPointF& c, double& u,
                 double& v, double& w) {
    const double d = (b.y() - c.y()) * (a.x() - c.x()) + (c.x() - b.x()) * (a.y() - c.y());
    if (std::abs(d) <= 1e-12)
        return false;
    u = ((b.y() - c.y()) * (p.x() - c.x()) + (c.x() - b.x()) * (p.y() - c.y())) / d;
    v = ((c.y() - a.y()) * (p.x() - c.x()) + (a.x() - c.x()) * (p.y() - c.y())) / d;
    w = 1.0 - u - v;
    return true;
}

QPointF mirrored(const QPointF& point, const SkinPictureSpace& frame, bool across, bool along) {
    const double x = frame.centred ? 0.0 : frame.width;
    const double y = frame.centred ? 0.0 : frame.height;
    return {along ? x - point.x() : point.x(), across ? y - point.y() : point.y()};
}

// Solves the bent mesh when the mesh, the bones or the rigidity changed. A
// mesh is compared by content once per pose serial, since its cache slot may
// have been handed to another clip in between.
const MappingState& currentState(const std::vector<SkinBone>& bones,
                                 const std::vector<std::uint8_t>& rigidity,
                                 const SkinPictureSpace& frame, bool liveEditing,
                                 std::int64_t meshKey, const CachedMesh& mesh,
                                 std::int64_t poseSerial) {
    auto& states = mappingStates();
    if (states.size() >= MaxMappingStates && !states.count(meshKey))
        states.clear();
    MappingState& state = states[meshKey];
    const bool solved = state.mesh == &mesh && state.bent.size() == mesh.points.size();
    if (solved && state.poseSerial == poseSerial)
        return state;
    const std::uint64_t restHash = meshHash(mesh);
    std::uint64_t inputHash = skinPoseHash(bones);
    HashCombine::add(inputHash, hashGrid48(rigidity));
    HashCombine::add(inputHash, frame.centred);
    HashCombine::add(inputHash, frame.width);
    HashCombine::add(inputHash, frame.height);
    HashCombine::add(inputHash, frame.size);
    const bool sameMesh = solved && state.meshHash == restHash;
    state.poseSerial = poseSerial;
    if (sameMesh && (liveEditing || state.inputHash == inputHash))
        return state;
    std::vector<SkinDeformJob> jobs(1);
    SkinDeformJob& job = jobs.front();
    job.bones = bones;
    job.mesh = &mesh;
    job.rigidity = rigidity;
    job.picture = frame;
    job.hasPicture = true;
    job.key = std::uint64_t(meshKey);
    runSkinDeformJobs(jobs);
    ++solveCount();
    if (!sameMesh)
        state.grid.build(mesh);
    state.mesh = &mesh;
    state.meshHash = restHash;
    state.inputHash = inputHash;
    state.bent = std::move(job.output);
    if (state.bent.size() != mesh.points.size())
        state.bent = mesh.points;
    return state;
}

} // namespace

QPointF mapPointThroughSkinMesh(const QPointF& point, const std::vector<SkinBone>& bones,
                                bool flipAcross, bool reverseAlong,
                                const std::vector<std::uint8_t>& rigidity,
                                const SkinPictureSpace& anchorFrame, bool liveEditing,
                                std::int64_t meshKey, const CachedMesh* mesh,
                                std::int64_t poseSerial) {
    const QPointF p = mirrored(point, anchorFrame, flipAcross, reverseAlong);
    if (!mesh || !mesh->usable())
        return p;
    const MappingState& state =
        currentState(bones, rigidity, anchorFrame, liveEditing, meshKey, *mesh, poseSerial);
    const CachedMesh& rest = *mesh;
    // The triangle holding the point, else the one it lies least outside of,
    // searched ring by ring around its cell.
    const auto [column, row] = state.grid.cellOf(p);
    double best = -std::numeric_limits<double>::infinity();
    std::uint32_t bestTriangle = 0;
    double bu = 0, bv = 0, bw = 0;
    const int rings = std::max(state.grid.columns, state.grid.rows);
    for (int ring = 0; ring <= rings && best < 0.0; ++ring) {
        bool found = false;
        for (int r = row - ring; r <= row + ring; ++r) {
            for (int c = column - ring; c <= column + ring; ++c) {
                if (r < 0 || c < 0 || r >= state.grid.rows || c >= state.grid.columns ||
                    std::max(std::abs(r - row), std::abs(c - column)) != ring)
                    continue;
                for (std::uint32_t t : state.grid.cells[std::size_t(r * state.grid.columns + c)]) {
                    double u, v, w;
                    if (!barycentric(p, rest.points[rest.triangles[3 * t]],
                                     rest.points[rest.triangles[3 * t + 1]],
                                     rest.points[rest.triangles[3 * t + 2]], u, v, w))
                        continue;
                    found = true;
                    const double inside = std::min({u, v, w});
                    if (inside > best) {
                        best = inside;
                        bestTriangle = t;
                        bu = u;
                        bv = v;
                        bw = w;
                    }
                }
            }
        }
        // Outside the mesh: the first ring with triangles gives the nearest.
        if (found && ring > 0)
            break;
    }
    if (!std::isfinite(best))
        return p;
    const std::vector<QPointF>& bent = state.bent;
    return bent[rest.triangles[3 * bestTriangle]] * bu +
           bent[rest.triangles[3 * bestTriangle + 1]] * bv +
           bent[rest.triangles[3 * bestTriangle + 2]] * bw;
}

std::uint64_t skinMeshMappingSolves() {
    return solveCount();
}

void deformPictureLattice(const std::vector<SkinBone>& bones, int columns, int rows,
                          const SkinPictureSpace& space, const SkinBone* hostFrame, bool flipH,
                          bool flipV, std::vector<QPointF>& out,
                          const std::vector<std::uint8_t>* vertexMask,
                          const std::vector<std::uint8_t>* rigidity) {
    double x = 0.0, y = 0.0;
    double width = std::max(1.0, space.width), height = std::max(1.0, space.height);
    if (space.centred) {
        width = height = std::max(1.0, space.size);
        x = y = -width / 2;
    }
    CachedMesh lattice;
    buildLatticeMesh(x, y, width, height, columns, rows,
                     vertexMask ? *vertexMask : std::vector<std::uint8_t>{}, {}, lattice);
    deformSkinMeshAuto(bones, lattice, hostFrame, flipH, flipV, out, rigidity, &space, 0);
}

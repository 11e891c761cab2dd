// The entry of the default skin solver: prepared states kept per mesh
// identity, solves in the host bone's rest frame, unchanged poses reused.
#include "rig/CachedMesh.h"
#include "rig/SkinKeys.h"
#include "rig/SkinSolverPool.h"
#include "rig/TwoStepSkinSolver.h"

#include "model/HashCombine.h"

namespace {

SkinSolverPool<TwoStepSolverState>& pool() {
    static SkinSolverPool<TwoStepSolverState> instance;
    return instance;
}

} // namespace

std::uint64_t twoStepSolverKey(const CachedMesh& mesh, std::uint64_t bindHash,
                               std::uint64_t rigidityHash, std::uint64_t jobKey) {
    std::uint64_t h = 0x6a09e667f3bcc909ULL;
    HashCombine::add(h, jobKey);
    HashCombine::add(h, bindHash);
    HashCombine::add(h, rigidityHash);
    HashCombine::add(h, std::uint64_t(mesh.points.size()));
    HashCombine::add(h, std::uint64_t(mesh.triangles.size()));
    HashCombine::add(h, mesh.serial);
    for (double v :
         {mesh.edgeLength, mesh.pictureX, mesh.pictureY, mesh.pictureWidth, mesh.pictureHeight})
        HashCombine::add(h, v);
    const std::size_t s = std::max<std::size_t>(1, mesh.points.size() / 24);
    for (std::size_t i = 0; i < mesh.points.size(); i += s) {
        HashCombine::add(h, mesh.points[i].x());
        HashCombine::add(h, mesh.points[i].y());
    }
    const std::size_t r = mesh.triangles.size() < 32 ? 1 : mesh.triangles.size() / 32;
    for (std::size_t i = 0; i < mesh.triangles.size(); i += r)
        HashCombine::add(h, std::uint64_t(mesh.triangles[i]));
    return h;
}

SkinSolverCounts twoStepSolverCounts() {
    return pool().counts();
}

void deformSkinMesh(const std::vector<SkinBone>& bones, const CachedMesh& mesh,
                    const SkinBone* hostFrame, bool flipH, bool flipV, std::vector<QPointF>& output,
                    const std::vector<std::uint8_t>* rigidity, const SkinPictureSpace* space,
                    std::uint64_t jobKey) {
    const SkinSimilarity similarity =
        hostSimilarityOrRest(bones, mesh, hostFrame, flipH, flipV, output);
    if (!similarity.valid)
        return;
    const std::size_t n = mesh.points.size();
    const std::uint64_t rigidityHash = rigidity ? hashGrid48(*rigidity) : 0;
    const std::uint64_t key =
        twoStepSolverKey(mesh, skinBindHash(bones, flipH, flipV), rigidityHash, jobKey);
    TwoStepSolverState* state = nullptr;
    bool fresh = false;
    const std::unique_lock<std::mutex> held = pool().acquire(key, state, fresh);
    if (fresh || state->vertexCount != int(n)) {
        prepareTwoStepSolver(*state, bones, mesh, hostFrame, flipH, flipV, rigidity, space);
        pool().countPreparation();
    }
    const std::vector<SkinBone> local = bonesInHostRestFrame(bones, similarity);
    std::vector<QPointF> posed(state->anchors.size());
    for (std::size_t i = 0; i < posed.size(); ++i) {
        const SkinAnchor& anchor = state->anchors[i];
        posed[i] = std::size_t(anchor.bone) < local.size()
                       ? local[std::size_t(anchor.bone)].evaluate(anchor.t, 0.0)
                       : QPointF(anchor.x, anchor.y);
    }
    std::uint64_t h = 0xbb67ae8584caa73bULL;
    for (const QPointF& p : posed)
        addRestFramePoseHash(h, p);
    for (const SkinPatch& patch : state->patches) {
        if (patch.nearestBone < 0 || std::size_t(patch.nearestBone) >= local.size())
            continue;
        const SkinBone& bone = local[std::size_t(patch.nearestBone)];
        addRestFramePoseHash(h, bone.posedStart);
        addRestFramePoseHash(h, bone.posedEnd);
    }
    if (h != state->poseHash || state->deformedPoints.size() != n) {
        pool().countSolve();
        state->deformedPoints = state->restPoints;
        std::vector<QPointF> solution;
        for (const SkinPatch& patch : state->patches) {
            if (solvePatch(patch, posed, solution)) {
                for (std::size_t j = 0; j < patch.vertexIds.size(); ++j)
                    state->deformedPoints[std::size_t(patch.vertexIds[j])] = solution[j];
            } else if (patch.nearestBone >= 0 && std::size_t(patch.nearestBone) < local.size()) {
                const SkinBone& b = local[std::size_t(patch.nearestBone)];
                for (std::size_t j = 0; j < patch.vertexIds.size(); ++j) {
                    const QPointF d = patch.restPoints[j] - b.restStart;
                    const double u = (d.x() * b.restDirection.x() + d.y() * b.restDirection.y()) /
                                     std::max(1e-6, b.restLength);
                    const double v = d.x() * b.restNormal.x() + d.y() * b.restNormal.y();
                    state->deformedPoints[std::size_t(patch.vertexIds[j])] = b.evaluate(u, v);
                }
            }
        }
        state->poseHash = h;
    }
    for (std::size_t i = 0; i < n; ++i)
        output[i] = similarity.restToPosed(state->deformedPoints[i]);
}

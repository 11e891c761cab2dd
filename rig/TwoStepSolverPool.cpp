// The entry of the default skin solver: prepared states kept per mesh
// identity, solves in the host bone's rest frame, unchanged poses reused.
#include "rig/CachedMesh.h"
#include "rig/SkinKeys.h"
#include "rig/SkinSolverPool.h"
#include "rig/TwoStepSkinSolver.h"

#include "model/HashCombine.h"

namespace {

// One pool for the whole process, built on the first call; C++ makes that first construction
// thread-safe.
SkinSolverPool<TwoStepSolverState>& pool() {
    static SkinSolverPool<TwoStepSolverState> instance;
    return instance;
}

} // namespace

// Mixes the job, bind and rigidity hashes with the mesh's counts, serial and frame values, then
// with a spread of its points and triangle indices, so the cost stays bounded however large the
// mesh is.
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
    // 100 points give a step of 4 and 25 samples; below 48 points the step is 1 and every point is
    // hashed.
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

// Done means there is nothing left to solve, Solve that the job now carries all that
// solveTwoStepPoses needs, and Prepare, returned only when prepare is false, that the state has no
// usable preparation yet.
TwoStepBegun beginTwoStepPose(TwoStepPoseJob& job, bool prepare) {
    const std::vector<SkinBone>& bones = *job.bones;
    const CachedMesh& mesh = *job.mesh;
    job.similarity =
        hostSimilarityOrRest(bones, mesh, job.hostFrame, job.flipH, job.flipV, *job.output);
    if (!job.similarity.valid)
        return TwoStepBegun::Done;
    const std::size_t n = mesh.points.size();
    const std::uint64_t rigidityHash = job.rigidity ? hashGrid48(*job.rigidity) : 0;
    job.stateKey =
        twoStepSolverKey(mesh, skinBindHash(bones, job.flipH, job.flipV), rigidityHash, job.jobKey);
    TwoStepSolverState* state = nullptr;
    bool fresh = false;
    // The lock lives until this function returns, so the state can be read and changed down to the
    // last line, preparation included.
    const std::unique_lock<std::mutex> held = pool().acquire(job.stateKey, state, fresh);
    if (fresh || !state->prepared || state->prepared->inputs.restPoints.size() != n) {
        // Left for the call that prepares, which finds it by its key.
        if (!prepare)
            return TwoStepBegun::Prepare;
        state->prepared = sharedTwoStepPreparation(twoStepPrepareInputs(
            bones, mesh, job.hostFrame, job.flipH, job.flipV, job.rigidity, job.space));
        // Emptying the points is what forces a solve below: their count no longer equals n, even
        // if the new pose hashed to 0.
        state->poseHash = 0;
        state->deformedPoints.clear();
        pool().countPreparation();
    }
    // The job takes its own share of the preparation, which keeps it alive while the solve runs
    // without the lock.
    job.prepared = state->prepared;
    job.local = bonesInHostRestFrame(bones, job.similarity);
    const std::vector<SkinAnchor>& anchors = job.prepared->inputs.anchors;
    job.posed.resize(anchors.size());
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        const SkinAnchor& anchor = anchors[i];
        // A bone index of -1 turns into a huge unsigned value, fails the range test and leaves the
        // anchor at its rest position.
        job.posed[i] = std::size_t(anchor.bone) < job.local.size()
                           ? job.local[std::size_t(anchor.bone)].evaluate(anchor.t, 0.0)
                           : QPointF(anchor.x, anchor.y);
    }
    // The nearest bones' ends are hashed beside the anchors because a patch that can't be solved
    // follows its bone instead; without them a move of that bone could be missed and old points
    // reused.
    std::uint64_t h = 0xbb67ae8584caa73bULL;
    for (const QPointF& p : job.posed)
        addRestFramePoseHash(h, p);
    for (const SkinPatch& patch : job.prepared->patches) {
        if (patch.nearestBone < 0 || std::size_t(patch.nearestBone) >= job.local.size())
            continue;
        const SkinBone& bone = job.local[std::size_t(patch.nearestBone)];
        addRestFramePoseHash(h, bone.posedStart);
        addRestFramePoseHash(h, bone.posedEnd);
    }
    job.poseHash = h;
    if (h != state->poseHash || state->deformedPoints.size() != n)
        return TwoStepBegun::Solve;
    // The kept points are in the host's rest frame, so they only need mapping through this call's
    // similarity. The output must hold n entries by now, as it is written by index.
    for (std::size_t i = 0; i < n; ++i)
        (*job.output)[i] = job.similarity.restToPosed(state->deformedPoints[i]);
    return TwoStepBegun::Done;
}

// The jobs must all share one preparation, since only the first job's is read.
void solveTwoStepPoses(const std::vector<TwoStepPoseJob*>& jobs) {
    if (jobs.empty())
        return;
    const TwoStepPrepared& prepared = *jobs.front()->prepared;
    std::vector<const std::vector<QPointF>*> poses;
    for (TwoStepPoseJob* job : jobs) {
        pool().countSolve();
        // Starting from rest gives a defined position to vertices that no patch writes, and to
        // patches with neither a solution nor a usable bone.
        job->deformed = prepared.inputs.restPoints;
        poses.push_back(&job->posed);
    }
    std::vector<std::vector<QPointF>> solutions;
    std::vector<bool> solved;
    for (const SkinPatch& patch : prepared.patches) {
        solvePatchPoses(patch, poses, solutions, solved);
        for (std::size_t c = 0; c < jobs.size(); ++c) {
            std::vector<QPointF>& deformed = jobs[c]->deformed;
            const std::vector<SkinBone>& local = jobs[c]->local;
            if (solved[c]) {
                for (std::size_t j = 0; j < patch.vertexIds.size(); ++j)
                    deformed[std::size_t(patch.vertexIds[j])] = solutions[c][j];
            } else if (patch.nearestBone >= 0 && std::size_t(patch.nearestBone) < local.size()) {
                const SkinBone& b = local[std::size_t(patch.nearestBone)];
                for (std::size_t j = 0; j < patch.vertexIds.size(); ++j) {
                    // Rewrites the rest point as a fraction u along the bone and an offset v
                    // across it, then places it on the posed bone. With a start of (0,0),
                    // direction (1,0), normal (0,1) and length 50, point (10,3) gives u = 0.2 and
                    // v = 3. The floor on the length avoids dividing by zero.
                    const QPointF d = patch.restPoints[j] - b.restStart;
                    const double u = (d.x() * b.restDirection.x() + d.y() * b.restDirection.y()) /
                                     std::max(1e-6, b.restLength);
                    const double v = d.x() * b.restNormal.x() + d.y() * b.restNormal.y();
                    deformed[std::size_t(patch.vertexIds[j])] = b.evaluate(u, v);
                }
            }
        }
    }
}

// The output must be written first, because the points are then moved out of the job into the
// state.
void finishTwoStepPose(TwoStepPoseJob& job) {
    std::vector<QPointF>& output = *job.output;
    for (std::size_t i = 0; i < output.size() && i < job.deformed.size(); ++i)
        output[i] = job.similarity.restToPosed(job.deformed[i]);
    TwoStepSolverState* state = nullptr;
    bool fresh = false;
    const std::unique_lock<std::mutex> held = pool().acquire(job.stateKey, state, fresh);
    // The lock was dropped between beginning and finishing, so the state is looked up again by
    // key. Preparation, points and hash are stored together to keep them matched.
    state->prepared = job.prepared;
    state->deformedPoints = std::move(job.deformed);
    state->poseHash = job.poseHash;
}

void deformSkinMesh(const std::vector<SkinBone>& bones, const CachedMesh& mesh,
                    const SkinBone* hostFrame, bool flipH, bool flipV, std::vector<QPointF>& output,
                    const std::vector<std::uint8_t>* rigidity, const SkinPictureSpace* space,
                    std::uint64_t jobKey) {
    TwoStepPoseJob job;
    // The braces fill the request by position, so their order must follow the order of its fields.
    static_cast<SkinPoseRequest&>(job) = {&bones,   &mesh, hostFrame, flipH,  flipV,
                                          rigidity, space, jobKey,    &output};
    // With prepare left at true, Prepare can't come back here, so anything but Solve means the job
    // is done.
    if (beginTwoStepPose(job) != TwoStepBegun::Solve)
        return;
    solveTwoStepPoses({&job});
    finishTwoStepPose(job);
}

#pragma once

#include "rig/SkinBones.h"
#include "rig/SkinSolverPool.h"
#include "rig/SparseLuFactors.h"

#include <QPointF>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct CachedMesh;

// The default skin solver: pins taken from the bones hold the mesh while
// every triangle stays as close as it can to a rotated, rest-sized copy of
// itself (a similarity step, then a fitting step). Everything here is in the
// host bone's rest frame; the sparse factorisations are made once per mesh,
// bone set and rigidity, and only the right-hand sides change per pose.

struct SkinAnchor {
    int bone = -1;
    double t = 0.0;
    double x = 0.0;
    double y = 0.0;
    bool endpoint = false;
};

struct AnchorBinding {
    int anchor = -1;
    int c0 = 0, c1 = 0, c2 = 0;
    double w0 = 0.0, w1 = 0.0, w2 = 0.0;
};

// One connected piece of the mesh.
struct SkinPatch {
    std::vector<int> vertexIds;
    std::vector<std::array<int, 3>> triangles;
    std::vector<QPointF> restPoints;
    std::vector<double> weights;
    std::vector<AnchorBinding> bindings;
    std::vector<QPointF> apex;
    std::vector<std::array<double, 16>> fittingInverses;
    SparseLuFactors stepOne;
    SparseLuFactors stepTwo;
    bool ready = false;
    int nearestBone = -1;
};

// What a preparation is made from: meshes equal in all of it (copies of one
// figure) share one preparation, whatever their keys.
struct TwoStepPrepareInputs {
    std::vector<QPointF> restPoints;
    std::vector<double> weights;
    std::vector<std::uint32_t> triangles;
    std::vector<SkinAnchor> anchors;
    std::vector<int> boneIds;      // the usable bones
    std::vector<QPointF> boneEnds; // their rest starts and ends
    double spacing = 1.0;

    std::uint64_t hash() const;
    bool operator==(const TwoStepPrepareInputs& other) const;
};

// The patches and their factorisations; never changed once made, so the
// threads of a batch read it without a lock.
struct TwoStepPrepared {
    TwoStepPrepareInputs inputs;
    std::vector<SkinPatch> patches;
};

// The preparation and the last result for one mesh identity.
struct TwoStepSolverState {
    std::uint64_t key = 0;
    bool valid = false;
    std::uint64_t useStamp = 0;
    std::shared_ptr<const TwoStepPrepared> prepared;
    std::uint64_t poseHash = 0;
    std::vector<QPointF> deformedPoints;

    void reset();
};

std::vector<SkinAnchor> collectSkinAnchors(const std::vector<SkinBone>& bones, double spacing);
TwoStepPrepareInputs twoStepPrepareInputs(const std::vector<SkinBone>& bones,
                                          const CachedMesh& mesh, const SkinBone* hostFrame,
                                          bool flipH, bool flipV,
                                          const std::vector<std::uint8_t>* rigidity,
                                          const SkinPictureSpace* space);
// The preparation of these inputs, shared with every other holder of equal ones.
std::shared_ptr<const TwoStepPrepared> sharedTwoStepPreparation(TwoStepPrepareInputs inputs);
void bindPatchAnchors(SkinPatch& patch, const std::vector<SkinAnchor>& anchors, double maxDistance);
// One position per local vertex of the patch; false when the patch cannot be
// solved for this pose (its caller then moves it with its nearest bone).
bool solvePatch(const SkinPatch& patch, const std::vector<QPointF>& posedAnchors,
                std::vector<QPointF>& output);
// The same for several poses at once, pose c's result in outputs[c]; each
// result equals that pose's solvePatch to the bit.
void solvePatchPoses(const SkinPatch& patch, const std::vector<const std::vector<QPointF>*>& poses,
                     std::vector<std::vector<QPointF>>& outputs, std::vector<bool>& solved);

struct Barycentric {
    bool ok = false;
    double wa = 0.0, wb = 0.0, wc = 0.0;
};
Barycentric barycentricCoordinates(const QPointF& p, const QPointF& a, const QPointF& b,
                                   const QPointF& c);
QPointF closestPointOnSegment(const QPointF& p, const QPointF& a, const QPointF& b);
// p = a + x (b - a) + y R(b - a), R(u) = (u.y, -u.x).
QPointF edgeFrameCoordinates(const QPointF& p, const QPointF& a, const QPointF& b);

// A mesh of a batch between its steps: beginTwoStepPose prepares its state
// (unless told not to: then it tells that it must) and tells whether the
// pose needs a solve, solveTwoStepPoses solves poses
// sharing one preparation together, finishTwoStepPose writes the output and
// keeps the result for the next call.
struct TwoStepPoseJob : SkinPoseJob {
    std::shared_ptr<const TwoStepPrepared> prepared;
    std::vector<QPointF> posed;
    std::vector<QPointF> deformed;
};
enum class TwoStepBegun { Done, Solve, Prepare };
TwoStepBegun beginTwoStepPose(TwoStepPoseJob& job, bool prepare = true);
void solveTwoStepPoses(const std::vector<TwoStepPoseJob*>& jobs);
void finishTwoStepPose(TwoStepPoseJob& job);

// The entry of the solver: one scene position per mesh point.
void deformSkinMesh(const std::vector<SkinBone>& bones, const CachedMesh& mesh,
                    const SkinBone* hostFrame, bool flipH, bool flipV, std::vector<QPointF>& output,
                    const std::vector<std::uint8_t>* rigidity, const SkinPictureSpace* space,
                    std::uint64_t jobKey);
std::uint64_t twoStepSolverKey(const CachedMesh& mesh, std::uint64_t bindHash,
                               std::uint64_t rigidityHash, std::uint64_t jobKey);
SkinSolverCounts twoStepSolverCounts();

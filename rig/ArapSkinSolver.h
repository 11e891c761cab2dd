#pragma once

#include "rig/SkinBones.h"
#include "rig/SkinSolverPool.h"

#include <QPointF>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct CachedMesh;

// The as-rigid-as-possible skin solver ("Image"): skinned points are pulled
// towards where their bones carry them while a few local/global iterations
// keep every neighbourhood as rigid as it can. Binding (weights, edge graph,
// system matrix and its envelope Cholesky factor) happens once per mesh and
// binding; a pose costs at most four iterations.

// What a binding is made from: meshes equal in all of it (copies of one
// figure) share one binding, whatever their keys.
struct ArapBindInputs {
    std::vector<QPointF> restPoints; // mirrored in the host frame when flipped
    std::vector<double> stiffness;
    std::vector<std::uint32_t> triangles;
    std::vector<std::uint32_t> edges;
    // Per bone: its rest start and end and its reach; a host or zero-length
    // bone binds nothing and has reach 0.
    std::vector<std::array<double, 5>> bones;

    std::uint64_t hash() const;
    bool operator==(const ArapBindInputs& other) const;
};

// Never changed once made, so the poses of a batch read it without a lock.
struct ArapBinding {
    ArapBindInputs inputs;
    std::size_t pointCount = 0;
    // Edge graph in compressed rows: neighbour and weight.
    std::vector<std::size_t> edgeOffsets;
    std::vector<std::pair<int, double>> edgeEntries;
    std::vector<int> freeIndex;
    std::vector<int> freePoints;
    std::vector<double> diagonal;
    std::vector<double> pinWeight;
    std::vector<double> weightSum;
    std::vector<double> area;
    // Bone weights in compressed rows: bone index and weight.
    std::vector<std::size_t> boneOffsets;
    std::vector<std::pair<int, double>> boneEntries;
    bool factorised = false;
    std::vector<int> permutation;
    std::vector<int> firstColumn;
    std::vector<std::size_t> rowStart;
    std::vector<double> factor;

    void bind();
    void factorise();
    // Solves the system for both axes of `poses` poses at once, stored
    // interleaved (b[f * 2 * poses + 2 * pose + axis]); x is laid out alike.
    // Each result is the one its column gets alone.
    void solveFactored(const std::vector<double>& b, std::vector<double>& x,
                       std::size_t poses) const;
    // x holds the start and the result. False when conjugate gradients break
    // down.
    bool solveConjugateGradient(const std::vector<double>& b, std::vector<double>& x,
                                int iterationLimit) const;
    // A times x over the free points.
    void multiply(const std::vector<double>& x, std::vector<double>& out) const;
};

ArapBindInputs arapBindInputs(const std::vector<SkinBone>& bones, const CachedMesh& mesh,
                              const SkinBone* hostFrame, bool flipH, bool flipV,
                              const std::vector<std::uint8_t>* rigidity,
                              const SkinPictureSpace* space);
// The binding of these inputs, shared with every other holder of equal ones.
std::shared_ptr<const ArapBinding> sharedArapBinding(ArapBindInputs inputs);

// The binding and the last result for one mesh identity.
struct ArapSolverState {
    std::uint64_t key = 0;
    bool valid = false;
    std::uint64_t useStamp = 0;
    std::shared_ptr<const ArapBinding> binding;
    bool hasPose = false;
    std::uint64_t poseHash = 0;
    std::vector<QPointF> solved;

    void reset();
};

// A mesh of a batch between its steps, as for the default solver:
// beginArapPose binds its state (unless told not to: then it tells that it
// must) and tells whether the pose needs a solve, solveArapPoses solves
// poses sharing one binding together, finishArapPose writes the output and
// keeps the result for the next call.
struct ArapPoseJob : SkinPoseJob {
    std::shared_ptr<const ArapBinding> binding;
    std::vector<QPointF> solved;
};
enum class ArapBegun { Done, Solve, Prepare };
ArapBegun beginArapPose(ArapPoseJob& job, bool prepare = true);
// Each result equals the one its pose gets solved alone, to the bit; up to
// ArapBatchPoses poses go through the mesh side by side.
inline constexpr std::size_t ArapBatchPoses = 8;
void solveArapPoses(const std::vector<ArapPoseJob*>& jobs);
void finishArapPose(ArapPoseJob& job);

// Above this many stored values the factor is not built and every solve
// iterates instead.
inline constexpr std::size_t ArapEnvelopeCap = 12000000;

double boneFalloff(double distance, double radius);
std::array<double, 4> closestRotation2x2(const std::array<double, 4>& m);
void arapDeformSkinMesh(const std::vector<SkinBone>& bones, const CachedMesh& mesh,
                        const SkinBone* hostFrame, bool flipH, bool flipV,
                        std::vector<QPointF>& output, const std::vector<std::uint8_t>* rigidity,
                        const SkinPictureSpace* space, std::uint64_t jobKey);
SkinSolverCounts arapSolverCounts();

#pragma once

#include "rig/SkinBones.h"
#include "rig/SkinSolverPool.h"

#include <QPointF>

#include <array>
#include <cstdint>
#include <vector>

struct CachedMesh;

// The as-rigid-as-possible skin solver ("Image"): skinned points are pulled
// towards where their bones carry them while a few local/global iterations
// keep every neighbourhood as rigid as it can. Binding (weights, edge graph,
// system matrix and its envelope Cholesky factor) happens once per mesh and
// binding; a pose costs at most four iterations.
struct ArapSolverState {
    std::uint64_t key = 0;
    bool valid = false;
    std::uint64_t useStamp = 0;
    std::size_t pointCount = 0;
    std::vector<QPointF> restPoints;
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
    bool hasPose = false;
    std::uint64_t poseHash = 0;
    std::vector<QPointF> solved;
    std::vector<QPointF> initial;
    std::vector<QPointF> current;
    std::vector<QPointF> targets;
    std::vector<std::array<double, 4>> rotations;
    std::vector<double> solutionX, solutionY, rhs;
    bool factorised = false;
    std::vector<int> permutation;
    std::vector<int> firstColumn;
    std::vector<std::size_t> rowStart;
    std::vector<double> factor;

    void reset();
    void bind(const std::vector<SkinBone>& bones, const CachedMesh& mesh, const SkinBone* hostFrame,
              bool flipH, bool flipV, const std::vector<std::uint8_t>* rigidity,
              const SkinPictureSpace* space);
    void factorise();
    // Solves the system for b; x holds the result (and the start for the
    // iterative solve). False when conjugate gradients break down.
    void solveFactored(const std::vector<double>& b, std::vector<double>& x) const;
    bool solveConjugateGradient(const std::vector<double>& b, std::vector<double>& x,
                                int iterationLimit) const;
    // A times x over the free points.
    void multiply(const std::vector<double>& x, std::vector<double>& out) const;
};

// Above this many stored values the factor is not built and every solve
// iterates instead.
inline constexpr std::size_t ArapEnvelopeCap = 12000000;

double boneFalloff(double distance, double radius);
std::array<double, 4> closestRotation2x2(const std::array<double, 4>& m);
void repairFoldedTriangles(const std::vector<std::uint32_t>& triangles,
                           const std::vector<QPointF>& rest, const std::vector<int>& freeIndex,
                           std::vector<QPointF>& current);
void arapDeformSkinMesh(const std::vector<SkinBone>& bones, const CachedMesh& mesh,
                        const SkinBone* hostFrame, bool flipH, bool flipV,
                        std::vector<QPointF>& output, const std::vector<std::uint8_t>* rigidity,
                        const SkinPictureSpace* space, std::uint64_t jobKey);
SkinSolverCounts arapSolverCounts();

#pragma once

#include "rig/SkinBones.h"

#include <QPointF>

#include <cstdint>
#include <vector>

struct CachedMesh;

// One mesh to deform in a batch. The runner reads the inputs and the mesh
// only, and fills `output` with one scene point per mesh point.
struct SkinDeformJob {
    std::vector<SkinBone> bones; // host record last
    const CachedMesh* mesh = nullptr;
    // Mirrors the rest points of a flipped picture.
    bool hasHostFrame = false;
    SkinBone hostFrame;
    bool flipH = false;
    bool flipV = false;
    std::vector<std::uint8_t> rigidity;
    SkinPictureSpace picture;
    bool hasPicture = false;
    std::uint64_t key = 0; // figure id << 32 | segment id
    std::vector<QPointF> output;
};

// Runs every job with a mesh on up to min(jobs, hardware threads) threads,
// the calling one included, and returns when all are done. Jobs of one solver
// whose meshes share a preparation are solved together; each output is the
// one the job gives alone.
void runSkinDeformJobs(std::vector<SkinDeformJob>& jobs);
// The threads a batch of that many jobs starts besides the caller's.
int skinDeformWorkerCount(std::size_t jobCount, unsigned hardwareThreads);
// The solver the bones ask for, run on the calling thread.
void deformSkinMeshAuto(const std::vector<SkinBone>& bones, const CachedMesh& mesh,
                        const SkinBone* hostFrame, bool flipH, bool flipV,
                        std::vector<QPointF>& output, const std::vector<std::uint8_t>* rigidity,
                        const SkinPictureSpace* space, std::uint64_t key);
// Rewrites the triangle list so that triangles nearer bones of lower segment
// index, and nearer a bone's start, are drawn first.
void sortTrianglesByBone(std::vector<std::uint32_t>& triangles, const std::vector<QPointF>& rest,
                         const std::vector<SkinBone>& bones);

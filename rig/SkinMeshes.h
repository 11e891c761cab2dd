#pragma once

#include "rig/SkinBones.h"

#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <vector>

// Triangle meshes that bend pictures and clips along skin bones, the batch
// that bends them and the cache of bent clip meshes. The triangulations live
// in one source of their own; this header stays light.

// A triangle mesh over a picture or a clip's content: vertex positions and
// three vertex indices per triangle, with the box and the longest edge it
// was built for.
struct SkinMesh {
    std::vector<QPointF> points;
    std::vector<std::uint32_t> triangles;
    QRectF bounds;
    double maxEdge = 0.0;

    // At least one triangle.
    bool usable() const { return triangles.size() >= 3; }
};

// How a picture's fractions (0 to 1 across it) lie in the mesh's space: from
// the top-left corner in pixels, or centred on the origin in a square of
// `size` units (clips).
struct SkinPicture {
    bool centred = false;
    double width = 1.0;
    double height = 1.0;
    double size = 1.0;
};

QPointF skinPictureToLocal(const SkinPicture& picture, const QPointF& fraction);

// The bones' poses, ids and skip flags; equal poses hash equal.
std::uint64_t skinBonesHash(const std::vector<SkinBonePose>& bones);
// The bones with the segment's two solver flags (curved chain, flexible solver).
std::uint64_t skinPoseHash(const std::vector<SkinBonePose>& bones, bool curvedChain,
                           bool flexiSolver);
// A segment's 48 x 48 rigidity grid; every grid that is not in use (wrong
// size, all zero) hashes as 0.
std::uint64_t hashGrid48(const std::vector<std::uint8_t>& grid);

// Closed contours around the non-zero cells of a width x height byte plane,
// in plane coordinates: outer contours with a negative shoelace sum (y down),
// holes the other way round. Large planes are
// read in blocks so that about a million cells remain. False when the plane
// is smaller than 2 x 2, shorter than width x height or has no non-zero byte.
bool traceAlphaContours(const std::vector<std::uint8_t>& plane, int width, int height,
                        std::vector<std::vector<QPointF>>& contours);
// Triangulates where the contours wind non-zero (all of them counted
// together, so holes run against their outer contour) inside the box, no
// edge longer than maxEdge. False, the mesh emptied, when nothing of the
// contours has area in the box or maxEdge is not positive.
bool buildWarpMesh(const std::vector<std::vector<QPointF>>& contours, double maxEdge, double x,
                   double y, double width, double height, SkinMesh& out);
// The mesh of a picture's opaque area (alpha above 0) with edges up to
// `edge` pixels; false for a picture without opaque pixels.
bool buildSkinMesh(const std::vector<std::uint8_t>& alpha, int width, int height, double edge,
                   SkinMesh& out);
// A columns x rows grid over the rectangle, two triangles per cell whose
// cell mask byte is set (every cell with an empty mask). The vertex mask,
// (columns + 1) x (rows + 1) bytes, drops unused corners; all points stay
// so that indices are grid positions.
void buildGridMesh(double x, double y, double width, double height, int columns, int rows,
                   const std::vector<std::uint8_t>& vertexMask,
                   const std::vector<std::uint8_t>& cellMask, SkinMesh& out);

// One mesh to bend: the posed bones, the rest mesh (read only while the
// batch runs) and what the solver needs of the segment. `result` receives
// the bent vertex positions, one per rest vertex.
struct SkinDeformJob {
    std::vector<SkinBonePose> bones;
    const SkinMesh* restMesh = nullptr;
    SkinBonePose ownBone;
    bool curvedChain = false;
    bool flexiSolver = false;
    std::vector<std::uint8_t> rigidity;
    SkinPicture picture;
    bool hasPicture = false;
    std::uint64_t key = 0;
    std::vector<QPointF> result;

    SkinDeformJob() = default;
    SkinDeformJob(SkinDeformJob&&) = default;
    SkinDeformJob& operator=(SkinDeformJob&&) = default;
    SkinDeformJob(const SkinDeformJob&) = delete;
    SkinDeformJob& operator=(const SkinDeformJob&) = delete;
};

// Solves every job on the skin worker pool and returns when all are done.
// Until the rig solver exists a mesh stays at rest: each result is its rest
// mesh's points.
void runSkinDeformJobs(std::vector<SkinDeformJob>& jobs);

// The bent vertices of clip meshes, by segment key and the hashes of what
// bent them; 32 entries, the least recently used replaced.
// `topology` names the rest mesh's build, so a rebuilt mesh is never
// answered with vertices of the one before.
bool isClipDeformCached(std::uint64_t key, std::uint64_t boneHash, std::uint64_t rigidityHash,
                        bool curvedChain, bool flexiSolver, const SkinMesh& restMesh,
                        std::uint64_t topology);
void storeClipDeform(std::uint64_t key, std::uint64_t boneHash, std::uint64_t rigidityHash,
                     bool curvedChain, bool flexiSolver, const SkinMesh& restMesh,
                     std::uint64_t topology, std::vector<QPointF> result);

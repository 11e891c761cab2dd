#pragma once

#include "rig/SkinMeshes.h"

#include <QPointF>

#include <cstdint>
#include <vector>

// Moves a point of a skinned picture's or clip's own space by the skin
// deformation of the bones. flipH (across) and flipV (along) first mirror
// the point about the middle of the space (about the origin without one).
//
// With a usable mesh the point keeps its place in the rest triangle that
// holds it and follows that triangle; outside the mesh it follows the
// nearest triangle's affine map within 64 units, and beyond that moves with
// the nearest point of the mesh. Eight meshes keep their bent points and a
// grid of their triangles between calls: a caller passing the same non-zero
// owner token again is answered without any check of the bones, so it must
// change the token whenever the poses may have changed. A bent mesh the
// frame's deformation batch left in SkinResultCache is taken as it is; while
// `coarse` is set a mesh already bent once answers from that solution.
//
// Without a usable mesh a lattice spread over the bones is bent instead
// (coarser while `coarse` is set); with no bone besides the host record the
// point only takes the flips.
QPointF mapPointThroughSkin(const QPointF& point, const std::vector<SkinBone>& bones, bool flipH,
                            bool flipV, const std::vector<std::uint8_t>* rigidity,
                            const SkinPictureSpace* space, bool coarse, std::uint64_t key,
                            const CachedMesh* mesh, std::uint64_t owner);

// How many bent meshes and lattices the mapping has taken up (solved itself
// or found solved) since the program started.
std::uint64_t skinMeshMappingSolves();

// Deforms a columns x rows lattice laid over the whole picture and writes
// its (columns + 1) x (rows + 1) points, row by row.
void deformPictureLattice(const std::vector<SkinBone>& bones, int columns, int rows,
                          const SkinPictureSpace& space, const SkinBone* hostFrame, bool flipH,
                          bool flipV, std::vector<QPointF>& out,
                          const std::vector<std::uint8_t>* vertexMask,
                          const std::vector<std::uint8_t>* rigidity);

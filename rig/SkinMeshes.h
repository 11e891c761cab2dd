#pragma once

// Triangle meshes that bend pictures and clips along skin bones: the mesh
// record and its builders, the deformation keys and the batch that bends
// them. The triangulation and the solvers live in sources of their own; this
// header stays light.
#include "rig/CachedMesh.h"
#include "rig/SkinBones.h"
#include "rig/SkinDeformJobs.h"
#include "rig/SkinKeys.h"
#include "rig/SkinResultCache.h"
#include "rig/WarpMesh.h"

#include <cstdint>
#include <vector>

// A columns x rows lattice over the rectangle, two triangles per cell whose
// cell mask byte is set (every cell with an empty mask). The vertex mask,
// (columns + 1) x (rows + 1) bytes, drops unused corners.
void buildLatticeMesh(double x, double y, double width, double height, int columns, int rows,
                      const std::vector<std::uint8_t>& vertexMask,
                      const std::vector<std::uint8_t>& cellMask, CachedMesh& out);

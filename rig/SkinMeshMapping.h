#pragma once

#include "rig/SkinMeshes.h"

#include <QPointF>

#include <cstdint>
#include <vector>

// Moves a point of a skinned picture's or clip's own space (as the anchor
// frame measures it) by the skin mesh bent for the bones: the point keeps its
// place in the rest triangle that holds it (outside the mesh: in the nearest
// one) and follows that triangle. FlippedH (flipAcross) and FlippedV
// (reverseAlong) mirror the point about the frame's middle first. The bent
// mesh is solved once per pose serial and kept per mesh key; while the user
// drags (liveEditing) the last solution of the same mesh answers. Without a
// usable mesh the point only takes the flips.
QPointF mapPointThroughSkinMesh(const QPointF& point, const std::vector<SkinBone>& bones,
                                bool flipAcross, bool reverseAlong,
                                const std::vector<std::uint8_t>& rigidity,
                                const SkinPictureSpace& anchorFrame, bool liveEditing,
                                std::int64_t meshKey, const CachedMesh* mesh,
                                std::int64_t poseSerial);

// How many bent meshes the mapping has solved since the program started.
std::uint64_t skinMeshMappingSolves();

// Deforms a columns x rows lattice laid over the whole picture and writes
// its (columns + 1) x (rows + 1) points, row by row.
void deformPictureLattice(const std::vector<SkinBone>& bones, int columns, int rows,
                          const SkinPictureSpace& space, const SkinBone* hostFrame, bool flipH,
                          bool flipV, std::vector<QPointF>& out,
                          const std::vector<std::uint8_t>* vertexMask,
                          const std::vector<std::uint8_t>* rigidity);

#pragma once

#include "rig/SkinBones.h"

#include <cstdint>
#include <vector>

struct CachedMesh;

// A picture's coarse rigidity paint: empty, or 48 x 48 bytes row by row,
// non-zero where the picture resists bending.
inline constexpr int RigidityGridSide = 48;

bool rigidityGridHasPaint(const std::vector<std::uint8_t>& grid);
// Paints (value 1) or erases (0) the ellipse around (x, y) with radii rx, ry,
// all in normalised picture units; a grid left without paint becomes empty.
void paintRigidity(std::vector<std::uint8_t>& grid, double x, double y, double rx, double ry,
                   std::uint8_t value);
// 36 where the grid is rigid at the normalised picture point, else 1.
double rigidityWeightAt(const std::vector<std::uint8_t>& grid, const QPointF& point);

// Keys that tell whether a stored result or solver state still fits.
std::uint64_t hashGrid48(const std::vector<std::uint8_t>& grid);
// Changes when any bone moves or bends.
std::uint64_t skinPoseHash(const std::vector<SkinBone>& bones);
// Adds a point of a pose in the host's rest frame to a solver's pose hash. A
// whole-figure move changes such points only by rounding, which must not
// count as a new pose, so they enter on a grid of 1/4096 unit.
void addRestFramePoseHash(std::uint64_t& h, const QPointF& p);
// Changes with anything that binds the mesh to the bones: the bone set, rest
// placement, radii, flips and solver flags.
std::uint64_t skinBindHash(const std::vector<SkinBone>& bones, bool flipH, bool flipV);
// The identity of a prepared solver state.
std::uint64_t meshShapeHash(const CachedMesh& mesh, std::uint64_t bindHash,
                            std::uint64_t rigidityHash, std::uint64_t jobKey);

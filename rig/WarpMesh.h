#pragma once

#include "rig/CachedMesh.h"

#include <QPointF>

#include <cstdint>
#include <unordered_map>
#include <vector>

struct MaskGrid;

// Warp meshes: outline samples of a picture's opaque area (grown by a
// 5-unit margin) plus an interior triangular lattice, joined by a
// constrained Delaunay triangulation. Each builder resets its output first
// and returns false when the mesh must not be used.
using WarpOutline = std::vector<QPointF>;

// An image's mesh from its alpha bytes (width x height, row by row), in pixels.
bool buildWarpMeshFromAlpha(const std::vector<std::uint8_t>& alpha, int width, int height,
                            double requestedSpacing, CachedMesh& mesh);
// The outline loops of an image's opaque area, in pixels, outer loops
// turning the positive way; false when there is none.
bool traceAlphaOutlines(const std::vector<std::uint8_t>& alpha, int width, int height,
                        std::vector<WarpOutline>& loops);
// A clip's mesh from outline loops in clip units; the picture rectangle maps
// mesh points to normalised picture coordinates.
bool buildWarpMeshFromOutlines(const std::vector<WarpOutline>& loops, double requestedSpacing,
                               double pictureX, double pictureY, double pictureWidth,
                               double pictureHeight, CachedMesh& mesh);

// United, small loops dropped, simplified within tolerance.
std::vector<WarpOutline> tidyOutlines(const std::vector<WarpOutline>& loops, double tolerance);
bool triangulateWarpMesh(const std::vector<WarpOutline>& loops, double spacing,
                         const MaskGrid& grid, CachedMesh& mesh);
// Points in one quarter-unit cell share a vertex.
using WarpVertexMap = std::unordered_map<std::uint64_t, std::uint32_t>;
std::uint32_t addWarpVertex(WarpVertexMap& map, std::vector<QPointF>& vertices, double x, double y);
// The spacing below which a mesh of that area would grow past about 4,000
// lattice points.
double warpMeshMinSpacing(double totalArea);
// Half the shoelace sum; positive for outer loops (y down).
double outlineArea(const WarpOutline& loop);

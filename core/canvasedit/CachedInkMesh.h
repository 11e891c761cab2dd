#pragma once

#include <QColor>

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

// A triangulated mesh of a figure's ink or of one segment's brush strokes,
// with what it was built for: a mesh of another render generation, drawing
// hash or colour is stale.
struct CachedInkMesh {
    std::vector<float> vertices; // x, y pairs
    std::vector<std::uint32_t> indices;
    std::uint64_t generation = 0;
    std::uint64_t drawingHash = 0;
    QColor color;
};

// (total frame, layer index, figure id)
using FigureMeshKey = std::tuple<int, int, int>;
// (total frame, layer index, figure id, segment id, stroke index)
using SegmentMeshKey = std::tuple<int, int, int, int, int>;
// (layer index, figure id, content hash, colour): finds a mesh to reuse on
// another frame with the same content.
using MeshContentKey = std::tuple<int, int, std::uint64_t, QRgb>;

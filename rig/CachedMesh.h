#pragma once

#include <QPointF>

#include <cstdint>
#include <vector>

// A triangle mesh held by value: the warp mesh of a picture or a clip, or a
// regular lattice over it. Rest vertices are in mesh space (image pixels,
// clip units); the picture rectangle maps them to normalised picture
// coordinates.
struct CachedMesh {
    std::vector<QPointF> points;
    std::vector<std::uint32_t> triangles; // three per triangle
    std::vector<std::uint32_t> edges;     // two per edge, each edge once
    double edgeLength = 1.0;
    int latticeColumns = 0;
    int latticeRows = 0;
    double pictureX = 0.0;
    double pictureY = 0.0;
    double pictureWidth = 1.0;
    double pictureHeight = 1.0;
    bool isLattice = false;
    // Given by the cache that stores a freshly built mesh; builders leave 0.
    std::uint64_t serial = 0;

    bool usable() const { return triangles.size() >= 3; }
};

// The undirected edges of the triangles, each once as (smaller, larger), in
// order of first appearance.
void collectMeshEdges(CachedMesh& mesh);

#pragma once

#include "brushes/StampDabs.h"

#include <QPointF>

#include <cstdint>
#include <vector>

// How a stamp batch reaches the target.
enum class StampPath { None, Anchors, Instanced, Legacy };

// One stamp batch prepared for drawing, kept while the batch stays the same.
struct StampLayoutEntry {
    // Figure key of the last draw through the entry.
    int figureKey = 0;
    int instanceCount = 0;
    int vertexCount = 0;
    int dabCount = -1;
    int anchorCount = -1;
    int leafCount = 0;
    // The path it was prepared for: each keeps its own prepared data.
    StampPath path = StampPath::None;
    bool prepared = false;
    QPointF firstPosition;
    // The mesh drawn last: its content and build.
    std::uint64_t renderHash = 0;
    std::int64_t serial = 0;
    std::uint64_t warpIdentity = 0;
    std::vector<Dab> anchors;
    DabStyle params;
    bool anchorsMode = false;
    int brushIndex = -1;
    // 48 bytes an instance: centre and half extents, angle, flips and variant, colour.
    std::vector<float> instances;
    // 8 floats a vertex: position, texture coordinate, colour.
    std::vector<float> quadVertices;
};

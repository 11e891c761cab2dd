#pragma once

#include "render/RenderCacheKeys.h"
#include "strokes/InkMesh.h"

#include <QString>

#include <cstdint>
#include <vector>

// One cached set of ink meshes: a whole figure's or one drawing segment's
// strokes, or a figure's outline fill.
struct InkMeshCacheEntry {
    std::uint64_t key = RenderCacheKey::none;
    // The fill mesh of a fill-cache entry.
    InkMesh mesh;
    // One mesh per drawing stroke and one per stroke's fill.
    std::vector<InkMesh> strokeMeshes;
    std::vector<InkMesh> fillMeshes;
    // Content the entry was built from.
    std::uint64_t renderHash = 0;
    std::uint64_t auxHash = 0;
    // Meshes a drag must not move.
    bool pinned = false;
    // Where the anchors stood when the meshes built in the scene were made;
    // a drag that moves those meshes moves it with them.
    QPointF bakedAt;

    // A drawing segment's entry: per stroke whether its ink is a translucent
    // silhouette, and its id at the last store.
    std::vector<std::uint8_t> silhouetteFlags;
    std::vector<QString> strokeIds;
    // Placement mode, wobble and edit-target state: an insert needs it unchanged.
    std::uint64_t lightKey = 0;
    std::uint64_t shapeHash = 0;
    // Everything drawn of the strokes (geometry, widths, brushes, colours).
    std::uint64_t strokesHash = 0;
    double smoothing = -1.0;
    // Stored about meshOrigin and placed there on the GPU.
    bool originRelative = false;
    // Where the meshes' origin stands for the draw of the last lookup; where
    // it stood at the last store, and the strokes' reference point then:
    // strokes that only moved since move the origin with them.
    QPointF meshOrigin;
    QPointF storedOrigin;
    QPointF storedReference;
    // Built in drawing space and placed by the anchor mapping on the GPU.
    bool anchorPlaced = false;
    // Builds since the entry was made, for tests and benchmarks.
    int strokeBuilds = 0;
};

// Work the ink renderer did, for diagnostics and tests.
struct InkRenderCounters {
    int uploads = 0;
    int fillTriangulations = 0;
    int draws = 0;
};

// Cached locations of the plain ink program.
struct InkPlainLocations {
    int position = -1;
    int colour = -1;
    int sceneToNdc = -1;
    int modelToWorld = -1;
};

// Cached locations of the ink program.
struct InkProgramLocations {
    int position = -1;
    int sceneToNdc = -1;
    int modelToWorld = -1;
    int gradUseLocalPos = -1;
    int useFillTexture = -1;
    int fillTextureTex = -1;
    int fillTexWorldScale = -1;
    int fillTexRotation = -1;
    int fillTexPivot = -1;
    int fillTextureColorMode = -1;
    int fillTextureBrightness = -1;
    int fillTextureContrast = -1;
    int fillTextureSaturation = -1;
    int fillTextureStrength = -1;
    int tileBrushRotation = -1;
};

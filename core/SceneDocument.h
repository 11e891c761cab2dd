#pragma once

#include "core/DirectorTypes.h"
#include "core/clips/GroupFrameCache.h"

// The scene being edited: its layers, pictures, clips, sounds and the
// scene-wide settings a project file stores. Plain data; the services change
// it and the hub refreshes the panels after them.
struct SceneDocument {
    std::vector<Layer> layers;
    int currentLayer = 0;
    PropKeyframes propKeyframes;
    SoundClips soundClips;
    std::map<int, QColor> markers;
    std::map<int, QPixmap> thumbnails;
    bool hasMarkers = false;
    std::vector<Image> images;
    std::vector<ImageGroup> imageGroups;
    std::vector<Group> groups;
    mutable GroupFrameCache groupFrameCache;
    std::int64_t groupsRevision = 0;
    std::vector<Character> characters;
    int activeCharacterId = -1;
    int activeCharacterPart = -1;
    int fps = 12;
    int projectFps = 12;
    int sceneWidth = 1920;
    int sceneHeight = 1080;
    std::vector<PhysicsExplosion> explosions;
    int nextExplosionId = 1;
    bool simulateEntireScene = true;
    int physicsRangeStart = 1;
    int physicsRangeEnd = 1;
    // The wind that blows when no wind key is set.
    double staticWindAngle = 0.0;
    double staticWindStrength = 0.0;
    double staticWindTurbulence = 3.0;
    bool modified = false;
    // Grows with every edit; a save clears the modified flag only when no
    // edit came after its snapshot.
    std::uint64_t editCount = 0;
    // Sounds kept in the project, by asset key.
    AssetMap soundAssets;
    // The project's stroke-brush settings by brush id, and the stamps and
    // textures it carries.
    ProjectBrushPresets strokeBrushPresets;
    EmbeddedAssets embeddedStamps;
    EmbeddedAssets embeddedTextures;
    // Set by motion recording while it bakes keys: key edits push no undo.
    bool noUndo = false;
    // Raised by every new or opened scene.
    std::uint64_t documentGeneration = 0;

    bool isValidLayer(int layerIndex) const {
        return layerIndex >= 0 && layerIndex < int(layers.size());
    }
};

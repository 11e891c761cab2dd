#pragma once

class EmbeddedAssets;
class FillTextureLibrary;
class UserStampStore;
class UserTileTextureStore;

// The asset registries that brush references resolve against. The Director
// owns them and installs pointers here when it is built; a null pointer means
// the registry does not exist (yet) and matches nothing.
struct BrushAssetSources {
    // Pack imports also take assets into these two and save them.
    UserStampStore* userStamps = nullptr;
    UserTileTextureStore* userTileTextures = nullptr;
    const EmbeddedAssets* projectStamps = nullptr;
    const EmbeddedAssets* projectTextures = nullptr;
    // The fill-texture presets the colour picker's texture page keeps.
    FillTextureLibrary* fillTextures = nullptr;
};

BrushAssetSources& brushAssetSources();

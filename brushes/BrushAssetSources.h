#pragma once

class EmbeddedAssets;
class UserStampStore;
class UserTileTextureStore;

// The asset registries that brush references resolve against. The Director
// owns them and installs pointers here when it is built; a null pointer means
// the registry does not exist (yet) and matches nothing.
struct BrushAssetSources {
    const UserStampStore* userStamps = nullptr;
    const UserTileTextureStore* userTileTextures = nullptr;
    const EmbeddedAssets* projectStamps = nullptr;
    const EmbeddedAssets* projectTextures = nullptr;
};

BrushAssetSources& brushAssetSources();

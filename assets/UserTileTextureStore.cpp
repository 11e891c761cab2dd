#include "assets/UserTileTextureStore.h"

QString UserTileTextureStore::textureIdForBrushIndex(int brushIndex) const {
    for (const UserTileTexture& texture : textures)
        if (texture.brushIndex == brushIndex)
            return texture.id;
    return {};
}

int UserTileTextureStore::brushIndexForTileRef(const QString& kind, const QString& id) const {
    if (kind != QLatin1String("user-tile") || id.isEmpty())
        return -1;
    for (const UserTileTexture& texture : textures)
        if (texture.id == id)
            return texture.brushIndex;
    return -1;
}

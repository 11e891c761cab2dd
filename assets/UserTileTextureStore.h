#pragma once

#include <QList>
#include <QString>

// One of the user's own tile textures.
struct UserTileTexture {
    QString id; // identity and folder name
    QString name;
    int brushIndex = -1; // 5000 or more once registered
    int width = 0;
    int height = 0;
    bool preserveColor = false;
};

// The user's tile textures ("user-tile-textures.json"), held by the Director.
class UserTileTextureStore {
public:
    // The id of the first entry with this brush index; empty when there is none.
    QString textureIdForBrushIndex(int brushIndex) const;
    // The brush index of a "user-tile" reference by id (exact); -1 otherwise.
    int brushIndexForTileRef(const QString& kind, const QString& id) const;

    QList<UserTileTexture> textures;
};

#pragma once

#include "io/JsonStoreFile.h"

#include <QList>
#include <QPixmap>
#include <QString>

// One of the user's own tile textures.
struct UserTileTexture {
    QString id; // identity and folder name
    QString name;
    int brushIndex = -1; // 5000 or more once registered
    int width = 0;
    int height = 0;
    bool preserveColor = false;

    friend bool operator==(const UserTileTexture&, const UserTileTexture&) = default;
};

QString userTileTexturesFilePath();
// The folder that holds one sub-folder per texture.
QString texturesFolderPath();
// The texture's tile and metadata files, inside the textures folder; empty
// when the id cannot name a folder there.
QString tileImagePath(const QString& id);
QString tileMetadataPath(const QString& id);
// Reads a tile image (orientation applied) as a pixmap with its pixel size.
bool loadTilePixmap(const QString& path, QPixmap& pixmap, int& width, int& height);

// The user's tile textures ("user-tile-textures.json" and the "textures"
// folder), held by the Director. GUI thread only.
class UserTileTextureStore {
public:
    // Replaces the list with the stored textures, registering each under its
    // saved index. A missing file is an empty store; an unreadable one gives
    // false and is kept aside.
    bool loadUserTileTextures();
    // Writes the list atomically, merged with what another running copy
    // saved meanwhile: its new textures are registered here too, the ones it
    // deleted leave. False when it could not be written.
    bool saveUserTileTextures();

    // The id of the first entry with this brush index; empty when there is none.
    QString textureIdForBrushIndex(int brushIndex) const;
    // The brush index of a "user-tile" reference by id (exact); -1 otherwise.
    int brushIndexForTileRef(const QString& kind, const QString& id) const;

    QList<UserTileTexture> textures;

private:
    // Registers the entry, at its saved slot when that is free; brushIndex
    // becomes the slot it got.
    static bool restoreTexture(UserTileTexture& entry);
    // The file's entries by ascending slot.
    static QList<UserTileTexture> entriesOf(const QJsonObject& root);
    QJsonObject entriesJson() const;
    // Registers the file's entries this store lacks and lets go of those it
    // no longer lists; what it holds then is what a save merges against.
    void takeInEntries(const QJsonObject& root);

    JsonStoreFile m_file{QStringLiteral("entries")};
};

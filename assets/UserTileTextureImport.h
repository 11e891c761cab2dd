#pragma once

#include "assets/PackContainer.h"
#include "assets/UserTileTextureStore.h"

#include <QImage>
#include <QString>

#include <optional>

// Bringing tile textures into the user's store (image files, packs), writing
// them into packs and deleting them. None of these saves the store: the
// caller has the Director save it after a change.

struct UserTileTextureImportResult {
    QString error; // empty on success
    QString name;
    int brushIndex = -1;
    int width = 0;
    int height = 0;
};

// Every texture import scales tiles down to this longer side.
constexpr int kMaxTileSide = 1024;

// The image as non-premultiplied ARGB, scaled down (never up) to fit maxSide,
// and unless preserveColor turned into a grey tile; width and height report
// the result. Null for a null image or a maxSide of 0 or less.
QImage normalizeTileImage(const QImage& image, int maxSide, bool preserveColor, int& width,
                          int& height);
// Grey levels of the luminance: an opaque picture is stretched to the full
// range; one with real transparency keeps its alpha and its levels.
QImage toGreyTile(const QImage& image);

std::optional<UserTileTexture> findTexture(const UserTileTextureStore& store, const QString& id);
// The trimmed name, or "name (n)" when another texture has it (case ignored).
QString uniqueTextureName(const UserTileTextureStore& store, const QString& name);

// Adds one texture from an image file under a fresh id.
UserTileTextureImportResult importTextureImage(UserTileTextureStore& store, const QString& path,
                                               const QString& name, bool preserveColor);
// Takes in a pack's textures ("assets/textures/<id>/tile.png") under the
// pack's ids, skipping ids already held and ids that are no plain folder
// name; returns how many it added.
int importTexturesFromPack(UserTileTextureStore& store, const PackAssetMap& assets,
                           const QString& fallbackName);
// Puts the texture's tile file and metadata into a pack being written.
void exportTextureToPack(const UserTileTextureStore& store, int brushIndex, PackAssetMap& assets);
// Removes the texture's folder, its entry and its catalogue slot.
bool deleteUserTileTexture(UserTileTextureStore& store, int brushIndex, QString* error);

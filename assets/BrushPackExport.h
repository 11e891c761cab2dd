#pragma once

#include "assets/PackContainer.h"

#include <QByteArray>
#include <QPixmap>
#include <QString>

struct BrushLibraryEntry;

// Writes one preset as a brush pack of kind "preset", with the images of the
// custom stamp or tile texture it paints with, so that it opens with the same
// brush elsewhere. False with the reason when nothing could be written.
bool exportBrushPack(const BrushLibraryEntry& entry, const QString& path, QString* error);

// The asset entries a brush needs: the user's own files first, then the
// images the brush catalogue holds.
PackAssetMap collectBrushPackAssets(int brushIndex);
bool stampNeedsPackAssets(int brushIndex);
bool textureNeedsPackAssets(int brushIndex);
void addStampImagesToPack(int brushIndex, PackAssetMap& assets);
void addTextureImagesToPack(int brushIndex, PackAssetMap& assets);
bool packHasAssets(const PackAssetMap& assets);
// Whether a non-empty PNG entry lies in the folder (case ignored).
bool packHasStampImages(const PackAssetMap& assets, const QString& folderPrefix);
bool encodePixmapPng(const QPixmap& pixmap, QByteArray& bytes);

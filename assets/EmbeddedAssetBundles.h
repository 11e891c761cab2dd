#pragma once

#include "assets/EmbeddedAssets.h"
#include "assets/PackContainer.h"
#include "assets/UserStampStore.h"

#include <QByteArray>
#include <QList>

// The bytes of a project's embedded stamps, and its embedded stamps and
// textures written into packs.

// "mst1", the cell size, the count, then each PNG file with its length (all
// 32-bit little-endian). Empty when there are no images, more than a bundle
// holds, or an empty or oversized one.
QByteArray packStampVariants(int cellSize, const QList<QByteArray>& images);
// The images of a bundle, all or none: false for a short or foreign header, a
// count outside 1..kMaxStampVariants, and a length of 0 or less or past the end.
bool unpackStampVariants(const QByteArray& blob, int& cellSize, QList<QByteArray>& images);
// Bundles begin with "mst1"; earlier builds stored one strip picture instead.
bool isStampBundle(const QByteArray& data);

// The first record with this index; null when there is none.
const EmbeddedAsset* findEmbeddedAsset(const EmbeddedAssets& list, int index);
// Whether the first record with this index is one this machine lacked.
bool hasUnresolvedEmbeddedAsset(const EmbeddedAssets& list, int index);
// The record's images and metadata as a pack's asset entries, under its
// file-safe id; nothing for a resolved or unusable record.
void writeEmbeddedStampToPack(const EmbeddedAssets& list, int brushIndex, PackAssetMap& assets);
void writeEmbeddedTextureToPack(const EmbeddedAssets& list, int textureId, PackAssetMap& assets);

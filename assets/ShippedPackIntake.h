#pragma once

#include "assets/PackContainer.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

// What one shipped pack registered, kept while its presets are read.
struct ShippedPackAssets {
    // Source key → brush index or fill-texture id, in registration order.
    QList<QPair<QString, int>> indexBySourceKey;
    QList<int> brushIndexes; // stamps, then brush textures
    QList<int> fillTextureIds;

    void remember(const QString& sourceKey, int index);
    // The index of exactly this key; -1 when none.
    int indexOf(const QString& sourceKey) const;
};

// The name that identifies a shipped asset across packs:
// "category/packBase/assetId", or the asset id alone without a category.
QString shippedAssetSourceKey(const QString& category, const QString& packBase,
                              const QString& assetId);

// Take in a pack's stamps and tile textures as shipped brushes and textures.
// Whatever does not decode is passed over.
void registerShippedStamps(const PackAssetMap& assets, const QString& category,
                           const QString& packBase, const QString& fallbackName,
                           ShippedPackAssets& out);
void registerShippedBrushTextures(const PackAssetMap& assets, const QString& category,
                                  const QString& packBase, const QString& fallbackName,
                                  ShippedPackAssets& out);
void registerShippedFillTextures(const PackAssetMap& assets, const QString& category,
                                 const QString& packBase, const QString& fallbackName,
                                 ShippedPackAssets& out);

// A preset entry ({"name", "settings"}) becomes the default settings of the
// shipped brush or fill texture it names; anything else is ignored.
void registerShippedBrushPreset(const ShippedPackAssets& assets, const QJsonObject& entry);
void applyShippedBrushPresetSettings(const QJsonObject& settings, int brushIndex);
void registerShippedFillPreset(const ShippedPackAssets& assets, const QJsonObject& entry);

// The shipped brush or fill texture a preset's settings name; -1 when none.
int resolveShippedBrushIndex(const QJsonObject& settings, const ShippedPackAssets& assets,
                             const QString& presetName);
int resolveShippedFillTextureId(const QJsonObject& settings, const ShippedPackAssets& assets,
                                const QString& presetName);

#pragma once

#include "assets/BrushPackFormat.h"
#include "assets/FillTextureLibrary.h"

#include <QJsonObject>
#include <QString>

// Fill packs (".vxfill"): the pack container holding fill presets, each naming
// its texture by a portable reference, with the user tile textures they use.

QJsonObject fillPackManifest(const QString& packKind);
bool checkFillPackManifest(const QJsonObject& manifest, QString* error);
// {"name": name, "settings": packFillTextureSettingsJson(settings)}.
QJsonObject fillPackPresetJson(const QString& name, const FillTextureSettings& settings);

// Writes every preset as a "library" fill pack, with the user tile textures
// they use (built-in, shipped and project ones travel as references); false
// with the reason when it could not be written.
bool exportFillTexturePack(const FillTextureLibrary& library, const QString& path, QString* error);
// Takes the pack's tile textures into the user's store (saved at once), then
// adds its presets to the library (not saved: the caller saves it when
// importedCount is above 0).
PackImportResult importFillTexturePack(FillTextureLibrary& library, const QString& path);

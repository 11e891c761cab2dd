#pragma once

#include "model/StrokeBrushSettings.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

class BrushLibrary;

// Brush packs (".vxbrush"): the pack container holding one stroke-brush preset
// ("preset") or a list of them ("library"), each naming its brush by a
// texture reference, with the images of the custom stamps and tiles it uses.

struct PackImportResult {
    int importedCount = 0;
    int skippedCount = 0;
    QString errorMessage; // the failure that stopped the import; empty when it ran
    QStringList warnings;
    // Names of the presets added, as the library stored them.
    QStringList presetNames;
    // Stopped by the user: nothing was added, nothing needs saying.
    bool cancelled = false;
};

QJsonObject brushPackManifest(const QString& packKind);
bool checkBrushPackManifest(const QJsonObject& manifest, QString* error);
// {"name": name, "settings": writePackBrushSettingsJson(settings)}.
QJsonObject brushPresetDataJson(const QString& name, const StrokeBrushSettings& settings);
// The portable texture reference of the brush and the effective value of each
// of the eighteen settings.
QJsonObject writePackBrushSettingsJson(const StrokeBrushSettings& settings);
// Sets the override of every settings key present, clamped to what the brush
// panel can set (a non-number reads as 0 and integer keys read a fraction as
// 0 before the clamp; a value that is not finite leaves the default); absent
// keys leave the override as it was.
void readPackBrushSettingsJson(const QJsonObject& object, StrokeBrushSettings& settings);
// Resolves the object's "texture" and reads the keys onto that brush with no
// override set; false, with the reason in error, when it does not resolve.
bool readStrokeBrushSettingsWithTexture(const QJsonObject& object, StrokeBrushSettings& settings,
                                        QString* error);
// The same brush with every setting set to its effective value.
StrokeBrushSettings explicitStrokeBrushSettings(const StrokeBrushSettings& settings);

// Takes the pack's stamps and tile textures into the user's stores (saved at
// once), then adds its presets to the library (not saved: the caller saves
// it when importedCount is above 0).
PackImportResult importBrushPack(const QString& path, BrushLibrary& library);
// Adds one preset entry {"name", "settings"} whose texture reference resolves.
void importBrushPackEntry(PackImportResult& result, BrushLibrary& library,
                          const QJsonObject& entry);

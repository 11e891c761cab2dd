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
};

QJsonObject brushPackManifest(const QString& packKind);
bool checkBrushPackManifest(const QJsonObject& manifest, QString* error);
// {"name": name, "settings": writePackBrushSettingsJson(settings)}.
QJsonObject brushPresetDataJson(const QString& name, const StrokeBrushSettings& settings);
// The portable texture reference of the brush and the effective value of each
// of the eighteen settings.
QJsonObject writePackBrushSettingsJson(const StrokeBrushSettings& settings);
// The same brush with every setting set to its effective value.
StrokeBrushSettings explicitStrokeBrushSettings(const StrokeBrushSettings& settings);

// Adds a pack's presets to the library (not saved). Reading packs is not
// available yet: the result says so.
PackImportResult importBrushPack(const QString& path, BrushLibrary& library);

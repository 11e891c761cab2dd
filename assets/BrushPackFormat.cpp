/*
 * Converts brush settings to and from the JSON of a brush pack and imports whole packs. Effective
 * values are written rather than overrides, so a preset does not lean on the defaults of the place
 * where it is opened. An import checks the container and manifest, takes the assets into the
 * user's stores and only then reads the presets, because a texture reference may resolve only once
 * its stamp or tile is there. A preset that does not resolve is skipped with a warning while the
 * others go on.
 */
#include "assets/BrushPackFormat.h"

#include "assets/BrushAssetSources.h"
#include "assets/BrushLibrary.h"
#include "assets/BrushTextureReference.h"
#include "assets/PackAssetEntries.h"
#include "assets/UserStampPacks.h"
#include "assets/UserStoreMessages.h"
#include "assets/UserTileTextureImport.h"
#include "brushes/StrokeBrushSettingsFallbacks.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QObject>

#include <cmath>

namespace {

// Written into new manifests and compared when reading, so a changed value would make existing
// packs fail the check.
const QString kFormat = QStringLiteral("vx-brush-pack");

} // namespace

QJsonObject brushPackManifest(const QString& packKind) {
    return packManifest(kFormat, packKind);
}

bool checkBrushPackManifest(const QJsonObject& manifest, QString* error) {
    return checkPackManifest(manifest, kFormat, QObject::tr("Not a stroke brush pack file."),
                             QObject::tr("Unsupported stroke brush pack version."), error);
}

QJsonObject brushPresetDataJson(const QString& name, const StrokeBrushSettings& settings) {
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("settings"), writePackBrushSettingsJson(settings)}};
}

QJsonObject writePackBrushSettingsJson(const StrokeBrushSettings& settings) {
    QJsonObject object{
        {QStringLiteral("texture"), portableBrushTextureRefJson(settings.brushIndex)}};
    // Writer and reader both walk this one table, so the keys of the two directions cannot drift
    // apart.
    for (const BrushSettingInfo& info : brushSettingInfos()) {
        const double value = effectiveValue(settings, info.setting);
        if (info.isInteger())
            object.insert(QLatin1String(info.jsonKey), int(value));
        else
            object.insert(QLatin1String(info.jsonKey), value);
    }
    return object;
}

void readPackBrushSettingsJson(const QJsonObject& object, StrokeBrushSettings& settings) {
    for (const BrushSettingInfo& info : brushSettingInfos()) {
        const QJsonValue value = object.value(QLatin1String(info.jsonKey));
        // Only an absent key is skipped. An explicit JSON null is present, so it goes on and reads
        // as 0.
        if (value.isUndefined())
            continue;
        // A pack's number reaches the dab placement: out of range it could
        // make a stroke place no dab or billions of them.
        double number = value.toDouble(0.0);
        // For an integer setting 3.0 stays 3, while 2.5 differs from its truncated 2 and becomes 0
        // instead of being rounded.
        if (info.isInteger() && std::trunc(number) != number)
            number = 0.0;
        settings.setStoredOverride(info.setting, number);
    }
}

bool readStrokeBrushSettingsWithTexture(const QJsonObject& object, StrokeBrushSettings& settings,
                                        QString* error) {
    int index = -1;
    // On failure the caller's settings are still untouched, since they are assigned only below. A
    // missing "texture" reads as an empty object, with no kind, id or index.
    if (!readBrushTextureRef(object.value(QStringLiteral("texture")).toObject(), index, error))
        return false;
    // Starting from fresh settings drops whatever overrides the caller held, so keys absent from
    // the object cannot keep stale values.
    settings = StrokeBrushSettings(index);
    readPackBrushSettingsJson(object, settings);
    return true;
}

// An override is set even where it equals the brush's default, so the result spells out each value
// in the table.
StrokeBrushSettings explicitStrokeBrushSettings(const StrokeBrushSettings& settings) {
    StrokeBrushSettings explicitSettings(settings.brushIndex);
    for (const BrushSettingInfo& info : brushSettingInfos())
        explicitSettings.setOverride(info.setting, effectiveValue(settings, info.setting));
    return explicitSettings;
}

namespace {

// Looks for the folder anywhere in the path, so "pack/assets/stamps/leaf/0.png" counts as well as
// a path that starts with it.
bool hasStampEntries(const PackAssetMap& assets) {
    for (auto it = assets.constBegin(); it != assets.constEnd(); ++it)
        if (it.key().contains(QLatin1String("assets/stamps/"), Qt::CaseInsensitive))
            return true;
    return false;
}

// Takes the pack's assets into the user's stores under the pack's ids and
// saves each store that took something; true when any did.
bool takeInPackAssets(const PackAssetMap& assets, const QString& packBase,
                      PackImportResult& result) {
    const BrushAssetSources& sources = brushAssetSources();
    bool taken = false;
    if (sources.userStamps && hasStampEntries(assets)) {
        const UserStampImportResult stamps =
            importStampsFromPack(*sources.userStamps, assets, packBase);
        if (stamps.count >= 1) {
            // A failed save is only a warning: the stamps are already in the store in memory, and
            // the presets that name them can still be added in this run.
            if (!sources.userStamps->saveUserStamps())
                result.warnings.append(unsavedStampsMessage());
            taken = true;
        } else if (!stamps.error.isEmpty()) {
            result.warnings.append(stamps.error);
        }
    }
    if (sources.userTileTextures &&
        importTexturesFromPack(*sources.userTileTextures, assets, packBase) > 0) {
        if (!sources.userTileTextures->saveUserTileTextures())
            result.warnings.append(unsavedTexturesMessage());
        taken = true;
    }
    return taken;
}

} // namespace

void importBrushPackEntry(PackImportResult& result, BrushLibrary& library,
                          const QJsonObject& entry) {
    // Each entry raises exactly one of the two counts, so their sum is the number of entries
    // handled.
    StrokeBrushSettings settings;
    QString problem;
    const QJsonObject settingsObject = entry.value(QStringLiteral("settings")).toObject();
    if (!readStrokeBrushSettingsWithTexture(settingsObject, settings, &problem)) {
        ++result.skippedCount;
        result.warnings.append(problem.isEmpty() ? QObject::tr("Unknown brush texture reference.")
                                                 : problem);
        return;
    }
    library.addPreset(settings, entry.value(QStringLiteral("name")).toString());
    ++result.importedCount;
}

PackImportResult importBrushPack(const QString& path, BrushLibrary& library) {
    PackImportResult result;
    QJsonObject manifest;
    QJsonObject data;
    PackAssetMap assets;
    // The manifest is checked only after the file was read. Whichever step fails puts its reason
    // into errorMessage, and nothing has been imported by then.
    if (!readPackFile(path, manifest, data, assets, &result.errorMessage) ||
        !checkBrushPackManifest(manifest, &result.errorMessage))
        return result;
    // Only the last suffix is cut: "forest.v2.vxbrush" gives "forest.v2".
    const QString packBase = QFileInfo(path).completeBaseName();
    // A pack without assets passes silently; the warning is for one that carries entries of which
    // no store took any.
    if (!takeInPackAssets(assets, packBase, result) && !assets.isEmpty())
        result.warnings.append(
            QObject::tr("Custom brush assets in this pack were not recognized and were ignored."));
    QList<QJsonObject> entries;
    if (!packPresetEntries(manifest.value(QStringLiteral("packKind")).toString(), data, entries))
        result.errorMessage = QObject::tr("Unsupported stroke brush pack kind.");
    // Entries stand alone: if the second of three does not resolve, importedCount ends at 2 and
    // skippedCount at 1.
    for (const QJsonObject& entry : entries)
        importBrushPackEntry(result, library, entry);
    return result;
}

/*
 * Writes a preset library to a pack file and adds the presets of such a file to a library. An
 * export carries the pictures of user tile textures beside the presets, and an import puts those
 * pictures into the user's store before it reads the presets that refer to them. Problems with
 * single presets or with saving textures become warnings, while an unreadable or foreign file ends
 * the import with an error message. The library itself is not saved here, so the caller does that
 * after an import.
 */
#include "assets/FillTexturePacks.h"

#include "assets/BrushAssetSources.h"
#include "assets/PackAssetEntries.h"
#include "assets/UserStoreMessages.h"
#include "assets/UserTileTextureImport.h"
#include "brushes/BrushCatalogue.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QObject>
#include <QSet>

namespace {

// A preset whose texture reference cannot be read is counted as skipped and the import goes on.
// Others are always added as new ones, with no comparison to what the library holds, so importing
// a pack twice gives "Paper" and "Paper 2".
void importFillPackPreset(FillTextureLibrary& library, PackImportResult& result,
                          const QJsonObject& preset) {
    FillTextureSettings settings;
    QString problem;
    if (!readPackFillTextureSettings(preset.value(QStringLiteral("settings")).toObject(), settings,
                                     &problem)) {
        ++result.skippedCount;
        if (!problem.isEmpty())
            result.warnings.append(problem);
        return;
    }
    const QString id =
        library.createPreset(settings, preset.value(QStringLiteral("name")).toString());
    // Looked up again because the library may have changed the name to keep it unique; the result
    // lists the name actually stored.
    if (const std::optional<FillTexturePreset> added = library.findPreset(id))
        result.presetNames.append(added->name);
    ++result.importedCount;
}

} // namespace

QJsonObject fillPackManifest(const QString& packKind) {
    return packManifest(QStringLiteral("vx-fill-pack"), packKind);
}

bool checkFillPackManifest(const QJsonObject& manifest, QString* error) {
    return checkPackManifest(manifest, QStringLiteral("vx-fill-pack"),
                             QObject::tr("Not a fill texture pack file."),
                             QObject::tr("Unsupported fill texture pack version."), error);
}

QJsonObject fillPackPresetJson(const QString& name, const FillTextureSettings& settings) {
    // The id is left out, so each import gives the preset a fresh one.
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("settings"), packFillTextureSettingsJson(settings)}};
}

bool exportFillTexturePack(const FillTextureLibrary& library, const QString& path, QString* error) {
    QJsonArray entries;
    PackAssetMap assets;
    QSet<int> written;
    const UserTileTextureStore* textures = brushAssetSources().userTileTextures;
    for (const FillTexturePreset& preset : library.presets) {
        const int index = preset.settings.textureId;
        if (preset.id.isEmpty() || index < 0)
            continue;
        entries.append(fillPackPresetJson(preset.name, preset.settings));
        // Built-in, shipped and project textures travel as references only.
        if (textures && isUserTileTexture(index) && !written.contains(index)) {
            exportTextureToPack(*textures, index, assets);
            written.insert(index);
        }
    }
    return writePackFile(path, fillPackManifest(QStringLiteral("library")),
                         QJsonObject{{QStringLiteral("entries"), entries}}, assets, error);
}

PackImportResult importFillTexturePack(FillTextureLibrary& library, const QString& path) {
    PackImportResult result;
    QJsonObject manifest;
    QJsonObject data;
    PackAssetMap assets;
    if (!readPackFile(path, manifest, data, assets, &result.errorMessage) ||
        !checkFillPackManifest(manifest, &result.errorMessage))
        return result;
    UserTileTextureStore* textures = brushAssetSources().userTileTextures;
    // The order of the conditions matters: textures are imported only when there is a store and
    // the pack brought some, and the store is saved only when at least one was taken in. A failed
    // save adds a warning and the presets are still imported.
    if (textures && !assets.isEmpty() &&
        importTexturesFromPack(*textures, assets, QFileInfo(path).completeBaseName()) > 0 &&
        !textures->saveUserTileTextures())
        result.warnings.append(unsavedTexturesMessage());
    QList<QJsonObject> entries;
    if (!packPresetEntries(manifest.value(QStringLiteral("packKind")).toString(), data, entries))
        result.errorMessage = QObject::tr("Unsupported fill texture pack kind.");
    for (const QJsonObject& entry : entries)
        importFillPackPreset(library, result, entry);
    return result;
}

/*
 * Turns one preset into a pack by gathering asset bytes in a map keyed by their path inside the
 * pack, then handing the map, a manifest and the preset's JSON to the pack writer. Stamps and tile
 * textures are gathered in separate passes, each doing nothing for a brush of another sort. Within
 * a pass a user store or the open project writes first and the catalogue fills in only what is
 * still absent, so the order of the steps decides whose images are used.
 */
#include "assets/BrushPackExport.h"

#include "assets/BrushAssetSources.h"
#include "assets/BrushCategories.h"
#include "assets/BrushLibrary.h"
#include "assets/BrushPackFormat.h"
#include "assets/BrushTextureReference.h"
#include "assets/EmbeddedAssetBundles.h"
#include "assets/UserStampStore.h"
#include "assets/UserTileTextureImport.h"
#include "brushes/BrushCatalogue.h"
#include "brushes/BrushIdKinds.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QObject>

namespace {

QByteArray compactJson(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The asset folder of a brush in a pack: named by the id its portable
// reference carries, so an import reconnects the preset to its images.
QString packAssetFolder(const char* kindFolder, int brushIndex) {
    const QString id = brushTextureRefId(brushIndex);
    // An empty result tells the add functions that the brush has no id to file images under, so
    // they add nothing.
    if (id.isEmpty())
        return {};
    // The id gets the same cleaning as in portableBrushTextureRefJson, so folder and reference
    // agree: "stamps" with the id "set/leaf" gives "assets/stamps/set_leaf/".
    return QStringLiteral("assets/%1/%2/").arg(QLatin1String(kindFolder), sanitizeAssetId(id));
}

// The user's own files first, then the bytes the open project carries, then
// the catalogue's images.
void collectStampAssets(int brushIndex, PackAssetMap& assets) {
    if (!stampNeedsPackAssets(brushIndex))
        return;
    const BrushAssetSources& sources = brushAssetSources();
    if (sources.userStamps && sources.userStamps->containsBrushIndex(brushIndex))
        sources.userStamps->exportStampToPack(brushIndex, assets);
    else if (sources.projectStamps &&
             hasUnresolvedEmbeddedAsset(*sources.projectStamps, brushIndex))
        writeEmbeddedStampToPack(*sources.projectStamps, brushIndex, assets);
    // Runs after either branch as well as when neither applied. It leaves a folder that already
    // holds a PNG alone, so it acts as the fallback for a source that delivered no image.
    addStampImagesToPack(brushIndex, assets);
}

void collectTextureAssets(int brushIndex, PackAssetMap& assets) {
    if (!textureNeedsPackAssets(brushIndex))
        return;
    const BrushAssetSources& sources = brushAssetSources();
    // An empty id means the user's store does not hold this index, and only then are the project's
    // bytes considered.
    if (sources.userTileTextures &&
        !sources.userTileTextures->textureIdForBrushIndex(brushIndex).isEmpty())
        exportTextureToPack(*sources.userTileTextures, brushIndex, assets);
    else if (sources.projectTextures &&
             hasUnresolvedEmbeddedAsset(*sources.projectTextures, brushIndex))
        writeEmbeddedTextureToPack(*sources.projectTextures, brushIndex, assets);
    addTextureImagesToPack(brushIndex, assets);
}

} // namespace

bool exportBrushPack(const BrushLibraryEntry& entry, const QString& path, QString* error) {
    const int index = entry.settings.brushIndex;
    if (entry.id.isEmpty() || index < 0) {
        if (error)
            *error = QObject::tr("Invalid brush preset.");
        return false;
    }
    const PackAssetMap assets = collectBrushPackAssets(index);
    // A built-in brush fails both tests, so its empty map is accepted and the pack carries just
    // the reference and settings. A custom brush needs at least one filled entry, or the export
    // ends before the writer is called.
    if ((stampNeedsPackAssets(index) || textureNeedsPackAssets(index)) && !packHasAssets(assets)) {
        if (error)
            *error = QObject::tr(
                "Could not find the custom stamp or texture images to include in this brush pack.");
        return false;
    }
    return writePackFile(path, brushPackManifest(QStringLiteral("preset")),
                         brushPresetDataJson(entry.name, entry.settings), assets, error);
}

PackAssetMap collectBrushPackAssets(int brushIndex) {
    PackAssetMap assets;
    collectStampAssets(brushIndex, assets);
    collectTextureAssets(brushIndex, assets);
    return assets;
}

// Every stamp past the built-ins: pack, user and project stamps all take slots
// after them.
bool stampNeedsPackAssets(int brushIndex) {
    // The built-ins fill the slots from kFirstStampId up to, but not including, this sum, so the
    // sum itself is the first index that needs its images packed.
    return isStampBrushId(brushIndex) && brushIndex >= kFirstStampId + kBuiltinStampCount;
}

bool textureNeedsPackAssets(int brushIndex) {
    return isUserTileTexture(brushIndex) || isPackBrushTexture(brushIndex) ||
           isProjectTexture(brushIndex);
}

void addStampImagesToPack(int brushIndex, PackAssetMap& assets) {
    const QString folder = packAssetFolder("stamps", brushIndex);
    // One filled PNG in the folder is enough to stop here, so variants from the catalogue are not
    // mixed into a set that a store has written.
    if (folder.isEmpty() || packHasStampImages(assets, folder))
        return;
    for (int v = 0; v < stampVariantCount(brushIndex); ++v) {
        QByteArray png;
        // The file name keeps the variant's own number even when another cannot be encoded: of
        // three variants with a null second one, 0.png and 2.png are added.
        if (encodePixmapPng(stampVariantPixmap(brushIndex, v), png))
            assets.insert(folder + QStringLiteral("%1.png").arg(v), png);
    }
    const QString meta = folder + QStringLiteral("meta.json");
    if (!assets.contains(meta))
        assets.insert(meta,
                      compactJson({{QStringLiteral("displayName"), brushDisplayName(brushIndex)}}));
}

void addTextureImagesToPack(int brushIndex, PackAssetMap& assets) {
    const QString folder = packAssetFolder("textures", brushIndex);
    const QString tile = folder + QStringLiteral("tile.png");
    // The folder has to be tested too: with an empty folder, tile would be plain "tile.png" and
    // land outside "assets/".
    if (folder.isEmpty() || assets.contains(tile))
        return;
    QByteArray png;
    if (!encodePixmapPng(brushTexturePixmap(brushIndex), png))
        return;
    // Both entries are added only after the encoding worked, so this function never adds a
    // tile.json without its image.
    assets.insert(tile, png);
    assets.insert(
        folder + QStringLiteral("tile.json"),
        compactJson({{QStringLiteral("preserveColor"), brushTexturePreservesColor(brushIndex)},
                     {QStringLiteral("displayName"), brushDisplayName(brushIndex)}}));
}

bool packHasAssets(const PackAssetMap& assets) {
    for (auto it = assets.constBegin(); it != assets.constEnd(); ++it)
        if (it.key().startsWith(QLatin1String("assets/"), Qt::CaseInsensitive) &&
            !it.value().isEmpty())
            return true;
    return false;
}

// The prefix is expected to end in a slash, as packAssetFolder builds it; without one, a folder
// "leaf" would also match the files of "leaf2".
bool packHasStampImages(const PackAssetMap& assets, const QString& folderPrefix) {
    for (auto it = assets.constBegin(); it != assets.constEnd(); ++it)
        if (it.key().startsWith(folderPrefix, Qt::CaseInsensitive) &&
            it.key().endsWith(QLatin1String(".png"), Qt::CaseInsensitive) && !it.value().isEmpty())
            return true;
    return false;
}

// A null pixmap leaves bytes untouched. Past that point the buffer writes straight into the
// caller's array, so its content counts only when the result is true.
bool encodePixmapPng(const QPixmap& pixmap, QByteArray& bytes) {
    if (pixmap.isNull())
        return false;
    bytes.clear();
    QBuffer buffer(&bytes);
    return buffer.open(QIODevice::WriteOnly) && pixmap.save(&buffer, "PNG");
}

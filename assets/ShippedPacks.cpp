/*
 * Fills the process-wide catalogue with the brushes and fill textures that come with the program.
 * Control runs from a name to its existing folders, from each folder to its category subfolders,
 * and from each of those to its pack files, which are read one at a time. A pack's assets are
 * registered first and its presets afterwards, because a preset finds its target through the
 * indexes collected in ShippedPackAssets. A folder or pack that cannot be used is passed over, and
 * the scan goes on with the next.
 */
#include "assets/ShippedPacks.h"

#include "assets/BrushCategoryIds.h"
#include "assets/PackAssetEntries.h"
#include "assets/PackContainer.h"
#include "assets/ShippedPackIntake.h"
#include "geometry/AppRelativePath.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QStandardPaths>

namespace {

// The fixed name order makes packs register in the same sequence for the same files. An empty
// pattern list filters nothing, which is how the category folders are listed.
QFileInfoList visibleEntries(const QDir& dir, QDir::Filters filters, const QStringList& patterns) {
    QFileInfoList entries =
        dir.entryInfoList(patterns, filters | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    // Names with a leading dot count as hidden on Unix but not on Windows, so they are taken out
    // here for both.
    entries.removeIf(
        [](const QFileInfo& info) { return info.fileName().startsWith(QLatin1Char('.')); });
    return entries;
}

} // namespace

QStringList shippedPackFolders(const QString& name) {
    // Beside the program first (a build or a portable copy), then the
    // installed data folders (/usr/share/…), each existing folder once.
    QStringList folders;
    QStringList seen;
    const QStringList candidates = QStringList{appRelativePath(name)} +
                                   QStandardPaths::locateAll(QStandardPaths::AppDataLocation, name,
                                                             QStandardPaths::LocateDirectory);
    for (const QString& candidate : candidates) {
        // The canonical path resolves links, so two routes to one folder compare equal. It is
        // empty for a path that does not exist, which drops that candidate.
        const QString canonical = QFileInfo(candidate).canonicalFilePath();
        if (canonical.isEmpty() || seen.contains(canonical))
            continue;
        seen.append(canonical);
        folders.append(candidate);
    }
    return folders;
}

void loadShippedBrushPacks() {
    // The catalogue is process-wide: a second main window must not register
    // the same packs again under new indexes.
    static bool loaded = false;
    if (loaded)
        return;
    // Set before the scan, so a call that finds no folders also counts as the one reading.
    loaded = true;
    for (const QString& folder : shippedPackFolders(QStringLiteral("Brushes")))
        scanShippedPackFolder(folder, {QStringLiteral("*.vxbrush")}, true);
    for (const QString& folder : shippedPackFolders(QStringLiteral("Textures")))
        scanShippedPackFolder(folder, {QStringLiteral("*.vxfill")}, false);
}

void scanShippedPackFolder(const QString& folder, const QStringList& patterns, bool isBrush) {
    const QDir root(folder);
    // QDir takes an empty path as the current directory, so an empty name has to be caught here.
    if (folder.isEmpty() || !root.exists())
        return;
    for (const QFileInfo& category : visibleEntries(root, QDir::Dirs, {})) {
        const QString name = category.fileName();
        // The category is registered before its packs and even when it holds none.
        if (isBrush)
            registerShippedBrushCategory(name);
        else
            registerShippedFillCategory(name);
        const QDir dir(category.absoluteFilePath());
        for (const QFileInfo& pack : visibleEntries(dir, QDir::Files, patterns))
            readShippedPack(pack.absoluteFilePath(), name, isBrush);
    }
}

void readShippedPack(const QString& path, const QString& category, bool isBrush) {
    QJsonObject manifest;
    QJsonObject data;
    PackAssetMap assets;
    if (!readPackFile(path, manifest, data, assets, nullptr))
        return;
    const QString format =
        isBrush ? QStringLiteral("vx-brush-pack") : QStringLiteral("vx-fill-pack");
    // The manifest decides, not the file extension: a fill pack renamed to ".vxbrush" stops here
    // before anything is registered.
    if (manifest.value(QStringLiteral("format")).toString() != format)
        return;
    // Only the last suffix goes: "Oak.v2.vxbrush" gives "Oak.v2". This base also becomes part of
    // each source key, whereas displayName only serves as the fallback name.
    const QString packBase = QFileInfo(path).completeBaseName();
    const QString trimmedName = data.value(QStringLiteral("name")).toString().trimmed();
    const QString displayName = trimmedName.isEmpty() ? packBase : trimmedName;
    const QString packKind = manifest.value(QStringLiteral("packKind")).toString();

    ShippedPackAssets registered;
    QList<QJsonObject> entries;
    if (isBrush) {
        registerShippedStamps(assets, category, packBase, displayName, registered);
        registerShippedBrushTextures(assets, category, packBase, displayName, registered);
        if (registered.brushIndexes.isEmpty())
            return;
        // A one-brush preset pack describes that brush, whatever its reference says.
        if (packKind == QLatin1String("preset") && registered.brushIndexes.size() == 1) {
            applyShippedBrushPresetSettings(data.value(QStringLiteral("settings")).toObject(),
                                            registered.brushIndexes.front());
            return;
        }
        packPresetEntries(packKind, data, entries);
        for (const QJsonObject& entry : entries)
            registerShippedBrushPreset(registered, entry);
    } else {
        registerShippedFillTextures(assets, category, packBase, displayName, registered);
        if (registered.fillTextureIds.isEmpty())
            return;
        packPresetEntries(packKind, data, entries);
        for (const QJsonObject& entry : entries)
            registerShippedFillPreset(registered, entry);
    }
}

/*
 * Brings stamps from a pack into the user's library and holds the naming and folder rules used for
 * that. An import groups the pack's assets by stamp id, decodes the variants to masks, writes them
 * as numbered PNG files, then loads those files back and registers them in the brush catalogue.
 * The record joins the store only after registration succeeds, and a stamp that fails on the way
 * has its folder removed. The store's list is not written to disk here.
 */
#include "assets/UserStampPacks.h"

#include "assets/PackAssetEntries.h"

#include "assets/BrushTextureReference.h"
#include "brushes/BrushCatalogue.h"
#include "model/ImageReading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <algorithm>

namespace {

// Every variant is decoded before the first file is written, so a damaged image refuses the stamp
// without leaving anything on disk. The name comes from "displayName" in the meta data, then from
// the pack's fallback name, then from the id.
bool importPackStamp(UserStampStore& store, const QString& id, const QByteArray& meta,
                     const QMap<int, QByteArray>& variants, const QString& fallbackName) {
    if (variants.isEmpty() || variants.size() > kMaxStampVariants)
        return false;
    QString name;
    if (!meta.isEmpty()) {
        const QJsonDocument document = QJsonDocument::fromJson(meta);
        if (document.isObject())
            name = document.object().value(QStringLiteral("displayName")).toString();
    }
    if (name.trimmed().isEmpty())
        name = fallbackName.trimmed().isEmpty() ? id : fallbackName;
    // All variants share one cell, the largest that any of them asks for and at least 64: sizes 40
    // and 200 give 200, two of 40 give 64.
    int cellSize = 64;
    QList<QImage> images;
    for (const QByteArray& bytes : variants) {
        const StampVariantMask variant = stampVariantMask(boundedImageFromData(bytes));
        if (variant.mask.isNull())
            return false;
        cellSize = std::max(cellSize, variant.cellSize);
        images.append(variant.mask);
    }
    UserStamp record;
    record.id = id;
    record.name = store.uniqueStampName(name);
    record.cellSize = cellSize;
    const QString folder = UserStampStore::stampFolderPath(id);
    if (folder.isEmpty())
        return false;
    QDir().mkpath(folder);
    QStringList saved;
    for (int k = 0; k < images.size(); ++k) {
        const QString path = stampVariantFilePath(id, k);
        // Stopping here leaves fewer saved paths than images, which the test after the loop takes
        // as failure.
        if (!saveStampImage(fitStampImage(images[k], cellSize), path, nullptr))
            break;
        saved.append(path);
    }
    if (saved.size() == images.size() && registerStampFiles(store, record, saved))
        return true;
    removeAssetFolder(userStampLibraryPath(), id);
    return false;
}

} // namespace

bool isPlainAssetId(const QString& id) {
    return !id.isEmpty() && id.size() <= 128 && sanitizeAssetId(id) == id;
}

bool removeAssetFolder(const QString& library, const QString& id) {
    const QString folder = assetPathInFolder(library, id);
    if (folder.isEmpty())
        return false;
    // The link test must come before exists(), which follows links and would report a dangling one
    // as missing.
    const QFileInfo info(folder);
    if (info.isSymLink())
        return QFile::remove(folder);
    if (!info.exists())
        return true;
    const QString root = QFileInfo(library).canonicalFilePath();
    const QString canonical = info.canonicalFilePath();
    // The slash belongs to the test: without it a sibling such as "stamps2" would pass as lying
    // inside "stamps". It also rules out the library folder itself.
    if (root.isEmpty() || !canonical.startsWith(root + QLatin1Char('/'))) {
        qWarning() << "[assets] refusing to remove" << folder;
        return false;
    }
    return QDir(folder).removeRecursively();
}

QString uniqueAssetName(const QString& name, const QString& blankName, const QStringList& names) {
    const QString trimmed = name.trimmed().isEmpty() ? blankName : name.trimmed();
    const auto taken = [&names](const QString& candidate) {
        return names.contains(candidate, Qt::CaseInsensitive);
    };
    if (!taken(trimmed))
        return trimmed;
    // With "leaf" and "Leaf (2)" taken, "Leaf" becomes "Leaf (3)". The suffix used after 999 is
    // not checked against the names.
    for (int i = 2; i <= 999; ++i) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(trimmed).arg(i);
        if (!taken(candidate))
            return candidate;
    }
    return trimmed + QStringLiteral(" (custom)");
}

QString stampVariantFilePath(const QString& id, int variant) {
    const QString folder = UserStampStore::stampFolderPath(id);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/%1.png").arg(variant);
}

// All files are loaded at the record's cell size before the catalogue is touched, so a bad file
// needs no undoing. The record gets its index and count only on success.
bool registerStampFiles(UserStampStore& store, UserStamp& record, const QStringList& savedPaths) {
    if (savedPaths.isEmpty())
        return false;
    QList<QPixmap> variants;
    for (const QString& path : savedPaths) {
        QPixmap pixmap;
        if (!loadStampVariant(path, record.cellSize, pixmap, nullptr))
            return false;
        variants.append(pixmap);
    }
    // A new stamp has no saved slot to ask for, hence -1.
    const int index = registerUserStamp(variants, -1, record.name);
    if (index < 0)
        return false;
    record.brushIndex = index;
    record.variantCount = int(savedPaths.size());
    store.stamps.append(record);
    return true;
}

UserStampImportResult importStampsFromPack(UserStampStore& store, const PackAssetMap& assets,
                                           const QString& fallbackName) {
    const QMap<QString, PackStampGroup> groups = packStampGroups(assets);
    UserStampImportResult result;
    if (groups.isEmpty()) {
        result.error = QObject::tr("No stamp assets were found in the pack.");
        return result;
    }
    int counted = 0;
    for (auto it = groups.constBegin(); it != groups.constEnd(); ++it) {
        // The id names a folder below the library: one that is not a plain
        // name is refused rather than renamed, so nothing else is touched.
        if (!isPlainAssetId(it.key()))
            continue;
        // The store is asked first, so a stamp already held keeps its files and name. The error is
        // set only when no stamp counts; one success among several failures still reports a count.
        if (store.brushIndexForStampRef(QStringLiteral("user-stamp"), it.key()) >= 0 ||
            importPackStamp(store, it.key(), it->meta, it->variants, fallbackName))
            ++counted;
    }
    if (counted == 0)
        result.error = QObject::tr("No stamp assets could be imported from the pack.");
    else
        result.count = counted;
    return result;
}

/*
 * Keeps the user's own stamp brushes: a JSON list of records, a library folder with numbered PNG
 * files per stamp, and matching entries in the brush catalogue. Imported images become white masks
 * whose alpha is the shape, are fitted into a square cell, saved and then registered, and the
 * resulting index is put in the record. Loading restores each record from its files. Importing and
 * deleting change the list in memory, the files and the catalogue, but not the JSON list, so
 * saveUserStamps has to follow. Stamps are identified by id, because an index may change when its
 * slot is taken.
 */
#include "assets/UserStampStore.h"

#include "assets/BrushPackExport.h"
#include "assets/BrushTextureReference.h"
#include "assets/SavedRecords.h"
#include "assets/UserStampPacks.h"
#include "assets/UserStoreMessages.h"
#include "brushes/BrushCatalogue.h"
#include "model/ImageReading.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QSettings>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace {

// importStampsFromPack passes the same text as a literal. If the two differed, stamps already held
// would look new and be imported again.
const QString kStampRefKind = QStringLiteral("user-stamp");

QString variantPath(const QString& folder, int variant) {
    return folder + QStringLiteral("/%1.png").arg(variant);
}

bool removeStampFolder(const QString& id) {
    return removeAssetFolder(userStampLibraryPath(), id);
}

// JSON numbers arrive as doubles. A fraction such as 2.5, a value beyond int such as 3000000000,
// or a string gives the fallback. The range is tested before the cast, since converting a double
// outside int's range is undefined.
int jsonInt(const QJsonObject& object, const char* key, int fallback) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    return std::trunc(number) == number && number >= -2147483648.0 && number <= 2147483647.0
               ? int(number)
               : fallback;
}

} // namespace

QString userStampsFilePath() {
    return settingsFolderPath() + QStringLiteral("/user-stamps.json");
}

QString userStampLibraryPath() {
    return settingsFolderPath() + QStringLiteral("/stamps");
}

// An image with at least one pixel that is not fully opaque already carries its shape in the alpha
// and is returned as it is. Any other image, including one whose alpha channel is 255 throughout,
// gets its alpha from its darkness.
QImage toStampMask(const QImage& image) {
    if (image.isNull())
        return image;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    if (image.hasAlphaChannel()) {
        for (int y = 0; y < argb.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x)
                if (qAlpha(line[x]) < 255)
                    return image;
        }
    }
    // Opaque: dark strokes on a light ground become the shape.
    QImage mask(argb.size(), QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // The weights add up to 1, so a grey keeps its value: black gives alpha 255, grey 128
            // gives 127 and white gives 0.
            const long luminance =
                std::lround(0.299 * qRed(in[x]) + 0.587 * qGreen(in[x]) + 0.114 * qBlue(in[x]));
            int alpha = std::clamp(int(255 - luminance), 0, 255);
            // Near-white ground, such as grey 252 with alpha 3, is cleared so that it leaves no
            // faint veil around the shape.
            if (alpha < 4)
                alpha = 0;
            out[x] = qRgba(255, 255, 255, alpha);
        }
    }
    return mask;
}

// Scales the image up or down to the largest size that fits the square cell and centres it. A 200
// by 100 image in a cell of 64 has the scale min(0.32, 0.64) = 0.32, becomes 64 by 32 and starts
// at left 0, top 16. Null input or a cell size of zero or less gives a null image.
QImage fitStampImage(const QImage& image, int cellSize) {
    if (image.isNull() || cellSize <= 0)
        return {};
    // Scaling premultiplied pixels gives the same alpha without converting
    // back, and only the alpha is kept.
    const QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const double w = std::max(premultiplied.width(), 1);
    const double h = std::max(premultiplied.height(), 1);
    const double s = std::min(cellSize / w, cellSize / h);
    // The lower bound keeps very thin images: 1000 by 1 in a cell of 64 would round to height 0,
    // which cannot be scaled to.
    const int targetW = std::clamp(int(std::lround(w * s)), 1, cellSize);
    const int targetH = std::clamp(int(std::lround(h * s)), 1, cellSize);
    const QImage scaled =
        premultiplied.scaled(targetW, targetH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage result(cellSize, cellSize, QImage::Format_ARGB32_Premultiplied);
    if (scaled.isNull() || result.isNull())
        return {};
    // A new QImage has undefined contents, and the loop below writes only the area of the scaled
    // image, so the margins must be cleared first.
    result.fill(Qt::transparent);
    const int left = (cellSize - targetW) / 2;
    const int top = (cellSize - targetH) / 2;
    for (int y = 0; y < targetH; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(top + y)) + left;
        for (int x = 0; x < targetW; ++x) {
            const quint32 alpha = qAlpha(in[x]);
            out[x] = alpha == 0 ? 0u : (alpha << 24) | 0xFFFFFFu;
        }
    }
    return result;
}

// The cell size is worked out from the original width and height, not from the shrunk copy.
// Shrinking comes before the mask is made, so the pixel loops run over the smaller image.
StampVariantMask stampVariantMask(const QImage& image) {
    if (image.isNull())
        return {};
    // Only the shrunk copy is kept: a stamp of many large variants never
    // holds more than one of them at full size.
    const bool large = image.width() > kMaxStampCellSize || image.height() > kMaxStampCellSize;
    return {toStampMask(large ? image.scaled(kMaxStampCellSize, kMaxStampCellSize,
                                             Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              : image),
            stampCanvasSize(image.width(), image.height())};
}

// Fits the image again even though saved files were fitted before, so a file replaced by one of
// another size still comes out in the record's cell. The pixmap is assigned only after reading and
// fitting succeeded.
bool loadStampVariant(const QString& path, int cellSize, QPixmap& out, QString* error) {
    QImageReader reader(path);
    const QImage image = readBoundedImage(reader, error);
    if (image.isNull())
        return false;
    const QImage fitted = fitStampImage(image, cellSize);
    if (fitted.isNull()) {
        if (error)
            *error = QObject::tr("Could not normalize stamp image %1.").arg(path);
        return false;
    }
    out = QPixmap::fromImage(fitted);
    return !out.isNull();
}

// Creates the parent folder as needed; if that fails, saving the image fails too and sets the
// error.
bool saveStampImage(const QImage& image, const QString& path, UserStampImportResult* result) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (image.save(path, "PNG"))
        return true;
    if (result)
        result->error = QObject::tr("Could not save stamp image to %1.").arg(path);
    return false;
}

// A missing file is a normal first start and returns true with an empty list. A file that does not
// load, or whose version is absent or not 1, returns false.
bool UserStampStore::loadUserStamps() {
    stamps.clear();
    m_file.hold({});
    const QString path = userStampsFilePath();
    if (!QFileInfo::exists(path))
        return true;
    QJsonObject root;
    if (!m_file.load(path, root) || jsonInt(root, "version", 0) != 1) {
        // The records may still be recovered by hand; the next save must not
        // overwrite them.
        qWarning() << "[stamps] unreadable" << path << "kept as" << keepUnreadableFile(path);
        m_file.hold({});
        return false;
    }
    takeInRecords(root);
    return true;
}

// Loading and a successful save both end here. The store supplies its current stamps, the records
// found in the root, and the two steps for taking a stamp out of the catalogue and for bringing
// one back from its files.
void UserStampStore::takeInRecords(const QJsonObject& root) {
    adoptSavedRecords(
        stamps, recordsOf(root), [](const UserStamp& record) { removeUserStamp(record.brushIndex); },
        restoreStamp);
    // A record that did not come back stays in the file for a later start.
    m_file.hold(recordsJson());
}

// Turns the saved entries into records without touching files or the catalogue. Missing numbers
// get defaults: cell size 64 and one variant, but index -1, which drops the record.
QList<UserStamp> UserStampStore::recordsOf(const QJsonObject& root) {
    QList<UserStamp> read;
    QSet<QString> seenIds;
    for (const QJsonValue& value : root.value(QStringLiteral("entries")).toArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject object = value.toObject();
        UserStamp record;
        record.id = object.value(QStringLiteral("id")).toString();
        record.name = object.value(QStringLiteral("name")).toString();
        record.brushIndex = jsonInt(object, "brushIndex", -1);
        record.cellSize = std::clamp(jsonInt(object, "cellSize", 64), 1, kMaxStampCellSize);
        record.variantCount = jsonInt(object, "variantCount", 1);
        // Tested before the id is noted as seen, so an unusable entry does not block a later
        // usable one with the same id.
        if (record.id.isEmpty() || record.brushIndex < 0)
            continue;
        // One folder per stamp: a second record of the id would take over
        // the first's files. Two stamps of one saved slot are two copies'
        // imports; the second takes a free slot as it comes in.
        if (seenIds.contains(record.id)) {
            qWarning() << "[stamps] skipping duplicate record" << record.id;
            continue;
        }
        seenIds.insert(record.id);
        read.append(record);
    }
    // Ascending indices let every stamp get its saved slot back.
    std::stable_sort(read.begin(), read.end(), [](const UserStamp& a, const UserStamp& b) {
        return a.brushIndex < b.brushIndex;
    });
    return read;
}

// Succeeds only as a whole: files 0 to variantCount - 1 must all load, and the catalogue is not
// touched before they have.
bool UserStampStore::restoreStamp(UserStamp& record) {
    if (record.id.isEmpty() || record.variantCount > kMaxStampVariants)
        return false;
    const QString folder = stampFolderPath(record.id);
    if (folder.isEmpty())
        return false;
    QList<QPixmap> variants;
    for (int i = 0; i < record.variantCount; ++i) {
        QPixmap pixmap;
        if (!loadStampVariant(variantPath(folder, i), record.cellSize, pixmap, nullptr))
            return false;
        variants.append(pixmap);
    }
    // Where its saved slot is taken (a project's stamp, another copy's
    // import), a free one: references name the stamp by id.
    record.brushIndex = registerUserStamp(variants, record.brushIndex, record.name);
    return record.brushIndex >= 0;
}

QJsonObject UserStampStore::recordsJson() const {
    QJsonArray entries;
    for (const UserStamp& record : stamps) {
        if (record.id.isEmpty() || record.brushIndex < 0)
            continue;
        entries.append(QJsonObject{{QStringLiteral("id"), record.id},
                                   {QStringLiteral("name"), record.name},
                                   {QStringLiteral("brushIndex"), record.brushIndex},
                                   {QStringLiteral("cellSize"), record.cellSize},
                                   {QStringLiteral("variantCount"), record.variantCount}});
    }
    return {{QStringLiteral("version"), 1}, {QStringLiteral("entries"), entries}};
}

bool UserStampStore::saveUserStamps() {
    QJsonObject root = recordsJson();
    const QString path = userStampsFilePath();
    QString problem;
    // On failure the function returns before takeInRecords, so the stamps in memory remain usable
    // until the program closes.
    if (!m_file.save(path, root, &problem)) {
        qWarning() << "[stamps] could not save" << path << problem;
        return false;
    }
    takeInRecords(root);
    return true;
}



QString unsavedStampsMessage() {
    return QObject::tr("The custom stamps could not be saved to %1; the change lasts only until "
                       "the program closes.")
        .arg(QDir::toNativeSeparators(userStampsFilePath()));
}

// Writes the variants into a new library folder without touching the store or the catalogue. The
// caller owns that folder and must pass the result to registerPreparedStamp or
// discardPreparedStamp, or the files stay behind unlisted.
PreparedStamp prepareStampImages(const QList<StampVariantMask>& variants) {
    PreparedStamp prepared;
    if (variants.isEmpty() || variants.size() > kMaxStampVariants) {
        prepared.error = QObject::tr("A stamp brush can include at most %1 PNG variants.")
                             .arg(kMaxStampVariants);
        return prepared;
    }
    QList<QImage> masks;
    // The largest cell size of all variants is needed before the first one is fitted, so this loop
    // must finish before any saving.
    int cellSize = 64;
    for (const StampVariantMask& variant : variants) {
        cellSize = std::max(cellSize, variant.cellSize);
        masks.append(variant.mask);
    }
    // A fresh UUID gives the stamp a folder of its own, so clearing up after a failure cannot
    // touch another stamp's files.
    prepared.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    prepared.cellSize = cellSize;
    const QString folder = UserStampStore::stampFolderPath(prepared.id);
    QDir().mkpath(folder);
    for (int i = 0; i < masks.size(); ++i) {
        const QString path = variantPath(folder, i);
        UserStampImportResult saved;
        if (!saveStampImage(fitStampImage(masks[i], cellSize), path, &saved)) {
            // If the third of five variants fails, the two already saved go as well. The id stays
            // set, so callers must judge success by the error and not by the id.
            removeStampFolder(prepared.id);
            prepared.error = saved.error;
            prepared.savedPaths.clear();
            return prepared;
        }
        prepared.savedPaths.append(path);
    }
    return prepared;
}

void discardPreparedStamp(const PreparedStamp& prepared) {
    if (!prepared.id.isEmpty())
        removeStampFolder(prepared.id);
}

// All images are read before any file is written, so one unreadable image refuses the whole import
// and leaves nothing on disk. Empty paths are dropped before the count is checked.
UserStampImportResult UserStampStore::importStampImages(const QStringList& paths,
                                                        const QString& name) {
    UserStampImportResult result;
    QStringList files = paths;
    files.removeAll(QString());
    if (files.isEmpty()) {
        result.error = QObject::tr("No PNG files were selected.");
        return result;
    }
    if (files.size() > kMaxStampVariants) {
        result.error = QObject::tr("A stamp brush can include at most %1 PNG variants.")
                           .arg(kMaxStampVariants);
        return result;
    }
    QList<StampVariantMask> variants;
    for (const QString& path : files) {
        QImageReader reader(path);
        QString problem;
        const QImage image = readBoundedImage(reader, &problem);
        if (image.isNull()) {
            result.error = QObject::tr("Could not read %1: %2").arg(path, problem);
            return result;
        }
        variants.append(stampVariantMask(image));
    }
    const PreparedStamp prepared = prepareStampImages(variants);
    if (!prepared.error.isEmpty()) {
        result.error = prepared.error;
        return result;
    }
    const QString trimmed = name.trimmed();
    // Without a given name the stamp takes that of its first file, less the last suffix:
    // "oak.leaf.png" gives "oak.leaf".
    return registerPreparedStamp(
        prepared, trimmed.isEmpty() ? QFileInfo(files.first()).completeBaseName() : trimmed);
}

// Takes over the prepared folder in either case: it becomes the stamp's folder, or it is removed
// when registration fails. Discarding the same prepared stamp after a success would delete the
// files of a registered stamp.
UserStampImportResult UserStampStore::registerPreparedStamp(const PreparedStamp& prepared,
                                                            const QString& name) {
    UserStampImportResult result;
    UserStamp record;
    record.id = prepared.id;
    record.name = uniqueStampName(name);
    record.cellSize = prepared.cellSize;
    if (prepared.id.isEmpty() || !registerNewStamp(record, prepared.savedPaths)) {
        discardPreparedStamp(prepared);
        result.error = QObject::tr("Could not register the custom stamp.");
        return result;
    }
    result.id = record.id;
    result.brushIndex = record.brushIndex;
    result.count = record.variantCount;
    result.cellSize = record.cellSize;
    return result;
}

bool UserStampStore::registerNewStamp(UserStamp& record, const QStringList& savedPaths) {
    return registerStampFiles(*this, record, savedPaths);
}

bool UserStampStore::deleteUserStamp(int brushIndex, QString* error) {
    const auto it = std::find_if(stamps.begin(), stamps.end(), [&](const UserStamp& record) {
        return record.brushIndex == brushIndex;
    });
    if (it == stamps.end()) {
        if (error)
            *error = QObject::tr("Custom stamp not found.");
        return false;
    }
    // The folder goes first, because its id is read from the record that the next step erases.
    removeStampFolder(it->id);
    stamps.erase(it);
    if (!removeUserStamp(brushIndex)) {
        if (error)
            *error = QObject::tr("Could not unregister the custom stamp.");
        return false;
    }
    return true;
}

// Writes the layout importStampsFromPack reads: a "meta.json" with the display name and numbered
// PNG files under the stamp's id. An unknown index adds nothing.
void UserStampStore::exportStampToPack(int brushIndex, PackAssetMap& assets) const {
    const auto it = std::find_if(stamps.begin(), stamps.end(), [&](const UserStamp& record) {
        return record.brushIndex == brushIndex;
    });
    if (it == stamps.end())
        return;
    const QString prefix = QStringLiteral("assets/stamps/%1/").arg(sanitizeAssetId(it->id));
    assets.insert(prefix + QStringLiteral("meta.json"),
                  QJsonDocument(QJsonObject{{QStringLiteral("displayName"), it->name}})
                      .toJson(QJsonDocument::Compact));
    const QString folder = stampFolderPath(it->id);
    for (int i = 0; i < it->variantCount && !folder.isEmpty(); ++i) {
        QFile file(variantPath(folder, i));
        if (file.open(QIODevice::ReadOnly))
            assets.insert(prefix + QStringLiteral("%1.png").arg(i), file.readAll());
    }
    // A single image file found is enough to end here; the catalogue stands in only when none
    // could be added.
    if (packHasStampImages(assets, prefix))
        return;
    // The files are gone: the catalogue still holds the images.
    for (int i = 0; i < std::max(stampVariantCount(brushIndex), 1); ++i) {
        QByteArray png;
        if (encodePixmapPng(stampVariantPixmap(brushIndex, i), png))
            assets.insert(prefix + QStringLiteral("%1.png").arg(i), png);
    }
}

// An empty id can stand for "not found" because stamps without an id are refused when read,
// imported or registered.
bool UserStampStore::containsBrushIndex(int brushIndex) const {
    return !stampIdForBrushIndex(brushIndex).isEmpty();
}

QString UserStampStore::stampIdForBrushIndex(int brushIndex) const {
    for (const UserStamp& stamp : stamps)
        if (stamp.brushIndex == brushIndex)
            return stamp.id;
    return {};
}

// Gives the index the stamp has in this session, which may differ from the one it had when the
// reference was written. Another kind, an empty id or an unknown id gives -1.
int UserStampStore::brushIndexForStampRef(const QString& kind, const QString& id) const {
    if (kind != kStampRefKind || id.isEmpty())
        return -1;
    for (const UserStamp& stamp : stamps)
        if (stamp.id == id)
            return stamp.brushIndex;
    return -1;
}

// Compares only with the user's own stamps, so a name may still match that of a shipped brush.
QString UserStampStore::uniqueStampName(const QString& name) const {
    QStringList names;
    for (const UserStamp& stamp : stamps)
        names.append(stamp.name);
    return uniqueAssetName(name, QObject::tr("Custom Stamp"), names);
}

// Can be empty when the id names no folder in the library; code that builds file paths from it has
// to test for that, or the path would begin at the file system root.
QString UserStampStore::stampFolderPath(const QString& id) {
    return assetPathInFolder(userStampLibraryPath(), id);
}

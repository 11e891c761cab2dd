/*
 * Keeps the list of custom tile textures in step with a JSON index file and with the brush
 * catalogue. Loading and saving both end in takeInEntries, which parses the entries, passes
 * adoptSavedRecords the callbacks that register and unregister brushes, and then gives m_file the
 * resulting list as the base of the next merge. Images and metadata sit in one folder per id and
 * are only read here. A brush index is a slot that may change on registration, so the id is what
 * identifies a texture from one run to the next.
 */
#include "assets/UserTileTextureStore.h"

#include "assets/BrushTextureReference.h"
#include "assets/SavedRecords.h"
#include "assets/UserStampStore.h"
#include "assets/UserStoreMessages.h"
#include "brushes/BrushCatalogue.h"
#include "model/ImageReading.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace {

// A tile's metadata is one flag and a name.
constexpr qint64 kTileMetadataBytes = 64 * 1024;

} // namespace

QString userTileTexturesFilePath() {
    return settingsFolderPath() + QStringLiteral("/user-tile-textures.json");
}

QString texturesFolderPath() {
    return settingsFolderPath() + QStringLiteral("/textures");
}

QString tileImagePath(const QString& id) {
    const QString folder = assetPathInFolder(texturesFolderPath(), id);
    // The empty folder has to be caught before the suffix goes on: a rejected id would otherwise
    // yield "/tile.png", a path at the root of the file system.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/tile.png");
}

QString tileMetadataPath(const QString& id) {
    const QString folder = assetPathInFolder(texturesFolderPath(), id);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/tile.json");
}

bool loadTilePixmap(const QString& path, QPixmap& pixmap, int& width, int& height) {
    QImageReader reader(path);
    // Converting a null image gives a null image, so the one check below covers a failed read and
    // a failed conversion alike.
    const QImage image = readBoundedImage(reader).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return false;
    // The size is written before the pixmap is made, so the outputs are meaningful only when the
    // result is true.
    width = image.width();
    height = image.height();
    pixmap = QPixmap::fromImage(image);
    return !pixmap.isNull();
}

bool UserTileTextureStore::loadUserTileTextures() {
    textures.clear();
    // The merge base is emptied together with the list, so that with no file both agree on having
    // no entries.
    m_file.hold({});
    const QString path = userTileTexturesFilePath();
    if (!QFileInfo::exists(path))
        return true;
    QJsonObject root;
    // A version that is missing or not a number reads as 0 and so counts as unreadable, just like
    // a version other than 1.
    if (!m_file.load(path, root) || root.value(QStringLiteral("version")).toInt(0) != 1) {
        qWarning() << "[textures] unreadable" << path << "kept as" << keepUnreadableFile(path);
        m_file.hold({});
        return false;
    }
    takeInEntries(root);
    return true;
}

void UserTileTextureStore::takeInEntries(const QJsonObject& root) {
    adoptSavedRecords(
        textures, entriesOf(root),
        [](const UserTileTexture& entry) { unregisterUserTileTextureBrush(entry.brushIndex); },
        restoreTexture);
    // An entry that did not come back stays in the file for a later start.
    m_file.hold(entriesJson());
}

QList<UserTileTexture> UserTileTextureStore::entriesOf(const QJsonObject& root) {
    QList<UserTileTexture> read;
    // A missing or mistyped "entries" value becomes an empty array, which gives an empty list and
    // no error.
    for (const QJsonValue& value : root.value(QStringLiteral("entries")).toArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject object = value.toObject();
        UserTileTexture entry;
        entry.id = object.value(QStringLiteral("id")).toString();
        entry.name = object.value(QStringLiteral("name")).toString();
        // A missing or non-integer index becomes -1, which the check below drops; 0 would pass.
        entry.brushIndex = object.value(QStringLiteral("brushIndex")).toInt(-1);
        entry.width = object.value(QStringLiteral("width")).toInt(0);
        entry.height = object.value(QStringLiteral("height")).toInt(0);
        if (entry.id.isEmpty() || entry.brushIndex < 0)
            continue;
        // An entry without the flag takes it from the texture's own tile.json, or gets false when
        // that file has no usable value. As entriesJson writes the flag for every entry, the next
        // save settles it in the index.
        if (object.contains(QStringLiteral("preserveColor"))) {
            entry.preserveColor = object.value(QStringLiteral("preserveColor")).toBool();
        } else {
            QJsonObject metadata;
            const QString metadataPath = tileMetadataPath(entry.id);
            entry.preserveColor = !metadataPath.isEmpty() &&
                                  readJsonObjectFile(metadataPath, metadata, kTileMetadataBytes) &&
                                  metadata.value(QStringLiteral("preserveColor")).toBool();
        }
        read.append(entry);
    }
    // Ascending indices let every texture get its saved slot back.
    std::stable_sort(read.begin(), read.end(),
                     [](const UserTileTexture& a, const UserTileTexture& b) {
                         // The sort is stable, so entries sharing an index keep their file order:
                         // with A and then B both at 5001, A stays ahead.
                         return a.brushIndex < b.brushIndex;
                     });
    return read;
}

bool UserTileTextureStore::restoreTexture(UserTileTexture& entry) {
    const QString path = tileImagePath(entry.id);
    QPixmap pixmap;
    int width = 0;
    int height = 0;
    // A bad id or an undecodable image ends here, before the catalogue is asked for a slot.
    if (path.isEmpty() || !loadTilePixmap(path, pixmap, width, height))
        return false;
    // Where its saved slot is taken (a project's texture, another copy's
    // import), a free one: references name the texture by id.
    entry.brushIndex = registerUserTileTextureBrush(pixmap, entry.brushIndex, entry.name, width,
                                                    height, entry.preserveColor);
    return entry.brushIndex >= 0;
}

QString unsavedTexturesMessage() {
    return QObject::tr("The custom textures could not be saved to %1; the change lasts only until "
                       "the program closes.")
        .arg(QDir::toNativeSeparators(userTileTexturesFilePath()));
}

QJsonObject UserTileTextureStore::entriesJson() const {
    QJsonArray entries;
    for (const UserTileTexture& entry : textures) {
        // The same test as in entriesOf, so nothing is written that the next load would drop.
        if (entry.id.isEmpty() || entry.brushIndex < 0)
            continue;
        entries.append(QJsonObject{{QStringLiteral("id"), entry.id},
                                   {QStringLiteral("name"), entry.name},
                                   {QStringLiteral("brushIndex"), entry.brushIndex},
                                   {QStringLiteral("width"), entry.width},
                                   {QStringLiteral("height"), entry.height},
                                   {QStringLiteral("preserveColor"), entry.preserveColor}});
    }
    return {{QStringLiteral("version"), 1}, {QStringLiteral("entries"), entries}};
}

bool UserTileTextureStore::saveUserTileTextures() {
    QJsonObject root = entriesJson();
    const QString path = userTileTexturesFilePath();
    QString problem;
    if (!m_file.save(path, root, &problem)) {
        qWarning() << "[textures] could not save" << path << problem;
        return false;
    }
    // The save was given root to change, and it now carries the merged entries, which this call
    // brings into the list. After a failed save this is not reached, and the list and its
    // registrations stay as they were.
    takeInEntries(root);
    return true;
}



QString UserTileTextureStore::textureIdForBrushIndex(int brushIndex) const {
    for (const UserTileTexture& texture : textures)
        if (texture.brushIndex == brushIndex)
            return texture.id;
    return {};
}

int UserTileTextureStore::brushIndexForTileRef(const QString& kind, const QString& id) const {
    if (kind != QLatin1String("user-tile") || id.isEmpty())
        return -1;
    for (const UserTileTexture& texture : textures)
        if (texture.id == id)
            return texture.brushIndex;
    return -1;
}

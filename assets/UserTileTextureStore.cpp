#include "assets/UserTileTextureStore.h"

#include "assets/BrushTextureReference.h"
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

QString userTileTexturesFilePath() {
    return settingsFolderPath() + QStringLiteral("/user-tile-textures.json");
}

QString texturesFolderPath() {
    return settingsFolderPath() + QStringLiteral("/textures");
}

QString tileImagePath(const QString& id) {
    const QString folder = assetPathInFolder(texturesFolderPath(), id);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/tile.png");
}

QString tileMetadataPath(const QString& id) {
    const QString folder = assetPathInFolder(texturesFolderPath(), id);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/tile.json");
}

bool loadTilePixmap(const QString& path, QPixmap& pixmap, int& width, int& height) {
    QImageReader reader(path);
    const QImage image = readBoundedImage(reader).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return false;
    width = image.width();
    height = image.height();
    pixmap = QPixmap::fromImage(image);
    return !pixmap.isNull();
}

bool UserTileTextureStore::loadUserTileTextures() {
    textures.clear();
    const QString path = userTileTexturesFilePath();
    if (!QFileInfo::exists(path))
        return true;
    QJsonObject root;
    if (!readJsonObjectFile(path, root) || root.value(QStringLiteral("version")).toInt(0) != 1) {
        qWarning() << "[textures] unreadable" << path << "kept as" << keepUnreadableFile(path);
        return false;
    }
    QList<UserTileTexture> read;
    for (const QJsonValue& value : root.value(QStringLiteral("entries")).toArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject object = value.toObject();
        UserTileTexture entry;
        entry.id = object.value(QStringLiteral("id")).toString();
        entry.name = object.value(QStringLiteral("name")).toString();
        entry.brushIndex = object.value(QStringLiteral("brushIndex")).toInt(-1);
        entry.width = object.value(QStringLiteral("width")).toInt(0);
        entry.height = object.value(QStringLiteral("height")).toInt(0);
        if (entry.id.isEmpty() || entry.brushIndex < 0)
            continue;
        if (object.contains(QStringLiteral("preserveColor"))) {
            entry.preserveColor = object.value(QStringLiteral("preserveColor")).toBool();
        } else {
            QJsonObject metadata;
            const QString metadataPath = tileMetadataPath(entry.id);
            entry.preserveColor = !metadataPath.isEmpty() &&
                                  readJsonObjectFile(metadataPath, metadata) &&
                                  metadata.value(QStringLiteral("preserveColor")).toBool();
        }
        read.append(entry);
    }
    // Ascending indices let every texture get its saved slot back.
    std::stable_sort(read.begin(), read.end(),
                     [](const UserTileTexture& a, const UserTileTexture& b) {
                         return a.brushIndex < b.brushIndex;
                     });
    for (const UserTileTexture& entry : read)
        if (restoreTexture(entry))
            textures.append(entry);
    return true;
}

bool UserTileTextureStore::restoreTexture(const UserTileTexture& entry) {
    const QString path = tileImagePath(entry.id);
    QPixmap pixmap;
    int width = 0;
    int height = 0;
    if (path.isEmpty() || !loadTilePixmap(path, pixmap, width, height))
        return false;
    const int index = registerUserTileTextureBrush(pixmap, entry.brushIndex, entry.name, width,
                                                   height, entry.preserveColor);
    if (index == entry.brushIndex)
        return true;
    // Its slot is taken: leave no stray entry behind.
    if (index >= 0)
        unregisterUserTileTextureBrush(index);
    return false;
}

QString unsavedTexturesMessage() {
    return QObject::tr("The custom textures could not be saved to %1; the change lasts only until "
                       "the program closes.")
        .arg(QDir::toNativeSeparators(userTileTexturesFilePath()));
}

bool UserTileTextureStore::saveUserTileTextures() const {
    QJsonArray entries;
    for (const UserTileTexture& entry : textures) {
        if (entry.id.isEmpty() || entry.brushIndex < 0)
            continue;
        entries.append(QJsonObject{{QStringLiteral("id"), entry.id},
                                   {QStringLiteral("name"), entry.name},
                                   {QStringLiteral("brushIndex"), entry.brushIndex},
                                   {QStringLiteral("width"), entry.width},
                                   {QStringLiteral("height"), entry.height},
                                   {QStringLiteral("preserveColor"), entry.preserveColor}});
    }
    const QJsonObject root{{QStringLiteral("version"), 1}, {QStringLiteral("entries"), entries}};
    const QString path = userTileTexturesFilePath();
    QString problem;
    if (!writeJsonFileAtomically(path, root, &problem)) {
        qWarning() << "[textures] could not save" << path << problem;
        return false;
    }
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

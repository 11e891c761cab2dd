/*
 * Takes pictures from image files or packs, turns each into a bounded tile and adds it to the
 * user's textures; also writes textures into packs and deletes them. Both imports run the same
 * path: decode, normalizeTileImage, a unique name, then storeNewTexture, which writes the files
 * before registerNewTexture loads the tile back and gets a catalogue index. A texture thus lives
 * in three places, its folder, the brush catalogue and store.textures, and the list is filled
 * last. Deleting has to undo all three.
 */
#include "assets/UserTileTextureImport.h"

#include "assets/BrushTextureReference.h"
#include "assets/PackAssetEntries.h"
#include "assets/UserStampPacks.h"
#include "brushes/BrushCatalogue.h"
#include "model/ImageReading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace {

// The format is fixed to PNG, whatever the path's suffix. result may be null, as pack import
// passes it, and then a failure shows only in the return value.
bool saveTileImage(const QImage& image, const QString& path, UserTileTextureImportResult* result) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (image.save(path, "PNG"))
        return true;
    if (result)
        result->error = QObject::tr("Could not save texture image to %1.").arg(path);
    return false;
}

bool saveTileMetadata(const QString& path, bool preserveColor,
                      UserTileTextureImportResult* result) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only in commit(). A failed
    // write makes commit() return false, so the result of write() needs no check of its own.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("preserveColor"), preserveColor}})
                       .toJson(QJsonDocument::Compact));
        if (file.commit())
            return true;
    }
    if (result)
        result->error = QObject::tr("Could not save texture metadata to %1.").arg(path);
    return false;
}

// The weights add up to 256, so the shift by 8 keeps the result within 0 to 255: white gives 255 *
// 256 >> 8 = 255.
int luminance(QRgb pixel) {
    return (77 * qRed(pixel) + 150 * qGreen(pixel) + 29 * qBlue(pixel)) >> 8;
}

// entry is a copy: the index and the size read from the saved tile go into the record appended to
// the store, not into the caller's entry. Nothing is appended unless loading and registering both
// succeed.
bool registerNewTexture(UserTileTextureStore& store, UserTileTexture entry,
                        const QString& tilePath) {
    QPixmap pixmap;
    int width = 0;
    int height = 0;
    if (!loadTilePixmap(tilePath, pixmap, width, height))
        return false;
    const int index =
        registerUserTileTextureBrush(pixmap, -1, entry.name, width, height, entry.preserveColor);
    if (index < 0)
        return false;
    entry.brushIndex = index;
    entry.width = width;
    entry.height = height;
    store.textures.append(entry);
    return true;
}

// The tile must be on disk before registering, because registerNewTexture loads it from tilePath.
// A failure after the tile is saved removes the whole folder, so no folder stays behind without a
// record in the store.
bool storeNewTexture(UserTileTextureStore& store, const UserTileTexture& entry, const QImage& tile,
                     UserTileTextureImportResult* result) {
    const QString tilePath = tileImagePath(entry.id);
    if (tilePath.isEmpty() || !saveTileImage(tile, tilePath, result))
        return false;
    if (!saveTileMetadata(tileMetadataPath(entry.id), entry.preserveColor, result)) {
        removeAssetFolder(texturesFolderPath(), entry.id);
        return false;
    }
    if (!registerNewTexture(store, entry, tilePath)) {
        removeAssetFolder(texturesFolderPath(), entry.id);
        if (result)
            result->error = QObject::tr("Could not register the custom texture.");
        return false;
    }
    return true;
}

} // namespace

QImage toGreyTile(const QImage& image) {
    // Non-premultiplied pixels let luminance() read the true colour of translucent pixels.
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    QImage grey(source.size(), QImage::Format_ARGB32);
    if (source.isNull() || grey.isNull())
        return {};
    int lowestAlpha = 255;
    int highestAlpha = 0;
    qint64 translucent = 0;
    for (int y = 0; y < source.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            lowestAlpha = std::min(lowestAlpha, alpha);
            highestAlpha = std::max(highestAlpha, alpha);
            translucent += alpha < 250 ? 1 : 0;
        }
    }
    const qint64 pixels = qint64(source.width()) * source.height();
    // Transparency counts as real when alpha varies by at least 24 or at least 1 % of the pixels
    // lie below 250. In a 100 x 100 image 100 such pixels are enough (100 * 100 >= 10000), while a
    // few slightly soft pixels still leave the picture opaque.
    const bool keepAlpha = highestAlpha - lowestAlpha >= 24 || translucent * 100 >= pixels;
    int lowest = 255;
    int highest = 0;
    if (!keepAlpha) {
        for (int y = 0; y < source.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            for (int x = 0; x < source.width(); ++x) {
                if (qAlpha(line[x]) == 0)
                    continue;
                lowest = std::min(lowest, luminance(line[x]));
                highest = std::max(highest, luminance(line[x]));
            }
        }
    }
    // A picture of one single level is not stretched; this also keeps the division below from
    // having a zero divisor.
    const bool stretch = !keepAlpha && lowest < highest;
    grey.fill(Qt::transparent);
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            if (qAlpha(in[x]) == 0) {
                out[x] = 0;
                continue;
            }
            int level = luminance(in[x]);
            // Adding half the range rounds to the nearest level. With lowest 50 and highest 200,
            // level 125 becomes (75 * 255 + 75) / 150 = 128.
            if (stretch)
                level = ((level - lowest) * 255 + (highest - lowest) / 2) / (highest - lowest);
            level = std::clamp(level, 0, 255);
            // Without kept alpha the pixel becomes fully opaque, so slight translucency in the
            // source disappears.
            out[x] = qRgba(level, level, level, keepAlpha ? qAlpha(in[x]) : 255);
        }
    }
    return grey;
}

QImage normalizeTileImage(const QImage& image, int maxSide, bool preserveColor, int& width,
                          int& height) {
    width = 0;
    height = 0;
    if (image.isNull() || maxSide <= 0)
        return {};
    QImage tile = image.convertToFormat(QImage::Format_ARGB32);
    const int longer = std::max(tile.width(), tile.height());
    if (longer > maxSide) {
        // Both sides use one factor, which keeps the proportions: 4000 x 1000 with maxSide 1024
        // gives 1024 x 256. The lower bound of 1 matters for thin images, as 5000 x 1 would
        // otherwise round to a height of 0.
        const double factor = double(maxSide) / longer;
        tile = tile.scaled(std::max(1, int(std::lround(tile.width() * factor))),
                           std::max(1, int(std::lround(tile.height() * factor))),
                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Done after scaling, so the grey range is measured on the pixels the tile really has.
    if (!preserveColor)
        tile = toGreyTile(tile);
    if (tile.isNull())
        return {};
    width = tile.width();
    height = tile.height();
    return tile;
}

// Returns a copy, so changing it does not touch the store. Ids are compared with case.
std::optional<UserTileTexture> findTexture(const UserTileTextureStore& store, const QString& id) {
    for (const UserTileTexture& texture : store.textures)
        if (texture.id == id)
            return texture;
    return std::nullopt;
}

QString uniqueTextureName(const UserTileTextureStore& store, const QString& name) {
    QStringList names;
    for (const UserTileTexture& texture : store.textures)
        names.append(texture.name);
    return uniqueAssetName(name, QObject::tr("Custom Texture"), names);
}

UserTileTextureImportResult importTextureImage(UserTileTextureStore& store, const QString& path,
                                               const QString& name, bool preserveColor) {
    UserTileTextureImportResult result;
    if (path.trimmed().isEmpty()) {
        result.error = QObject::tr("No image file was selected.");
        return result;
    }
    QImageReader reader(path);
    // Applies the orientation stored in the file, so a rotated photo is read upright.
    reader.setAutoTransform(true);
    QString problem;
    const QImage image = readBoundedImage(reader, &problem);
    if (image.isNull()) {
        result.error = QObject::tr("Could not read %1: %2").arg(path, problem);
        return result;
    }
    UserTileTexture entry;
    const QImage tile =
        normalizeTileImage(image, kMaxTileSide, preserveColor, entry.width, entry.height);
    if (tile.isNull()) {
        result.error = QObject::tr("Could not normalize the texture image.");
        return result;
    }
    entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString trimmed = name.trimmed();
    // A blank name falls back to the file name without its last suffix: "oak.planks.png" gives
    // "oak.planks".
    entry.name =
        uniqueTextureName(store, trimmed.isEmpty() ? QFileInfo(path).completeBaseName() : trimmed);
    entry.preserveColor = preserveColor;
    if (!storeNewTexture(store, entry, tile, &result))
        return result;
    // storeNewTexture leaves the local entry unchanged, so the brush index has to be read from the
    // record in the store.
    const std::optional<UserTileTexture> stored = findTexture(store, entry.id);
    if (!stored) {
        result.error = QObject::tr("Could not register the custom texture.");
        return result;
    }
    result.name = stored->name;
    result.brushIndex = stored->brushIndex;
    result.width = stored->width;
    result.height = stored->height;
    return result;
}

int importTexturesFromPack(UserTileTextureStore& store, const PackAssetMap& assets,
                           const QString& fallbackName) {
    // Entries by their slashed names, visited in ascending order.
    PackAssetMap candidates;
    for (auto it = assets.constBegin(); it != assets.constEnd(); ++it) {
        QString id;
        QString file;
        // Rebuilding the key from its parts gives each entry one uniform name, which lets the loop
        // below find a tile's tile.json by a plain lookup.
        if (splitPackAssetEntry(it.key(), packTexturesPrefix(), id, file))
            candidates.insert(packTexturesPrefix() + id + QLatin1Char('/') + file, it.value());
    }
    int added = 0;
    for (auto it = candidates.constBegin(); it != candidates.constEnd(); ++it) {
        QString id;
        QString file;
        if (!splitPackAssetEntry(it.key(), packTexturesPrefix(), id, file) ||
            file.compare(QLatin1String("tile.png"), Qt::CaseInsensitive) != 0)
            continue;
        // The id names a folder below the textures folder: only a plain name may.
        if (!isPlainAssetId(id) || findTexture(store, id))
            continue;
        const QImage image = boundedImageFromData(it.value());
        if (image.isNull())
            continue;
        UserTileTexture entry;
        entry.id = id;
        QString displayName;
        // A pack without tile.json yields an empty value, which parses to no object; the texture
        // is then still imported, with the default colour setting and a fallback name.
        const QJsonDocument metadata = QJsonDocument::fromJson(
            candidates.value(packTexturesPrefix() + id + QStringLiteral("/tile.json")));
        if (metadata.isObject()) {
            entry.preserveColor =
                metadata.object().value(QStringLiteral("preserveColor")).toBool(false);
            displayName = metadata.object().value(QStringLiteral("displayName")).toString();
        }
        // Several unnamed textures in one pack share the fallback name; uniqueTextureName tells
        // them apart, since each one added is already in the store when the next is named.
        if (displayName.trimmed().isEmpty())
            displayName = fallbackName.trimmed().isEmpty() ? id : fallbackName;
        entry.name = uniqueTextureName(store, displayName);
        const QImage tile =
            normalizeTileImage(image, kMaxTileSide, entry.preserveColor, entry.width, entry.height);
        // With no result to fill, a texture that fails is simply not counted and the loop goes on
        // to the next.
        if (!tile.isNull() && storeNewTexture(store, entry, tile, nullptr))
            ++added;
    }
    return added;
}

// Adds nothing when the index has no texture or its tile file cannot be opened. The file's bytes
// go in as they are, without encoding the image again.
void exportTextureToPack(const UserTileTextureStore& store, int brushIndex, PackAssetMap& assets) {
    const QString id = store.textureIdForBrushIndex(brushIndex);
    const QString path = id.isEmpty() ? QString() : tileImagePath(id);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    const std::optional<UserTileTexture> texture = findTexture(store, id);
    const QString folder = QStringLiteral("assets/textures/%1/").arg(sanitizeAssetId(id));
    assets.insert(folder + QStringLiteral("tile.png"), file.readAll());
    // These are the keys importTexturesFromPack reads. The display name is written only here; the
    // tile.json in the texture's own folder holds just preserveColor.
    assets.insert(
        folder + QStringLiteral("tile.json"),
        QJsonDocument(QJsonObject{{QStringLiteral("preserveColor"), texture->preserveColor},
                                  {QStringLiteral("displayName"), texture->name}})
            .toJson(QJsonDocument::Compact));
}

bool deleteUserTileTexture(UserTileTextureStore& store, int brushIndex, QString* error) {
    const auto it =
        std::find_if(store.textures.begin(), store.textures.end(),
                     [&](const UserTileTexture& t) { return t.brushIndex == brushIndex; });
    if (it == store.textures.end()) {
        if (error)
            *error = QObject::tr("Custom texture not found.");
        return false;
    }
    // The folder is found through the record's id, so this must come before the erase, which
    // invalidates the iterator.
    removeAssetFolder(texturesFolderPath(), it->id);
    store.textures.erase(it);
    // The record has already left the list here, so the store has changed even when this step
    // returns false.
    if (!unregisterUserTileTextureBrush(brushIndex)) {
        if (error)
            *error = QObject::tr("Could not unregister the custom texture.");
        return false;
    }
    return true;
}

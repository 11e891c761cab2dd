/*
 * Packs a stamp's variant images into one byte block, takes such a block apart again, and turns
 * embedded records into pack entries. Packing and unpacking share one layout, so a change to
 * either must be matched in the other. The two pack writers first pick a usable record by index;
 * the stamp writer then unpacks its bundle into numbered files, while the texture writer passes
 * its bytes on as they are.
 */
#include "assets/EmbeddedAssetBundles.h"

#include "assets/BrushTextureReference.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <limits>

namespace {

const QByteArray kMagic = QByteArrayLiteral("mst1");
// Four bytes of tag, the cell size at offset 4 and the count at offset 8; the first image's length
// follows at 12.
constexpr qsizetype kHeaderSize = 12;

void appendInt(QByteArray& bytes, qint32 value) {
    char raw[4];
    qToLittleEndian<qint32>(value, raw);
    bytes.append(raw, 4);
}

qint32 intAt(const QByteArray& bytes, qsizetype offset) {
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

} // namespace

const EmbeddedAsset* findEmbeddedAsset(const EmbeddedAssets& list, int index) {
    for (const EmbeddedAsset& asset : list.assets)
        if (asset.index == index)
            return &asset;
    return nullptr;
}

bool hasUnresolvedEmbeddedAsset(const EmbeddedAssets& list, int index) {
    const EmbeddedAsset* asset = findEmbeddedAsset(list, index);
    return asset && !asset->resolved;
}

namespace {

// Returns a pointer into the list, so it holds only while the list is unchanged. Only the first
// record with the index is considered: if that one is resolved, a later duplicate is not tried.
const EmbeddedAsset* packableAsset(const EmbeddedAssets& list, int index) {
    const EmbeddedAsset* asset = findEmbeddedAsset(list, index);
    return asset && !asset->resolved && asset->index >= 0 && !asset->data.isEmpty() ? asset
                                                                                    : nullptr;
}

} // namespace

void writeEmbeddedStampToPack(const EmbeddedAssets& list, int brushIndex, PackAssetMap& assets) {
    const EmbeddedAsset* asset = packableAsset(list, brushIndex);
    int cellSize = 0;
    QList<QByteArray> images;
    // A strip picture of earlier builds does not unpack, so such a record adds no entries at all.
    if (!asset || !unpackStampVariants(asset->data, cellSize, images))
        return;
    const QString folder = QStringLiteral("assets/stamps/%1/").arg(sanitizeAssetId(asset->id));
    for (qsizetype v = 0; v < images.size(); ++v)
        assets.insert(folder + QStringLiteral("%1.png").arg(v), images[v]);
    assets.insert(folder + QStringLiteral("meta.json"),
                  QJsonDocument(QJsonObject{{QStringLiteral("displayName"), asset->name}})
                      .toJson(QJsonDocument::Compact));
}

void writeEmbeddedTextureToPack(const EmbeddedAssets& list, int textureId, PackAssetMap& assets) {
    const EmbeddedAsset* asset = packableAsset(list, textureId);
    if (!asset)
        return;
    const QString folder = QStringLiteral("assets/textures/%1/").arg(sanitizeAssetId(asset->id));
    assets.insert(folder + QStringLiteral("tile.png"), asset->data);
    assets.insert(
        folder + QStringLiteral("tile.json"),
        QJsonDocument(QJsonObject{{QStringLiteral("displayName"), asset->name},
                                  {QStringLiteral("preserveColor"), asset->preserveColor}})
            .toJson(QJsonDocument::Compact));
}

QByteArray packStampVariants(int cellSize, const QList<QByteArray>& images) {
    if (images.isEmpty() || images.size() > kMaxStampVariants)
        return {};
    QByteArray blob = kMagic;
    appendInt(blob, cellSize);
    appendInt(blob, qint32(images.size()));
    for (const QByteArray& image : images) {
        // Lengths are stored in 32 bits, and a length of 0 would make the reader reject the whole
        // bundle.
        if (image.isEmpty() || image.size() > std::numeric_limits<qint32>::max())
            return {};
        appendInt(blob, qint32(image.size()));
        blob.append(image);
    }
    return blob;
}

bool isStampBundle(const QByteArray& data) {
    return data.startsWith(kMagic);
}

// On failure images is left empty and cellSize keeps the caller's value.
bool unpackStampVariants(const QByteArray& blob, int& cellSize, QList<QByteArray>& images) {
    images.clear();
    if (blob.size() < kHeaderSize || !isStampBundle(blob))
        return false;
    const qint32 count = intAt(blob, 8);
    if (count < 1 || count > kMaxStampVariants)
        return false;
    QList<QByteArray> read;
    // Images of 100 and 50 bytes have their lengths at 12 and 116 and their data at 16 and 120,
    // ending at 170.
    qint64 offset = kHeaderSize;
    for (qint32 i = 0; i < count; ++i) {
        // intAt does not check bounds, so four bytes must remain before the length is read.
        if (blob.size() - offset < 4)
            return false;
        // Held in 64 bits so that the sum below cannot overflow, however large the stored length
        // is.
        const qint64 length = intAt(blob, qsizetype(offset));
        if (length <= 0 || offset + 4 + length > blob.size())
            return false;
        read.append(blob.mid(qsizetype(offset + 4), qsizetype(length)));
        offset += 4 + length;
    }
    cellSize = intAt(blob, 4);
    images = std::move(read);
    return true;
}

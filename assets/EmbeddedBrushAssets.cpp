#include "assets/EmbeddedBrushAssets.h"

#include "assets/BrushAssetSources.h"
#include "assets/BrushTextureReference.h"
#include "assets/EmbeddedAssetBundles.h"
#include "assets/UserStampPacks.h"
#include "assets/UserStampStore.h"
#include "assets/UserTileTextureImport.h"
#include "assets/UserTileTextureStore.h"
#include "brushes/BrushCatalogue.h"
#include "model/Group.h"
#include "model/ImageReading.h"
#include "model/Layer.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <set>
#include <type_traits>

namespace {

// Placeholders lie far above every stamp and texture id, so a remap never
// meets a real index.
constexpr int kPlaceholderBase = 2000000;
// Bare numbers from here up may name a custom stamp or texture.
constexpr int kFirstCustomIndex = kFirstStampId + kBuiltinStampCount;

const QString kUserStamp = QStringLiteral("user-stamp");
const QString kShippedStamp = QStringLiteral("bundled-stamp");
const QString kUserTile = QStringLiteral("user-tile");
const QString kProjectTile = QStringLiteral("project-tile");

// Calls use(brush index, fill texture id) with a figure's or a stroke's; a
// record of a mutable list takes back what use() changed, and only that, so
// boxes it leaves alone stay empty.
template <typename Record, typename F> void useBrushIndexes(Record& record, F& use) {
    int brush = record.brush->brushIndex;
    int texture = record.fillTexture->textureId;
    use(brush, texture);
    if constexpr (!std::is_const_v<Record>) {
        if (brush != record.brush->brushIndex)
            record.brush.edit().brushIndex = brush;
        if (texture != record.fillTexture->textureId)
            record.fillTexture.edit().textureId = texture;
    }
}

// Calls use for every figure and stroke.
template <typename LayerList, typename F> void forEachBrushUse(LayerList& layers, F&& use) {
    for (auto& layer : layers)
        for (auto& [number, frame] : layer.frames)
            for (auto& figure : frame.figures) {
                useBrushIndexes(figure, use);
                for (auto& segment : figure.segments)
                    for (auto& stroke : segment.drawingStrokes)
                        useBrushIndexes(stroke, use);
            }
}

template <typename LayerList, typename GroupList, typename F>
void forEachBrushUse(LayerList& layers, GroupList& clips, F&& use) {
    forEachBrushUse(layers, use);
    for (auto& clip : clips)
        forEachBrushUse(clip.clipLayers, use);
}

std::set<int> usedIndexes(const std::vector<Layer>& layers, const ProjectBrushPresets& presets,
                          const std::vector<Group>& clips) {
    std::set<int> used;
    forEachBrushUse(layers, clips, [&used](int brush, int texture) {
        used.insert(brush);
        used.insert(texture);
    });
    for (auto it = presets.cbegin(); it != presets.cend(); ++it)
        used.insert(it.key());
    return used;
}

QByteArray pngBytes(const QPixmap& pixmap) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (pixmap.isNull() || !buffer.open(QIODevice::WriteOnly) ||
        !pixmap.toImage().save(&buffer, "PNG"))
        return {};
    return bytes;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

const EmbeddedAsset* loadedEntry(const EmbeddedAssets& loaded, int index, const QString& id) {
    for (const EmbeddedAsset& asset : loaded.assets)
        if (asset.index == index && asset.id == id && !asset.data.isEmpty())
            return &asset;
    return nullptr;
}

// The user's stamp with its variant files as they are on disk.
bool embedUserStamp(EmbeddedAsset& asset) {
    const UserStampStore* store = brushAssetSources().userStamps;
    if (!store)
        return false;
    for (const UserStamp& stamp : store->stamps) {
        if (stamp.brushIndex != asset.index)
            continue;
        QList<QByteArray> files;
        for (int v = 0; v < stamp.variantCount; ++v) {
            files.append(fileBytes(stampVariantFilePath(stamp.id, v)));
            if (files.back().isEmpty())
                return false;
        }
        asset.name = stamp.name;
        asset.variants = int(files.size());
        asset.data = packStampVariants(stamp.cellSize, files);
        return !asset.data.isEmpty();
    }
    return false;
}

// A stamp as the catalogue holds it, each variant encoded anew.
bool embedCatalogueStamp(EmbeddedAsset& asset) {
    const int count = std::max(stampVariantCount(asset.index), 1);
    QList<QByteArray> images;
    for (int v = 0; v < count; ++v) {
        images.append(pngBytes(stampVariantPixmap(asset.index, v)));
        if (images.back().isEmpty())
            return false;
    }
    asset.name = isProjectStampBrush(asset.index) ? projectStampName(asset.index)
                                                  : stampBrushName(asset.index);
    asset.variants = count;
    asset.data = packStampVariants(stampCellSize(asset.index), images);
    return !asset.data.isEmpty();
}

// The user's tile texture with its tile file as it is on disk.
bool embedUserTileTexture(EmbeddedAsset& asset) {
    const UserTileTextureStore* store = brushAssetSources().userTileTextures;
    if (!store)
        return false;
    for (const UserTileTexture& texture : store->textures) {
        if (texture.brushIndex != asset.index)
            continue;
        asset.data = fileBytes(tileImagePath(texture.id));
        asset.name = texture.name;
        asset.preserveColor = texture.preserveColor;
        return !asset.data.isEmpty();
    }
    return false;
}

bool embedCatalogueTexture(EmbeddedAsset& asset) {
    const QPixmap pixmap = brushTexturePixmap(asset.index);
    asset.name = brushTextureName(asset.index);
    asset.preserveColor = brushTexturePreservesColor(asset.index);
    asset.data = pngBytes(pixmap);
    return !asset.data.isEmpty();
}

// The user's files first, then (shipped stamps) the catalogue's images, then
// the bytes the open project brought, then whatever the catalogue holds.
EmbeddedAssets collect(const std::set<int>& used, const EmbeddedAssets& loaded, bool stamps) {
    EmbeddedAssets list;
    for (const int index : used) {
        const bool custom = stamps ? isUserStampBrush(index) || isProjectStampBrush(index) ||
                                         isBundledStampBrush(index)
                                   : isUserTileTexture(index) || isProjectTexture(index);
        const QString id = custom ? brushTextureRefId(index) : QString();
        if (id.isEmpty())
            continue;
        EmbeddedAsset asset;
        asset.id = id;
        asset.index = index;
        const bool own = stamps ? embedUserStamp(asset) : embedUserTileTexture(asset);
        if (!own && !(stamps && isBundledStampBrush(index) && embedCatalogueStamp(asset))) {
            if (const EmbeddedAsset* kept = loadedEntry(loaded, index, id))
                asset = *kept;
            else if (!(stamps ? embedCatalogueStamp(asset) : embedCatalogueTexture(asset)))
                continue;
        }
        list.assets.append(asset);
    }
    return list;
}

thread_local EmbeddedReferences* threadLoad = nullptr;

int placeholderFor(EmbeddedReferences& ledger, const QString& kind, const QString& id, int stored) {
    const auto known = ledger.byName.find({kind, id});
    if (known != ledger.byName.end())
        return known->second;
    const int placeholder = kPlaceholderBase + int(ledger.references.size());
    ledger.references.push_back({kind, id, stored});
    ledger.byName.emplace(std::make_pair(kind, id), placeholder);
    return placeholder;
}

qint64 pixelBytes(const QPixmap& pixmap) {
    return qint64(pixmap.width()) * pixmap.height() * 4;
}

// The picture no larger than side × side, premultiplied.
QPixmap shrunkTo(QImage image, int side) {
    if (image.width() > side || image.height() > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QPixmap::fromImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

QSize fittedInto(const QSize& size, int side) {
    return size.width() > side || size.height() > side
               ? size.scaled(side, side, Qt::KeepAspectRatio)
               : size;
}

// Reads pictures at the size they are used at. A JPEG decodes at that size;
// other formats decode whole before they shrink, seconds for a picture near
// the image bound, so the pixels of pictures larger than their use are held
// to one budget, checked from the header before anything is decoded.
class UseSizeReader {
public:
    // The picture `useSize` makes of its declared size; null, with the
    // reason in refused, when it does not decode or is past the budget.
    template <typename UseSize>
    QImage read(const QByteArray& bytes, UseSize useSize, QString& refused) {
        QBuffer buffer;
        QImageReader reader;
        readFromData(reader, buffer, bytes);
        const QSize declared = reader.size();
        if (declared.isValid()) {
            const QSize use = useSize(declared);
            if (use != declared) {
                const qint64 pixels = qint64(declared.width()) * declared.height();
                if (m_oversized + pixels > kOversizedPixels) {
                    refused = QObject::tr("its picture (%1 × %2 pixels) is far larger than it is "
                                          "used at, and the project's large pictures would "
                                          "take too long to read")
                                  .arg(declared.width())
                                  .arg(declared.height());
                    return {};
                }
                m_oversized += pixels;
                reader.setScaledSize(use);
            }
        }
        const QImage image = readBoundedImage(reader);
        if (image.isNull())
            refused = QObject::tr("its picture could not be read");
        return image;
    }

private:
    // One picture at the image bound: about a second of decoding.
    static constexpr qint64 kOversizedPixels = kMaxImagePixels;
    qint64 m_oversized = 0;
};

// The variants of a bundle, or of the strip of square cells earlier builds
// wrote, each no larger than a stamp's cell; nothing, with the reason in
// refused, when any of them does not decode.
QList<QPixmap> decodedStampVariants(const EmbeddedAsset& asset, UseSizeReader& reader,
                                    QString& refused) {
    const auto cellSized = [](const QSize& size) { return fittedInto(size, kMaxStampCellSize); };
    QList<QPixmap> variants;
    if (isStampBundle(asset.data)) {
        int cellSize = 0;
        QList<QByteArray> images;
        if (!unpackStampVariants(asset.data, cellSize, images)) {
            refused = QObject::tr("its picture could not be read");
            return {};
        }
        for (const QByteArray& bytes : images) {
            const QImage image = reader.read(bytes, cellSized, refused);
            if (image.isNull())
                return {};
            variants.append(shrunkTo(image, kMaxStampCellSize));
        }
        return variants;
    }
    const int count = asset.variants;
    const auto isStrip = [count](const QSize& size) {
        return count > 1 && count <= kMaxStampVariants && size.width() == size.height() * count;
    };
    // A strip shrinks as a whole, each cell to at most a stamp's cell.
    const QImage image = reader.read(
        asset.data,
        [&](const QSize& size) {
            if (!isStrip(size))
                return cellSized(size);
            const int cell = std::min(size.height(), kMaxStampCellSize);
            return QSize(cell * count, cell);
        },
        refused);
    if (image.isNull())
        return {};
    if (!isStrip(image.size()))
        return {shrunkTo(image, kMaxStampCellSize)};
    const int cell = image.height();
    for (int i = 0; i < count; ++i)
        variants.append(shrunkTo(image.copy(i * cell, 0, cell, cell), kMaxStampCellSize));
    return variants;
}

// The open's pictures: each distinct one decoded once, and all of them held
// to one budget, so a file naming one huge picture many times, or many
// pictures, cannot take the machine's memory.
class EmbeddedPictures {
public:
    // The stamp's variants; empty, with the reason noted, when they do not
    // decode or do not fit.
    QList<QPixmap> stampVariants(const EmbeddedAsset& asset) {
        auto found = m_stamps.find(asset.data);
        if (found == m_stamps.end()) {
            Decoded<QList<QPixmap>> decoded;
            decoded.picture = decodedStampVariants(asset, m_reader, decoded.refused);
            qint64 cost = 0;
            for (const QPixmap& variant : decoded.picture)
                cost += pixelBytes(variant);
            refuseUnlessHeld(decoded, cost);
            found = m_stamps.insert(asset.data, decoded);
        }
        if (!found->refused.isEmpty())
            return leaveOut(asset, found->refused);
        // Each slot of several variants draws from a strip of its own.
        const QList<QPixmap>& variants = found->picture;
        if (variants.size() > 1 && !charge(variants.size() * pixelBytes(variants.front())))
            return leaveOut(asset, tooMuch());
        return variants;
    }

    // The tile; null, with the reason noted, when it does not decode or fit.
    QPixmap texture(const EmbeddedAsset& asset) {
        auto found = m_textures.find(asset.data);
        if (found == m_textures.end()) {
            Decoded<QPixmap> decoded;
            const QImage image = m_reader.read(
                asset.data, [](const QSize& size) { return fittedInto(size, kMaxTileSide); },
                decoded.refused);
            if (!image.isNull())
                decoded.picture = shrunkTo(image, kMaxTileSide);
            refuseUnlessHeld(decoded, pixelBytes(decoded.picture));
            found = m_textures.insert(asset.data, decoded);
        }
        if (!found->refused.isEmpty())
            leaveOut(asset, found->refused);
        return found->picture;
    }

    enum Kind { Stamps, Textures };
    // Notes an item that registration refused; the items past the
    // project's share are counted, not named one by one.
    void noSlot(const EmbeddedAsset& asset, Kind kind, bool overShare) {
        if (overShare)
            ++m_overShare[kind];
        else
            leaveOut(asset, QObject::tr("no slot was free for it, and saving leaves it out"));
    }

    // What was left out, the items past the shares last.
    QStringList leftOut() const {
        QStringList all = m_leftOut;
        const QString said[] = {
            QObject::tr("%1 more stamps: a project's stamps take at most %2 stamp slots, the "
                        "rest are kept for your own; saving leaves them out"),
            QObject::tr("%1 more textures: a project's textures take at most %2 texture slots, "
                        "the rest are kept for your own; saving leaves them out")};
        const int shares[] = {kProjectStampShare, kProjectTextureShare};
        for (const Kind kind : {Stamps, Textures})
            if (m_overShare[kind] > 0)
                all.append(said[kind].arg(m_overShare[kind]).arg(shares[kind]));
        return all;
    }

private:
    template <typename Picture> struct Decoded {
        Picture picture;
        QString refused;
    };

    static QString tooMuch() {
        return QObject::tr("the project's stamps and textures would take more than %1 MB")
            .arg(kEmbeddedPictureBudget >> 20);
    }
    bool charge(qint64 bytes) {
        if (m_used + bytes > kEmbeddedPictureBudget)
            return false;
        m_used += bytes;
        return true;
    }
    // A picture that was refused as it was read, or does not fit what is
    // left, is dropped with its reason.
    template <typename Picture> void refuseUnlessHeld(Decoded<Picture>& decoded, qint64 cost) {
        if (decoded.refused.isEmpty() && !charge(cost))
            decoded.refused = tooMuch();
        if (!decoded.refused.isEmpty())
            decoded.picture = Picture();
    }
    QList<QPixmap> leaveOut(const EmbeddedAsset& asset, const QString& why) {
        const QString name = asset.name.trimmed().isEmpty() ? asset.id : asset.name.trimmed();
        m_leftOut.append(QObject::tr("%1: %2").arg(name, why));
        return {};
    }

    QHash<QByteArray, Decoded<QList<QPixmap>>> m_stamps;
    QHash<QByteArray, Decoded<QPixmap>> m_textures;
    UseSizeReader m_reader;
    qint64 m_used = 0;
    QStringList m_leftOut;
    int m_overShare[2] = {0, 0};
};

// Where the embedded items landed, by their id and by their number in the file.
struct EmbeddedRegistration {
    std::map<QString, int> byId;
    std::map<int, int> byStored;
};

// Each item takes the installed copy of its id, else registers its own.
// Two items of one file never share a slot: the later one asks for a fresh
// index (freshIndex) instead of taking the earlier one's.
template <typename Installed, typename Register, typename Fresh>
EmbeddedRegistration registerEach(EmbeddedAssets& list, Installed installedIndex,
                                  Register registerOwn, Fresh freshIndex) {
    EmbeddedRegistration landed;
    std::set<int> taken;
    for (EmbeddedAsset& asset : list.assets) {
        int index = installedIndex(asset.id);
        asset.resolved = index >= 0;
        if (index < 0)
            index = registerOwn(asset, taken.count(asset.index) ? freshIndex() : asset.index);
        if (index >= 0)
            taken.insert(index);
        landed.byId.emplace(asset.id, index);
        landed.byStored.emplace(asset.index, index);
        asset.index = index;
    }
    return landed;
}

// What a stamp or tile that could not be installed draws with meanwhile: a
// plain round dab, a flat grey tile. Its record keeps its bytes for the next
// save, and its strokes keep pointing at it.
QPixmap standInStamp() {
    static const QImage dab = [] {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(4, 4, 56, 56));
        return image;
    }();
    return QPixmap::fromImage(dab);
}

QPixmap standInTile() {
    QPixmap tile(8, 8);
    tile.fill(QColor(128, 128, 128));
    return tile;
}

int installEmbeddedStamp(const EmbeddedAsset& asset, int requested, EmbeddedPictures& pictures) {
    QList<QPixmap> variants = pictures.stampVariants(asset);
    if (variants.isEmpty())
        variants = {standInStamp()};
    const int index = registerProjectStampBrush(variants, requested, asset.name);
    if (index < 0)
        pictures.noSlot(asset, EmbeddedPictures::Stamps,
                        projectStampBrushCount() >= kProjectStampShare);
    return index;
}

int installEmbeddedTexture(const EmbeddedAsset& asset, int requested, EmbeddedPictures& pictures) {
    QPixmap tile = pictures.texture(asset);
    if (tile.isNull())
        tile = standInTile();
    const int index = registerProjectTexture(tile, requested, asset.name, tile.width(),
                                             tile.height(), asset.preserveColor);
    if (index < 0)
        pictures.noSlot(asset, EmbeddedPictures::Textures,
                        projectTextureCount() >= kProjectTextureShare);
    return index;
}

EmbeddedRegistration resolveEmbeddedStamps(EmbeddedAssets& stamps, EmbeddedPictures& pictures) {
    const UserStampStore* installed = brushAssetSources().userStamps;
    return registerEach(
        stamps,
        [installed](const QString& id) {
            const int own = installed ? installed->brushIndexForStampRef(kUserStamp, id) : -1;
            // A shipped stamp is carried under its source key.
            return own >= 0 ? own : shippedStampIndexForSourceKey(id);
        },
        [&pictures](const EmbeddedAsset& asset, int requested) {
            return installEmbeddedStamp(asset, requested, pictures);
        },
        nextStampBrushIndex);
}

EmbeddedRegistration resolveEmbeddedTextures(EmbeddedAssets& textures, EmbeddedPictures& pictures) {
    const UserTileTextureStore* installed = brushAssetSources().userTileTextures;
    return registerEach(
        textures,
        [installed](const QString& id) {
            return installed ? installed->brushIndexForTileRef(kUserTile, id) : -1;
        },
        [&pictures](const EmbeddedAsset& asset, int requested) {
            return installEmbeddedTexture(asset, requested, pictures);
        },
        nextTextureId);
}

int remapped(const std::map<int, int>& remap, int index) {
    const auto found = remap.find(index);
    return found == remap.end() ? index : found->second;
}

} // namespace

EmbeddedBrushAssets collectEmbeddedBrushAssets(const std::vector<Layer>& layers,
                                               const ProjectBrushPresets& presets,
                                               const std::vector<Group>& clips,
                                               const EmbeddedBrushAssets& loaded) {
    // Only registered stamps and textures are carried: with none, no walk.
    if (!catalogueHoldsEmbeddableAssets())
        return {};
    const std::set<int> used = usedIndexes(layers, presets, clips);
    return {collect(used, loaded.stamps, true), collect(used, loaded.textures, false)};
}

void clearEmbeddedStamps(EmbeddedAssets& stamps) {
    unregisterProjectStampBrushes();
    stamps.assets.clear();
}

void clearEmbeddedTextures(EmbeddedAssets& textures) {
    unregisterProjectTextures();
    textures.assets.clear();
}

ScopedEmbeddedLoad::ScopedEmbeddedLoad(EmbeddedReferences& references)
    : m_previous(threadLoad) {
    threadLoad = &references;
}

ScopedEmbeddedLoad::~ScopedEmbeddedLoad() {
    threadLoad = m_previous;
}

int embeddedLoadPlaceholder(const QString& kind, const QString& id, int stored) {
    if (!threadLoad || id.isEmpty() ||
        (kind != kUserStamp && kind != kShippedStamp && kind != kUserTile && kind != kProjectTile &&
         !threadLoad->holdsEveryKind))
        return -1;
    return placeholderFor(*threadLoad, kind, id, stored);
}

int embeddedLoadIndex(int stored) {
    if (!threadLoad || stored < kFirstCustomIndex || stored >= kPlaceholderBase)
        return stored;
    const auto known = threadLoad->byStored.find(stored);
    if (known != threadLoad->byStored.end())
        return known->second;
    const int placeholder = kPlaceholderBase + int(threadLoad->references.size());
    threadLoad->references.push_back({QString(), QString(), stored});
    threadLoad->byStored.emplace(stored, placeholder);
    return placeholder;
}

bool embeddedLoadActive() {
    return threadLoad != nullptr;
}

EmbeddedResolution resolveEmbeddedReferences(const EmbeddedReferences& references,
                                             EmbeddedAssets& stamps, EmbeddedAssets& textures) {
    EmbeddedPictures pictures;
    const EmbeddedRegistration landedStamps = resolveEmbeddedStamps(stamps, pictures);
    const EmbeddedRegistration landedTextures = resolveEmbeddedTextures(textures, pictures);
    const auto lookUp = [](const auto& map, const auto& key) {
        const auto found = map.find(key);
        return found == map.end() ? -1 : found->second;
    };
    std::map<int, int> remap;
    for (std::size_t k = 0; k < references.references.size(); ++k) {
        const EmbeddedReferences::Reference& reference = references.references[k];
        int index = -1;
        if (reference.kind.isEmpty()) {
            index = lookUp(landedStamps.byStored, reference.stored);
            if (index < 0)
                index = lookUp(landedTextures.byStored, reference.stored);
            if (index < 0)
                index = reference.stored;
        } else {
            const bool stamp = reference.kind == kUserStamp || reference.kind == kShippedStamp;
            index = lookUp(stamp ? landedStamps.byId : landedTextures.byId, reference.id);
            if (index < 0)
                index = resolveBrushTextureRef(reference.kind, reference.id, reference.stored);
        }
        remap.emplace(kPlaceholderBase + int(k), std::max(index, 0));
    }
    return {std::move(remap), pictures.leftOut()};
}

void remapEmbeddedIndexes(const std::map<int, int>& remap, std::vector<Layer>& layers,
                          std::vector<Group>& clips, ProjectBrushPresets& presets) {
    if (remap.empty())
        return;
    forEachBrushUse(layers, clips, [&remap](int& brush, int& texture) {
        brush = remapped(remap, brush);
        texture = remapped(remap, texture);
    });
    ProjectBrushPresets moved;
    for (auto it = presets.begin(); it != presets.end(); ++it) {
        StrokeBrushSettings settings = it.value();
        settings.brushIndex = remapped(remap, it.key());
        moved.insert(settings.brushIndex, settings);
    }
    presets = std::move(moved);
}

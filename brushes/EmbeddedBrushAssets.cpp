/*
 * Carries custom stamps and textures along with a project and reconnects them when it is loaded.
 * Saving gathers the indexes in use and writes each custom one as an asset with PNG data. While a
 * project is read under a ScopedEmbeddedLoad, references and bare numbers become placeholders
 * recorded in its ledger. resolveEmbeddedReferences then registers the assets and maps each
 * placeholder to a live index, and remapEmbeddedIndexes writes these into layers, clips and
 * presets. The order matters, because until that last step the model holds placeholder numbers.
 */
#include "brushes/EmbeddedBrushAssets.h"

#include "assets/UserStampStore.h"
#include "assets/UserTileTextureStore.h"
#include "brushes/BrushAssetSources.h"
#include "brushes/BrushCatalogue.h"
#include "brushes/BrushTextureReference.h"
#include "model/Group.h"
#include "model/ImageReading.h"
#include "model/Layer.h"

#include <QBuffer>
#include <QImage>

#include <set>

namespace {

// Placeholders lie far above every stamp and texture id, so a remap never
// meets a real index.
constexpr int kPlaceholderBase = 2000000;
// Bare numbers from here up may name a custom stamp or texture.
constexpr int kFirstCustomIndex = kFirstStampId + kBuiltinStampCount;

const QString kUserStamp = QStringLiteral("user-stamp");
const QString kUserTile = QStringLiteral("user-tile");
const QString kProjectTile = QStringLiteral("project-tile");

// Calls use(brush index, fill texture id) for every figure and stroke; const
// lists give const references.
template <typename LayerList, typename F> void forEachBrushUse(LayerList& layers, F&& use) {
    for (auto& layer : layers)
        for (auto& [number, frame] : layer.frames)
            for (auto& figure : frame.figures) {
                // Both values are passed as the fields themselves, not as copies, which is what
                // lets the remap write through them.
                use(figure.brush.brushIndex, figure.fillTexture.textureId);
                for (auto& segment : figure.segments)
                    for (auto& stroke : segment.drawingStrokes)
                        use(stroke.brush.brushIndex, stroke.fillTexture.textureId);
            }
}

template <typename LayerList, typename GroupList, typename F>
void forEachBrushUse(LayerList& layers, GroupList& clips, F&& use) {
    forEachBrushUse(layers, use);
    // use is passed on as an lvalue because it is called again for each clip.
    for (auto& clip : clips)
        forEachBrushUse(clip.clipLayers, use);
}

// Brush indexes and texture ids share one set; collect picks out its own kind from it. The set
// also drops duplicates and fixes an ascending order for the saved assets.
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

// An empty result means a null pixmap or a failed encoding, and collect leaves such an asset out.
QByteArray pngBytes(const QPixmap& pixmap) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (pixmap.isNull() || !buffer.open(QIODevice::WriteOnly) ||
        !pixmap.toImage().save(&buffer, "PNG"))
        return {};
    return bytes;
}

const EmbeddedAsset* loadedEntry(const EmbeddedAssets& loaded, int index, const QString& id) {
    // Index and id must both match, since an index alone could now belong to another asset.
    for (const EmbeddedAsset& asset : loaded.assets)
        if (asset.index == index && asset.id == id && !asset.data.isEmpty())
            return &asset;
    return nullptr;
}

EmbeddedAssets collect(const std::set<int>& used, const EmbeddedAssets& loaded, bool stamps) {
    EmbeddedAssets list;
    for (const int index : used) {
        const bool custom = stamps ? isUserStampBrush(index) || isProjectStampBrush(index)
                                   : isUserTileTexture(index) || isProjectTexture(index);
        const QString id = custom ? brushTextureReferenceId(index) : QString();
        if (id.isEmpty())
            continue;
        // An asset that came with the project keeps its stored bytes and is not encoded again.
        if (const EmbeddedAsset* kept = loadedEntry(loaded, index, id)) {
            list.assets.append(*kept);
            continue;
        }
        EmbeddedAsset asset;
        asset.id = id;
        asset.index = index;
        if (stamps) {
            asset.name =
                isUserStampBrush(index) ? stampDisplayName(index) : projectStampName(index);
            // Variants travel as one strip of square cells.
            asset.variants = stampVariantCount(index);
            asset.data = pngBytes(stampTipPixmap(index));
        } else {
            asset.name = brushTextureName(index);
            asset.preserveColor = texturePreservesColor(index);
            asset.data = pngBytes(brushTexturePixmap(index));
        }
        if (!asset.data.isEmpty())
            list.assets.append(asset);
    }
    return list;
}

// The ledger of the load running on this thread, or null. Being per thread, loads on different
// threads do not mix their placeholders.
thread_local EmbeddedReferences* threadLoad = nullptr;

int placeholderFor(EmbeddedReferences& ledger, const QString& kind, const QString& id, int stored) {
    const auto known = ledger.byName.find({kind, id});
    if (known != ledger.byName.end())
        return known->second;
    // The number encodes the position in references: with five entries the next is 2000005.
    // Resolving counts on this, so entries must only be appended while a load runs.
    const int placeholder = kPlaceholderBase + int(ledger.references.size());
    ledger.references.push_back({kind, id, stored});
    ledger.byName.emplace(std::make_pair(kind, id), placeholder);
    return placeholder;
}

QImage decodedImage(const QByteArray& bytes) {
    return boundedImageFromData(bytes).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The strip's square cells; one image when it holds no variants.
QList<QPixmap> stampVariants(const QByteArray& bytes, int count) {
    const QImage image = decodedImage(bytes);
    if (image.isNull())
        return {};
    const int cell = image.height();
    // A strip is cut only when its width fits exactly: height 64 and count 4 need width 256.
    // Otherwise the whole image becomes the single variant.
    if (count <= 1 || count > kMaxStampVariants || image.width() != cell * count)
        return {QPixmap::fromImage(image)};
    QList<QPixmap> variants;
    for (int i = 0; i < count; ++i)
        variants.append(QPixmap::fromImage(image.copy(i * cell, 0, cell, cell)));
    return variants;
}

// Each item takes the installed copy of its id, else registers its own.
template <typename Installed, typename Register>
EmbeddedRegistration registerEach(EmbeddedAssets& list, Installed installedIndex,
                                  Register registerOwn) {
    EmbeddedRegistration landed;
    for (EmbeddedAsset& asset : list.assets) {
        int index = installedIndex(asset.id);
        // True only when an installed copy was found, not when the project's own copy gets
        // registered.
        asset.resolved = index >= 0;
        if (index < 0)
            index = registerOwn(asset);
        landed.byId.emplace(asset.id, index);
        // Must run before asset.index is overwritten, because bare numbers in the project are
        // looked up by the old index. For duplicates, emplace keeps the first entry.
        landed.byStored.emplace(asset.index, index);
        asset.index = index;
    }
    return landed;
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
    const std::set<int> used = usedIndexes(layers, presets, clips);
    return {collect(used, loaded.stamps, true), collect(used, loaded.textures, false)};
}

// Remembers the load that was active before, so nested scopes put it back when they end. The
// references are not copied and must outlive the scope.
ScopedEmbeddedLoad::ScopedEmbeddedLoad(EmbeddedReferences& references)
    : m_previous(threadLoad) {
    threadLoad = &references;
}

ScopedEmbeddedLoad::~ScopedEmbeddedLoad() {
    threadLoad = m_previous;
}

int embeddedLoadPlaceholder(const QString& kind, const QString& id, int stored) {
    // Gives -1 when no load is active or the reference is not one of the three kinds, leaving the
    // caller to resolve it another way.
    if (!threadLoad || id.isEmpty() ||
        (kind != kUserStamp && kind != kUserTile && kind != kProjectTile))
        return -1;
    return placeholderFor(*threadLoad, kind, id, stored);
}

int embeddedLoadIndex(int stored) {
    // Numbers below the custom range and existing placeholders pass through unchanged.
    if (!threadLoad || stored < kFirstCustomIndex || stored >= kPlaceholderBase)
        return stored;
    const auto known = threadLoad->byStored.find(stored);
    if (known != threadLoad->byStored.end())
        return known->second;
    const int placeholder = kPlaceholderBase + int(threadLoad->references.size());
    // The empty kind marks a bare number, which resolveEmbeddedReferences looks up by its stored
    // value.
    threadLoad->references.push_back({QString(), QString(), stored});
    threadLoad->byStored.emplace(stored, placeholder);
    return placeholder;
}

bool embeddedLoadActive() {
    return threadLoad != nullptr;
}

EmbeddedRegistration registerEmbeddedStamps(EmbeddedAssets& stamps) {
    const UserStampStore* installed = brushAssetSources().userStamps;
    return registerEach(
        stamps,
        [installed](const QString& id) {
            // With no store the answer is -1, which makes registerEach fall back to the project's
            // own copy.
            return installed ? installed->brushIndexForStampRef(kUserStamp, id) : -1;
        },
        [](const EmbeddedAsset& asset) {
            const QList<QPixmap> variants = stampVariants(asset.data, asset.variants);
            // An undecodable image also gives -1, which later lookups treat like a missing entry.
            return variants.isEmpty() ? -1
                                      : registerProjectStamp(variants, asset.index, asset.name);
        });
}

EmbeddedRegistration registerEmbeddedTextures(EmbeddedAssets& textures) {
    const UserTileTextureStore* installed = brushAssetSources().userTileTextures;
    return registerEach(
        textures,
        [installed](const QString& id) {
            return installed ? installed->brushIndexForTileRef(kUserTile, id) : -1;
        },
        [](const EmbeddedAsset& asset) {
            const QImage image = decodedImage(asset.data);
            return image.isNull()
                       ? -1
                       : registerProjectTexture(QPixmap::fromImage(image), asset.index, asset.name,
                                                image.width(), image.height(), asset.preserveColor);
        });
}

std::map<int, int> resolveEmbeddedReferences(const EmbeddedReferences& references,
                                             EmbeddedAssets& stamps, EmbeddedAssets& textures) {
    // Registration comes first because it fills the tables used below; it also rewrites the index
    // of each asset in both lists.
    const EmbeddedRegistration landedStamps = registerEmbeddedStamps(stamps);
    const EmbeddedRegistration landedTextures = registerEmbeddedTextures(textures);
    const auto lookUp = [](const auto& map, const auto& key) {
        const auto found = map.find(key);
        return found == map.end() ? -1 : found->second;
    };
    std::map<int, int> remap;
    for (std::size_t k = 0; k < references.references.size(); ++k) {
        const EmbeddedReferences::Reference& reference = references.references[k];
        int index = -1;
        if (reference.kind.isEmpty()) {
            // A bare number does not tell stamp from texture, so stamps are tried first, then
            // textures, and last the number stands for itself.
            index = lookUp(landedStamps.byStored, reference.stored);
            if (index < 0)
                index = lookUp(landedTextures.byStored, reference.stored);
            if (index < 0)
                index = reference.stored;
        } else {
            index = lookUp(reference.kind == kUserStamp ? landedStamps.byId : landedTextures.byId,
                           reference.id);
            // Nothing embedded matched, so the reference is resolved from its kind, id and stored
            // number instead.
            if (index < 0)
                index =
                    resolveBrushTextureReference(reference.kind, reference.id, reference.stored);
        }
        // k repeats the numbering used when the placeholder was handed out. An index that is still
        // negative becomes 0, so no placeholder or -1 reaches the model.
        remap.emplace(kPlaceholderBase + int(k), std::max(index, 0));
    }
    return remap;
}

void remapEmbeddedIndexes(const std::map<int, int>& remap, std::vector<Layer>& layers,
                          std::vector<Group>& clips, ProjectBrushPresets& presets) {
    if (remap.empty())
        return;
    forEachBrushUse(layers, clips, [&remap](int& brush, int& texture) {
        brush = remapped(remap, brush);
        texture = remapped(remap, texture);
    });
    // Built as a new container because the keys themselves change; brushIndex is set to the same
    // value so that key and settings agree.
    ProjectBrushPresets moved;
    for (auto it = presets.begin(); it != presets.end(); ++it) {
        StrokeBrushSettings settings = it.value();
        settings.brushIndex = remapped(remap, it.key());
        moved.insert(settings.brushIndex, settings);
    }
    presets = std::move(moved);
}

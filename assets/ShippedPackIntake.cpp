/*
 * Registers the stamps, tiles and presets of shipped packs in the program's brush and fill
 * catalogues. Assets come first: each registered one is remembered in ShippedPackAssets under a
 * source key built from category, pack and id. Presets follow, as their texture reference may be
 * resolved through those keys; the settings then become the defaults of the brush or fill found.
 * Assets that cannot be decoded or registered, and presets that match nothing, are skipped without
 * an error.
 */
#include "assets/ShippedPackIntake.h"

#include "assets/BrushPackFormat.h"
#include "assets/BrushTextureReference.h"
#include "assets/FillTextureLibrary.h"
#include "assets/PackAssetEntries.h"
#include "assets/UserStampStore.h"
#include "brushes/BrushCatalogue.h"
#include "model/ImageReading.h"

#include <QJsonDocument>
#include <QMap>
#include <QPixmap>
#include <QSet>
#include <QThreadPool>

#include <functional>

namespace {

// A stamp's variants as masks in one square cell, and its tip strip, or none
// when any variant fails: one bad image drops the whole stamp.
struct FittedStamp {
    QList<QImage> variants;
    QImage strip;
};

FittedStamp fittedStamp(const PackStampGroup& group) {
    // An empty result is the sign of failure: registerShippedStamps skips stamps without variants.
    if (group.variants.isEmpty() || group.variants.size() > kMaxStampVariants)
        return {};
    QList<QImage> masks;
    // The cell is at least 64 and grows to the largest variant, so sizes 48 and 100 both end in
    // cells of 100. Fitting needs a second loop because the size is known only after the last
    // variant is measured.
    int cellSize = 64;
    for (const QByteArray& bytes : group.variants) {
        const StampVariantMask variant = stampVariantMask(boundedImageFromData(bytes));
        if (variant.mask.isNull())
            return {};
        masks.append(variant.mask);
        cellSize = std::max(cellSize, variant.cellSize);
    }
    FittedStamp fitted;
    for (const QImage& mask : masks) {
        QImage cell = fitStampImage(mask, cellSize);
        if (cell.isNull())
            return {};
        fitted.variants.append(std::move(cell));
    }
    if (fitted.variants.size() > 1) {
        // The variants are kept as views of the strip: each pixel once.
        fitted.strip = stampVariantStripImage(fitted.variants);
        // If the strip cannot be split, the separately fitted cells stay in use.
        if (QList<QImage> cells = stampStripCells(fitted.strip, int(fitted.variants.size()));
            !cells.isEmpty())
            fitted.variants = std::move(cells);
    }
    return fitted;
}

QJsonObject jsonObjectOf(const QByteArray& bytes) {
    // Broken JSON gives an empty object, so its readers fall back to their defaults instead of
    // failing the pack.
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    return document.isObject() ? document.object() : QJsonObject();
}

QString nameOr(const QString& name, const QString& fallback) {
    return name.isEmpty() ? fallback : name;
}

using TextureRegistration =
    std::function<int(const QPixmap&, const QString& name, const QString& category, int width,
                      int height, bool preserveColor, const QString& key)>;

void registerShippedTextures(const PackAssetMap& assets, const QString& category,
                             const QString& packBase, const QString& fallbackName,
                             ShippedPackAssets& out, QList<int>& registered,
                             const TextureRegistration& registerTexture) {
    // Counts distinct ids before registering, since the count decides the naming below. An id with
    // only a "tile.json" counts too.
    QSet<QString> ids;
    for (auto it = assets.begin(); it != assets.end(); ++it) {
        QString id;
        QString file;
        if (splitPackAssetEntry(it.key(), packTexturesPrefix(), id, file))
            ids.insert(id);
    }
    const qsizetype textureCount = ids.size();
    for (auto it = assets.begin(); it != assets.end(); ++it) {
        QString id;
        QString file;
        if (!splitPackAssetEntry(it.key(), packTexturesPrefix(), id, file) ||
            file.compare(QLatin1String("tile.png"), Qt::CaseInsensitive) != 0)
            continue;
        const QImage image = boundedImageFromData(it.value());
        if (image.isNull())
            continue;
        bool preserveColor = false;
        QString displayName;
        // Without this entry the tile still registers, with preserveColor false and no display
        // name of its own.
        const auto metadata =
            assets.constFind(packTexturesPrefix() + id + QStringLiteral("/tile.json"));
        if (metadata != assets.constEnd()) {
            const QJsonObject object = jsonObjectOf(metadata.value());
            preserveColor = object.value(QStringLiteral("preserveColor")).toBool(false);
            displayName = object.value(QStringLiteral("displayName")).toString().trimmed();
        }
        // A lone texture takes the fallback name even if it has a display name. Among several,
        // each takes its display name, or else its id.
        const QString name =
            nameOr(textureCount > 1 ? nameOr(displayName, id) : QString(), fallbackName);
        const QPixmap pixmap =
            QPixmap::fromImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        const QString key = shippedAssetSourceKey(category, packBase, id);
        const int index = registerTexture(pixmap, name, category, image.width(), image.height(),
                                          preserveColor, key);
        // A refused tile leaves no key behind, so no preset can resolve to it.
        if (index < 0)
            continue;
        registered.append(index);
        out.remember(key, index);
    }
}

// Steps shared by the brush and fill resolutions once the reader and the
// catalogue have not named the asset: the pack's own source keys.
int resolveBySourceKey(const QJsonObject& settings, const ShippedPackAssets& assets,
                       const QString& presetName, const QList<int>& registered,
                       const std::function<bool(int)>& accepts) {
    // Tries run from strict to loose and the first hit wins, so their order decides the result:
    // catalogue, exact key, partial key, last path segment, preset name, sole asset.
    const QJsonObject texture = settings.value(QStringLiteral("texture")).toObject();
    const QString kind = texture.value(QStringLiteral("kind")).toString();
    const QString id = texture.value(QStringLiteral("id")).toString();
    // Goes through the keys in the order they were first remembered, so the earliest registered
    // asset wins when several match.
    const auto firstKey = [&assets](const std::function<bool(const QString&)>& matches) {
        for (const auto& [key, index] : assets.indexBySourceKey)
            if (matches(key))
                return index;
        return -1;
    };
    if (!kind.isEmpty() && !id.isEmpty()) {
        const int catalogued = resolveBrushTextureRef(kind, id, -1);
        // The catalogue may name an asset of another origin; accepts turns that away and the
        // search goes on among the pack's keys.
        if (catalogued >= 0 && accepts(catalogued))
            return catalogued;
        if (const int exact = assets.indexOf(id); exact >= 0)
            return exact;
        // Either side may be the longer path: id "dots" finds key "Ink/dry/dots", and so does id
        // "old/Ink/dry/dots".
        const int loose = firstKey([&id](const QString& key) {
            return key.compare(id, Qt::CaseInsensitive) == 0 ||
                   key.endsWith(id, Qt::CaseInsensitive) || id.endsWith(key, Qt::CaseInsensitive);
        });
        if (loose >= 0)
            return loose;
        // Helps when the folders differ: "old/pack/dots" is cut to "dots" and finds
        // "Ink/dry/dots". An id without a slash is used whole.
        const QString last = id.mid(id.lastIndexOf(QLatin1Char('/')) + 1);
        const int byLast = firstKey(
            [&last](const QString& key) { return key.endsWith(last, Qt::CaseInsensitive); });
        if (byLast >= 0)
            return byLast;
    }
    if (!presetName.isEmpty()) {
        const int byName = firstKey([&presetName](const QString& key) {
            return key.endsWith(presetName, Qt::CaseInsensitive);
        });
        if (byName >= 0)
            return byName;
    }
    // With one registered asset there is nothing to confuse it with; with none or several the
    // answer is -1 rather than a guess.
    return registered.size() == 1 ? registered.front() : -1;
}

bool isShippedBrush(int index) {
    return isBundledStampBrush(index) || isPackBrushTexture(index);
}

} // namespace

void ShippedPackAssets::remember(const QString& sourceKey, int index) {
    if (sourceKey.isEmpty())
        return;
    // A key remembered again gets the new index but keeps its place, and with it its rank in
    // firstKey's search.
    for (auto& entry : indexBySourceKey) {
        if (entry.first == sourceKey) {
            entry.second = index;
            return;
        }
    }
    indexBySourceKey.append({sourceKey, index});
}

int ShippedPackAssets::indexOf(const QString& sourceKey) const {
    // Exact and case-sensitive; the looser matching is left to resolveBySourceKey.
    for (const auto& [key, index] : indexBySourceKey)
        if (key == sourceKey)
            return index;
    return -1;
}

QString shippedAssetSourceKey(const QString& category, const QString& packBase,
                              const QString& assetId) {
    const QString trimmedId = assetId.trimmed();
    // Category "Ink", pack "dry" and id " dots " give "Ink/dry/dots"; an empty id gives
    // "Ink/dry/dry". Without a category the id stands alone, with no pack name before it.
    const QString id = trimmedId.isEmpty() ? packBase : trimmedId;
    const QString folder = category.trimmed();
    return folder.isEmpty() ? id : folder + QLatin1Char('/') + packBase + QLatin1Char('/') + id;
}

void registerShippedStamps(const PackAssetMap& assets, const QString& category,
                           const QString& packBase, const QString& fallbackName,
                           ShippedPackAssets& out) {
    const QMap<QString, PackStampGroup> groups = packStampGroups(assets);
    const qsizetype groupCount = groups.size();
    const QList<QString> ids = groups.keys();
    // Decoding, fitting and the tip strips touch only images, so the stamps
    // are made side by side; pixmaps and the catalogue stay on this thread,
    // in id order.
    QList<FittedStamp> fitted(ids.size());
    // A pack of a few stamps is made here: threads would cost more than they
    // save, and at start-up their start waits for the GL driver's loading.
    constexpr qsizetype kThreadedFrom = 8;
    if (ids.size() < kThreadedFrom) {
        for (qsizetype i = 0; i < ids.size(); ++i)
            fitted[i] = fittedStamp(groups.value(ids[i]));
    } else {
        QThreadPool pool;
        // Each thread holds one variant at full size while it shrinks it.
        pool.setMaxThreadCount(std::min(pool.maxThreadCount(), 4));
        // The list has its full size beforehand and each task writes only its own slot, so no lock
        // is needed. The tasks hold references to locals, so waitForDone must come before anything
        // here goes out of scope.
        for (qsizetype i = 0; i < ids.size(); ++i)
            pool.start(
                [&groups, &ids, &fitted, i] { fitted[i] = fittedStamp(groups.value(ids[i])); });
        pool.waitForDone();
    }
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // A dropped stamp still counts in groupCount: in a pack of two, the one left is named by
        // its display name or id, not by the fallback.
        if (fitted[i].variants.isEmpty())
            continue;
        QList<QPixmap> variants;
        // The images are moved out, so fitted[i].variants holds nothing usable after this loop.
        for (QImage& image : fitted[i].variants)
            variants.append(QPixmap::fromImage(std::move(image)));
        const QString& id = ids[i];
        const QString displayName = groupCount > 1 ? jsonObjectOf(groups.value(id).meta)
                                                         .value(QStringLiteral("displayName"))
                                                         .toString()
                                                         .trimmed()
                                                   : QString();
        // Same naming rule as for textures: the fallback for a single stamp, display name and then
        // id among several.
        const QString name =
            nameOr(groupCount > 1 ? nameOr(displayName, id) : QString(), fallbackName);
        const QString key = shippedAssetSourceKey(category, packBase, id);
        const int index = registerBundledStampBrush(variants, name, category, key,
                                                    QPixmap::fromImage(std::move(fitted[i].strip)));
        if (index < 0)
            continue;
        out.brushIndexes.append(index);
        out.remember(key, index);
    }
}

void registerShippedBrushTextures(const PackAssetMap& assets, const QString& category,
                                  const QString& packBase, const QString& fallbackName,
                                  ShippedPackAssets& out) {
    // Tiles join the stamps in brushIndexes, so the sole-asset rule of resolveBySourceKey counts
    // both together.
    registerShippedTextures(assets, category, packBase, fallbackName, out, out.brushIndexes,
                            registerBundledBrushTexture);
}

void registerShippedFillTextures(const PackAssetMap& assets, const QString& category,
                                 const QString& packBase, const QString& fallbackName,
                                 ShippedPackAssets& out) {
    // Fill ids go to a list of their own, apart from the brush indexes.
    registerShippedTextures(assets, category, packBase, fallbackName, out, out.fillTextureIds,
                            registerBundledFillTexture);
}

void registerShippedBrushPreset(const ShippedPackAssets& assets, const QJsonObject& entry) {
    const QJsonObject settings = entry.value(QStringLiteral("settings")).toObject();
    if (settings.isEmpty())
        return;
    const QString name = entry.value(QStringLiteral("name")).toString().trimmed();
    // Run this after the pack's stamps and textures are registered; before that, assets has no
    // keys to resolve by.
    applyShippedBrushPresetSettings(settings, resolveShippedBrushIndex(settings, assets, name));
}

void applyShippedBrushPresetSettings(const QJsonObject& settings, int brushIndex) {
    // Tested again because resolveBySourceKey puts only its catalogue hit through accepts, not the
    // indexes found by key. A brush that is not shipped keeps its defaults.
    if (brushIndex < 0 || !isShippedBrush(brushIndex))
        return;
    StrokeBrushSettings preset(brushIndex);
    readPackBrushSettingsJson(settings, preset);
    setBundledBrushDefaults(preset);
}

void registerShippedFillPreset(const ShippedPackAssets& assets, const QJsonObject& entry) {
    const QJsonObject settings = entry.value(QStringLiteral("settings")).toObject();
    if (settings.isEmpty())
        return;
    const QString name = entry.value(QStringLiteral("name")).toString().trimmed();
    const int id = resolveShippedFillTextureId(settings, assets, name);
    // The same second test as for brushes: an id found by key has not been through accepts.
    if (id < 0 || !isPackFillTexture(id))
        return;
    FillTextureSettings preset;
    preset.textureId = id;
    readFillTextureSettingsKeys(settings, preset);
    setBundledFillTextureDefaults(preset);
}

int resolveShippedBrushIndex(const QJsonObject& settings, const ShippedPackAssets& assets,
                             const QString& presetName) {
    StrokeBrushSettings read(0);
    // read is scratch: only its brushIndex is used. A reference that reads well but leads to a
    // brush that is not shipped still goes on to the source keys.
    if (readStrokeBrushSettingsWithTexture(settings, read, nullptr) &&
        isShippedBrush(read.brushIndex))
        return read.brushIndex;
    return resolveBySourceKey(settings, assets, presetName, assets.brushIndexes, isShippedBrush);
}

int resolveShippedFillTextureId(const QJsonObject& settings, const ShippedPackAssets& assets,
                                const QString& presetName) {
    FillTextureSettings read;
    // Mirrors the brush version: the pack reader's answer counts only if it is a pack fill
    // texture, otherwise the pack's own keys decide.
    if (readPackFillTextureSettings(settings, read, nullptr) && isPackFillTexture(read.textureId))
        return read.textureId;
    return resolveBySourceKey(settings, assets, presetName, assets.fillTextureIds,
                              isPackFillTexture);
}

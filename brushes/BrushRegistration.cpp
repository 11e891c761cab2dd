// Registration of pack, user and project textures and stamps in the brush
// catalogue.

#include "brushes/BrushCatalogue.h"

#include "brushes/BrushCatalogueState.h"

#include <QImage>
#include <QObject>

#include <algorithm>
#include <vector>

namespace {

BrushCatalogueState& state() {
    return brushCatalogueState();
}

// Slots count from kFirstStampId, and the built-in tips hold the ones below this.
constexpr int kFirstFreeStampSlot = kBuiltinStampCount;
constexpr int kLastStampSlot = kLastStampId - kFirstStampId;

// The fallback is translated here at run time, so callers mark it with QT_TRANSLATE_NOOP under the
// same QObject context. A name of nothing but spaces gets the fallback too.
QString trimmedOr(const QString& text, const char* fallback) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QObject::tr(fallback) : trimmed;
}

QPixmap transparentTip() {
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Tinted copies of a texture that is replaced or blanked are stale.
void forgetTintedTextures(int id) {
    // One texture can have several tinted copies, so the whole cache is walked. The upper 32 bits
    // of a cache key hold the texture id.
    auto& cache = state().tintedTextureCache;
    for (auto it = cache.begin(); it != cache.end();) {
        if (std::int64_t(it->first) >> 32 == id)
            it = cache.erase(it);
        else
            ++it;
    }
}

// A project's entries take no slot past their share (one already listed may
// be placed again), so that the user's own imports and packs find one.
bool withinProjectShare(const CatalogueList& list, int share, int id) {
    // With a share of 3 and 3 entries listed, a listed id still passes and a new one is refused.
    return list.entries().size() < share || list.contains(id);
}

// An unlisted stamp's slot draws nothing.
void blankStampSlot(int id) {
    BrushCatalogueState& s = state();
    // The sign is tested before the casts below, which would turn a negative slot into a huge
    // index. Tips and variants are separate arrays that may differ in length, so each has its own
    // bounds check. The arrays never shrink here, which keeps the other stamps' ids in place.
    const int slot = id - kFirstStampId;
    if (slot < 0)
        return;
    if (std::size_t(slot) < s.stampTips.size())
        s.stampTips[std::size_t(slot)] = transparentTip();
    if (std::size_t(slot) < s.stampVariants.size())
        s.stampVariants[std::size_t(slot)].clear();
}

// An unlisted texture's slot is empty and its tinted copies are gone.
void blankTextureSlot(int id) {
    BrushCatalogueState& s = state();
    const int slot = id - kFirstTextureId;
    if (slot >= 0 && std::size_t(slot) < s.textureSlots.size())
        s.textureSlots[std::size_t(slot)] = TextureSlot();
    forgetTintedTextures(id);
}

// A stamp slot that a listed entry or a built-in tip holds.
bool stampSlotTaken(int id, const CatalogueList* ownList) {
    // Built-in ids count as taken whatever the lists say. The caller's own list is passed over, so
    // an entry can be registered again under its id and replace itself.
    if (id < kFirstStampId + kBuiltinStampCount)
        return true;
    for (const CatalogueList* list :
         {&state().packStamps, &state().userStamps, &state().projectStamps})
        if (list != ownList && list->contains(id))
            return true;
    return false;
}

// Works like stampSlotTaken, but without a range reserved for built-in entries.
bool textureSlotTaken(int id, const CatalogueList* ownList) {
    for (const CatalogueList* list : {&state().packBrushTextures, &state().packFillTextures,
                                      &state().userTileTextures, &state().projectTextures})
        if (list != ownList && list->contains(id))
            return true;
    return false;
}

// A slot for a new entry: the next one at the end while the range lasts,
// then the lowest one no list holds (a closed project's, a deleted stamp's,
// a gap a stored number left), so that no file's numbers use the range up.
template <typename Taken> int freshSlot(int end, int first, int last, int base, Taken taken) {
    // The end is the length of the slot array, so while it lies within the range the new slot is
    // appended without looking at the lists. That is why they come as a function: they are joined
    // only once a search is needed.
    if (end <= last)
        return end;
    // One flag for each slot of the range; entries outside it are skipped. With a range of 10 to
    // 14 and slots 10, 11 and 13 held, the first free flag is at 2, which gives slot 12. A full
    // range gives -1.
    std::vector<bool> held(std::size_t(last - first + 1));
    for (const CatalogueEntry& entry : taken())
        if (entry.id - base >= first && entry.id - base <= last)
            held[std::size_t(entry.id - base - first)] = true;
    const auto free = std::find(held.begin(), held.end(), false);
    return free == held.end() ? -1 : first + int(free - held.begin());
}

// Reads the array's length as the next slot, so the built-in tips have to be in place first. With
// an empty array the length would name slot 0, and a new stamp would land among the built-ins. The
// register functions call ensureBuiltinStampTips for this reason.
int freshStampSlot() {
    return freshSlot(int(state().stampTips.size()), kFirstFreeStampSlot, kLastStampSlot,
                     kFirstStampId, [] {
                         QList<CatalogueEntry> all = state().packStamps.entries();
                         all += state().userStamps.entries();
                         all += state().projectStamps.entries();
                         return all;
                     });
}

// Brush, fill, user and project textures share one range of slots, so the four lists have to be
// searched together. A list left out would have its slots given away.
int freshTextureSlot() {
    return freshSlot(int(state().textureSlots.size()), 0, kMaxTextureSlots - 1, kFirstTextureId,
                     [] {
                         QList<CatalogueEntry> all = state().packBrushTextures.entries();
                         all += state().packFillTextures.entries();
                         all += state().userTileTextures.entries();
                         all += state().projectTextures.entries();
                         return all;
                     });
}

// The stamp slot for a requested id: the id's own slot when it lies in the
// free stamp range and no other kind of entry holds it, else a fresh one;
// -1 when every slot is held.
int stampSlotFor(int requestedId, const CatalogueList& ownList) {
    const int requestedSlot = requestedId - kFirstStampId;
    if (requestedSlot >= kFirstFreeStampSlot && requestedSlot <= kLastStampSlot &&
        !stampSlotTaken(requestedId, &ownList))
        return requestedSlot;
    return freshStampSlot();
}

int textureSlotFor(int requestedId, const CatalogueList& ownList) {
    // Computed in 64 bits, because subtracting the first id from a very low requested id could
    // leave the range of an int. The cast back is made only after the range check.
    const long long requestedSlot = (long long)requestedId - kFirstTextureId;
    if (requestedSlot >= 0 && requestedSlot < kMaxTextureSlots &&
        !textureSlotTaken(requestedId, &ownList))
        return int(requestedSlot);
    return freshTextureSlot();
}

// Needs at least one variant, which the callers check. The tip array is grown first, because
// setStampVariants ignores a slot past its end. A requested slot may lie well beyond that end, and
// the slots skipped over stay default-made until something takes them.
void placeStamp(int slot, QList<QPixmap> variants, QPixmap strip = QPixmap()) {
    BrushCatalogueState& s = state();
    const auto index = std::size_t(slot);
    if (s.stampTips.size() <= index)
        s.stampTips.resize(index + 1);
    if (s.stampVariants.size() <= index)
        s.stampVariants.resize(index + 1);
    // This tip stands for a single image; with several variants setStampVariants puts the strip in
    // its place. A single image also clears the variants that an earlier stamp left in the slot.
    s.stampTips[index] = variants.front();
    if (variants.size() > 1)
        setStampVariants(slot, std::move(variants), std::move(strip));
    else
        s.stampVariants[index].clear();
}

void placeTexture(int slot, const QPixmap& pixmap, int width, int height, bool preserveColor) {
    BrushCatalogueState& s = state();
    const auto index = std::size_t(slot);
    if (s.textureSlots.size() <= index)
        s.textureSlots.resize(index + 1);
    // Widths and heights below 2, zero and negative ones included, are stored as 1.
    s.textureSlots[index] = {pixmap, width < 2 ? 1 : width, height < 2 ? 1 : height, preserveColor};
    // The slot may have held another texture, whose tinted copies would otherwise be found under
    // the same id.
    forgetTintedTextures(kFirstTextureId + slot);
}

// Lists the id under its name, or renames it when it is listed already.
void listEntry(CatalogueList& list, int id, const QString& name) {
    // Renaming keeps the entry's place in the list, its category and its key. A new entry starts
    // with the last two empty.
    if (CatalogueEntry* entry = list.find(id))
        entry->name = name;
    else
        list.append({id, name, {}, {}});
}

// Pack textures ask for no particular id, so a fresh slot is taken and the entry is appended
// without a search for an older one. A null pixmap or a full range returns -1 and leaves the slots
// and the list unchanged.
int registerPackTexture(CatalogueList& list, const QPixmap& pixmap, const QString& name,
                        const QString& category, int width, int height, bool preserveColor,
                        const QString& key) {
    if (pixmap.isNull())
        return -1;
    const int slot = freshTextureSlot();
    if (slot < 0)
        return -1;
    placeTexture(slot, pixmap, width, height, preserveColor);
    const int id = kFirstTextureId + slot;
    list.append({id, trimmedOr(name, QT_TRANSLATE_NOOP("QObject", "Texture")), category.trimmed(),
                 key.trimmed()});
    return id;
}

} // namespace

int registerBundledStampBrush(QList<QPixmap> variants, const QString& name, const QString& category,
                              const QString& key, QPixmap strip) {
    // Has to come before freshStampSlot, which counts on the built-in tips being there.
    ensureBuiltinStampTips();
    if (variants.isEmpty())
        return -1;
    const int slot = freshStampSlot();
    if (slot < 0)
        return -1;
    placeStamp(slot, std::move(variants), std::move(strip));
    const int id = kFirstStampId + slot;
    state().packStamps.append({id, trimmedOr(name, QT_TRANSLATE_NOOP("QObject", "Brush")),
                               category.trimmed(), key.trimmed()});
    return id;
}

int registerBundledBrushTexture(const QPixmap& pixmap, const QString& name, const QString& category,
                                int width, int height, bool preserveColor, const QString& key) {
    return registerPackTexture(state().packBrushTextures, pixmap, name, category, width, height,
                               preserveColor, key);
}

int registerBundledFillTexture(const QPixmap& pixmap, const QString& name, const QString& category,
                               int width, int height, bool preserveColor, const QString& key) {
    return registerPackTexture(state().packFillTextures, pixmap, name, category, width, height,
                               preserveColor, key);
}

// The returned id can differ from the requested one when that lies outside the free range or
// belongs to another list, so callers have to go on with the returned id. Asking for an id already
// in the user list replaces that stamp in place.
int registerUserStamp(QList<QPixmap> variants, int requestedId, const QString& name) {
    ensureBuiltinStampTips();
    if (variants.isEmpty())
        return -1;
    const int slot = stampSlotFor(requestedId, state().userStamps);
    if (slot < 0)
        return -1;
    placeStamp(slot, std::move(variants));
    const int id = kFirstStampId + slot;
    listEntry(state().userStamps, id,
              trimmedOr(name, QT_TRANSLATE_NOOP("QObject", "Custom Stamp")));
    return id;
}

int registerUserTileTextureBrush(const QPixmap& pixmap, int requestedId, const QString& name,
                                 int width, int height, bool preserveColor) {
    if (pixmap.isNull())
        return -1;
    // A requested id that is out of range or held by another list leads to a fresh slot, so the id
    // returned below may be a new one.
    const int slot = textureSlotFor(requestedId, state().userTileTextures);
    if (slot < 0)
        return -1;
    placeTexture(slot, pixmap, width, height, preserveColor);
    const int id = kFirstTextureId + slot;
    listEntry(state().userTileTextures, id,
              trimmedOr(name, QT_TRANSLATE_NOOP("QObject", "Custom Texture")));
    return id;
}

bool removeUserStamp(int id) {
    // Without this check, an id from a pack or a project would have its slot blanked while its own
    // list still showed it.
    if (!isUserStampBrush(id))
        return false;
    state().userStamps.remove(id);
    blankStampSlot(id);
    return true;
}

bool unregisterUserTileTextureBrush(int id) {
    if (!isUserTileTexture(id))
        return false;
    // Once off the list, the slot counts as free for freshTextureSlot. It is emptied but stays in
    // the array, so later ids don't move.
    state().userTileTextures.remove(id);
    blankTextureSlot(id);
    return true;
}

// Unlike a user stamp, an id below the stamp range is refused instead of moved. The share is
// tested with the requested id: a listed one passes even when the share is full, because it gets
// its own slot back and the list doesn't grow.
int registerProjectStampBrush(QList<QPixmap> variants, int id, const QString& name) {
    if (variants.isEmpty() || id < kFirstStampId ||
        !withinProjectShare(state().projectStamps, kProjectStampShare, id))
        return -1;
    ensureBuiltinStampTips();
    const int slot = stampSlotFor(id, state().projectStamps);
    if (slot < 0)
        return -1;
    placeStamp(slot, std::move(variants));
    const int usedId = kFirstStampId + slot;
    listEntry(state().projectStamps, usedId,
              trimmedOr(name, QT_TRANSLATE_NOOP("QObject", "Custom Stamp")));
    return usedId;
}

int registerProjectTexture(const QPixmap& pixmap, int id, const QString& name, int width,
                           int height, bool preserveColor) {
    // These checks come before a slot is chosen, so a refused texture changes neither the slots
    // nor the list.
    if (pixmap.isNull() || id < kFirstTextureId ||
        !withinProjectShare(state().projectTextures, kProjectTextureShare, id))
        return -1;
    const int slot = textureSlotFor(id, state().projectTextures);
    if (slot < 0)
        return -1;
    placeTexture(slot, pixmap, width, height, preserveColor);
    const int usedId = kFirstTextureId + slot;
    listEntry(state().projectTextures, usedId,
              trimmedOr(name, QT_TRANSLATE_NOOP("QObject", "Custom Texture")));
    return usedId;
}

int projectStampBrushCount() {
    return int(state().projectStamps.ids().size());
}

int projectTextureCount() {
    return int(state().projectTextures.ids().size());
}

void unregisterProjectStampBrushes() {
    // Project stamps register after the built-ins, so with none generated
    // there is nothing to clear and the built-ins wait for their first use.
    for (int id : state().projectStamps.ids())
        blankStampSlot(id);
    state().projectStamps.clear();
}

void unregisterProjectTextures() {
    // The ids are needed to find the slots, so the list is cleared after the loop. Each slot also
    // loses its tinted copies, since a later project may use the same id.
    for (int id : state().projectTextures.ids())
        blankTextureSlot(id);
    state().projectTextures.clear();
}

// One variant is its own strip and keeps its size. An empty list ends as a null pixmap.
QPixmap stampVariantStrip(const QList<QPixmap>& variants) {
    if (variants.size() == 1)
        return variants.front();
    QList<QImage> images;
    for (const QPixmap& variant : variants)
        images.append(variant.toImage());
    return QPixmap::fromImage(stampVariantStripImage(images));
}

QImage stampVariantStripImage(const QList<QImage>& variants) {
    if (variants.isEmpty())
        return {};
    if (variants.size() == 1)
        return variants.front();
    // The first variant's height sets the cell for the others. Three variants with a first height
    // of 64 make a strip of 192 x 64, and the third starts at x = 128.
    const int cell = std::max(1, variants.front().height());
    QImage strip(cell * int(variants.size()), cell, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    for (qsizetype i = 0; i < variants.size(); ++i) {
        QImage image = variants[i].convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // An unreadable variant leaves its cell transparent instead of moving the later ones, so
        // cell i still belongs to variant i.
        if (image.isNull())
            continue;
        // The aspect ratio is given up so that the image fills its cell exactly. The row copy
        // below reads cell pixels from each of cell rows.
        if (image.width() != cell || image.height() != cell)
            image = image.scaled(cell, cell, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const int left = int(i) * cell;
        for (int y = 0; y < cell; ++y)
            std::copy_n(reinterpret_cast<const QRgb*>(image.constScanLine(y)), cell,
                        reinterpret_cast<QRgb*>(strip.scanLine(y)) + left);
    }
    return strip;
}

QList<QImage> stampStripCells(const QImage& strip, int count) {
    QList<QImage> cells;
    const int cell = strip.height();
    // A strip too narrow for the count gives no cells at all, not a shorter list.
    if (count < 1 || strip.width() < cell * count)
        return cells;
    // The cells are windows into this image, not copies. Each starts i x cell x 4 bytes into the
    // first row, so cell 2 of a strip 64 high starts at byte 512, and each uses the strip's full
    // row length as its stride. The QImage allocated with each cell shares the pixels and keeps
    // them alive until the cell's cleanup function deletes it.
    const QImage pixels = strip.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < count; ++i)
        cells.append(QImage(
            pixels.constScanLine(0) + qsizetype(i) * cell * 4, cell, cell, pixels.bytesPerLine(),
            QImage::Format_ARGB32_Premultiplied,
            [](void* held) { delete static_cast<QImage*>(held); }, new QImage(pixels)));
    return cells;
}

void setStampVariants(int slot, QList<QPixmap> variants, QPixmap strip) {
    BrushCatalogueState& s = state();
    // Only an existing stamp slot can take variants; its tip becomes the strip.
    if (slot < 0 || std::size_t(slot) >= s.stampTips.size())
        return;
    const auto index = std::size_t(slot);
    if (s.stampVariants.size() <= index)
        s.stampVariants.resize(index + 1);
    s.stampVariants[index] = std::move(variants);
    // An empty list takes the variants away and leaves the tip as it was. A strip handed in by the
    // caller is used without checking it against the variants; a null one is built from them.
    if (!s.stampVariants[index].isEmpty())
        s.stampTips[index] =
            strip.isNull() ? stampVariantStrip(s.stampVariants[index]) : std::move(strip);
}

void setBundledBrushDefaults(const StrokeBrushSettings& settings) {
    // Settings whose index is neither a bundled stamp nor a pack brush texture are dropped without
    // notice. A second call for the same index replaces the first preset.
    if (isBundledStampBrush(settings.brushIndex) || isPackBrushTexture(settings.brushIndex))
        state().packBrushPresets.insert(settings.brushIndex, settings);
}

void setBundledFillTextureDefaults(const FillTextureSettings& settings) {
    if (isPackFillTexture(settings.textureId))
        state().packFillPresets.insert(settings.textureId, settings);
}

// Picks the smallest of 64, 128 and 256 that holds the longer side: 100 x 40 gives 128. Larger
// images get 256 as well, so the result can be smaller than the image.
int stampCanvasSize(int width, int height) {
    const int side = std::max(width, height);
    if (side <= 64)
        return 64;
    if (side <= 128)
        return 128;
    return 256;
}

/*
 * Answers what a brush or texture id stands for: its name, category, key, pixmap, size and preset.
 * One shared state holds lists of catalogue entries, which say what an id belongs to, and slot
 * arrays, which hold the images; an id's slot is its offset from the first stamp or texture id.
 * Built-in images are generated on first need, and built-in stamp tips must take their slots
 * before other stamps are registered. Lookups test the lists in a fixed order and mostly fall back
 * to a default for an unknown id.
 */
#include "brushes/BrushCatalogue.h"

#include "brushes/BrushCatalogueState.h"
#include "brushes/BrushIdKinds.h"
#include "brushes/ProceduralBrushImages.h"

#include <QObject>

#include <algorithm>

// Goes through the id-to-position map instead of scanning. The pointer leads into the list's own
// storage, so use it before the next append, remove or clear.
const CatalogueEntry* CatalogueList::find(int id) const {
    const auto it = m_positions.constFind(id);
    return it == m_positions.constEnd() ? nullptr : &m_entries[*it];
}

CatalogueEntry* CatalogueList::find(int id) {
    const auto it = m_positions.constFind(id);
    return it == m_positions.constEnd() ? nullptr : &m_entries[*it];
}

QList<int> CatalogueList::ids() const {
    QList<int> result;
    result.reserve(m_entries.size());
    for (const CatalogueEntry& entry : m_entries)
        result.append(entry.id);
    return result;
}

// The position is taken before the entry goes in, when the size is still its future index. For a
// repeated id the first position stays, so find keeps returning the earlier entry although both
// are listed.
void CatalogueList::append(CatalogueEntry entry) {
    if (!m_positions.contains(entry.id))
        m_positions.insert(entry.id, m_entries.size());
    m_entries.append(std::move(entry));
}

// Removes only the entry that find would return; a later one with the same id then takes its
// place.
bool CatalogueList::remove(int id) {
    const auto it = m_positions.constFind(id);
    if (it == m_positions.constEnd())
        return false;
    m_entries.removeAt(*it);
    m_positions.clear();
    // Every index after the removed entry has shifted, so the map is rebuilt. Walking backwards
    // lets the earliest duplicate be written last and win, as in append: for ids 7, 8, 7 the map
    // ends with 7 at 0 and 8 at 1.
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i)
        m_positions.insert(m_entries[i].id, i);
    return true;
}

void CatalogueList::clear() {
    m_entries.clear();
    m_positions.clear();
}

// The state is created on the first call and handed out by mutable reference, so a change made
// through it shows in all lookups here.
BrushCatalogueState& brushCatalogueState() {
    static BrushCatalogueState state;
    return state;
}

namespace {

BrushCatalogueState& state() {
    return brushCatalogueState();
}

// Built-in names by id; translated on lookup.
const char* builtinName(int id) {
    // The position in each table is the id less the table's first id, so the order of the names
    // matters: id 51 reads strokes[1], "Strong Taper". The macro only marks the text for
    // translation.
    static const char* const textures[] = {QT_TRANSLATE_NOOP("QObject", "None"),
                                           QT_TRANSLATE_NOOP("QObject", "Speckles"),
                                           QT_TRANSLATE_NOOP("QObject", "Diagonal"),
                                           QT_TRANSLATE_NOOP("QObject", "Nebula"),
                                           QT_TRANSLATE_NOOP("QObject", "Grain"),
                                           QT_TRANSLATE_NOOP("QObject", "Stripes"),
                                           QT_TRANSLATE_NOOP("QObject", "Halftone"),
                                           QT_TRANSLATE_NOOP("QObject", "Big halftone"),
                                           QT_TRANSLATE_NOOP("QObject", "Inverse halftone")};
    static const char* const strokes[] = {QT_TRANSLATE_NOOP("QObject", "Light Taper"),
                                          QT_TRANSLATE_NOOP("QObject", "Strong Taper"),
                                          QT_TRANSLATE_NOOP("QObject", "Lively Ink")};
    static const char* const stamps[] = {
        QT_TRANSLATE_NOOP("QObject", "Foliage"),    QT_TRANSLATE_NOOP("QObject", "Ink Splat"),
        QT_TRANSLATE_NOOP("QObject", "Bristle"),    QT_TRANSLATE_NOOP("QObject", "Grass"),
        QT_TRANSLATE_NOOP("QObject", "Spatter"),    QT_TRANSLATE_NOOP("QObject", "Dense Foliage"),
        QT_TRANSLATE_NOOP("QObject", "Cloud Puff"), QT_TRANSLATE_NOOP("QObject", "Charcoal"),
        QT_TRANSLATE_NOOP("QObject", "Dense Grit"), QT_TRANSLATE_NOOP("QObject", "Dense Grass"),
        QT_TRANSLATE_NOOP("QObject", "Blossom"),    QT_TRANSLATE_NOOP("QObject", "Tracks"),
        QT_TRANSLATE_NOOP("QObject", "Charcoal2")};
    if (id >= 0 && id <= 8)
        return textures[id];
    if (id >= 50 && id <= 52)
        return strokes[id - 50];
    // The stamps table must hold at least kBuiltinStampCount names, or this index runs past its
    // end.
    if (id >= kFirstStampId && id < kFirstStampId + kBuiltinStampCount)
        return stamps[id - kFirstStampId];
    return nullptr;
}

QString translated(const char* text) {
    return QObject::tr(text);
}

// The fallback is for an entry without a name; a missing entry gives an empty string, so callers
// can tell the two apart.
QString nameOr(const CatalogueEntry* entry, const char* fallback) {
    if (!entry)
        return {};
    return entry->name.isEmpty() ? translated(fallback) : entry->name;
}

// An empty key is refused first, since it would otherwise match an entry that has no key. Case is
// ignored and the first match in list order wins.
int findByKey(const CatalogueList& list, const QString& key) {
    if (key.isEmpty())
        return -1;
    for (const CatalogueEntry& entry : list.entries())
        if (entry.key.compare(key, Qt::CaseInsensitive) == 0)
            return entry.id;
    return -1;
}

QString categoryOf(const CatalogueList& list, int id) {
    const CatalogueEntry* entry = list.find(id);
    return entry ? entry->category : QString();
}

QString keyOf(const CatalogueList& list, int id) {
    const CatalogueEntry* entry = list.find(id);
    return entry ? entry->key : QString();
}

// Texture ids start at kFirstTextureId whichever list holds them.
bool listsTexture(const CatalogueList& list, int id) {
    return id >= kFirstTextureId && list.contains(id);
}

// The texture slot of an id that is listed as a texture, or null.
const TextureSlot* listedTextureSlot(int id) {
    const bool listed = isUserTileTexture(id) || isProjectTexture(id) || isPackBrushTexture(id) ||
                        isPackFillTexture(id);
    if (!listed)
        return nullptr;
    // A listed id may still have no slot, so the index is checked before use.
    const auto slot = std::size_t(id - kFirstTextureId);
    if (slot >= state().textureSlots.size())
        return nullptr;
    return &state().textureSlots[slot];
}

// The stamp slot of an id, or -1 when it has none.
int stampSlot(int id) {
    // Only the range is checked, not whether a list holds the id. The built-ins are generated
    // first so that their slots exist to be found.
    ensureBuiltinStampTips();
    if (id < kFirstStampId)
        return -1;
    const auto slot = std::size_t(id - kFirstStampId);
    return slot < state().stampTips.size() ? int(slot) : -1;
}

} // namespace

// Tiles are stored by texture id, so a null image still takes a place; skipping it would shift the
// later ids. QPixmap needs the GUI application to exist before the first call.
void ensureBuiltinTextures() {
    BrushCatalogueState& s = state();
    if (s.texturesGenerated)
        return;
    // Set before the work, so a nested call returns instead of generating again.
    s.texturesGenerated = true;
    s.builtinTextureTiles.clear();
    for (const QImage& image : generateBuiltinTextureImages())
        s.builtinTextureTiles.push_back(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

void ensureBuiltinStampTips() {
    BrushCatalogueState& s = state();
    if (s.stampTipsGenerated)
        return;
    s.stampTipsGenerated = true;
    // Registrations always come after this, so the built-ins hold slots 0-12.
    for (const QImage& image : generateBuiltinStampTipImages()) {
        // Tips and variants grow together to keep one index valid for both; an empty variant list
        // means the tip stands alone.
        s.stampTips.push_back(QPixmap::fromImage(image));
        s.stampVariants.emplace_back();
    }
}

bool isBundledStampBrush(int id) {
    ensureBuiltinStampTips();
    // The lower bound has no upper end, so texture ids are ruled out separately.
    return id >= kFirstStampId && !isTextureBrushId(id) && state().packStamps.contains(id);
}

// An id held by both the pack and the user list counts as a pack stamp.
bool isUserStampBrush(int id) {
    ensureBuiltinStampTips();
    return id >= kFirstStampId && !isTextureBrushId(id) && !isBundledStampBrush(id) &&
           state().userStamps.contains(id);
}

bool isProjectStampBrush(int id) {
    ensureBuiltinStampTips();
    return id >= kFirstStampId && !isTextureBrushId(id) && state().projectStamps.contains(id);
}

bool isPackBrushTexture(int id) {
    return listsTexture(state().packBrushTextures, id);
}

bool isPackFillTexture(int id) {
    return listsTexture(state().packFillTextures, id);
}

// Pack lists take precedence here too, so an id in one of them is not reported as the user's.
bool isUserTileTexture(int id) {
    return !isPackBrushTexture(id) && !isPackFillTexture(id) &&
           listsTexture(state().userTileTextures, id);
}

bool isProjectTexture(int id) {
    return listsTexture(state().projectTextures, id);
}

// Pack stamps count, while pack brush and fill textures do not. Built-ins are in none of these
// lists, so they need no generating here.
bool catalogueHoldsEmbeddableAssets() {
    const BrushCatalogueState& s = state();
    for (const CatalogueList* list :
         {&s.packStamps, &s.userStamps, &s.projectStamps, &s.userTileTextures, &s.projectTextures})
        if (!list->entries().isEmpty())
            return true;
    return false;
}

// A pack brush texture always takes the brush colour.
bool brushTexturePreservesColor(int id) {
    const bool listed = isUserTileTexture(id) || isProjectTexture(id) || isPackFillTexture(id);
    const TextureSlot* slot = listed ? listedTextureSlot(id) : nullptr;
    return slot && slot->preserveColor;
}

// A listed texture without a slot counts as tintable, because the colour test answers false for
// it.
bool isTintableFillTexture(int id) {
    return (isUserTileTexture(id) || isProjectTexture(id) || isPackFillTexture(id)) &&
           !brushTexturePreservesColor(id);
}

bool isPanelBrushId(int id) {
    if (id >= 0 && id <= 99)
        return true;
    if (isBundledStampBrush(id) || isPackBrushTexture(id) || isUserStampBrush(id) ||
        isProjectStampBrush(id))
        return true;
    // An id with no case here passes only when one of the lists above holds it.
    switch (id) {
    case 100:
    case 102:
    case 103:
    case 104:
    case BrushId::DenseFoliage:
    case 106:
    case 108:
    case 109:
    case 110:
        return true;
    default:
        return false;
    }
}

// Built-in names come first, then pack stamps, then the texture lists in the order below, which
// decides when an id is in several. User and project stamps are not looked up, so they end at
// "None"; stampBrushName and projectStampName cover them.
QString brushTextureName(int id) {
    if (const char* name = builtinName(id))
        return translated(name);
    const QString packName = shippedStampName(id);
    if (!packName.isEmpty())
        return packName;
    if (id >= kFirstTextureId) {
        if (const CatalogueEntry* entry = state().packFillTextures.find(id))
            return nameOr(entry, QT_TRANSLATE_NOOP("QObject", "Texture"));
        if (const CatalogueEntry* entry = state().packBrushTextures.find(id))
            return nameOr(entry, QT_TRANSLATE_NOOP("QObject", "Texture"));
        if (const CatalogueEntry* entry = state().projectTextures.find(id))
            return nameOr(entry, QT_TRANSLATE_NOOP("QObject", "Custom Texture"));
        if (const CatalogueEntry* entry = state().userTileTextures.find(id))
            return nameOr(entry, QT_TRANSLATE_NOOP("QObject", "Custom Texture"));
    }
    return translated(QT_TRANSLATE_NOOP("QObject", "None"));
}

// An unnamed pack stamp is still called "Brush", so an empty result means the id is no pack stamp;
// brushTextureName and stampBrushName rely on that to move on.
QString shippedStampName(int id) {
    if (id < kFirstStampId || isTextureBrushId(id) || !isBundledStampBrush(id))
        return {};
    return nameOr(state().packStamps.find(id), QT_TRANSLATE_NOOP("QObject", "Brush"));
}

QString shippedBrushTextureName(int id) {
    if (!isPackBrushTexture(id))
        return {};
    return nameOr(state().packBrushTextures.find(id), QT_TRANSLATE_NOOP("QObject", "Texture"));
}

QString stampBrushName(int id) {
    const QString packName = shippedStampName(id);
    if (!packName.isEmpty())
        return packName;
    if (isUserStampBrush(id))
        return nameOr(state().userStamps.find(id), QT_TRANSLATE_NOOP("QObject", "Custom Stamp"));
    return {};
}

QString projectStampName(int id) {
    if (!isProjectStampBrush(id))
        return {};
    return nameOr(state().projectStamps.find(id), QT_TRANSLATE_NOOP("QObject", "Custom Stamp"));
}

QString userTileTextureName(int id) {
    if (!isUserTileTexture(id))
        return {};
    return nameOr(state().userTileTextures.find(id),
                  QT_TRANSLATE_NOOP("QObject", "Custom Texture"));
}

QString shippedStampCategory(int id) {
    return categoryOf(state().packStamps, id);
}

QString shippedBrushTextureCategory(int id) {
    return categoryOf(state().packBrushTextures, id);
}

QString packFillTextureCategory(int id) {
    return categoryOf(state().packFillTextures, id);
}

QString shippedStampSourceKey(int id) {
    return keyOf(state().packStamps, id);
}

QString packBrushTextureKey(int id) {
    return keyOf(state().packBrushTextures, id);
}

QString packFillTextureKey(int id) {
    return keyOf(state().packFillTextures, id);
}

int shippedStampIndexForSourceKey(const QString& key) {
    return findByKey(state().packStamps, key);
}

int findPackBrushTextureByKey(const QString& key) {
    return findByKey(state().packBrushTextures, key);
}

int findPackFillTextureByKey(const QString& key) {
    return findByKey(state().packFillTextures, key);
}

// Id 0, "None", has a name but is left out, as it is no texture to choose.
QList<int> builtinFillTextureIds() {
    ensureBuiltinTextures();
    return {1, 2, 3, 4, 5, 6, 7, 8};
}

// Built-ins lead, then pack, then user textures; project textures are not included.
QList<int> fillTextureIds() {
    QList<int> ids = builtinFillTextureIds();
    ids += state().packFillTextures.ids();
    ids += state().userTileTextures.ids();
    return ids;
}

QList<int> packFillTextureIds() {
    return state().packFillTextures.ids();
}

QList<int> packBrushTextureIds() {
    return state().packBrushTextures.ids();
}

QList<int> userStampIds() {
    ensureBuiltinStampTips();
    return state().userStamps.ids();
}

QList<int> userTileTextureIds() {
    return state().userTileTextures.ids();
}

QList<int> projectStampIds() {
    ensureBuiltinStampTips();
    return state().projectStamps.ids();
}

int stampSlotCount() {
    ensureBuiltinStampTips();
    return int(state().stampTips.size());
}

// Counts the built-in tips as well, so with 13 of them and 2 registered stamps the result is
// kFirstStampId + 15. A new stamp must add its tip at exactly that slot for the id to find it.
int nextStampBrushIndex() {
    return kFirstStampId + stampSlotCount();
}

// Counts slots and not list entries, so dropping an entry from a list does not by itself free its
// id.
int nextTextureId() {
    return kFirstTextureId + int(state().textureSlots.size());
}

// Registered textures are tried first, then built-in tiles by id, and anything else gets tile 0.
// At least one built-in tile must therefore exist.
QPixmap brushTexturePixmap(int id) {
    ensureBuiltinTextures();
    if (const TextureSlot* slot = listedTextureSlot(id))
        return slot->pixmap;
    const std::vector<QPixmap>& tiles = state().builtinTextureTiles;
    if (id >= 0 && std::size_t(id) < tiles.size())
        return tiles[std::size_t(id)];
    return tiles.front();
}

QPixmap stampTipPixmap(int id) {
    const int slot = stampSlot(id);
    // An id without a slot gives -1, raised to 0 here, so it shows the first tip.
    return state().stampTips[std::size_t(std::max(slot, 0))];
}

QPixmap stampVariantPixmap(int id, int variant) {
    const int slot = stampSlot(id);
    if (slot < 0)
        return state().stampTips.front();
    const auto index = std::size_t(slot);
    if (index >= state().stampVariants.size() || state().stampVariants[index].isEmpty())
        return state().stampTips[index];
    const QList<QPixmap>& variants = state().stampVariants[index];
    // Out-of-range variants are clamped: with 4 variants, 9 picks index 3 and -1 picks index 0.
    return variants[std::clamp<qsizetype>(variant, 0, variants.size() - 1)];
}

// A stamp without variants counts as one, matching stampVariantPixmap, which then returns the tip
// itself.
int stampVariantCount(int id) {
    const int slot = stampSlot(id);
    if (slot < 0 || std::size_t(slot) >= state().stampVariants.size())
        return 1;
    return std::max<int>(1, int(state().stampVariants[std::size_t(slot)].size()));
}

// The tip's height in pixels, or 64 when the id has no slot or its pixmap is null.
int stampCellSize(int id) {
    const int slot = stampSlot(id);
    if (slot < 0)
        return 64;
    const int height = state().stampTips[std::size_t(slot)].height();
    return height > 0 ? height : 64;
}

int brushTextureTileSizePx(int id) {
    // The longer side counts, so a 200 by 120 texture gives 200; built-in and unlisted ids give
    // 128.
    if (const TextureSlot* slot = listedTextureSlot(id))
        return std::max(slot->width, slot->height);
    return 128;
}

double brushTextureTileSize(int id) {
    return brushTextureTileSizePx(id);
}

// On failure the output is left untouched.
bool findPackBrushPreset(int index, StrokeBrushSettings& out) {
    const auto& presets = state().packBrushPresets;
    if (presets.isEmpty())
        return false;
    const auto it = presets.constFind(index);
    if (it == presets.constEnd())
        return false;
    out = it.value();
    // The map key decides the index, whatever the stored preset carries.
    out.brushIndex = index;
    return true;
}

bool findPackFillPreset(int id, FillTextureSettings& out) {
    // A preset whose texture is no longer listed is not handed out.
    if (!isPackFillTexture(id))
        return false;
    const auto it = state().packFillPresets.constFind(id);
    if (it == state().packFillPresets.constEnd())
        return false;
    out = it.value();
    out.textureId = id;
    return true;
}

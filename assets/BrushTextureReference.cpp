/*
 * Translates between the index a brush has while the program runs and the kind and id that name it
 * in files. Slots may be given out differently another time, so the pair is what identifies a
 * brush and the number is kept as a fallback. Writers take the pair from brushTextureReferenceKind
 * and brushTextureRefId; readers of JSON and XML pass it to resolveBrushTextureRef, except for XML
 * that has only a number. The portable form for packs moves shipped art to the user kinds, with
 * ids cleaned by the same function that names asset files.
 */
#include "assets/BrushTextureReference.h"

#include "assets/BrushAssetSources.h"
#include "assets/BrushReferenceSnapshot.h"
#include "assets/EmbeddedAssets.h"
#include "assets/EmbeddedBrushAssets.h"
#include "assets/UserStampStore.h"
#include "assets/UserTileTextureStore.h"
#include "brushes/BrushCatalogue.h"
#include "brushes/BrushIdKinds.h"
#include "io/XmlWriter.h"

#include "io/XmlReader.h"
#include <QCoreApplication>
#include <QDir>

#include <tuple>

namespace {

// One fixed index with the pair that names it in files.
struct BuiltinReference {
    int index;
    const char* kind;
    const char* id;
};

// These strings end up in saved files and are matched exactly on reading. After a change to one,
// older references would no longer match here and would hang on their stored number alone.
constexpr BuiltinReference kBuiltinReferences[] = {
    {0, "builtin-ink", "ink/default"},
    {1, "builtin-tile", "tile/chalk"},
    {2, "builtin-tile", "tile/pencil"},
    {3, "builtin-tile", "tile/watercolor"},
    {4, "builtin-tile", "tile/grain"},
    {5, "builtin-tile", "tile/marker"},
    {6, "builtin-tile", "tile/halftone"},
    {7, "builtin-tile", "tile/big_halftone"},
    {8, "builtin-tile", "tile/inverse_halftone"},
    {50, "builtin-taper", "taper/light"},
    {51, "builtin-taper", "taper/strong"},
    {BrushId::LivelyInk, "builtin-taper", "taper/lively_ink"},
    {100, "builtin-stamp", "stamp/foliage"},
    {101, "builtin-stamp", "stamp/ink_splat"},
    {102, "builtin-stamp", "stamp/bristle"},
    {103, "builtin-stamp", "stamp/grass"},
    {104, "builtin-stamp", "stamp/spatter"},
    {BrushId::DenseFoliage, "builtin-stamp", "stamp/dense_foliage"},
    {106, "builtin-stamp", "stamp/cloud_puff"},
    {107, "builtin-stamp", "stamp/charcoal"},
    {108, "builtin-stamp", "stamp/dense_grit"},
    {109, "builtin-stamp", "stamp/dense_grass"},
    {110, "builtin-stamp", "stamp/blossom"},
    {111, "builtin-stamp", "stamp/tracks"},
    {112, "builtin-stamp", "stamp/charcoal2"},
};

const BuiltinReference* builtinReference(int index) {
    for (const BuiltinReference& reference : kBuiltinReferences)
        if (reference.index == index)
            return &reference;
    return nullptr;
}

const QString kBundledStamp = QStringLiteral("bundled-stamp");
const QString kBundledTile = QStringLiteral("bundled-tile");
const QString kBundledFill = QStringLiteral("bundled-fill");
const QString kUserStamp = QStringLiteral("user-stamp");
const QString kUserTile = QStringLiteral("user-tile");
// Accepted when reading; brushTextureReferenceKind gives project textures kUserTile instead.
const QString kProjectTile = QStringLiteral("project-tile");

// The first usable project texture record with this id; -1 when none.
int projectTextureById(const QString& id) {
    const EmbeddedAssets* textures = brushAssetSources().projectTextures;
    if (!textures)
        return -1;
    for (const EmbeddedAsset& asset : textures->assets)
        if (asset.id == id && asset.index >= 0 && !asset.data.isEmpty())
            return asset.index;
    return -1;
}

// Tells whether a stored number may stand in when kind and id led nowhere. The bundled kinds are
// not in the list, because their numbers can belong to other art by now.
bool isSafeFallback(int index) {
    return isUserStampBrush(index) || isProjectStampBrush(index) || isUserTileTexture(index) ||
           isProjectTexture(index) || builtinReference(index) != nullptr;
}

} // namespace

QString brushTextureReferenceKind(int index) {
    if (isBundledStampBrush(index))
        return kBundledStamp;
    if (isPackBrushTexture(index))
        return kBundledTile;
    if (isPackFillTexture(index))
        return kBundledFill;
    // Project stamps, and project textures below, share the user kinds, so a reference written
    // while the asset was only in the project is looked up in the user's store later.
    if (isUserStampBrush(index) || isProjectStampBrush(index))
        return kUserStamp;
    if (isUserTileTexture(index) || isProjectTexture(index))
        return kUserTile;
    if (const BuiltinReference* reference = builtinReference(index))
        return QString::fromLatin1(reference->kind);
    return {};
}

// The first source with a non-empty answer wins. The chain relies on each source returning an
// empty string for an index it does not hold, and the fixed table comes last.
QString brushTextureRefId(int index) {
    const BrushAssetSources& sources = brushAssetSources();
    QString id;
    if (id.isEmpty() && sources.userStamps)
        id = sources.userStamps->stampIdForBrushIndex(index);
    if (id.isEmpty() && sources.projectStamps)
        id = sources.projectStamps->embeddedAssetId(index);
    if (id.isEmpty() && sources.userTileTextures)
        id = sources.userTileTextures->textureIdForBrushIndex(index);
    if (id.isEmpty() && sources.projectTextures)
        id = sources.projectTextures->embeddedAssetId(index);
    if (id.isEmpty() && isBundledStampBrush(index))
        id = shippedStampSourceKey(index);
    if (id.isEmpty() && isPackBrushTexture(index))
        id = packBrushTextureKey(index);
    if (id.isEmpty() && isPackFillTexture(index))
        id = packFillTextureKey(index);
    if (id.isEmpty())
        if (const BuiltinReference* reference = builtinReference(index))
            id = QString::fromLatin1(reference->id);
    return id;
}

// Tries the document's embedded assets, the registry that belongs to the kind, the fixed table and
// finally the stored number. The result is an index of 0 or more, or -1 when all of them fail.
int resolveBrushTextureRef(const QString& kind, const QString& id, int fallbackIndex) {
    const BrushAssetSources& sources = brushAssetSources();
    // What the body being read carries comes first; its registration later
    // decides between an installed copy and its own.
    if (const int embedded = embeddedLoadPlaceholder(kind, id, fallbackIndex); embedded >= 0)
        return embedded;
    if (!id.isEmpty()) {
        // A kind whose store is not set, or an id its registry does not know, leaves this at -1
        // and the search goes on below.
        int found = -1;
        if (kind == kBundledStamp)
            found = shippedStampIndexForSourceKey(id);
        else if (kind == kBundledTile)
            found = findPackBrushTextureByKey(id);
        else if (kind == kBundledFill)
            found = findPackFillTextureByKey(id);
        else if (kind == kUserStamp && sources.userStamps)
            found = sources.userStamps->brushIndexForStampRef(kind, id);
        else if (kind == kUserTile && sources.userTileTextures)
            found = sources.userTileTextures->brushIndexForTileRef(kind, id);
        else if (kind == kProjectTile)
            found = projectTextureById(id);
        if (found >= 0)
            return found;
    }
    // Kind and id must both match, and the stored number has no say: "builtin-stamp" with
    // "stamp/grass" gives 103 even if the file says 7.
    for (const BuiltinReference& reference : kBuiltinReferences)
        if (kind == QLatin1String(reference.kind) && id == QLatin1String(reference.id))
            return reference.index;
    // An unknown pair with the stored number 4 still gives 4, because the table holds that index.
    return isSafeFallback(fallbackIndex) ? fallbackIndex : -1;
}

QJsonObject brushTextureRefJson(int index) {
    QJsonObject object;
    const QString kind = brushTextureReferenceKind(index);
    const QString id = brushTextureRefId(index);
    // Kind and id are written together or not at all, as one alone could not be resolved. The
    // index goes in either way.
    if (!kind.isEmpty() && !id.isEmpty()) {
        object.insert(QStringLiteral("kind"), kind);
        object.insert(QStringLiteral("id"), id);
    }
    object.insert(QStringLiteral("index"), index);
    return object;
}

// An importer places a pack's images in the user's stores, so shipped art has to be named as user
// art to be found there. For example, "bundled-stamp" with "set/leaf" becomes "user-stamp" with
// "set_leaf". Built-in kinds return unchanged, since the fixed table resolves them.
QJsonObject portableBrushTextureRefJson(int index) {
    QJsonObject object = brushTextureRefJson(index);
    const QString id = object.value(QStringLiteral("id")).toString();
    if (id.isEmpty())
        return object;
    const QString kind = object.value(QStringLiteral("kind")).toString();
    QString portableKind;
    if (kind == kBundledStamp || kind == kUserStamp)
        portableKind = kUserStamp;
    else if (kind == kBundledTile || kind == kBundledFill || kind == kUserTile)
        portableKind = kUserTile;
    else
        return object;
    object.insert(QStringLiteral("kind"), portableKind);
    object.insert(QStringLiteral("id"), sanitizeAssetId(id));
    return object;
}

bool readBrushTextureRef(const QJsonObject& object, int& index, QString* error) {
    const QJsonValue number = object.value(QStringLiteral("index"));
    // Only a whole number counts: 12.5, or "12" as a string, gives -1, which means no fallback.
    const int stored = number.isDouble() ? number.toInt(-1) : -1;
    const int resolved =
        resolveBrushTextureRef(object.value(QStringLiteral("kind")).toString(),
                               object.value(QStringLiteral("id")).toString(), stored);
    if (resolved < 0) {
        if (error)
            *error = QCoreApplication::translate("QObject", "Unknown brush texture reference.");
        return false;
    }
    // Set on success only, so a caller's index survives a failed read.
    index = resolved;
    return true;
}

bool readFillTextureRef(const QJsonObject& object, int& index, QString* error) {
    if (!readBrushTextureRef(object, index, error))
        return false;
    // By now index already holds the resolved brush, even if it turns out not to be a fill, so
    // callers must go by the returned value.
    const bool fill = isFillTextureId(index);
    if (!fill && error)
        *error =
            QCoreApplication::translate("QObject", "Fill texture reference is not a tile texture.");
    return fill;
}

void writeBrushTextureReferenceXml(XmlWriter& writer, const QString& elementName, int index) {
    writer.writeStartElement(elementName);
    // Attributes have to come between the start tag and the text. The text is the plain number,
    // which the reader uses as its fallback.
    writeBrushTextureReferenceAttributes(writer, index);
    writer.writeCharacters(XmlNumber(index));
    writer.writeEndElement();
}

void writeBrushTextureReferenceAttributes(XmlWriter& writer, int index) {
    QString kind;
    QString id;
    // A save names its references as they were when its copy of the scene
    // was taken; the registries belong to the GUI thread.
    if (const BrushReferenceSnapshot* saved = threadBrushReferences()) {
        // An index the snapshot lacks stays without kind and id. It is not looked up in the
        // registries, which this thread must not touch.
        const auto found = saved->references.find(index);
        if (found != saved->references.end())
            std::tie(kind, id) = found->second;
    } else {
        kind = brushTextureReferenceKind(index);
        id = brushTextureRefId(index);
    }
    // The element then carries the number alone, which readBrushTextureReferenceXml hands to
    // embeddedLoadIndex.
    if (kind.isEmpty() || id.isEmpty())
        return;
    writer.writeAttribute(QStringLiteral("kind"), kind);
    writer.writeAttribute(QStringLiteral("id"), id);
}

int readBrushTextureReferenceXml(const XmlAttributes& attributes,
                                 const QString& elementText) {
    bool ok = false;
    // Surrounding blanks are allowed, but the rest must be a number: " 103 " gives 103, while
    // "103a" clears ok and gives -1.
    const int number = elementText.trimmed().toInt(&ok, 10);
    const int stored = ok ? number : -1;
    const QString kind = attributes.value(QStringLiteral("kind")).toString();
    const QString id = attributes.value(QStringLiteral("id")).toString();
    // With just one of the two present the reference still goes to the resolver, where the number
    // may yet help.
    if (kind.isEmpty() && id.isEmpty())
        return embeddedLoadIndex(stored);
    // With a reference given, the number is trusted only where the JSON form
    // trusts it: never for a pack entry, whose id may name another one today.
    return resolveBrushTextureRef(kind, id, stored);
}

// Makes a key usable as a single file or folder name: "set/leaf" becomes "set_leaf". Cleaning a
// cleaned id changes nothing, so ids from a portable reference can pass through here again and
// still name the same file.
QString sanitizeAssetId(const QString& key) {
    QString safe = key.trimmed();
    for (QChar& c : safe)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 ||
            c.unicode() == 0x7F)
            c = QLatin1Char('_');
    // A leading dot would hide the file or, as "." and "..", name a folder.
    for (QChar& c : safe) {
        if (c != QLatin1Char('.'))
            break;
        c = QLatin1Char('_');
    }
    // The name is never empty; a blank key becomes "_".
    return safe.isEmpty() ? QStringLiteral("_") : safe;
}

QString assetPathInFolder(const QString& folder, const QString& key) {
    // Cleaned first so that a trailing slash in folder does not double and spoil the comparison
    // below.
    const QString root = QDir::cleanPath(folder);
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + sanitizeAssetId(key));
    // Comparing with the slash included keeps "/data/stamps2" from passing as inside
    // "/data/stamps". An empty result means the path is refused, and callers have to check for it.
    if (!path.startsWith(root + QLatin1Char('/')) || path.size() <= root.size() + 1)
        return {};
    return path;
}

// Lists ink, tapers, tiles, pack textures and then the stamp slots. Fill textures and project
// textures are not included, so BrushReferenceSnapshot::capture adds them itself.
QList<int> allBrushIndices() {
    // These are the indices of kBuiltinReferences below the stamps; one added there must be added
    // here too, or a snapshot would miss it.
    QList<int> ids = {0, 50, 51, 52, 1, 2, 3, 4, 5, 6, 7, 8};
    ids += packBrushTextureIds();
    const int stamps = stampSlotCount();
    for (int slot = 0; slot < stamps; ++slot)
        ids.append(kFirstStampId + slot);
    return ids;
}

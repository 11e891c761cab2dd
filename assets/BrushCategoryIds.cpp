/*
 * Builds and takes apart category ids, and keeps two process-wide lists of shipped category names,
 * one for brushes and one for fill textures. Registration feeds the lists through
 * appendUniqueTrimmed, and the tab builders read them when called, so a folder registered later is
 * missing from tab lists already handed out. Ids carry their kind as a prefix; the display
 * functions go back from id to caption.
 */
#include "assets/BrushCategoryIds.h"

#include "brushes/BrushCatalogue.h"

#include <QObject>

#include <algorithm>

namespace {

const QString kBuiltinPrefix = QStringLiteral("builtin:");
const QString kBundledPrefix = QStringLiteral("bundled:");

QStringList& categories() {
    // Created on first use, so registration works even while other static objects are still being
    // initialised.
    static QStringList list;
    return list;
}

QStringList& fillCategories() {
    static QStringList list;
    return list;
}

} // namespace

const QStringList& bundledBrushCategories() {
    return categories();
}

void registerShippedBrushCategory(const QString& folderName) {
    // A folder named by a built-in word gets no tab of its own: categoryIdForFolder sends "Ink" to
    // "builtin:0".
    if (!builtinBrushCategoryForName(folderName))
        appendUniqueTrimmed(categories(), folderName);
}

const QStringList& bundledFillCategories() {
    return fillCategories();
}

void registerShippedFillCategory(const QString& folderName) {
    // Built-in words are not filtered here, so a fill folder named "Nature" does get its own tab.
    appendUniqueTrimmed(fillCategories(), folderName);
}

void appendUniqueTrimmed(QStringList& list, const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    // The first spelling stays: after "Leaves", adding " leaves " changes nothing.
    for (const QString& entry : list)
        if (sameCategoryName(entry, trimmed))
            return;
    list.append(trimmed);
}

namespace {

// The first tabs, then each shipped category's, sorted without regard to
// case, then "custom".
QStringList categoryTabs(QStringList ids, QStringList shipped) {
    // Sorts the by-value copy, so the registered list keeps its order of registration.
    std::sort(shipped.begin(), shipped.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    for (const QString& name : shipped)
        ids.append(bundledCategoryId(name));
    ids.append(QStringLiteral("custom"));
    return ids;
}

} // namespace

QStringList brushPanelCategoryIds() {
    QStringList ids{QStringLiteral("favorites")};
    // Index 3 is left out: brushCategoryDisplayName gives it the same caption as 4, and no folder
    // word maps to it.
    for (int index : {0, 1, 2, 4})
        ids.append(builtinCategoryId(index));
    return categoryTabs(ids, bundledBrushCategories());
}

QStringList textureCategoryIds() {
    return categoryTabs({QStringLiteral("favorites"), QStringLiteral("builtin")},
                        bundledFillCategories());
}

QString textureCategoryDisplayName(const QString& id) {
    // This id has no colon, so isBuiltinCategoryId does not recognise it and its caption has to be
    // given here.
    if (id == QLatin1String("builtin"))
        return QObject::tr("Built-in");
    if (id == QLatin1String("favorites") || id == QLatin1String("custom") ||
        isBundledCategoryId(id))
        return brushCategoryDisplayName(id);
    return id;
}

QString textureCategoryIdForTexture(int textureId) {
    if (isUserTileTexture(textureId))
        return QStringLiteral("custom");
    if (isPackFillTexture(textureId))
        return bundledCategoryId(packFillTextureCategory(textureId));
    return QStringLiteral("builtin");
}

QString categoryIdForFolder(const QString& folderName) {
    // Tests whether there is a value, not the value itself, so index 0 (Ink) counts as found.
    if (const std::optional<int> index = builtinBrushCategoryForName(folderName))
        return builtinCategoryId(*index);
    return bundledCategoryId(folderName);
}

std::optional<int> builtinBrushCategoryForName(const QString& name) {
    const QString word = name.trimmed().toLower();
    if (word == QLatin1String("standard") || word == QLatin1String("ink"))
        return 0;
    if (word == QLatin1String("tile"))
        return 1;
    if (word == QLatin1String("nature"))
        return 2;
    if (word == QLatin1String("texture"))
        return 4;
    return std::nullopt;
}

QString builtinCategoryId(int index) {
    return kBuiltinPrefix + QString::number(index);
}

int builtinCategoryIndex(const QString& id) {
    if (!isBuiltinCategoryId(id))
        return 0;
    bool ok = false;
    const int number = id.mid(kBuiltinPrefix.size()).toInt(&ok, 10);
    // "builtin:9" gives 5, "builtin:-3" gives 0, and text that is no number gives 0.
    return ok ? std::clamp(number, 0, 5) : 0;
}

QString bundledCategoryId(const QString& name) {
    // Letter case is kept, so "Leaves" and "leaves" make different ids; compare the names with
    // sameCategoryName instead.
    return kBundledPrefix + name.trimmed();
}

QString bundledCategoryName(const QString& id) {
    return isBundledCategoryId(id) ? id.mid(kBundledPrefix.size()) : QString();
}

bool isBuiltinCategoryId(const QString& id) {
    return id.startsWith(kBuiltinPrefix);
}

bool isBundledCategoryId(const QString& id) {
    return id.startsWith(kBundledPrefix);
}

QString brushCategoryDisplayName(const QString& id) {
    if (id == QLatin1String("favorites"))
        return QObject::tr("★ Favs");
    if (id == QLatin1String("custom"))
        return QObject::tr("Custom");
    if (isBuiltinCategoryId(id)) {
        switch (builtinCategoryIndex(id)) {
        case 0:
            return QObject::tr("Ink");
        case 1:
            return QObject::tr("Tile");
        case 2:
            return QObject::tr("Nature");
        case 3:
        case 4:
            return QObject::tr("Texture");
        // Reached for index 5, and so for larger numbers after clamping: "builtin:9" is shown as
        // it stands.
        default:
            return id;
        }
    }
    if (isBundledCategoryId(id))
        return prettyCategoryName(bundledCategoryName(id));
    return id;
}

QString prettyCategoryName(const QString& name) {
    QString pretty = name.trimmed();
    pretty.replace(QLatin1Char('_'), QLatin1Char(' '));
    // An empty string has no first letter to change. "dry_media" comes out as "Dry media".
    if (!pretty.isEmpty())
        pretty[0] = pretty[0].toUpper();
    return pretty;
}

bool sameCategoryName(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

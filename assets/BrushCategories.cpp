/*
 * Maps brush indices to panel tabs, tabs back to brushes, and indices to shown names.
 * brushCategoryId lets the pack folder of a shipped brush decide and falls back on
 * categoryIdForBrushKind for the others. brushInCategory tests one brush against one tab, and
 * brushesInCategory applies that test to the catalogue, except for "custom", which is put together
 * from the stamp lists. Nothing is cached here: answers come from the catalogue at each call.
 */
#include "assets/BrushCategories.h"

#include "assets/BrushCategoryIds.h"
#include "assets/BrushTextureReference.h"
#include "brushes/BrushCatalogue.h"
#include "brushes/BrushIdKinds.h"

#include <QObject>

namespace {

const QString kCustom = QStringLiteral("custom");

// Built-in stamps that have a tab of their own kind.
QString builtinStampCategory(int brushIndex) {
    switch (brushIndex) {
    case 100:
    case 103:
    case BrushId::DenseFoliage:
    case 109:
    case 110:
        return builtinCategoryId(2);
    case 102:
    case 104:
    case 106:
    case 107:
    case 108:
        return builtinCategoryId(4);
    // Built-in stamps not listed above share the Ink tab with the plain brush.
    default:
        return builtinCategoryId(0);
    }
}

} // namespace

QString categoryIdForBrushKind(int brushIndex) {
    if (brushIndex == 0 || (brushIndex >= 50 && brushIndex <= 99))
        return builtinCategoryId(0);
    if (isTextureBrushId(brushIndex))
        return builtinCategoryId(1);
    if (isUserStampBrush(brushIndex))
        return kCustom;
    if (brushIndex >= kFirstStampId && brushIndex < kFirstStampId + kBuiltinStampCount)
        return builtinStampCategory(brushIndex);
    // An index of no known kind still gets a tab, Ink, so callers need not handle an empty id.
    return builtinCategoryId(0);
}

QString brushCategoryId(int brushIndex) {
    // The folder comes before the kind: a stamp from a folder named "Nature" gets "builtin:2", one
    // from "Leaves" gets "bundled:Leaves".
    if (isBundledStampBrush(brushIndex))
        return categoryIdForFolder(shippedStampCategory(brushIndex));
    if (isPackBrushTexture(brushIndex))
        return categoryIdForFolder(shippedBrushTextureCategory(brushIndex));
    return categoryIdForBrushKind(brushIndex);
}

bool shippedCategoryMatches(const QString& categoryName, const QString& categoryId) {
    return sameCategoryName(categoryName, bundledCategoryName(categoryId));
}

bool brushInCategory(int brushIndex, const QString& categoryId) {
    // This test comes first so that a user tile texture appears in no brush tab, whatever its
    // category id would be.
    if (isUserTileTexture(brushIndex))
        return false;
    if (categoryId == kCustom)
        return isUserStampBrush(brushIndex) || isProjectStampBrush(brushIndex);
    if (isBuiltinCategoryId(categoryId))
        return brushCategoryId(brushIndex) == categoryId;
    // Compared by name instead of by id, because folder names that differ only in case share one
    // tab while their ids differ.
    if (isBundledCategoryId(categoryId)) {
        if (isBundledStampBrush(brushIndex))
            return shippedCategoryMatches(shippedStampCategory(brushIndex), categoryId);
        if (isPackBrushTexture(brushIndex))
            return shippedCategoryMatches(shippedBrushTextureCategory(brushIndex), categoryId);
    }
    return false;
}

QList<int> brushesInCategory(const QString& categoryId) {
    if (categoryId == kCustom) {
        QList<int> ids = userStampIds();
        // Project stamps follow the user's, and an id present in both lists is shown once.
        for (int id : projectStampIds())
            if (!ids.contains(id))
                ids.append(id);
        return ids;
    }
    QList<int> ids;
    for (int id : allBrushIndices())
        if (isPanelBrushId(id) && brushInCategory(id, categoryId))
            ids.append(id);
    return ids;
}

QString brushDisplayName(int brushIndex) {
    if (brushIndex == 0)
        return QObject::tr("Ink");
    // The first non-empty name wins, in this order; the catalogue's texture name is the last
    // resort.
    for (const QString& name : {stampBrushName(brushIndex), userTileTextureName(brushIndex),
                                shippedBrushTextureName(brushIndex), projectStampName(brushIndex)})
        if (!name.isEmpty())
            return name;
    return brushTextureName(brushIndex);
}

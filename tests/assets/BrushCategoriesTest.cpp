/*
 * Checks how folder words, built-in numbers and registered assets turn into the category ids
 * behind the brush and fill tabs, and which brushes each id lists. Folders are registered first,
 * then the tab lists, captions and category lookups are read back. The registered folders stay for
 * the life of the process, so these tests look at the fixed ends of a list, or at the entries they
 * added, rather than at the whole list.
 */
#include "assets/BrushCategories.h"
#include "assets/BrushCategoryIds.h"
#include "brushes/BrushCatalogue.h"
#include "brushes/BrushCatalogueGuard.h"

#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QPixmap tip() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::white);
    return pixmap;
}

} // namespace

// Shipped category folders have no removal call, so other tests of the binary
// may have registered some before: the tabs are checked whatever else is there.
TEST(BrushCategoryIds, TabOrderFoldsBuiltinWordsAndDuplicateFolders) {
    // The words cover three cases: built-in words in various spellings ("Ink", "INK ", "standard",
    // "texture"), one folder given twice with other case and spaces, and an empty word. Just
    // "zeta", "nature_brushes" and "Alpha" should come out as tabs of their own.
    for (const char* folder : {"zeta", "Ink", "INK ", "standard", "nature_brushes",
                               " Nature_Brushes ", "Alpha", "", "texture"})
        registerShippedBrushCategory(QString::fromUtf8(folder));
    const QStringList ids = brushPanelCategoryIds();
    // Nine is five fixed tabs in front, the three new folders and "custom" at the end. It is an
    // ASSERT because the slicing below relies on that length.
    ASSERT_GE(ids.size(), 9);
    // There is no tab for "builtin:3", although that id has a caption of its own.
    EXPECT_EQ(ids.mid(0, 5),
              (QStringList{"favorites", "builtin:0", "builtin:1", "builtin:2", "builtin:4"}));
    EXPECT_EQ(ids.back(), QStringLiteral("custom"));
    // Cuts off the five leading tabs and the closing "custom": with nine ids this takes three,
    // from position 5.
    const QStringList shipped = ids.mid(5, ids.size() - 6);
    // Counts matches instead of asking whether there is one, so a folder listed twice fails too.
    // Case is ignored because another test may have registered the same folder first in another
    // spelling.
    const auto tabsOf = [&shipped](const char* folder) {
        const QString id = bundledCategoryId(QString::fromUtf8(folder));
        return std::count_if(shipped.begin(), shipped.end(), [&id](const QString& tab) {
            return tab.compare(id, Qt::CaseInsensitive) == 0;
        });
    };
    for (const char* folded : {"Ink", "standard", "texture", ""})
        EXPECT_EQ(tabsOf(folded), 0) << folded;
    for (const char* own : {"Alpha", "nature_brushes", "zeta"})
        EXPECT_EQ(tabsOf(own), 1) << own;
    // The order ignores letter case: a plain comparison would put every capital before the small
    // letters. Here "Alpha" comes before "nature_brushes", and that before "zeta".
    EXPECT_TRUE(std::is_sorted(shipped.begin(), shipped.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    })) << shipped.join(", ").toStdString();
    // The whole trimmed word has to match a built-in one. " Nature " does, while " Nature Pack "
    // merely begins with it and so gets an id of its own, trimmed but with its capitals kept.
    EXPECT_EQ(categoryIdForFolder(QStringLiteral(" Nature ")), QStringLiteral("builtin:2"));
    EXPECT_EQ(categoryIdForFolder(QStringLiteral(" Nature Pack ")),
              QStringLiteral("bundled:Nature Pack"));
}

TEST(BrushCategoryIds, FillTabsListShippedFoldersAndNameTheirTextures) {
    const BrushCatalogueGuard catalogue;
    // "Cloth" and " cloth " are one folder, and the spelling registered first is the one that
    // shows in the id.
    for (const char* folder : {"paper_b", "Cloth", " cloth ", ""})
        registerShippedFillCategory(QString::fromUtf8(folder));
    const QStringList ids = textureCategoryIds();
    ASSERT_GE(ids.size(), 5);
    EXPECT_EQ(ids.mid(0, 2), (QStringList{"favorites", "builtin"}));
    EXPECT_EQ(ids.back(), QStringLiteral("custom"));
    EXPECT_EQ(ids.count(QStringLiteral("bundled:Cloth")), 1);
    // indexOf gives -1 for a missing id, so this also fails when "bundled:paper_b" is absent. The
    // count above covers the other one.
    EXPECT_LT(ids.indexOf("bundled:Cloth"), ids.indexOf("bundled:paper_b"));
    // A folder caption gets spaces for underscores and a capital first letter. Fills have a single
    // built-in tab, so the numbered "builtin:1" is unknown here and comes back unchanged.
    const std::pair<const char*, const char*> captions[] = {{"builtin", "Built-in"},
                                                            {"favorites", "★ Favs"},
                                                            {"custom", "Custom"},
                                                            {"bundled:paper_b", "Paper b"},
                                                            {"builtin:1", "builtin:1"}};
    for (const auto& [id, caption] : captions)
        EXPECT_EQ(textureCategoryDisplayName(QString::fromUtf8(id)), QString::fromUtf8(caption));

    const int fill =
        registerBundledFillTexture(QPixmap(4, 4), "Felt", "Cloth", 4, 4, false, "k/felt");
    const int own = registerUserTileTextureBrush(QPixmap(4, 4), -1, "Mine", 4, 4, false);
    // The folder given at registration decides the tab of a shipped texture. A user's tile goes to
    // "custom" whatever its name, and a low built-in index such as 3 goes to "builtin".
    EXPECT_EQ(textureCategoryIdForTexture(fill), QStringLiteral("bundled:Cloth"));
    EXPECT_EQ(textureCategoryIdForTexture(own), QStringLiteral("custom"));
    EXPECT_EQ(textureCategoryIdForTexture(3), QStringLiteral("builtin"));
}

// Each parameter is a category id and the caption expected for it.
class CategoryCaption : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(CategoryCaption, FollowsTheIdForm) {
    EXPECT_EQ(brushCategoryDisplayName(QString::fromUtf8(GetParam().first)),
              QString::fromUtf8(GetParam().second));
}

// A number past the known ones ("builtin:9") returns the id itself, while "builtin:x" and
// "builtin:-2" end up with the caption of number 0. Ids are matched by exact case, so "Favorites"
// is not the favourites tab and is shown as it stands.
INSTANTIATE_TEST_SUITE_P(
    Ids, CategoryCaption,
    ::testing::Values(std::pair{"favorites", "★ Favs"}, std::pair{"custom", "Custom"},
                      std::pair{"builtin:0", "Ink"}, std::pair{"builtin:1", "Tile"},
                      std::pair{"builtin:2", "Nature"}, std::pair{"builtin:3", "Texture"},
                      std::pair{"builtin:4", "Texture"}, std::pair{"builtin:9", "builtin:9"},
                      std::pair{"builtin:x", "Ink"}, std::pair{"builtin:-2", "Ink"},
                      std::pair{"bundled: nature_brushes", "Nature brushes"},
                      std::pair{"Favorites", "Favorites"}));

TEST(BrushCategories, BuiltinBrushesByKind) {
    ensureBuiltinStampTips();
    // Compares just the head of the list, because registered pack stamps join the same category,
    // as the next test shows with "Fern".
    EXPECT_EQ(brushesInCategory(QStringLiteral("builtin:2")).mid(0, 5),
              (QList<int>{100, 103, 105, 109, 110}));
    const QList<int> textures = brushesInCategory(QStringLiteral("builtin:4"));
    EXPECT_EQ(textures.mid(0, 4), (QList<int>{102, 104, 106, 108}));
    EXPECT_EQ(brushesInCategory(QStringLiteral("builtin:1")).mid(0, 8),
              (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Categories exist for stamps the panel never lists.
    EXPECT_EQ(brushCategoryId(101), QStringLiteral("builtin:0"));
    EXPECT_EQ(brushCategoryId(107), QStringLiteral("builtin:4"));
    // Having a category does not mean being listed in it: 101 and 107 answer brushCategoryId but
    // are missing from their lists. Code that goes from a brush to its tab must allow for this.
    EXPECT_FALSE(brushesInCategory(QStringLiteral("builtin:0")).contains(101));
    EXPECT_FALSE(textures.contains(107));
    // An id that selects nothing gives an empty list, be it the known "favorites" or an unknown
    // word.
    EXPECT_TRUE(brushesInCategory(QStringLiteral("favorites")).isEmpty());
    EXPECT_TRUE(brushesInCategory(QStringLiteral("elsewhere")).isEmpty());
    EXPECT_EQ(brushDisplayName(0), QStringLiteral("Ink"));
}

TEST(BrushCategories, PackUserAndProjectAssetsFindTheirTabs) {
    const BrushCatalogueGuard catalogue;
    // The folder word "nature" folds into the built-in tab, whereas "Nature Pack" below opens its
    // own.
    const int natureStamp = registerBundledStampBrush({tip()}, QStringLiteral("Fern"),
                                                      QStringLiteral("nature"), "k/fern");
    const int packStamp = registerBundledStampBrush({tip()}, QStringLiteral("Moss"),
                                                    QStringLiteral("Nature Pack"), "k/moss");
    const int userStamp = registerUserStamp({tip()}, -1, QStringLiteral("Mine"));
    const int userTile =
        registerUserTileTextureBrush(tip(), -1, QStringLiteral("Tile"), 32, 32, false);
    // The returned index is used from here on, not the 4000 passed in.
    const int projectStamp = registerProjectStampBrush({tip()}, 4000, QStringLiteral("Embedded"));
    ASSERT_GE(projectStamp, kFirstStampId);

    EXPECT_TRUE(brushesInCategory(QStringLiteral("builtin:2")).contains(natureStamp));
    EXPECT_EQ(brushCategoryId(packStamp), QStringLiteral("bundled:Nature Pack"));
    EXPECT_TRUE(brushesInCategory(QStringLiteral("bundled:Nature Pack")).contains(packStamp));
    EXPECT_TRUE(shippedCategoryMatches(QStringLiteral("  nature pack "),
                                       QStringLiteral("bundled:Nature Pack")));

    const QList<int> custom = brushesInCategory(QStringLiteral("custom"));
    // indexOf gives -1 for a missing stamp, so the two comparisons together prove that both are
    // listed and that the user's comes first.
    EXPECT_EQ(custom.indexOf(userStamp) >= 0 &&
                  custom.indexOf(projectStamp) > custom.indexOf(userStamp),
              true)
        << "the user's stamps come before the project's";
    // A project stamp is listed twice, under "custom" and under the built-in ink tab. A user stamp
    // appears under "custom" but not under ink.
    EXPECT_TRUE(brushesInCategory(QStringLiteral("builtin:0")).contains(projectStamp));
    EXPECT_FALSE(brushesInCategory(QStringLiteral("builtin:0")).contains(userStamp));
    // A user's tile is a texture for tiling and must not turn up under any tab of the brush panel,
    // "custom" included.
    for (const QString& key : brushPanelCategoryIds())
        EXPECT_FALSE(brushesInCategory(key).contains(userTile)) << key.toStdString();
    EXPECT_EQ(brushDisplayName(userStamp), QStringLiteral("Mine"));
}

/*
 * Checks the brush catalogue by registering stamps and textures made in memory, then asking for
 * their pixmap, name, key, size and kind by the id that came back. Tests share the catalogue
 * state, and two of them restore it through BrushCatalogueGuard while others leave entries behind,
 * so lists and counters may already hold earlier entries. Expected ids are therefore read from
 * nextStampBrushIndex() or nextTextureId() around a registration. Two parameterised suites cover
 * plain lookups: names by id and cell sizes by dimensions.
 */
#include "BrushCatalogueGuard.h"
#include "BrushTestSupport.h"

#include "brushes/BrushCatalogue.h"
#include "brushes/BrushIdKinds.h"
#include "model/StrokeBrushSettings.h"

#include <gtest/gtest.h>

#include <climits>

// The catalogue is process-wide and only grows, so these tests work with the
// ids that registration hands out rather than with fixed numbers.

namespace {

// QImage equality also compares the pixel format, so both sides are brought to ARGB32 first.
// Otherwise equal pictures held in different formats would count as different.
QImage imageOf(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Stops at the first pixel with any alpha. A null pixmap has no rows and so also yields true;
// check the size as well where a blank tip must be told from a missing one.
bool fullyTransparent(const QPixmap& pixmap) {
    const QImage image = imageOf(pixmap);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

} // namespace

struct NameCase {
    int id;
    const char* name;
};

class BuiltinNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(BuiltinNames, ResolveToTheirName) {
    EXPECT_EQ(brushTextureName(GetParam().id), QString::fromUtf8(GetParam().name));
}

// The rows sit on the edges of the named ids: 1 and 8 have names, while their neighbours 0 and 9
// give "None". Negative and unlisted ids also give "None" rather than an empty string.
INSTANTIATE_TEST_SUITE_P(Catalogue, BuiltinNames,
                         ::testing::Values(NameCase{0, "None"}, NameCase{1, "Speckles"},
                                           NameCase{8, "Inverse halftone"}, NameCase{9, "None"},
                                           NameCase{50, "Light Taper"}, NameCase{52, "Lively Ink"},
                                           NameCase{60, "None"}, NameCase{100, "Foliage"},
                                           NameCase{105, "Dense Foliage"},
                                           NameCase{112, "Charcoal2"}, NameCase{4999, "None"},
                                           NameCase{-4, "None"}));

TEST(BrushCatalogue, UnlistedIdsFallBack) {
    // Stamp lookups with an unlisted id draw the tip of id 100, so that image is the reference for
    // ids below, above and far past the listed ones.
    const QImage foliage = imageOf(stampTipPixmap(100));
    EXPECT_EQ(imageOf(stampTipPixmap(99)), foliage);
    EXPECT_EQ(imageOf(stampTipPixmap(100000)), foliage);
    EXPECT_EQ(imageOf(stampVariantPixmap(-3, 0)), foliage);
    EXPECT_EQ(stampVariantCount(42), 1);
    EXPECT_EQ(stampCellSize(100000), 64);
    // Textures fall back differently from stamps: an unknown id gives a null pixmap, yet its tile
    // size is still 128, so callers can divide by it.
    EXPECT_TRUE(brushTexturePixmap(0).isNull());
    EXPECT_TRUE(brushTexturePixmap(9).isNull());
    EXPECT_TRUE(brushTexturePixmap(-1).isNull());
    // Five past the next free number is unregistered however many textures earlier tests left
    // behind.
    EXPECT_TRUE(brushTexturePixmap(nextTextureId() + 5).isNull());
    EXPECT_EQ(brushTexturePixmap(3).size(), QSize(128, 128));
    EXPECT_EQ(brushTextureTileSize(3), 128.0);
    EXPECT_EQ(brushTextureTileSize(70000), 128.0);
    // Built-in stamp 100 reports an empty source key, so an empty key must match nothing;
    // otherwise the lookup could land on a built-in.
    EXPECT_EQ(shippedStampIndexForSourceKey(QString()), -1);
    EXPECT_EQ(shippedStampSourceKey(100), QString());
    EXPECT_EQ(builtinFillTextureIds(), QList<int>({1, 2, 3, 4, 5, 6, 7, 8}));
    // A lower bound, since stamps left registered by earlier tests may have raised the count.
    EXPECT_GE(stampSlotCount(), 13);
}

TEST(BrushCatalogue, PanelBrushIds) {
    for (int id : {0, 37, 50, 99, 100, 102, 110})
        EXPECT_TRUE(isPanelBrushId(id)) << id;
    // Having a name is not enough to be a panel brush: 112 resolves to "Charcoal2" but is refused.
    // 1000 has to stay unregistered, because a registered pack stamp does count as a panel brush.
    for (int id : {-1, 101, 107, 111, 112, 1000})
        EXPECT_FALSE(isPanelBrushId(id)) << id;
}

TEST(BrushCatalogue, PackStampRegistrationAndKeys) {
    // Declared before the first registration, so the copy it takes contains neither of the stamps
    // added below.
    const BrushCatalogueGuard catalogue;
    const int expected = nextStampBrushIndex();
    // The padding around name, category and key is deliberate input: all three come back trimmed.
    const int id = registerBundledStampBrush({solidPixmap(64, 64, Qt::white)}, "  Pebble  ",
                                             " nature ", " nature/Rocks/pebble ");
    EXPECT_EQ(id, expected);
    EXPECT_TRUE(isBundledStampBrush(id));
    EXPECT_TRUE(isStampBrushId(id));
    EXPECT_TRUE(isPanelBrushId(id));
    EXPECT_FALSE(isUserStampBrush(id));
    EXPECT_EQ(shippedStampName(id), QString("Pebble"));
    EXPECT_EQ(brushTextureName(id), QString("Pebble"));
    EXPECT_EQ(stampBrushName(id), QString("Pebble"));
    EXPECT_EQ(shippedStampCategory(id), QString("nature"));
    EXPECT_EQ(shippedStampSourceKey(id), QString("nature/Rocks/pebble"));
    // Keys keep the case they were registered with, but lookup ignores case. It compares whole
    // keys, so the folder part "nature/rocks" finds nothing.
    EXPECT_EQ(shippedStampIndexForSourceKey("NATURE/rocks/PEBBLE"), id);
    EXPECT_EQ(shippedStampIndexForSourceKey("nature/rocks"), -1);

    // A name of blanks trims to nothing and is replaced by "Brush". An empty variant list is
    // refused with -1.
    const int unnamed = registerBundledStampBrush({solidPixmap(8, 8, Qt::white)}, "   ", {}, {});
    EXPECT_EQ(shippedStampName(unnamed), QString("Brush"));
    EXPECT_EQ(registerBundledStampBrush({}, "x", {}, {}), -1);
}

TEST(BrushCatalogue, VariantStrips) {
    const QList<QPixmap> variants = {solidPixmap(32, 48, Qt::red), solidPixmap(32, 48, Qt::green),
                                     solidPixmap(32, 48, Qt::blue)};
    const int id = registerBundledStampBrush(variants, "Trio", {}, {});
    // The cell is a square on the longer side, 48 for a 32 by 48 variant, so three cells make a
    // strip 3 * 48 = 144 wide.
    EXPECT_EQ(stampTipPixmap(id).size(), QSize(144, 48));
    EXPECT_EQ(stampVariantCount(id), 3);
    EXPECT_EQ(stampCellSize(id), 48);
    // The third cell starts at x = 96, so x = 100 is its fifth column. A 32 wide variant centred
    // in the cell would start at 104 and leave this pixel empty.
    EXPECT_EQ(imageOf(stampTipPixmap(id)).pixel(100, 10), QColor(Qt::blue).rgba());
    // Variant numbers are clamped: -5 gives the first and 99 the last. The images match the inputs
    // in size too, so a variant comes back as 32 by 48, not as its 48 by 48 cell.
    EXPECT_EQ(imageOf(stampVariantPixmap(id, -5)), imageOf(variants[0]));
    EXPECT_EQ(imageOf(stampVariantPixmap(id, 99)), imageOf(variants[2]));

    const QPixmap single = solidPixmap(20, 30, Qt::white);
    const int lone = registerBundledStampBrush({single}, "Lone", {}, {});
    // A lone variant is stored as it is, 20 by 30, without being padded to a square cell.
    EXPECT_EQ(imageOf(stampTipPixmap(lone)), imageOf(single));
    EXPECT_EQ(stampVariantCount(lone), 1);
    EXPECT_TRUE(stampVariantStrip({}).isNull());
}

TEST(BrushCatalogue, UserStampsKeepTheirRecordedIdsAndPacksAppend) {
    const int first = nextStampBrushIndex();
    // Asking 27 past the next index leaves a gap. If first were 120, the stamp would sit at 147,
    // 120 to 146 would be empty slots, and the next pack stamp would get 148.
    const int requested = first + 27;
    EXPECT_EQ(registerUserStamp({solidPixmap(64, 64, Qt::white)}, requested, "  Mine "), requested);
    // Slots that were skipped have a null tip, unlike the slot of a removed stamp, which holds a
    // transparent one.
    EXPECT_TRUE(stampTipPixmap(first).isNull());
    EXPECT_TRUE(stampTipPixmap(requested - 1).isNull());
    EXPECT_EQ(registerBundledStampBrush({solidPixmap(64, 64, Qt::white)}, "After", {}, {}),
              requested + 1);
    // Stamps are named by the panel's stamp names, not by the texture names.
    EXPECT_EQ(brushTextureName(requested), QString("None"));
    EXPECT_EQ(stampBrushName(requested), QString("Mine"));
    EXPECT_TRUE(userStampIds().contains(requested));
}

TEST(BrushCatalogue, UserStampRequestsThatWouldOverwriteGetAFreshSlot) {
    const QPixmap tip = solidPixmap(64, 64, Qt::white);
    // Taken before the requests below, to show that asking for 103 leaves the built-in tip
    // untouched.
    const QImage grass = imageOf(stampTipPixmap(103));
    const int pack = registerBundledStampBrush({tip}, "Pack", {}, {});
    const int project = registerProjectStampBrush({tip}, nextStampBrushIndex(), "Project");

    // Covers no preference (-1), ids already in use, and numbers too far out. Honouring INT_MAX
    // would mean growing the slots up to it.
    for (int requested : {-1, 50, 103, 112, pack, project, 5000, INT_MAX}) {
        SCOPED_TRACE(requested);
        // Read again on each pass, because every registration moves the next index on.
        const int expected = nextStampBrushIndex();
        EXPECT_EQ(registerUserStamp({tip}, requested, "U"), expected);
    }
    EXPECT_EQ(imageOf(stampTipPixmap(103)), grass);
    EXPECT_TRUE(isBundledStampBrush(pack));
    EXPECT_EQ(projectStampName(project), QString("Project"));

    // A project stamp asked for a built-in or a user stamp's id moves too.
    const int user = registerUserStamp({tip}, -1, "U2");
    const int moved = registerProjectStampBrush({tip}, 104, "P");
    // Registration has already advanced the index, so the slot just taken is one below it.
    EXPECT_EQ(moved, nextStampBrushIndex() - 1);
    EXPECT_TRUE(isProjectStampBrush(moved));
    const int expected = nextStampBrushIndex();
    EXPECT_EQ(registerProjectStampBrush({tip}, user, "P"), expected);
    EXPECT_EQ(stampBrushName(user), QString("U2"));
    // Unlike 104, which moves to a fresh slot, 99 is refused outright, as is an empty variant
    // list.
    EXPECT_EQ(registerProjectStampBrush({tip}, 99, "P"), -1);
    EXPECT_EQ(registerProjectStampBrush({}, nextStampBrushIndex(), "P"), -1);
}

TEST(BrushCatalogue, RemovingAUserStampBlanksItsSlot) {
    const int id =
        registerUserStamp({solidPixmap(64, 64, Qt::white), solidPixmap(64, 64, Qt::red)}, -1, {});
    EXPECT_EQ(stampBrushName(id), QString("Custom Stamp"));
    EXPECT_EQ(stampVariantCount(id), 2);
    // Removal must not lower this index: the slot stays occupied, so strokes still holding the old
    // id cannot pick up a later stamp.
    const int next = nextStampBrushIndex();
    EXPECT_TRUE(removeUserStamp(id));
    EXPECT_FALSE(isUserStampBrush(id));
    EXPECT_FALSE(removeUserStamp(id));
    EXPECT_FALSE(removeUserStamp(100));
    // The two-variant strip was 128 by 64; the blank that replaces it is a single 64 by 64 cell.
    // The size check also rules out a null pixmap, which fullyTransparent would accept.
    EXPECT_EQ(stampTipPixmap(id).size(), QSize(64, 64));
    EXPECT_TRUE(fullyTransparent(stampTipPixmap(id)));
    EXPECT_EQ(stampVariantCount(id), 1);
    EXPECT_EQ(nextStampBrushIndex(), next);
}

TEST(BrushCatalogue, ReRegisteringAStampAtItsOwnIdReplacesIt) {
    const int id =
        registerProjectStampBrush({solidPixmap(64, 64, Qt::white)}, nextStampBrushIndex(), "A");
    // A project stamp may take over its own id, whereas a user stamp asking for that id is moved.
    // Name and tip are replaced, and the id is still listed once.
    EXPECT_EQ(registerProjectStampBrush({solidPixmap(32, 32, Qt::white)}, id, " B "), id);
    EXPECT_EQ(projectStampName(id), QString("B"));
    EXPECT_EQ(projectStampIds().count(id), 1);
    EXPECT_EQ(stampTipPixmap(id).size(), QSize(32, 32));
}

TEST(BrushCatalogue, UserTileTextureSizes) {
    const int id =
        registerUserTileTextureBrush(solidPixmap(300, 90, Qt::gray), -1, "Wall", 300, 90, false);
    EXPECT_GE(id, kFirstTextureId);
    EXPECT_TRUE(isUserTileTexture(id));
    EXPECT_TRUE(isTextureBrushId(id));
    EXPECT_TRUE(isFillTextureId(id));
    EXPECT_FALSE(isStampBrushId(id));
    // The 300 by 90 tile is reported through one number, 300.
    EXPECT_EQ(brushTextureTileSize(id), 300.0);
    EXPECT_EQ(brushTextureName(id), QString("Wall"));
    EXPECT_EQ(userTileTextureName(id), QString("Wall"));
    EXPECT_TRUE(isTintableFillTexture(id));
    EXPECT_TRUE(fillTextureIds().contains(id));
    EXPECT_TRUE(unregisterUserTileTextureBrush(id));
    EXPECT_FALSE(unregisterUserTileTextureBrush(id));
    // Once unregistered, the id behaves like an unknown texture: default tile size and null
    // pixmap.
    EXPECT_EQ(brushTextureTileSize(id), 128.0);
    EXPECT_TRUE(brushTexturePixmap(id).isNull());

    // The recorded size of 0 by 1 wins over the 4 by 4 pixmap, and the result is 1, so the tile
    // size does not drop to zero.
    const int tiny = registerUserTileTextureBrush(solidPixmap(4, 4, Qt::gray), -1, {}, 0, 1, true);
    EXPECT_EQ(brushTextureTileSizePx(tiny), 1);
    EXPECT_EQ(userTileTextureName(tiny), QString("Custom Texture"));
    EXPECT_TRUE(brushTexturePreservesColor(tiny));
    EXPECT_EQ(registerUserTileTextureBrush(QPixmap(), -1, {}, 1, 1, false), -1);
}

TEST(BrushCatalogue, TextureIdsStayInTheirRange) {
    const QPixmap tile = solidPixmap(16, 16, Qt::gray);
    const int pack = registerBundledFillTexture(tile, "Sand", "ground", 16, 16, false, "ground/s");
    const int next = nextTextureId();
    for (int requested : {-1, 12, pack, INT_MAX}) {
        SCOPED_TRACE(requested);
        EXPECT_EQ(registerUserTileTextureBrush(tile, requested, "T", 16, 16, false),
                  nextTextureId());
    }
    EXPECT_GT(nextTextureId(), next);
    // Four registrations move the counter only a little. Had INT_MAX been honoured, the next
    // number would lie far beyond this bound.
    EXPECT_LT(nextTextureId(), next + 10);
    EXPECT_TRUE(isPackFillTexture(pack));
    EXPECT_FALSE(isUserTileTexture(pack));
    // As with project stamps at 99, a project texture asking for 4999 gets -1 instead of a fresh
    // number.
    EXPECT_EQ(registerProjectTexture(tile, 4999, "P", 16, 16, false), -1);
}

TEST(BrushCatalogue, PackTextureKindsAndColourFlags) {
    const BrushCatalogueGuard catalogue;
    const QPixmap tile = solidPixmap(64, 32, Qt::gray);
    // Both textures are registered with the colour flag set, but only the fill texture reports it;
    // a brush texture drops the flag.
    const int brush = registerBundledBrushTexture(tile, " ", "ink", 64, 32, true, "ink/p/tile");
    const int fill = registerBundledFillTexture(tile, "Bricks", "walls", 64, 32, true, "walls/p/b");
    EXPECT_TRUE(isPackBrushTexture(brush));
    EXPECT_TRUE(isTextureBrushId(brush));
    EXPECT_FALSE(isFillTextureId(brush));
    EXPECT_FALSE(brushTexturePreservesColor(brush));
    EXPECT_EQ(shippedBrushTextureName(brush), QString("Texture"));
    EXPECT_EQ(brushTextureName(brush), QString("Texture"));
    EXPECT_EQ(findPackBrushTextureByKey("INK/P/TILE"), brush);
    EXPECT_EQ(shippedBrushTextureCategory(brush), QString("ink"));
    EXPECT_EQ(brushTextureTileSize(brush), 64.0);

    EXPECT_TRUE(isFillTextureId(fill));
    EXPECT_FALSE(isTextureBrushId(fill));
    EXPECT_TRUE(isStampBrushId(fill)); // unlisted as a brush texture
    EXPECT_TRUE(brushTexturePreservesColor(fill));
    EXPECT_FALSE(isTintableFillTexture(fill));
    EXPECT_EQ(findPackFillTextureByKey("walls/P/B"), fill);
    EXPECT_EQ(packFillTextureKey(fill), QString("walls/p/b"));
    EXPECT_EQ(packFillTextureCategory(fill), QString("walls"));
    EXPECT_EQ(brushTextureName(fill), QString("Bricks"));
    EXPECT_TRUE(packBrushTextureIds().contains(brush));
    EXPECT_TRUE(packFillTextureIds().contains(fill));
}

TEST(BrushCatalogue, ProjectEntriesAreForgotten) {
    const int stamp =
        registerProjectStampBrush({solidPixmap(64, 64, Qt::white)}, nextStampBrushIndex(), "Leaf");
    const int texture = registerProjectTexture(solidPixmap(40, 20, Qt::gray), nextTextureId(),
                                               "Cloth", 40, 20, false);
    EXPECT_TRUE(isProjectStampBrush(stamp));
    EXPECT_TRUE(isProjectTexture(texture));
    EXPECT_EQ(brushTextureName(texture), QString("Cloth"));
    EXPECT_EQ(brushTextureTileSize(texture), 40.0);
    // These calls take no id and drop all project entries, which is why the id list must be empty
    // even if earlier tests left project stamps behind.
    unregisterProjectStampBrushes();
    unregisterProjectTextures();
    EXPECT_FALSE(isProjectStampBrush(stamp));
    EXPECT_FALSE(isProjectTexture(texture));
    EXPECT_TRUE(projectStampIds().isEmpty());
    // The two kinds are forgotten differently: a stamp slot keeps a transparent tip, while a
    // texture id goes back to a null pixmap.
    EXPECT_TRUE(fullyTransparent(stampTipPixmap(stamp)));
    EXPECT_TRUE(brushTexturePixmap(texture).isNull());
    EXPECT_EQ(brushTextureTileSize(texture), 128.0);
}

TEST(BrushCatalogue, PackPresetsOnlyForPackEntries) {
    const int user = registerUserStamp({solidPixmap(64, 64, Qt::white)}, -1, "U");
    StrokeBrushSettings settings(user);
    // An override gives the settings something besides the brush id to carry through to the final
    // comparison.
    settings.setOverride(BrushSetting::Spacing, 0.9);
    setBundledBrushDefaults(settings);
    StrokeBrushSettings found;
    EXPECT_FALSE(findPackBrushPreset(user, found));

    const int pack = registerBundledStampBrush({solidPixmap(64, 64, Qt::white)}, "P", {}, {});
    // The same settings are stored again with only the id changed, so the entry's kind alone
    // decides whether a preset is kept.
    settings.brushIndex = pack;
    setBundledBrushDefaults(settings);
    // Stops the test here on failure, since found would hold no preset to compare.
    ASSERT_TRUE(findPackBrushPreset(pack, found));
    EXPECT_EQ(found, settings);
}

struct CellCase {
    int width;
    int height;
    int cell;
};

class StampCellSizes : public ::testing::TestWithParam<CellCase> {};

// The longer side is rounded up to 64, 128 or 256. This is separate from stampCellSize, which
// gives 48 for the 32 by 48 variants above.
TEST_P(StampCellSizes, RoundUpToThreeCells) {
    EXPECT_EQ(stampCanvasSize(GetParam().width, GetParam().height), GetParam().cell);
}

// Exact sizes stay put (128 gives 128), one pixel more moves up (65 gives 128, 129 gives 256), and
// 4000 is capped at 256.
INSTANTIATE_TEST_SUITE_P(Catalogue, StampCellSizes,
                         ::testing::Values(CellCase{64, 10, 64}, CellCase{1, 1, 64},
                                           CellCase{65, 65, 128}, CellCase{10, 128, 128},
                                           CellCase{129, 1, 256}, CellCase{4000, 4000, 256}));

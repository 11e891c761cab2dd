/*
 * Checks how brush settings resolve, compare, hash and load. A setting counts only when its
 * override is marked as set; otherwise the value comes from the preset of a bundled brush, then
 * from the general default for that index. Equality and the hash look at the overrides themselves,
 * while differsFromDefaults compares a value with what the brush would give without it. The
 * helpers build settings with one override and register brushes, whose returned ids then serve as
 * brush indices.
 */
#include "BrushTestSupport.h"

#include "brushes/BrushCatalogue.h"
#include "brushes/BrushDefaults.h"
#include "brushes/StrokeBrushSettingsFallbacks.h"
#include "model/StrokeBrushSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Goes through setOverride because that marks the value as set as well as storing it. The value is
// a double even for CountPerStep, where whole numbers are passed.
StrokeBrushSettings withOverride(int index, BrushSetting setting, double value) {
    StrokeBrushSettings settings(index);
    settings.setOverride(setting, value);
    return settings;
}

// Registers another brush on each call, so a caller can check the general defaults before giving
// its own id a preset.
int newPackStamp() {
    return registerBundledStampBrush({solidPixmap(64, 64, Qt::white)}, "Pack stamp", "nature", {});
}

} // namespace

// The expected hashes are literals, so a change to the mixing formula or to a value's bit pattern
// fails here.
struct HashCase {
    StrokeBrushSettings settings;
    std::uint64_t hash;
};

class CacheHashes : public ::testing::TestWithParam<HashCase> {};

TEST_P(CacheHashes, MatchTheCombineStep) {
    EXPECT_EQ(GetParam().settings.cacheHash(), GetParam().hash);
}

// The numbers fit hash ^= bits + 0x9E3779B97F4A7C15 + (hash << 6) + (hash >> 2), starting from the
// sign-extended index. For index 3 and count 2, the low digits are 0x7C15 + 2 + 0xC0 = 0x7CD7, and
// XOR with 3 gives 0x7CD4. The count is thus mixed in as an integer, whereas spacing 1.0 adds its
// double bits, 0x3FF0000000000000.
INSTANTIATE_TEST_SUITE_P(
    BrushSettings, CacheHashes,
    ::testing::Values(
        HashCase{StrokeBrushSettings(5), 5},
        HashCase{StrokeBrushSettings(-1), 0xFFFFFFFFFFFFFFFFull},
        HashCase{StrokeBrushSettings(), 0},
        HashCase{withOverride(0, BrushSetting::Spacing, 0.0), 0x9E3779B97F4A7C15ull},
        HashCase{withOverride(0, BrushSetting::Spacing, 1.0), 0xDE2779B97F4A7C15ull},
        HashCase{withOverride(0, BrushSetting::AngleOffset, 1.0), 0xDE2779B97F4A7C15ull},
        HashCase{withOverride(3, BrushSetting::CountPerStep, 2), 0x9E3779B97F4A7CD4ull}));

TEST(BrushSettings, UnsetValuesTakeNoPart) {
    StrokeBrushSettings a(104);
    StrokeBrushSettings b(104);
    // Writing the fields directly leaves them unmarked, so these differing numbers must not reach
    // equality, the hash or the effective value.
    a.spacing = 3.0;
    b.spacing = 7.0;
    b.countPerStep = 9;
    a.setOverride(BrushSetting::EndFade, 0.25);
    b.setOverride(BrushSetting::EndFade, 0.25);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.cacheHash(), b.cacheHash());
    EXPECT_EQ(effectiveSpacing(a), effectiveSpacing(b));

    // Same value in another slot: same hash, different settings.
    const auto spacing = withOverride(0, BrushSetting::Spacing, 2.0);
    const auto angle = withOverride(0, BrushSetting::AngleOffset, 2.0);
    EXPECT_EQ(spacing.cacheHash(), angle.cacheHash());
    EXPECT_FALSE(spacing == angle);
}

TEST(BrushSettings, OverridesAtTheirDefaultStillCount) {
    // An override equal to the default is still an override: it breaks equality with plain
    // settings, yet does not differ from the defaults.
    const auto atDefault = withOverride(110, BrushSetting::Spacing, defaultSpacing(110));
    EXPECT_TRUE(atDefault.hasOverrides());
    EXPECT_FALSE(atDefault == StrokeBrushSettings(110));
    EXPECT_FALSE(differsFromDefaults(atDefault));
    EXPECT_FALSE(StrokeBrushSettings(110).hasOverrides());

    const auto nan =
        withOverride(0, BrushSetting::Rotation, std::numeric_limits<double>::quiet_NaN());
    // Overrides compare as doubles, so NaN is unequal even to itself, while 0.0 equals -0.0.
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(withOverride(0, BrushSetting::Rotation, 0.0) ==
                withOverride(0, BrushSetting::Rotation, -0.0));
}

TEST(BrushSettings, EffectiveValuesFallBackToDefaults) {
    const StrokeBrushSettings brush3(3);
    EXPECT_EQ(effectiveRotation(brush3), 0.0);
    EXPECT_EQ(effectiveTileScale(brush3), 128.0);
    // A tile scale equal to the brush's own tile size means no scaling, so 128 here and 300 for
    // the registered picture both give the identity.
    EXPECT_EQ(tileBrushTransform(brush3), QTransform());

    const int tile =
        registerUserTileTextureBrush(solidPixmap(300, 90, Qt::gray), -1, "Tile", 300, 90, false);
    const StrokeBrushSettings onTile(tile);
    EXPECT_EQ(effectiveTileScale(onTile), 300.0);
    EXPECT_EQ(tileBrushTransform(onTile), QTransform());

    const StrokeBrushSettings bristle(102);
    EXPECT_EQ(effectiveAngleOffset(bristle), 90.0);
    EXPECT_EQ(effectiveOrientationMode(bristle), 2);
    EXPECT_EQ(effectiveCountPerStep(StrokeBrushSettings(108)), 7);
    // Zero is a real override and must not be read as unset, which would bring back the default of
    // 7.
    EXPECT_EQ(effectiveCountPerStep(withOverride(108, BrushSetting::CountPerStep, 0)), 0);
    EXPECT_EQ(effectiveWidthJitterAmount(StrokeBrushSettings(52)), 0.18);
}

TEST(BrushSettings, TileBrushTransformRotatesThenScales) {
    StrokeBrushSettings settings(3);
    settings.setOverride(BrushSetting::TileScale, 256.0);
    settings.setOverride(BrushSetting::Rotation, 90.0);
    // The scale factor is 256 / 128 = 2, and a 90 degree turn takes (1, 0) to (0, 1), so the point
    // lands on (0, 2).
    const QPointF mapped = tileBrushTransform(settings).map(QPointF(1.0, 0.0));
    EXPECT_NEAR(mapped.x(), 0.0, 1e-9);
    EXPECT_NEAR(mapped.y(), 2.0, 1e-9);
}

TEST(BrushSettings, PackPresetsSitBetweenOverridesAndDefaults) {
    const int stamp = newPackStamp();
    EXPECT_EQ(effectiveSpacing(StrokeBrushSettings(stamp)), 0.4);
    // The index inside the settings passed here selects the brush that receives the preset.
    setBundledBrushDefaults(withOverride(stamp, BrushSetting::Spacing, 0.9));
    const StrokeBrushSettings plain(stamp);
    EXPECT_EQ(effectiveSpacing(plain), 0.9);
    // The preset sets spacing only, so the other values still come from the general defaults.
    EXPECT_EQ(effectiveAngleOffset(plain), defaultAngleOffset(stamp));
    EXPECT_EQ(effectiveSpacing(withOverride(stamp, BrushSetting::Spacing, 0.3)), 0.3);
}

struct DiffCase {
    // Becomes the suffix of the generated test name, so it must be unique and free of spaces and
    // punctuation.
    const char* name;
    BrushSetting setting;
    double value;
    bool differs;
};

class DifferenceFromFallback : public ::testing::TestWithParam<DiffCase> {};

// The comparison is with what the brush gives without the override, so that
// dropping an override that does not differ never changes an effective value.
TEST_P(DifferenceFromFallback, ComparesWithTheRealFallback) {
    // Initialised once, on the first case to run in the process; later cases there reuse the same
    // brush and preset.
    static const int stamp = [] {
        const int id = newPackStamp();
        setBundledBrushDefaults(withOverride(id, BrushSetting::Spacing, 0.9));
        return id;
    }();
    static const int tile =
        registerUserTileTextureBrush(solidPixmap(300, 90, Qt::gray), -1, "Wide", 300, 90, false);
    const DiffCase& c = GetParam();
    // Tile scale cases need the 300 x 90 picture brush, since their fallback is its own size and
    // not 128.
    const int index = c.setting == BrushSetting::TileScale ? tile : stamp;
    EXPECT_EQ(differsFromDefaults(withOverride(index, c.setting, c.value)), c.differs);
}

INSTANTIATE_TEST_SUITE_P(
    BrushSettings, DifferenceFromFallback,
    ::testing::Values(DiffCase{"packValue", BrushSetting::Spacing, 0.9, false},
                      DiffCase{"generalDefaultUnderPreset", BrushSetting::Spacing, 0.4, true},
                      DiffCase{"withinTolerance", BrushSetting::Spacing, 0.9000005, false},
                      DiffCase{"imageTileSize", BrushSetting::TileScale, 300.0, false},
                      DiffCase{"builtinTileSizeOnWideImage", BrushSetting::TileScale, 128.0, true},
                      DiffCase{"rotationZero", BrushSetting::Rotation, 0.0, false},
                      DiffCase{"countDefault", BrushSetting::CountPerStep, 1, false},
                      DiffCase{"countOther", BrushSetting::CountPerStep, 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Finite values out of range are clamped and accepted: the huge count becomes 12 and tile scale 0
// becomes 16. NaN and infinity return false instead.
TEST(BrushSettings, StoredValuesAreClampedAndNaNRejected) {
    StrokeBrushSettings settings(104);
    EXPECT_TRUE(settings.setStoredOverride(BrushSetting::CountPerStep, 2147483647.0));
    EXPECT_EQ(settings.countPerStep, 12);
    EXPECT_TRUE(settings.setStoredOverride(BrushSetting::TileScale, 0.0));
    EXPECT_EQ(settings.tileScale, 16.0);
    EXPECT_TRUE(settings.setStoredOverride(BrushSetting::Spacing, 0.55));
    EXPECT_EQ(settings.spacing, 0.55);
    EXPECT_FALSE(settings.setStoredOverride(BrushSetting::Spacing,
                                            std::numeric_limits<double>::quiet_NaN()));
    // A rejected value also leaves the setting unset, so the 0.55 accepted just before no longer
    // applies.
    EXPECT_FALSE(settings.hasSpacing);
    EXPECT_FALSE(settings.setStoredOverride(BrushSetting::Rotation,
                                            std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(settings.hasRotation);
}

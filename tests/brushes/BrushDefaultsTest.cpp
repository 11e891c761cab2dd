/*
 * Pins the values a brush falls back to when its settings carry no override. One parameterised
 * suite runs a shared table of general values against several brushes, a second takes a single
 * brush, setting and value per case, and a plain test covers the per-brush functions that are not
 * settings. Doubles are compared exactly, so a default that is off in the last bit already fails.
 */
#include "brushes/BrushDefaults.h"
#include "brushes/StrokeBrushSettingsFallbacks.h"
#include "geometry/ChainWidths.h"
#include "model/BrushId.h"
#include "model/StrokeBrushSettings.h"

#include <gtest/gtest.h>

namespace {

using B = BrushSetting;

// General defaults in slot order, tile scale and rotation left out.
struct Expectation {
    B setting;
    double general;
};
constexpr Expectation kGeneral[] = {
    {B::Spacing, 0.4},         {B::AngleOffset, 0},      {B::SizeMultiplier, 1},
    {B::ScatterAmount, 0},     {B::AngleJitter, 360},    {B::ScaleJitter, 0.2},
    {B::CountPerStep, 1},      {B::OrientationMode, 1},  {B::HueJitter, 0},
    {B::LightnessJitter, 0},   {B::SaturationJitter, 0}, {B::AlphaJitter, 0},
    {B::AspectRatio, 1},       {B::EndFade, 0},          {B::WidthJitterAmount, 0},
    {B::WidthJitterSpacing, 8}};

} // namespace

class GeneralDefaults : public ::testing::TestWithParam<int> {};

// Blossom, the plain ink, stroke brushes, texture ids and unknown stamps all
// take the general defaults.
TEST_P(GeneralDefaults, ApplyToUntunedBrushes) {
    // Built from the brush index alone, with no override set, so effectiveValue has to come up
    // with the default itself.
    const StrokeBrushSettings settings(GetParam());
    // EXPECT rather than ASSERT lets the loop go on, so one run reports each setting that is off,
    // by its XML name.
    for (const Expectation& e : kGeneral)
        EXPECT_EQ(effectiveValue(settings, e.setting), e.general)
            << brushSettingInfo(e.setting).xmlName;
}

// In the order of the comment above: 110 is blossom, 0 the plain ink, 50 a stroke brush, 3 a
// texture and 150 a stamp id without values of its own.
INSTANTIATE_TEST_SUITE_P(BrushDefaults, GeneralDefaults, ::testing::Values(110, 0, 50, 3, 150));

struct TunedCase {
    int brush;
    B setting;
    double value;
};

class TunedDefaults : public ::testing::TestWithParam<TunedCase> {};

TEST_P(TunedDefaults, DifferPerBuiltinStamp) {
    EXPECT_EQ(effectiveValue(StrokeBrushSettings(GetParam().brush), GetParam().setting),
              GetParam().value);
}

// The last case repeats the general width jitter spacing of 8 for the plain ink; the others differ
// from the general table.
INSTANTIATE_TEST_SUITE_P(
    BrushDefaults, TunedDefaults,
    ::testing::Values(TunedCase{100, B::Spacing, 0.55}, TunedCase{101, B::Spacing, 1.2},
                      TunedCase{112, B::Spacing, 0.18}, TunedCase{102, B::AngleOffset, 90},
                      TunedCase{106, B::SizeMultiplier, 2.2},
                      TunedCase{108, B::SizeMultiplier, 0.5},
                      TunedCase{106, B::ScatterAmount, 0.55}, TunedCase{109, B::AngleJitter, 10},
                      TunedCase{107, B::ScaleJitter, 0.02}, TunedCase{112, B::CountPerStep, 3},
                      TunedCase{108, B::CountPerStep, 7}, TunedCase{105, B::OrientationMode, 0},
                      TunedCase{111, B::OrientationMode, 2}, TunedCase{109, B::HueJitter, 18},
                      TunedCase{107, B::LightnessJitter, 1},
                      TunedCase{105, B::SaturationJitter, 15}, TunedCase{106, B::AlphaJitter, 0.35},
                      TunedCase{103, B::AspectRatio, 0.25}, TunedCase{105, B::EndFade, 0.05},
                      TunedCase{BrushId::LivelyInk, B::WidthJitterAmount, 0.18},
                      TunedCase{0, B::WidthJitterSpacing, 8}));

TEST(BrushDefaults, PerBrushConstants) {
    EXPECT_EQ(taperEndWidth(50), 0.5);
    EXPECT_EQ(taperEndWidth(51), 0.2);
    EXPECT_EQ(taperEndWidth(BrushId::LivelyInk), 0.5);
    EXPECT_EQ(taperEndWidth(0), 0.5);
    // Dense foliage draws with the tip of plain foliage; a stamp such as 103 is its own source.
    EXPECT_EQ(stampTipSourceId(BrushId::DenseFoliage), BrushId::Foliage);
    EXPECT_EQ(stampTipSourceId(103), 103);
    EXPECT_EQ(stampLeafCount(BrushId::DenseFoliage), 20);
    // A single leaf goes with an empty layout, checked below, so code that walks the layout has to
    // handle no entries.
    EXPECT_EQ(stampLeafCount(100), 1);
    EXPECT_EQ(stampLeafLayout(BrushId::DenseFoliage).size(), 20u);
    // Index 19 is the last of the 20 leaves.
    EXPECT_FLOAT_EQ(stampLeafLayout(BrushId::DenseFoliage)[19].angleDeg, -25.0f);
    EXPECT_TRUE(stampLeafLayout(100).empty());
    EXPECT_FALSE(stampRandomFlipX(102));
    EXPECT_TRUE(stampRandomFlipX(103));
    EXPECT_FALSE(stampSymmetricScatter(109));
    EXPECT_TRUE(stampSymmetricScatter(102));
    for (int id : {101, 104, 105, 106, 108, 109})
        EXPECT_FALSE(stampPreviewFollowsPath(id)) << id;
    for (int id : {100, 102, 103, 107, 110, 200})
        EXPECT_TRUE(stampPreviewFollowsPath(id)) << id;
}

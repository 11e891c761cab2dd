/*
 * Checks the effect record of a figure: its default values, the names of its kinds and charge
 * sprites, and its equality. One record carries the members of many kinds side by side, but
 * equality looks at the kind, the enabled flag and the members that kind uses, so values left over
 * from another kind do not make two records differ. The clip fields are copied but not compared.
 */
#include "model/FigureFx.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

TEST(FigureFxTest, Defaults) {
    const FigureFx fx;
    EXPECT_EQ(fx.kind, FigureFx::Blur);
    EXPECT_TRUE(fx.enabled);
    EXPECT_EQ(fx.clipId, -1);
    EXPECT_TRUE(fx.active);
    EXPECT_EQ(fx.blurRadius, 10.0);
    EXPECT_EQ(fx.blurCenterX, 50.0);
    EXPECT_EQ(fx.glowBlurRadius, 70.0);
    EXPECT_EQ(fx.glowColor, QColor(255, 0, 0));
    // The glow has both a colour and a paint. Their defaults must be the same red, and equality
    // notices a change to either one alone.
    EXPECT_EQ(fx.glowGradient, GradientData::fromColor(QColor(255, 0, 0)));
    EXPECT_FALSE(fx.glowLink.linked);
    EXPECT_EQ(fx.outlineColor, QColor(0, 0, 0));
    EXPECT_EQ(fx.dropColor, QColor(128, 128, 128));
    EXPECT_EQ(fx.colorizeColor, QColor(0, 0, 255));
    EXPECT_EQ(fx.colorizeStrength, 0.5);
    EXPECT_EQ(fx.motionBlurAngle, 180.0);
    EXPECT_EQ(fx.lightPosX, -0.6);
    EXPECT_EQ(fx.lightColor, QColor(255, 255, 255));
    EXPECT_EQ(fx.chromaKeyColor, QColor(0, 180, 0));
    EXPECT_TRUE(fx.turbPinEdges);
    EXPECT_EQ(fx.turbComplexity, 3.0);
    EXPECT_EQ(fx.waveWidth, 90.0);
    EXPECT_EQ(fx.pixelateSize, 6.0);
    EXPECT_EQ(fx.bloomRadius, 32.0);
    EXPECT_EQ(fx.auraSegmentId, -1);
    EXPECT_EQ(fx.auraColor, QColor(140, 220, 255));
    EXPECT_EQ(fx.auraLightningGradient, GradientData::fromColor(QColor(255, 244, 210)));
    EXPECT_EQ(fx.auraLength, 90.0);
    EXPECT_FALSE(fx.auraTargetSet);
}

TEST(FigureFxTest, TypeNamesAndChargeSprites) {
    // Running up to KindCount makes a newly added kind fail here until its name can be written and
    // read back.
    for (int kind = 0; kind < FigureFx::KindCount; ++kind)
        EXPECT_EQ(FigureFx::kindFromTypeName(FigureFx::typeName(kind)), kind);
    EXPECT_EQ(FigureFx::typeName(FigureFx::DropShadow), "DropShadow");
    // Reading accepts more names than writing gives: both of these mean Energy.
    EXPECT_EQ(FigureFx::kindFromTypeName("Aura"), FigureFx::Energy);
    EXPECT_EQ(FigureFx::kindFromTypeName("SegmentAura"), FigureFx::Energy);
    // Lower-case "glow" does not match Glow. A name that matches nothing becomes Blur, the default
    // kind, and no error is reported.
    EXPECT_EQ(FigureFx::kindFromTypeName("glow"), FigureFx::Blur);
    EXPECT_EQ(FigureFx::kindFromTypeName("Sparkle"), FigureFx::Blur);

    EXPECT_EQ(FigureFx::chargeSpriteId(7), "builtin:line");
    EXPECT_EQ(FigureFx::chargeSpriteTitle(7), "Streak");
    EXPECT_EQ(FigureFx::chargeSpriteName(7), "Streak");
    // 13 is out of range and gives an empty string.
    EXPECT_EQ(FigureFx::chargeSpriteName(13), QString());
    EXPECT_EQ(FigureFx::chargeSpriteIndex("builtin:cartoonpuff"), 12);
    EXPECT_EQ(FigureFx::chargeSpriteIndex("builtin:glowline"), 0);
    EXPECT_EQ(FigureFx::chargeSpriteId(13), QString());
}

TEST(FigureFxTest, CopiesCarryClipFieldsThatEqualityIgnores) {
    FigureFx a;
    a.kind = FigureFx::Wave;
    a.clipId = 7;
    a.active = false;
    a.waveHeight = 12.0;
    const FigureFx copy = a;
    EXPECT_EQ(copy.clipId, 7);
    EXPECT_FALSE(copy.active);
    EXPECT_EQ(copy, a);

    FigureFx b;
    // Both clip fields differ from the defaults and the records still compare equal, so code that
    // must notice a clip change has to compare these fields itself.
    b.clipId = 3;
    b.active = false;
    EXPECT_EQ(b, FigureFx());
}

// One member change, and whether a record of the given kind notices it.
struct FigureFxCase {
    const char* name;
    // Set on both records before the change, so it decides which members count.
    int kind;
    // Applied to only one of two otherwise identical records.
    std::function<void(FigureFx&)> change;
    bool noticed;
};

class FigureFxEquality : public ::testing::TestWithParam<FigureFxCase> {};

TEST_P(FigureFxEquality, ComparesOnlyTheKindsMembers) {
    const FigureFxCase& c = GetParam();
    FigureFx a;
    a.kind = c.kind;
    FigureFx b = a;
    c.change(b);
    EXPECT_EQ(a == b, !c.noticed);
}

const double notANumber = std::numeric_limits<double>::quiet_NaN();

// A changed blurRadius counts on a Blur and not on a Glow, and a changed waveAngle counts on a
// Wave and not on a Blur. The step of 1e-13 in auraTarget must count too, so that member cannot be
// compared with a tolerance that treats tiny values as zero.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FigureFxEquality,
    ::testing::Values(
        FigureFxCase{"BlurRadiusOnBlur", FigureFx::Blur, [](FigureFx& f) { f.blurRadius = 11; },
                     true},
        FigureFxCase{"BlurRadiusOnGlow", FigureFx::Glow, [](FigureFx& f) { f.blurRadius = 11; },
                     false},
        FigureFxCase{"GlowColourWithoutPaint", FigureFx::Glow,
                     [](FigureFx& f) { f.glowColor = Qt::green; }, true},
        FigureFxCase{"GlowPaint", FigureFx::Glow,
                     [](FigureFx& f) { f.glowGradient = GradientData::fromColor(Qt::green); },
                     true},
        FigureFxCase{"GlowLink", FigureFx::Glow, [](FigureFx& f) { f.glowLink.link("s1"); }, true},
        FigureFxCase{"OutlinePosition", FigureFx::Outline,
                     [](FigureFx& f) { f.outlinePosition = 2; }, true},
        FigureFxCase{"DropInner", FigureFx::DropShadow, [](FigureFx& f) { f.dropInner = true; },
                     true},
        FigureFxCase{"ColorizeLinkOnBloom", FigureFx::Bloom,
                     [](FigureFx& f) { f.colorizeLink.link("s1"); }, false},
        FigureFxCase{"MotionBlurAngle", FigureFx::DirectionalBlur,
                     [](FigureFx& f) { f.motionBlurAngle = 0; }, true},
        FigureFxCase{"LightInfluence", FigureFx::LightHighlight,
                     [](FigureFx& f) { f.lightColorInfluence = 0.5; }, true},
        FigureFxCase{"ChromaSoftness", FigureFx::ChromaKey,
                     [](FigureFx& f) { f.chromaKeySoftness = 0.5; }, true},
        FigureFxCase{"TurbSeed", FigureFx::TurbulentDisplace, [](FigureFx& f) { f.turbSeed = 9; },
                     true},
        FigureFxCase{"PixelateHardAlpha", FigureFx::Pixelate,
                     [](FigureFx& f) { f.pixelateHardAlpha = true; }, true},
        FigureFxCase{"BloomLimit", FigureFx::Bloom,
                     [](FigureFx& f) { f.bloomLimitOverflow = true; }, true},
        FigureFxCase{"AuraTargetTiny", FigureFx::Energy,
                     [](FigureFx& f) { f.auraTarget.setX(1e-13); }, true},
        FigureFxCase{"AuraTargetSet", FigureFx::Energy, [](FigureFx& f) { f.auraTargetSet = true; },
                     true},
        FigureFxCase{"WaveAngle", FigureFx::Wave, [](FigureFx& f) { f.waveAngle = 45; }, true},
        FigureFxCase{"WaveOnBlur", FigureFx::Blur, [](FigureFx& f) { f.waveAngle = 45; }, false},
        FigureFxCase{"Enabled", FigureFx::Pixelate, [](FigureFx& f) { f.enabled = false; }, true},
        FigureFxCase{"Kind", FigureFx::Blur, [](FigureFx& f) { f.kind = FigureFx::Glow; }, true},
        FigureFxCase{"NaNInComparedMember", FigureFx::Blur,
                     [](FigureFx& f) { f.blurAngle = notANumber; }, true}),
    [](const ::testing::TestParamInfo<FigureFxCase>& info) { return info.param.name; });

// NaN differs from itself, so a record with NaN in a compared member is unequal even to its own
// copy. Code that detects changes through equality would see a change every time.
TEST(FigureFxTest, NaNIsNeverEqual) {
    FigureFx a;
    a.blurAngle = notANumber;
    const FigureFx b = a;
    EXPECT_FALSE(a == b);
}

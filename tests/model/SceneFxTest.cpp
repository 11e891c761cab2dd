/*
 * Pins down the defaults of SceneFx, the lookup from type names to kinds and default tweens, and
 * the rule for equality, where the kind decides which members count. The equality cases share one
 * pattern: copy an effect, change something in the copy, and check whether the comparison notices.
 * Points on curves compare with a tolerance, emitter keys exactly.
 */
#include "model/SceneFx.h"

#include <gtest/gtest.h>

#include <functional>

TEST(SceneFxTest, Defaults) {
    const SceneFx fx;
    EXPECT_EQ(fx.kind, SceneFx::Invert);
    EXPECT_TRUE(fx.enabled);
    // Agrees with defaultTweenType for the default kind, Invert.
    EXPECT_EQ(fx.tweenType, 0);
    EXPECT_EQ(fx.clipId, -1);
    EXPECT_TRUE(fx.active);
    EXPECT_EQ(fx.grainStrength, 0.3);
    EXPECT_EQ(fx.crtLineColor, QColor(0, 0, 0, 255));
    EXPECT_EQ(fx.vhsBand, 120.0);
    EXPECT_EQ(fx.colorStrength, 1.0);
    // The spawn point sits at the top centre of the scene and never ends.
    EXPECT_EQ(fx.particlePosX, 0.0);
    EXPECT_EQ(fx.particlePosY, -1.0);
    // -1 is the open end, the value that shifting leaves untouched.
    EXPECT_EQ(fx.particleEndFrame, -1);
    EXPECT_EQ(fx.particleColor, QColor(150, 210, 255, 220));
    // The same colour as particleColor with an alpha of 0, so the default runs to transparent
    // without a change of hue.
    EXPECT_EQ(fx.particleColorEndGradient, GradientData::fromColor(QColor(150, 210, 255, 0)));
    EXPECT_EQ(fx.particleOutlineGradient, GradientData::fromColor(QColor(20, 20, 24)));
    EXPECT_EQ(fx.particleRenderPlacement, 2);
    EXPECT_EQ(fx.particleSwayFrequency, 0.04);
    EXPECT_EQ(fx.lightStartY, -0.9);
    EXPECT_EQ(fx.lightGlowGradient, GradientData::fromColor(QColor(120, 170, 255)));
    EXPECT_EQ(fx.lightFlashFrames, 4);
    EXPECT_TRUE(fx.emitterMotion.empty());
}

TEST(SceneFxTest, TypeNamesAndDefaultTweens) {
    struct Name {
        const char* text;
        int kind;
        int tween;
    };
    // Several spellings can lead to one kind, and an unknown name falls back to 0, which is
    // Invert. Kinds are written as numbers here, so renumbering the enum would fail this test.
    const Name names[] = {
        {"Invert", 0, 0},       {"Grain", 1, 1},     {"Crt", 4, 1},         {"CRT", 4, 1},
        {"CrtScanlines", 4, 1}, {"Particles", 6, 0}, {"Light", 7, 0},       {"VHS", 8, 1},
        {"Vhs", 8, 1},          {"Color", 9, 1},     {"ColorAdjust", 9, 1}, {"Bogus", 0, 0},
    };
    for (const Name& n : names) {
        const int kind = SceneFx::kindFromTypeName(n.text);
        EXPECT_EQ(kind, n.kind) << n.text;
        EXPECT_EQ(SceneFx::defaultTweenType(kind), n.tween) << n.text;
    }
    EXPECT_EQ(SceneFx::typeName(SceneFx::ChromaticAberration), "ChromaticAberration");
}

struct SceneFxCase {
    // Used as the gtest name of the case, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    int kind;
    std::function<void(SceneFx&)> change;
    // True when the change must make the two effects unequal.
    bool noticed;
};

class SceneFxEquality : public ::testing::TestWithParam<SceneFxCase> {};

TEST_P(SceneFxEquality, ComparesOnlyTheKindsMembers) {
    const SceneFxCase& c = GetParam();
    SceneFx a;
    a.kind = c.kind;
    // Copied after the kind is set, so both sides have the same kind and differ only by the
    // change.
    SceneFx b = a;
    c.change(b);
    EXPECT_EQ(a == b, !c.noticed);
}

// A change is noticed only if the member belongs to the effect's kind: Crt ignores a VHS value.
// Particles and Light are the exception, as each also compares the other's members. A new case
// needs a value that differs from the default, or there is no change to notice.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SceneFxEquality,
    ::testing::Values(
        SceneFxCase{"InvertIgnoresParticles", SceneFx::Invert,
                    [](SceneFx& f) { f.particleEmitRate = 99; }, false},
        SceneFxCase{"GrainTween", SceneFx::Grain, [](SceneFx& f) { f.tweenType = 1; }, true},
        SceneFxCase{"GrainStrength", SceneFx::Grain, [](SceneFx& f) { f.grainStrength = 1; }, true},
        SceneFxCase{"NoiseSpeed", SceneFx::Noise, [](SceneFx& f) { f.noiseEvolutionSpeed = 1; },
                    true},
        SceneFxCase{"PixelHardAlpha", SceneFx::Pixelate,
                    [](SceneFx& f) { f.pixelateHardAlpha = true; }, true},
        SceneFxCase{"CrtPhase", SceneFx::Crt, [](SceneFx& f) { f.crtPhase = 0.5; }, true},
        SceneFxCase{"CrtIgnoresVhs", SceneFx::Crt, [](SceneFx& f) { f.vhsBand = 1; }, false},
        SceneFxCase{"Chroma", SceneFx::ChromaticAberration, [](SceneFx& f) { f.chromaAmount = 1; },
                    true},
        SceneFxCase{"VhsStrength", SceneFx::Vhs, [](SceneFx& f) { f.vhsStrength = 0; }, true},
        SceneFxCase{"ColorSplit", SceneFx::ColorAdjust, [](SceneFx& f) { f.colorSplit = 1; }, true},
        SceneFxCase{"ParticleNoticesLight", SceneFx::Particles,
                    [](SceneFx& f) { f.lightSparkCount = 1; }, true},
        SceneFxCase{"LightNoticesParticle", SceneFx::Light, [](SceneFx& f) { f.particleDrag = 1; },
                    true},
        SceneFxCase{"ParticleIgnoresGrain", SceneFx::Particles,
                    [](SceneFx& f) { f.grainStrength = 1; }, false},
        SceneFxCase{"SpriteRef", SceneFx::Particles,
                    [](SceneFx& f) { f.particleSpriteRef = "builtin:star"; }, true},
        SceneFxCase{"OutlineLink", SceneFx::Particles,
                    [](SceneFx& f) { f.particleOutlineLink.link("s"); }, true},
        SceneFxCase{"CoreGradient", SceneFx::Light,
                    [](SceneFx& f) { f.lightCoreGradient = GradientData::fromColor(Qt::red); },
                    true},
        SceneFxCase{"EmitterArea", SceneFx::Light, [](SceneFx& f) { f.emitterArea.push_back({}); },
                    true},
        SceneFxCase{"CurvePointAdded", SceneFx::Particles,
                    [](SceneFx& f) {
                        // The tolerance applies to the values of points; a curve with a different
                        // set of points counts as changed however close the value is to 1.0.
                        f.particleSizeCurve = {{0.5, 1.0 + 1e-15}};
                    },
                    true},
        SceneFxCase{"ClipFieldsIgnored", SceneFx::Noise,
                    [](SceneFx& f) {
                        // The clip id and the active state take no part in equality, so effects
                        // that differ only in these compare equal.
                        f.clipId = 4;
                        f.active = false;
                    },
                    false}),
    [](const ::testing::TestParamInfo<SceneFxCase>& info) { return info.param.name; });

TEST(SceneFxTest, CurvesCompareFuzzilyAndEmitterKeysExactly) {
    SceneFx a;
    a.kind = SceneFx::Particles;
    a.particleSizeCurve = {{0.0, 1.0}, {0.5, 0.25}};
    SceneFx b = a;
    // A difference of 1e-15 falls within the fuzzy comparison of QPointF; the 1e-3 tried next does
    // not.
    b.particleSizeCurve[1].setY(0.25 + 1e-15);
    EXPECT_EQ(a, b);
    b.particleSizeCurve[1].setY(0.25 + 1e-3);
    EXPECT_FALSE(a == b);

    // Resets the curve first, so the emitter keys are the only difference left.
    b = a;
    a.emitterMotion = {{2, 0.1, 0.2, 0.3, 0.4}};
    // The same tiny offset that a curve point tolerates makes an emitter key unequal.
    b.emitterMotion = {{2, 0.1, 0.2, 0.3, 0.4 + 1e-15}};
    EXPECT_FALSE(a == b);
}

TEST(SceneFxTest, KindOutsideTheTableIsNeverEqual) {
    SceneFx a;
    // With no table entry for the kind there are no members to compare, and the answer is unequal
    // even for an object and itself. Code that compares effects cannot assume a == a for such a
    // kind.
    a.kind = 12;
    EXPECT_FALSE(a == a);
}

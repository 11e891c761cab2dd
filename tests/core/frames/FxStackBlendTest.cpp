/*
 * Pins down how two effect stacks are mixed at a position between 0 and 1: which effects are
 * paired, what happens to those without a partner, and how individual fields mix, switch or stay.
 * Stack tests go through blendFxStacks and field tests through blendFx, with mixFxParameters
 * covering the keyed-figure mode.
 */
#include "core/frames/FxStackBlend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

FigureFx effect(int kind) {
    FigureFx fx;
    fx.kind = kind;
    return fx;
}

} // namespace

TEST(FxStackBlend, PairsByKindAndOccurrenceInTheFirstStacksOrder) {
    FigureFx blurA = effect(FigureFx::Blur);
    blurA.blurRadius = 0.0;
    FigureFx glowA = effect(FigureFx::Glow);
    glowA.glowStrength = 0.0;
    FigureFx blurB = blurA;
    blurB.blurRadius = 10.0;
    FigureFx glowB = glowA;
    glowB.glowStrength = 2.0;
    // The second stack is in the opposite order, so pairing by position would mix a blur with a
    // glow. Pairing by kind gives radius (0 + 10) / 2 = 5 and strength (0 + 2) / 2 = 1, in the
    // first stack's order.
    const auto mixed = blendFxStacks({blurA, glowA}, {glowB, blurB}, 0.5);
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_EQ(mixed[0].kind, FigureFx::Blur);
    EXPECT_DOUBLE_EQ(mixed[0].blurRadius, 5.0);
    EXPECT_DOUBLE_EQ(mixed[1].glowStrength, 1.0);

    // Two glows meet one: the first occurrence pairs up and the second is left over.
    const auto extra = blendFxStacks({glowA, glowA}, {glowB}, 0.5);
    ASSERT_EQ(extra.size(), 2u);
    EXPECT_DOUBLE_EQ(extra[0].glowStrength, 1.0);
    EXPECT_EQ(extra[1], glowA) << "no partner: copied";
}

TEST(FxStackBlend, UnpairedAndEmptyStacks) {
    const FigureFx blur = effect(FigureFx::Blur);
    const FigureFx glow = effect(FigureFx::Glow);
    // With no kind in common the first stack holds right up to the end and the second takes over
    // at exactly 1.0.
    EXPECT_EQ(blendFxStacks({blur}, {glow}, 0.9), std::vector<FigureFx>{blur});
    EXPECT_EQ(blendFxStacks({blur}, {glow}, 1.0), std::vector<FigureFx>{glow});
    // An empty side contributes nothing to mix, so the other stack shows in full at any position
    // tried here.
    EXPECT_EQ(blendFxStacks({}, {glow}, 0.01), std::vector<FigureFx>{glow});
    EXPECT_EQ(blendFxStacks({blur}, {}, 0.99), std::vector<FigureFx>{blur});
}

TEST(FxStackBlend, FieldRules) {
    FigureFx blurA = effect(FigureFx::Blur);
    FigureFx blurB = blurA;
    blurA.blurAngle = 350.0;
    blurB.blurAngle = 10.0;
    // The shorter way from 350 to 10 is +20, and half of it gives 360. Blur keeps that sum, while
    // the wave angle below is folded back into 0 to 360 and becomes 0.
    EXPECT_DOUBLE_EQ(blendFx(blurA, blurB, 0.5).blurAngle, 360.0) << "not wrapped";
    FigureFx waveA = effect(FigureFx::Wave);
    FigureFx waveB = waveA;
    waveA.waveAngle = 350.0;
    waveB.waveAngle = 10.0;
    EXPECT_DOUBLE_EQ(blendFx(waveA, waveB, 0.5).waveAngle, 0.0) << "wrapped";

    blurA.enabled = false;
    blurB.enabled = true;
    // The switch comes just after the middle: at 0.5 the first effect's flag still holds.
    EXPECT_FALSE(blendFx(blurA, blurB, 0.5).enabled);
    EXPECT_TRUE(blendFx(blurA, blurB, 0.51).enabled);

    FigureFx turbA = effect(FigureFx::TurbulentDisplace);
    FigureFx turbB = turbA;
    turbA.turbSeed = 3;
    turbB.turbSeed = 7;
    // A seed in between would give an unrelated pattern, so the first effect's seed is kept and
    // not mixed.
    EXPECT_EQ(blendFx(turbA, turbB, 0.99).turbSeed, 3);

    FigureFx outlineA = effect(FigureFx::Outline);
    FigureFx outlineB = outlineA;
    outlineB.outlinePosition = 2;
    // Unlike the enabled flag, the position has already switched at exactly 0.5.
    EXPECT_EQ(blendFx(outlineA, outlineB, 0.49).outlinePosition, 0);
    EXPECT_EQ(blendFx(outlineA, outlineB, 0.5).outlinePosition, 2);
}

// A turn of infinite or astronomically large degrees once kept the blend
// subtracting 360 for ever; it ends now, finite where both angles are.
TEST(FxStackBlend, NonFiniteAndHugeAnglesEndTheBlend) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        // Huge but finite pairs come first, then pairs with an infinite or undefined end; the two
        // groups have different expectations below.
        double from, to;
    } cases[] = {{0.0, 1e300}, {-1e300, 10.0}, {1e300, -1e300}, {0.0, inf},
                 {-inf, 10.0}, {nan, 10.0},    {0.0, nan}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        const bool finite = std::isfinite(c.from) && std::isfinite(c.to);
        FigureFx blurA = effect(FigureFx::Blur);
        blurA.blurRadius = 0.0;
        blurA.blurAngle = c.from;
        FigureFx blurB = blurA;
        blurB.blurRadius = 10.0;
        blurB.blurAngle = c.to;
        const FigureFx blur = blendFx(blurA, blurB, 0.5);
        EXPECT_EQ(std::isfinite(blur.blurAngle), finite);
        EXPECT_DOUBLE_EQ(blur.blurRadius, 5.0) << "the other fields still mix";
        if (finite) {
            // The shorter way round is at most 180 degrees, so the middle is at most 90 from the
            // start, even at 1e300.
            EXPECT_LE(std::abs(blur.blurAngle - c.from), 90.0) << "half the shorter way";
        }

        FigureFx waveA = effect(FigureFx::Wave);
        waveA.waveAngle = c.from;
        FigureFx waveB = waveA;
        waveB.waveAngle = c.to;
        const double wave = blendFx(waveA, waveB, 0.5).waveAngle;
        EXPECT_EQ(std::isfinite(wave), finite);
        if (finite) {
            EXPECT_GE(wave, 0.0);
            // The upper bound is exclusive: a full turn has to come out as 0.
            EXPECT_LT(wave, 360.0);
        }

        // A keyed figure's effect folds the turn once, and this result once more.
        FigureFx motionA = effect(FigureFx::DirectionalBlur);
        motionA.motionBlurAngle = c.from;
        FigureFx motionB = motionA;
        motionB.motionBlurAngle = c.to;
        // mixFxParameters writes into its first argument, so that begins as a copy of the starting
        // effect.
        FigureFx keyed = motionA;
        mixFxParameters(keyed, motionA, motionB, 0.5, FxMix::KeyedFigure);
        EXPECT_EQ(std::isfinite(keyed.motionBlurAngle), finite);
    }
}

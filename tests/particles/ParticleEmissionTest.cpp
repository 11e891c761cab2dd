/*
 * Evaluates particle effects at single frames and checks how many particles appear, where they are
 * and how they look. Each call to at() starts from an empty vector, so nothing can pass from one
 * frame to the next except through the settings. Most expected numbers are worked out from those
 * settings, with minimum and maximum set equal or variance set to zero to take chance out. The
 * last test resolves colours through a palette installed for all calls, and removes it again at
 * its end.
 */
#include "color/LinkedColorScene.h"
#include "model/ColorPalette.h"
#include "model/SceneFx.h"
#include "particles/ParticleBatch.h"
#include "particles/ParticleMotion.h"
#include "particles/SceneFxEvaluate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

SceneFx particles() {
    SceneFx fx;
    fx.kind = SceneFx::Particles;
    return fx;
}

std::vector<ParticleBatch> at(const SceneFx& fx, int frame) {
    std::vector<ParticleBatch> batches;
    evaluate(fx, frame, kWidth, kHeight, 24, batches);
    return batches;
}

// Sums over all batches, so splash droplets count as well as the particles themselves.
std::size_t countAt(const SceneFx& fx, int frame) {
    std::size_t count = 0;
    for (const ParticleBatch& batch : at(fx, frame))
        count += batch.instances.size();
    return count;
}

// Requires the same sprites in the same order and bit-identical instances; a rounding difference
// between two runs would already fail.
bool sameInstances(const std::vector<ParticleBatch>& a, const std::vector<ParticleBatch>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].spriteRef != b[i].spriteRef || a[i].instances.size() != b[i].instances.size())
            return false;
        if (std::memcmp(a[i].instances.data(), b[i].instances.data(),
                        a[i].instances.size() * sizeof(ParticleInstance)) != 0)
            return false;
    }
    return true;
}

} // namespace

// Nothing is carried between frames: visiting them forwards, backwards or
// at random gives the same particles for each.
TEST(ParticleEmission, FramesInAnyOrderGiveIdenticalBatches) {
    SceneFx fx = particles();
    // Switches on the settings that would tempt an implementation to carry state along, such as
    // drag, turbulence and the ground, together with those that draw random values per particle.
    fx.particleTurbulence = 3;
    fx.particleSwayAmount = 5;
    fx.particleDrag = 0.1;
    fx.particleColorVariance = 0.4;
    fx.particleDepthVariance = 0.6;
    fx.particleGroundEnabled = true;
    fx.particleGroundY = 0.2;
    fx.particleSplashCount = 4;
    fx.particleGravityY = 1.5;
    std::vector<std::vector<ParticleBatch>> forwards;
    for (int frame = 0; frame < 40; ++frame)
        forwards.push_back(at(fx, frame));
    for (int frame : {39, 3, 17, 0, 25, 39, 8})
        EXPECT_TRUE(sameInstances(at(fx, frame), forwards[frame])) << frame;
    // Guards against passing for the wrong reason: if all frames were alike, the comparisons above
    // would prove nothing.
    EXPECT_FALSE(sameInstances(forwards[20], forwards[21]));
    // Another emitter id reshuffles every draw.
    SceneFx other = fx;
    other.particleEmitterId = 1;
    EXPECT_FALSE(sameInstances(at(other, 30), forwards[30]));
}

TEST(ParticleEmission, VisibleWindowAndParticleCounts) {
    SceneFx rate = particles();
    EXPECT_EQ(countAt(rate, 0), 1u) << "12 counted at frame 0, only the first born";
    rate.particleStartFrame = 5;
    EXPECT_EQ(countAt(rate, 4), 0u);

    SceneFx prewarm = particles();
    prewarm.particleStartFrame = 10;
    prewarm.particlePreWarmFrames = 30;
    // A life of 100 frames outlasts the 30 frames of pre-warming, so no particle has died by frame
    // 10 and the count depends on births alone.
    prewarm.particleLifeMin = prewarm.particleLifeMax = 100;
    EXPECT_EQ(countAt(prewarm, 9), 0u);
    // 372 counted since frame -20; the newest 300 kept, of which 289 are born.
    EXPECT_EQ(countAt(prewarm, 10), 289u);

    SceneFx perpetual = particles();
    perpetual.particleStartFrame = 5;
    perpetual.particleIsPerpetual = true;
    perpetual.particlePerpetualDurationFrames = 20;
    // The window runs from frame 5 for 20 frames, so 24 is the last frame inside it and 25 the
    // first outside.
    EXPECT_GT(countAt(perpetual, 24), 0u);
    EXPECT_EQ(countAt(perpetual, 25), 0u);
    perpetual.particlePerpetualDurationFrames = 0;
    EXPECT_GT(countAt(perpetual, 400), 0u) << "a duration of 0 limits nothing";

    SceneFx one = particles();
    // With room for one particle the newest is kept. At a rate of 1 it is born exactly on frame 7;
    // at 12 it is born 11/12 of a frame later and is not visible yet.
    one.particleMaxCount = 1;
    one.particleEmitRate = 1;
    const auto single = at(one, 7);
    ASSERT_EQ(single.size(), 1u);
    ASSERT_EQ(single[0].instances.size(), 1u);
    EXPECT_FLOAT_EQ(single[0].instances[0].lifeFraction, 0.0f) << "born at this frame";
    one.particleEmitRate = 12;
    EXPECT_EQ(countAt(one, 7), 0u) << "the newest is born after the frame";
}

TEST(ParticleEmission, SplashesAreCappedAt12Droplets) {
    SceneFx rain = particles();
    // No steady emission and a burst of one leave a single particle, whose fall can be followed by
    // hand.
    rain.particleEmitRate = 0;
    rain.particleBurstCount = 1;
    rain.particlePosY = 0;
    rain.particleSpreadDeg = 0;
    rain.particleSpeedMin = rain.particleSpeedMax = 20;
    rain.particleGravityY = 0;
    rain.particleLifeMin = rain.particleLifeMax = 100;
    rain.particleGroundEnabled = true;
    rain.particleGroundY = 0.1; // 54 below the emitter: hit at frame 2.7
    rain.particleSplashCount = 40;
    // Frame 3 is the first whole frame after the hit at 2.7, so the splash has just begun.
    const auto batches = at(rain, 3);
    ASSERT_EQ(batches.size(), 1u) << "the hit particle is not drawn, only its splash";
    EXPECT_EQ(batches[0].spriteRef, QStringLiteral("builtin:softcircle"));
    EXPECT_LE(batches[0].instances.size(), 12u);
    // The lower bound shows that 40 was reduced to the cap and not rejected.
    EXPECT_GT(batches[0].instances.size(), 6u);
    // The hit at 2.7 plus ten frames ends the splash at 12.7, before frame 14.
    EXPECT_EQ(countAt(rain, 14), 0u) << "splashes last ten frames";
    rain.particleSplashCount = 0;
    // Without droplets the particle still ends at the ground, so nothing at all is left to draw.
    EXPECT_EQ(countAt(rain, 3), 0u);
}

// One particle whose every random draw is neutralised: its place, size,
// colour and turn follow by hand from the settings.
TEST(ParticleEmission, GoldenBatch) {
    SceneFx fx = particles();
    fx.particleEmitRate = 0;
    fx.particleBurstCount = 1;
    fx.particlePosX = 0.5;
    fx.particlePosY = 0;
    fx.particleSpreadDeg = 0;
    // 90 degrees points down the screen, since y grows downwards: the particle moves in y and
    // keeps its x.
    fx.particleDirectionDeg = 90;
    fx.particleSpeedMin = fx.particleSpeedMax = 2;
    fx.particleGravityY = 0;
    // Equal limits fix the life at ten frames, so frame 5 is exactly halfway and every fade below
    // stands at its midpoint.
    fx.particleLifeMin = fx.particleLifeMax = 10;
    fx.particleSizeStart = fx.particleSizeEnd = 6;
    fx.particleSizeVariance = 0;
    fx.particleOpacityStart = 1;
    fx.particleOpacityEnd = 0;
    fx.particleStretchEnd = 3;
    fx.particleTintMode = 1;
    fx.particleBlendMode = 7;
    fx.setParticleColors(QColor(255, 0, 0, 255), QColor(0, 0, 255, 255));
    const auto batches = at(fx, 5);
    ASSERT_EQ(batches.size(), 1u);
    const ParticleBatch& batch = batches[0];
    EXPECT_EQ(batch.spriteRef, QStringLiteral("builtin:circle"));
    EXPECT_EQ(batch.tintMode, 1);
    EXPECT_EQ(batch.blendMode, 2) << "clamped";
    EXPECT_EQ(batch.outlineColor, QColor(20, 20, 24));
    ASSERT_EQ(batch.instances.size(), 1u);
    const ParticleInstance& p = batch.instances[0];
    // 0.5 of the half width of 960.
    EXPECT_NEAR(p.x, 480.0, 1e-3);
    EXPECT_NEAR(p.y, 10.0, 1e-3) << "2 a frame downwards for 5 frames";
    // Half of the size 6; the stretch of 2 at mid-life then doubles the length to 6 and leaves the
    // width alone.
    EXPECT_FLOAT_EQ(p.halfWidth, 3.0f);
    EXPECT_FLOAT_EQ(p.halfLength, 6.0f) << "stretch halfway from 1 to 3";
    EXPECT_FLOAT_EQ(p.rotation, 0.0f);
    EXPECT_FLOAT_EQ(p.lifeFraction, 0.5f);
    // Halfway from pure red to pure blue, while the opacity has gone halfway from 1 to 0.
    EXPECT_NEAR(p.red, 0.5, 1e-3);
    EXPECT_NEAR(p.blue, 0.5, 1e-3);
    EXPECT_NEAR(p.alpha, 0.5, 1e-3);
    // Has to hold a fixed value, because instances are compared as raw bytes and a stray one here
    // would make equal particles differ.
    EXPECT_FLOAT_EQ(p.reserved, 0.0f);
}

// Values read from a file are held to the card's ranges, and a setting that
// is no number gives no particles rather than NaN positions.
TEST(ParticleEmission, HostileSettingsStayBounded) {
    SceneFx flood = particles();
    // Huge but finite settings are clamped, and the particles still appear.
    flood.particleEmitRate = 1e12;
    flood.particleMaxCount = std::numeric_limits<int>::max();
    flood.particleBurstCount = std::numeric_limits<int>::max();
    flood.particlePreWarmFrames = std::numeric_limits<int>::max();
    flood.particleLifeMin = flood.particleLifeMax = 1e9;
    const std::size_t flooded = countAt(flood, 3);
    EXPECT_LE(flooded, 20000u);
    // The lower bound shows that the cap was actually reached, so the flood was limited and not
    // thrown away.
    EXPECT_GT(flooded, 19000u);
    // Goes through the settings by pointer to member, changing one at a time in a fresh effect, so
    // each must be enough by itself to stop the particles. Infinity is treated like NaN and not
    // clamped to the largest value.
    for (double SceneFx::*field : {&SceneFx::particleSpeedMax, &SceneFx::particleEmitRate,
                                   &SceneFx::particleSizeStart, &SceneFx::particleDrag}) {
        SceneFx broken = particles();
        broken.*field = std::numeric_limits<double>::quiet_NaN();
        EXPECT_EQ(countAt(broken, 10), 0u);
        broken.*field = std::numeric_limits<double>::infinity();
        EXPECT_EQ(countAt(broken, 10), 0u);
    }
}

TEST(ParticleEmission, CurvesAndFrameModes) {
    const ParticleCurve holdThenChange{{0.2, 0.5}, {1, 1}};
    // Before the first point at 0.2 the curve holds that point's value of 0.5.
    EXPECT_DOUBLE_EQ(sampleParticleCurve(holdThenChange, 0.1), 0.5);
    EXPECT_DOUBLE_EQ(sampleParticleCurve(holdThenChange, 1.0), 1.0);
    EXPECT_DOUBLE_EQ(sampleParticleCurve({{0.3, 0.9}}, 0.7), 0.7) << "one point: identity";
    // An empty curve returns its input, limited to the range 0 to 1, so 1.4 becomes 1.
    EXPECT_DOUBLE_EQ(sampleParticleCurve({}, 1.4), 1.0);
    // Points are joined by a smooth step: 3 · 0.25² - 2 · 0.25³ = 0.15625. Two explicit corner
    // points therefore differ from the empty curve, which would give 0.25.
    EXPECT_DOUBLE_EQ(sampleParticleCurve({{0, 0}, {1, 1}}, 0.25), 0.15625);

    SceneFx flakes = particles();
    flakes.particleSpriteRef = QStringLiteral("builtin:snowflake");
    for (int mode : {0, 1, 2, 3}) {
        flakes.particleFrameMode = mode;
        // Beyond the last frame of the sprite, which is 3. Mode 3 shows the chosen frame
        // throughout, so it must be held to 3; the other modes just have to stay in range.
        flakes.particleFrame = 9;
        const auto batches = at(flakes, 30);
        ASSERT_FALSE(batches.empty());
        for (const ParticleInstance& p : batches.front().instances) {
            EXPECT_GE(p.frame, 0.0f);
            EXPECT_LE(p.frame, 3.0f);
            if (mode == 3) {
                EXPECT_EQ(p.frame, 3.0f);
            }
        }
    }
    // Streak sprites follow the velocity whether or not alignment is on.
    SceneFx streaks = particles();
    streaks.particleSpriteRef = QStringLiteral("builtin:rainstreak");
    // Without spread or gravity the velocity keeps its initial direction, straight down, so the
    // rotation is a quarter turn.
    streaks.particleSpreadDeg = 0;
    streaks.particleGravityY = 0;
    const auto streakBatches = at(streaks, 10);
    ASSERT_FALSE(streakBatches.empty());
    for (const ParticleInstance& p : streakBatches.front().instances)
        EXPECT_NEAR(p.rotation, M_PI / 2, 1e-5);
}

// A colour slot linked to a project swatch draws in the swatch's colour; an
// empty paint falls back to the slot's default.
TEST(ParticleEmission, LinkedSwatchesColourTheParticles) {
    ColorPalette palette;
    palette.swatches.append({QStringLiteral("sky"), QStringLiteral("Sky"),
                             GradientData::fromColor(QColor(10, 20, 30)), ColorSwatch::Linked});
    // Stays in force for the calls that follow, which resolve their links without being given a
    // palette.
    setDefaultLinkPalette(&palette);
    SceneFx fx = particles();
    fx.particleColorLink.link(QStringLiteral("sky"));
    // No stops at all is the empty paint: the outline slot must then return its default and not an
    // invalid colour.
    fx.particleOutlineGradient.stops.clear();
    EXPECT_EQ(LinkedColorScene::resolvedSceneFxSlotPaint(fx, LinkedColorScene::ParticleColorSlot)
                  .firstColor(),
              QColor(10, 20, 30));
    EXPECT_EQ(LinkedColorScene::resolvedSceneFxSlotPaint(fx, LinkedColorScene::ParticleOutlineSlot)
                  .firstColor(),
              QColor(20, 20, 24));
    EXPECT_EQ(LinkedColorScene::resolvedSceneFxSlotPaint(fx, LinkedColorScene::LightGlowSlot)
                  .firstColor(),
              QColor(120, 170, 255));
    fx.particleEmitRate = 0;
    fx.particleBurstCount = 1;
    // The stored colour differs clearly from the swatch, so a red of 10/255 in the batch can have
    // come from the link alone. Both ends are linked, which keeps the fade over life from mixing
    // in the stored colour.
    fx.setParticleColors(QColor(200, 0, 0), QColor(200, 0, 0));
    fx.particleColorLink.link(QStringLiteral("sky"));
    fx.particleColorEndLink.link(QStringLiteral("sky"));
    const auto batches = at(fx, 0);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_NEAR(batches[0].instances[0].red, 10 / 255.0, 1e-3);
    EXPECT_NEAR(batches[0].instances[0].blue, 30 / 255.0, 1e-3);
    // Cleared before the local palette goes out of scope, so that later tests do not resolve links
    // through it.
    setDefaultLinkPalette(nullptr);
}

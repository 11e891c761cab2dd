// The built-in particle and light presets and how a chosen preset lands on
// an effect that already exists.
#include "particles/ParticlePreset.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("QObject", text);
}

// Base of each preset: what a preset doesn't set stays at the SceneFx defaults.
SceneFx freshEffect(int kind) {
    SceneFx fx;
    fx.kind = kind;
    fx.tweenType = 0;
    return fx;
}

void lightColours(SceneFx& fx, const QColor& core, const QColor& glow) {
    fx.lightCoreGradient = GradientData::fromColor(core);
    fx.lightGlowGradient = GradientData::fromColor(glow);
}

} // namespace

// Returns points whose y is the progress from a setting's start value to its end value, not the
// value itself. The indices match the combo order in ParticleCurveEdit, so the two lists must
// change together.
ParticleCurve particleCurveShape(int index) {
    switch (index) {
    // 70% of the change is done at 35% of the life.
    case 1:
        return {{0, 0}, {0.35, 0.7}, {1, 1}};
    // The mirror case: just 30% is done at 65% of the life.
    case 2:
        return {{0, 0}, {0.65, 0.3}, {1, 1}};
    // Starts and finishes at the end value and rests on the start value from 15% to 75%, so it
    // fades in and out when the end value is 0.
    case 3:
        return {{0, 1}, {0.15, 0}, {0.75, 0}, {1, 1}};
    // Holds the start value for 60% of the life.
    case 4:
        return {{0, 0}, {0.6, 0}, {1, 1}};
    // Reaches the end value twice, at 25% and 75%, and is back at the start value in between and
    // at death.
    case 5:
        return {{0, 0}, {0.25, 1}, {0.5, 0}, {0.75, 1}, {1, 0}};
    // Index 0 and unknown ones give the empty curve, which samples as a straight line.
    default:
        return {};
    }
}

// The number becomes the id, such as builtin:3. Both lists count from 1, so an id is unique within
// one kind only.
ParticlePreset makeBuiltinParticlePreset(int number, const QString& name, const QString& category,
                                         const SceneFx& fx) {
    return {QStringLiteral("builtin:%1").arg(number), name, category, true, fx};
}

QList<ParticlePreset> buildBuiltinLightPresets() {
    QList<ParticlePreset> presets;
    // Numbers follow list order: a preset inserted in the middle shifts the ids of those after it,
    // while one appended at the end leaves them alone.
    const auto add = [&presets](const char* name, const char* category, const SceneFx& fx) {
        presets.append(
            makeBuiltinParticlePreset(int(presets.size()) + 1, tr(name), tr(category), fx));
    };
    SceneFx fx = freshEffect(SceneFx::Light);
    fx.lightMode = 0;
    fx.lightStartX = -0.1, fx.lightStartY = -1.05, fx.lightEndX = 0.08, fx.lightEndY = 0.75;
    // Taken as buildBolt's detail, 7 gives 2^7 + 1 = 129 points.
    fx.lightDetail = 7, fx.lightJaggedness = 0.32, fx.lightBranches = 4;
    fx.lightBranchLength = 0.4, fx.lightRegenFrames = 2, fx.lightStrikeFrames = 8;
    fx.lightStrikeInterval = 40, fx.lightFlicker = 0.5, fx.lightCoreWidth = 3;
    fx.lightGlowWidth = 26, fx.lightSparksEnabled = true, fx.lightSparkCount = 18;
    fx.lightSparkSpeed = 6, fx.lightSparkLife = 14, fx.lightFlashEnabled = true;
    fx.lightFlashStrength = 0.4, fx.lightFlashFrames = 4;
    lightColours(fx, QColor(255, 255, 255, 255), QColor(150, 180, 255, 255));
    add("Lightning Strike", "Lightning", fx);

    // Starting afresh drops what the previous preset set; otherwise Storm Flicker would inherit
    // the sparks switched on for Lightning Strike.
    fx = freshEffect(SceneFx::Light);
    fx.lightMode = 0;
    fx.lightStartX = -0.6, fx.lightStartY = -1.05, fx.lightEndX = -0.35, fx.lightEndY = -0.1;
    fx.lightDetail = 6, fx.lightJaggedness = 0.38, fx.lightBranches = 6;
    fx.lightBranchLength = 0.45, fx.lightRegenFrames = 1, fx.lightStrikeFrames = 4;
    fx.lightStrikeInterval = 70, fx.lightFlicker = 0.8, fx.lightCoreWidth = 2;
    fx.lightGlowWidth = 34, fx.lightIntensity = 0.8, fx.lightFlashEnabled = true;
    fx.lightFlashStrength = 0.6, fx.lightFlashFrames = 3;
    lightColours(fx, QColor(235, 235, 255, 255), QColor(170, 170, 255, 255));
    add("Storm Flicker", "Lightning", fx);

    // This arc sets both ends on one level; the next preset shares the mode but switches on the
    // circle and sets a radius in place of an end point.
    fx = freshEffect(SceneFx::Light);
    fx.lightMode = 1;
    fx.lightStartX = -0.4, fx.lightStartY = 0, fx.lightEndX = 0.4, fx.lightEndY = 0;
    fx.lightDetail = 6, fx.lightJaggedness = 0.22, fx.lightBranches = 1;
    fx.lightBranchLength = 0.2, fx.lightRegenFrames = 1, fx.lightFlicker = 0.35;
    fx.lightCoreWidth = 2.5, fx.lightGlowWidth = 18, fx.lightSparksEnabled = true;
    fx.lightSparkCount = 12, fx.lightSparkSpeed = 3, fx.lightSparkLife = 8, fx.lightSparkSize = 2;
    lightColours(fx, QColor(240, 250, 255, 255), QColor(120, 200, 255, 255));
    add("Electric Arc", "Electric", fx);

    fx = freshEffect(SceneFx::Light);
    fx.lightMode = 1;
    fx.lightStartX = 0, fx.lightStartY = 0;
    fx.lightDetail = 6, fx.lightJaggedness = 0.5, fx.lightRegenFrames = 1;
    fx.lightFlicker = 0.5, fx.lightArcCircle = true, fx.lightArcRadius = 0.22;
    fx.lightCoreWidth = 2, fx.lightGlowWidth = 20, fx.lightSparksEnabled = true;
    fx.lightSparkCount = 24, fx.lightSparkSpeed = 4, fx.lightSparkLife = 10, fx.lightSparkSize = 2;
    lightColours(fx, QColor(250, 240, 255, 255), QColor(190, 130, 255, 255));
    add("Tesla Crackle", "Electric", fx);

    // No flicker, sparks or end point are set here, so those keep their defaults.
    fx = freshEffect(SceneFx::Light);
    fx.lightMode = 2;
    fx.lightStartX = 0, fx.lightStartY = 0;
    fx.lightPulseRadius = 0.45, fx.lightRingWidth = 12, fx.lightPulsePeriod = 36;
    fx.lightCoreWidth = 2.5;
    lightColours(fx, QColor(235, 250, 255, 255), QColor(90, 200, 255, 255));
    add("Pulse Ring", "Pulses & Glows", fx);

    fx = freshEffect(SceneFx::Light);
    fx.lightMode = 3;
    fx.lightStartX = 0, fx.lightStartY = 0;
    // The orb fields are set by this preset alone; the stroke widths are left at their defaults.
    fx.lightFlicker = 0.1, fx.lightPulsePeriod = 40, fx.lightOrbRadius = 50;
    fx.lightOrbPulse = 0.5;
    lightColours(fx, QColor(255, 245, 220, 255), QColor(255, 190, 90, 255));
    add("Glow Pulse", "Pulses & Glows", fx);

    // Same mode as Pulse Ring, but the radius shrinks from 0.45 to 0.12 and 48 sparks are added.
    fx = freshEffect(SceneFx::Light);
    fx.lightMode = 2;
    fx.lightStartX = 0, fx.lightStartY = 0;
    fx.lightPulseRadius = 0.12, fx.lightRingWidth = 6, fx.lightPulsePeriod = 30;
    fx.lightCoreWidth = 2, fx.lightSparksEnabled = true, fx.lightSparkCount = 48;
    fx.lightSparkSpeed = 9, fx.lightSparkLife = 16, fx.lightSparkSize = 3;
    lightColours(fx, QColor(255, 250, 220, 255), QColor(255, 170, 60, 255));
    add("Spark Burst", "Pulses & Glows", fx);
    return presets;
}

namespace {

// The settings every particle preset sets, in the catalogue's row order.
struct Motion {
    // Filled by position from braced lists of fourteen numbers. A swapped pair of doubles still
    // compiles, and a list cut short leaves the rest at zero, so the order here must match the
    // rows below.
    double rate;
    int maxCount;
    double posX, posY, areaW, areaH, speedMin, speedMax, direction, spread, lifeMin, lifeMax;
    double gravityX, gravityY;
};
// Spreads a row over a fresh effect. Assigning the result to fx also clears all that the previous
// preset had set.
SceneFx particleEffect(const Motion& m) {
    SceneFx fx = freshEffect(SceneFx::Particles);
    fx.particleEmitRate = m.rate;
    fx.particleMaxCount = m.maxCount;
    fx.particlePosX = m.posX;
    fx.particlePosY = m.posY;
    fx.particleAreaWidth = m.areaW;
    fx.particleAreaHeight = m.areaH;
    fx.particleSpeedMin = m.speedMin;
    fx.particleSpeedMax = m.speedMax;
    fx.particleDirectionDeg = m.direction;
    fx.particleSpreadDeg = m.spread;
    fx.particleLifeMin = m.lifeMin;
    fx.particleLifeMax = m.lifeMax;
    fx.particleGravityX = m.gravityX;
    fx.particleGravityY = m.gravityY;
    return fx;
}
// Sizes, variances and opacities.
void look(SceneFx& fx, double sizeStart, double sizeEnd, double sizeVariance, double colorVariance,
          double opacityStart, double opacityEnd) {
    // The opacity pair is the range an opacity curve moves through, so a fade shape depends on
    // which of the two is zero.
    fx.particleSizeStart = sizeStart;
    fx.particleSizeEnd = sizeEnd;
    fx.particleSizeVariance = sizeVariance;
    fx.particleColorVariance = colorVariance;
    fx.particleOpacityStart = opacityStart;
    fx.particleOpacityEnd = opacityEnd;
}
// The presets pass ranges symmetric about zero, such as -2.5 to 2.5, so particles turn either way.
void spin(SceneFx& fx, double variance, double spinMin, double spinMax) {
    fx.particleRotationVariance = variance;
    fx.particleSpinMin = spinMin;
    fx.particleSpinMax = spinMax;
}
void sway(SceneFx& fx, double amount, double frequency) {
    fx.particleSwayAmount = amount;
    fx.particleSwayFrequency = frequency;
}
void ground(SceneFx& fx, double y, int splashes, double splashSize) {
    fx.particleGroundEnabled = true;
    fx.particleGroundY = y;
    fx.particleSplashCount = splashes;
    fx.particleSplashSize = splashSize;
}

} // namespace

QList<ParticlePreset> buildBuiltinParticlePresets() {
    QList<ParticlePreset> presets;
    const auto add = [&presets](const char* name, const char* category, const SceneFx& fx) {
        presets.append(
            makeBuiltinParticlePreset(int(presets.size()) + 1, tr(name), tr(category), fx));
    };
    const char* weather = "Weather";
    // Reads as rate 1.3, at most 700 particles, position (0, -0.3), area 1.4 by 1.4, speed 1 to 2,
    // direction 90 with spread 12, life 320 to 480 and no gravity.
    SceneFx fx = particleEffect({1.3, 700, 0, -0.3, 1.4, 1.4, 1, 2, 90, 12, 320, 480, 0, 0});
    fx.particleWindX = 0.25, fx.particleTurbulence = 0;
    look(fx, 6, 6, 0.45, 0, 0.95, 0);
    fx.particlePreWarmFrames = 420;
    sway(fx, 14, 0.012);
    fx.particleDepthVariance = 0.85;
    fx.setParticleSprite(QStringLiteral("builtin:snowdot"));
    fx.setParticleColors(QColor(240, 246, 255, 235), QColor(225, 235, 255, 235));
    // Opacity runs 0, 0.95, 0.95, 0 at 0%, 15%, 75% and 100% of the life, from the pair 0.95 and 0
    // above.
    fx.particleOpacityCurve = particleCurveShape(3);
    add("Snow", weather, fx);

    fx = particleEffect({2.2, 1400, 0, -0.3, 1.4, 1.4, 1.8, 3.4, 90, 14, 260, 380, 0, 0});
    fx.particleWindX = 0.9, fx.particleTurbulence = 0;
    look(fx, 11, 11, 0.5, 0, 1, 0);
    // Equal to the longest life in the row above, 380; Fireflies and Dust Motes pair the two
    // numbers likewise.
    fx.particlePreWarmFrames = 380;
    spin(fx, 180, -2.5, 2.5);
    sway(fx, 20, 0.015);
    fx.particleDepthVariance = 0.9;
    fx.setParticleSprite(QStringLiteral("builtin:snowflake"));
    fx.setParticleColors(QColor(245, 249, 255, 245), QColor(230, 238, 255, 245));
    fx.particleOpacityCurve = particleCurveShape(3);
    add("Heavy Snow", weather, fx);

    // What differs between the three rains; the loop below sets all else alike.
    struct RainCase {
        const char* name;
        Motion motion;
        double wind, streak, size, sizeVariance, opacity;
        int prewarm;
        double depth;
        int splashes;
        QColor colour;
    };
    // Each element names RainCase so that the braced list has a type; the list lives until the
    // loop ends.
    for (const RainCase& rain :
         {RainCase{"Rain",
                   {14, 900, 0, -1.15, 1.4, 0.05, 26, 34, 100, 3, 44, 52, 0, 0},
                   0,
                   14,
                   3.5,
                   0.3,
                   0.55,
                   60,
                   0.7,
                   3,
                   QColor(190, 210, 235, 210)},
          RainCase{"Drizzle",
                   {4, 400, 0, -1.15, 1.4, 0.05, 15, 19, 94, 2, 75, 85, 0, 0},
                   0,
                   9,
                   2.4,
                   0.25,
                   0.4,
                   90,
                   0.6,
                   0,
                   QColor(200, 215, 235, 190)},
          RainCase{"Storm Rain",
                   {32, 2000, -0.15, -1.15, 1.7, 0.05, 34, 44, 106, 4, 36, 42, 0, 0},
                   5,
                   16,
                   4,
                   0.35,
                   0.6,
                   60,
                   0.8,
                   4,
                   QColor(185, 200, 225, 220)}}) {
        fx = particleEffect(rain.motion);
        fx.particleWindX = rain.wind;
        fx.particleTurbulence = 0;
        fx.particleStreakLength = rain.streak;
        // Start and end are equal for size and opacity, and below for the colour, so a drop keeps
        // its look over its life.
        look(fx, rain.size, rain.size, rain.sizeVariance, 0, rain.opacity, rain.opacity);
        fx.particlePreWarmFrames = rain.prewarm;
        fx.particleDepthVariance = rain.depth;
        // Drizzle has 0 splashes and so gets no ground. For the others one number serves as both
        // count and size: 3 for Rain, 4 for Storm Rain.
        if (rain.splashes > 0)
            ground(fx, 0.85, rain.splashes, rain.splashes);
        fx.setParticleSprite(QStringLiteral("builtin:rainstreak"));
        fx.setParticleColors(rain.colour, rain.colour);
        add(rain.name, weather, fx);
    }

    const char* fire = "Fire & Smoke";
    fx = particleEffect({22, 400, 0, 0.8, 0.1, 0, 1, 3, -90, 35, 18, 36, 0, -0.06});
    fx.particleTurbulence = 6, fx.particleTurbulenceScale = 0.3;
    look(fx, 34, 6, 0.35, 0.05, 0.9, 0);
    // Equals ParticleBatch::Additive, where overlapping particles add up to brighter light.
    fx.particleBlendMode = 1;
    fx.setParticleSprite(QStringLiteral("builtin:glow"));
    fx.setParticleColors(QColor(255, 160, 50, 235), QColor(190, 40, 0, 0));
    // Shrinking starts slowly: at 65% of the life the size is 34 - 28 * 0.3 = 25.6, and most of
    // the drop to 6 comes after.
    fx.particleSizeCurve = particleCurveShape(2);
    fx.particleOpacityCurve = particleCurveShape(3);
    add("Fire", fire, fx);

    fx = particleEffect({3, 200, 0, 0.85, 0.3, 0, 1, 2.5, -90, 40, 50, 90, 0, -0.02});
    fx.particleTurbulence = 3, fx.particleTurbulenceScale = 0.15;
    look(fx, 7, 2, 0.5, 0, 1, 0);
    fx.particleBlendMode = 1;
    sway(fx, 10, 0.03);
    fx.setParticleSprite(QStringLiteral("builtin:glow"));
    fx.setParticleColors(QColor(255, 190, 80, 255), QColor(255, 70, 10, 0));
    fx.particleOpacityCurve = particleCurveShape(4);
    add("Embers", fire, fx);

    fx = particleEffect({4, 200, 0, 0.6, 0.06, 0, 0.6, 1.6, -90, 30, 80, 130, 0, -0.01});
    fx.particleWindX = 0.3, fx.particleTurbulence = 4, fx.particleTurbulenceScale = 0.12;
    look(fx, 34, 120, 0.35, 0, 0.5, 0);
    spin(fx, 180, -0.8, 0.8);
    fx.particleDrag = 0.02;
    fx.setParticleSprite(QStringLiteral("builtin:smokepuff"));
    fx.setParticleColors(QColor(120, 120, 125, 170), QColor(185, 185, 190, 0));
    // Grows fast at first: 34 + 86 * 0.7 = 94.2 at 35% of the life, then slowly to 120.
    fx.particleSizeCurve = particleCurveShape(1);
    fx.particleOpacityCurve = particleCurveShape(3);
    add("Smoke", fire, fx);

    fx = particleEffect({3, 120, 0, 0.6, 0.05, 0, 0.6, 1.6, -90, 50, 60, 90, 0, -0.01});
    fx.particleTurbulence = 2, fx.particleTurbulenceScale = 0.1;
    look(fx, 26, 80, 0.3, 0, 1, 0);
    // Set directly, not through spin, so the spin range keeps its defaults.
    fx.particleRotationVariance = 180;
    fx.particleDrag = 0.03;
    // Merging, outline and shade mirror the fields of ParticleBatch. Both colours are opaque here,
    // unlike Smoke's, so the fade comes from the opacity pair alone.
    fx.particleMergeEnabled = true, fx.particleMergeThreshold = 0.45;
    fx.particleMergeSoftness = 0.04, fx.particleOutlineWidth = 3, fx.particleShadeAmount = 0.35;
    fx.particleShadeOffsetX = 4, fx.particleShadeOffsetY = 6;
    fx.setParticleSprite(QStringLiteral("builtin:cartoonpuff"));
    fx.setParticleColors(QColor(245, 245, 248, 255), QColor(215, 215, 225, 255));
    fx.particleSizeCurve = particleCurveShape(1);
    fx.particleOpacityCurve = particleCurveShape(4);
    add("Cartoon Smoke", fire, fx);

    // Rate 0 with a burst of 90: the particles come from the burst, not from steady emission.
    // Spread 360 sends them all round.
    fx = particleEffect({0, 200, 0, -1, 0, 0, 4, 16, 0, 360, 14, 32, 0, 0.05});
    fx.particleBurstCount = 90;
    fx.particleTurbulence = 3;
    look(fx, 36, 0, 0.45, 0.08, 1, 0);
    fx.particleBlendMode = 1;
    fx.particleDrag = 0.08;
    fx.setParticleSprite(QStringLiteral("builtin:glow"));
    fx.setParticleColors(QColor(255, 200, 70, 255), QColor(255, 90, 10, 0));
    fx.particleSizeCurve = particleCurveShape(2);
    add("Explosion", fire, fx);

    const char* sparkle = "Sparkle & Magic";
    fx = particleEffect({15, 300, 0, 0.5, 0, 0, 4, 10, -90, 140, 10, 24, 0, 0.28});
    fx.particleStreakLength = 2.5;
    look(fx, 3, 1, 0.4, 0, 1, 0);
    fx.particleBlendMode = 1;
    fx.particleStretchByVelocity = 0.8;
    fx.particleDrag = 0.02;
    fx.setParticleSprite(QStringLiteral("builtin:line"));
    fx.setParticleColors(QColor(255, 235, 120, 255), QColor(255, 90, 0, 0));
    add("Sparks", sparkle, fx);

    fx = particleEffect({10, 300, 0, -1, 0.2, 0.2, 0.8, 3, -90, 180, 24, 56, 0, -0.02});
    fx.particleTurbulence = 6;
    look(fx, 14, 0, 0.5, 0.2, 1, 0);
    fx.particleBlendMode = 1;
    spin(fx, 180, -6, 6);
    fx.particleDrag = 0.03;
    fx.setParticleSprite(QStringLiteral("builtin:star"));
    fx.setParticleColors(QColor(210, 160, 255, 255), QColor(110, 210, 255, 0));
    fx.particleOpacityCurve = particleCurveShape(3);
    add("Magic", sparkle, fx);

    fx = particleEffect({0.4, 60, 0, 0.2, 1, 0.6, 0.1, 0.5, -90, 360, 100, 160, 0, 0});
    fx.particleTurbulence = 2, fx.particleTurbulenceScale = 0.05;
    // The opacity pair is reversed, 0 to 1, so the pulse shape below gives two flashes: 0, 1, 0,
    // 1, 0 at successive quarters of the life.
    look(fx, 14, 14, 0.35, 0, 0, 1);
    fx.particlePreWarmFrames = 160;
    fx.particleBlendMode = 1;
    sway(fx, 18, 0.01);
    fx.particleDepthVariance = 0.5;
    fx.setParticleSprite(QStringLiteral("builtin:glow"));
    fx.setParticleColors(QColor(220, 255, 120, 255), QColor(170, 255, 90, 255));
    fx.particleOpacityCurve = particleCurveShape(5);
    add("Fireflies", sparkle, fx);

    fx = particleEffect({0.6, 200, 0, -1, 1.3, 1.3, 0.05, 0.3, 0, 360, 180, 300, 0, 0});
    fx.particleWindX = 0.08, fx.particleTurbulence = 1, fx.particleTurbulenceScale = 0.04;
    look(fx, 4, 4, 0.6, 0, 0.8, 0);
    fx.particlePreWarmFrames = 300;
    sway(fx, 6, 0.008);
    fx.particleDepthVariance = 0.8;
    fx.setParticleSprite(QStringLiteral("builtin:softcircle"));
    fx.setParticleColors(QColor(255, 240, 210, 150), QColor(255, 240, 210, 150));
    fx.particleOpacityCurve = particleCurveShape(3);
    add("Dust Motes", sparkle, fx);

    const char* fun = "Fun";
    fx = particleEffect({8, 500, 0, -1.1, 1.1, 0, 1.5, 4, 90, 40, 120, 180, 0, 0.05});
    // Opacity stays at 1, so pieces vanish at the end of their life without a fade.
    look(fx, 9, 9, 0.4, 0.5, 1, 1);
    spin(fx, 180, -10, 10);
    fx.particleDrag = 0.04;
    sway(fx, 12, 0.025);
    // With the pulse shape below, the stretch goes 1, 0.15, 1, 0.15, 1 over the life, like a piece
    // of paper turning its edge twice.
    fx.particleStretchStart = 1, fx.particleStretchEnd = 0.15;
    fx.setParticleSprite(QStringLiteral("builtin:square"));
    fx.setParticleColors(QColor(255, 80, 180, 255), QColor(80, 200, 255, 255));
    fx.particleStretchCurve = particleCurveShape(5);
    add("Confetti", fun, fx);

    fx = particleEffect({3, 120, 0, 0.95, 0.5, 0, 0.6, 1.6, -90, 20, 70, 120, 0, -0.03});
    look(fx, 8, 18, 0.5, 0, 0.8, 0);
    fx.particleDrag = 0.02;
    sway(fx, 8, 0.02);
    fx.setParticleSprite(QStringLiteral("builtin:circle"));
    fx.setParticleColors(QColor(120, 205, 255, 90), QColor(190, 235, 255, 0));
    fx.particleOpacityCurve = particleCurveShape(4);
    add("Bubbles", fun, fx);
    return presets;
}

// Both lists are built on the first call, whatever the kind, and then kept, so names stay in the
// language active at that moment. The references remain valid until program exit; a kind with no
// presets gets the shared empty list.
const QList<ParticlePreset>& builtInParticlePresets(int kind) {
    static const QList<ParticlePreset> particlePresets = buildBuiltinParticlePresets();
    static const QList<ParticlePreset> lightPresets = buildBuiltinLightPresets();
    static const QList<ParticlePreset> none;
    return kind == SceneFx::Particles ? particlePresets
           : kind == SceneFx::Light   ? lightPresets
                                      : none;
}

// Starts from the preset, then puts back what belongs to the existing effect: its identity, frame
// range, layer, perpetual setting and emitter tracks. Look and motion settings come from the
// preset, position included. A new SceneFx field of the first sort has to be copied here too, or
// choosing a preset resets it.
SceneFx applyParticlePreset(const SceneFx& preset, const SceneFx& current) {
    SceneFx result = preset;
    result.kind = current.kind;
    result.enabled = current.enabled;
    result.tweenType = current.tweenType;
    result.particleEmitterId = current.particleEmitterId;
    result.particleStartFrame = current.particleStartFrame;
    result.particleEndFrame = current.particleEndFrame;
    result.particleRenderPlacement = current.particleRenderPlacement;
    result.particleRenderLayer = current.particleRenderLayer;
    result.particleIsPerpetual = current.particleIsPerpetual;
    result.particlePerpetualDurationFrames = current.particlePerpetualDurationFrames;
    result.emitterMotion = current.emitterMotion;
    result.emitterSize = current.emitterSize;
    result.emitterArea = current.emitterArea;
    return result;
}

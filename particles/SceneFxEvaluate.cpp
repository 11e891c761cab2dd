// Particle emission in closed form: every particle of a frame follows from
// the settings, its index and the frame, with hashes as the only randomness,
// so scrubbing, playback and export show the same particles.
#include "particles/SceneFxEvaluate.h"

#include "color/LinkedColorScene.h"
#include "model/EmitterKeys.h"
#include "model/ParticleHash.h"
#include "model/SceneFx.h"
#include "particles/LightEvaluate.h"
#include "particles/ParticleBatch.h"
#include "particles/ParticleLimits.h"
#include "particles/ParticleMotion.h"
#include "particles/ParticleSprites.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

constexpr double kDegToRad = 0.017453292519968373;
// The particle card's ranges: a file may hold anything, evaluation never more.
constexpr int kMaxPreWarmFrames = 10000;
constexpr int kMaxSplashes = 12;
// A hit particle shows its splash for this many frames.
constexpr double kSplashFrames = 10.0;

// Gate in front of all the arithmetic below. std::clamp lets a NaN through, because comparisons
// with it are false, and casting a NaN to an integer, as the particle count does, is undefined. A
// new floating-point setting or emitter key list belongs here too.
bool finiteSettings(const SceneFx& fx) {
    for (double value : {fx.particleEmitRate,
                         fx.particlePosX,
                         fx.particlePosY,
                         fx.particleAreaWidth,
                         fx.particleAreaHeight,
                         fx.particleSpeedMin,
                         fx.particleSpeedMax,
                         fx.particleDirectionDeg,
                         fx.particleSpreadDeg,
                         fx.particleLifeMin,
                         fx.particleLifeMax,
                         fx.particleGravityX,
                         fx.particleGravityY,
                         fx.particleWindX,
                         fx.particleWindY,
                         fx.particleTurbulence,
                         fx.particleTurbulenceScale,
                         fx.particleStreakLength,
                         fx.particleSizeStart,
                         fx.particleSizeEnd,
                         fx.particleSizeVariance,
                         fx.particleColorVariance,
                         fx.particleOpacityStart,
                         fx.particleOpacityEnd,
                         fx.particleFlipbookFps,
                         fx.particleRotationDeg,
                         fx.particleRotationVariance,
                         fx.particleSpinMin,
                         fx.particleSpinMax,
                         fx.particleStretchByVelocity,
                         fx.particleDrag,
                         fx.particleSwayAmount,
                         fx.particleSwayFrequency,
                         fx.particleDepthVariance,
                         fx.particleGroundY,
                         fx.particleSplashSize,
                         fx.particleStretchStart,
                         fx.particleStretchEnd,
                         fx.particleMergeThreshold,
                         fx.particleMergeSoftness,
                         fx.particleOutlineWidth,
                         fx.particleShadeAmount,
                         fx.particleShadeOffsetX,
                         fx.particleShadeOffsetY})
        if (!std::isfinite(value))
            return false;
    // Tests the named members of each key; an empty key list passes.
    const auto finiteKeys = [](const auto& keys, auto... members) {
        return std::all_of(keys.begin(), keys.end(),
                           [&](const auto& key) { return (std::isfinite(key.*members) && ...); });
    };
    return finiteKeys(fx.emitterMotion, &EmitterMotionKey::x, &EmitterMotionKey::y) &&
           finiteKeys(fx.emitterSize, &EmitterSizeKey::a, &EmitterSizeKey::b) &&
           finiteKeys(fx.emitterArea, &EmitterAreaKey::width, &EmitterAreaKey::height);
}

// `k` is expected in [0, 1], which keeps the channels valid for setRgbF; the caller clamps it.
// Equal ends return early and so avoid rounding.
QColor mixColour(const QColor& start, const QColor& end, double k) {
    if (start == end)
        return start;
    QColor mixed;
    mixed.setRgbF(float(start.redF() + (end.redF() - start.redF()) * k),
                  float(start.greenF() + (end.greenF() - start.greenF()) * k),
                  float(start.blueF() + (end.blueF() - start.blueF()) * k),
                  float(start.alphaF() + (end.alphaF() - start.alphaF()) * k));
    return mixed;
}

ParticleInstance instanceOf(double x, double y, double halfLength, double halfWidth,
                            double rotation, double frame, double life, const QColor& colour,
                            double opacity) {
    ParticleInstance p;
    p.x = float(x);
    p.y = float(y);
    p.halfLength = float(halfLength);
    p.halfWidth = float(halfWidth);
    p.rotation = float(rotation);
    p.frame = float(frame);
    p.lifeFraction = float(life);
    p.red = float(colour.redF());
    p.green = float(colour.greenF());
    p.blue = float(colour.blueF());
    p.alpha = float(colour.alphaF() * clamp01(opacity));
    return p;
}

} // namespace

void evaluate(const SceneFx& fx, int frame, int sceneWidth, int sceneHeight, int framesPerSecond,
              std::vector<ParticleBatch>& batches) {
    if (!fx.enabled)
        return;
    if (fx.kind == SceneFx::Particles)
        evaluateParticles(fx, frame, sceneWidth, sceneHeight, framesPerSecond, batches);
    else if (fx.kind == SceneFx::Light)
        evaluateLight(fx, frame, sceneWidth, sceneHeight, batches);
}

// Counts the births up to this frame, then walks the newest indices and rebuilds each particle
// from its birth time, age and numbered random draws. Nothing is carried over from the previous
// frame, so frames can be asked for in any order.
void evaluateParticles(const SceneFx& fx, int frame, int sceneWidth, int sceneHeight,
                       int framesPerSecond, std::vector<ParticleBatch>& batches) {
    const int S = fx.particleStartFrame;
    const int F = frame;
    if (F < S || !finiteSettings(fx))
        return;
    // The last frame drawn is start + duration - 1: start 10 and duration 50 cover frames 10 to
    // 59. The 64-bit sum keeps a late start from overflowing.
    if (fx.particleIsPerpetual && fx.particlePerpetualDurationFrames > 0 &&
        qint64(F) >= qint64(S) + fx.particlePerpetualDurationFrames)
        return;
    const double W = sceneWidth;
    const double H = sceneHeight;
    // Emission stops at the end frame, but ages are still measured to F, so particles already born
    // live out their lives. An end before the start means emission has no end.
    const int E = fx.particleEndFrame >= S ? std::min(F, fx.particleEndFrame) : F;
    const double rate = std::clamp(fx.particleEmitRate, 0.0, kMaxParticleEmitRate);
    const qint64 burst = std::max(fx.particleBurstCount, 0);
    // Pre-warming moves the first birth before the start frame, so the effect opens with particles
    // already in flight.
    const double startEmission =
        double(S) - std::clamp(fx.particlePreWarmFrames, 0, kMaxPreWarmFrames);
    // Burst plus the births of all emission frames, the current one included. Burst 3, rate 0.5,
    // start 0 and frame 9 give 3 + floor(10 × 0.5) = 8.
    const qint64 N = burst + qint64(std::floor((E - startEmission + 1.0) * rate));
    if (N < 1)
        return;
    const qint64 maxCount = std::clamp(fx.particleMaxCount, 1, kMaxParticlesPerEmitter);

    const QString ref = effectiveParticleSpriteRef(fx);
    const int m = std::max(resolveParticleSprite(ref).frameCount, 1);
    // Streaks get their length from the streak setting and are turned along their velocity even
    // when alignment is off.
    const bool isStreak =
        ref == QLatin1String("builtin:line") || ref == QLatin1String("builtin:rainstreak");
    const bool roundCaps = ref == QLatin1String("builtin:line");
    const bool align = isStreak || fx.particleAlignToVelocity;
    const int frameMode = std::clamp(fx.particleFrameMode, 0, 3);

    ParticleBatch main;
    main.spriteRef = ref;
    main.tintMode = std::clamp(fx.particleTintMode, 0, 2);
    main.blendMode = std::clamp(fx.particleBlendMode, 0, 2);
    main.mergeEnabled = fx.particleMergeEnabled;
    main.mergeThreshold = float(std::clamp(fx.particleMergeThreshold, 0.02, 0.98));
    main.mergeSoftness = float(std::clamp(fx.particleMergeSoftness, 0.0, 0.5));
    main.outlineWidth = float(std::max(fx.particleOutlineWidth, 0.0));
    main.outlineColor =
        LinkedColorScene::resolvedSceneFxSlotPaint(fx, LinkedColorScene::ParticleOutlineSlot)
            .firstColor();
    main.shadeAmount = float(std::clamp(fx.particleShadeAmount, 0.0, 1.0));
    main.shadeOffsetX = fx.particleShadeOffsetX;
    main.shadeOffsetY = fx.particleShadeOffsetY;
    main.instances.reserve(std::size_t(std::min(N, maxCount)));
    // Splashes need a batch of their own because a batch carries one sprite reference.
    ParticleBatch splash;
    splash.spriteRef = QStringLiteral("builtin:softcircle");
    splash.blendMode = main.blendMode;

    const QColor cStart =
        LinkedColorScene::resolvedSceneFxSlotPaint(fx, LinkedColorScene::ParticleColorSlot)
            .firstColor();
    const QColor cEnd =
        LinkedColorScene::resolvedSceneFxSlotPaint(fx, LinkedColorScene::ParticleEndColorSlot)
            .firstColor();
    // Minimum and maximum may arrive swapped. Life is at least one frame, which keeps the
    // divisions by L valid: 40 and 20 give a low of 20 and a span of 20, while 0 and 0 give 1 and
    // 0.
    const double speedLo = std::min(fx.particleSpeedMin, fx.particleSpeedMax);
    const double speedHi = std::max(fx.particleSpeedMin, fx.particleSpeedMax);
    const double lifeLo = std::max(std::min(fx.particleLifeMin, fx.particleLifeMax), 1.0);
    const double lifeSpan =
        std::max(std::max(fx.particleLifeMin, fx.particleLifeMax), lifeLo) - lifeLo;
    const double depth = clamp01(fx.particleDepthVariance);
    const double drag = std::clamp(fx.particleDrag, 0.0, 0.95);
    // Turns a loss per unit of time into a decay rate, since exp(-k) = 1 - drag: 0.5 gives about
    // 0.693. The cap at 0.95 keeps the logarithm finite.
    const double k = drag > 0.0 ? -std::log(1.0 - drag) : 0.0;
    const bool ground = fx.particleGroundEnabled;
    // The setting is a fraction of half the scene height from the centre, with y growing
    // downwards: 0.8 in a 1080 high scene is 432.
    const double groundY = ground ? fx.particleGroundY * H * 0.5 : 0.0;
    const int splashes = ground ? std::clamp(fx.particleSplashCount, 0, kMaxSplashes) : 0;
    const double fps = std::max(framesPerSecond, 1);

    // Over the limit the oldest indices go first, burst included: 1000 births with a limit of 200
    // leave 800 to 999. Indices are not renumbered, because the seed depends on them.
    for (qint64 i = std::max<qint64>(0, N - maxCount); i < N; ++i) {
        double b = startEmission;
        // Burst particles are all born at the start of emission; the others follow 1 / rate frames
        // apart. With burst 3 and rate 0.5, index 3 is born at the start and index 5 four frames
        // later.
        if (i >= burst) {
            if (rate <= 0.0)
                continue;
            b = startEmission + double(i - burst) / rate;
        }
        const double a = F - b;
        // Rates above 1 count births that fall between this frame and the next: at rate 2 without
        // a burst, frame 9 counts index 19, born at 9.5.
        if (a < 0.0)
            continue;
        // The seed leaves out the current frame, so a particle keeps its draws for life. Unsigned
        // arithmetic lets the products wrap.
        const std::uint32_t u =
            mixHash32(std::uint32_t(S) * 97u + std::uint32_t(fx.particleEmitterId) * 1000003u +
                      std::uint32_t(i) * 9176u);
        // Each draw number belongs to one property. Sharing a number would tie two properties
        // together, and renumbering would change how existing effects look.
        const auto rnd = [u](std::uint32_t draw) { return mixHashUnit(u + draw); };
        const double L = lifeLo + rnd(1) * lifeSpan;
        // With splashes on, a particle is kept 10 frames past its life, since one that lands at
        // the end of it still has a splash to show.
        if (a > L + (splashes > 0 ? kSplashFrames : 0.0))
            continue;

        // Pre-warmed particles are born before the start frame but read the emitter keys at the
        // start frame.
        const double tKey = std::max<double>(S, b);
        const double dr = depth > 0.0 ? rnd(11) : 0.0;
        // Distant particles are smaller, slower and fainter. Depth 0.5 with a draw of 0.8 gives
        // scale 0.72 and fade 0.78. The scale also goes into wind, gravity and sway.
        const double scale = 1.0 - 0.7 * depth * dr;
        const double fade = 1.0 - 0.55 * depth * dr;
        const EmitterLocation centre = emitterLocationAt(fx, tKey);
        const QPointF area = emitterAreaAt(fx, tKey);
        ParticleMotion motion;
        motion.x0 = (rnd(2) - 0.5) * absScaled(area.x(), W) + halfScaled(centre.x, W);
        motion.y0 = (rnd(3) - 0.5) * absScaled(area.y(), H) + halfScaled(centre.y, H);
        // The spread is the full angle: 60 turns a particle by at most 30 degrees to either side.
        const double theta =
            (fx.particleDirectionDeg + (rnd(5) - 0.5) * fx.particleSpreadDeg) * kDegToRad;
        const double speed0 = (speedLo + rnd(4) * (speedHi - speedLo)) * scale;
        motion.vx0 = std::cos(theta) * speed0 + scale * fx.particleWindX;
        motion.vy0 = std::sin(theta) * speed0 + scale * fx.particleWindY;
        motion.ax = fx.particleGravityX * scale;
        motion.ay = fx.particleGravityY * scale;
        motion.drag = k;
        motion.seed = u;
        motion.turbulence = fx.particleTurbulence;
        motion.turbulenceRate = fx.particleTurbulenceScale;
        // Sway runs at right angles to the emitter's direction, without the particle's own spread,
        // so the whole effect shares one axis: direction 90 gives (-1, 0). Frequency varies from
        // 0.75 to 1.25 times the setting, and a random phase keeps particles out of step.
        if (fx.particleSwayAmount > 0.0) {
            motion.swayX = -std::sin(fx.particleDirectionDeg * kDegToRad);
            motion.swayY = std::cos(fx.particleDirectionDeg * kDegToRad);
            motion.swayAmplitude = fx.particleSwayAmount * scale;
            motion.swayFrequency = (0.75 + 0.5 * rnd(17)) * std::max(fx.particleSwayFrequency, 0.0);
            motion.swayPhase = rnd(14) * 2.0 * M_PI;
        }

        bool hit = false;
        double hitTime = 0.0;
        // Only particles born above the ground can land; one born on or below it is drawn as if
        // there were no ground.
        if (ground && motion.y0 < groundY) {
            const double h = std::min(L, a);
            if (motion.positionAt(h).y() >= groundY) {
                hit = true;
                double lo = 0.0;
                double hi = h;
                // Bisection for the landing time: `lo` stays above the ground and `hi` on or below
                // it. After 22 halvings a span of 100 frames is down to about 0.00002, and taking
                // `hi` keeps the result on the ground side.
                for (int step = 0; step < 22; ++step) {
                    const double mid = (lo + hi) / 2.0;
                    (motion.positionAt(mid).y() >= groundY ? hi : lo) = mid;
                }
                hitTime = hi;
            }
        }

        // A landed particle stops ageing in colour, so its splash keeps the colour it had on
        // impact.
        const double tc = clamp01((hit ? hitTime : a) / L);
        QColor colour =
            mixColour(cStart, cEnd, clamp01(sampleParticleCurve(fx.particleColorCurve, tc)));
        if (fx.particleColorVariance > 0.0) {
            int hue = 0, saturation = 0, value = 0, alpha = 0;
            colour.getHsv(&hue, &saturation, &value, &alpha);
            // A variance of 0.5 shifts the hue by up to 90 degrees either way. The double modulo
            // brings negative sums back into range: hue 10 with shift -30 becomes 340. Greys
            // report hue -1, but with no saturation they stay grey.
            const int shift =
                int(std::lround((2.0 * rnd(7) - 1.0) * fx.particleColorVariance * 180.0));
            hue = ((hue + shift) % 360 + 360) % 360;
            colour.setHsv(hue, saturation, value, alpha);
        }

        // From the landing on, the particle itself is no longer drawn; its splash shows for 10
        // frames, or nothing when splashes are off.
        if (hit) {
            const double d = a - hitTime;
            if (splashes <= 0 || d < 0.0 || d > kSplashFrames)
                continue;
            const double hx = motion.positionAt(hitTime).x();
            const double M = std::max(fx.particleSplashSize, 0.5) * scale;
            const double q = d / kSplashFrames;
            const double opacity = clamp01(fx.particleOpacityStart) * fade * (1.0 - q);
            // Droplet speed grows with the square root of the splash size, so a splash four times
            // as large flies twice as fast. `drop` is the fall added with time: 15 units at d =
            // 10.
            const double v = std::sqrt(M);
            const double drop = 0.15 * d * d;
            for (int j = 0; j < splashes; ++j) {
                // Seven draw numbers are set aside per droplet and three used, so droplets share
                // none: droplet 2 takes 114 to 116.
                const std::uint32_t base = std::uint32_t(7 * j);
                // A fan of 130 degrees around straight up, from -155 to -25 degrees.
                const double angle = ((rnd(100 + base) - 0.5) * 130.0 - 90.0) * kDegToRad;
                const double sp = v * (0.8 + 1.6 * rnd(101 + base));
                const double y = std::sin(angle) * sp * d + groundY + drop;
                // Droplets that have fallen back below the ground line are left out, with half a
                // unit of tolerance.
                if (y > groundY + 0.5)
                    continue;
                const double x = std::cos(angle) * sp * d + hx;
                const double half = (0.6 + 0.6 * rnd(102 + base)) * M * 0.5;
                splash.instances.push_back(
                    instanceOf(x, y, half, half, 0.0, 0.0, q, colour, opacity));
            }
            continue;
        }
        // Particles kept past their life for a possible splash, but which never landed, end here.
        if (a > L)
            continue;

        // The life fraction from here on; the `M` of the splash branch is a size.
        const double M = clamp01(a / L);
        const QPointF position = motion.positionAt(a);
        const QPointF velocity = motion.velocityAt(a);
        const double speed = std::hypot(velocity.x(), velocity.y());
        const double factor = 1.0 + (2.0 * rnd(6) - 1.0) * fx.particleSizeVariance;
        // Start and end size are read at the birth time, so a size key affects the particles born
        // after it and not those in flight.
        const auto [s0, s1] =
            emitterPairKeysAt(fx.emitterSize, tKey, {fx.particleSizeStart, fx.particleSizeEnd});
        // The floor catches a variance above 1, whose factor can turn negative. Depth is applied
        // after it, so distant particles may be smaller than 0.05.
        const double size =
            std::max((s0 + (s1 - s0) * sampleParticleCurve(fx.particleSizeCurve, M)) * factor,
                     0.05) *
            scale;
        const double op =
            clamp01(fx.particleOpacityStart + (fx.particleOpacityEnd - fx.particleOpacityStart) *
                                                  sampleParticleCurve(fx.particleOpacityCurve, M)) *
            fade;
        const double base = fx.particleRotationDeg * kDegToRad;
        double rotation = base;
        if (align) {
            // An almost motionless particle has no meaningful heading, so it keeps the base
            // rotation.
            if (speed > 1e-6)
                rotation = std::atan2(velocity.y(), velocity.x()) + base;
        } else {
            // Spin is in degrees per frame of age: a drawn spin of 3 has turned the particle by 60
            // degrees at age 20.
            rotation = (2.0 * rnd(12) - 1.0) * fx.particleRotationVariance * kDegToRad + base +
                       (fx.particleSpinMin + (fx.particleSpinMax - fx.particleSpinMin) * rnd(13)) *
                           a * kDegToRad;
        }
        const double stretch =
            fx.particleStretchStart + (fx.particleStretchEnd - fx.particleStretchStart) *
                                          sampleParticleCurve(fx.particleStretchCurve, M);
        double halfWidth = 0.0;
        double halfLength = 0.0;
        if (isStreak) {
            // Size 10, streak length 4 and stretch 1 give a half width of 1.75 and a half length
            // of 20, or 21.75 with round caps, which add half a width at each end.
            halfWidth = std::max(size * 0.35 * 0.5, 0.5);
            halfLength =
                std::max(std::max(fx.particleStreakLength, 0.1) * size, 1.0) * 0.5 * stretch;
            if (roundCaps)
                halfLength += halfWidth;
        } else {
            halfWidth = std::max(size * 0.5, 0.05);
            halfLength = halfWidth * stretch;
        }
        halfLength += std::max(fx.particleStretchByVelocity, 0.0) * speed * 0.5;
        double spriteFrame = 0.0;
        if (m > 1) {
            switch (frameMode) {
            // A random frame, kept for life.
            case 0:
                spriteFrame = std::min(std::floor(rnd(15) * m), double(m - 1));
                break;
            // One pass through the sheet over the life. At M = 1 the product equals the frame
            // count, so the minimum holds the last frame.
            case 1:
                spriteFrame = std::min(std::floor(M * m), double(m - 1));
                break;
            // Loops at the flipbook rate from a random first frame. At 12 fps in a 24 fps scene,
            // age 5 gives step 2; offset 3 on a 4-frame sheet then shows frame 1.
            case 2:
                spriteFrame =
                    std::fmod(std::floor(std::max(fx.particleFlipbookFps, 0.0) * a / fps) +
                                  std::floor(rnd(16) * m),
                              double(m));
                break;
            default:
                spriteFrame = std::clamp(fx.particleFrame, 0, m - 1);
                break;
            }
        }
        main.instances.push_back(instanceOf(position.x(), position.y(), halfLength, halfWidth,
                                            rotation, spriteFrame, M, colour, op));
    }
    // Empty batches are not handed on; the particles come before their splashes.
    if (!main.instances.empty())
        batches.push_back(std::move(main));
    if (!splash.instances.empty())
        batches.push_back(std::move(splash));
}

// Light effects in closed form: strikes, arcs, pulse rings and orbs drawn as
// stretched sprites, every jag and spark derived from the frame and the
// emitter id.
#include "particles/LightEvaluate.h"

#include "color/LinkedColorScene.h"
#include "model/EmitterKeys.h"
#include "model/ParticleHash.h"
#include "model/SceneFx.h"
#include "particles/ParticleBatch.h"
#include "particles/ParticleMotion.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kMaxSparks = 200;
constexpr int kMaxBranches = 12;
// Sparks live at most this many frames: the card's range, and a bound on the
// spawn events re-derived per frame.
constexpr double kMaxSparkLife = 600.0;
// Marks a burst without a direction. Real directions here are angles from 0 to about 2π, far above
// the -100 that the spark pass tests against.
constexpr double kRandomDirection = -200.0;

double unit(std::uint32_t x) {
    return mixHashUnit(x);
}

// One burst of sparks: where and at which scene frame it was born, and the seed its sparks derive
// from. Bursts are rebuilt for every evaluated frame, so no spark state is carried between frames.
struct SparkEvent {
    double x = 0.0;
    double y = 0.0;
    double birth = 0.0;
    std::uint32_t seed = 0;
    int count = 0;
    double direction = kRandomDirection; // below -100: each spark picks its own
};

// The five output batches, appended in this order.
struct LightBatches {
    ParticleBatch flash, glow, blobs, core, sparks;
    LightBatches() {
        for (ParticleBatch* b : {&flash, &glow, &blobs, &core, &sparks}) {
            b->blendMode = ParticleBatch::Additive;
            b->tintMode = 0;
        }
        flash.spriteRef = QStringLiteral("builtin:square");
        glow.spriteRef = core.spriteRef = QStringLiteral("builtin:glowline");
        glow.maxBlend = core.maxBlend = true;
        blobs.spriteRef = QStringLiteral("builtin:glow");
        sparks.spriteRef = QStringLiteral("builtin:line");
    }
};

// The emitter's two points at a frame, in scene units.
struct LightPoints {
    QPointF start, end;
};
LightPoints pointsAt(const SceneFx& fx, double frame, double W, double H) {
    const EmitterLocation at = emitterLocationAt(fx, frame);
    return {{halfScaled(at.x, W), halfScaled(at.y, H)},
            {halfScaled(at.x2, W), halfScaled(at.y2, H)}};
}

void emitBoltWithBranches(const SceneFx& fx, const std::vector<QPointF>& bolt,
                          const LightStrokeStyle& style, double alpha, std::uint32_t seed,
                          LightBatches& out) {
    emitLightStroke(bolt, false, style, alpha, out.glow, out.core);
    addBoltBranches(fx, bolt, style, alpha, seed, std::clamp(fx.lightBranches, 0, kMaxBranches),
                    out.glow, out.core);
}

// Shrinks the widths alone; callers dim the alpha separately.
LightStrokeStyle scaled(LightStrokeStyle style, double factor) {
    style.coreWidth *= factor;
    style.glowWidth *= factor;
    return style;
}

} // namespace

// The arithmetic is unsigned, so it wraps instead of overflowing. Callers pass a different last
// argument for each use (0 for the bolt's shape, 77 for its flicker, 41 for its sparks), which
// keeps the draws of one strike from following each other. Changing a multiplier or a tag changes
// the look of existing effects.
std::uint32_t lightSeed(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
    const std::uint32_t ua = std::uint32_t(a), ub = std::uint32_t(b), uc = std::uint32_t(c),
                        ud = std::uint32_t(d);
    return mixHash32(mixHash32(ub * 131u + 17u) ^ ua * 7919u ^ ud * 0x9E3779B1u ^
                     mixHash32(uc * 977u + 3u));
}

// Midpoint displacement: each pass splits every segment and pushes the new point sideways. The two
// ends never move. A detail of 3 gives 8 segments and 9 points, and the cap of 9 gives 513 points.
std::vector<QPointF> buildBolt(QPointF a, QPointF b, int detail, double jaggedness,
                               std::uint32_t seed) {
    std::vector<QPointF> points{a, b};
    const int passes = std::clamp(detail, 1, 9);
    for (int e = 0; e < passes; ++e) {
        // Shifts the seed per pass, so segment i doesn't repeat the offset it drew in the pass
        // before.
        const std::uint32_t base = seed + 7919u * std::uint32_t(e);
        std::vector<QPointF> next;
        next.reserve(points.size() * 2);
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            const QPointF p = points[i];
            const QPointF q = points[i + 1];
            next.push_back(p);
            const QPointF d = q - p;
            const double L = std::hypot(d.x(), d.y());
            QPointF mid = (p + q) / 2.0;
            // The push is perpendicular to the segment and scales with its length, so later passes
            // add finer jags. With a jaggedness of 0.2, a segment of 100 moves its midpoint by up
            // to 20 either way. A segment without length has no normal and keeps its plain
            // midpoint.
            if (L > 1e-9)
                mid += QPointF(-d.y() / L, d.x() / L) *
                       ((unit(base + 31u * std::uint32_t(i)) - 0.5) * 2.0 * jaggedness * L);
            next.push_back(mid);
        }
        next.push_back(points.back());
        points = std::move(next);
    }
    return points;
}

// Returns 8 to 128 points around the centre, without repeating the first one at the end, so the
// stroke has to be emitted as closed.
std::vector<QPointF> buildJaggedRing(QPointF centre, double radius, int detail, double jaggedness,
                                     std::uint32_t seed) {
    const int n = 1 << std::clamp(detail, 3, 7);
    std::vector<double> factor(n);
    for (int i = 0; i < n; ++i)
        factor[i] = 1.0 + (unit(seed + 17u * std::uint32_t(i)) - 0.5) * 2.0 * jaggedness;
    std::vector<QPointF> ring(n);
    for (int i = 0; i < n; ++i) {
        // Each radius is blended with its two neighbours to soften spikes: a factor of 1.2 between
        // two of 1.0 becomes 1.1. The indices wrap, and adding n keeps the one before point 0 from
        // going negative, so the ring has no seam.
        const double s = (2.0 * factor[i] + factor[(i + n - 1) % n] + factor[(i + 1) % n]) * 0.25;
        const double angle = 2.0 * M_PI * i / n;
        ring[i] = centre + QPointF(std::cos(angle), std::sin(angle)) * s * radius;
    }
    return ring;
}

void appendLightInstance(ParticleBatch& batch, QPointF position, double halfLength,
                         double halfWidth, double rotation, const QColor& colour, double alpha,
                         double lifeFraction, float frame) {
    // Drops sprites that would be invisible or have no area. A NaN would slip through these
    // comparisons, so evaluateLight has to reject settings that aren't finite first.
    if (alpha <= 0.002 || halfLength <= 0.0 || halfWidth <= 0.0)
        return;
    batch.instances.push_back(makeParticleInstance(position, halfLength, halfWidth, rotation,
                                                   colour, alpha, lifeFraction, frame));
}

// Draws a polyline as one stretched sprite per segment, centred on its midpoint and turned along
// it, then a square sprite at every point to cover the joints and ends. The last argument selects
// frame 0 for segments and frame 1 for points. Widths are halved because instances take half
// extents.
void emitLightStroke(const std::vector<QPointF>& points, bool closed, const LightStrokeStyle& style,
                     double alpha, ParticleBatch& glow, ParticleBatch& core) {
    const std::size_t n = points.size();
    if (n < 2)
        return;
    const double gw = style.glowWidth * 0.5;
    const double cw = style.coreWidth * 0.5;
    const double glowAlpha = alpha * 0.55;
    // A closed stroke has one segment more, from the last point back to the first through the
    // modulo below.
    const std::size_t segments = closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const QPointF a = points[i];
        const QPointF b = points[(i + 1) % n];
        const double len = QLineF(a, b).length();
        if (len < 1e-6)
            continue;
        const QPointF mid = (a + b) / 2.0;
        const double rotation = std::atan2(b.y() - a.y(), b.x() - a.x());
        appendLightInstance(glow, mid, len / 2, gw, rotation, style.glowColor, glowAlpha, 0, 0);
        appendLightInstance(core, mid, len / 2, cw, rotation, style.coreColor, alpha, 0, 0);
    }
    for (const QPointF& p : points) {
        appendLightInstance(glow, p, gw, gw, 0, style.glowColor, glowAlpha, 0, 1);
        appendLightInstance(core, p, cw, cw, 0, style.coreColor, alpha, 0, 1);
    }
}

void addBoltBranches(const SceneFx& fx, const std::vector<QPointF>& bolt,
                     const LightStrokeStyle& style, double alpha, std::uint32_t seed, int count,
                     ParticleBatch& glow, ParticleBatch& core) {
    // A bolt built with a detail of 1 has just 3 points and so gets no branches.
    if (bolt.size() < 4 || count <= 0)
        return;
    const QPointF chord = bolt.back() - bolt.front();
    const double L = std::hypot(chord.x(), chord.y());
    const double a0 = std::atan2(chord.y(), chord.x());
    const LightStrokeStyle branchStyle = scaled(style, 0.6);
    const double branchAlpha = alpha * 0.6;
    const int n = int(bolt.size());
    for (int b = 0; b < count; ++b) {
        const std::uint32_t o = 101u * std::uint32_t(b);
        // Branches start between 15% and 75% of the way along the bolt. With 9 points, that is
        // index 1 to 6.
        const int index = std::min(int((0.15 + 0.6 * unit(seed + o + 5000u)) * n), n - 1);
        const QPointF start = bolt[index];
        const double side = unit(seed + o + 5001u) < 0.5 ? -1.0 : 1.0;
        // Measured from the straight line between the bolt's ends, not from the local jag: 0.35 to
        // 0.9 radians, about 20 to 52 degrees, to either side.
        const double angle = a0 + side * (0.35 + 0.55 * unit(seed + o + 5002u));
        // 40% to 100% of the bolt's span times the length setting. A span of 200 and a setting of
        // 0.5 give 40 to 100 units.
        const double length =
            (0.4 + 0.6 * unit(seed + o + 5003u)) * L * std::max(fx.lightBranchLength, 0.02);
        const QPointF end = start + QPointF(std::cos(angle), std::sin(angle)) * length;
        // Two passes fewer than the main bolt, but at least two, since a branch is shorter and
        // needs less detail.
        const std::vector<QPointF> branch = buildBolt(start, end, std::max(fx.lightDetail - 2, 2),
                                                      fx.lightJaggedness, seed + o + 5009u);
        emitLightStroke(branch, false, branchStyle, branchAlpha, glow, core);
    }
}

// Works out everything from the frame number, so frames can be evaluated in any order. The mode
// fills the stroke and blob batches and lists the spark bursts that may still be alive; one shared
// pass then turns those bursts into sprites, and the batches are appended to the caller's list.
void evaluateLight(const SceneFx& fx, int frame, int sceneWidth, int sceneHeight,
                   std::vector<ParticleBatch>& batches) {
    const int S = fx.particleStartFrame;
    const int F = frame;
    // Both ends are inclusive. An end frame before the start means no end: start 10 with end 5
    // runs on forever.
    if (F < S || (fx.particleEndFrame >= S && F > fx.particleEndFrame))
        return;
    // A file may hold anything; a setting that is no number draws nothing.
    for (double value :
         {fx.lightJaggedness, fx.lightBranchLength, fx.lightFlicker, fx.lightArcRadius,
          fx.lightPulseRadius, fx.lightRingWidth, fx.lightOrbRadius, fx.lightOrbPulse,
          fx.lightCoreWidth, fx.lightGlowWidth, fx.lightIntensity, fx.lightSparkSpeed,
          fx.lightSparkLife, fx.lightSparkSize, fx.lightFlashStrength})
        if (!std::isfinite(value))
            return;
    const double W = sceneWidth;
    const double H = sceneHeight;
    const int id = fx.particleEmitterId;
    // A start a file put beyond the int range draws nothing rather than overflow.
    if (qint64(F) - S > std::numeric_limits<int>::max())
        return;
    const int rel = F - S;
    // The shorter scene side is the unit for relative sizes. At 1920 by 1080, a radius setting of
    // 0.5 becomes 1080 * 0.5 * 0.5 = 270 units.
    const double u = std::max(std::min(W, H), 1.0);
    const double I = std::max(fx.lightIntensity, 0.0);
    const int regen = std::max(fx.lightRegenFrames, 1);
    const QColor coreColour =
        LinkedColorScene::resolvedSceneFxSlotPaint(fx, LinkedColorScene::LightCoreSlot)
            .firstColor();
    const QColor glowColour =
        LinkedColorScene::resolvedSceneFxSlotPaint(fx, LinkedColorScene::LightGlowSlot)
            .firstColor();
    const LightStrokeStyle base{std::max(fx.lightCoreWidth, 0.5), std::max(fx.lightGlowWidth, 1.0),
                                coreColour, glowColour};
    const int sparkCount =
        fx.lightSparksEnabled ? std::clamp(fx.lightSparkCount, 0, kMaxSparks) : 0;
    const double lifeMax = std::clamp(fx.lightSparkLife, 1.0, kMaxSparkLife);
    // How many frames back a burst can still have living sparks, rounded up so that none is
    // missed.
    const int sparkSpan = int(std::ceil(lifeMax));
    // Values outside the known modes fall to the nearest: below 0 is a strike, above 3 an orb.
    const int mode = std::clamp(fx.lightMode, 0, 3);
    const LightPoints now = pointsAt(fx, F, W, H);
    std::vector<SparkEvent> events;
    LightBatches out;

    if (mode == 0) {
        const int strike = std::max(fx.lightStrikeFrames, 1);
        // 64-bit: a strike and a pause of a file's choosing must not overflow.
        const qint64 cycle = qint64(strike) + std::max(fx.lightStrikeInterval, 0);
        // A strike of 6 frames and a pause of 14 make a cycle of 20, so 45 frames after the start
        // is phase 5 of cycle 2, still inside the strike. From phase 6 on no bolt is drawn.
        const int phase = int(rel % cycle);
        const int k = int(rel / cycle);
        if (phase < strike) {
            // The integer division holds one shape for regen frames: with 3, phases 0 to 2 share a
            // bolt and phases 3 to 5 get the next.
            const std::uint32_t seed = lightSeed(id, k, phase / regen, 0);
            const double flicker = unit(lightSeed(id, k, phase, 77));
            // Fades to no less than 30% within the strike, before flicker: phase 5 of 10 gives
            // 0.65.
            const double alpha = (1.0 - double(phase) / strike * 0.7) * I *
                                 (1.0 - flicker * clamp01(fx.lightFlicker));
            // Seeded by the cycle and not by the phase, so the strike point shifts sideways
            // between strikes but holds still during one.
            const QPointF end =
                now.end + QPointF((unit(lightSeed(id, k, 0, 5)) - 0.5) * 0.08 * u, 0.0);
            const std::vector<QPointF> bolt =
                buildBolt(now.start, end, fx.lightDetail, fx.lightJaggedness, seed);
            emitBoltWithBranches(fx, bolt, base, alpha, seed, out);
            // The flash fades in even steps, 1, 0.75, 0.5 and 0.25 for 4 frames, and is cut off if
            // the strike ends sooner.
            const int flashFrames = std::max(fx.lightFlashFrames, 1);
            if (fx.lightFlashEnabled && phase < flashFrames)
                appendLightInstance(
                    out.flash, {0, 0}, 2 * W, 2 * H, 0, glowColour,
                    clamp01(fx.lightFlashStrength) * I * (1.0 - double(phase) / flashFrames), 0, 0);
        }
        // Outside the phase test, so sparks fly on through the pause. The first index may reach
        // one strike too far back: 45 frames in, with a span of 30 and a cycle of 20, it starts at
        // strike 0, which the age test in the spark pass then drops.
        if (sparkCount > 0)
            for (int i = int(std::max<qint64>(0, (rel - sparkSpan) / cycle)); i <= k; ++i) {
                const double birth = S + double(i) * cycle;
                const QPointF at = pointsAt(fx, birth, W, H).end;
                events.push_back(
                    {at.x(), at.y(), birth, lightSeed(id, i, 0, 41), sparkCount, kRandomDirection});
            }
    } else if (mode == 1) {
        const std::uint32_t seed = lightSeed(id, rel / regen, 0, 9);
        const double alpha = (1.0 - clamp01(fx.lightFlicker) * unit(seed + 3u)) * I;
        if (fx.lightArcCircle) {
            const double radius = std::max(u * fx.lightArcRadius * 0.5, 1.0);
            emitLightStroke(
                buildJaggedRing(now.start, radius, fx.lightDetail, fx.lightJaggedness * 0.5, seed),
                true, base, alpha, out.glow, out.core);
            // A thinner, fainter second ring with its own seed, so that its jags don't line up
            // with the first.
            emitLightStroke(buildJaggedRing(now.start, radius, fx.lightDetail,
                                            fx.lightJaggedness * 0.7, seed + 999u),
                            true, scaled(base, 0.6), alpha * 0.5, out.glow, out.core);
        } else {
            const std::vector<QPointF> bolt =
                buildBolt(now.start, now.end, fx.lightDetail, fx.lightJaggedness, seed);
            emitLightStroke(bolt, false, base, alpha, out.glow, out.core);
            emitLightStroke(buildBolt(now.start, now.end, fx.lightDetail, fx.lightJaggedness * 1.3,
                                      seed + 4242u),
                            false, scaled(base, 0.55), alpha * 0.45, out.glow, out.core);
            addBoltBranches(fx, bolt, base, alpha, seed,
                            std::clamp(fx.lightBranches, 0, kMaxBranches), out.glow, out.core);
        }
        // An arc throws sparks continuously: one small burst for each frame of the span, with a
        // sixth of the spark count and at least one spark.
        if (sparkCount > 0)
            for (int i = std::max(0, rel - sparkSpan); i <= rel; ++i) {
                const double birth = S + double(i);
                const std::uint32_t es = lightSeed(id, i, 0, 63);
                // The points are taken at the birth frame, so sparks stay with the path they left
                // when the emitter moves.
                const LightPoints then = pointsAt(fx, birth, W, H);
                QPointF at;
                if (fx.lightArcCircle) {
                    const double w = unit(es) * 2.0 * M_PI;
                    at = then.start +
                         QPointF(std::cos(w), std::sin(w)) * u * fx.lightArcRadius * 0.5;
                } else {
                    at = unit(es) < 0.5 ? then.start : then.end;
                }
                events.push_back(
                    {at.x(), at.y(), birth, es, std::max(sparkCount / 6, 1), kRandomDirection});
            }
    } else if (mode == 2) {
        const int period = std::max(fx.lightPulsePeriod, 2);
        const int n = rel / period;
        const double v = double(rel % period) / period;
        const double R = std::max(u * fx.lightPulseRadius * 0.5, 1.0);
        // Fast at first, then slowing: halfway through the period the ring has reached 75% of its
        // full radius.
        const double radius = (1.0 - (1.0 - v) * (1.0 - v)) * R;
        const double alpha = std::pow(1.0 - v, 1.3) * I;
        const double ringWidth = std::max(fx.lightRingWidth, 1.0);
        // About one segment per 4 units of radius: 200 units give 50. The limits keep small rings
        // round and large ones affordable.
        const int segments = std::clamp(int(radius * 0.25), 24, 128);
        std::vector<QPointF> ring(segments);
        for (int j = 0; j < segments; ++j) {
            const double angle = 2.0 * M_PI * j / segments;
            ring[j] = now.start + QPointF(std::cos(angle), std::sin(angle)) * std::max(radius, 0.5);
        }
        emitLightStroke(
            ring, true,
            {std::max(std::min(base.coreWidth, ringWidth), 0.5), ringWidth, coreColour, glowColour},
            alpha, out.glow, out.core);
        // The centre glow lasts for the first quarter of the period and falls evenly to zero: at v
        // = 0.1, D is 0.6 of the intensity.
        if (v < 0.25) {
            const double D = (1.0 - 4.0 * v) * I;
            appendLightInstance(out.blobs, now.start, 2.5 * ringWidth, 2.5 * ringWidth, 0,
                                glowColour, 0.6 * D, 0, 0);
            appendLightInstance(out.blobs, now.start, ringWidth, ringWidth, 0, coreColour, D, 0, 0);
        }
        if (sparkCount > 0)
            for (int i = std::max(0, (rel - sparkSpan) / period); i <= n; ++i) {
                const double birth = S + double(i) * period;
                const std::uint32_t es = lightSeed(id, i, 0, 81);
                const QPointF at = pointsAt(fx, birth, W, H).start;
                // Eight bursts, 45 degrees apart. Their seeds lie 1000 apart while a burst has at
                // most 25 sparks, whose draws reach 24 * 13 + 2 = 314, so no two directions share
                // a draw.
                for (int j = 0; j < 8; ++j)
                    events.push_back({at.x(), at.y(), birth, es + 1000u * std::uint32_t(j),
                                      std::max(sparkCount / 8, 1), j * 0.125 * 2.0 * M_PI});
            }
    } else {
        const int period = std::max(fx.lightPulsePeriod, 2);
        const double dim = 1.0 - clamp01(fx.lightFlicker) * 0.35 * unit(lightSeed(id, rel, 0, 99));
        // A full pulse setting swings the radius between 50% and 150%. The flicker in dim shrinks
        // the orb as well as darkening it.
        const double r =
            (clamp01(fx.lightOrbPulse) * std::sin(rel * 2.0 * M_PI / period) * 0.5 + 1.0) *
            (fx.lightOrbRadius > 1.0 ? fx.lightOrbRadius : 1.0) * dim;
        appendLightInstance(out.blobs, now.start, 2.4 * r, 2.4 * r, 0, glowColour, I * 0.55 * dim,
                            0, 0);
        appendLightInstance(out.blobs, now.start, 0.75 * r, 0.75 * r, 0, coreColour, dim * I, 0, 0);
        if (sparkCount > 0)
            for (int i = std::max(0, rel - sparkSpan); i <= rel; ++i) {
                const std::uint32_t es = lightSeed(id, i, 0, 71);
                const double w = unit(es) * 2.0 * M_PI;
                const double birth = S + double(i);
                // Sparks start inside the orb and are sent along the same angle w, so they leave
                // outwards.
                const QPointF at =
                    pointsAt(fx, birth, W, H).start + QPointF(std::cos(w), std::sin(w)) * r * 0.6;
                events.push_back({at.x(), at.y(), birth, es, std::max(sparkCount / 10, 1), w});
            }
    }

    const double halfWidth = std::max(fx.lightSparkSize, 0.5) * 0.5;
    // Speed keeps 92% per frame, written as a continuous decay rate of about 0.083. The downward
    // pull of 0.18 divided by it gives the final fall speed gy, about 2.16 units per frame.
    const double k = -std::log(0.92);
    const double gy = 0.18 / k;
    const double speedScale = fx.lightSparkSpeed > 0.1 ? fx.lightSparkSpeed : 0.1;
    for (const SparkEvent& event : events) {
        const double d = F - event.birth;
        if (d < 0.0 || d > lifeMax || event.count <= 0)
            continue;
        for (int j = 0; j < event.count; ++j) {
            const std::uint32_t s = event.seed + 13u * std::uint32_t(j);
            // Each spark lives 55% to 100% of the longest life, so the age test on the whole burst
            // never cuts one short. It also keeps life above zero for the division below.
            const double life = (0.55 + 0.45 * unit(s)) * lifeMax;
            if (d > life)
                continue;
            // Directed sparks spread by up to 0.25 radians to either side.
            const double angle = event.direction < -100.0
                                     ? unit(s + 1u) * 2.0 * M_PI
                                     : event.direction + (unit(s + 1u) - 0.5) * 0.5;
            const double speed = (0.4 + 0.6 * unit(s + 2u)) * speedScale;
            const double decay = std::exp(d * std::log(0.92));
            // The decay summed over the age, which gives the position directly instead of stepping
            // frame by frame. At age 10, decay is about 0.43 and g about 6.8; at age 0, both
            // shifts are zero.
            const double g = (1.0 - decay) / k;
            const double x = event.x + g * std::cos(angle) * speed;
            const double y = event.y + g * (std::sin(angle) * speed - gy) + d * gy;
            // The exact derivative of the position above; the two must change together, or the
            // streaks no longer point along their path.
            const double vx = decay * std::cos(angle) * speed;
            const double vy = decay * (std::sin(angle) * speed - gy) + gy;
            const double t = d / life;
            QColor colour = coreColour;
            colour.setRgbF(
                float(coreColour.redF() + (glowColour.redF() - coreColour.redF()) * t),
                float(coreColour.greenF() + (glowColour.greenF() - coreColour.greenF()) * t),
                float(coreColour.blueF() + (glowColour.blueF() - coreColour.blueF()) * t),
                coreColour.alphaF());
            // Streaks lengthen with speed; the added half width keeps a nearly still spark from
            // vanishing.
            appendLightInstance(out.sparks, {x, y}, std::hypot(vx, vy) * 1.2 + halfWidth, halfWidth,
                                std::atan2(vy, vx), colour,
                                clamp01(fx.lightIntensity) * std::pow(1.0 - t, 1.2), t, 0);
        }
    }
    // Empty batches are left out, so a batch can't be identified by its place in the list.
    for (ParticleBatch* batch : {&out.flash, &out.glow, &out.blobs, &out.core, &out.sparks})
        if (!batch->instances.empty())
            batches.push_back(std::move(*batch));
}

// The Energy effect's particles: charge crawling along segments, lightning
// along them and shots off them, recomputed per frame from hashes of the
// figure, segment and frame so every visit of a frame shows the same picture.
#include "fx/AuraParticles.h"

#include "core/frames/Interpolation.h"
#include "fx/AuraChain.h"
#include "fx/FigureAura.h"
#include "model/Figure.h"
#include "model/HueJitter.h"
#include "model/ParticleHash.h"
#include "particles/ParticleBatch.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTiny = 1e-6;

// Short forms of the two hash calls, for the seed formulas below; callers read the result of U as
// a fraction from 0 to 1.
std::uint32_t H(std::uint32_t x) {
    return mixHash32(x);
}
double U(std::uint32_t x) {
    return mixHashUnit(x);
}

// The glow, core and spark batches of the bolt styles.
struct BoltBatches {
    ParticleBatch glow, core, sparks;
    BoltBatches() {
        glow = auraBatch(QStringLiteral("builtin:glowline"), true);
        core = auraBatch(QStringLiteral("builtin:glowline"), true);
        sparks = auraBatch(QStringLiteral("builtin:spark"), false);
    }
    void appendTo(std::vector<ParticleBatch>& out) {
        // The glow goes out first and the sparks last, and empty batches are left out. The batches
        // are moved from, so this is the last use of the object.
        for (ParticleBatch* b : {&glow, &core, &sparks})
            if (!b->instances.empty())
                out.push_back(std::move(*b));
    }
};

// The result points into the given vector, which must outlive it and stay unchanged. A negative id
// selects all chains; an id without a chain gives an empty list, for which the generators add no
// batch.
std::vector<const AuraChain*> targetChains(const std::vector<AuraChain>& chains,
                                           const FigureFx& fx) {
    std::vector<const AuraChain*> targets;
    for (const AuraChain& chain : chains)
        if (fx.auraSegmentId < 0 || chain.segmentId == fx.auraSegmentId)
            targets.push_back(&chain);
    return targets;
}

QColor withAlphaOf(QColor colour, const QColor& source) {
    colour.setAlpha(source.alpha());
    return colour;
}

struct BoltLook {
    QColor edge;
    QColor core;
};
// Falls back to the aura colour when no lightning colour is set. The hue shift depends on the
// chain's seed, so bolts on different segments can differ in tint, and the core is the same tint
// mixed towards white with the edge's alpha put back.
BoltLook boltLook(const FigureFx& fx, std::uint32_t cs, double whiteness) {
    const QColor bolt = fx.auraLightningColor.isValid() ? fx.auraLightningColor : fx.auraColor;
    const QColor edge = jitterHue(bolt, fx.auraColorVariance, int(cs + 7u));
    return {edge, withAlphaOf(lerpColor(edge, Qt::white, whiteness), edge)};
}

// Shared by the early exit and the loop in generateAuraParticles, so both agree on which entries
// count.
bool drawsEnergy(const FigureFx& fx) {
    return fx.kind == FigureFx::Energy && fx.enabled && fx.active;
}

} // namespace

// Lays a pulsing glow at anchors along each chain and lets small charges crawl over it. No state
// is kept between frames: a charge's age is the frame number modulo its own period, and its other
// traits come from hashes of figure, segment and index.
void chargeParticles(const FigureFx& fx, const std::vector<const AuraChain*>& chains, int figureId,
                     int frame, std::vector<ParticleBatch>& out) {
    const double I = std::clamp(fx.auraIntensity, 0.05, 3.0);
    const double E = std::clamp(fx.auraEnergy, 0.2, 3.0);
    // Unlike the bolt styles, the spread may be 0 here, which puts the charges exactly on the
    // chain.
    const double S = std::clamp(fx.auraSpread, 0.0, 4.0);
    // A length of 90 gives the normal crawl speed; 0 leaves the charges at their starting places.
    const double Lr = std::clamp(fx.auraLength, 0.0, 4000.0) / 90.0;
    double T = 0.0;
    for (const AuraChain* chain : chains)
        T += chain->totalLength;
    // Chains from buildAuraChain are at least 3 long, so this catches an empty list and keeps the
    // division by T below valid.
    if (T < 3.0)
        return;
    const QString sprite = auraChargeSpriteId(fx.auraChargeSprite);
    // These sprites are long and thin, so they are stretched and laid along the chain; the others
    // stay square and get a random turn.
    const bool streak = sprite == QLatin1String("builtin:spark") ||
                        sprite == QLatin1String("builtin:line") ||
                        sprite == QLatin1String("builtin:rainstreak");
    ParticleBatch glow = auraBatch(QStringLiteral("builtin:glow"), false);
    ParticleBatch charge = auraBatch(sprite, false);
    const QColor hot = lerpColor(fx.auraColor, Qt::white, 0.35);
    // One charge per 16 units at energy 1, and at most one per 7 at high energy. Chains totalling
    // 800 give 50, and a chain of 200 among them gets 12.5, rounded to 13. The minimum of one per
    // chain can push the sum above the budget.
    const int budget = std::clamp(int(T / std::max(16.0 / E, 7.0)), 8, 380);
    for (const AuraChain* chain : chains) {
        const double L = chain->totalLength;
        const int k = std::max(1, int(std::lround(L / T * budget)));
        // The frame stays out of this seed. A charge must keep its period, start and speed from
        // frame to frame, or it would jump about instead of crawling.
        const std::uint32_t cs = H(H(std::uint32_t(chain->segmentId) * 131u + 17u) ^
                                   (std::uint32_t(figureId) * 7919u) ^ H(10750));
        // The segment id shifts the phase so that limbs do not pulse together; the glow's strength
        // swings between 0.64 and 1 of its full value.
        const double wobble = std::sin(chain->segmentId * 0.7 + frame * 0.31);
        const std::vector<QPointF> anchors = auraChainAnchors(*chain, 18);
        for (std::size_t i = 0; i < anchors.size(); ++i) {
            const double half = (4.0 * E + 7.0) * I;
            appendAuraParticle(
                glow, anchors[i], half, half, 0.0,
                jitterHue(fx.auraColor, fx.auraColorVariance, int(cs + 7u + 3u * std::uint32_t(i))),
                I * 0.16 * (0.18 * wobble + 0.82), 0.0, 0.0f);
        }
        for (int j = 0; j < k; ++j) {
            const std::uint32_t h = H(H(std::uint32_t(j) * 131u + 17u) ^ (cs * 7919u) ^ H(28336));
            const auto z = [h](std::uint32_t n) { return U(h + n); };
            // A life lasts about 14 to 35 frames at energy 1 and shortens as energy rises.
            const double period = (18.0 * z(1) + 12.0) / std::max(0.85 * E, 0.65);
            // The hashed phase keeps charges from restarting together. With a period of 20 and a
            // phase of 5, frame 47 gives 52 mod 20 = 12, an age of 0.6 of the life. Negative
            // frames are lifted back into the period.
            double age = std::fmod(z(2) * period + frame, period);
            if (age < 0.0)
                age += period;
            const double a = age / period;
            // Starts at a hashed place on the chain and advances 0.22 to 0.77 units per frame at
            // energy 1 and length 90.
            double distance = (0.55 * z(4) + 0.22) * age * E * Lr + z(3) * L;
            // Wrapped here for open chains too: auraChainPointAt would clamp them, and charges
            // would pile up at the far end.
            if (L > 0.0001) {
                distance = std::fmod(distance, L);
                if (distance < 0.0)
                    distance += L;
            }
            QPointF p;
            QPointF d;
            auraChainPointAt(*chain, distance, p, d);
            const double side = z(5) < 0.5 ? -1.0 : 1.0;
            // Pushes the charge to its side of the chain, further out as it ages.
            p += QPointF(-d.y(), d.x()) *
                 ((0.9 * z(6) + 0.55) * ((0.35 * E + 0.45) * age + 1.5) * side * S);
            const QColor colour = jitterHue(lerpColor(fx.auraColor, hot, 0.65 * a),
                                            fx.auraColorVariance, int(h + 12u));
            // Alpha falls to nothing and the size to 15 percent by the end of the life, so the
            // jump back to the starting place is not seen.
            const double alpha = (0.45 * z(7) + 0.55) * std::pow(1.0 - a, 0.85) * I;
            const double size = (0.7 * z(8) + 0.65) * (1.0 - 0.85 * a) * (5.5 * I + 2.2);
            if (streak)
                appendAuraParticle(charge, p, 1.8 * size, 0.42 * size,
                                   std::atan2(d.y(), d.x()) + (z(10) - 0.5) * 0.5, colour, alpha, a,
                                   0.0f);
            else
                appendAuraParticle(charge, p, size, size, z(11) * M_PI, colour, alpha, a, 0.0f);
        }
    }
    for (ParticleBatch* b : {&glow, &charge})
        if (!b->instances.empty())
            out.push_back(std::move(*b));
}

// Runs two jagged bolts along each chain, a strong one and a thinner, fainter one with a wider
// sway, then adds branches and sparks to them. The anchors stay on the chain, so the bolts follow
// the limb however far they sway between.
void lightningParticles(const FigureFx& fx, const std::vector<const AuraChain*>& chains,
                        int figureId, int frame, std::vector<ParticleBatch>& out) {
    const double I = std::clamp(fx.auraIntensity, 0.05, 3.0);
    const double E = std::clamp(fx.auraEnergy, 0.2, 3.0);
    const double S = std::clamp(fx.auraSpread, 0.15, 3.0);
    // Halving the frame holds one shape for two frames: 10 and 11 share a seed, and the bolt
    // changes at 12.
    const std::uint32_t g =
        H(H(std::uint32_t(frame / 2) * 131u + 17u) ^ (std::uint32_t(figureId) * 7919u) ^ H(75232));
    // The flicker is shared by all chains of the figure and dims the bolts to as little as 0.58 of
    // the intensity.
    const double flicker = U(g + 3u);
    const int branches = std::clamp(fx.auraBranches, 0, 8);
    BoltBatches batches;
    const double alpha = (1.0 - 0.42 * flicker) * I;
    const double coreWidth = std::max(1.5 * I, 0.8);
    const double glowWidth = std::max((2.0 * E + 6.5) * I, 3.0);
    for (const AuraChain* chain : chains) {
        const double L = chain->totalLength;
        const std::uint32_t cs =
            H(H(std::uint32_t(chain->segmentId) * 131u + 148u) ^ (g * 7919u) ^ H(12704));
        const BoltLook look = boltLook(fx, cs, 0.72);
        // Anchors are at least 22 apart and about a fifth of a long chain: an open chain of 200
        // gets 6 of them, 40 apart. Wide gaps leave room for the displacement, which scales with
        // edge length.
        const std::vector<QPointF> anchors = auraChainAnchors(*chain, std::max(L / 5.0, 22.0));
        if (anchors.size() < 2)
            continue;
        // A fraction of each edge's length, 0.5 at energy 1 and spread 1. Energy above 1.5 adds no
        // more sway, only glow, reach and spark distance.
        const double amplitude = (std::min(E, 1.5) * 0.16 + 0.34) * S;
        const std::vector<QPointF> a = displaceBoltPath(anchors, chain->closed, 3, amplitude, cs);
        // The seed offset gives the second bolt its own shape instead of a scaled copy of the
        // first.
        const std::vector<QPointF> b =
            displaceBoltPath(anchors, chain->closed, 3, 1.25 * amplitude, cs + 4242u);
        strokeBoltPath(a, chain->closed, coreWidth, glowWidth, look.core, look.edge, alpha,
                       batches.glow, batches.core);
        strokeBoltPath(b, chain->closed, 0.5 * coreWidth, 0.55 * glowWidth, look.core, look.edge,
                       0.42 * alpha, batches.glow, batches.core);
        emitBoltBranches(a, chain->closed, L, branches, 0.08 * E + 0.22, coreWidth, glowWidth,
                         look.core, look.edge, alpha, cs, batches.glow, batches.core);
        const int sparks = std::clamp(int(L / 36.0), 1, 8);
        for (int i = 0; i < sparks; ++i) {
            // The stride of 17 is larger than the biggest offset within a spark, 7, so no two
            // sparks of a chain share a hash input.
            const std::uint32_t m = 17u * std::uint32_t(i);
            QPointF p;
            QPointF d;
            auraChainPointAt(*chain, U(cs + 900u + m) * L, p, d);
            const double side = U(cs + 901u + m) < 0.5 ? -1.0 : 1.0;
            // One value ties distance, length and brightness together. With all settings at 1, a
            // spark at v = 0 lies 4 from the chain at full strength, while one near v = 1 lies
            // about 18 away, shorter and almost gone.
            const double v = U(cs + 902u + m);
            p += QPointF(-d.y(), d.x()) * (side * (14.0 * v + 4.0) * E * S);
            // The rotation follows the offset, so the streak points away from the chain.
            appendAuraParticle(batches.sparks, p, (7.0 * (1.0 - v) + 3.0) * I, 0.7 * I,
                               std::atan2(side * d.x(), -side * d.y()),
                               jitterHue(look.edge, fx.auraColorVariance, int(cs + 907u + m)),
                               (1.0 - v) * alpha, v, 0.0f);
        }
    }
    batches.appendTo(out);
}

// Fires a double bolt from the chosen place on each chain to the end given by auraTargetEndPoint,
// the same end the canvas handle shows. With a placed target, shots from several chains meet
// there.
void shootParticles(const FigureFx& fx, const std::vector<const AuraChain*>& chains, int figureId,
                    int frame, std::vector<ParticleBatch>& out) {
    const double I = std::clamp(fx.auraIntensity, 0.05, 3.0);
    const double E = std::clamp(fx.auraEnergy, 0.2, 3.0);
    const double S = std::clamp(fx.auraSpread, 0.15, 3.0);
    const std::uint32_t g =
        H(H(std::uint32_t(frame / 2) * 131u + 17u) ^ (std::uint32_t(figureId) * 7919u) ^ H(88910));
    const double flicker = U(g + 5u);
    const int branches = std::clamp(fx.auraBranches, 0, 8);
    BoltBatches batches;
    const double alpha = (1.0 - 0.38 * flicker) * I;
    const double coreWidth = std::max(1.6 * I, 0.8);
    const double glowWidth = std::max((2.5 * E + 8.0) * I, 3.5);
    for (const AuraChain* chain : chains) {
        const double L = chain->totalLength;
        // Matches the limit in auraShootHandlePoint; change both together.
        if (L < 4.0)
            continue;
        const std::uint32_t cs =
            H(H(std::uint32_t(chain->segmentId) * 131u + 148u) ^ (g * 7919u) ^ H(18566));
        const BoltLook look = boltLook(fx, cs, 0.78);
        QPointF s;
        QPointF d;
        auraChainPointAt(*chain, std::clamp(fx.auraOrigin, 0.0, 1.0) * L, s, d);
        const QPointF e = auraTargetEndPoint(fx, s, d);
        const QPointF D = e - s;
        const double dist = std::hypot(D.x(), D.y());
        // An end worked out from the length is at least 8 away, so this concerns a target placed
        // almost on the start. It also keeps D / dist below from dividing by zero.
        if (dist < 4.0)
            continue;
        const double amplitude = (std::min(E, 1.5) * 0.18 + 0.28) * S;
        // Four levels turn the single edge into 16, or 17 points; the second bolt stops at 9
        // points and is coarser.
        const std::vector<QPointF> main = displaceBoltPath({s, e}, false, 4, amplitude, cs);
        const std::vector<QPointF> second =
            displaceBoltPath({s, e}, false, 3, 1.15 * amplitude, cs + 5151u);
        strokeBoltPath(main, false, coreWidth, glowWidth, look.core, look.edge, alpha, batches.glow,
                       batches.core);
        strokeBoltPath(second, false, 0.45 * coreWidth, 0.5 * glowWidth, look.core, look.edge,
                       0.4 * alpha, batches.glow, batches.core);
        emitBoltBranches(main, false, dist, branches, 0.1 * E + 0.28, coreWidth, glowWidth,
                         look.core, look.edge, alpha, cs, batches.glow, batches.core);
        const int sparks = std::clamp(int(dist / 28.0), 2, 12);
        const QPointF n = D / dist;
        for (int k = 0; k < sparks; ++k) {
            const std::uint32_t m = 13u * std::uint32_t(k);
            const double X = U(cs + 701u + m);
            const double side = U(cs + 702u + m) < 0.5 ? -1.0 : 1.0;
            // Sparks scatter around the straight line from start to end, not around the jagged
            // bolt.
            const QPointF p = s + n * (U(cs + 700u + m) * dist) +
                              QPointF(-n.y(), n.x()) * (side * (10.0 * X + 2.0) * S);
            appendAuraParticle(batches.sparks, p, (9.0 * (1.0 - X) + 4.0) * I, 0.75 * I,
                               std::atan2(n.y(), n.x()),
                               jitterHue(look.edge, fx.auraColorVariance, int(cs + 707u + m)),
                               (1.0 - X) * alpha, X, 0.0f);
        }
    }
    batches.appendTo(out);
}

ParticleBatch auraBatch(const QString& spriteRef, bool maxBlend) {
    ParticleBatch batch;
    batch.spriteRef = spriteRef;
    batch.tintMode = 0;
    batch.blendMode = ParticleBatch::Additive;
    batch.maxBlend = maxBlend;
    return batch;
}

// Spreads a few points evenly by arc length. An open chain of 60 with spacing 18 gets ceil(3.33) +
// 1 = 5 anchors, 15 apart, with both ends included. A closed one gets at least 6 and does not
// repeat its first, hence the division by count rather than count - 1. Long chains stop at 8
// anchors, which bounds the number of particles.
std::vector<QPointF> auraChainAnchors(const AuraChain& chain, double spacing) {
    const double T = chain.totalLength;
    int count = int(std::ceil(T / std::max(spacing, 8.0))) + (chain.closed ? 0 : 1);
    count = chain.closed ? std::clamp(count, 6, 8) : std::clamp(count, 2, 8);
    std::vector<QPointF> anchors(count);
    for (int j = 0; j < count; ++j) {
        const double at = chain.closed ? double(j) / count * T : double(j) / (count - 1) * T;
        QPointF direction;
        auraChainPointAt(chain, at, anchors[j], direction);
    }
    return anchors;
}

// Roughens a path by midpoint displacement: each level splits the edges in two and pushes the new
// points sideways by up to amplitude times the edge length. The edge (0, 0) to (100, 0) with
// amplitude 0.5 and r = 0.9 gets its middle at (50, 40). Later levels work on shorter edges and so
// add finer kinks, while existing points stay where they are.
std::vector<QPointF> displaceBoltPath(const std::vector<QPointF>& path, bool closed, int levels,
                                      double amplitude, unsigned seed) {
    // The number of edges doubles per level, so 6 levels already give 64 times as many.
    levels = std::clamp(levels, 1, 6);
    amplitude = std::max(amplitude, 0.0);
    std::vector<QPointF> current = path;
    for (int i = 0; i < levels && current.size() >= 2; ++i) {
        const std::size_t n = current.size();
        const std::size_t edges = closed ? n : n - 1;
        std::vector<QPointF> next;
        next.reserve(edges * 2 + 1);
        for (std::size_t h = 0; h < edges; ++h) {
            const QPointF A = current[h];
            const QPointF B = current[(h + 1) % n];
            const double len = QLineF(A, B).length();
            // Level and edge index both enter the seed, so the shape depends on nothing but the
            // path and the arguments.
            const double r = U(seed + std::uint32_t(i) * 7919u + std::uint32_t(h) * 31u);
            QPointF mid = (A + B) / 2.0;
            if (len > kTiny)
                mid += QPointF(-(B.y() - A.y()), B.x() - A.x()) / len *
                       ((r - 0.5) * 2.0 * amplitude * len);
            next.push_back(A);
            next.push_back(mid);
        }
        // Each edge adds its start and its middle, so the final point of an open path must be
        // added by hand; a closed path returns to its first point by itself.
        if (!closed)
            next.push_back(current.back());
        current = std::move(next);
    }
    return current;
}

// Draws a path as one stretched particle per edge and a round one per point, in both a wide glow
// and a narrow core. The round ones, sprite frame 1, fill the notches where two edges meet at an
// angle.
void strokeBoltPath(const std::vector<QPointF>& path, bool closed, double coreWidth,
                    double glowWidth, const QColor& core, const QColor& edge, double alpha,
                    ParticleBatch& glow, ParticleBatch& coreBatch) {
    const std::size_t n = path.size();
    if (n < 2 || alpha <= 0.004)
        return;
    // The lower bounds here and for the core stay above the 0.15 at which appendAuraParticle drops
    // a particle, so thin bolts remain visible.
    const double glowHalf = std::max(0.5 * glowWidth, 0.6);
    const double glowAlpha = 0.55 * alpha;
    const double coreHalf = std::max(0.5 * coreWidth, 0.35);
    const std::size_t edges = closed ? n : n - 1;
    for (std::size_t i = 0; i < edges; ++i) {
        const QPointF a = path[i];
        const QPointF b = path[(i + 1) % n];
        const double len = QLineF(a, b).length();
        // Such a short edge is covered by the round particles at its ends.
        if (len < 0.4)
            continue;
        const QPointF mid = (a + b) / 2.0;
        const double rotation = std::atan2(b.y() - a.y(), b.x() - a.x());
        appendAuraParticle(glow, mid, len / 2, glowHalf, rotation, edge, glowAlpha, 0.0, 0.0f);
        appendAuraParticle(coreBatch, mid, len / 2, coreHalf, rotation, core, alpha, 0.0, 0.0f);
    }
    for (const QPointF& p : path) {
        appendAuraParticle(glow, p, glowHalf, glowHalf, 0.0, edge, glowAlpha, 0.0, 1.0f);
        appendAuraParticle(coreBatch, p, coreHalf, coreHalf, 0.0, core, alpha, 0.0, 1.0f);
    }
}

// Grows side bolts from hashed places on an already displaced path, so they start on the visible
// bolt. A branch is stroked at about half the width and 0.7 of the alpha, and does not branch
// again.
void emitBoltBranches(const std::vector<QPointF>& path, bool closed, double chainLength, int count,
                      double reachFactor, double coreWidth, double glowWidth, const QColor& core,
                      const QColor& edge, double alpha, unsigned seed, ParticleBatch& glow,
                      ParticleBatch& coreBatch) {
    const int n = int(path.size());
    if (n < 4 || count <= 0 || chainLength < 8.0)
        return;
    const double reach0 = chainLength * reachFactor;
    for (int k = 0; k < count; ++k) {
        const std::uint32_t m = 101u * std::uint32_t(k);
        // Keeps the root between 18 and 82 percent of the path, away from its ends.
        const double f = 0.64 * U(seed + 5000u + m) + 0.18;
        const int index = closed ? int(n * f) % n : std::min(int((n - 1) * f), n - 2);
        const QPointF O = path[index];
        // The tangent is taken across both neighbours, which smooths out the kink at the root. The
        // open paths given here have at least 9 points, so index is at least 1 and the wrap to the
        // other end does not come into play.
        const QPointF t = path[(index + 1) % n] - path[(index + n - 1) % n];
        const double tl = std::hypot(t.x(), t.y());
        const QPointF N = tl > kTiny ? QPointF(-t.y(), t.x()) / tl : QPointF(0, 1);
        const QPointF Ut = tl > kTiny ? t / tl : QPointF(1, 0);
        const double side = U(seed + 5001u + m) < 0.5 ? -1.0 : 1.0;
        // Tilts the branch along the path by up to 0.325 against 1 sideways, about 18 degrees.
        const double lean = (U(seed + 5002u + m) - 0.5) * 0.65;
        const QPointF D = side * N + lean * Ut;
        const double dl = std::hypot(D.x(), D.y());
        if (dl < kTiny)
            continue;
        // A chain of 200 with a factor of 0.3 gives branches of 21 to 60; the clamp keeps them
        // between 10 and 90 on very short or long chains.
        const double reach = std::clamp((0.65 * U(seed + 5003u + m) + 0.35) * reach0, 10.0, 90.0);
        const std::vector<QPointF> bolt =
            displaceBoltPath({O, O + D / dl * reach}, false, 3, 0.42, seed + 5009u + m);
        strokeBoltPath(bolt, false, 0.55 * coreWidth, 0.55 * glowWidth, core, edge, 0.7 * alpha,
                       glow, coreBatch);
    }
}

// Particles too faint or too thin to see are dropped here, so the generators need no checks of
// their own, and a batch can stay empty and be left out.
void appendAuraParticle(ParticleBatch& batch, QPointF position, double halfLength, double halfWidth,
                        double rotation, const QColor& colour, double alpha, double lifeFraction,
                        float frame) {
    if (alpha <= 0.004 || halfLength <= 0.15 || halfWidth <= 0.15)
        return;
    batch.instances.push_back(makeParticleInstance(position, halfLength, halfWidth, rotation,
                                                   colour, alpha, lifeFraction, frame));
}

// Samples the figure once and lets the drawing entries of the stack add their batches in stack
// order. Without such an entry, or without a usable chain, batches is left as it was.
void generateAuraParticles(const Figure& figure, int frame, const std::vector<FigureFx>& stack,
                           std::vector<ParticleBatch>& batches) {
    if (std::none_of(stack.begin(), stack.end(), drawsEnergy) || figure.segments.empty())
        return;
    // Static segments are left out, as they are for the shoot handle. The list must stay unchanged
    // during the loop because targets points into it.
    const std::vector<AuraChain> chains = figureAuraChains(figure, false);
    if (chains.empty())
        return;
    for (const FigureFx& fx : stack) {
        if (!drawsEnergy(fx))
            continue;
        const std::vector<const AuraChain*> targets = targetChains(chains, fx);
        // Mode 0 is charge, 1 lightning, 2 shots, and 3 charge and lightning together, with the
        // charge added first. Another value draws nothing.
        if (fx.auraMode == 0 || fx.auraMode == 3)
            chargeParticles(fx, targets, figure.id, frame, batches);
        if (fx.auraMode == 1 || fx.auraMode == 3)
            lightningParticles(fx, targets, figure.id, frame, batches);
        if (fx.auraMode == 2)
            shootParticles(fx, targets, figure.id, frame, batches);
    }
}

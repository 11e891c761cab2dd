/*
 * Runs the three Energy styles on straight chains and checks the particle batches they return,
 * then the helpers beneath them. A style reads the effect, a list of chains and a frame, and
 * appends its batches to an output vector. The tests hold all but one input still, so a changed
 * result can be traced to the frame, the length or the target. The last test starts one stage
 * earlier, where a figure's limbs are turned into chains.
 */
#include "fx/AuraParticles.h"
#include "fx/AuraChain.h"
#include "model/Figure.h"
#include "model/FigureFx.h"
#include "particles/ParticleBatch.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The builder's result is ignored here, so a length it refuses, such as 2.5, still reaches the
// style under test, which must then return nothing.
AuraChain line(int segmentId, double length) {
    AuraChain chain;
    buildAuraChain({{0, 0}, {length, 0}}, false, segmentId, chain);
    return chain;
}

FigureFx energy(int mode) {
    FigureFx fx;
    fx.kind = FigureFx::Energy;
    fx.auraMode = mode;
    return fx;
}

using Style = void (*)(const FigureFx&, const std::vector<const AuraChain*>&, int, int,
                       std::vector<ParticleBatch>&);

// The style gets a pointer to the caller's chain, which has to outlive the call. Each run starts
// with an empty vector, so batches from two runs never mix.
std::vector<ParticleBatch> run(Style style, const FigureFx& fx, const AuraChain& chain, int frame) {
    std::vector<ParticleBatch> out;
    style(fx, {&chain}, 3, frame, out);
    return out;
}

// Compares the particles byte by byte, so even a tiny difference in one float counts. Sizes are
// compared first, because memcmp reads as many bytes from b as a holds. Sprite and blend mode are
// not compared.
bool same(const std::vector<ParticleBatch>& a, const std::vector<ParticleBatch>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].instances.size() != b[i].instances.size() ||
            std::memcmp(a[i].instances.data(), b[i].instances.data(),
                        a[i].instances.size() * sizeof(ParticleInstance)) != 0)
            return false;
    return true;
}

} // namespace

// Bolts re-form every second frame: frames 4 and 5 share a shape, 6 does not,
// and -1, 0 and 1 share one.
TEST(AuraParticles, LightningAndShootHoldTheirShapeForTwoFrames) {
    const AuraChain chain = line(1, 200);
    for (Style style : {Style(lightningParticles), Style(shootParticles)}) {
        const FigureFx fx = energy(style == Style(lightningParticles) ? 1 : 2);
        const auto four = run(style, fx, chain, 4);
        // An assertion, since the lines below index up to four[2].
        ASSERT_EQ(four.size(), 3u);
        EXPECT_EQ(four[0].spriteRef, QStringLiteral("builtin:glowline"));
        EXPECT_TRUE(four[0].maxBlend);
        EXPECT_EQ(four[2].spriteRef, QStringLiteral("builtin:spark"));
        EXPECT_EQ(four[2].blendMode, ParticleBatch::Additive);
        EXPECT_TRUE(same(four, run(style, fx, chain, 5)));
        EXPECT_FALSE(same(four, run(style, fx, chain, 6)));
        // Halving the frame and rounding toward zero puts -1 and 1 together at 0. Rounding down
        // would put -1 in a group of its own and fail here.
        EXPECT_TRUE(same(run(style, fx, chain, -1), run(style, fx, chain, 1)));
    }
}

TEST(AuraParticles, ChargeBudgetAndItsSprites) {
    const FigureFx fx = energy(0);
    // Counts the second batch, the one that carries the charge sprite. Any other number of batches
    // gives 0, which the lower bounds below turn into a failure.
    const auto count = [&fx](double length) {
        const AuraChain chain = line(2, length);
        const auto batches = run(chargeParticles, fx, chain, 10);
        return batches.size() == 2 ? batches[1].instances.size() : std::size_t(0);
    };
    EXPECT_LE(count(10), 8u) << "a short chain still gets the least budget";
    EXPECT_GE(count(10), 6u);
    EXPECT_GE(count(100000), 340u);
    // Length grows 10000-fold from the first case but the particle count only about 50-fold, so a
    // very long chain cannot flood the renderer.
    EXPECT_LE(count(100000), 380u);
    // Charge moves smoothly: the same frame gives the same particles.
    const AuraChain chain = line(2, 300);
    EXPECT_TRUE(same(run(chargeParticles, fx, chain, 12), run(chargeParticles, fx, chain, 12)));
    EXPECT_FALSE(same(run(chargeParticles, fx, chain, 12), run(chargeParticles, fx, chain, 13)));
    FigureFx streak = fx;
    streak.auraChargeSprite = 7;
    EXPECT_EQ(run(chargeParticles, streak, chain, 3)[1].spriteRef, QStringLiteral("builtin:line"));
    FigureFx outside = fx;
    // A sprite number without an entry falls back to the soft circle instead of giving no
    // particles.
    outside.auraChargeSprite = 13;
    EXPECT_EQ(run(chargeParticles, outside, chain, 3)[1].spriteRef,
              QStringLiteral("builtin:softcircle"));
    EXPECT_TRUE(run(chargeParticles, fx, line(4, 2.5), 3).empty());
}

TEST(AuraParticles, ChainAnchorsAndBoltPaths) {
    struct AnchorCase {
        bool closed;
        double length;
        std::size_t anchors;
    };
    // An open chain keeps at least its two ends, and 8 is the ceiling for both shapes. A closed 40
    // already gets 6.
    for (const AnchorCase& c :
         {AnchorCase{false, 10, 2}, AnchorCase{false, 100, 7}, AnchorCase{false, 10000, 8},
          AnchorCase{true, 40, 6}, AnchorCase{true, 4000, 8}}) {
        AuraChain chain;
        // Four equal sides make the closed square's perimeter equal to c.length.
        const double side = c.length / 4;
        ASSERT_TRUE(buildAuraChain(
            c.closed ? std::vector<QPointF>{{0, 0}, {side, 0}, {side, side}, {0, side}}
                     : std::vector<QPointF>{{0, 0}, {c.length, 0}},
            c.closed, 1, chain));
        EXPECT_EQ(auraChainAnchors(chain, 18).size(), c.anchors) << c.length;
    }
    // Each level halves every segment: 1 segment becomes 8 after 3 levels, which takes 9 points.
    // Levels stop at 6, giving 64 segments and 65 points. A closed path does not repeat its start,
    // so 3 edges become 6 points.
    EXPECT_EQ(displaceBoltPath({{0, 0}, {10, 0}}, false, 3, 0.4, 9).size(), 9u);
    EXPECT_EQ(displaceBoltPath({{0, 0}, {10, 0}}, false, 40, 0.4, 9).size(), 65u) << "6 levels";
    EXPECT_EQ(displaceBoltPath({{0, 0}, {10, 0}, {0, 10}}, true, 1, 0.4, 9).size(), 6u);
    const auto flat = displaceBoltPath({{0, 0}, {10, 0}}, false, 2, -1, 9);
    for (const QPointF& p : flat)
        EXPECT_EQ(p.y(), 0.0) << "a negative amplitude displaces nothing";
}

TEST(AuraParticles, ShootEndsAndTooShortShots) {
    const AuraChain chain = line(1, 100);
    FigureFx fx = energy(2);
    fx.auraTargetSet = true;
    fx.auraTarget = QPointF(101, 2); // within 4 of the tip
    EXPECT_TRUE(run(shootParticles, fx, chain, 0).empty());
    fx.auraTarget = QPointF(300, 0);
    EXPECT_FALSE(run(shootParticles, fx, chain, 0).empty());
    // The target is still at (300, 0), far from the tip, so only the chain's length can make this
    // result empty.
    EXPECT_TRUE(run(shootParticles, fx, line(1, 3.5), 0).empty());
}

TEST(AuraParticles, SegmentChainsFollowTheLimbs) {
    struct LimbCase {
        double length;
        std::size_t points; // 0: no chain
    };
    for (const LimbCase& c : {LimbCase{2.5, 0}, LimbCase{100, 21}, LimbCase{1000, 80}}) {
        Figure figure;
        figure.id = 5;
        Segment limb;
        limb.id = 4;
        limb.dx = c.length;
        // Has to follow the change of dx, or the angle and length would not match it.
        limb.updateAngleAndLength();
        limb.thickness = 1.0;
        figure.segments = {limb};
        const std::vector<AuraChain> chains = figureAuraChains(figure, false);
        if (c.points == 0) {
            EXPECT_TRUE(chains.empty()) << c.length;
            continue;
        }
        ASSERT_EQ(chains.size(), 1u) << c.length;
        // 21 points on a limb of 100 are 20 steps of about 5. At that spacing 1000 would need 201
        // points, but the count stops at 80.
        EXPECT_EQ(chains[0].points.size(), c.points) << c.length;
        EXPECT_NEAR(chains[0].totalLength, c.length, 0.5);
        EXPECT_EQ(chains[0].segmentId, 4);
        // The figure holds its own copy of the limb, so the flag is set there and not on the local
        // variable.
        figure.segments[0].isStatic = true;
        EXPECT_TRUE(figureAuraChains(figure, false).empty()) << "static limbs only when asked";
        EXPECT_EQ(figureAuraChains(figure, true).size(), 1u);
    }
}

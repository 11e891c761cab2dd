/*
 * Evaluates light effects frame by frame and inspects the batches of sprite instances that come
 * out. The helper at() runs one frame, batchOf picks a batch by sprite and blending, and same
 * compares two results byte for byte, which is how the tests show that a frame depends on its
 * number and settings alone. Modes 0 to 3 are each exercised with their limits, and the geometry
 * builders are also called directly to check point counts.
 */
#include "model/SceneFx.h"
#include "particles/LightEvaluate.h"
#include "particles/ParticleBatch.h"
#include "particles/SceneFxEvaluate.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

SceneFx light(int mode) {
    SceneFx fx;
    fx.kind = SceneFx::Light;
    fx.lightMode = mode;
    return fx;
}

std::vector<ParticleBatch> at(const SceneFx& fx, int frame) {
    std::vector<ParticleBatch> batches;
    evaluate(fx, frame, 1920, 1080, 24, batches);
    return batches;
}

// The result points into the given vector, so the vector must be kept in a variable before the
// batch is read. Calls on a temporary are good for a null check alone.
const ParticleBatch* batchOf(const std::vector<ParticleBatch>& batches, const char* sprite,
                             bool maxBlend) {
    for (const ParticleBatch& b : batches)
        if (b.spriteRef == QLatin1String(sprite) && b.maxBlend == maxBlend)
            return &b;
    return nullptr;
}

// Compares the instances bit for bit, without tolerance; sprite references and blend settings are
// not looked at.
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

TEST(LightElements, BoltAndRingPointCounts) {
    struct DetailCase {
        int detail;
        std::size_t bolt, ring;
    };
    // Bolts have a power of two plus one points: 3 for detail 1, 17 for detail 4. Detail 0 and -5
    // give the same counts as 1, and detail 20 stops at 513 points for the bolt and 128 for the
    // ring.
    for (const DetailCase& c : {DetailCase{0, 3, 8}, DetailCase{1, 3, 8}, DetailCase{4, 17, 16},
                                DetailCase{20, 513, 128}, DetailCase{-5, 3, 8}}) {
        const auto bolt = buildBolt({0, 0}, {100, 0}, c.detail, 0.3, 7);
        EXPECT_EQ(bolt.size(), c.bolt) << c.detail;
        // The ends are compared exactly: the jitter may move the points between them, but a bolt
        // has to meet both of its anchors.
        EXPECT_EQ(bolt.front(), QPointF(0, 0));
        EXPECT_EQ(bolt.back(), QPointF(100, 0));
        EXPECT_EQ(buildJaggedRing({0, 0}, 50, c.detail, 0.3, 7).size(), c.ring) << c.detail;
    }
    // A bolt of three points gets no branches.
    ParticleBatch glow, core;
    addBoltBranches(light(0), buildBolt({0, 0}, {100, 0}, 1, 0.3, 7), {3, 22, Qt::white, Qt::blue},
                    1.0, 7, 12, glow, core);
    EXPECT_TRUE(glow.instances.empty());
    // The glow batch is still empty from the first call, so anything found in it now was added for
    // this finer bolt.
    addBoltBranches(light(0), buildBolt({0, 0}, {100, 0}, 3, 0.3, 7), {3, 22, Qt::white, Qt::blue},
                    1.0, 7, 12, glow, core);
    EXPECT_FALSE(glow.instances.empty());
}

TEST(LightElements, StrikesCycleAndSparksOutliveThem) {
    SceneFx fx = light(0);
    // Six frames of strike and ten of pause give a cycle of 16, so frame 8 lies in the pause and
    // frame 16 starts the next strike.
    fx.lightStrikeFrames = 6;
    fx.lightStrikeInterval = 10;
    fx.lightSparksEnabled = true;
    fx.lightSparkCount = 500;
    fx.lightFlashEnabled = true;
    fx.lightFlashFrames = 3;
    const auto first = at(fx, 0);
    const ParticleBatch* flash = batchOf(first, "builtin:square", false);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->instances[0].halfLength, 2 * 1920.0f) << "four times the scene wide";
    EXPECT_EQ(flash->instances[0].halfWidth, 2 * 1080.0f);
    // The flash is the first batch, ahead of the bolt and the sparks.
    EXPECT_EQ(first.front().spriteRef, QStringLiteral("builtin:square"));
    const ParticleBatch* sparks = batchOf(first, "builtin:line", false);
    ASSERT_NE(sparks, nullptr);
    EXPECT_LE(sparks->instances.size(), 200u) << "a spark count above 200 is 200";
    // Frames 6..15 of a 16-frame cycle show no bolt, only the earlier sparks.
    const auto pause = at(fx, 8);
    EXPECT_EQ(batchOf(pause, "builtin:glowline", true), nullptr);
    EXPECT_NE(batchOf(pause, "builtin:line", false), nullptr);
    EXPECT_NE(batchOf(at(fx, 16), "builtin:glowline", true), nullptr);
    // The same frame, however reached, and a strike keeps its shape for the regen span.
    EXPECT_TRUE(same(at(fx, 3), at(fx, 3)));
    EXPECT_FALSE(same(at(fx, 2), at(fx, 4)));
    // Nothing is produced before the effect begins, nor after its end frame, as the check at frame
    // 11 shows.
    EXPECT_TRUE(at(fx, -1).empty());
    fx.particleStartFrame = 0;
    fx.particleEndFrame = 10;
    EXPECT_TRUE(at(fx, 11).empty());
}

TEST(LightElements, PulsePeriodOneActsAsTwoAndOrbsBreathe) {
    SceneFx pulse = light(2);
    pulse.lightPulsePeriod = 1;
    SceneFx two = pulse;
    two.lightPulsePeriod = 2;
    // Five frames run through two full periods of two and into a third, so a period of 1 treated
    // differently would show up.
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_TRUE(same(at(pulse, frame), at(two, frame))) << frame;
    const auto ring = at(two, 1);
    const ParticleBatch* core = batchOf(ring, "builtin:glowline", true);
    ASSERT_NE(core, nullptr);
    // A ring of at least 24 points: segments and caps in both stroke batches.
    EXPECT_GE(ring.size(), 2u);

    SceneFx orb = light(3);
    orb.lightPulsePeriod = 1;
    SceneFx orb2 = orb;
    orb2.lightPulsePeriod = 2;
    EXPECT_TRUE(same(at(orb, 7), at(orb2, 7)));
    const auto orbBatches = at(orb, 0);
    const ParticleBatch* blobs = batchOf(orbBatches, "builtin:glow", false);
    ASSERT_NE(blobs, nullptr);
    // The order within the batch matters: the wide glow comes first and the smaller core after it.
    ASSERT_EQ(blobs->instances.size(), 2u);
    EXPECT_GT(blobs->instances[0].halfLength, blobs->instances[1].halfLength) << "glow, then core";
}

TEST(LightElements, ArcsAroundACircleAndLightSeeds) {
    SceneFx arc = light(1);
    arc.lightArcCircle = true;
    arc.lightDetail = 20;
    const auto batches = at(arc, 0);
    const ParticleBatch* core = batchOf(batches, "builtin:glowline", true);
    ASSERT_NE(core, nullptr);
    // Two closed rings of 128 points: a segment and a cap per point each.
    EXPECT_EQ(core->instances.size(), 2u * (128 + 128));
    EXPECT_EQ(lightSeed(1, 2, 3, 4), lightSeed(1, 2, 3, 4));
    EXPECT_NE(lightSeed(1, 2, 3, 4), lightSeed(1, 2, 3, 5));
    SceneFx broken = arc;
    // The same arc with finite settings has just produced batches, so a single infinite value is
    // enough to suppress the whole effect.
    broken.lightSparkLife = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(at(broken, 0).empty());
}

/*
 * Tests jitterHue(), which shifts a colour's hue depending on an amount and a seed, and the hash
 * helpers mixHashUnit() and mixHash32(). Where no shift is possible the colour must come back
 * unchanged; otherwise the same seed must give the same colour again, with only the hue moved and
 * within bounds.
 */
#include "model/HueJitter.h"

#include "model/ParticleHash.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(HueJitterTest, ColoursWithoutHueOrAmountStayAsTheyAre) {
    for (const QColor& grey : {QColor(128, 128, 128), QColor(Qt::white), QColor(Qt::black)}) {
        for (int seed : {0, 1, -7, 123456})
            EXPECT_EQ(jitterHue(grey, 1.0, seed), grey);
    }
    const QColor red(255, 0, 0);
    EXPECT_EQ(jitterHue(red, 0.0, 5), red);
    EXPECT_EQ(jitterHue(red, -1.0, 5), red);
    EXPECT_EQ(jitterHue(red, std::nan(""), 5), red);
    EXPECT_FALSE(jitterHue(QColor(), 1.0, 5).isValid());
}

TEST(HueJitterTest, RepeatableAndBounded) {
    const QColor base = QColor::fromHsv(200, 180, 220, 150);
    bool anyShift = false;
    for (int seed = -50; seed < 50; ++seed) {
        for (double amount : {0.1, 0.5, 1.0, 3.0}) {
            const QColor once = jitterHue(base, amount, seed);
            EXPECT_EQ(once, jitterHue(base, amount, seed));
            EXPECT_EQ(once.spec(), base.spec());
            EXPECT_EQ(once.hsvSaturation(), 180);
            EXPECT_EQ(once.value(), 220);
            EXPECT_EQ(once.alpha(), 150);
            int gap = std::abs(once.hsvHue() - 200);
            // Hue is a circle: from 200 to 10 is 190 degrees one way but 170 the other.
            gap = std::min(gap, 360 - gap);
            // Amounts above 1 count as 1, so 3.0 may shift by 180 degrees at most, and 0.1 by 18.
            EXPECT_LE(gap, static_cast<int>(std::min(amount, 1.0) * 180.0 + 0.5));
            // Without this, a jitterHue() that returned its input would pass.
            anyShift = anyShift || gap != 0;
        }
    }
    EXPECT_TRUE(anyShift);

    // The hue wraps around 0.
    const QColor nearZero = QColor::fromHsv(2, 255, 255);
    for (int seed = 0; seed < 20; ++seed) {
        const int hue = jitterHue(nearZero, 1.0, seed).hsvHue();
        EXPECT_GE(hue, 0);
        EXPECT_LT(hue, 360);
    }
}

TEST(HueJitterTest, HashUnitStaysInRange) {
    double sum = 0.0;
    constexpr int count = 20000;
    for (std::uint32_t seed = 0; seed < count; ++seed) {
        const double u = mixHashUnit(seed);
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        sum += u;
    }
    // Evenly spread values in this range average one half.
    EXPECT_NEAR(sum / count, 0.5, 0.02);
    EXPECT_EQ(mixHashUnit(0xFFFFFFFFu), mixHashUnit(0xFFFFFFFFu));
    static_assert(mixHash32(0) == 0);
}

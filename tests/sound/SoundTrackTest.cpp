/*
 * Checks the fade curves as plain functions of a position from 0 to 1, and the copying and level
 * queries of the 16-bit sound track. The tracks hold a few hand-written interleaved samples, so
 * the expected levels can be read off the lists.
 */
#include "sound/SoundFades.h"
#include "sound/TSoundTrack.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SoundFades, RampsRunSixtyDecibelsAlongASmoothstep) {
    const std::tuple<double, double, double> cases[] = {
        // x, fade-in gain, fade-out gain
        {-1.0, 0.001, 1.0},
        {0.0, 0.001, 1.0},
        {0.5, std::sqrt(0.001), std::sqrt(0.001)}, // halfway in level is halfway in decibels
        {1.0, 1.0, 0.001},
        {2.0, 1.0, 0.001},
    };
    for (const auto& [x, in, out] : cases) {
        EXPECT_NEAR(soundFadeInGain(x), in, 1e-12) << x;
        EXPECT_NEAR(soundFadeOutGain(x), out, 1e-12) << x;
    }
    // Starting from 0 lets the first gain, 0.001, pass the strict comparison.
    double previous = 0.0;
    for (int i = 0; i <= 20; ++i) {
        const double gain = soundFadeInGain(i / 20.0);
        EXPECT_GT(gain, previous) << "rises all the way";
        previous = gain;
    }
}

TEST(TSoundTrack, ClonesCopyEverySample) {
    auto original = std::make_unique<TSoundTrack>(8000, 2, std::vector<qint16>{1, -2, 3, -4});
    const std::unique_ptr<TSoundTrack> copy = original->clone();
    // Destroying the original before the checks shows that the clone keeps samples of its own.
    original.reset();
    EXPECT_EQ(copy->sampleRate(), 8000);
    EXPECT_EQ(copy->channelCount(), 2);
    EXPECT_EQ(copy->samples(), (std::vector<qint16>{1, -2, 3, -4}));
}

TEST(TSoundTrack, LevelsOverTheTrackAndOverATimeRange) {
    // Channel 0 at 10 samples a second: 0, 5, -7, 2, 9, -3.
    const TSoundTrack track(10, 2, {0, 100, 5, 100, -7, 100, 2, 100, 9, 100, -3, 100});
    double low = 0;
    double high = 0;
    track.minMaxLevel(0, low, high);
    EXPECT_EQ(low, -7.0);
    EXPECT_EQ(high, 9.0);

    struct Case {
        double t0, t1, low, high;
    };
    // Times become sample positions at 10 a second, both ends included: 0.1 to 0.3 covers 5, -7
    // and 2, and 0.3 to 10.0 covers 2, 9 and -3.
    const Case ranges[] = {
        {0.1, 0.3, -7, 5},    // samples 1 to 3
        {0.15, 0.15, -7, -7}, // one position: ceil(1.5) = 2
        {0.3, 10.0, -3, 9},   // clamped to the end
        {-4, 0.0, 0, 0},      // clamped to the start
    };
    for (const Case& r : ranges) {
        track.minMaxLevelInRange(r.t0, r.t1, 0, low, high);
        EXPECT_EQ(low, r.low) << r.t0 << ".." << r.t1;
        EXPECT_EQ(high, r.high) << r.t0 << ".." << r.t1;
    }

    const TSoundTrack empty(10, 1, {});
    empty.minMaxLevel(0, low, high);
    EXPECT_EQ(low, 0.0);
    // A high below the low marks a track without samples, which 0 and 0 could not tell from
    // silence.
    EXPECT_EQ(high, -1.0);
    empty.minMaxLevelInRange(0, 1, 0, low, high);
    EXPECT_EQ(high, -1.0);
}

} // namespace

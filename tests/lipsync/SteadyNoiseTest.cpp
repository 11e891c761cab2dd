#include "lipsync/recognizer/SpeechSpectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr int rate = 16000;
constexpr double toneHz = 1000.0;

// Two seconds: a tone from 0.5 s to 1.5 s, silent around it, with white
// noise of that reach added throughout.
std::vector<std::int16_t> toneWithNoise(double noiseReach) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-noiseReach, noiseReach);
    std::vector<std::int16_t> samples(2 * rate);
    for (int i = 0; i < int(samples.size()); ++i) {
        const double tone = i >= rate / 2 && i < 3 * rate / 2
                                ? 8000.0 * std::sin(2.0 * std::numbers::pi * toneHz * i / rate)
                                : 0.0;
        samples[size_t(i)] = std::int16_t(std::lround(tone + noise(random)));
    }
    return samples;
}

// The mean power of the samples in that stretch of seconds, in dB.
double powerDb(const std::vector<std::int16_t>& samples, double from, double to) {
    double sum = 0.0;
    for (int i = int(from * rate); i < int(to * rate); ++i)
        sum += double(samples[size_t(i)]) * samples[size_t(i)];
    return 10.0 * std::log10(sum / ((to - from) * rate));
}

// The power of the tone's own frequency in that stretch, in dB.
double toneDb(const std::vector<std::int16_t>& samples, double from, double to) {
    double re = 0.0;
    double im = 0.0;
    for (int i = int(from * rate); i < int(to * rate); ++i) {
        const double turn = 2.0 * std::numbers::pi * toneHz * i / rate;
        re += samples[size_t(i)] * std::cos(turn);
        im += samples[size_t(i)] * std::sin(turn);
    }
    const double n = (to - from) * rate;
    return 10.0 * std::log10(2.0 * (re * re + im * im) / (n * n));
}

// A tone 20 dB above the noise, as speech in a room: the noise between
// goes down to the gain's floor, the tone stays.
TEST(SteadyNoise, IsTakenDownToTheFloorAndTheSpeechStays) {
    const std::vector<std::int16_t> noisy = toneWithNoise(980.0);
    ASSERT_TRUE(hasSteadyNoise(noisy.data(), int(noisy.size())));
    const struct {
        double leastPowerGain;
        double leastFallDb;
        double mostFallDb;
    } cases[] = {{0.001, 25.0, 31.0}, {0.3, 4.2, 6.2}};
    for (const auto& c : cases) {
        const std::vector<std::int16_t> cleaned =
            withoutSteadyNoise(noisy.data(), int(noisy.size()), c.leastPowerGain);
        ASSERT_EQ(cleaned.size(), noisy.size());
        const double fall = powerDb(noisy, 0.1, 0.4) - powerDb(cleaned, 0.1, 0.4);
        EXPECT_GE(fall, c.leastFallDb) << c.leastPowerGain;
        EXPECT_LE(fall, c.mostFallDb) << c.leastPowerGain;
        EXPECT_NEAR(toneDb(cleaned, 0.7, 1.3), toneDb(noisy, 0.7, 1.3), 1.0) << c.leastPowerGain;
    }
}

// Synthetic speech is exactly silent between sounds, a studio's recording
// far below them: either is heard as it is, and so is a sound too short
// to judge.
TEST(SteadyNoise, LeavesSoundWithoutItAsItIs) {
    const std::vector<std::int16_t> cases[] = {
        toneWithNoise(0.0), toneWithNoise(8.0), std::vector<std::int16_t>(100, 500), {}};
    for (const std::vector<std::int16_t>& sound : cases) {
        EXPECT_FALSE(hasSteadyNoise(sound.data(), int(sound.size()))) << sound.size();
        EXPECT_EQ(withoutSteadyNoise(sound.data(), int(sound.size()), 0.001), sound)
            << sound.size();
    }
}

} // namespace

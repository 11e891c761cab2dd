/*
 * Runs synthetic stereo tracks through the clip effects and checks the resulting lengths and
 * samples. A counting track carries its frame index in the left channel, so a cut shows which
 * frames it kept; a steady track makes a sample's value a direct reading of the gain applied
 * there. Each setting is varied on its own key with the others left neutral. Times in the keys are
 * milliseconds, while the tracks are measured in frames at 44100 a second.
 */
#include "SoundTracks.h"
#include "model/SoundClips.h"
#include "sound/SoundClipEffects.h"
#include "sound/SoundFades.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr qint32 level = 1 << 24;

// Working-format frames of one steady level on both channels.
std::unique_ptr<TSoundTrack> steady(int frames, qint32 value = level) {
    // Samples are interleaved, left then right, so a frame takes two values.
    return makeWorkingTrack(std::vector<qint32>(std::size_t(2 * frames), value));
}

// Frames whose left sample is the frame index.
std::unique_ptr<TSoundTrack> counting(int frames) {
    std::vector<qint32> values;
    for (int i = 0; i < frames; ++i)
        values.insert(values.end(), {i, 0});
    return makeWorkingTrack(values);
}

TEST(SoundClipEffects, NeutralSettingsCopyAndTheTrimWindowIsCutOut) {
    const auto source = counting(88200); // 2 s
    const SoundKey neutral;
    const auto copy = applySoundClipEffects(*source, neutral);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), source.get());
    EXPECT_EQ(copy->sampleCount(), 88200);
    // A frame is 8 bytes: two 32-bit samples.
    EXPECT_EQ(std::memcmp(copy->buffer(), source->buffer(), 88200 * 8), 0) << "an exact copy";

    struct Case {
        int trimStart, trimEnd;
        int firstFrame, frames; // -1 frames: nothing plays
    };
    // At 44.1 frames a millisecond, 500 is frame 22050 and 1500 is frame 66150, so the first case
    // keeps 66150 - 22050 + 1 = 44101 frames. A trimEnd of 0 means no end trim: 88200 - 22050 =
    // 66150 frames. A start of 2000 is frame 88200, one past the last, and gives a null track, as
    // does an end before the start.
    const Case cases[] = {
        {500, 1500, 22050, 44101}, // both ends included
        {500, 0, 22050, 66150},
        {0, 5000, 0, 88200},       // an end past the source is the source's end
        {2000, 0, 0, -1},          // nothing left
        {1500, 1000, 0, -1},
    };
    for (const Case& c : cases) {
        SoundKey key;
        key.trimStart = c.trimStart;
        key.trimEnd = c.trimEnd;
        const auto trimmed = applySoundClipEffects(*source, key);
        if (c.frames < 0) {
            EXPECT_FALSE(trimmed) << c.trimStart << ".." << c.trimEnd;
            continue;
        }
        ASSERT_TRUE(trimmed) << c.trimStart << ".." << c.trimEnd;
        EXPECT_EQ(trimmed->sampleCount(), c.frames) << c.trimStart << ".." << c.trimEnd;
        EXPECT_EQ(trimmed->sampleValue(0, 0), c.firstFrame);
    }
    EXPECT_EQ(source->sampleValue(100, 0), 100) << "the input is left alone";
}

TEST(SoundClipEffects, SpeedChangesTheLengthWithinItsRange) {
    const auto source = steady(88200);
    // Speed is a percentage: 200 halves the frames and 50 doubles them. 300 gives the same length
    // as 200, which is the upper end of the range.
    const std::pair<int, int> cases[] = {{200, 44100}, {300, 44100}, {50, 176400}, {100, 88200}};
    for (const auto& [speed, frames] : cases) {
        SoundKey key;
        key.speed = speed;
        const auto played = applySoundClipEffects(*source, key);
        ASSERT_TRUE(played) << speed;
        EXPECT_NEAR(played->sampleCount(), frames, 1) << speed;
        // level / 1000 is an integer division, a tolerance of 16777.
        EXPECT_NEAR(played->sampleValue(played->sampleCount() / 2, 0), level, level / 1000)
            << "a steady level stays at its level";
    }
}

TEST(SoundClipEffects, PanRampsAtConstantPower) {
    // An odd count puts frame 500 exactly halfway between frame 0 and the last frame, 1000.
    const auto source = steady(1001);
    SoundKey key;
    key.panStart = -100;
    key.panEnd = 100;
    const auto panned = applySoundClipEffects(*source, key);
    ASSERT_TRUE(panned);
    EXPECT_EQ(panned->sampleValue(0, 0), level);
    EXPECT_EQ(panned->sampleValue(0, 1), 0.0) << "only the left at the start";
    EXPECT_NEAR(panned->sampleValue(1000, 0), 0.0, 2.0);
    EXPECT_EQ(panned->sampleValue(1000, 1), level) << "only the right at the end";
    // At the middle both gains are the root of one half, about 0.707, so their squares still add
    // up to 1. A linear pan would give 0.5 here.
    EXPECT_NEAR(panned->sampleValue(500, 0), level * std::sqrt(0.5), 2.0) << "-3 dB mid-way";
    EXPECT_NEAR(panned->sampleValue(500, 1), level * std::sqrt(0.5), 2.0);
}

TEST(SoundClipEffects, FadesAreSilentBeforeTheirRampsAndFollowTheCurves) {
    const auto source = steady(3 * 44100);
    SoundKey key;
    // The fade-in covers the first second, with the ramp in its last 200 ms: silence up to 0.8 s,
    // then a rise until 1.0 s, so 0.9 s is halfway. The fade-out fills the last 500 ms of the 3 s,
    // from 2.5 s, so 2.75 s is its middle.
    key.fadeIn = 1000;
    key.fadeInRamp = 200;
    key.fadeOut = 500;
    const auto faded = applySoundClipEffects(*source, key);
    ASSERT_TRUE(faded);
    const auto at = [&faded](double seconds) {
        // Rounding matters because the product of seconds and rate can fall just under a whole
        // frame, which a plain cast would cut to the frame before.
        return faded->sampleValue(int(std::lround(seconds * 44100)), 0);
    };
    EXPECT_EQ(at(0.0), 0.0);
    EXPECT_EQ(at(0.79), 0.0) << "silent until the ramp";
    EXPECT_NEAR(at(0.8) / level, soundFadeInGain(0.0), 1e-6) << "-60 dB at the ramp's start";
    EXPECT_NEAR(at(0.9) / level, soundFadeInGain(0.5), 1e-6);
    EXPECT_EQ(at(1.5), level);
    EXPECT_NEAR(at(2.75) / level, soundFadeOutGain(0.5), 1e-6) << "ramp 0 is the whole fade-out";
    EXPECT_NEAR(faded->sampleValue(faded->sampleCount() - 1, 1) / level, 0.001, 1e-4)
        << "-60 dB at the last frame";
    EXPECT_NEAR(soundFadeInGain(1.0), 1.0, 1e-12);
    EXPECT_NEAR(soundFadeOutGain(1.0), 0.001, 1e-12);
}

TEST(SoundClipEffects, VolumeGains) {
    // Volumes below 0 are silent and those above 120 stay at the gain for 120. 1.9953 is about +6
    // dB, and 0.1 at volume 50 is -20 dB.
    const std::pair<int, double> cases[] = {
        {0, 0.0}, {-5, 0.0}, {50, 0.1}, {100, 1.0}, {120, 1.9953}, {150, 1.9953}};
    for (const auto& [volume, gain] : cases)
        EXPECT_NEAR(volumeToGain(volume), gain, 1e-4) << volume;
}

} // namespace

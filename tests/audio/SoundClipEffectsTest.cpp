/*
 * Tests the chain that turns a source track and a clip's settings into the sound that is played:
 * trim, speed, pitch, tone, echo, reverb, pan, fades and volume gain. Sources are synthetic
 * working-format tracks chosen so that each effect can be read off the result, such as a frame
 * counter for trimming or a single click for echoes. The chain returns a new track and leaves its
 * input unchanged, or returns null when trimming leaves nothing. The last test runs stored fuzz
 * inputs against an upper bound on length.
 */
#include "audio/SoundClipEffects.h"
#include "../../fuzz/SoundClipInput.h"
#include "FuzzCorpus.h"
#include "SoundTracks.h"
#include "audio/SoundFades.h"
#include "audio/TSoundTrackReaderWav.h"
#include "model/SoundClips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// This is 1/128 of 32-bit full scale, which leaves headroom, and a float holds 2^24 exactly, so
// some checks can ask for equality.
constexpr qint32 level = 1 << 24;

// Working-format frames of one steady level on both channels.
std::unique_ptr<TSoundTrack> steady(int frames, qint32 value = level) {
    // Working-format tracks are interleaved stereo, so a track needs two values for each frame.
    return makeWorkingTrack(std::vector<qint32>(std::size_t(2 * frames), value));
}

// Frames whose left sample is the frame index.
std::unique_ptr<TSoundTrack> counting(int frames) {
    std::vector<qint32> values;
    for (int i = 0; i < frames; ++i)
        values.insert(values.end(), {i, 0});
    return makeWorkingTrack(values);
}

// A sine on both channels at a fraction of full scale.
std::unique_ptr<TSoundTrack> sine(double hz, double seconds, double amplitude = 0.25) {
    const int frames = int(std::lround(seconds * 44100));
    std::vector<qint32> values;
    for (int i = 0; i < frames; ++i) {
        // The amplitude must not exceed 1, or the product would not fit the 32-bit cast.
        const auto v =
            qint32(amplitude * 2147483647.0 * std::sin(2.0 * std::numbers::pi * hz * i / 44100.0));
        values.insert(values.end(), {v, v});
    }
    return makeWorkingTrack(values);
}

// The frequency of the left channel over its middle half.
double middleFrequency(const TSoundTrack& track) {
    // Leaving out the first and last quarter keeps edge effects of the stretching out of the
    // measurement.
    return frequencyOf(track, track.sampleCount() / 4, 3 * track.sampleCount() / 4);
}

TEST(SoundClipEffects, NeutralSettingsCopyAndTheTrimWindowIsCutOut) {
    const auto source = counting(88200); // 2 s
    const auto copy = applySoundClipEffects(*source, SoundEffectParams{});
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), source.get());
    EXPECT_EQ(copy->sampleCount(), 88200);
    // A frame is two 32-bit samples, hence 8 bytes.
    EXPECT_EQ(std::memcmp(copy->buffer(), source->buffer(), 88200 * 8), 0) << "an exact copy";
    EXPECT_EQ(buildSoundEffectParams(SoundKey{}).delayFeedback, 45)
        << "a clip's settings come across in its record's order";

    struct Case {
        int trimStart, trimEnd;
        int firstFrame, frames; // -1 frames: nothing plays
    };
    // Trim times are in milliseconds. 500 and 1500 become frames 22050 and 66150, both kept, so
    // 66150 - 22050 + 1 = 44101 remain. An end of 0 means the end of the source, and a start of
    // 2000 is frame 88200, one past the last.
    const Case cases[] = {
        {500, 1500, 22050, 44101}, // both ends included
        {500, 0, 22050, 66150},
        {0, 5000, 0, 88200}, // an end past the source is the source's end
        {2000, 0, 0, -1},    // nothing left
        {1500, 1000, 0, -1},
    };
    for (const Case& c : cases) {
        SoundEffectParams p;
        p.trimStart = c.trimStart;
        p.trimEnd = c.trimEnd;
        const auto trimmed = applySoundClipEffects(*source, p);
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

TEST(SoundClipEffects, SpeedChangesTheLengthAndKeepsThePitch) {
    const auto source = sine(440.0, 2.0);
    // Speed is a percentage: 150 turns 88200 frames into 58800. 300 gives the same length as 200,
    // which shows the upper limit.
    const std::pair<int, int> cases[] = {{200, 44100}, {300, 44100}, {50, 176400}, {150, 58800}};
    for (const auto& [speed, frames] : cases) {
        SoundEffectParams p;
        p.speed = speed;
        const auto played = applySoundClipEffects(*source, p);
        ASSERT_TRUE(played) << speed;
        EXPECT_EQ(played->sampleCount(), frames) << speed;
        EXPECT_NEAR(middleFrequency(*played), 440.0, 440.0 * 0.02) << speed;
    }
}

TEST(SoundClipEffects, PitchMovesTheFrequencyAndKeepsTheLength) {
    const auto source = sine(440.0, 2.0);
    // Pitch is in semitones, so 7 gives 440 x 2^(7/12) = 659.26 Hz. 20 is held at 12, one octave
    // up.
    const std::pair<int, double> cases[] = {{12, 880.0}, {20, 880.0}, {-12, 220.0}, {7, 659.26}};
    for (const auto& [pitch, hz] : cases) {
        SoundEffectParams p;
        p.pitch = pitch;
        const auto shifted = applySoundClipEffects(*source, p);
        ASSERT_TRUE(shifted) << pitch;
        EXPECT_EQ(shifted->sampleCount(), 88200) << pitch;
        EXPECT_NEAR(middleFrequency(*shifted), hz, hz * 0.02) << pitch;
    }
    // Pitch and speed together: both at once.
    SoundEffectParams both;
    both.pitch = 12;
    both.speed = 200;
    const auto fastHigh = applySoundClipEffects(*source, both);
    ASSERT_TRUE(fastHigh);
    // The pitch shift must not undo the speed change: the length is halved by speed alone, the
    // frequency doubled by pitch alone.
    EXPECT_EQ(fastHigh->sampleCount(), 44100);
    EXPECT_NEAR(middleFrequency(*fastHigh), 880.0, 880.0 * 0.02);

    // Under one analysis block (120 ms) and in another sample type the
    // sound comes through as it is.
    const auto shortSound = sine(440.0, 0.1);
    const auto untouched = pitchShiftTrack(*shortSound, 12, 200);
    ASSERT_TRUE(untouched);
    ASSERT_EQ(untouched->sampleCount(), shortSound->sampleCount());
    EXPECT_EQ(std::memcmp(untouched->buffer(), shortSound->buffer(),
                          std::size_t(shortSound->sampleCount()) * 8),
              0);
    // A full second is long enough to be shifted, so here only the 16-bit format can be the reason
    // it comes back unchanged.
    const auto sixteen = makeSoundTrack16(44100, 2, std::vector<qint16>(2 * 44100, 100));
    const auto kept = pitchShiftTrack(*sixteen, 12, 100);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->format(), sixteen->format());
    EXPECT_EQ(channelValues(*kept, 0), channelValues(*sixteen, 0));
}

// A clip's processed sound is what the export writes: shaped again, by this
// run or the next, it is the same to the sample.
TEST(SoundClipEffects, TheSameClipShiftedAgainGivesTheSameSamples) {
    // Two seconds of a different chord on each channel.
    std::vector<qint32> values;
    for (int i = 0; i < 88200; ++i) {
        const double t = 2.0 * std::numbers::pi * i / 44100.0;
        // Two sines of 4e8 add up to at most 8e8, well inside the 32-bit range.
        values.push_back(qint32(4e8 * (std::sin(220.0 * t) + std::sin(277.2 * t + 1.0))));
        values.push_back(qint32(4e8 * (std::sin(329.6 * t) + std::sin(523.3 * t + 2.0))));
    }
    const auto source = makeWorkingTrack(values);
    SoundKey clip;
    clip.pitch = 5;
    clip.speed = 130;
    const SoundEffectParams settings = buildSoundEffectParams(clip);
    const auto first = applySoundClipEffects(*source, settings);
    ASSERT_TRUE(first);
    for (int run = 1; run < 6; ++run) {
        // Every run starts from the same source and settings, so anything carried over from an
        // earlier call would show up as differing samples.
        const auto again = applySoundClipEffects(*source, settings);
        ASSERT_TRUE(again);
        ASSERT_EQ(again->sampleCount(), first->sampleCount());
        int differing = 0;
        for (int i = 0; i < first->sampleCount(); ++i)
            for (int channel = 0; channel < 2; ++channel)
                differing += again->sampleValue(i, channel) != first->sampleValue(i, channel);
        EXPECT_EQ(differing, 0) << "run " << run;
    }
}

TEST(SoundClipEffects, ToneTiltsLowsAgainstHighs) {
    struct Case {
        double hz;
        int tone;
        double low, high; // bounds of the gain
    };
    // Positive tone cuts lows and lifts highs, and negative tone does the reverse. 12 dB is a
    // factor of 3.98 up or 0.25 down, and the bounds allow for the filters' slopes around those
    // values.
    const Case cases[] = {
        {60.0, 12, 0.2, 0.35},   // -12 dB below 250 Hz
        {12000.0, 12, 3.2, 4.2}, // +12 dB above 4 kHz
        {60.0, -12, 3.2, 4.2},   {12000.0, -12, 0.2, 0.35},
        {1000.0, 12, 0.6, 1.6}, // the middle stays near its level
        {12000.0, 0, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        // A low amplitude of 0.05 leaves room for the lift, since 0.05 x 3.98 is about 0.2 and
        // nothing clips.
        const auto source = sine(c.hz, 0.5, 0.05);
        SoundEffectParams p;
        p.tone = c.tone;
        const auto toned = applySoundClipEffects(*source, p);
        ASSERT_TRUE(toned);
        // Both peaks are taken from the second half of the half-second sound, after the filters
        // have settled.
        const double gain = peakOf(*toned, 11025, 22050) / peakOf(*source, 11025, 22050);
        EXPECT_GE(gain, c.low - 1e-9) << c.hz << " Hz, tone " << c.tone;
        EXPECT_LE(gain, c.high + 1e-9) << c.hz << " Hz, tone " << c.tone;
    }
}

TEST(SoundClipEffects, EchoAndReverbAddTheirTails) {
    struct Case {
        const char* name;
        SoundEffectParams p;
        int extraFrames;
    };
    const auto echo = [](int delay, int feedback, int mix) {
        SoundEffectParams p;
        p.delay = delay;
        p.delayFeedback = feedback;
        p.delayMix = mix;
        return p;
    };
    const auto reverb = [](int amount, int decay, int size) {
        SoundEffectParams p;
        p.reverb = amount;
        p.reverbDecay = decay;
        p.reverbSize = size;
        return p;
    };
    // Tails are counted in frames beyond the one-second source. Ten echoes of 11025 frames make
    // 110250, at which point 50% feedback has brought the level down to 0.5^10, about 0.001.
    // Longer tails are cut at 5 s for the echo.
    const Case cases[] = {
        {"ten echoes of 250 ms", echo(250, 50, 50), 110250},
        {"a long echo stops at 5 s", echo(1500, 90, 50), 5 * 44100},
        {"no feedback, no tail", echo(250, 0, 50), 0},
        {"no delay, no echo", echo(0, 50, 50), 0},
        {"a short decay rings 0.4 s", reverb(30, 0, 100), 17640},
        {"a long decay rings 4 s", reverb(30, 100, 150), 4 * 44100},
        {"no amount, no reverb", reverb(0, 100, 100), 0},
    };
    // One click, then silence.
    std::vector<qint32> click(2 * 44100, 0);
    click[0] = click[1] = level;
    const auto source = makeWorkingTrack(click);
    for (const Case& c : cases) {
        const auto out = applySoundClipEffects(*source, c.p);
        ASSERT_TRUE(out) << c.name;
        EXPECT_EQ(out->sampleCount(), 44100 + c.extraFrames) << c.name;
        if (c.extraFrames > 0) {
            // The search starts at frame 1, so the click itself at frame 0 cannot satisfy it.
            EXPECT_GT(peakOf(*out, 1, out->sampleCount() - 1), level / 1000.0)
                << c.name << ": the click sounds on";
        }
    }

    // The echo of the click: the wet mix of y = x + g·y[i - d].
    const auto echoed = applySoundClipEffects(*source, echo(250, 50, 50));
    // With half dry and half wet, frame 0 is 0.5 + 0.5 of the level. One delay later y is 0.5 and
    // its wet half 0.25; after two delays they are 0.25 and 0.125. Frame 11024 must still be
    // silent, so the delay is exact to the frame.
    EXPECT_NEAR(echoed->sampleValue(0, 0), level, 2.0) << "dry and wet at once";
    EXPECT_NEAR(echoed->sampleValue(11025, 0), 0.5 * 0.5 * level, 2.0);
    EXPECT_NEAR(echoed->sampleValue(22050, 1), 0.5 * 0.25 * level, 2.0);
    EXPECT_EQ(echoed->sampleValue(11024, 0), 0.0);

    // The reverb leaves the dry sound at full level.
    const auto reverberated = applySoundClipEffects(*source, reverb(100, 50, 100));
    EXPECT_NEAR(reverberated->sampleValue(0, 0), level, 2.0);
}

TEST(SoundClipEffects, FullScaleSurvivesTheFloatStages) {
    // As a float this value rounds up to 2^31, which no longer fits a 32-bit sample, so the way
    // back has to clamp. The echo is switched on, with nothing wet, just to send the sound through
    // the float stage.
    const auto loud = steady(44100, 2147483647);
    SoundEffectParams p;
    p.delay = 10;
    p.delayMix = 0; // all dry
    const auto out = applySoundClipEffects(*loud, p);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->sampleValue(1000, 0), 2147483647.0);
    EXPECT_EQ(floatToSample(2.0f), 2147483647);
    // The smallest 32-bit value is written as a subtraction because 2147483648 does not fit an
    // int. NaN must become silence, since converting it to an integer directly is undefined.
    EXPECT_EQ(floatToSample(-1.0f), -2147483647 - 1);
    EXPECT_EQ(floatToSample(std::nanf("")), 0);
}

TEST(SoundClipEffects, PanRampsAtConstantPower) {
    // With 1001 frames the ramp runs over 1000 steps, and frame 500 is exactly its middle. There
    // both channels carry sqrt(0.5) of the level, so their squares add up to the full power.
    const auto source = steady(1001);
    SoundEffectParams p;
    p.panStart = -100;
    p.panEnd = 100;
    const auto panned = applySoundClipEffects(*source, p);
    ASSERT_TRUE(panned);
    EXPECT_EQ(panned->sampleValue(0, 0), level);
    EXPECT_EQ(panned->sampleValue(0, 1), 0.0) << "only the left at the start";
    EXPECT_NEAR(panned->sampleValue(1000, 0), 0.0, 2.0);
    EXPECT_EQ(panned->sampleValue(1000, 1), level) << "only the right at the end";
    EXPECT_NEAR(panned->sampleValue(500, 0), level * std::sqrt(0.5), 2.0) << "-3 dB mid-way";
    EXPECT_NEAR(panned->sampleValue(500, 1), level * std::sqrt(0.5), 2.0);
}

TEST(SoundClipEffects, FadesAreSilentBeforeTheirRampsAndFollowTheCurves) {
    const auto source = steady(3 * 44100);
    // The fade-in lasts 1 s but its ramp fills only the last 200 ms, so sound begins at 0.8 s. The
    // fade-out has no ramp of its own and covers 2.5 s to 3 s, which puts 2.75 s halfway.
    SoundEffectParams p;
    p.fadeIn = 1000;
    p.fadeInRamp = 200;
    p.fadeOut = 500;
    const auto faded = applySoundClipEffects(*source, p);
    ASSERT_TRUE(faded);
    const auto at = [&faded](double seconds) {
        // Rounding matters because a product such as 0.8 x 44100 may land just below the whole
        // frame number, and a plain cast would then pick the frame before.
        return faded->sampleValue(int(std::lround(seconds * 44100)), 0);
    };
    EXPECT_EQ(at(0.0), 0.0);
    EXPECT_EQ(at(0.79), 0.0) << "silent until the ramp";
    EXPECT_NEAR(at(0.8) / level, fadeInGain(0.0), 1e-6) << "-60 dB at the ramp's start";
    EXPECT_NEAR(at(0.9) / level, fadeInGain(0.5), 1e-6);
    EXPECT_EQ(at(1.5), level);
    EXPECT_NEAR(at(2.75) / level, fadeOutGain(0.5), 1e-6) << "ramp 0 is the whole fade-out";
    EXPECT_NEAR(faded->sampleValue(faded->sampleCount() - 1, 1) / level, 0.001, 1e-4)
        << "-60 dB at the last frame";
    EXPECT_NEAR(fadeInGain(1.0), 1.0, 1e-12);
    EXPECT_NEAR(fadeOutGain(1.0), 0.001, 1e-12);
}

TEST(SoundClipEffects, VolumeGains) {
    // The expected gains fit 0.4 dB per step below 100: 50 is -20 dB, or 0.1, and 1 is -39.6 dB.
    // Volume 0 and below is true silence instead of -40 dB, and everything from 120 up is held at
    // +6 dB, or 1.9953.
    const std::pair<int, double> cases[] = {{0, 0.0},   {-5, 0.0},     {1, 0.01047}, {50, 0.1},
                                            {100, 1.0}, {120, 1.9953}, {150, 1.9953}};
    for (const auto& [volume, gain] : cases)
        EXPECT_NEAR(volumeToGain(volume), gain, 1e-4) << volume;
}

// Every kept input: a WAV and a clip's settings, in range or not. The clip
// comes out, or not at all, never longer than its source at its speed with
// the echo's and the reverb's tails.
TEST(SoundClipEffects, FuzzCorpusStaysWithinItsTails) {
    const auto inputs = fuzzCorpus("sound_clip");
    // Without this an empty corpus would pass with nothing tested.
    ASSERT_FALSE(inputs.isEmpty());
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name.toStdString());
        SoundClipInput input;
        ASSERT_TRUE(splitSoundClipInput(bytes, input));
        const auto wav = loadWavFromBytes(input.wav);
        ASSERT_TRUE(wav);
        // The effects are run on the default working format, so whatever the WAV holds is
        // converted first.
        const auto track = convertSoundTrack(*wav, TSoundFormat{});
        ASSERT_TRUE(track);
        const auto clip = applySoundClipEffects(*track, input.params);
        ASSERT_TRUE(clip) << "no seed trims its whole source away";
        // The bound is computed from the converted track's length and rate, the same track the
        // effects receive, and from the unmodified settings, even when those are out of range.
        EXPECT_LE(clip->sampleCount(),
                  longestSoundClip(track->sampleCount(), track->sampleRate(), input.params));
    }
}

} // namespace

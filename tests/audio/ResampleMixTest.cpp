/*
 * Tests resampling and mixing of sound tracks, both of which return a new track, or null for input
 * they cannot handle. Source tracks are built in memory with known samples, and results are read
 * back through sampleValue, which gives unsigned samples centred on zero. The common concerns are
 * exact lengths, the kept sample type, and clamping at full scale where a plain integer cast would
 * wrap.
 */
#include "SoundTracks.h"
#include "audio/TSoundTrackResample.h"

#include <gtest/gtest.h>

namespace {

// The fields are rate, bits per sample, channels, signedness and sample type, where type 1 is
// integer and 3 is float.
const TSoundFormat mono16{44100, 16, 1, true, 1};

std::unique_ptr<TSoundTrack> constant16(int rate, int frames, qint16 value) {
    return makeSoundTrack16(rate, 1, std::vector<qint16>(std::size_t(frames), value));
}

TEST(Resample, ChangesTheRateAndKeepsTheSampleType) {
    const auto stereo = TSoundTrack::create(TSoundFormat{48000, 32, 2, true, 1}, 48000);
    const auto at44 = TSoundTrack::resample(*stereo, 44100);
    ASSERT_TRUE(at44);
    // Only the rate may change, and 44100 Hz with 32-bit signed stereo integers is exactly the
    // default TSoundFormat.
    EXPECT_EQ(at44->format(), TSoundFormat{});
    EXPECT_EQ(at44->sampleCount(), 44100);

    // Doubling the rate: even frames are the source frames exactly.
    std::vector<qint16> ramp(200);
    // A sawtooth between -1000 and 1000 with jumps: i = 54 gives 1998 - 1000 = 998, i = 55 gives
    // 34 - 1000 = -966. A shift by one frame would therefore not go unnoticed.
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = qint16(i * 37 % 2001 - 1000);
    const auto source = makeSoundTrack16(22050, 1, ramp);
    const auto doubled = TSoundTrack::resample(*source, 44100);
    ASSERT_EQ(doubled->sampleCount(), 400);
    for (int n = 0; n < 400; n += 2)
        ASSERT_EQ(doubled->sampleValue(n, 0), ramp[std::size_t(n / 2)]) << n;

    // An empty track is valid and stays empty, whereas a target rate of 0 gives null.
    EXPECT_EQ(TSoundTrack::resample(*TSoundTrack::create(mono16, 0), 48000)->sampleCount(), 0);
    EXPECT_FALSE(TSoundTrack::resample(*source, 0));
}

TEST(Resample, KeepsALevelAwayFromTheEnds) {
    const std::pair<int, int> rates[] = {
        {48000, 44100}, {22050, 44100}, {44100, 48000}, {96000, 44100}, {32000, 44100}};
    for (const auto& [from, to] : rates) {
        const auto out = TSoundTrack::resample(*constant16(from, 2000, 1000), to);
        const int frames = out->sampleCount();
        // Near either end the filter reaches outside the track, so 20 frames are left out on both
        // sides. Between them a steady level must come out exactly, with no ripple from the
        // changing filter phase.
        for (int i = 20; i < frames - 20; ++i)
            ASSERT_EQ(out->sampleValue(i, 0), 1000.0) << from << " to " << to << " at " << i;
        EXPECT_LT(out->sampleValue(0, 0), 1000.0 + 1) << "missing taps at the start";
    }
}

TEST(Resample, SaturatesInsteadOfWrapping) {
    // The step from one extreme to the other makes the filter ring beyond 16 bits on both sides.
    // It lies at output frame 200 x 44100 / 48000 = 183.75, so frames 10 to 169 checked below are
    // all before it and must stay positive.
    std::vector<qint16> step(400, 32767);
    std::fill(step.begin() + 200, step.end(), qint16(-32768));
    const auto out = TSoundTrack::resample(*makeSoundTrack16(48000, 1, step), 44100);
    double low = 0;
    double high = 0;
    out->minMaxLevel(0, low, high);
    EXPECT_EQ(high, 32767.0);
    EXPECT_EQ(low, -32768.0);
    for (int i = 10; i < 170; ++i)
        ASSERT_GT(out->sampleValue(i, 0), 0.0) << "overshoot never wraps negative at " << i;

    const auto floats = TSoundTrack::resample(
        *makeSoundTrack(TSoundFormat{48000, 32, 1, true, 3}, std::vector<float>(300, 0.25f)),
        44100);
    EXPECT_NEAR(floats->sampleValue(100, 0), 0.25, 1e-6);
    floats->minMaxLevel(0, low, high);
    EXPECT_GE(low, -1.0);
    EXPECT_LE(high, 1.0);
}

TEST(Resample, FilterKernels) {
    EXPECT_EQ(resampleFilterValue(9, 0.0), 1.0);
    EXPECT_NEAR(resampleFilterValue(9, 1.0), 0.0, 1e-15);
    EXPECT_NEAR(resampleFilterValue(9, 2.0), 0.0, 1e-15);
    // Kernel 9 is cut off at its radius of 3, so it is exactly zero there; at 1 and 2 it is zero
    // only up to rounding.
    EXPECT_EQ(resampleFilterValue(9, 3.0), 0.0);
    EXPECT_EQ(resampleFilterValue(9, -3.0), 0.0);
    EXPECT_NEAR(resampleFilterValue(2, 0.0), 8.0 / 9.0, 1e-12) << "Mitchell's cubic peaks at 8/9";
    // Each kernel has to be symmetric, and all but type 2 are 1 at the centre. Type 13 has no
    // kernel, which the radius of 0 below shows.
    for (int type = 1; type <= 12; ++type) {
        if (type != 2) {
            EXPECT_NEAR(resampleFilterValue(type, 0.0), 1.0, 1e-12) << type;
        }
        EXPECT_EQ(resampleFilterValue(type, 0.4), resampleFilterValue(type, -0.4)) << type;
    }
    EXPECT_EQ(resampleFilterRadius(9), 3);
    EXPECT_EQ(resampleFilterRadius(1), 1);
    EXPECT_EQ(resampleFilterRadius(13), 0);
}

TEST(Mix, AddsWeightedTracksAndSaturates) {
    struct Case {
        const char* name;
        TSoundFormat format;
        double a, b, w1, w2, expected;
    };
    const TSoundFormat mono8u{44100, 8, 1, false, 1};
    const TSoundFormat mono32{44100, 32, 1, true, 1};
    const TSoundFormat mono32f{44100, 32, 1, true, 3};
    // For unsigned samples the weights apply to the distance from 128: 200 + 200 is 72 + 72 = 144,
    // clamped to 127, and two tracks of silence stay silent. The two 32-bit maxima add up to
    // 4294967294, which needs a wider sum. In the last case the weights 5 and -1 become 2 and 0,
    // giving 2000.
    const Case cases[] = {
        {"16-bit clamps high", mono16, 30000, 10000, 1, 1, 32767},
        {"16-bit clamps low", mono16, -30000, -10000, 1, 1, -32768},
        {"truncates toward zero", mono16, 3, 0, 0.5, 0, 1},
        {"unsigned clamps", mono8u, 200, 200, 1, 1, 255 - 128},
        {"unsigned centre", mono8u, 128, 128, 1, 1, 0},
        {"unsigned halves", mono8u, 100, 100, 0.5, 0.5, 100 - 128},
        {"32-bit does not wrap", mono32, 2147483647, 2147483647, 1, 1, 2147483647},
        {"float clamps", mono32f, 0.75, 0.75, 1, 1, 1.0},
        {"a clip gain above 1 is louder", mono16, 0, 1000, 1, 1.5, 1500},
        {"weights clamp into 0..2", mono16, 1000, 1000, 5, -1, 2000},
    };
    for (const Case& c : cases) {
        // Writes the raw stored value into a one-frame track, so 128 means silence for the
        // unsigned format.
        const auto make = [&c](double v) {
            auto track = TSoundTrack::create(c.format, 1);
            if (c.format.sampleType != 1)
                *reinterpret_cast<float*>(track->buffer()) = float(v);
            else if (c.format.bitsPerSample == 8)
                track->buffer()[0] = uchar(v);
            else if (c.format.bitsPerSample == 16)
                *reinterpret_cast<qint16*>(track->buffer()) = qint16(v);
            else
                *reinterpret_cast<qint32*>(track->buffer()) = qint32(v);
            return track;
        };
        const auto mixed = TSoundTrack::mix(*make(c.a), *make(c.b), c.w1, c.w2);
        ASSERT_TRUE(mixed) << c.name;
        EXPECT_EQ(mixed->format(), c.format) << c.name;
        EXPECT_EQ(mixed->sampleValue(0, 0), c.expected) << c.name;
    }
}

TEST(Mix, TheLongerTrackKeepsItsWeightOverTheTail) {
    std::vector<qint32> first(20);
    std::vector<qint32> second(30);
    for (std::size_t i = 0; i < first.size(); ++i)
        first[i] = qint32(i * 100);
    // Each value ends in 1, so its half always has a fraction of .5 and tells truncation from
    // rounding. In frame 3, right channel, 700 - 35.5 = 664.5 gives 664; in frame 12, past the
    // first track, -125.5 gives -125.
    for (std::size_t i = 0; i < second.size(); ++i)
        second[i] = -qint32(i * 10 + 1);
    const auto mixed =
        TSoundTrack::mix(*makeWorkingTrack(first), *makeWorkingTrack(second), 1, 0.5);
    ASSERT_EQ(mixed->sampleCount(), 15);
    for (int i = 0; i < 15; ++i) {
        const double x2 = second[std::size_t(i * 2 + 1)];
        const double expected =
            i < 10 ? std::trunc(first[std::size_t(i * 2 + 1)] + 0.5 * x2) : std::trunc(0.5 * x2);
        EXPECT_EQ(mixed->sampleValue(i, 1), expected) << i;
    }

    // With weight 0 the longer track must not be copied unweighted into frames 10 to 14, where it
    // is alone.
    const auto muted = TSoundTrack::mix(*makeWorkingTrack(first), *makeWorkingTrack(second), 1, 0);
    for (int i = 10; i < 15; ++i)
        EXPECT_EQ(muted->sampleValue(i, 0), 0.0)
            << "a silenced track stays silent past the other's end";

    const auto floats = TSoundTrack::create(TSoundFormat{44100, 32, 2, true, 3}, 3);
    EXPECT_FALSE(TSoundTrack::mix(*floats, *makeWorkingTrack(first), 1, 1))
        << "tracks of two sample types do not mix";
}

} // namespace

/*
 * Checks the fade curves and the in-memory sound tracks: how they are created from a format, clamp
 * frame ranges, read their samples and convert into each other. Tracks are built from short sample
 * lists, changed or converted, and read back one channel at a time as doubles, so that the
 * expected numbers can be worked out by hand. Converted tracks are compared by format as well as
 * by value, since the same numbers can come from different sample types.
 */
#include "SoundTracks.h"
#include "audio/SoundFades.h"
#include "audio/TSoundSample.h"
#include "audio/TSoundTrackT.h"
#include "audio/TSoundTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

TEST(SoundFades, RampsRunSixtyDecibelsAlongASmoothstep) {
    // 60 dB down is a gain of 0.001. At x = 0.5 the smoothstep is 0.5, which leaves 30 dB, so both
    // ramps give sqrt(0.001), about 0.0316. Outside 0 to 1 the end gains hold.
    const std::tuple<double, double, double> cases[] = {
        // x, fade-in gain, fade-out gain
        {-1.0, 0.001, 1.0},
        {0.0, 0.001, 1.0},
        {0.5, std::sqrt(0.001), std::sqrt(0.001)}, // halfway in level is halfway in decibels
        {1.0, 1.0, 0.001},
        {2.0, 1.0, 0.001},
    };
    for (const auto& [x, in, out] : cases) {
        EXPECT_NEAR(fadeInGain(x), in, 1e-12) << x;
        EXPECT_NEAR(fadeOutGain(x), out, 1e-12) << x;
    }
    double previous = 0.0;
    for (int i = 0; i <= 20; ++i) {
        const double gain = fadeInGain(i / 20.0);
        EXPECT_GT(gain, previous) << "rises all the way";
        previous = gain;
    }
}

// The fields are rate, bits per sample, channels, signedness and sample type, with 1 for integers
// and 3 for floats.
const TSoundFormat mono8u{44100, 8, 1, false, 1};
const TSoundFormat mono8s{44100, 8, 1, true, 1};
const TSoundFormat mono16{44100, 16, 1, true, 1};
const TSoundFormat stereo16{44100, 16, 2, true, 1};
const TSoundFormat mono24{44100, 24, 1, true, 1};
const TSoundFormat stereo24{44100, 24, 2, true, 1};
const TSoundFormat mono32{44100, 32, 1, true, 1};
const TSoundFormat stereo32{44100, 32, 2, true, 1};
const TSoundFormat mono32f{44100, 32, 1, true, 3};
const TSoundFormat stereo32f{44100, 32, 2, true, 3};

TEST(TSoundTrack, FactoryMakesTheSampleTypeTheFormatNames) {
    struct Case {
        TSoundFormat format;
        // Bytes for one frame with all its channels. A 24-bit sample takes a 32-bit word in
        // memory, so stereo24 gives 8 and not 6.
        int sampleSize;
        // Three of the formats have 8-byte frames, so the size alone cannot tell which class was
        // made.
        bool isStereo32;
    };
    const Case cases[] = {
        {TSoundFormat{}, 8, true}, {stereo32f, 8, false}, {stereo24, 8, false},
        {mono8u, 1, false},        {stereo16, 4, false},
    };
    for (const Case& c : cases) {
        const auto track = TSoundTrack::create(c.format, 5);
        ASSERT_TRUE(track);
        EXPECT_EQ(track->sampleSize(), c.sampleSize);
        EXPECT_EQ(track->format(), c.format) << "a format recreates its own sample type";
        EXPECT_EQ(dynamic_cast<TSoundTrackT<TStereo32Sample>*>(track.get()) != nullptr,
                  c.isStereo32);
    }
    // An unsupported format gives null. In this overload the frame count, 5, comes before
    // signedness and sample type.
    EXPECT_FALSE(TSoundTrack::create(44100, 12, 1, 5, true, 1));
    EXPECT_FALSE(TSoundTrack::create(44100, 16, 3, 5, true, 1));
    EXPECT_FALSE(TSoundTrack::create(44100, 7, 2, 5, true, 1));
    EXPECT_NE(mono8u, mono8s) << "formats differing only in signedness differ";

    // Silence: unsigned 8-bit data rests at its centre, 128, reading 0.
    const auto unsignedTrack = TSoundTrack::create(mono8u, 4);
    EXPECT_EQ(unsignedTrack->buffer()[0], 128);
    EXPECT_EQ(channelValues(*unsignedTrack, 0), std::vector<double>(4, 0.0));
    EXPECT_EQ(channelValues(*TSoundTrack::create(mono16, 3), 0), std::vector<double>(3, 0.0));
}

TEST(TSoundTrack, SecondsToSampleIsACeilingThatForgivesRoundingNoise) {
    const auto track = TSoundTrack::create(TSoundFormat{}, 10);
    EXPECT_EQ(track->secondsToSample(0.0), 0);
    EXPECT_EQ(track->secondsToSample(1.0), 44100);
    EXPECT_EQ(track->secondsToSample(0.5 / 44100), 1);
    // A plain ceiling would turn 100.000000005 into 101. An excess that small is dropped, while
    // the 0.1 in the next line still counts as a new frame.
    EXPECT_EQ(track->secondsToSample(100.000000005 / 44100), 100);
    EXPECT_EQ(track->secondsToSample(100.1 / 44100), 101);
}

TEST(TSoundTrack, RangesClampIntoTheTrack) {
    std::vector<qint16> values(10);
    for (int i = 0; i < 10; ++i)
        values[std::size_t(i)] = qint16(i + 1);
    struct Blank {
        // Both ends are included, so 0..0 clears one frame. A range that clamping shrinks to one
        // frame clears nothing: 9..20 becomes 9..9. A reversed range is left alone, not swapped.
        int s0, s1;
        std::vector<double> expected;
    };
    const Blank blanks[] = {
        {0, 0, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {-5, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, // clamps down to one frame: nothing
        {8, 20, {1, 2, 3, 4, 5, 6, 7, 8, 0, 0}},
        {9, 20, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {3, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Blank& b : blanks) {
        const auto track = makeSoundTrack16(10, 1, values);
        track->blank(b.s0, b.s1);
        EXPECT_EQ(channelValues(*track, 0), b.expected) << b.s0 << ".." << b.s1;
    }

    const auto track = makeSoundTrack16(10, 1, values);
    // The range becomes 0..4, ends included, hence 5 frames. The view shares the buffer of its
    // parent, which must therefore outlive it.
    const auto view = track->extract(-3, 4);
    EXPECT_EQ(view->sampleCount(), 5);
    EXPECT_EQ(view->parent(), track.get());
    EXPECT_FALSE(view->ownsBuffer());
    reinterpret_cast<qint16*>(view->buffer())[2] = 99;
    EXPECT_EQ(track->sampleValue(2, 0), 99.0) << "a view writes into its parent";
    const auto tail = track->extract(5, 100);
    EXPECT_EQ(channelValues(*tail, 0), (std::vector<double>{6, 7, 8, 9, 10}));

    const auto source = makeSoundTrack16(10, 1, {-7, -8});
    // Position 20 clamps to 9, where one of the two source frames fits; -8 is dropped.
    track->copyAt(*source, 20);
    EXPECT_EQ(channelValues(*track, 0), (std::vector<double>{1, 2, 99, 4, 5, 6, 7, 8, 9, -7}))
        << "one frame, into the last";

    double low = 0;
    double high = 0;
    track->minMaxValue(-4, 3, 0, low, high);
    EXPECT_EQ(low, 1.0);
    EXPECT_EQ(high, 99.0);
    // With no frames the highest value comes out below the lowest, -1 against 0, so the pair
    // describes an empty range and not silence.
    const auto empty = TSoundTrack::create(mono16, 0);
    EXPECT_EQ(empty->maxValue(0, 5, 0), -1.0);
    EXPECT_EQ(empty->minValue(0, 5, 0), 0.0);
    empty->minMaxValue(0, 5, 0, low, high);
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(high, -1.0);
    EXPECT_EQ(empty->extract(0, 3)->sampleCount(), 0);
}

TEST(TSoundTrack, TypedOperationsKeepTheSampleType) {
    // A 24-bit word reads shifted by 8 bits, whatever its top byte.
    const auto word = makeSoundTrack(mono24, std::vector<quint32>{0xAAFFFFFFu, 0x00000001u});
    // The low 24 bits are all ones, which is -1, and the shift by 8 makes that -256. A 24-bit
    // track thus reads on the 32-bit scale.
    EXPECT_EQ(word->sampleValue(0, 0), -256.0);
    EXPECT_EQ(word->maxValue(0, 1, 0), 256.0);

    const auto floats = makeSoundTrack(stereo32f, std::vector<float>{0.25f, 1.5f});
    const auto right = floats->extractChannel(1);
    EXPECT_EQ(right->format(), mono32f);
    EXPECT_EQ(right->sampleValue(0, 0), 1.0) << "float channels are clamped";
    // The stereo track is a temporary that dies at the end of this statement, so extractChannel()
    // has to return samples of its own and not a view as extract() does.
    const auto left16 = makeSoundTrack16(44100, 2, {5, -6, 7, -8})->extractChannel(0);
    EXPECT_EQ(left16->format(), mono16);
    EXPECT_EQ(channelValues(*left16, 0), (std::vector<double>{5, 7}));

    const auto wide = makeSoundTrack(stereo24, std::vector<quint32>{1, 2, 3, 4});
    const auto copy = wide->clone();
    EXPECT_EQ(copy->bitsPerSample(), 24);
    EXPECT_EQ(std::memcmp(copy->buffer(), wide->buffer(), 16), 0);

    struct Nothing : TSoundTransform {};
    Nothing nothing;
    EXPECT_FALSE(wide->apply(nothing)) << "an entry the transform does not serve gives null";
}

TEST(TSoundTrack, ConvertsBetweenSampleTypes) {
    using Make = std::function<std::unique_ptr<TSoundTrack>()>;
    struct Case {
        const char* name;
        Make source;
        TSoundFormat target;
        std::vector<double> left, right; // right empty for a mono target
    };
    const auto i16 = [](const TSoundFormat& f, std::vector<qint16> v) -> Make {
        // Copies are captured because the maker is called after the parameters of this lambda are
        // gone.
        return [f, v] { return makeSoundTrack(f, v); };
    };
    const auto i32 = [](const TSoundFormat& f, std::vector<qint32> v) -> Make {
        return [f, v] { return makeSoundTrack(f, v); };
    };
    const auto u8 = [](std::vector<quint8> v) -> Make {
        return [v] { return makeSoundTrack(mono8u, v); };
    };
    const auto f32 = [](std::vector<float> v) -> Make {
        return [v] { return makeSoundTrack(mono32f, v); };
    };
    const double top = 2147483647.0;
    // Widening by 16 bits multiplies by 65536, as in 1000 to 65536000; narrowing rounds down, so
    // -1 stays -1. Unsigned 8-bit data loses its offset of 128 first: 0 is -128, times 256 is
    // -32768. A downmix halves the sum: 3 gives 1 and -3 gives -2. Float 1.0 would scale to 32768
    // or 2147483648, one too many, and stops at the largest integer.
    const Case cases[] = {
        {"mono16 to mono32", i16(mono16, {1000}), mono32, {65536000}, {}},
        {"mono32 to mono16", i32(mono32, {-1}), mono16, {-1}, {}},
        {"unsigned 0 to mono16", u8({0}), mono16, {-32768}, {}},
        {"unsigned 255 to signed 8", u8({255}), mono8s, {127}, {}},
        {"stereo16 downmix", i16(stereo16, {1000, -3000}), mono16, {-1000}, {}},
        {"stereo16 to stereo32 keeps both channels",
         i16(stereo16, {1000, -3000}),
         stereo32,
         {65536000},
         {-196608000}},
        {"stereo16 to itself", i16(stereo16, {1000, -3000}), stereo16, {1000}, {-3000}},
        {"downmix halves toward minus infinity", i16(stereo16, {3, 0, -3, 0}), mono16, {1, -2}, {}},
        {"float 0.5 to mono16", f32({0.5f}), mono16, {16384}, {}},
        {"float 1.0 to mono32", f32({1.0f}), mono32, {top}, {}},
        {"float -1.0 to mono32", f32({-1.0f}), mono32, {-2147483648.0}, {}},
        {"float 1.0 to mono16", f32({1.0f}), mono16, {32767}, {}},
        {"mono16 to float", i16(mono16, {16384, -32768}), mono32f, {0.5, -1.0}, {}},
        {"mono to stereo feeds both", i32(mono32, {7}), stereo32, {7}, {7}},
        {"stereo32 downmix does not overflow",
         i32(stereo32, {2147483647, 2147483647}),
         mono32,
         {top},
         {}},
        {"24-bit top to mono16",
         [] { return makeSoundTrack(mono24, std::vector<qint32>{0x7FFFFF}); },
         mono16,
         {32767},
         {}},
        {"24-bit -1 to signed 8",
         [] { return makeSoundTrack(mono24, std::vector<qint32>{0xFFFFFF}); },
         mono8s,
         {-1},
         {}},
    };
    for (const Case& c : cases) {
        const auto source = c.source();
        const auto converted = convertSoundTrack(*source, c.target);
        ASSERT_TRUE(converted) << c.name;
        EXPECT_EQ(converted->format(), c.target) << c.name;
        EXPECT_EQ(channelValues(*converted, 0), c.left) << c.name;
        if (!c.right.empty()) {
            EXPECT_EQ(channelValues(*converted, 1), c.right) << c.name;
        }
    }
}

TEST(TSoundTrack, ConvertToTheWorkingFormat) {
    std::vector<qint32> mono(10);
    for (int i = 0; i < 10; ++i)
        mono[std::size_t(i)] = i * 1000;
    const auto stereo = convertSoundTrack(*makeSoundTrack(mono32, mono), TSoundFormat{});
    ASSERT_TRUE(stereo);
    EXPECT_EQ(stereo->sampleCount(), 10);
    EXPECT_EQ(channelValues(*stereo, 0), channelValues(*stereo, 1));
    EXPECT_EQ(stereo->sampleValue(9, 1), 9000.0);

    const auto at48 = TSoundTrack::create(TSoundFormat{48000, 32, 2, true, 1}, 48000);
    // One second stays one second: 48000 frames become 44100.
    const auto resampled = convertSoundTrack(*at48, TSoundFormat{});
    EXPECT_EQ(resampled->format(), TSoundFormat{});
    EXPECT_EQ(resampled->sampleCount(), 44100);

    // A 22050 Hz 16-bit stereo file reaches the working format with its
    // stereo image and its level.
    std::vector<qint16> constant(2000);
    // Opposite signs in the two channels would cancel to 0 if the conversion went through mono.
    for (std::size_t i = 0; i < constant.size(); ++i)
        constant[i] = i % 2 ? -1000 : 1000;
    const auto wide = convertSoundTrack(
        *makeSoundTrack(TSoundFormat{22050, 16, 2, true, 1}, constant), TSoundFormat{});
    ASSERT_EQ(wide->sampleCount(), 2000) << "1000 frames at twice the rate";
    // The signal is constant and the frames checked lie midway, far from the ends, so resampling
    // must leave the level at 1000 * 65536.
    EXPECT_EQ(wide->sampleValue(1000, 0), 1000.0 * 65536);
    EXPECT_EQ(wide->sampleValue(1001, 1), -1000.0 * 65536);

    const auto empty =
        convertSoundTrack(*TSoundTrack::create(mono16, 0), TSoundFormat{48000, 16, 1, true, 1});
    // A source without frames gives an empty track even when the rate changes; null is for a
    // target format that cannot be made.
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->sampleCount(), 0);
    EXPECT_FALSE(convertSoundTrack(*stereo, TSoundFormat{44100, 12, 2, true, 1}));
}

} // namespace

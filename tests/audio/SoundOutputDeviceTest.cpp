/*
 * Runs the sound output device against a sink in memory, so that playback can be checked byte by
 * byte without audio hardware. The device gets its sink from a callback, starts it, and copies
 * track bytes into the QBuffer that start() returns; the tests turn those bytes back into 32-bit
 * samples. Time stands still unless a test moves it: draining makes room for more bytes, while the
 * played time that isPlaying() looks at is set apart from it.
 */
#include "SoundTracks.h"
#include "audio/TSoundOutputDevice.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A sink that takes bytes into memory: it has room for its buffer size less
// what was written since the test last let it play, and reports whatever
// played time and error the test sets.
class FakeSink : public SoundSink {
public:
    explicit FakeSink(const QAudioFormat& f)
        : m_format(f) {}

    QAudioFormat format() const override { return m_format; }
    QIODevice* start() override {
        ++starts;
        played = 0;
        written.buffer().clear();
        written.close();
        written.open(QIODevice::WriteOnly);
        state_ = QAudio::ActiveState;
        return &written;
    }
    void reset() override { ++resets; }
    void stop() override {
        ++stops;
        state_ = QAudio::StoppedState;
    }
    QAudio::State state() const override { return state_; }
    QAudio::Error error() const override { return error_; }
    // Room is the buffer size less the bytes written but not drained: with 28224 written and 20224
    // of them drained, a buffer of 28224 has 20224 free.
    qsizetype bytesFree() const override {
        return std::max<qsizetype>(0, buffer - (written.data().size() - drained));
    }
    qsizetype bufferSize() const override { return buffer; }
    void setBufferSize(qsizetype bytes) override { buffer = bytes; }
    qint64 processedUSecs() const override { return played; }
    void setVolume(double v) override { volume = v; }

    // Plays out everything written so far.
    void drain() { drained = written.data().size(); }

    QAudioFormat m_format;
    QBuffer written;
    qsizetype buffer = 0;
    // Counted in bytes from the start of written, so lowering it puts bytes back among the
    // unplayed. It does not move the played time.
    qsizetype drained = 0;
    qint64 played = 0;
    double volume = -1.0;
    int starts = 0;
    int resets = 0;
    int stops = 0;
    QAudio::State state_ = QAudio::StoppedState;
    QAudio::Error error_ = QAudio::NoError;
};

// A device whose sinks are fakes; the last one made is at hand.
struct DeviceWithFakeSinks {
    // The callback keeps the this pointer, so the struct must stay at the address where it was
    // built.
    DeviceWithFakeSinks()
        : device([this](const QAudioFormat& format) -> std::unique_ptr<SoundSink> {
            ++made;
            if (!available)
                return nullptr;
            auto fresh = std::make_unique<FakeSink>(format);
            // Only borrowed: the device owns the sink, and this pointer is good just as long as
            // the device keeps it. A refused request leaves the previous pointer in place.
            sink = fresh.get();
            return fresh;
        }) {}

    TSoundOutputDevice device;
    FakeSink* sink = nullptr;
    int made = 0;
    bool available = true;
};

// Working-format frames whose left sample is the frame index and right its
// negation, so that each written byte tells where it came from.
std::unique_ptr<TSoundTrack> countingTrack(int frames, qint32 scale = 1) {
    std::vector<qint32> values;
    for (int i = 0; i < frames; ++i) {
        values.push_back(i * scale);
        values.push_back(-i * scale);
    }
    return makeWorkingTrack(values);
}

std::vector<qint32> samplesOf(const QByteArray& bytes) {
    std::vector<qint32> values(std::size_t(bytes.size()) / 4);
    std::memcpy(values.data(), bytes.constData(), values.size() * 4);
    return values;
}

TEST(SoundOutputDevice, PlaybackQueuesTheRangeAndFeedsItEightyMillisecondsAhead) {
    DeviceWithFakeSinks out;
    const auto track = countingTrack(44100);
    EXPECT_EQ(out.device.processedUSecs(), 0);
    EXPECT_FALSE(out.device.isPlaying());

    // Half of a one-second track: 22050 frames, 176400 bytes, 500000 microseconds. No event loop
    // runs before the checks below, so the first 28224 bytes must have been written inside this
    // call.
    ASSERT_TRUE(out.device.playSamples(*track, 0, 22050, false));
    ASSERT_NE(out.sink, nullptr);
    EXPECT_EQ(out.sink->buffer, 28224) << "80 ms of 44100 Hz 32-bit stereo";
    EXPECT_EQ(out.sink->m_format.sampleFormat(), QAudioFormat::Int32);
    EXPECT_EQ(out.sink->m_format.sampleRate(), 44100);
    EXPECT_EQ(out.sink->m_format.channelCount(), 2);
    EXPECT_TRUE(out.device.feeding());
    EXPECT_EQ(out.sink->written.data().size(), 28224) << "the first feed fills the buffer";

    // Each tick tops the buffer up from where the last one stopped.
    out.sink->drain();
    out.sink->drained -= 8000; // 8000 bytes still unplayed
    // Room is now 28224 - 8000 = 20224 bytes, or 2528 whole frames, and the total rises to 48448.
    out.device.feed();
    EXPECT_EQ(out.sink->written.data().size(), 28224 + 28224 - 8000);
    const std::vector<qint32> samples = samplesOf(out.sink->written.data());
    for (std::size_t i = 0; i < samples.size(); i += 2)
        ASSERT_EQ(samples[i], qint32(i / 2)) << "frames arrive in order without gaps";

    // The timer keeps feeding on its own until everything is handed over.
    for (int tick = 0; tick < 40 && out.sink->written.data().size() < 22050 * 8; ++tick) {
        // qWait runs the event loop, which lets the timer fire. The 127952 bytes left need five
        // more fills of at most 28224, and the limit of 40 rounds ends the loop if feeding stalls.
        out.sink->drain();
        QTest::qWait(25);
    }
    EXPECT_EQ(out.sink->written.data().size(), 22050 * 8) << "last frame exclusive";

    // All handed over: still playing until the sink has played it all.
    out.sink->played = 499000;
    // 22050 frames last 500000 microseconds, so the end is told from the sink's played time and
    // not from the bytes handed over.
    EXPECT_TRUE(out.device.isPlaying());
    out.sink->played = 500000;
    EXPECT_FALSE(out.device.isPlaying());
}

TEST(SoundOutputDevice, RangesAreClampedOrderedAndSinksReused) {
    DeviceWithFakeSinks out;
    const auto track = countingTrack(1000);
    struct Case {
        qint64 first, last;
        qint64 firstFrame, bytes;
    };
    const Case cases[] = {
        {300, 100, 100, 200 * 8},      // reversed
        {900, 5000, 900, 100 * 8},     // past the end
        {-50, 10, 0, 10 * 8},          // before the start
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(out.device.playSamples(*track, c.first, c.last, false));
        EXPECT_EQ(out.sink->written.data().size(), c.bytes) << c.first << ".." << c.last;
        EXPECT_EQ(samplesOf(out.sink->written.data()).front(), c.firstFrame);
    }
    EXPECT_EQ(out.made, 1) << "a sink of the same format is restarted, not remade";
    // The first play finds no sink to reset; the two after it reset the running one before
    // starting it again.
    EXPECT_EQ(out.sink->resets, 2);
    EXPECT_EQ(out.sink->starts, 3);

    // An equal first and last frame queue nothing and play nothing.
    EXPECT_FALSE(out.device.playSamples(*track, 40, 40, false));
    // The last range handed over 10 frames and none counts as played yet, so false here means that
    // the empty request has ended that playback too.
    EXPECT_FALSE(out.device.isPlaying());

    // Another rate needs another sink.
    const auto other = makeSoundTrack(TSoundFormat{22050, 32, 2, true, 1},
                                      std::vector<qint32>(200, 7));
    ASSERT_TRUE(out.device.playSamples(*other, 0, 100, false));
    EXPECT_EQ(out.made, 2);
    // The buffer keeps its length in time, not in bytes: 80 ms at 22050 Hz is 14112 bytes.
    EXPECT_EQ(out.sink->buffer, 22050 * 8 * 80 / 1000);
}

TEST(SoundOutputDevice, LoopingWrapsInsideOneFeedAndKeepsPlaying) {
    DeviceWithFakeSinks out;
    const auto track = countingTrack(100);
    ASSERT_TRUE(out.device.playSamples(*track, 0, 100, true));
    // 28224 bytes of room take the 800-byte range 35 times and a part.
    const std::vector<qint32> samples = samplesOf(out.sink->written.data());
    // 35 rounds take 28000 bytes, and the last 224 hold 28 frames, so this write ends in the
    // middle of the range, at frame 27.
    ASSERT_EQ(samples.size(), 28224u / 4);
    for (std::size_t i = 0; i < samples.size(); i += 2)
        ASSERT_EQ(samples[i], qint32((i / 2) % 100));
    out.sink->played = 10'000'000;
    EXPECT_TRUE(out.device.isPlaying()) << "a loop plays until stopped";

    out.device.stop();
    EXPECT_FALSE(out.device.isPlaying());
    EXPECT_FALSE(out.device.feeding());
    EXPECT_EQ(out.sink->state(), QAudio::StoppedState) << "stopped, but kept for reuse";
}

TEST(SoundOutputDevice, AScrubSnippetIsWrittenWholeWithFadedEdges) {
    DeviceWithFakeSinks out;
    const qint32 level = 1 << 20;
    const auto track = makeWorkingTrack(std::vector<qint32>(2 * 44100, level));
    // One frame at 25 fps.
    ASSERT_TRUE(out.device.play(*track, 0.0, 1.0 / 25, false, true));
    EXPECT_FALSE(out.device.feeding()) << "no timer for a snippet";
    EXPECT_GE(out.sink->buffer, 35280) << "at least 200 ms";
    const std::vector<qint32> samples = samplesOf(out.sink->written.data());
    ASSERT_EQ(samples.size(), 2u * 1764) << "written in one go";

    // 4 ms is 176.4 frames, cut to 176.
    const int n = 176; // 4 ms at 44100 Hz
    for (int j = 0; j < n; ++j) {
        // The two ramps are not mirror images: rising starts at exactly 0, while falling starts at
        // the full level and ends at 5957, one step above 0. The products are taken in double and
        // cut to an integer, and the exact comparison depends on that rounding.
        const qint32 rising = qint32(double(level) * j / n);
        const qint32 falling = qint32(double(level) * (n - j) / n);
        ASSERT_EQ(samples[2 * j], rising) << j;
        ASSERT_EQ(samples[2 * j + 1], rising) << j;
        ASSERT_EQ(samples[2 * (1764 - n + j)], falling) << j;
    }
    EXPECT_EQ(samples[2 * n], level) << "the middle is left alone";
    EXPECT_EQ(samples[2 * (1764 - n - 1)], level);
    EXPECT_EQ(track->sampleValue(0, 0), level) << "the track itself is not faded";

    // The next frame's snippet reuses the sink, which is still running.
    out.sink->drain();
    ASSERT_TRUE(out.device.play(*track, 1.0 / 25, 2.0 / 25, false, true));
    EXPECT_EQ(out.made, 1);
    EXPECT_EQ(out.sink->starts, 1);
    EXPECT_EQ(out.sink->written.data().size(), 2 * 1764 * 8);

    // A full-scale sample at the falling edge's first frame stays in range.
    const auto loud = makeWorkingTrack(std::vector<qint32>(2 * 1764, 2147483647));
    out.sink->drain();
    ASSERT_TRUE(out.device.play(*loud, 0.0, 1.0 / 25, false, true));
    // Taking the last 1764 frames leaves the newest snippet alone. At its frame 1588 the factor is
    // 176/176, and 2147483647 * 176 would not fit 32 bits before the division.
    const std::vector<qint32> loudSamples = samplesOf(out.sink->written.data().right(1764 * 8));
    EXPECT_EQ(loudSamples[2 * (1764 - n)], 2147483647);
}

TEST(SoundOutputDevice, DiscardingLetsTheSinkRunOutAndVolumeIsKept) {
    DeviceWithFakeSinks out;
    // No sink exists yet, so the device has to remember the volume and pass it on once playing
    // makes one.
    out.device.setVolume(1.995);
    EXPECT_DOUBLE_EQ(out.device.volume(), 1.995);
    const auto track = countingTrack(44100);
    ASSERT_TRUE(out.device.playSamples(*track, 0, 44100, false));
    EXPECT_DOUBLE_EQ(out.sink->volume, 1.995) << "the sink limits it, not the device";
    out.device.setVolume(0.25);
    EXPECT_DOUBLE_EQ(out.sink->volume, 0.25);

    out.device.discardQueue();
    EXPECT_FALSE(out.device.isPlaying());
    EXPECT_EQ(out.sink->state(), QAudio::ActiveState) << "what the sink holds plays out";
    const qsizetype before = out.sink->written.data().size();
    out.sink->drain();
    // The buffer has room again, so an unchanged size shows that the queue is empty rather than
    // the sink full.
    out.device.feed();
    EXPECT_EQ(out.sink->written.data().size(), before);
}

TEST(SoundOutputDevice, ASinkErrorEndsTheQueueAndAMissingOutputStartsNothing) {
    DeviceWithFakeSinks out;
    const auto track = countingTrack(44100);
    ASSERT_TRUE(out.device.playSamples(*track, 0, 44100, false));
    out.sink->error_ = QAudio::UnderrunError;
    out.sink->drain();
    const qsizetype before = out.sink->written.data().size();
    out.device.feed();
    EXPECT_GT(out.sink->written.data().size(), before) << "an underrun is fed on";

    out.sink->error_ = QAudio::IOError;
    // Draining first makes room, so that a full buffer cannot be the reason why nothing is
    // written.
    out.sink->drain();
    const qsizetype atError = out.sink->written.data().size();
    out.device.feed();
    EXPECT_EQ(out.sink->written.data().size(), atError);
    EXPECT_FALSE(out.device.isPlaying());

    DeviceWithFakeSinks none;
    // The device asks for a sink when it plays, not when it is built, so setting this here is
    // early enough.
    none.available = false;
    EXPECT_FALSE(none.device.playSamples(*track, 0, 100, false));
    EXPECT_FALSE(none.device.isPlaying());
    EXPECT_EQ(none.device.processedUSecs(), 0);
}

TEST(SoundOutputDevice, EachTrackIsAnnouncedInItsOwnSampleFormat) {
    struct Case {
        // The fields are rate, bits, channels, signedness and sample type, where 1 marks integers
        // and 3 floats. Bits alone do not settle the result: 32 gives Int32 for type 1 and Float
        // for type 3.
        TSoundFormat format;
        QAudioFormat::SampleFormat announced;
    };
    const Case cases[] = {
        {TSoundFormat{}, QAudioFormat::Int32},
        {TSoundFormat{44100, 32, 2, true, 3}, QAudioFormat::Float}, // not read as integers
        {TSoundFormat{22050, 16, 1, true, 1}, QAudioFormat::Int16},
        {TSoundFormat{8000, 8, 1, false, 1}, QAudioFormat::UInt8},
    };
    for (const Case& c : cases) {
        DeviceWithFakeSinks out;
        const auto track = TSoundTrack::create(c.format, 1000);
        ASSERT_TRUE(out.device.playSamples(*track, 0, 1000, false));
        EXPECT_EQ(out.sink->m_format.sampleFormat(), c.announced) << c.format.bitsPerSample;
        EXPECT_EQ(out.sink->m_format.sampleRate(), c.format.sampleRate);
        EXPECT_EQ(out.sink->m_format.channelCount(), c.format.channelCount);
    }
}

} // namespace

/*
 * Checks the reading and writing of WAV files. Most inputs are put together in memory from
 * little-endian numbers, chunks and a RIFF wrapper, then decoded from the bytes or through a file
 * on disk; either way the samples come out as 32-bit signed integers at the file's own rate and
 * channel count. Damaged input must give null, both from a full load and from the headers alone.
 * The writer is checked by decoding what it wrote. Some tests also need the sox program or files
 * from the test data folder.
 */
#include "FuzzCorpus.h"
#include "OtherPrograms.h"
#include "SoundTracks.h"
#include "audio/TSoundTrackReaderWav.h"
#include "audio/TSoundTrackWriterWav.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace {

// The byte order is fixed here, whatever the host uses. A negative sample is passed as its
// unsigned pattern: -3000 as 62536, bytes 48 F4.
QByteArray le16(quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    return QByteArray(b, 2);
}

QByteArray le32(quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

// The declared size can differ from the real one, to build a chunk that lies about its length.
// 0xFFFFFFFF means the body's own size and so cannot itself be declared. The id must have four
// characters, and no pad byte is added after an odd body.
QByteArray chunk(const char* id, const QByteArray& body, quint32 declared = 0xFFFFFFFFu) {
    return QByteArray(id, 4) + le32(declared == 0xFFFFFFFFu ? quint32(body.size()) : declared) +
           body;
}

// A negative blockAlign is worked out: 2 channels of 16 bits give 4. An explicit 0 is kept, which
// the damaged files rely on. The byte rate is an unsigned product, so a huge rate wraps around.
QByteArray fmtBody(quint16 tag, quint16 channels, quint32 rate, quint16 bits, int blockAlign = -1) {
    const quint16 align = blockAlign < 0 ? quint16(channels * bits / 8) : quint16(blockAlign);
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
}

// The sub-format GUID starts with the plain format tag.
QByteArray extensibleFmtBody(quint16 subTag, quint16 channels, quint32 rate, quint16 bits) {
    // The extension is 22 bytes long: 2 for the valid bits, 4 for the channel mask and 16 for the
    // GUID, whose last 14 are filler here. That makes a body of 40 bytes.
    return fmtBody(0xFFFE, channels, rate, bits) + le16(22) + le16(bits) + le32(0) + le16(subTag) +
           QByteArray(14, '\x01');
}

// The size counts "WAVE" and the chunks but not the 8 bytes before them: a lone 16-byte fmt chunk
// gives 4 + 24 = 28.
QByteArray riff(const QByteArray& chunks) {
    return "RIFF" + le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}

TEST(Wav, ReadsEveryPcmLayoutAsThirtyTwoBitIntegers) {
    struct Case {
        const char* name;
        QByteArray bytes;
        int rate, channels, frames;
        // First-channel values on the 32-bit scale: 16-bit samples times 65536, 8-bit ones less
        // 128 and times 16777216, floats times 2147483648.
        std::vector<double> left;
    };
    const QByteArray pcm16 = le16(1000) + le16(quint16(-3000)) + le16(2) + le16(4);
    // The LIST chunk declares 27 bytes without its pad byte, so a reader that steps just 27 would
    // look for the next id one byte early. The 24-bit case declares 4 data bytes for frames of 3:
    // the last byte makes no frame, and 01 02 83 become 0x83020100.
    const Case cases[] = {
        {"16-bit stereo keeps its rate and both channels",
         riff(chunk("fmt ", fmtBody(1, 2, 22050, 16)) + chunk("data", pcm16)),
         22050,
         2,
         2,
         {1000.0 * 65536, 2.0 * 65536}},
        {"RIFF id is not checked",
         "JUNK" + riff(chunk("fmt ", fmtBody(1, 1, 8000, 16)) + chunk("data", le16(5))).mid(4),
         8000,
         1,
         1,
         {5.0 * 65536}},
        {"an odd unknown chunk is skipped with its pad byte",
         riff(chunk("LIST", QByteArray(27, 'x')) + QByteArray(1, '\0') +
              chunk("fmt ", fmtBody(1, 1, 8000, 16)) + chunk("data", le16(7))),
         8000,
         1,
         1,
         {7.0 * 65536}},
        {"an 18-byte fmt chunk",
         riff(chunk("fmt ", fmtBody(1, 1, 8000, 16) + le16(0)) + chunk("data", le16(9))),
         8000,
         1,
         1,
         {9.0 * 65536}},
        {"24-bit values widen",
         riff(chunk("fmt ", fmtBody(1, 1, 8000, 24)) +
              chunk("data", QByteArray("\x01\x02\x83", 3) + '\0')),
         8000,
         1,
         1,
         {double(qint32(0x83020100u))}},
        {"8-bit data is unsigned",
         riff(chunk("fmt ", fmtBody(1, 1, 8000, 8)) + chunk("data", QByteArray("\x80\xff", 2))),
         8000,
         1,
         2,
         {0.0, 127.0 * 16777216}},
        {"32-bit float",
         riff(chunk("fmt ", fmtBody(3, 1, 8000, 32)) +
              chunk("data",
                    [] {
                        const float half = 0.5f;
                        return QByteArray(reinterpret_cast<const char*>(&half), 4);
                    }())),
         8000,
         1,
         1,
         {1073741824.0}},
        {"an extensible header with 32-bit integers",
         riff(chunk("fmt ", extensibleFmtBody(1, 1, 8000, 32)) + chunk("data", le32(70000))),
         8000,
         1,
         1,
         {70000.0}},
        {"an extensible header with floats",
         riff(chunk("fmt ", extensibleFmtBody(3, 1, 8000, 32)) +
              chunk("data",
                    [] {
                        const float half = 0.5f;
                        return QByteArray(reinterpret_cast<const char*>(&half), 4);
                    }())),
         8000,
         1,
         1,
         {1073741824.0}},
        {"a data chunk longer than the file is read as far as it goes",
         riff(chunk("fmt ", fmtBody(1, 1, 8000, 16)) + chunk("data", le16(3) + le16(4), 1000000)),
         8000,
         1,
         2,
         {3.0 * 65536, 4.0 * 65536}},
    };
    for (const Case& c : cases) {
        const auto track = loadWavFromBytes(c.bytes);
        ASSERT_TRUE(track) << c.name;
        EXPECT_EQ(track->format(), (TSoundFormat{c.rate, 32, c.channels, true, 1})) << c.name;
        EXPECT_EQ(track->sampleCount(), c.frames) << c.name;
        EXPECT_EQ(channelValues(*track, 0), c.left) << c.name;
    }
    // The table holds left values alone, so the right channel is checked here for the first case,
    // which must stay a stereo one.
    const auto stereo = loadWavFromBytes(cases[0].bytes);
    EXPECT_EQ(channelValues(*stereo, 1), (std::vector<double>{-3000.0 * 65536, 4.0 * 65536}));
}

TEST(Wav, RefusesDamagedAndHostileFiles) {
    // Both chunks are good, so a case that pairs one of them with a damaged part tests that part
    // alone.
    const QByteArray fmt = chunk("fmt ", fmtBody(1, 1, 8000, 16));
    const QByteArray data = chunk("data", le16(1));
    // Mono 16-bit data needs a block align of 2, so 0 and 4000 are both refused. The JUNK chunk's
    // samples would start at byte 44; adding 0xFFFFFFF0 carries the walk past the end of the file,
    // whereas a 32-bit sum would wrap to 28, back inside it.
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"not WAVE", "RIFF" + le32(4) + "AVI "},
        {"no chunks", riff(QByteArray())},
        {"no data", riff(fmt)},
        {"no fmt", riff(data)},
        {"truncated fmt", riff(QByteArray("fmt ") + le32(16) + QByteArray(6, '\0'))},
        {"short fmt", riff(chunk("fmt ", QByteArray(8, '\1')) + data)},
        {"zero block align", riff(chunk("fmt ", fmtBody(1, 1, 8000, 16, 0)) + data)},
        {"block align disagrees", riff(chunk("fmt ", fmtBody(1, 1, 8000, 16, 4000)) + data)},
        {"three channels", riff(chunk("fmt ", fmtBody(1, 3, 8000, 16)) + data)},
        {"no channels", riff(chunk("fmt ", fmtBody(1, 0, 8000, 16)) + data)},
        {"12 bits", riff(chunk("fmt ", fmtBody(1, 1, 8000, 12)) + data)},
        {"rate 0", riff(chunk("fmt ", fmtBody(1, 1, 0, 16)) + data)},
        {"rate 1", riff(chunk("fmt ", fmtBody(1, 1, 1, 16)) + data)},
        {"huge rate", riff(chunk("fmt ", fmtBody(1, 1, 0xFFFFFFF0u, 16)) + data)},
        {"a chunk skipping past the end hides the data",
         riff(fmt + chunk("JUNK", QByteArray(), 0xFFFFFFF0u) + data)},
        // Formats left to the decoder rather than misread as PCM.
        {"IMA ADPCM", riff(chunk("fmt ", fmtBody(0x11, 1, 8000, 4, 256)) + data)},
        {"64-bit float",
         riff(chunk("fmt ", fmtBody(3, 1, 8000, 64)) + chunk("data", le32(0) + le32(0)))},
        {"16-bit float", riff(chunk("fmt ", fmtBody(3, 1, 8000, 16)) + data)},
        {"MPEG data named 16-bit", riff(chunk("fmt ", fmtBody(0x55, 1, 8000, 16)) + data)},
        {"16-bit u-law", riff(chunk("fmt ", fmtBody(7, 1, 8000, 16)) + data)},
    };
    // The headers alone refuse a file as reading it does.
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("damaged.wav"));
    for (const auto& [name, bytes] : cases) {
        EXPECT_FALSE(loadWavFromBytes(bytes)) << name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                    file.write(bytes) == bytes.size())
            << name;
        // Closing writes out what QFile still buffers, before the reader opens the same path.
        file.close();
        EXPECT_FALSE(TSoundTrackReaderWav(path).load()) << name;
        EXPECT_FALSE(TSoundTrackReaderWav(path).shape()) << name;
    }

    // Every prefix of a good file gives a track or null, never a crash.
    const QByteArray good = riff(fmt + chunk("data", QByteArray(64, '\5')));
    // Runs from no bytes to all 108. The result is ignored because a cut inside the samples can
    // still give a shorter track.
    for (int n = 0; n <= good.size(); ++n)
        (void)loadWavFromBytes(good.left(n));
    EXPECT_FALSE(TSoundTrackReaderWav(QStringLiteral("/nonexistent/sound.wav")).load());
    EXPECT_FALSE(TSoundTrackReaderWav(QStringLiteral("/nonexistent/sound.wav")).shape());
}

// A file is read block by block; its track equals the one its bytes give,
// across block ends and for a data chunk cut short, every value in its own
// place; its headers alone tell the same shape.
TEST(Wav, AFileReadsAsItsBytesAcrossBlocks) {
    const QTemporaryDir folder;
    constexpr int frames = 150001;
    // Stays within -4194303 to 4194303, inside 24 bits, and steps by 37 from sample to sample, so
    // that a lost or repeated one changes the values that follow.
    const auto pcm24Value = [](int i) { return (i * 37) % 8388607 - 4194303; };
    const auto pcm16Value = [](int i) { return qint16(i * 7919); };
    const auto pcm8Value = [](int i) { return quint8(i * 29); };
    QByteArray pcm24;
    QByteArray pcm16;
    QByteArray pcm8;
    QByteArray muLaw;
    for (int i = 0; i < frames * 2; ++i) {
        const qint32 value = pcm24Value(i);
        // Takes the three low bytes, which come first in memory on a little-endian host.
        pcm24 += QByteArray(reinterpret_cast<const char*>(&value), 3);
        pcm16 += le16(quint16(pcm16Value(i)));
        muLaw += char(i * 13);
    }
    for (int i = 0; i < frames; ++i)
        pcm8 += char(pcm8Value(i));
    const auto riff24 = riff(chunk("fmt ", fmtBody(1, 2, 48000, 24)) + chunk("data", pcm24));
    struct Case {
        const char* name;
        QByteArray bytes;
        int frames;
        // The 32-bit value of the i-th interleaved sample; none where only
        // the file and the bytes are compared.
        std::function<qint32(int)> value;
    };
    // The cut file keeps 300000 - 44 = 299956 bytes of samples: 49992 whole frames of 6 bytes and
    // 4 bytes left over, while its data chunk still declares 900006.
    const Case cases[] = {
        {"24-bit stereo", riff24, frames, [&](int i) { return pcm24Value(i) * 256; }},
        {"16-bit stereo", riff(chunk("fmt ", fmtBody(1, 2, 44100, 16)) + chunk("data", pcm16)),
         frames, [&](int i) { return qint32(pcm16Value(i)) * 65536; }},
        {"8-bit mono", riff(chunk("fmt ", fmtBody(1, 1, 11025, 8)) + chunk("data", pcm8)), frames,
         [&](int i) { return (qint32(pcm8Value(i)) - 128) * 16777216; }},
        {"u-law stereo", riff(chunk("fmt ", fmtBody(7, 2, 8000, 8)) + chunk("data", muLaw)), frames,
         nullptr},
        {"cut short", riff24.left(300000), (300000 - 44) / 6,
         [&](int i) { return pcm24Value(i) * 256; }},
    };
    for (const Case& c : cases) {
        const QString path = folder.filePath(QString::fromLatin1(c.name) + QStringLiteral(".wav"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(c.bytes) == c.bytes.size())
            << c.name;
        file.close();
        const std::unique_ptr<TSoundTrack> fromFile = TSoundTrackReaderWav(path).load();
        const std::unique_ptr<TSoundTrack> fromBytes = loadWavFromBytes(c.bytes);
        ASSERT_TRUE(fromFile && fromBytes) << c.name;
        ASSERT_EQ(fromFile->sampleCount(), c.frames) << c.name;
        ASSERT_EQ(fromBytes->sampleCount(), c.frames) << c.name;
        // Frame counts and sizes have to agree before memcmp runs, or it could read past the
        // shorter buffer.
        ASSERT_EQ(fromFile->sampleSize(), fromBytes->sampleSize()) << c.name;
        EXPECT_EQ(std::memcmp(fromFile->buffer(), fromBytes->buffer(),
                              std::size_t(fromFile->sampleCount()) * fromFile->sampleSize()),
                  0)
            << c.name;
        // For the cut file the shape has to give the 49992 frames that are there, not the 150001
        // that the data chunk declares.
        const std::optional<WavShape> shape = TSoundTrackReaderWav(path).shape();
        ASSERT_TRUE(shape) << c.name;
        EXPECT_EQ(shape->frames, c.frames) << c.name;
        EXPECT_EQ(shape->sampleRate, fromFile->sampleRate()) << c.name;
        if (!c.value)
            continue;
        const auto* read = reinterpret_cast<const qint32*>(fromFile->buffer());
        const int values = c.frames * fromFile->channelCount();
        // Counted rather than asserted one by one, since a shift could otherwise report up to
        // 300002 failures.
        int wrong = 0;
        for (int i = 0; i < values; ++i)
            wrong += read[i] != c.value(i);
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

TEST(Wav, CompandedSamplesDecodeAsSoxDecodesThem) {
    // SoX writes each file and decodes it to 16-bit PCM; both must agree to
    // the sample, which 8-bit PCM reading of the same bytes never does.
    const QTemporaryDir dir;
    struct Case {
        const char* encoding;
        int channels;
    };
    for (const Case& c : {Case{"u-law", 1}, Case{"a-law", 1}, Case{"u-law", 2}, Case{"a-law", 2}}) {
        SCOPED_TRACE(std::string(c.encoding) + " " + std::to_string(c.channels));
        const QString name = QStringLiteral("%1-%2").arg(QLatin1String(c.encoding)).arg(c.channels);
        const QString companded = dir.filePath(name + QStringLiteral(".wav"));
        const QString reference = dir.filePath(name + QStringLiteral("-pcm.wav"));
        // 0.05 s at 8000 Hz gives the 400 frames expected below.
        ASSERT_TRUE(runOtherProgram(
            QStringLiteral("sox"),
            {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("8000"),
             QStringLiteral("-c"), QString::number(c.channels), QStringLiteral("-e"),
             QLatin1String(c.encoding), companded, QStringLiteral("synth"), QStringLiteral("0.05"),
             QStringLiteral("sine"), QStringLiteral("440"), QStringLiteral("sine"),
             QStringLiteral("1000"), QStringLiteral("gain"), QStringLiteral("-1")}));
        // The reference goes through the same reader as plain 16-bit PCM, so both tracks arrive on
        // the 32-bit scale and can be compared for equality.
        ASSERT_TRUE(
            runOtherProgram(QStringLiteral("sox"),
                            {companded, QStringLiteral("-e"), QStringLiteral("signed-integer"),
                             QStringLiteral("-b"), QStringLiteral("16"), reference}));
        const auto track = TSoundTrackReaderWav(companded).load();
        const auto expected = TSoundTrackReaderWav(reference).load();
        ASSERT_TRUE(track);
        ASSERT_TRUE(expected);
        EXPECT_EQ(track->format(), (TSoundFormat{8000, 32, c.channels, true, 1}));
        ASSERT_EQ(track->sampleCount(), 400);
        for (int channel = 0; channel < c.channels; ++channel)
            EXPECT_EQ(channelValues(*track, channel), channelValues(*expected, channel));
        // A gain of -1 dB leaves a peak of about 0.89 of full scale, which clears 0.8 on both
        // sides. Without this check two silent tracks would agree as well.
        double low = 0, high = 0;
        track->minMaxLevel(0, low, high);
        EXPECT_GT(high, 0.8 * 2147483648.0) << "a loud tone, not silence";
        EXPECT_LT(low, -0.8 * 2147483648.0);
    }
}

// A NaN fails every ordered comparison, so a clamp may let it through, and casting it to an
// integer is undefined in C++. It therefore has to become 0 while the file is decoded.
TEST(Wav, ANotANumberSampleIsSilence) {
    QFile file(testDataFolder() + QStringLiteral("/fuzz/wav/crash-float-nan-sample.wav"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto track = loadWavFromBytes(file.readAll());
    ASSERT_TRUE(track);
    ASSERT_EQ(track->sampleCount(), 1);
    EXPECT_EQ(track->sampleValue(0, 0), 0.0);
    const auto working = convertSoundTrack(*track, TSoundFormat{});
    ASSERT_TRUE(working);
    for (int i = 0; i < working->sampleCount(); ++i)
        EXPECT_EQ(working->sampleValue(i, 0), 0.0) << i;
}

// SoX and FFmpeg put a float chunk at byte 58 or 114, off a float's
// alignment: every sample type reads the same wherever its chunk starts.
TEST(Wav, SamplesReadTheSameAtAnyChunkOffset) {
    float floats[] = {0.5f, -0.25f, 1.0f, -1.0f, 0.125f, 0.0f};
    QByteArray floatBytes(reinterpret_cast<const char*>(floats), sizeof floats);
    const struct {
        const char* name;
        QByteArray fmt;
        QByteArray samples;
    } layouts[] = {
        {"float", fmtBody(3, 2, 44100, 32), floatBytes},
        {"32-bit", fmtBody(1, 2, 44100, 32), QByteArray("\x01\x02\x03\x04\xF0\xE0\xD0\xC0", 8)},
        {"16-bit", fmtBody(1, 1, 8000, 16), le16(0x1234) + le16(0xFEDC)},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const auto read = [&](int padding) {
            const QByteArray before =
                padding ? chunk("fact", QByteArray(padding, '\0')) : QByteArray();
            return loadWavFromBytes(
                riff(chunk("fmt ", layout.fmt) + before + chunk("data", layout.samples)));
        };
        const auto aligned = read(0);
        ASSERT_TRUE(aligned);
        // The samples start at 52 + padding: 54, 58 and 114, each 2 past a multiple of 4, against
        // 44 without the extra chunk. An even padding needs no pad byte.
        for (const int padding : {2, 6, 62}) {
            const auto shifted = read(padding);
            ASSERT_TRUE(shifted) << padding;
            ASSERT_EQ(shifted->sampleCount(), aligned->sampleCount());
            for (int c = 0; c < aligned->channelCount(); ++c)
                EXPECT_EQ(channelValues(*shifted, c), channelValues(*aligned, c)) << padding;
        }
    }
    QFile sox(testDataFolder() +
              QStringLiteral("/fuzz/wav/unsafe-f32-data-at-58-misaligned-read.wav"));
    ASSERT_TRUE(sox.open(QIODevice::ReadOnly));
    const auto track = loadWavFromBytes(sox.readAll());
    ASSERT_TRUE(track);
    EXPECT_EQ(track->sampleCount(), 9);
    // The right channel of the last frame, where an error in offset or stride adds up. The
    // tolerance is a millionth of full scale, as the expected value is given to eight digits.
    EXPECT_NEAR(track->sampleValue(8, 1), 0.37162918 * 2147483648.0, 2147483648.0 * 1e-6);
}

TEST(Wav, FuzzSeedsReachTheWorkingFormat) {
    const auto corpus = fuzzCorpus("wav");
    // An empty corpus would let the loop below pass without checking a thing.
    ASSERT_FALSE(corpus.isEmpty());
    for (const auto& [name, bytes] : corpus) {
        const auto track = loadWavFromBytes(bytes);
        ASSERT_TRUE(track) << name.toStdString();
        EXPECT_TRUE(convertSoundTrack(*track, TSoundFormat{})) << name.toStdString();
    }
}

TEST(Wav, WritesAHeaderThatReadsBack) {
    const auto second = TSoundTrack::create(TSoundFormat{}, 44100);
    const QByteArray bytes = wavBytes(*second);
    // 44100 frames of 8 bytes are 352800. The RIFF size at byte 4 adds the 36 header bytes that
    // follow it; byte 28 holds the bytes per second and byte 32 the bytes per frame.
    ASSERT_EQ(bytes.size(), 44 + 352800);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 4), 352836u);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 28), 352800u);
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 32), 8);

    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("round.wav"));
    // Includes both ends of the qint32 range. The lowest is written as a difference because
    // 2147483648 does not fit an int.
    const auto track = makeWorkingTrack({1, -2, 2147483647, -2147483647 - 1});
    ASSERT_TRUE(TSoundTrackWriterWav(path).save(*track));
    const auto back = TSoundTrackReaderWav(path).load();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->format(), TSoundFormat{});
    EXPECT_EQ(channelValues(*back, 0), (std::vector<double>{1, 2147483647}));
    EXPECT_EQ(channelValues(*back, 1), (std::vector<double>{-2, -2147483648.0}));

    const auto packed =
        makeSoundTrack(TSoundFormat{8000, 24, 1, true, 1}, std::vector<qint32>{0x123456, -2});
    const auto unpacked = loadWavFromBytes(wavBytes(*packed));
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(channelValues(*unpacked, 0), (std::vector<double>{0x12345600, -512}));
}

TEST(Wav, EveryDepthAndLayoutRoundTrips) {
    // Each written file reads back as the same sound in 32-bit integers.
    std::vector<std::unique_ptr<TSoundTrack>> tracks;
    // The same four bytes make four mono frames here and two stereo ones in the next track; 0, 128
    // and 255 are the lowest, resting and highest values.
    tracks.push_back(
        makeSoundTrack(TSoundFormat{8000, 8, 1, false, 1}, std::vector<quint8>{0, 128, 255, 1}));
    tracks.push_back(
        makeSoundTrack(TSoundFormat{8000, 8, 2, false, 1}, std::vector<quint8>{0, 128, 255, 1}));
    tracks.push_back(makeSoundTrack16(22050, 1, {-32768, 0, 32767, 5}));
    tracks.push_back(makeSoundTrack16(22050, 2, {-32768, 0, 32767, 5}));
    tracks.push_back(makeSoundTrack(TSoundFormat{44100, 24, 2, true, 1},
                                    std::vector<qint32>{-8388608, 0, 8388607, 77}));
    tracks.push_back(makeSoundTrack(TSoundFormat{48000, 32, 1, true, 1},
                                    std::vector<qint32>{-2147483647 - 1, 0, 2147483647, 9}));
    tracks.push_back(
        makeSoundTrack(TSoundFormat{48000, 32, 2, true, 3}, std::vector<float>{-1, 0, 0.5f, 1}));
    for (const auto& track : tracks) {
        ASSERT_TRUE(track);
        const TSoundFormat f = track->format();
        SCOPED_TRACE(testing::Message() << f.bitsPerSample << " bits, " << f.channelCount
                                        << " channels, type " << f.sampleType);
        const QByteArray bytes = wavBytes(*track);
        // Byte 20 holds the format tag, straight after the 12-byte RIFF header and the 8-byte
        // header of the fmt chunk.
        EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 20), f.sampleType == 1 ? 1 : 3)
            << "floats are marked as floats";
        const auto back = loadWavFromBytes(bytes);
        ASSERT_TRUE(back);
        // Rate and channels stay as they are, so only the sample type changes. The expected values
        // come from convertSoundTrack() and not from fixed numbers, which ties the reader's
        // scaling to the converter's.
        const auto expected =
            convertSoundTrack(*track, TSoundFormat{f.sampleRate, 32, f.channelCount, true, 1});
        EXPECT_EQ(back->format(), expected->format());
        for (int c = 0; c < f.channelCount; ++c)
            EXPECT_EQ(channelValues(*back, c), channelValues(*expected, c));
    }
}

} // namespace

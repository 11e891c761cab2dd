/*
 * Checks the conversion of sound files to 16-bit WAV: the samples and header it writes, its
 * fallback decoder, its error texts, its memory use and the file it leaves or removes. A test
 * writes or generates a source in a temporary folder, runs decodeAudioToWav and reads the result
 * back through readHeader() or loadWavFromBytes(). The choice of decoder is a process-wide switch,
 * which FfmpegOff turns off for a scope. The writer behind the files is also tested alone, against
 * a device that runs out of room.
 */
#include "devices/AudioDecoder.h"
#include "ExternalTools.h"
#include "FuzzCorpus.h"
#include "MemoryCap.h"
#include "SoundTracks.h"
#include "audio/TSoundTrackReaderWav.h"
#include "audio/TSoundTrackWriterWav.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Reads the list of files mapped into this process, which Linux offers under /proc. Where that
// file cannot be opened the answer is false. The name is matched without a version suffix, so any
// version of the library counts.
bool codecLibraryLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libavcodec.so");
}

// Read before any test runs: a linked codec library would be loaded already.
const bool codecLoadedAtStart = codecLibraryLoaded();

TEST(AudioDecoder, OpensTheCodecLibrariesOnlyWhenItDecodes) {
    EXPECT_FALSE(codecLoadedAtStart) << "the program starts without FFmpeg";
    const QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("tone.wav"));
    // 800 samples at 8000 Hz make a tenth of a second, enough for a real decode.
    ASSERT_TRUE(TSoundTrackWriterWav(source).save(
        *makeSoundTrack16(8000, 1, std::vector<qint16>(800, 8000))));
    QString error;
    ASSERT_TRUE(decodeAudioToWav(source, dir.filePath(QStringLiteral("out.wav")), &error))
        << error.toStdString();
    // The library is still mapped after the call, so this also shows that the first check could
    // have failed and was not blind.
    EXPECT_TRUE(codecLibraryLoaded());
}

TEST(AudioDecoder, DecodesToSixteenBitWavAtTheSoundsOwnRate) {
    const QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("float.wav"));
    std::vector<float> values;
    // The values are interleaved, left then right, so 4000 rounds give 4000 samples per channel.
    // Different levels and signs reveal swapped or mixed channels.
    for (int i = 0; i < 4000; ++i) {
        values.push_back(0.5f);
        values.push_back(-0.25f);
    }
    ASSERT_TRUE(TSoundTrackWriterWav(source).save(
        *makeSoundTrack(TSoundFormat{22050, 32, 2, true, 3}, values)));
    const QString wav = dir.filePath(QStringLiteral("out.wav"));
    QString error;
    ASSERT_TRUE(decodeAudioToWav(source, wav, &error)) << error.toStdString();

    QFile file(wav);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A plain header takes 44 bytes; anything above that is sound, and the fixed offset below is
    // within the data.
    ASSERT_GT(bytes.size(), 44);
    // Offset 34 holds the bits per sample, low byte first. The length is given because the second
    // byte is zero and would otherwise end the string.
    EXPECT_EQ(bytes.mid(34, 2), QByteArray("\x10\x00", 2)) << "16 bits";
    const auto track = loadWavFromBytes(bytes);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->sampleRate(), 22050);
    EXPECT_EQ(track->channelCount(), 2);
    EXPECT_EQ(track->sampleCount(), 4000);
    // sampleValue is scaled to 32 bits, so dividing by 2^31 gives -1 to 1. One 16-bit step is
    // about 0.00003, well within the tolerance.
    EXPECT_NEAR(track->sampleValue(100, 0) / 2147483648.0, 0.5, 1e-3);
    EXPECT_NEAR(track->sampleValue(100, 1) / 2147483648.0, -0.25, 1e-3);
}

TEST(AudioDecoder, FailuresSayWhyAndLeaveNoFile) {
    const QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("out.wav"));
    // An old result already lies at the target, so the test can tell a removed file from one that
    // was never written.
    QFile stale(wav);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("old");
    stale.close();

    QString error;
    EXPECT_FALSE(decodeAudioToWav(dir.filePath(QStringLiteral("absent.mp3")), wav, &error));
    EXPECT_EQ(error, QStringLiteral("The source audio file does not exist."));

    const QString junk = dir.filePath(QStringLiteral("junk.mp3"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A run of one repeated byte under an .mp3 name, so both decoders get to try it and the
    // message names both.
    file.write(QByteArray(5000, '\x5a'));
    file.close();
    EXPECT_FALSE(decodeAudioToWav(junk, wav, &error));
    EXPECT_EQ(error, QStringLiteral("Unable to decode the source audio file. Neither FFmpeg's "
                                    "libraries nor libmpg123 could read it."));
    EXPECT_FALSE(QFileInfo::exists(wav)) << "the old file went first";
    // The error argument is left out here, so a failure has to cope without a place for its text.
    EXPECT_FALSE(decodeAudioToWav(dir.path(), wav)) << "a folder is no sound";
}

// Fields of the 44 byte header in host byte order. The zero defaults stand for a file too short to
// hold one.
struct WavHeader {
    QByteArray riff, wave, fmt, data;
    quint32 riffSize = 0, dataSize = 0, byteRate = 0, sampleRate = 0;
    quint16 format = 0, channels = 0, blockAlign = 0, bits = 0;
};

WavHeader readHeader(const QByteArray& bytes) {
    WavHeader h;
    // Keeps the fixed offsets below within the data. The empty names returned here then fail the
    // comparison with RIFF.
    if (bytes.size() < 44)
        return h;
    const char* b = bytes.constData();
    h.riff = bytes.left(4);
    h.riffSize = qFromLittleEndian<quint32>(b + 4);
    h.wave = bytes.mid(8, 4);
    h.fmt = bytes.mid(12, 4);
    // The four bytes at 16, the length of the format block, are skipped. The offsets hold for a
    // header whose data block follows directly at 36, with no other blocks between.
    h.format = qFromLittleEndian<quint16>(b + 20);
    h.channels = qFromLittleEndian<quint16>(b + 22);
    h.sampleRate = qFromLittleEndian<quint32>(b + 24);
    h.byteRate = qFromLittleEndian<quint32>(b + 28);
    h.blockAlign = qFromLittleEndian<quint16>(b + 32);
    h.bits = qFromLittleEndian<quint16>(b + 34);
    h.data = bytes.mid(36, 4);
    h.dataSize = qFromLittleEndian<quint32>(b + 40);
    return h;
}

// A file that cannot be opened reads as empty, which readHeader turns into a blank header.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Turns the FFmpeg path off for its lifetime, so that a failed ASSERT, which returns early, still
// turns it on again for later tests. The destructor sets the switch to on and not to its former
// state, so two of these must not overlap.
struct FfmpegOff {
    FfmpegOff() { setFfmpegAudioDecodingEnabled(false); }
    ~FfmpegOff() { setFfmpegAudioDecodingEnabled(true); }
};

// MP3s that ffmpeg makes decode to 16-bit WAVs at their own rate and channel
// count, through FFmpeg and through the libmpg123 fallback alike.
TEST(AudioDecoder, Mp3sKeepTheirRateAndChannelsThroughEitherDecoder) {
    const QTemporaryDir dir;
    struct Case {
        int rate;
        int channels;
        bool fallback;
        const char* name;
    };
    // The fallback cases spell the extension in capitals and in mixed case, so the check for an
    // MP3 name has to ignore case.
    for (const Case& c : {Case{44100, 2, false, "stereo.mp3"}, Case{22050, 1, false, "mono.mp3"},
                          Case{44100, 2, true, "STEREO.MP3"}, Case{22050, 1, true, "mono.Mp3"}}) {
        SCOPED_TRACE(c.name);
        const QString source = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(makeTone(source, c.rate, c.channels, 1.0));
        // Filled in for the fallback cases alone; it is destroyed at the end of each round, so the
        // next case starts with FFmpeg on.
        std::optional<FfmpegOff> off;
        if (c.fallback)
            off.emplace();
        const QString wav = dir.filePath(QStringLiteral("out.wav"));
        QString error;
        ASSERT_TRUE(decodeAudioToWav(source, wav, &error)) << error.toStdString();
        const QByteArray bytes = readAll(wav);
        const WavHeader h = readHeader(bytes);
        EXPECT_EQ(h.riff, "RIFF");
        EXPECT_EQ(h.wave, "WAVE");
        EXPECT_EQ(h.fmt, "fmt ");
        EXPECT_EQ(h.data, "data");
        // Format 1 is uncompressed PCM. For 44100 Hz stereo the fields below come to 4 bytes per
        // block and 176400 bytes per second.
        EXPECT_EQ(h.format, 1);
        EXPECT_EQ(h.channels, c.channels);
        EXPECT_EQ(h.sampleRate, quint32(c.rate));
        EXPECT_EQ(h.bits, 16);
        EXPECT_EQ(h.blockAlign, 2 * c.channels);
        EXPECT_EQ(h.byteRate, quint32(c.rate * 2 * c.channels));
        EXPECT_EQ(h.dataSize, quint32(bytes.size() - 44));
        // The RIFF size counts all that follows its own field, so of the 44 header bytes 36 are
        // added to the data.
        EXPECT_EQ(h.riffSize, h.dataSize + 36);
        // About one second of sound (the encoder pads a little).
        EXPECT_NEAR(double(h.dataSize) / h.byteRate, 1.0, 0.1);
        const auto track = loadWavFromBytes(bytes);
        ASSERT_TRUE(track);
        // Sizes alone would also fit a silent file, so the loudest sample of the first channel has
        // to exceed a twentieth of full scale.
        double peak = 0;
        for (int i = 0; i < track->sampleCount(); ++i)
            peak = std::max(peak, std::abs(double(track->sampleValue(i, 0))));
        EXPECT_GT(peak / 2147483648.0, 0.05) << "the tone is there";
    }
}

// An MP3 whose frames turn from stereo to mono halfway: the stream is
// refused or decoded whole, never read past the planes a frame holds.
TEST(AudioDecoder, AStreamThatChangesItsChannelsMidwayIsSafe) {
    const QTemporaryDir dir;
    const QString stereo = dir.filePath(QStringLiteral("stereo.mp3"));
    const QString mono = dir.filePath(QStringLiteral("mono.mp3"));
    ASSERT_TRUE(makeTone(stereo, 44100, 2, 0.5));
    ASSERT_TRUE(makeTone(mono, 44100, 1, 0.5));
    const QString joined = dir.filePath(QStringLiteral("joined.mp3"));
    {
        // The inner scope closes the file, so its content is written out before the decoder opens
        // it.
        QFile out(joined);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(readAll(stereo) + readAll(mono));
    }
    for (const bool ffmpeg : {true, false}) {
        SCOPED_TRACE(ffmpeg ? "codec libraries" : "fallback");
        std::optional<FfmpegOff> off;
        if (!ffmpeg)
            off.emplace();
        const QString wav = dir.filePath(QStringLiteral("out.wav"));
        QString error;
        // Either outcome is accepted, but not a half one: success needs a data size that matches
        // the file, and failure needs a reason and no file.
        if (decodeAudioToWav(joined, wav, &error)) {
            const QByteArray bytes = readAll(wav);
            EXPECT_EQ(readHeader(bytes).dataSize, quint32(bytes.size() - 44));
        } else {
            EXPECT_FALSE(error.isEmpty());
            EXPECT_FALSE(QFileInfo::exists(wav));
        }
    }
}

TEST(AudioDecoder, OnlyAnMp3NameIsRetriedWithTheFallback) {
    const QTemporaryDir dir;
    const QString mp3 = dir.filePath(QStringLiteral("tone.mp3"));
    ASSERT_TRUE(makeTone(mp3, 44100, 1, 0.5));
    const QString other = dir.filePath(QStringLiteral("tone.bin"));
    // The bytes are the same under both names, so the different results below can come from the
    // name alone.
    ASSERT_TRUE(QFile::copy(mp3, other));
    // Stays in force to the end of the test, so the fallback is the one decoder left for both
    // calls.
    const FfmpegOff off;
    const QString wav = dir.filePath(QStringLiteral("out.wav"));
    QString error;
    EXPECT_FALSE(decodeAudioToWav(other, wav, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Unable to decode the source audio file.")));
    EXPECT_FALSE(QFileInfo::exists(wav));
    EXPECT_TRUE(decodeAudioToWav(mp3, wav, &error)) << error.toStdString();
}

// Lists of other files posing as sounds are not followed.
TEST(AudioDecoder, PlaylistsAndConcatListsAreRefused) {
    const QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.wav"));
    // The lists point to a sound that exists and can be read, so a refusal cannot be put down to a
    // missing target.
    ASSERT_TRUE(makeTone(real, 8000, 1, 0.5));
    const QList<QPair<QString, QByteArray>> lists = {
        {QStringLiteral("concat.ogg"), "ffconcat version 1.0\nfile '" + real.toUtf8() + "'\n"},
        {QStringLiteral("list.flac"), "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nfile://" +
                                          real.toUtf8() + "\n#EXT-X-ENDLIST\n"},
    };
    for (const auto& [name, content] : lists) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        const QString wav = dir.filePath(QStringLiteral("out.wav"));
        EXPECT_FALSE(decodeAudioToWav(path, wav));
        EXPECT_FALSE(QFileInfo::exists(wav));
    }
}

// A device that takes only so many bytes, as a full disk does.
class ShortDevice : public QIODevice {
public:
    explicit ShortDevice(qint64 room)
        : m_room(room) {
        // Opens itself, since QIODevice refuses writes to a device that is not open.
        open(QIODevice::WriteOnly);
    }
    // Bytes accepted so far; never more than the room given to the constructor.
    qint64 written = 0;

protected:
    // QIODevice requires the function; the device is opened for writing, so it reports an error.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override {
        // Takes what still fits and returns that count. A full device returns 0 and not -1, so the
        // writer has to compare the count with the size it asked for.
        const qint64 taken = std::min(size, m_room - written);
        written += taken;
        return taken;
    }

private:
    qint64 m_room;
};

TEST(AudioDecoder, ShortWritesAndOversizeSoundsFail) {
    const QByteArray block(1 << 20, '\x11');
    // Room for the header and one and a half blocks: the first block of 1 MiB fits, the second is
    // cut in the middle.
    ShortDevice disk(44 + 3 * block.size() / 2);
    WavStreamWriter writer(disk, 44100, 2, 16);
    ASSERT_TRUE(writer.start());
    EXPECT_TRUE(writer.append(block.constData(), block.size()));
    EXPECT_FALSE(writer.append(block.constData(), block.size())) << "half the block went in";
    EXPECT_EQ(writer.error(), QStringLiteral("Unable to write the WAV file."));

    // Past 4 GiB the size fields would wrap: refused before it is written.
    ShortDevice endless(qint64(1) << 40);
    WavStreamWriter big(endless, 44100, 2, 16);
    ASSERT_TRUE(big.start());
    const QByteArray huge(64 << 20, '\0');
    qint64 taken = 0;
    while (big.append(huge.constData(), huge.size()))
        taken += huge.size();
    // The RIFF size is 32 bits wide and includes 36 header bytes, which leaves 4294967259 for
    // data. In blocks of 64 MiB that is 63 accepted, 4227858432 bytes; the 64th would pass the
    // limit. The lower bound shows that the refusal does not come a block too early.
    EXPECT_LE(taken, qint64(0xFFFFFFFFu) - 36);
    EXPECT_GT(taken, qint64(0xFFFFFFFFu) - 36 - huge.size());
    EXPECT_EQ(big.error(),
              QStringLiteral("The sound is too long for a WAV file (more than 4 GiB)."));
}

TEST(AudioDecoder, AWavIsUsableWithAtLeastOneDataByte) {
    const QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.wav"));
    const QString one = dir.filePath(QStringLiteral("one.wav"));
    ASSERT_TRUE(writeWavFile(empty, QByteArray(), 44100, 2, 16));
    // One byte is less than a full stereo sample of 4 bytes, but the check asks for data and not
    // for whole samples.
    ASSERT_TRUE(writeWavFile(one, QByteArray(1, '\x01'), 44100, 2, 16));
    EXPECT_EQ(QFileInfo(empty).size(), 44);
    EXPECT_FALSE(isNonEmptyWav(empty));
    EXPECT_TRUE(isNonEmptyWav(one));
    EXPECT_FALSE(isNonEmptyWav(dir.filePath(QStringLiteral("absent.wav"))));
    QString error;
    // The parent folders do not exist and are not created, so opening the target fails.
    EXPECT_FALSE(writeWavFile(dir.filePath(QStringLiteral("no/such/folder.wav")), QByteArray(4, 0),
                              8000, 1, 16, &error));
    EXPECT_EQ(error, QStringLiteral("Unable to create the WAV file."));
}

// A long sound streams to the file: decoding ten minutes (53 MB of samples)
// needs only a few megabytes more than the program already holds.
TEST(AudioDecoder, ALongMp3IsDecodedInBlocks) {
    const QTemporaryDir dir;
    const QString mp3 = dir.filePath(QStringLiteral("long.mp3"));
    ASSERT_TRUE(makeTone(mp3, 44100, 1, 600.0, {QStringLiteral("-b:a"), QStringLiteral("32k")}));
    const QString wav = dir.filePath(QStringLiteral("long.wav"));
    // The first decode loads the libraries outside the cap.
    ASSERT_TRUE(decodeAudioToWav(mp3, wav));
    // 600 seconds of 44100 samples at 2 bytes are 52920000 bytes; the tolerance is one second of
    // sound.
    EXPECT_NEAR(QFileInfo(wav).size(), 600 * 44100 * 2, 44100 * 2);
    // Runs the two decoders one after the other; FFmpeg is switched off after the first has
    // finished, and a failure of either makes the result false.
    const auto decodeBoth = [&] {
        if (!decodeAudioToWav(mp3, wav))
            return false;
        const FfmpegOff off;
        return decodeAudioToWav(mp3, wav);
    };
    // The cap of 24 MiB is less than half of the decoded sound, so a decoder that gathered all
    // samples before writing would not pass.
    EXPECT_TRUE(runsWithinMemory(24 << 20, decodeBoth));
}

// Every file of the corpus, named ".mp3" so the fallback is tried too: a
// decode that succeeds leaves a usable WAV, one that fails says why and
// leaves none.
TEST(AudioDecoder, FuzzCorpusDecodesToAWavOrToAReason) {
    const auto inputs = fuzzCorpus("audio_decode");
    // Without this an empty or missing corpus would pass, as the loop would check nothing.
    ASSERT_FALSE(inputs.isEmpty());
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name.toStdString());
        // A new folder for each input, so no output of an earlier one can be mistaken for its
        // result.
        const QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("input.mp3"));
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        for (const bool ffmpeg : {true, false}) {
            SCOPED_TRACE(ffmpeg ? "codec libraries" : "fallback");
            std::optional<FfmpegOff> off;
            if (!ffmpeg)
                off.emplace();
            // Each decoder writes to its own name, so a WAV left by the first cannot upset the
            // check that a failed second leaves none.
            const QString wav =
                dir.filePath(ffmpeg ? QStringLiteral("a.wav") : QStringLiteral("b.wav"));
            QString error;
            const bool decoded = decodeAudioToWav(source, wav, &error);
            if (decoded) {
                EXPECT_TRUE(isNonEmptyWav(wav));
            } else {
                EXPECT_FALSE(QFileInfo::exists(wav));
                EXPECT_FALSE(error.isEmpty());
            }
            // Inputs whose name starts with seed- are required to decode, which keeps the test
            // from passing when all is refused. This is asked of FFmpeg alone; the fallback may
            // turn them down with a reason.
            if (ffmpeg && name.startsWith(QLatin1String("seed-"))) {
                EXPECT_TRUE(decoded) << error.toStdString();
            }
        }
    }
}

} // namespace

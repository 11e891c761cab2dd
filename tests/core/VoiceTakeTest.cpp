/*
 * Builds small WAV files in memory to check where a voice take is placed on the timeline and how
 * its samples are cut or padded. Placement splits an offset into whole frames plus leftover
 * silence or trimming, and the edit then has to keep samples and header sizes consistent.
 */
#include "motion/VoiceTake.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// A canonical WAV of the given frames, each sample byte `fill`.
QByteArray wavOf(int frames, int bits, int channels = 1, int rate = 100, char fill = 7) {
    const int frameBytes = channels * bits / 8;
    QByteArray wav(44, '\0');
    // WAV numbers are little-endian whatever the host uses, so the fields are converted on
    // writing.
    const auto put32 = [&wav](int at, quint32 v) { qToLittleEndian<quint32>(v, wav.data() + at); };
    const auto put16 = [&wav](int at, quint16 v) { qToLittleEndian<quint16>(v, wav.data() + at); };
    wav.replace(0, 4, "RIFF");
    wav.replace(8, 8, "WAVEfmt ");
    put32(16, 16);
    put16(20, 1);
    put16(22, quint16(channels));
    put32(24, quint32(rate));
    put32(28, quint32(rate * frameBytes));
    put16(32, quint16(frameBytes));
    put16(34, quint16(bits));
    wav.replace(36, 4, "data");
    put32(40, quint32(frames * frameBytes));
    // Counts everything after the first 8 bytes: 36 more header bytes plus the samples.
    put32(4, quint32(frames * frameBytes + 36));
    wav.append(QByteArray(frames * frameBytes, fill));
    return wav;
}

TEST(VoiceTake, PlacementByOffset) {
    // At 24 frames per second, 0.5 s is 12 frames, so 10 becomes 22. An offset of -1 s from frame
    // 5 gives -19, so the start is 0 and 19 frames are trimmed.
    const struct {
        double offset;
        int start;
        int expectedStart;
        double pad, trim;
    } rows[] = {
        {0.5, 10, 22, 0.0, 0.0},        // whole frames only
        {0.51, 10, 22, 0.24 / 24, 0.0}, // a quarter frame of silence
        {-1.0, 5, 0, 0.0, 19.0 / 24},   // before frame 0: the start is cut
        {0.004, 7, 7, 0.0, 0.0},        // too small to count
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.offset);
        const VoicePlacement placed = voiceTakePlacement(row.offset, 24, row.start);
        EXPECT_EQ(placed.startFrame, row.expectedStart);
        EXPECT_NEAR(placed.padSeconds, row.pad, 1e-9);
        EXPECT_NEAR(placed.trimSeconds, row.trim, 1e-9);
    }
}

TEST(VoiceTake, TrimAndPadEditTheSamplesAndTheSizes) {
    QByteArray wav = wavOf(100, 16);
    // At 100 samples per second this cuts 10 and adds 5, leaving 95 samples or 190 bytes. The
    // first 10 bytes are silence.
    EXPECT_EQ(trimAndPadWav(wav, 0.1, 0.05), WavEdit::Changed);
    EXPECT_EQ(wav.size(), 44 + (100 - 10 + 5) * 2);
    EXPECT_EQ(readLe32(wav, 40), (100 - 10 + 5) * 2);
    EXPECT_EQ(readLe32(wav, 4), (100 - 10 + 5) * 2 + 36);
    EXPECT_EQ(wav.at(44), 0) << "silence in front";
    EXPECT_EQ(wav.at(44 + 10), 7);

    QByteArray bytes8 = wavOf(10, 8);
    EXPECT_EQ(trimAndPadWav(bytes8, 0, 0.02), WavEdit::Changed);
    EXPECT_EQ(quint8(bytes8.at(44)), 128) << "8-bit silence is the middle value";

    QByteArray same = wavOf(10, 16);
    EXPECT_EQ(trimAndPadWav(same, 0, 0), WavEdit::Unchanged);
    QByteArray padTooLong = wavOf(10, 16);
    EXPECT_EQ(trimAndPadWav(padTooLong, 0, 3.5), WavEdit::Refused) << "over three seconds";
    QByteArray allCut = wavOf(10, 16);
    // The cut of 0.1 s equals the whole take of 10 samples.
    EXPECT_EQ(trimAndPadWav(allCut, 0.1, 0), WavEdit::NothingLeft);
    EXPECT_TRUE(allCut.isEmpty());
    QByteArray shifted = wavOf(10, 16);
    shifted.replace(36, 4, "LIST");
    const QByteArray before = shifted;
    // The data chunk isn't at its expected position, so the bytes must come back untouched.
    EXPECT_EQ(trimAndPadWav(shifted, 0.05, 0), WavEdit::Refused);
    EXPECT_EQ(shifted, before);
    QByteArray shortFile("RIFF");
    EXPECT_EQ(trimAndPadWav(shortFile, 0.05, 0), WavEdit::Refused);
    QByteArray lying = wavOf(10, 16);
    qToLittleEndian<quint32>(0x7fffffff, lying.data() + 40); // claims more than it holds
    // The size is limited to the 20 bytes present; cutting 5 samples leaves 10.
    EXPECT_EQ(trimAndPadWav(lying, 0.05, 0), WavEdit::Changed);
    EXPECT_EQ(readLe32(lying, 40), 10);
}

} // namespace

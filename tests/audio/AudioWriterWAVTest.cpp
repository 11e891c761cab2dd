/*
 * Checks the WAV writer on its own by pushing one second of audio into it as a QIODevice between
 * start and stop. Data is counted and measured as it arrives, while the header sizes are completed
 * by stop, so the file is read only afterwards. Both the direct-to-file and the in-memory mode
 * must give the same bytes count and header.
 */
#include "audio/AudioWriterWAV.h"
#include "audio/TSoundTrack.h"
#include "audio/TSoundTrackReaderWav.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

QAudioFormat mono16() {
    QAudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// An unreadable file gives an empty array, so the caller's size check fails before any header
// offset is read.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a fake input pushes: one second of 44.1 kHz mono 16-bit audio in
// chunks, as an audio source would.
void pushOneSecond(AudioWriterWAV& writer) {
    // Each chunk is 4410 bytes, or 50 ms, and twenty make 88200. The one loud sample is negative,
    // so the peak is right only if the writer takes its absolute value.
    QByteArray chunk(4410, '\0');
    qToLittleEndian<qint16>(-16384, chunk.data() + 100);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(writer.write(chunk), chunk.size());
}

TEST(AudioWriterWAV, TheHeaderGoesInWhenTheTakeStops) {
    for (const bool inMemory : {false, true}) {
        // A new folder for each mode keeps the second pass from reading the first one's file.
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("recordedAudio1.wav"));
        AudioWriterWAV writer(mono16());
        qlonglong duration = -1;
        QObject::connect(&writer, &AudioWriterWAV::update, [&](qlonglong d) { duration = d; });
        ASSERT_TRUE(writer.start(path, inMemory));
        pushOneSecond(writer);
        EXPECT_EQ(duration, 1000) << "88200 bytes are one second";
        EXPECT_NEAR(writer.peakLevel(), 16384.0 / 32767.0, 1e-9);
        ASSERT_TRUE(writer.stop());

        const QByteArray bytes = readAll(path);
        ASSERT_EQ(bytes.size(), 44 + 88200) << inMemory;
        EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 4), 88236u);
        // Offset 40 holds the length of the audio data alone, and offset 20 the format tag, where
        // 1 is PCM.
        EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 40), 88200u);
        EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 20), 1);
        const auto take = loadWavFromBytes(bytes);
        ASSERT_TRUE(take) << "a finished take reads back";
        EXPECT_EQ(take->sampleCount(), 44100);
        EXPECT_EQ(take->sampleRate(), 44100);
        EXPECT_FALSE(writer.isTakeRunning());
    }
}

TEST(AudioWriterWAV, AFileThatCannotBeOpenedRefusesTheTake) {
    AudioWriterWAV writer(mono16());
    EXPECT_FALSE(writer.start(QStringLiteral("/nonexistent/folder/take.wav"), false));
    EXPECT_FALSE(writer.isTakeRunning());
    // In memory mode the path is not opened until stop, so start succeeds and the failure comes
    // late. The same writer is usable after the refused start.
    ASSERT_TRUE(writer.start(QStringLiteral("/nonexistent/folder/take.wav"), true));
    pushOneSecond(writer);
    EXPECT_FALSE(writer.stop()) << "memory mode fails where the file cannot be written";
}

} // namespace

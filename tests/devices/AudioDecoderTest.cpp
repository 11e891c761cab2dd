#include "SoundTracks.h"
#include "devices/AudioDecoder.h"
#include "sound/TSoundTrackReaderWav.h"
#include "sound/TSoundTrackWriterWav.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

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
    ASSERT_TRUE(TSoundTrackWriterWav(source).save(
        *makeSoundTrack16(8000, 1, std::vector<qint16>(800, 8000))));
    QString error;
    ASSERT_TRUE(decodeAudioToWav(source, dir.filePath(QStringLiteral("out.wav")), &error))
        << error.toStdString();
    EXPECT_TRUE(codecLibraryLoaded());
}

TEST(AudioDecoder, DecodesToSixteenBitWavAtTheSoundsOwnRate) {
    const QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("float.wav"));
    std::vector<float> values;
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
    ASSERT_GT(bytes.size(), 44);
    EXPECT_EQ(bytes.mid(34, 2), QByteArray("\x10\x00", 2)) << "16 bits";
    const auto track = loadWavFromBytes(bytes);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->sampleRate(), 22050);
    EXPECT_EQ(track->channelCount(), 2);
    EXPECT_EQ(track->sampleCount(), 4000);
    EXPECT_NEAR(track->sampleValue(100, 0) / 2147483648.0, 0.5, 1e-3);
    EXPECT_NEAR(track->sampleValue(100, 1) / 2147483648.0, -0.25, 1e-3);
}

TEST(AudioDecoder, FailuresSayWhyAndLeaveNoFile) {
    const QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("out.wav"));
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
    file.write(QByteArray(5000, '\x5a'));
    file.close();
    EXPECT_FALSE(decodeAudioToWav(junk, wav, &error));
    EXPECT_EQ(error, QStringLiteral("Unable to decode the source audio file."));
    EXPECT_FALSE(QFileInfo::exists(wav)) << "the old file went first";
    EXPECT_FALSE(decodeAudioToWav(dir.path(), wav)) << "a folder is no sound";
}

} // namespace

/*
 * Drives the recording popup through its buttons with a fake input in place of a microphone.
 * Clicking record makes the popup hand its writer to the input as a sink; the test writes audio
 * into that sink and then clicks save. The results are read from the finished file, the announced
 * path and the popup's labels. A second test has the input refuse to start and checks that no take
 * begins.
 */
#include "sound/AudioRecordingPopup.h"
#include "sound/AudioInput.h"
#include "sound/AudioWriterWAV.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// An input that records nothing by itself: the test pushes the audio.
class FakeInput : public AudioInput {
public:
    // The caller's pointer is the test's view of the input: it holds the device while recording
    // and null otherwise. The popup owns the input, so the pointer has to outlive the popup, which
    // is why the tests declare it first.
    explicit FakeInput(QIODevice** sink, bool available = true)
        : m_sink(sink)
        , m_available(available) {}
    // One channel of 16-bit samples at 44100 Hz makes 88200 bytes a second; the byte counts in the
    // test rest on this.
    QAudioFormat format() const override {
        QAudioFormat format;
        format.setSampleRate(44100);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        return format;
    }
    // A refused start also clears the pointer, so a stale sink is not left behind.
    bool start(QIODevice* sink) override {
        *m_sink = m_available ? sink : nullptr;
        return m_available;
    }
    void stop() override { *m_sink = nullptr; }

private:
    QIODevice** m_sink;
    bool m_available;
};

TEST(AudioRecordingPopup, SaveAndInsertMidTakeFinishesTheFileFirst) {
    const QTemporaryDir dir;
    const QString takes = dir.filePath(QStringLiteral("cache"));
    const QString recordings = dir.filePath(QStringLiteral("Recordings"));
    QIODevice* sink = nullptr;
    AudioRecordingPopup popup(std::make_unique<FakeInput>(&sink), takes, recordings);
    EXPECT_EQ(popup.takePath(), takes + QStringLiteral("/recordedAudio1.wav"));
    EXPECT_FALSE(popup.saveButton->isEnabled());
    QStringList announced;
    QObject::connect(&popup, &AudioRecordingPopup::audioRecorded,
                     [&](const QString& path) { announced << path; });

    popup.recordButton->click();
    ASSERT_NE(sink, nullptr) << "the input pushes into the writer";
    // 8820 bytes are a tenth of a second, so the ten chunks make exactly the 00:01.000 shown.
    const QByteArray chunk(8820, '\1');
    for (int i = 0; i < 10; ++i)
        sink->write(chunk);
    EXPECT_EQ(popup.recordTime->text(), QStringLiteral("00:01.000"));
    // click() does nothing on a disabled button, so the state is asserted before it is relied on.
    ASSERT_TRUE(popup.saveButton->isEnabled());
    popup.saveButton->click();

    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced.front(), recordings + QStringLiteral("/recordedAudio1.wav"));
    QFile saved(announced.front());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // A 44-byte WAV header and one second of audio. The RIFF size at offset 4 leaves out the first
    // 8 bytes of the file: 88244 - 8 = 88236. It depends on the final length, so it is right only
    // once the take has been closed.
    ASSERT_EQ(bytes.size(), 44 + 88200);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 4), 88236u) << "header written";
    EXPECT_EQ(sink, nullptr) << "the input stopped";
    // The take has left the cache folder and not just been copied to the recordings.
    EXPECT_FALSE(QFileInfo::exists(takes + QStringLiteral("/recordedAudio1.wav")));
    EXPECT_EQ(popup.takePath(), takes + QStringLiteral("/recordedAudio2.wav"))
        << "the next take does not overwrite the saved one";
}

TEST(AudioRecordingPopup, WithoutAnInputNothingRecords) {
    const QTemporaryDir dir;
    QIODevice* sink = nullptr;
    AudioRecordingPopup popup(std::make_unique<FakeInput>(&sink, false), dir.path(),
                              dir.filePath(QStringLiteral("Recordings")));
    QStringList announced;
    QObject::connect(&popup, &AudioRecordingPopup::audioRecorded,
                     [&](const QString& path) { announced << path; });
    popup.recordButton->click();
    EXPECT_EQ(popup.problem->text(), QStringLiteral("No audio input device is available."));
    EXPECT_FALSE(popup.saveButton->isEnabled());
    EXPECT_FALSE(popup.writer()->isTakeRunning());
    EXPECT_TRUE(announced.isEmpty());
}

} // namespace

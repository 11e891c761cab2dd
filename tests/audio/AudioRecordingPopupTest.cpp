/*
 * Drives the recording popup, the device format choice and the level meter with a fake input in
 * place of real hardware. The popup hands its input a writer, which the fake exposes through the
 * test's sink pointer; bytes written there pass through the writer into a take file in the cache
 * folder. Saving finishes that file, puts it in the recordings folder and announces the new path
 * through audioRecorded. The sink is null while nothing records, which is how the tests see a take
 * start and stop.
 */
#include "audio/AudioRecordingPopup.h"
#include "FakeAudioInput.h"
#include "FileSizeLimit.h"
#include "audio/AudioFormatChoice.h"
#include "audio/AudioInput.h"
#include "audio/AudioLevelsDisplay.h"
#include "audio/AudioWriterWAV.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// The two inputs the popup lists, the second the system's default.
std::unique_ptr<FakeAudioInput> fakeInput(QIODevice** sink, bool starts = true) {
    // The fake is given the address of the caller's sink variable and changes it as takes start
    // and stop, so that variable is declared before the popup and outlives it.
    auto input = std::make_unique<FakeAudioInput>(sink);
    input->devices = {QStringLiteral("Built-in Microphone"), QStringLiteral("USB Headset")};
    input->defaultDevice = QStringLiteral("USB Headset");
    input->starts = starts;
    return input;
}

// Save is clicked while the input is still pushing, so the popup has to stop the input and
// complete the WAV before the file changes folder. A second take then meets a name already in use
// in the recordings folder.
TEST(AudioRecordingPopup, SaveAndInsertMidTakeFinishesTheFileFirst) {
    const QTemporaryDir dir;
    const QString takes = dir.filePath(QStringLiteral("cache"));
    const QString recordings = dir.filePath(QStringLiteral("Recordings"));
    QIODevice* sink = nullptr;
    AudioRecordingPopup popup(fakeInput(&sink), takes, recordings);
    EXPECT_EQ(popup.takePath(), takes + QStringLiteral("/recordedAudio1.wav"));
    EXPECT_FALSE(popup.saveButton->isEnabled());
    QStringList announced;
    QObject::connect(&popup, &AudioRecordingPopup::audioRecorded,
                     [&](const QString& path) { announced << path; });

    popup.recordButton->click();
    ASSERT_NE(sink, nullptr) << "the input pushes into the writer";
    // At 44100 Hz, mono, 16 bits, a second takes 88200 bytes, so one chunk of 8820 bytes is 100 ms
    // and the ten below make exactly 00:01.000.
    const QByteArray chunk(8820, '\1');
    for (int i = 0; i < 10; ++i)
        sink->write(chunk);
    EXPECT_EQ(popup.recordTime->text(), QStringLiteral("00:01.000"));
    ASSERT_TRUE(popup.saveButton->isEnabled());
    popup.saveButton->click();

    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced.front(), recordings + QStringLiteral("/recordedAudio1.wav"));
    QFile saved(announced.front());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    ASSERT_EQ(bytes.size(), 44 + 88200);
    // The size field at offset 4 leaves out the first 8 bytes of the file: 44 + 88200 - 8 = 88236.
    // A header never filled in after recording would fail here.
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 4), 88236u) << "header written";
    EXPECT_EQ(sink, nullptr) << "the input stopped";
    EXPECT_FALSE(QFileInfo::exists(takes + QStringLiteral("/recordedAudio1.wav")));
    EXPECT_EQ(popup.takePath(), takes + QStringLiteral("/recordedAudio2.wav"))
        << "the next take does not overwrite the saved one";

    // Another running copy saves its take under the name this one chose
    // meanwhile: this one's goes beside it.
    const QString othersPath = recordings + QStringLiteral("/recordedAudio2.wav");
    {
        // The inner scope closes this file before the popup saves, so its bytes are on disk when
        // the name is found in use.
        QFile others(othersPath);
        ASSERT_TRUE(others.open(QIODevice::WriteOnly));
        others.write("another copy's take");
    }
    popup.recordButton->click();
    ASSERT_NE(sink, nullptr);
    sink->write(chunk);
    popup.saveButton->click();
    ASSERT_EQ(announced.size(), 2);
    // The take was recordedAudio2 in the cache folder, but that name is taken among the
    // recordings, so it moves on to 3. The read below proves the other file was not overwritten.
    EXPECT_EQ(announced.back(), recordings + QStringLiteral("/recordedAudio3.wav"));
    EXPECT_EQ(QFileInfo(announced.back()).size(), 44 + 8820);
    QFile others(othersPath);
    ASSERT_TRUE(others.open(QIODevice::ReadOnly));
    EXPECT_EQ(others.readAll(), QByteArray("another copy's take"));
}

// A write failure during the take has to surface when it is saved: no signal, a message for the
// user, and no file left in either folder.
TEST(AudioRecordingPopup, ATakeThatCouldNotBeWrittenIsNeitherKeptNorInserted) {
    const QTemporaryDir dir;
    const QString recordings = dir.filePath(QStringLiteral("Recordings"));
    QIODevice* sink = nullptr;
    AudioRecordingPopup popup(fakeInput(&sink), dir.filePath(QStringLiteral("cache")), recordings);
    QStringList announced;
    QObject::connect(&popup, &AudioRecordingPopup::audioRecorded,
                     [&](const QString& path) { announced << path; });
    const QByteArray chunk(8820, '\1');

    popup.recordButton->click();
    ASSERT_NE(sink, nullptr);
    {
        // The disk fills up a few kilobytes into the take.
        const FileSizeLimit full(4096);
        // The first chunk of 8820 bytes already passes the 4096-byte limit. Save is clicked inside
        // this scope, so the limit still holds while the take is being finished; it is lifted at
        // the closing brace.
        for (int i = 0; i < 10; ++i)
            sink->write(chunk);
        popup.saveButton->click();
    }
    EXPECT_TRUE(announced.isEmpty()) << "nothing is inserted";
    EXPECT_EQ(popup.problem->text(),
              QStringLiteral("Failed to save WAV file:\nMake sure you have write permissions in "
                             "folder."));
    // With the take gone there is nothing to save or play, so both buttons must be off, not just
    // the message shown.
    EXPECT_FALSE(popup.saveButton->isEnabled());
    EXPECT_FALSE(popup.playButton->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(popup.takePath()));
    EXPECT_FALSE(QFileInfo::exists(recordings + QStringLiteral("/recordedAudio1.wav")));

    // With room again, the next take is kept.
    popup.recordButton->click();
    // A failed take must not leave the popup stuck: the same object starts again and saves one
    // chunk, 44 + 8820 bytes.
    ASSERT_NE(sink, nullptr);
    sink->write(chunk);
    popup.saveButton->click();
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(QFileInfo(announced.front()).size(), 44 + 8820);
}

TEST(AudioRecordingPopup, WithoutAnInputNothingRecords) {
    const QTemporaryDir dir;
    QIODevice* sink = nullptr;
    // Passing false makes the fake refuse to start, which stands for a machine without a usable
    // input.
    AudioRecordingPopup popup(fakeInput(&sink, false), dir.path(),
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

TEST(AudioRecordingPopup, ControlsFollowTheTakeThroughRecordingPausingAndStopping) {
    const QTemporaryDir dir;
    QIODevice* sink = nullptr;
    auto input = fakeInput(&sink);
    // The popup takes over the input below, so this raw pointer is the test's only way to read the
    // recorded calls. It is valid only while the popup lives.
    FakeAudioInput* fake = input.get();
    AudioRecordingPopup popup(std::move(input), dir.filePath(QStringLiteral("cache")),
                              dir.filePath(QStringLiteral("Recordings")));
    EXPECT_EQ(popup.deviceList->count(), 2);
    EXPECT_EQ(popup.deviceList->currentText(), QStringLiteral("USB Headset"))
        << "the system's default input is current";
    // A QComboBox reports a current-index change while it is being filled, so this checks that
    // such a change does not reach the input as a user's choice.
    EXPECT_TRUE(fake->selections.isEmpty()) << "filling the list chooses nothing";
    popup.deviceList->setCurrentIndex(0);
    // The fake logs a selection as device name, sample rate and format code; 17 is the code the
    // format test below resolves to 16-bit mono.
    EXPECT_EQ(fake->selections, QStringList{QStringLiteral("Built-in Microphone 44100 17")});

    struct Expected {
        const char* state;
        bool record, pauseRecording, play, save, inputChoice;
    };
    // Compares every control with one expected row and prints the state's name on failure. The
    // playback pause button has no column because nothing plays in this test, so it must be off in
    // each state.
    const auto check = [&](const Expected& e) {
        EXPECT_EQ(popup.recordButton->isEnabled(), e.record) << e.state;
        EXPECT_EQ(popup.pauseRecordingButton->isEnabled(), e.pauseRecording) << e.state;
        EXPECT_EQ(popup.playButton->isEnabled(), e.play) << e.state;
        EXPECT_FALSE(popup.pausePlaybackButton->isEnabled()) << e.state;
        EXPECT_EQ(popup.saveButton->isEnabled(), e.save) << e.state;
        EXPECT_EQ(popup.deviceList->isEnabled(), e.inputChoice) << e.state;
    };
    check({"idle", true, false, false, false, true});

    popup.recordButton->click();
    ASSERT_NE(sink, nullptr);
    check({"recording", true, true, false, true, false});
    // Half of full scale in 16-bit samples.
    QByteArray chunk(4410 * 2, '\0');
    // Only sample 7 is loud and the rest are 100, so a meter showing an average would stay near
    // zero. The peak gives 16384 / 32767, about 0.50002, hence the tolerance.
    for (int i = 0; i < 4410; ++i)
        qToLittleEndian<qint16>(i == 7 ? 16384 : 100, chunk.data() + 2 * i);
    sink->write(chunk);
    EXPECT_NEAR(popup.levels->level(), 0.5, 1e-3) << "the meter follows the take";
    EXPECT_EQ(popup.recordTime->text(), QStringLiteral("00:00.100"));

    popup.pauseRecordingButton->click();
    EXPECT_EQ(fake->suspends, 1);
    // The same button suspends on the first click and resumes on the second.
    popup.pauseRecordingButton->click();
    EXPECT_EQ(fake->resumes, 1);

    // During a take the record button acts as stop, and unlike save it leaves the file at
    // takePath, ready to play.
    popup.recordButton->click();
    EXPECT_EQ(sink, nullptr);
    check({"take ready", true, false, true, true, true});
    // A level below zero means no level at all, as distinct from 0.0, which would be silence.
    EXPECT_LT(popup.levels->level(), 0.0) << "the meter is cleared";
    QFile take(popup.takePath());
    ASSERT_TRUE(take.open(QIODevice::ReadOnly));
    EXPECT_EQ(take.size(), 44 + chunk.size());
    // Pausing while nothing records does nothing.
    popup.pauseRecordingButton->click();
    EXPECT_EQ(fake->suspends, 1);
}

// Checks how a rate and format code become a QAudioFormat, then which format is picked when the
// device cannot record the wanted one.
TEST(AudioFormatChoice, TheWantedFormatOrTheFirstTheDeviceRecords) {
    const auto format = [](QAudioFormat::SampleFormat sample, int rate, int channels) {
        QAudioFormat f;
        f.setSampleFormat(sample);
        f.setSampleRate(rate);
        f.setChannelCount(channels);
        return f;
    };
    // In these codes the channel count is added to the sample width: 9 is 8 + 1, 18 is 16 + 2 and
    // 0x21 is 32 + 1. Code 0 falls back to 16-bit mono.
    EXPECT_EQ(audioFormatFromCode(8000, 9), format(QAudioFormat::UInt8, 8000, 1));
    EXPECT_EQ(audioFormatFromCode(44100, 18), format(QAudioFormat::Int16, 44100, 2));
    EXPECT_EQ(audioFormatFromCode(44100, 0x21), format(QAudioFormat::Int32, 44100, 1));
    EXPECT_EQ(audioFormatFromCode(44100, 0), format(QAudioFormat::Int16, 44100, 1));

    const QAudioFormat preferred = format(QAudioFormat::Float, 48000, 2);
    struct Case {
        const char* name;
        QList<QAudioFormat> supported;
        QList<QAudioFormat::SampleFormat> reported;
        QAudioFormat expected;
    };
    // The wanted format is 44100 Hz, 16-bit mono in each case. In the second, the preferred rate
    // and channels with another sample format win over the wanted rate with Int32. In the third,
    // Int16 is passed over although supports accepts it, because the device does not report it.
    const Case cases[] = {
        {"wanted supported",
         {format(QAudioFormat::Int16, 44100, 1)},
         {},
         format(QAudioFormat::Int16, 44100, 1)},
        {"preferred rate and channels before other sample formats",
         {format(QAudioFormat::Int16, 48000, 2), format(QAudioFormat::Int32, 44100, 1)},
         {},
         format(QAudioFormat::Int16, 48000, 2)},
        {"only the reported sample formats",
         {format(QAudioFormat::Int16, 48000, 2), format(QAudioFormat::Float, 44100, 1)},
         {QAudioFormat::Float},
         format(QAudioFormat::Float, 44100, 1)},
        {"nothing fits: the preferred format", {}, {}, preferred},
    };
    for (const Case& c : cases) {
        AudioDeviceFormats device;
        device.isNull = false;
        device.preferred = preferred;
        device.sampleFormats = c.reported;
        device.supports = [&c](const QAudioFormat& f) { return c.supported.contains(f); };
        EXPECT_EQ(chooseAudioFormat(device, 44100, 17), c.expected) << c.name;
    }
    EXPECT_EQ(chooseAudioFormat(AudioDeviceFormats{}, 22050, 18),
              format(QAudioFormat::Int16, 22050, 2))
        << "no device: the wanted format";
}

TEST(AudioLevelsDisplay, BarPeakMarkAndClippingMark) {
    // The lower bound of a colour band belongs to that band: 0.49 is still green, 0.5 is not.
    EXPECT_EQ(AudioLevelsDisplay::barColor(0.49), QColor(Qt::green));
    EXPECT_EQ(AudioLevelsDisplay::barColor(0.5), QColor(204, 205, 0));
    EXPECT_EQ(AudioLevelsDisplay::barColor(0.8), QColor(255, 115, 0));
    EXPECT_EQ(AudioLevelsDisplay::barColor(0.95), QColor(Qt::red));

    AudioLevelsDisplay display;
    display.setLevels(0.5, 0.8);
    const QImage image = display.grab().toImage();
    // The pixel positions below assume one image pixel per widget unit, so a scaled grab stops the
    // test here.
    ASSERT_EQ(image.width(), 300);
    // The bar ends near 0.5 x 300 = 150 and has one colour for its whole length, so even pixel 10
    // shows the colour of 0.5. Pixel 200 is past the bar, and 240 is 0.8 x 300, the peak mark.
    EXPECT_EQ(image.pixelColor(10, 10), QColor(204, 205, 0));
    EXPECT_EQ(image.pixelColor(200, 10), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(240, 10), QColor(64, 64, 64));

    display.setLevels(1.0, 1.0);
    EXPECT_EQ(display.grab().toImage().pixelColor(298, 10), QColor(Qt::red));
}

} // namespace

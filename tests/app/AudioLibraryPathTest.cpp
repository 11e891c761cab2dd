#include "FakeAudioInput.h"
#include "FakeSoundOutput.h"
#include "FileDialogAnswer.h"
#include "MainWindowFixture.h"
#include "SoundTracks.h"

#include "audio/AudioRecordingPopup.h"
#include "audio/AudioWriterWAV.h"
#include "audio/TSoundTrackWriterWav.h"
#include "core/CacheFolder.h"
#include "library/AudioLibrary.h"
#include "panels/Properties.h"
#include "sound/SoundService.h"
#include "widgets/IconicTabBar.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// The Sound tab's Choose opens the audio library; null when it did not show.
AudioLibrary* openAudioLibrary(MainWindow& window) {
    auto* panel = window.findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    if (!panel)
        return nullptr;
    QTest::mouseClick(panel->tabBar, Qt::LeftButton, Qt::NoModifier,
                      panel->tabBar->tabRect(Properties::SoundPage).center());
    if (!QTest::qWaitFor([&] { return panel->chooseSoundButton->isVisible(); }))
        return nullptr;
    QTest::mouseClick(panel->chooseSoundButton, Qt::LeftButton);
    AudioLibrary* library = panel->audioLibrary();
    return library && QTest::qWaitForWindowExposed(library) ? library : nullptr;
}

QString writeTone(const QTemporaryDir& folder, const QString& name, int seconds) {
    std::vector<qint16> samples(std::size_t(22050 * seconds));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = qint16((i % 100) * 300 - 15000);
    const QString path = folder.filePath(name);
    return TSoundTrackWriterWav(path).save(*makeSoundTrack16(22050, 1, samples)) ? path : QString();
}

// The library stays open while a sound added to the project meanwhile is
// decoded and the views are told; only a sound chosen in it ends it.
TEST_F(MainWindowTest, TheAudioLibraryOutlivesASoundDecodedWhileItIsOpen) {
    Director* hub = Director::instance();
    hub->sound().setSoundOutput(std::make_unique<FakeSoundOutput>());
    const QTemporaryDir folder;
    const QString added = writeTone(folder, QStringLiteral("added.wav"), 20);
    const QString chosen = writeTone(folder, QStringLiteral("chosen.wav"), 1);
    ASSERT_FALSE(added.isEmpty());
    ASSERT_FALSE(chosen.isEmpty());

    AudioLibrary* library = openAudioLibrary(*window);
    ASSERT_NE(library, nullptr);
    auto* panel = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));

    ASSERT_TRUE(hub->sound().setSound(added));
    ASSERT_EQ(hub->soundClips.clips.size(), 1u);
    const int clipId = hub->soundClips.clips.front().id;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return hub->sound().processedSoundTrackIfDecoded(clipId) != nullptr; }, 20000));
    QTest::qWait(50);
    EXPECT_TRUE(library->isVisible()) << "the decoded sound's notice closed the library";
    EXPECT_EQ(panel->soundNameLabel->text(), QStringLiteral("added.wav"));

    {
        const FileDialogAnswer answer(chosen);
        QTest::mouseClick(library->loadButton(), Qt::LeftButton);
    }
    EXPECT_EQ(hub->soundClips.clips.size(), 2u);
    EXPECT_FALSE(library->isVisible()) << "a chosen sound ends the library";
}

// A take is kept only by Save and Insert: closing the window while the
// recorder runs drops it as closing the dialog does, and before this run's
// cache folder goes, so that nothing writes into the folder once it is gone.
TEST_F(MainWindowTest, ClosingTheWindowMidRecordingDropsTheTakeBeforeTheCacheFolderGoes) {
    AudioLibrary* library = openAudioLibrary(*window);
    ASSERT_NE(library, nullptr);
    QIODevice* sink = nullptr;
    library->setInputFactory([&sink] { return std::make_unique<FakeAudioInput>(&sink); });
    AudioRecordingPopup* recorder = nullptr;
    library->setRecorderRunner([&recorder](AudioRecordingPopup& popup) {
        recorder = &popup;
        popup.show();
    });
    QTest::mouseClick(library->recordButton(), Qt::LeftButton);
    ASSERT_NE(recorder, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(recorder));
    QTest::mouseClick(recorder->recordButton, Qt::LeftButton);
    ASSERT_NE(sink, nullptr);
    sink->write(QByteArray(8820, '\1'));
    const QString cache = runCacheFolder();
    const QString take = recorder->takePath();
    ASSERT_TRUE(take.startsWith(cache + QLatin1Char('/')));
    ASSERT_TRUE(QFileInfo::exists(take));

    ASSERT_TRUE(window->close());
    EXPECT_EQ(sink, nullptr) << "the microphone records on";
    EXPECT_FALSE(recorder->writer()->isOpen()) << "the take is still being written";
    EXPECT_FALSE(QFileInfo::exists(take));
    EXPECT_FALSE(recorder->isVisible());
    EXPECT_TRUE(prompts.isEmpty()) << "nothing of the scene changed";
    window.reset();
    EXPECT_FALSE(QFileInfo::exists(cache));
}

} // namespace

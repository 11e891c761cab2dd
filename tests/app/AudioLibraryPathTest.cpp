#include "FakeSoundOutput.h"
#include "FileDialogAnswer.h"
#include "MainWindowFixture.h"
#include "SoundTracks.h"

#include "audio/TSoundTrackWriterWav.h"
#include "library/AudioLibrary.h"
#include "panels/Properties.h"
#include "sound/SoundService.h"
#include "widgets/IconicTabBar.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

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

    auto* panel = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->tabBar, Qt::LeftButton, Qt::NoModifier,
                      panel->tabBar->tabRect(Properties::SoundPage).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->chooseSoundButton->isVisible(); }));
    QTest::mouseClick(panel->chooseSoundButton, Qt::LeftButton);
    AudioLibrary* library = panel->audioLibrary();
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(library));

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

} // namespace

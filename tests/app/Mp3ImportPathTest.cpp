#include "ExternalTools.h"
#include "FakeSoundOutput.h"
#include "FileDialogAnswer.h"
#include "MainWindowFixture.h"

#include "devices/AudioDecoder.h"
#include "library/AudioLibrary.h"
#include "panels/Properties.h"
#include "sound/SoundService.h"
#include "widgets/IconicTabBar.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// An MP3 chosen in the Sound tab's audio library becomes a sound clip of its
// length even when FFmpeg cannot read it: libmpg123 decodes it instead.
TEST_F(MainWindowTest, AnMp3FromTheSoundTabIsDecodedByTheFallback) {
    Director* hub = Director::instance();
    hub->fps = 24;
    hub->sound().setSoundOutput(std::make_unique<FakeSoundOutput>());
    const QTemporaryDir folder;
    // The WAV goes into the user's audio library, where an earlier test's
    // "voice.wav" would make it "voice_1.wav": a name of this run's own.
    const QString name = QFileInfo(folder.path()).fileName();
    const QString mp3 = folder.filePath(name + QStringLiteral(".mp3"));
    ASSERT_TRUE(makeTone(mp3, 44100, 1, 2.0));
    setFfmpegAudioDecodingEnabled(false);
    struct Restore {
        ~Restore() { setFfmpegAudioDecodingEnabled(true); }
    } restore;

    auto* panel = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->tabBar, Qt::LeftButton, Qt::NoModifier,
                      panel->tabBar->tabRect(Properties::SoundPage).center());
    ASSERT_EQ(panel->currentPage(), Properties::SoundPage);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->chooseSoundButton->isVisible(); }));
    QTest::mouseClick(panel->chooseSoundButton, Qt::LeftButton);
    AudioLibrary* library = panel->audioLibrary();
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(library));

    {
        const FileDialogAnswer answer(mp3);
        QTest::mouseClick(library->loadButton(), Qt::LeftButton);
    }
    ASSERT_EQ(hub->soundClips.clips.size(), 1u);
    const SoundClip clip = hub->soundClips.clips.front();
    EXPECT_EQ(clip.displayName, name + QStringLiteral(".wav"));
    // Two seconds at 24 fps, give or take the encoder's padding.
    EXPECT_NEAR(hub->sound().soundClipFrameCount(clip.id), 48, 1);
}

} // namespace

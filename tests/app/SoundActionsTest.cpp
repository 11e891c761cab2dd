/*
 * Lays two sound clips under the playhead, triggers the split command and answers its chooser from
 * a timer. The split must touch the picked clip alone and add one new clip at the playhead.
 */
#include "MainWindowFixture.h"
#include "SoundTracks.h"
#include "core/frames/PlaybackService.h"
#include "sound/SoundService.h"

#include "TestEnvironment.h"
#include "core/Commands.h"
#include "panels/SplitAudioChooserPopup.h"

#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace {

TEST_F(MainWindowTest, SplitAudioAsksWhichOfTheClipsUnderThePlayheadToSplit) {
    Director* hub = Director::instance();
    hub->fps = 24;
    SoundKey voice;
    voice.soundFile = QStringLiteral("voice.wav");
    voice.displayName = QStringLiteral("Voice");
    const int first = hub->soundClips.addClip(0, voice);
    SoundKey rain;
    rain.soundFile = QStringLiteral("rain.wav");
    const int second = hub->soundClips.addClip(6, rain);
    // 48 frames at 24 a second last two seconds, so the clips cover frames 0 to 47 and 6 to 53,
    // and both hold frame 18.
    hub->sound().cacheSoundTrack(voice.soundFile, silentFrames(48, 24));
    hub->sound().cacheSoundTrack(rain.soundFile, silentFrames(48, 24));
    hub->playback().playhead = 18;

    QStringList rows;
    // Queued before the command is triggered, because the chooser is modal and the timer has to
    // fire while it is open.
    QTimer::singleShot(0, [&rows] {
        auto* popup = qobject_cast<SplitAudioChooserPopup*>(QApplication::activeModalWidget());
        ASSERT_NE(popup, nullptr) << "the chooser is open";
        for (int i = 0; i < popup->list->count(); ++i)
            rows << popup->list->item(i)->text();
        popup->list->setCurrentRow(1);
        const QImage shot = popup->grab().toImage();
        shot.save(QDir(pictureFolder()).filePath(QStringLiteral("split-audio-chooser.png")));
        popup->splitButton->click();
    });
    Commands::instance()->find(QStringLiteral("split_audio"))->trigger();

    // Captions count frames from one, so start 6 reads as 7. A clip without a display name shows
    // its file name.
    EXPECT_EQ(rows, QStringList({QStringLiteral("Voice (starts at frame 1)"),
                                 QStringLiteral("rain.wav (starts at frame 7)")}));
    ASSERT_EQ(hub->soundClips.clips.size(), 3u);
    EXPECT_EQ(hub->soundClips.findById(first)->trimEnd, 0) << "the first clip is whole";
    // Frame 18 is 12 frames into a clip starting at 6, and 12 / 24 s is 500 ms.
    EXPECT_EQ(hub->soundClips.findById(second)->trimEnd, 500) << "split at frame 18";
    EXPECT_EQ(hub->soundClips.clips.back().startFrame, 18);

    hub->soundClips.clear();
    hub->sound().reloadSoundTracks();
}

} // namespace

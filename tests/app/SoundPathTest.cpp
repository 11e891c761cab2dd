#include "MainWindowFixture.h"
#include "SoundTracks.h"

#include "TestEnvironment.h"
#include "core/Commands.h"
#include "core/frames/PlaybackService.h"
#include "library/AudioLibraryPopup.h"
#include "sound/AudioInput.h"
#include "sound/ProjectSoundAssets.h"
#include "sound/SoundClipEffects.h"
#include "sound/SoundService.h"
#include "sound/TSoundOutputDevice.h"
#include "sound/TSoundTrackWriterWav.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// An output that plays the working format in real time without a sound
// card and keeps what it was given.
class RecordingOutput : public TSoundOutputDevice {
public:
    void stop() override { started = false; }
    void setVolume(double) override {}
    qint64 processedUSecs() const override { return started ? clock.nsecsElapsed() / 1000 : 0; }
    bool isPlaying() const override {
        return started && clock.nsecsElapsed() / 1000 < (last - first) * 1000000 / 44100;
    }
    bool playSamples(std::shared_ptr<const TSoundTrack> track, qint64 firstFrame, qint64 lastFrame,
                     bool) override {
        played = std::move(track);
        first = firstFrame;
        last = lastFrame;
        started = true;
        clock.start();
        return true;
    }

    std::shared_ptr<const TSoundTrack> played;
    qint64 first = -1;
    qint64 last = -1;
    bool started = false;
    QElapsedTimer clock;
};

TEST_F(MainWindowTest, ASoundFromTheAudioLibraryPlaysSplitsAndSurvivesSaving) {
    Director* director = Director::instance();
    director->fps = 24;
    Layer& layer = director->layers.front();
    layer.frames[23] = layer.frames.at(0);
    auto device = std::make_unique<RecordingOutput>();
    RecordingOutput* output = device.get();
    director->sound().setSoundOutput(std::move(device));

    // One second of a steady level at 22050 Hz, stereo.
    const QTemporaryDir folder;
    const QString wav = folder.filePath(QStringLiteral("hum.wav"));
    ASSERT_TRUE(TSoundTrackWriterWav(wav).save(
        *makeSoundTrack16(22050, 2, std::vector<qint16>(2 * 22050, 8000))));

    AudioLibraryPopup library(
        [director](const QString& path) { return director->sound().setSound(path); },
        [&wav](QWidget*) { return wav; }, [] { return createDefaultAudioInput(); }, folder.path(),
        window.get());
    library.openButton->click();
    ASSERT_EQ(director->soundClips.clips.size(), 1u) << library.problem->text().toStdString();
    const SoundClip clip = director->soundClips.clips.front();
    EXPECT_TRUE(isProjectAssetRef(clip.soundFile));
    EXPECT_EQ(clip.displayName, QStringLiteral("hum.wav"));
    EXPECT_EQ(director->sound().soundClipFrameCount(clip.id), 24);
    EXPECT_EQ(director->sound().soundClipsAtFrame(12), std::vector<int>{clip.id});
    QCoreApplication::processEvents();
    window->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("sound-clip-window.png")));

    // Playback hands the device the mixed soundtrack from the playhead on.
    director->playback().playhead = 12;
    director->playback().loopPlayback = false;
    director->playback().togglePlay();
    ASSERT_TRUE(output->played);
    EXPECT_EQ(output->played->format(), TSoundFormat{});
    EXPECT_EQ(output->first, 22050) << "frame 12 at 24 fps";
    EXPECT_EQ(output->last, 44100);
    EXPECT_NEAR(output->played->sampleValue(30000, 1), 8000.0 * 65536 * volumeToGain(85),
                65536.0 * 60);
    EXPECT_FALSE(director->playback().playing);

    director->playback().playhead = 6;
    Commands::instance()->find(QStringLiteral("split_audio"))->trigger();
    ASSERT_EQ(director->soundClips.clips.size(), 2u);
    EXPECT_EQ(director->soundClips.clips[0].trimEnd, 250);
    EXPECT_EQ(director->soundClips.clips[1].startFrame, 6);
    EXPECT_EQ(director->soundClips.clips[1].trimStart, 250);
    const SoundClips split = director->soundClips;

    const QString project = folder.filePath(QStringLiteral("hum.vxproj"));
    ASSERT_TRUE(director->projectFiles().saveToFile(director->layers, false, project, false));
    director->resetScene(1920, 1080);
    director->modified = false;
    ASSERT_TRUE(director->soundClips.clips.empty());
    ASSERT_TRUE(director->projectFiles().openProject(project)) << prompts.join('\n').toStdString();
    ASSERT_EQ(director->soundClips.clips.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(director->soundClips.clips[i].soundFile, split.clips[i].soundFile);
        EXPECT_EQ(director->soundClips.clips[i].startFrame, split.clips[i].startFrame);
        EXPECT_EQ(director->soundClips.clips[i].trimStart, split.clips[i].trimStart);
        EXPECT_EQ(director->soundClips.clips[i].trimEnd, split.clips[i].trimEnd);
    }
    EXPECT_EQ(director->sound().soundClipFrameCount(director->soundClips.clips[1].id), 18)
        << "the sound kept in the project decodes again";
    director->sound().setSoundOutput(nullptr);
}

} // namespace

/*
 * Follows sounds from a file through the main window to the output device, and into a saved
 * project and back. The tests drive the window or the shared Director, and those that play
 * something then ask a fake device what it was handed: the track, its sample range, the volume and
 * whether it was a scrub. Sounds are decoded on a worker, so a first preview is waited for with
 * the event loop running. A test that installs the fake gives up ownership, keeps a raw pointer
 * for its checks, and takes the device out at its end.
 */
#include "FakeSoundOutput.h"
#include "MainWindowFixture.h"
#include "SoundTracks.h"

#include "OtherPrograms.h"
#include "TestEnvironment.h"
#include "audio/AudioInput.h"
#include "audio/ProjectSoundAssets.h"
#include "audio/SoundClipEffects.h"
#include "audio/TSoundOutputDevice.h"
#include "audio/TSoundTrackWriterWav.h"
#include "core/Commands.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/TimelineCellService.h"
#include "library/AudioLibrary.h"
#include "panels/Properties.h"
#include "panels/SoundFadeWidget.h"
#include "panels/StatusBar.h"
#include "sound/SoundService.h"
#include "widgets/IconicTabBar.h"
#include "widgets/SliderEdit.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

TEST_F(MainWindowTest, ASoundFromTheAudioLibraryPlaysSplitsAndSurvivesSaving) {
    Director* hub = Director::instance();
    hub->fps = 24;
    Layer& layer = hub->layers.front();
    // The key at frame 23 makes the scene 24 frames long, 0 to 23. That is one second at 24 fps,
    // as long as the sound, and the end of the played range below depends on it.
    layer.frames[23] = layer.frames.at(0);
    auto device = std::make_unique<FakeSoundOutput>();
    // Ownership moves to the sound service in the next step, so the raw pointer is fetched first.
    // It stays usable until another device, or null, is set.
    FakeSoundOutput* output = device.get();
    hub->sound().setSoundOutput(std::move(device));

    // One second of a steady level at 22050 Hz, stereo.
    const QTemporaryDir folder;
    const QString wav = folder.filePath(QStringLiteral("hum.wav"));
    // The vector holds one value per channel, so 2 * 22050 values make 22050 samples of stereo,
    // which is one second.
    ASSERT_TRUE(TSoundTrackWriterWav(wav).save(
        *makeSoundTrack16(22050, 2, std::vector<qint16>(2 * 22050, 8000))));

    AudioLibrary library(createDefaultAudioInput, window.get(),
                         folder.filePath(QStringLiteral("library")));
    // The runner takes the place of the file dialog and answers with the path at once. It holds
    // wav by reference, which works because wav is declared before the library and outlives it.
    library.setFileRunner([&wav](const QString&, const QString&, const QString&) { return wav; });
    QObject::connect(&library, &AudioLibrary::useSound,
                     [hub](const QString& path) { hub->sound().setSound(path); });
    library.loadButton()->click();
    ASSERT_EQ(hub->soundClips.clips.size(), 1u);
    // A copy, so that its id and file stay readable while undo, splitting and resetting change the
    // clip list.
    const SoundClip clip = hub->soundClips.clips.front();
    EXPECT_TRUE(isProjectAssetRef(clip.soundFile));
    EXPECT_EQ(clip.displayName, QStringLiteral("hum.wav"));
    // One second at 24 fps covers frames 0 to 23, so frame 12 lies inside the clip.
    EXPECT_EQ(hub->sound().soundClipFrameCount(clip.id), 24);
    EXPECT_EQ(hub->sound().soundClipsAtFrame(12), std::vector<int>{clip.id});
    QCoreApplication::processEvents();
    window->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("sound-clip-window.png")));

    // The Sound tab's play button previews the selected clip with its
    // effects through the output device; a second press stops it.
    hub->timelineCells().selectSoundClip(clip.id);
    // This change is the one that Ctrl+Z takes back further down, so no other undoable edit may
    // come between the two.
    hub->sound().setSoundSpeed(200);
    auto* panel = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    ASSERT_NE(panel, nullptr);
    // The click goes to the tab itself, because the play button has to be visible before it can be
    // pressed like a user would.
    QTest::mouseClick(panel->tabBar, Qt::LeftButton, Qt::NoModifier,
                      panel->tabBar->tabRect(Properties::SoundPage).center());
    ASSERT_TRUE(panel->soundPlayButton->isVisible());
    // While held is set, the preview is still running when the checks look at it and ends only
    // with the second press. It is cleared again before scene playback, which is expected to be
    // over as soon as togglePlay returns.
    output->held = true;
    QTest::mouseClick(panel->soundPlayButton, Qt::LeftButton);
    // It starts once the worker has decoded the sound, if it has not yet.
    ASSERT_TRUE(QTest::qWaitFor([output] { return output->played != nullptr; }, 20000));
    // The file has 22050 samples a second, but the device gets 44100. One second is therefore
    // 44100 samples, and twice the speed leaves 22050, give or take one for rounding.
    EXPECT_NEAR(output->played->sampleCount(), 22050, 1) << "one second at speed 200";
    EXPECT_FALSE(output->scrub);
    // The preview plays the clip alone, so the clip's volume of 85 reaches the device as a gain.
    // In the mix the gain is already in the samples, and the device volume is 1.
    EXPECT_DOUBLE_EQ(output->volume, volumeToGain(85));
    EXPECT_TRUE(hub->sound().isFrameSoundPreviewPlaying());
    QCoreApplication::processEvents();
    window->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("sound-clip-preview.png")));
    QTest::mouseClick(panel->soundPlayButton, Qt::LeftButton);
    EXPECT_FALSE(hub->sound().isFrameSoundPreviewPlaying());
    EXPECT_FALSE(output->started);
    // The focus is taken off the panel first, so that the shortcut goes to the window and not to a
    // control that was just clicked.
    window->takeFocus();
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(hub->soundClips.clips.front().speed, 100);
    QTest::mouseClick(panel->soundPlayButton, Qt::LeftButton);
    // No wait is needed this time: the sound is already decoded, so the preview starts within the
    // click. Back at speed 100 it has the full 44100 samples.
    EXPECT_EQ(output->played->sampleCount(), 44100);
    ASSERT_TRUE(hub->sound().isFrameSoundPreviewPlaying());
    output->held = false;

    // Playback ends the preview and hands the device the mixed soundtrack
    // from the playhead on.
    hub->playback().playhead = 12;
    hub->playback().loopPlayback = false;
    hub->playback().togglePlay();
    ASSERT_TRUE(output->played);
    EXPECT_EQ(output->played->format(), TSoundFormat{});
    // One frame is 44100 / 24 = 1837.5 samples, so frame 12 starts at 12 * 1837.5 = 22050. The
    // range ends at 24 * 1837.5 = 44100, the end of the scene.
    EXPECT_EQ(output->firstSample, 22050) << "frame 12 at 24 fps";
    EXPECT_EQ(output->lastSample, 44100);
    // A 16-bit level of 8000 becomes 8000 * 65536 in the 32-bit mix and is then scaled by the
    // clip's gain. Sample 30000 lies inside the played half, and the margin is 60 steps of 16
    // bits.
    EXPECT_NEAR(output->played->sampleValue(30000, 1), 8000.0 * 65536 * volumeToGain(85),
                65536.0 * 60);
    EXPECT_FALSE(hub->playback().playing);
    EXPECT_FALSE(hub->sound().isFrameSoundPreviewPlaying());
    EXPECT_FALSE(hub->sound().soundPreviewTimer->isActive());

    // Dragging the playhead plays each frame's span of the mix as a snippet;
    // muted, nothing plays.
    hub->setPlayheadFrame(5, false, false);
    EXPECT_TRUE(output->scrub);
    // Frame 5 starts at 5 * 1837.5 = 9187.5, rounded to 9188, and ends where frame 6 starts, at 6
    // * 1837.5 = 11025.
    EXPECT_EQ(output->firstSample, 9188) << "frame 5 at 24 fps";
    EXPECT_EQ(output->lastSample, 11025);
    EXPECT_EQ(output->volume, 1.0) << "the clip gains are in the mix";
    Commands::instance()->find(QStringLiteral("mute"))->trigger();
    // The fake keeps the values of its last play, so only the count can show that the muted move
    // started nothing.
    const int plays = output->plays;
    hub->setPlayheadFrame(7, false, false);
    EXPECT_EQ(output->plays, plays);
    Commands::instance()->find(QStringLiteral("mute"))->trigger();
    hub->setPlayheadFrame(7, true, false);

    hub->playback().playhead = 6;
    Commands::instance()->find(QStringLiteral("split_audio"))->trigger();
    ASSERT_EQ(hub->soundClips.clips.size(), 2u);
    // Frame 6 at 24 fps is 250 ms into the sound. The first half ends there and the second begins
    // there, both measured in the same file, so nothing is lost or heard twice.
    EXPECT_EQ(hub->soundClips.clips[0].trimEnd, 250);
    EXPECT_EQ(hub->soundClips.clips[1].startFrame, 6);
    EXPECT_EQ(hub->soundClips.clips[1].trimStart, 250);
    // The clips and the bytes of their sound are copied now, because resetScene empties the clip
    // list and the reopened project is compared with these copies.
    const SoundClips split = hub->soundClips;
    const QByteArray kept =
        hub->projectFiles().soundAssetBytes(projectAssetKey(split.clips[0].soundFile));
    ASSERT_FALSE(kept.isEmpty());

    const QString project = folder.filePath(QStringLiteral("hum.vxproj"));
    ASSERT_TRUE(hub->projectFiles().saveToFile(hub->layers, false, project, false));
    hub->resetScene(1920, 1080);
    // The scene is marked as unmodified before the project is opened, so it does not count as
    // unsaved work.
    hub->modified = false;
    ASSERT_TRUE(hub->soundClips.clips.empty());
    ASSERT_TRUE(hub->projectFiles().openProject(project)) << prompts.join('\n').toStdString();
    ASSERT_EQ(hub->soundClips.clips.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // Both halves play the kept file, named in the project by its SHA-1.
        const QString key = projectAssetKey(hub->soundClips.clips[i].soundFile);
        EXPECT_EQ(key, assetKeyOf(kept));
        EXPECT_EQ(hub->projectFiles().soundAssetBytes(key), kept);
        EXPECT_EQ(hub->soundClips.clips[i].startFrame, split.clips[i].startFrame);
        EXPECT_EQ(hub->soundClips.clips[i].trimStart, split.clips[i].trimStart);
        EXPECT_EQ(hub->soundClips.clips[i].trimEnd, split.clips[i].trimEnd);
    }
    // The second half runs from 250 ms to the end at 1000 ms. That is 750 ms, or 18 frames at 24
    // fps.
    EXPECT_EQ(hub->sound().soundClipFrameCount(hub->soundClips.clips[1].id), 18)
        << "the sound kept in the project decodes again";
    // The Director outlives the test, so the fake is taken out of it here. The pointer in output
    // must not be used after this.
    hub->sound().setSoundOutput(nullptr);
}

// A sound that cannot be read, chosen on the Sound tab or named by an asset
// the project lacks, is said in a message box; the status bar is for a
// missing device. Nothing is added.
TEST_F(MainWindowTest, AnUnreadableSoundIsSaidInAMessage) {
    Director* hub = Director::instance();
    const QTemporaryDir folder;
    const QString broken = folder.filePath(QStringLiteral("broken.wav"));
    {
        // The inner block closes the file at its end, so the bytes are on disk before the sound is
        // read.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The length is given because the text contains zero bytes. Without it the array would
        // stop after the fifth byte, and the WAVE mark would be missing. The result has a RIFF
        // header but no format or sample data.
        file.write(QByteArray("RIFF\x04\0\0\0WAVEjunk", 16));
    }
    auto* panel = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    ASSERT_NE(panel, nullptr);
    // The first choice goes through the panel with a file that exists but cannot be decoded. The
    // second names an asset by a key of 40 letters, the length of a SHA-1 in hex, for which the
    // project holds no sound.
    const std::function<void()> choices[] = {
        [panel, &broken] { panel->soundChanged(broken); },
        [hub] { hub->sound().setSound(projectAssetRef(QString(40, QLatin1Char('a')))); },
    };
    for (const auto& choose : choices) {
        // Cleared in each round, so that the count of one belongs to this choice alone.
        prompts.clear();
        choose();
        EXPECT_TRUE(hub->soundClips.clips.empty());
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_TRUE(prompts.front().startsWith(QStringLiteral("The sound could not be read:\n")))
            << prompts.front().toStdString();
        EXPECT_TRUE(window->statusBarWidget()->currentMessage().isEmpty());
    }
    // The prompts still hold the message of the last choice, the missing asset. It is named as
    // audio.wav, not by its key.
    EXPECT_TRUE(prompts.front().endsWith(QStringLiteral("audio.wav")));
}

TEST_F(MainWindowTest, SoundsOtherProgramsWriteComeInThroughTheAudioLibrary) {
    // One second of a tone in WAV forms SoX writes: u-law our reader
    // decodes; the others only the decoder reads, and the library hands
    // them to it instead of refusing them.
    Director* hub = Director::instance();
    const QTemporaryDir folder;
    struct Case {
        const char* name;
        QStringList format;
    };
    // These are SoX options for the output file. They are placed before its name in the command,
    // because SoX applies format options to the file that follows them.
    const Case cases[] = {
        {"u-law", {"-r", "8000", "-e", "u-law"}},
        {"six-channels", {"-c", "6", "-b", "16"}},
        {"float-64", {"-e", "floating-point", "-b", "64"}},
        {"ima-adpcm", {"-r", "8000", "-e", "ima-adpcm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from an empty scene, otherwise the clips of earlier forms would add up
        // and the count of one would fail. The frame rate is set after the reset, so that the
        // reset cannot undo it.
        hub->resetScene(1920, 1080);
        hub->fps = 24;
        const QString wav = folder.filePath(QLatin1String(c.name) + QStringLiteral(".wav"));
        // For the first case the command reads: sox -n -r 8000 -e u-law u-law.wav synth 1 sine
        // 440. The -n stands for no input file, and the tone is made by the synth effect.
        ASSERT_TRUE(
            runOtherProgram(QStringLiteral("sox"),
                            QStringList{QStringLiteral("-n")} + c.format +
                                QStringList{wav, QStringLiteral("synth"), QStringLiteral("1"),
                                            QStringLiteral("sine"), QStringLiteral("440")}));
        AudioLibrary library(createDefaultAudioInput, window.get(),
                             folder.filePath(QStringLiteral("decoded")));
        library.setFileRunner(
            [&wav](const QString&, const QString&, const QString&) { return wav; });
        QObject::connect(&library, &AudioLibrary::useSound,
                         [hub](const QString& path) { hub->sound().setSound(path); });
        library.loadButton()->click();
        ASSERT_EQ(hub->soundClips.clips.size(), 1u);
        const SoundClip clip = hub->soundClips.clips.front();
        EXPECT_EQ(hub->sound().soundClipFrameCount(clip.id), 24) << "one second";
        // The frame count alone would also be right for a second of silence, so the decoded
        // samples are looked at too.
        const TSoundTrack* track = hub->sound().cachedSoundTrack(clip.soundFile);
        ASSERT_NE(track, nullptr);
        double low = 0, high = 0;
        track->minMaxLevel(0, low, high);
        // Levels are on the 32-bit scale, where 2147483648 is full. The tone has to swing past
        // half of it both ways, which a wrongly scaled or one-sided decode would miss.
        EXPECT_GT(high, 0.5 * 2147483648.0) << "the tone, loud";
        EXPECT_LT(low, -0.5 * 2147483648.0);
    }
}

// Pitch and echo set on the Sound tab reach what is heard: the clip preview
// plays the processed sound with the echo's tail, and Space plays the mix
// an octave up with the echo sounding after the dry sound has ended.
TEST_F(MainWindowTest, PitchAndEchoFromTheSoundTabReachTheOutput) {
    Director* hub = Director::instance();
    hub->fps = 24;
    Layer& layer = hub->layers.front();
    layer.frames[47] = layer.frames.at(0); // two seconds
    auto device = std::make_unique<FakeSoundOutput>();
    FakeSoundOutput* output = device.get();
    hub->sound().setSoundOutput(std::move(device));

    const QTemporaryDir folder;
    const QString wav = folder.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(runOtherProgram(
        QStringLiteral("sox"),
        {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
         QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"), wav,
         QStringLiteral("synth"), QStringLiteral("1"), QStringLiteral("sine"),
         QStringLiteral("440"), QStringLiteral("vol"), QStringLiteral("0.5")}));
    hub->playback().playhead = 0;
    ASSERT_TRUE(hub->sound().setSound(wav));
    const int clipId = hub->soundClips.clips.front().id;
    hub->timelineCells().selectSoundClip(clipId);

    auto* panel = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->tabBar, Qt::LeftButton, Qt::NoModifier,
                      panel->tabBar->tabRect(Properties::SoundPage).center());
    panel->pitchSlider->setValueAndNotify(12);
    // Time and feedback are set without notifying, and the mix slider notifies last. By then all
    // three echo values are in place, and the asserts below hold that time and feedback reached
    // the clip.
    panel->delayTimeSlider->setValue(250);
    panel->delayFeedbackSlider->setValue(50);
    panel->delayMixSlider->setValueAndNotify(50);
    // This refers to the clip in the project's own list, so it shows later changes. It stays good
    // because nothing below adds or removes a clip.
    const SoundClip& clip = *hub->soundClips.findById(clipId);
    ASSERT_EQ(clip.pitch, 12);
    ASSERT_EQ(clip.delay, 250);
    ASSERT_EQ(clip.delayFeedback, 50);
    QCoreApplication::processEvents();
    window->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("sound-pitch-echo.png")));

    output->held = true;
    QTest::mouseClick(panel->soundPlayButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([output] { return output->played != nullptr; }, 20000));
    // An echo of 250 ms is 11025 samples, and ten of them are 110250. At 50 percent feedback ten
    // halvings leave about a thousandth of the level.
    EXPECT_EQ(output->played->sampleCount(), 44100 + 110250) << "one second and ten echoes";
    // Twelve semitones double the frequency, from 440 to 880 Hz. It is measured from 0.25 s to
    // 0.75 s, away from the start and the end of the tone, and the length above shows that the
    // pitch change did not shorten the sound.
    EXPECT_NEAR(frequencyOf(*output->played, 11025, 33075), 880.0, 880.0 * 0.02);
    QTest::mouseClick(panel->soundPlayButton, Qt::LeftButton);
    output->held = false;

    window->takeFocus();
    const int plays = output->plays;
    keyClick(Qt::Key_Space);
    ASSERT_EQ(output->plays, plays + 1) << "Space plays the scene";
    ASSERT_TRUE(output->played);
    EXPECT_FALSE(output->scrub);
    EXPECT_EQ(output->lastSample, 88200) << "the scene's two seconds";
    EXPECT_NEAR(frequencyOf(*output->played, 11025, 33075), 880.0, 880.0 * 0.02);
    // The tone was written at half of full scale, and the mix applies the clip's gain on top.
    const double full = 0.5 * 2147483648.0 * volumeToGain(clip.volume);
    // The dry sound ends at sample 44100. The window runs from 46305 to 52920, which is 1.05 s to
    // 1.2 s, while the first echo sounds from 0.25 s to 1.25 s and so fills it.
    EXPECT_GT(peakOf(*output->played, 46305, 52920), 0.05 * full) << "the echo after the end";
    hub->sound().setSoundOutput(nullptr);
}

// A long sound added and played at once: the Sound tab's play button comes
// back while the sound still decodes, the fade editors show the preview at
// its start, and it plays when the decode is in; pressed again before that,
// it stops the preview and nothing plays.
TEST_F(MainWindowTest, ThePlayButtonOfASoundStillDecodingStartsItWhenDecoded) {
    Director* hub = Director::instance();
    hub->fps = 24;
    auto device = std::make_unique<FakeSoundOutput>();
    FakeSoundOutput* output = device.get();
    output->held = true;
    hub->sound().setSoundOutput(std::move(device));
    auto* panel = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->tabBar, Qt::LeftButton, Qt::NoModifier,
                      panel->tabBar->tabRect(Properties::SoundPage).center());

    const QTemporaryDir folder;
    // A minute at 8 kHz: the worker resamples it to the working rate.
    const auto addLongSound = [&](const QString& name, qint16 level) {
        const QString wav = folder.filePath(name);
        // The checks in here are EXPECT, because ASSERT returns without a value and this lambda
        // has to return the clip's id.
        EXPECT_TRUE(TSoundTrackWriterWav(wav).save(
            *makeSoundTrack16(8000, 1, std::vector<qint16>(8000 * 60, level))));
        EXPECT_TRUE(hub->sound().setSound(wav));
        const int id = hub->sound().currentSoundClipId();
        hub->timelineCells().selectSoundClip(id);
        return id;
    };

    // On a quiet machine the worker may finish before the click lands; then
    // the preview plays at once, which is right too. The cancels while still
    // decoding are held without the window by the sound clip tests.
    const auto clickPlay = [&](int clip) {
        // Tells the caller which of two valid courses the click took: true when the preview waits
        // for the decoder, false when it plays already. The later checks on the number of plays
        // depend on this answer.
        QTest::mouseClick(panel->soundPlayButton, Qt::LeftButton);
        if (hub->sound().isFrameSoundPreviewStarting()) {
            EXPECT_EQ(hub->sound().processedSoundTrackIfDecoded(clip), nullptr);
            return true;
        }
        EXPECT_TRUE(hub->sound().isFrameSoundPreviewPlaying()) << "decoded before the click";
        return false;
    };

    const int first = addLongSound(QStringLiteral("first.wav"), 2000);
    ASSERT_TRUE(panel->soundPlayButton->isVisible());
    const int playsBefore = output->plays;
    if (clickPlay(first)) {
        EXPECT_EQ(output->plays, playsBefore);
        EXPECT_EQ(panel->soundFadeWidget->playheadMs(), 0);
    }
    ASSERT_TRUE(QTest::qWaitFor([output] { return output->played != nullptr; }, 20000));
    // 60 seconds at 8000 Hz are 480000 samples, which become 2646000 at 44100 Hz.
    EXPECT_EQ(output->played->sampleCount(), TSoundTrack::framesAtRate(8000, 8000 * 60, 44100));
    EXPECT_TRUE(hub->sound().isFrameSoundPreviewPlaying());
    QTest::mouseClick(panel->soundPlayButton, Qt::LeftButton);
    EXPECT_FALSE(hub->sound().isFrameSoundPreviewPlaying());
    // A negative position means that the fade editors show no playhead. Zero, as seen while the
    // preview was starting, is a real position at the start of the clip.
    EXPECT_LT(panel->soundFadeWidget->playheadMs(), 0);

    hub->playback().playhead = 30;
    // The level differs from the first sound on purpose. Assets are keyed by a hash of their
    // bytes, so an equal sound would get the first one's key and might count as decoded already.
    const int second = addLongSound(QStringLiteral("second.wav"), -2000);
    const int playsFirst = output->plays;
    const bool starting = clickPlay(second);
    // The second press stops the preview in both courses, whether it was still starting or already
    // playing.
    QTest::mouseClick(panel->soundPlayButton, Qt::LeftButton);
    EXPECT_FALSE(hub->sound().isFrameSoundPreviewStarting());
    EXPECT_LT(panel->soundFadeWidget->playheadMs(), 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return hub->sound().processedSoundTrackIfDecoded(second) != nullptr; }, 20000));
    // The decode is in at this point. Running the event loop a little longer gives a start that
    // was wrongly kept the time to happen before the plays are counted.
    QTest::qWait(20);
    // If the click found the sound still decoding, the count must not have moved. If it played at
    // once, that single play is counted.
    EXPECT_EQ(output->plays, starting ? playsFirst : playsFirst + 1)
        << "a preview stopped while starting never starts";
    EXPECT_FALSE(hub->sound().isFrameSoundPreviewPlaying());
    hub->sound().setSoundOutput(nullptr);
}

} // namespace

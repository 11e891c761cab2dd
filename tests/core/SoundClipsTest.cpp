/*
 * Tests the sound of a scene from file to device: importing and keeping files, decoding on a
 * worker, clip effects, the scene mix, undo and previews. A decoded track is cached under its file
 * name, processed with a clip's settings, and then mixed into the scene's soundtrack or handed to
 * the output. Many tests put a track straight into the cache and edit clips directly, so they have
 * to send a change notice themselves before the mix counts as stale. Others write real WAV files
 * and then either run the event loop until the worker's result is taken in or ask for samples in a
 * way that waits.
 */
#include "HubTestSupport.h"
#include "FakeSoundOutput.h"
#include "MemoryCap.h"
#include "SoundTracks.h"

#include "audio/ProjectSoundAssets.h"
#include "audio/SoundClipEffects.h"
#include "audio/TSoundTrackWriterWav.h"
#include "core/SceneNotices.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/Interpolation.h"
#include "core/frames/KeyDragService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "project/ProjectFileService.h"
#include "project/ProjectLoadState.h"
#include "project/SceneBodyXml.h"
#include "sound/SoundService.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// A scene of 48 frames at 24 fps with no clip yet.
class SoundClipsTest : public HubTest {
protected:
    // The last key sits on frame 47, which makes the scene 48 frames or two seconds long. Undo is
    // cleared last, so that tests can count entries from zero.
    void SetUp() override {
        HubTest::SetUp();
        hub->fps = 24;
        setKeys(hub->layers.front(), {0, 47});
        hub->playback().playhead = 0;
        // The receiver is the connection's context, so the lambda, which writes to this fixture,
        // is cut off when the receiver is destroyed at the latest.
        QObject::connect(hub, &Director::transientStatusMessage, &receiver,
                         [this](const QString& text, int) { messages.append(text); });
        undo->clear();
    }
    // The status connection goes first, so nothing said during the cleanup reaches the list. Clips
    // and assets are emptied before the reload, which then finds nothing to decode and leaves no
    // track of this test behind. The base TearDown comes last because the hub is used up to that
    // point.
    void TearDown() override {
        QObject::disconnect(hub, nullptr, &receiver, nullptr);
        hub->soundClips.clear();
        hub->soundAssets.clear();
        hub->sound().reloadSoundTracks();
        hub->selection().timelineSelection.reset();
        HubTest::TearDown();
    }

    SoundService& sound() { return hub->sound(); }

    // A clip of `ms` milliseconds of a constant level at a frame.
    int addClip(int start, int ms, const QString& file = QStringLiteral("clip.wav"),
                qint32 level = 1 << 20) {
        // At 44.1 samples per millisecond, 2000 ms make 88200 samples. The fill below writes two
        // 32-bit values for each of them, which relies on the default format being 32-bit stereo.
        auto track = TSoundTrack::create(TSoundFormat{}, int(std::llround(ms * 44.1)));
        auto* samples = reinterpret_cast<qint32*>(track->buffer());
        std::fill(samples, samples + 2 * track->sampleCount(), level);
        // The track is filed under the name and nothing is read from disk. A second clip of the
        // same name would replace the first one's sound, so tests with two clips pass different
        // names.
        sound().cacheSoundTrack(file, std::move(track));
        SoundKey key;
        key.soundFile = file;
        return hub->soundClips.addClip(start, key);
    }

    // Writes into the temporary folder, which is removed along with the fixture. A failed save is
    // recorded as a test failure, yet the path is still returned.
    QString writeWav(const QString& name, const TSoundTrack& track) {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(TSoundTrackWriterWav(path).save(track));
        return path;
    }

    QTemporaryDir folder;
    QObject receiver;
    QStringList messages;
};

TEST_F(SoundClipsTest, LengthsFollowTrimAndSpeed) {
    const int clip = addClip(0, 2000);
    // A reference into the clip list, used while no clip is added or removed; the loop changes the
    // settings through it.
    SoundClip& c = *hub->soundClips.findById(clip);
    struct Case {
        int trimStart, trimEnd, speed;
        int durationMs, frames;
    };
    // The length runs from trimStart to trimEnd, or to the end of the sound if trimEnd is 0 or
    // lies beyond it, and is then divided by the speed. 500 to 2000 at speed 200 is 750 ms or 18
    // frames. A start past the end leaves 0. 10 ms is 0.24 of a frame but takes one, and 700 ms is
    // 16.8 and takes 17. A speed of 400 counts as 200, so 1000 ms.
    const Case cases[] = {
        {0, 0, 100, 2000, 48},    {500, 0, 200, 750, 18}, {500, 0, 50, 3000, 72},
        {3000, 0, 100, 0, 0},     {0, 10, 100, 10, 1},    {200, 900, 100, 700, 17},
        {0, 5000, 100, 2000, 48}, {0, 0, 400, 1000, 24},
    };
    for (const Case& k : cases) {
        c.trimStart = k.trimStart;
        c.trimEnd = k.trimEnd;
        c.speed = k.speed;
        EXPECT_EQ(sound().soundClipDurationMs(clip), k.durationMs) << k.trimStart << " " << k.speed;
        EXPECT_EQ(sound().soundClipFrameCount(clip), k.frames) << k.trimStart << " " << k.speed;
    }
    // The source length ignores trim and speed, even though the last row left the clip at speed
    // 400.
    EXPECT_EQ(sound().soundClipSourceDurationMs(clip), 2000);
    EXPECT_TRUE(sound().soundClipsAtFrame(-1).empty());
    // The two conversions undo each other: 2000 ms of source at speed 200 sound for 1000 ms, which
    // is 24 frames.
    EXPECT_EQ(sound().framesForSourceMs(2000, 200), 24);
    EXPECT_EQ(sound().sourceMsForFrames(24, 200), 2000);

    SoundKey undecoded;
    undecoded.soundFile = QStringLiteral("missing.wav");
    const int silent = hub->soundClips.addClip(0, undecoded);
    EXPECT_EQ(sound().soundClipFrameCount(silent), 0) << "not decoded, no length";
    // A clip without a length covers no frame, not even the one it starts on, so only the first
    // clip is listed.
    EXPECT_EQ(sound().soundClipsAtFrame(0), std::vector<int>{clip});
}

TEST_F(SoundClipsTest, TheSoundtrackCoversTheSceneAndPlacesClips) {
    sound().rebuildSceneSoundtrack();
    // A scene without clips has no mix, and the absence must not count as stale, or each look at
    // it would ask for another rebuild.
    EXPECT_FALSE(sound().sceneSoundtrack) << "no clip, no soundtrack";
    EXPECT_FALSE(sound().sceneSoundtrackStale());

    addClip(12, 100, QStringLiteral("late.wav"));
    EXPECT_FALSE(sound().sceneSoundtrackStale()) << "only an edit that says so invalidates";
    tellSoundClipsChanged();
    EXPECT_TRUE(sound().sceneSoundtrackStale());
    sound().rebuildSceneSoundtrack();
    const auto& mix = sound().sceneSoundtrack;
    ASSERT_TRUE(mix);
    EXPECT_EQ(mix->format(), TSoundFormat{});
    // 48 frames at 24 fps are two seconds, and 2 * 44100 = 88200.
    EXPECT_EQ(mix->sampleCount(), 88200) << "48 frames at 24 fps";
    // Frame 12 is half a second in. The pair of samples around 22050 pins the start of the clip to
    // a single sample.
    EXPECT_EQ(mix->sampleValue(22049, 0), 0.0);
    EXPECT_NE(mix->sampleValue(22050, 0), 0.0) << "frame 12 is sample 22050";

    // The scene shrinks to one frame without any notice, so the mix has to compare its length with
    // the scene's. One frame is 44100 / 24 = 1837.5 samples, and the clip at frame 12 now lies
    // beyond the end.
    setKeys(hub->layers.front(), {0});
    EXPECT_TRUE(sound().sceneSoundtrackStale()) << "the scene's length changed";
    sound().rebuildSceneSoundtrack();
    EXPECT_EQ(sound().sceneSoundtrack->sampleCount(), 1838) << "1837.5 rounded up";
    EXPECT_EQ(sound().sceneSoundtrack->maxValue(0, 1837, 0), 0.0)
        << "a clip after the end adds nothing";
}

// A notice or a longer scene marks the soundtrack stale as well; a scrub
// keeps playing from the mix it has until a clip, the frame rate or the
// decoded sounds change, or it reaches a frame past the mix that a clip
// sounds at.
TEST_F(SoundClipsTest, AScrubRemixesOnlyWhenTheClipsChanged) {
    const int clip = addClip(0, 3000);
    tellSoundClipsChanged();
    // A scrub has nothing to fall back on before the first mix.
    EXPECT_FALSE(sound().soundtrackServesScrub(5)) << "never mixed";
    sound().rebuildSceneSoundtrack();
    const TSoundTrack* mix = sound().sceneSoundtrack.get();
    ASSERT_TRUE(mix);
    EXPECT_TRUE(sound().soundtrackServesScrub(5));

    tellSoundClipsChanged(); // said, yet the clips are as mixed
    // The scene grows to 60 frames while the mix still covers 48. The clip lasts 72 frames, so
    // frame 50 needs a new mix, while 5 and 47 are served by the one at hand.
    setKeys(hub->layers.front(), {0, 59});
    EXPECT_TRUE(sound().sceneSoundtrackStale()) << "playback wants the longer mix";
    EXPECT_TRUE(sound().soundtrackServesScrub(5));
    EXPECT_TRUE(sound().soundtrackServesScrub(47));
    EXPECT_FALSE(sound().soundtrackServesScrub(50)) << "the clip sounds past the mix";
    // At frame 90 the clip has ended, so silence is right there even though the mix does not reach
    // that far.
    setKeys(hub->layers.front(), {0, 99});
    EXPECT_TRUE(sound().soundtrackServesScrub(90)) << "nothing sounds at 90";
    setKeys(hub->layers.front(), {0, 47});

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // Each entry is one thing that must force a new mix. The changes are not undone and pile up on
    // the same scene, and the rebuild in front of each one makes the next comparison start from a
    // fresh mix.
    const std::vector<Change> changes = {
        {"volume", [&] { hub->soundClips.findById(clip)->volume = 50; }},
        {"start", [&] { hub->soundClips.findById(clip)->startFrame = 2; }},
        {"trim", [&] { hub->soundClips.findById(clip)->trimStart = 100; }},
        {"another clip", [&] { addClip(30, 500, QStringLiteral("other.wav")); }},
        {"frame rate", [&] { hub->fps = 25; }},
        {"mix dropped", [&] { sound().sceneSoundtrack.reset(); }},
        // Last: the stand-in sounds are no files, so none decodes again.
        {"sounds decoded again", [&] { sound().reloadSoundTracks(); }},
    };
    for (const Change& change : changes) {
        sound().rebuildSceneSoundtrack();
        change.apply();
        // The notice goes out after each change just as it did for the unchanged clips above,
        // where it alone did not force a remix; the change itself has to make the difference.
        tellSoundClipsChanged();
        EXPECT_FALSE(sound().soundtrackServesScrub(5)) << change.what;
    }
}

// An edit says what it changed: a key's easing leaves the mix, a retime
// that moves a clip with the keys after it mixes again, and so does its undo.
TEST_F(SoundClipsTest, KeyEditsRemixOnlyWhenTheyMoveAClip) {
    setKeys(hub->layers.front(), {0, 10, 47});
    // A longer second layer holds the scene's length, so only the clips tell.
    Layer longer = hub->layers.front();
    // With keys up to 99 in this layer, moving keys in the first layer does not alter the scene's
    // length, which would by itself make the mix stale.
    setKeys(longer, {0, 99});
    hub->layers.push_back(longer);
    const int clip = addClip(20, 500);
    tellSoundClipsChanged();
    sound().rebuildSceneSoundtrack();
    const TSoundTrack* mix = sound().sceneSoundtrack.get();
    ASSERT_TRUE(mix);
    // The key edits below act on the current layer, key and selection, so all three are set to key
    // 10.
    hub->currentLayer = 0;
    hub->playback().currentKey = 10;
    hub->selection().selectedFrames = {10};

    hub->keys().setTweenType(EaseInOut);
    ASSERT_EQ(hub->layers.front().frames.at(10).tweenType, EaseInOut);
    EXPECT_FALSE(sound().sceneSoundtrackStale()) << "an easing moves no clip";
    // The pointer is unchanged, so the mix was kept and not replaced by an equal one.
    EXPECT_EQ(sound().sceneSoundtrack.get(), mix);

    // Mixes anew and returns the index of the first sample that is not zero, or the sample count
    // if the whole mix is silent.
    const auto soundStartsAt = [this] {
        sound().rebuildSceneSoundtrack();
        const TSoundTrack& track = *sound().sceneSoundtrack;
        int sample = 0;
        while (sample < track.sampleCount() && track.sampleValue(sample, 0) == 0.0)
            ++sample;
        return sample;
    };
    // Moving key 10 to 14 shifts what comes after it by 4 frames, the clip at 20 included. It then
    // starts at frame 24, one second in, which is sample 44100.
    hub->keyDrags().rippleRetimeKey(14);
    ASSERT_EQ(hub->soundClips.findById(clip)->startFrame, 24);
    EXPECT_TRUE(sound().sceneSoundtrackStale());
    EXPECT_FALSE(sound().soundtrackServesScrub(5));
    EXPECT_EQ(soundStartsAt(), 44100) << "frame 24";

    undo->undoIt();
    // The clip is looked up by its id again after the undo instead of through a pointer taken
    // before it. Frame 20 is 20 / 24 * 44100 = 36750.
    ASSERT_EQ(hub->soundClips.findById(clip)->startFrame, 20);
    EXPECT_TRUE(sound().sceneSoundtrackStale());
    EXPECT_EQ(soundStartsAt(), 36750) << "frame 20";
}

TEST_F(SoundClipsTest, VolumesWeighTheMixAndLoudVolumesAreLouder) {
    const int clip = addClip(0, 2000);
    // Sets the volume, sends the notice that a direct edit needs and returns one sample of the new
    // mix, so that two calls can be compared as a ratio.
    const auto levelAt = [this, clip](int volume) {
        hub->soundClips.findById(clip)->volume = volume;
        tellSoundClipsChanged();
        sound().rebuildSceneSoundtrack();
        return sound().sceneSoundtrack->sampleValue(1000, 0);
    };
    const double full = levelAt(100);
    // Volume 100 is a gain of 1, so the clip's level arrives unchanged. At 1 << 20 it leaves ample
    // headroom in 32 bits, and the near doubling at volume 120 does not clip and spoil the ratio.
    EXPECT_NEAR(full, 1 << 20, 1);
    EXPECT_EQ(levelAt(0), 0.0);
    EXPECT_NEAR(levelAt(85) / full, volumeToGain(85), 1e-6);
    EXPECT_GT(levelAt(110), full * 1.3) << "above 100 is louder";
    EXPECT_NEAR(levelAt(120) / full, volumeToGain(120), 1e-6);
    // The scale is not linear: 120 nearly doubles the level, while 85 halves it.
    EXPECT_NEAR(volumeToGain(120), 1.995, 1e-3);
    EXPECT_NEAR(volumeToGain(85), 0.5, 0.01);
    EXPECT_EQ(volumeToGain(100), 1.0);
}

TEST_F(SoundClipsTest, ProcessedTracksAreCachedBySignature) {
    const int clip = addClip(0, 2000);
    const TSoundTrack* first = sound().processedSoundTrack(clip);
    ASSERT_TRUE(first);
    // Equal pointers are the evidence for the cache here, since equal samples would also come from
    // processing twice.
    EXPECT_EQ(sound().processedSoundTrack(clip), first) << "cached";
    const quint64 signature = sound().soundClipSignature(clip);
    EXPECT_NE(signature, 0u);

    hub->soundClips.findById(clip)->volume = 20;
    // Volume is not part of the processed sound, so a volume change can keep the cached track. Pan
    // is part of it and changes the signature.
    EXPECT_EQ(sound().soundClipSignature(clip), signature) << "volume is outside it";
    hub->soundClips.findById(clip)->panStart = -100;
    EXPECT_NE(sound().soundClipSignature(clip), signature);
    const TSoundTrack* panned = sound().processedSoundTrack(clip);
    ASSERT_TRUE(panned);
    // Channel 1 is the right one, and it has to be silent with the pan at -100.
    EXPECT_EQ(panned->sampleValue(0, 1), 0.0) << "hard left";
    // An unknown clip gives 0, which is why the real signature above is checked to differ from 0.
    EXPECT_EQ(sound().soundClipSignature(12345), 0u);

    hub->soundClips.findById(clip)->trimStart = 500;
    hub->soundClips.findById(clip)->speed = 200;
    const TSoundTrack* fast = sound().processedSoundTrack(clip);
    ASSERT_TRUE(fast);
    // Trimming 500 ms off 2000 and playing at speed 200 leaves 750 ms.
    EXPECT_NEAR(fast->duration(), 0.75, 0.001);
    tellSoundClipsChanged();
    EXPECT_EQ(sound().processedSoundTrack(clip), fast) << "an unchanged clip keeps its sound";
    const QString file = hub->soundClips.findById(clip)->soundFile;
    // The clone has the same samples and the same name, so what counts is that the decoded track
    // was replaced and not whether its content differs.
    sound().cacheSoundTrack(file, sound().cachedSoundTrack(file)->clone());
    EXPECT_NE(sound().processedSoundTrack(clip), fast) << "a new decoded sound is processed again";
}

TEST_F(SoundClipsTest, SettersClampAndRecordOneStepEach) {
    const int clip = addClip(0, 1200);
    // These setters take no clip id; they act on the clip at the playhead, so it is put on the
    // clip's start.
    hub->playback().playhead = 0;
    SoundClip& c = *hub->soundClips.findById(clip);
    // Pitch is limited to 12. Setting 12 afterwards matches the stored, limited value and so
    // leaves no second undo entry.
    sound().setSoundPitch(20);
    EXPECT_EQ(c.pitch, 12);
    sound().setSoundPitch(12);
    EXPECT_EQ(undo->undoEntries().size(), 1u) << "no change, no entry";
    sound().setSoundReverb(150, -5, 10);
    // Each argument is limited by itself: 150 comes down to 100, -5 rises to 0, and the size of 10
    // rises to its lower limit of 50.
    EXPECT_EQ(std::tuple(c.reverb, c.reverbDecay, c.reverbSize), std::tuple(100, 0, 50));
    sound().setVolume(130);
    EXPECT_EQ(c.volume, 120);
    // Fades reach over the clip's whole sound: 1.2 s and the reverb's 0.4 s tail.
    sound().setSoundFades(5000, 5000, 9000, -3);
    // The requests above 1600 are cut to the length of the sound with its tail, and the negative
    // ramp becomes 0.
    EXPECT_EQ(std::tuple(c.fadeIn, c.fadeOut, c.fadeInRamp, c.fadeOutRamp),
              std::tuple(1600, 1600, 1600, 0));
    // At double speed the clip lasts 600 ms plus the 400 ms tail, so both fades shrink from 1600
    // to 1000 in the same step.
    sound().setSoundSpeed(200);
    EXPECT_EQ(std::tuple(c.speed, c.fadeIn, c.fadeOut), std::tuple(200, 1000, 1000));
    // Pitch, reverb, volume, fades and speed make one entry each.
    EXPECT_EQ(undo->undoEntries().size(), 5u);
    undo->undoIt();
    EXPECT_EQ(hub->soundClips.findById(clip)->speed, 100);
    EXPECT_EQ(hub->soundClips.findById(clip)->fadeIn, 1600) << "speed and fades, one step";
}

TEST_F(SoundClipsTest, AVolumeDragIsOneUndoStep) {
    const int clip = addClip(0, 1000);
    // The last argument is true while the drag goes on and false on release. Intermediate values
    // change the clip at once, but the whole drag leaves a single entry.
    for (const int v : {80, 60, 40})
        sound().setSoundClipVolume(clip, v, true);
    sound().setSoundClipVolume(clip, 40, false);
    EXPECT_EQ(hub->soundClips.findById(clip)->volume, 40);
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    // The undo returns to the volume from before the drag, the default 85, and not to the
    // intermediate 60.
    EXPECT_EQ(hub->soundClips.findById(clip)->volume, 85);
    sound().setSoundClipVolume(clip, 85, false);
    EXPECT_TRUE(undo->undoEntries().empty()) << "a click without a change records nothing";
}

TEST_F(SoundClipsTest, PlacementAndMovesEditTheClip) {
    const int clip = addClip(4, 1000);
    // Only the SoundKey part of the clip is copied; its id and start frame are not settings and
    // are passed separately.
    SoundKey settings = *hub->soundClips.findById(clip);
    settings.trimStart = 100;
    EXPECT_TRUE(sound().setSoundClipPlacement(clip, 9, settings));
    EXPECT_EQ(hub->soundClips.findById(clip)->startFrame, 9);
    EXPECT_EQ(hub->soundClips.findById(clip)->trimStart, 100);
    EXPECT_TRUE(undo->undoEntries().empty()) << "the timeline records a whole drag";
    // A negative frame, an unknown clip and, below, settings without a sound file are refused. The
    // clip stays on frame 9, from where the move further down picks it up.
    EXPECT_FALSE(sound().setSoundClipPlacement(clip, -1, settings));
    EXPECT_FALSE(sound().setSoundClipPlacement(999, 1, settings));
    settings.soundFile.clear();
    EXPECT_FALSE(sound().setSoundClipPlacement(clip, 1, settings));

    setKeys(hub->layers.front(), {0, 9, 20, 47});
    // The move looks for a clip that starts on the first frame and puts it on the second. Unlike
    // the placement above, it selects the clip and records an undo step itself.
    sound().moveSoundClipToKey(9, 20);
    EXPECT_EQ(hub->soundClips.findById(clip)->startFrame, 20);
    EXPECT_EQ(hub->selection().timelineSelection.soundClipId, clip);
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    // The clip has left frame 9, so the same call finds nothing and must not add an empty entry.
    sound().moveSoundClipToKey(9, 0);
    EXPECT_EQ(undo->undoEntries().size(), 1u) << "no clip starts there";
}

TEST_F(SoundClipsTest, AddingAFileKeepsItInTheProjectOnce) {
    std::vector<qint16> values(2000, 3000);
    const QString path = writeWav(QStringLiteral("voice.wav"), *makeSoundTrack16(22050, 1, values));
    ASSERT_TRUE(sound().setSound(path));
    hub->playback().playhead = 10;
    // The playhead decides where a new clip starts, so it is moved to 10 between the two calls; on
    // the same frame the second sound would not stand apart from the first.
    ASSERT_TRUE(sound().setSound(path));
    ASSERT_EQ(hub->soundClips.clips.size(), 2u);
    EXPECT_EQ(hub->soundAssets.size(), 1u) << "one file twice is one asset";
    const SoundClip& first = hub->soundClips.clips[0];
    const SoundClip& second = hub->soundClips.clips[1];
    // The clip refers to the asset kept in the project and not to the path on disk. The file's own
    // name survives as the display name.
    EXPECT_TRUE(isProjectAssetRef(first.soundFile));
    EXPECT_EQ(first.soundFile, second.soundFile);
    EXPECT_EQ(first.displayName, QStringLiteral("voice.wav"));
    EXPECT_EQ(second.startFrame, 10);
    // 2000 / 22050 s is 90.7 ms, rounded to 91.
    EXPECT_EQ(sound().soundClipSourceDurationMs(first.id), 91) << "2000 frames at 22050 Hz";
    // The file is 22050 Hz mono, while the cache holds it converted to the working format.
    EXPECT_EQ(sound().cachedSoundTrack(first.soundFile)->format(), TSoundFormat{});
    EXPECT_EQ(undo->undoEntries().size(), 2u);
    EXPECT_EQ(hub->selection().timelineSelection.soundClipId, second.id);

    // The current clip goes with an empty path.
    sound().setSound(QString());
    EXPECT_EQ(hub->soundClips.clips.size(), 1u);
}

// A saved project names a kept file by the SHA-1 of its bytes, with or
// without the bytes in it, and a project opened again keeps the same file
// once when it is added again.
TEST_F(SoundClipsTest, AKeptFileIsSavedUnderTheSha1OfItsBytes) {
    std::vector<qint16> values(3000);
    // Varied samples give the file distinctive bytes. The largest, 2999 * 7 = 20993, still fits in
    // 16 bits.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = qint16(i * 7);
    const QString path = writeWav(QStringLiteral("line.wav"), *makeSoundTrack16(22050, 1, values));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The hash covers the whole file, header included, and not the decoded samples.
    const QString sha1 =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
    ASSERT_TRUE(sound().setSound(path));
    // Saves the same project in two forms. Both must name the sound by its hash; the stored bytes
    // are checked for the container only.
    for (const bool container : {true, false}) {
        const QString saved =
            folder.filePath(container ? QStringLiteral("kept.vxproj") : QStringLiteral("kept.xml"));
        ASSERT_TRUE(hub->projectFiles().saveToFile(hub->layers, false, saved, false));
        ProjectLoadState state;
        ASSERT_TRUE(loadProjectFile(saved, state)) << container;
        ASSERT_EQ(state.soundClips.clips.size(), 1u) << container;
        EXPECT_EQ(state.soundClips.clips[0].soundFile, projectAssetRef(sha1)) << container;
        if (container) {
            EXPECT_EQ(state.soundAssets, (AssetMap{{sha1, bytes}}));
        }
    }

    hub->modified = false;
    ASSERT_TRUE(hub->projectFiles().openProject(folder.filePath(QStringLiteral("kept.vxproj"))));
    hub->playback().playhead = 5;
    // The opened project brings its asset along, so adding the file from disk has to match it by
    // hash: two clips now, but still one asset.
    ASSERT_TRUE(sound().setSound(path));
    ASSERT_EQ(hub->soundClips.clips.size(), 2u);
    EXPECT_EQ(hub->soundClips.clips[1].soundFile, projectAssetRef(sha1));
    EXPECT_EQ(hub->soundAssets.size(), 1u);
}

TEST_F(SoundClipsTest, AFileDecodesBesideItsClipAndTheViewsHearWhenItIsReady) {
    // A second of 22,050 Hz: the working format needs it resampled.
    std::vector<qint16> values(22050);
    // A sine wave instead of a constant, so that a difference in resampling or in sample order
    // would show in the comparison below.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = qint16(std::lround(std::sin(double(i) * 0.3) * 9000.0));
    const auto source = makeSoundTrack16(22050, 1, values);
    const QString path = writeWav(QStringLiteral("tone.wav"), *source);
    int timelineNotices = 0;
    QObject::connect(&SceneNotices::instance(), &SceneNotices::changed, &receiver,
                     [&](const SceneChange& change) {
                         // The parts of a notice are bit flags, so the timeline bit is tested on
                         // its own; one notice may name several parts.
                         timelineNotices += (change.parts & SceneChange::Timeline) ? 1 : 0;
                     });
    ASSERT_TRUE(sound().setSound(path));
    const int clip = hub->soundClips.clips.front().id;
    // 22050 samples at 22050 Hz are one second. The file's header is enough for that, so the clip
    // has its length on the timeline at once.
    EXPECT_EQ(sound().soundClipSourceDurationMs(clip), 1000) << "known before the samples are";
    // Adding the clip sends notices itself. They are counted first, so that the later one can be
    // told apart.
    const int noticesAtAdd = timelineNotices;
    // A view draws nothing rather than wait; it is told once the samples are in.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return sound().processedSoundTrackIfDecoded(clip) != nullptr; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return timelineNotices > noticesAtAdd; }));
    const TSoundTrack* decoded = sound().cachedSoundTrack(hub->soundClips.clips[0].soundFile);
    ASSERT_NE(decoded, nullptr);
    // The same source converted in this thread is the reference for the worker's result.
    const auto expected = convertSoundTrack(*source, TSoundFormat{});
    ASSERT_EQ(decoded->format(), expected->format());
    ASSERT_EQ(decoded->sampleCount(), expected->sampleCount());
    // Compares every byte. Format and sample count are asserted before, which keeps the length
    // passed here within both buffers.
    EXPECT_EQ(std::memcmp(decoded->buffer(), expected->buffer(),
                          std::size_t(expected->sampleCount() * expected->sampleSize())),
              0)
        << "the same samples as converting at once";
    EXPECT_EQ(sound().soundClipSourceDurationMs(clip), 1000);
}

TEST_F(SoundClipsTest, ASoundStillDecodingIsWaitedForByWhoeverNeedsItsSamples) {
    // 132300 samples at 16000 Hz are more than eight seconds, which gives the worker something to
    // do while the test goes on.
    std::vector<qint16> values(44100 * 3, 5000);
    const QString path = writeWav(QStringLiteral("long.wav"), *makeSoundTrack16(16000, 1, values));
    ASSERT_TRUE(sound().setSound(path));
    const SoundClip& clip = hub->soundClips.clips.front();
    // Asked at once, before any event is handled.
    const TSoundTrack* processed = sound().processedSoundTrack(clip.id);
    ASSERT_NE(processed, nullptr);
    EXPECT_EQ(processed->sampleRate(), 44100);
    // Resampling to 44100 Hz stretches the 132300 frames to about 364652; the exact count comes
    // from the same helper that states the rounding.
    EXPECT_EQ(sound().cachedSoundTrack(clip.soundFile)->sampleCount(),
              int(TSoundTrack::framesAtRate(16000, 44100 * 3, 44100)));
    // Decoding everything again while another sound is still decoding.
    hub->playback().playhead = 10;
    std::vector<qint16> other(8000, -700);
    ASSERT_TRUE(
        sound().setSound(writeWav(QStringLiteral("other.wav"), *makeSoundTrack16(8000, 1, other))));
    // The reload starts over while a decode may still be under way. Each clip has to end up with a
    // track, whichever of the two delivers it.
    sound().reloadSoundTracks();
    for (const SoundClip& each : hub->soundClips.clips)
        EXPECT_NE(sound().cachedSoundTrack(each.soundFile), nullptr);
    // Gives late results from the worker a turn of the event loop while the clips still exist, so
    // that trouble with them shows up in this test.
    QTest::qWait(20);
}

// Headers that read but samples the worker cannot hold: two minutes brought
// to the working rate need 42 MB, past the cap. The clip stays, silent, and
// the sound is said to be unreadable rather than quietly missing.
TEST_F(SoundClipsTest, ASoundTheWorkerCannotDecodeIsSaid) {
#if defined(__SANITIZE_ADDRESS__)
    // Under the address sanitizer the test is skipped rather than passed, so the report shows that
    // nothing was checked.
    GTEST_SKIP() << "the sanitized pass holds no memory cap; the release pass does";
#endif
    // As 16-bit mono at 8000 Hz the samples take under 2 MB. The working format needs 120 * 44100
    // * 8 bytes, about 42 MB, against a cap of 28 MiB.
    std::vector<qint16> values(8000 * 120, 3000);
    const QString path =
        writeWav(QStringLiteral("two-minutes.wav"), *makeSoundTrack16(8000, 1, values));
    // In a process of its own: heap an earlier test of this one freed would
    // hold the samples within the cap.
    EXPECT_TRUE(runsAloneWithinMemory(28 << 20, [&] {
        QStringList said;
        // The prompt is answered by this function, so no box waits for a user, and its text can be
        // compared.
        hub->projectFiles().setProjectPromptRunner([&said](QWidget*, const ProjectPrompt& prompt) {
            said.append(prompt.text);
            return ProjectPromptAnswer();
        });
        // The import has to succeed: the header can be read, and the failure comes only later,
        // from the worker.
        if (!sound().setSound(path) || hub->soundClips.clips.size() != 1)
            return false;
        // A preview asked meanwhile ends with nothing played.
        sound().previewSoundClip(hub->soundClips.clips[0].id);
        const bool toldOnce = QTest::qWaitFor([&] { return !said.isEmpty(); }, 20000);
        // One more turn of the event loop lets a repeated message arrive; the comparison with a
        // list of exactly one text would then fail.
        QCoreApplication::processEvents();
        return toldOnce && !sound().isFrameSoundPreviewStarting() &&
               !sound().isFrameSoundPreviewPlaying() &&
               said == QStringList{QStringLiteral(
                           "The sound could not be read and stays silent:\ntwo-minutes.wav")} &&
               !sound().processedSoundTrackIfDecoded(hub->soundClips.clips[0].id);
    }));
}

TEST_F(SoundClipsTest, UnreadableSoundsAddNothing) {
    QFile text(folder.filePath(QStringLiteral("notes.wav")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The length is given explicitly because the bytes contain zeros, at which a plain C string
    // would end. The result has a RIFF frame and a data chunk but no format chunk, so it cannot be
    // read as sound.
    text.write("RIFF\x10\0\0\0WAVEdata\x04\0\0\0abcd", 24);
    text.close();
    // A file that is no sound, a missing one, a folder, a device that never ends and a name that
    // only resembles a resource. Each has to be refused without a clip, an asset or an undo entry.
    const QString cases[] = {
        text.fileName(),
        folder.filePath(QStringLiteral("absent.wav")),
        folder.path(),
        QStringLiteral("/dev/zero"),
        QStringLiteral("qrc/dev/zero"),
    };
    QStringList said;
    hub->projectFiles().setProjectPromptRunner([&said](QWidget*, const ProjectPrompt& prompt) {
        EXPECT_EQ(prompt.kind, ProjectPrompt::Warning);
        said.append(prompt.text);
        return ProjectPromptAnswer();
    });
    for (const QString& path : cases)
        EXPECT_FALSE(sound().setSound(path)) << path.toStdString();
    EXPECT_TRUE(hub->soundClips.clips.empty());
    EXPECT_TRUE(hub->soundAssets.empty()) << "an unreadable file leaves no asset";
    EXPECT_TRUE(undo->undoEntries().empty());
    // A file that is there but no sound is said in a box; a missing one is
    // silent, and the status bar stays for missing devices.
    EXPECT_EQ(said, QStringList{QStringLiteral("The sound could not be read:\nnotes.wav")});
    EXPECT_TRUE(messages.isEmpty());
    // Device files and missing resources are already turned away when the path is resolved, with
    // an empty string as the answer, so nothing tries to read them.
    EXPECT_TRUE(resolveSoundPath(QStringLiteral("/dev/zero")).isEmpty());
    EXPECT_TRUE(resolveSoundPath(QStringLiteral(":/nothing/here.wav")).isEmpty());
}

TEST_F(SoundClipsTest, ASoundMissingAtOpenKeepsItsReference) {
    SoundKey gone;
    gone.soundFile = folder.filePath(QStringLiteral("gone.wav"));
    gone.displayName = QStringLiteral("gone.wav");
    // The clip is added directly, as if from a project whose sound file has gone. The reload fails
    // to find the file and must leave the reference and the display name as they are.
    const int clip = hub->soundClips.addClip(3, gone);
    sound().reloadSoundTracks();
    const SoundClip* kept = hub->soundClips.findById(clip);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->soundFile, gone.soundFile) << "saving still writes it";
    EXPECT_EQ(kept->displayName, QStringLiteral("gone.wav"));
    EXPECT_EQ(sound().soundClipFrameCount(clip), 0) << "silent until the file is back";

    // Written to the very path the clip refers to, which the last check confirms. 24 frames at 24
    // fps come back as a length of 24, so a reload is enough to bring the sound back.
    const QString path = writeWav(QStringLiteral("gone.wav"), *silentFrames(24, 24));
    sound().reloadSoundTracks();
    EXPECT_EQ(sound().soundClipFrameCount(clip), 24);
    EXPECT_EQ(path, gone.soundFile);
}

TEST_F(SoundClipsTest, APreviewPlaysTheClipWithItsEffectsThroughTheDevice) {
    auto device = std::make_unique<FakeSoundOutput>();
    // The service takes ownership of the device; the plain pointer is kept to look into it and is
    // good as long as the service holds on to it.
    FakeSoundOutput* output = device.get();
    sound().setSoundOutput(std::move(device));
    const int clip = addClip(0, 2000);
    SoundClip& c = *hub->soundClips.findById(clip);
    c.trimStart = 500;
    c.speed = 200;
    c.panStart = c.panEnd = -100;

    sound().previewSoundClip(clip);
    ASSERT_TRUE(output->played);
    EXPECT_EQ(output->played->format(), TSoundFormat{});
    // 1500 ms at speed 200 last 750 ms, and 0.75 * 44100 = 33075 samples. The trim is already
    // applied to the track, so playing starts at sample 0.
    EXPECT_NEAR(output->played->sampleCount(), 33075, 1) << "1500 ms of source at speed 200";
    EXPECT_EQ(output->firstSample, 0);
    EXPECT_EQ(output->lastSample, output->played->sampleCount());
    EXPECT_EQ(output->played->maxValue(0, output->played->sampleCount() - 1, 1), 0.0)
        << "panned hard left";
    EXPECT_FALSE(output->loop);
    EXPECT_FALSE(output->scrub);
    // The volume goes to the device as a gain and is not worked into the samples, as long as it is
    // no more than 1.
    EXPECT_DOUBLE_EQ(output->volume, volumeToGain(85));
    EXPECT_TRUE(sound().isFrameSoundPreviewPlaying());
    EXPECT_TRUE(sound().soundPreviewTimer->isActive());
    EXPECT_EQ(sound().soundPreviewTimer->interval(), 20);
    EXPECT_TRUE(sound().cachedSoundTrack(c.soundFile)) << "the decoded sound stays cached";

    // A second preview replaces the first.
    const int other = addClip(30, 400, QStringLiteral("other.wav"));
    sound().previewSoundClip(other);
    EXPECT_EQ(output->plays, 2);
    // 400 ms are 17640 samples, so the device now holds the second clip.
    EXPECT_EQ(output->played->sampleCount(), 17640);
    EXPECT_TRUE(sound().isFrameSoundPreviewPlaying());

    // Playback stops it before it starts (a one-frame scene plays at once).
    setKeys(hub->layers.front(), {0});
    // Preview and playback share one device, so starting playback has to end the preview and its
    // timer.
    hub->playback().togglePlay();
    EXPECT_FALSE(sound().isFrameSoundPreviewPlaying());
    EXPECT_FALSE(sound().soundPreviewTimer->isActive());
    EXPECT_FALSE(output->started);
}

// A minute at 8 kHz: its decode and resampling on the worker outlast the
// calls a test makes right after adding it. Each level makes another sound.
int addDecodingClip(SoundService& sound, const QString& path, qint16 level) {
    EXPECT_TRUE(TSoundTrackWriterWav(path).save(
        *makeSoundTrack16(8000, 1, std::vector<qint16>(8000 * 60, level))));
    // Returns -1 if the file is refused, which callers assert against; otherwise the clip just
    // added is the current one, and its id is returned.
    if (!sound.setSound(path))
        return -1;
    return sound.currentSoundClipId();
}

TEST_F(SoundClipsTest, APreviewOfASoundStillDecodingStartsWhenTheDecodeIsTakenIn) {
    auto device = std::make_unique<FakeSoundOutput>();
    FakeSoundOutput* output = device.get();
    output->held = true;
    sound().setSoundOutput(std::move(device));
    QList<int> positions;
    int ends = 0;
    // Both signals are recorded from the start: the position shows that the views are told of a
    // preview, the end that they are told to drop it.
    QObject::connect(&sound(), &SoundService::previewPositionChanged, &receiver,
                     [&](int ms) { positions.append(ms); });
    QObject::connect(&sound(), &SoundService::previewEnded, &receiver, [&] { ++ends; });

    const int clip = addDecodingClip(sound(), folder.filePath(QStringLiteral("minute.wav")), 3000);
    ASSERT_GE(clip, 0);
    sound().previewSoundClip(clip);
    // The request must not block on the decode. Until the samples are in, the preview is starting
    // but not playing, and the device has not been asked for anything.
    EXPECT_EQ(sound().processedSoundTrackIfDecoded(clip), nullptr)
        << "the call came back while the worker still decodes";
    EXPECT_EQ(output->plays, 0);
    EXPECT_TRUE(sound().isFrameSoundPreviewStarting());
    EXPECT_FALSE(sound().isFrameSoundPreviewPlaying());
    EXPECT_EQ(positions, QList<int>{0}) << "the views show it at its start";

    EXPECT_TRUE(QTest::qWaitFor([&] { return output->played != nullptr; }, 20000));
    EXPECT_EQ(output->plays, 1);
    // 480000 frames at 8000 Hz become 2646000 at 44100 Hz, the full minute.
    EXPECT_EQ(output->played->sampleCount(), TSoundTrack::framesAtRate(8000, 8000 * 60, 44100));
    // Widening from 16 to 32 bits multiplies by 65536, so the level 3000 is expected at that
    // scale. The tolerance of 30 source steps leaves room for the resampling.
    EXPECT_NEAR(output->played->sampleValue(1000, 1), 3000.0 * 65536, 65536.0 * 30);
    EXPECT_FALSE(sound().isFrameSoundPreviewStarting());
    EXPECT_TRUE(sound().isFrameSoundPreviewPlaying());
    EXPECT_TRUE(sound().soundPreviewTimer->isActive());

    // Whatever comes between the request and the decode keeps it from playing.
    const int cached = addClip(40, 400, QStringLiteral("short.wav"));
    struct Case {
        const char* what;
        std::function<void(int)> cancel;
        int playsAfter;
    };
    const Case cases[] = {
        {"a stop", [&](int) { sound().stopFrameSoundPreview(); }, 0},
        {"another preview", [&](int) { sound().previewSoundClip(cached); }, 1},
        {"the clip's removal", [&](int id) { sound().deleteSoundClip(id); }, 0},
        {"a new scene", [&](int) { hub->resetScene(640, 480); }, 0},
    };
    // Each round raises the level and with it the bytes of the file. Equal bytes would lead to an
    // asset that is decoded already, and the preview would start at once.
    qint16 level = 4000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sound().stopAllSounds();
        const QString path = folder.filePath(QStringLiteral("minute-%1.wav").arg(level));
        const int id = addDecodingClip(sound(), path, level++);
        ASSERT_GE(id, 0);
        // The name is copied before the cancel step, which may remove the clip that it comes from.
        const QString file = sound().soundClipById(id)->soundFile;
        const int playsBefore = output->plays;
        const int endsBefore = ends;
        sound().previewSoundClip(id);
        ASSERT_TRUE(sound().isFrameSoundPreviewStarting());
        c.cancel(id);
        EXPECT_FALSE(sound().isFrameSoundPreviewStarting());
        // Counted as greater and not as exactly one more, so a case may end the preview more than
        // once.
        EXPECT_GT(ends, endsBefore) << "the views stop showing it";
        // Waiting for the samples, then the worker's word that they are in.
        sound().cachedSoundTrack(file);
        QCoreApplication::processEvents();
        QTest::qWait(20);
        EXPECT_EQ(output->plays, playsBefore + c.playsAfter);
        if (c.playsAfter > 0) {
            EXPECT_EQ(output->played->sampleCount(), 17640) << "the other clip plays on";
        }
        EXPECT_FALSE(sound().isFrameSoundPreviewStarting());
    }
}

TEST_F(SoundClipsTest, APreviewEndsWhenTheDevicePlayedItAndLoudClipsAreLouder) {
    auto device = std::make_unique<FakeSoundOutput>();
    FakeSoundOutput* output = device.get();
    sound().setSoundOutput(std::move(device));
    // The level is chosen so high that the gain of volume 120, about 1.995, takes it to roughly
    // 2.99 billion, past the 32-bit maximum of 2147483647.
    const int clip = addClip(0, 60, QStringLiteral("short.wav"), 1'500'000'000);
    hub->soundClips.findById(clip)->volume = 120;

    sound().previewSoundClip(clip);
    ASSERT_TRUE(output->played);
    // A device cannot go above a gain of 1, so above volume 100 the samples themselves are raised
    // and held at the largest value instead of wrapping round.
    EXPECT_EQ(output->volume, 1.0) << "the device stops at full level";
    EXPECT_EQ(output->played->sampleValue(10, 0), 2147483647.0) << "raised and saturated";
    // The sound lasts 60 ms, a few ticks of the timer. The wait runs the event loop, without which
    // the timer would not fire.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !sound().soundPreviewTimer->isActive(); }, 2000))
        << "the 20 ms tick ends the preview once the device has played it";
    EXPECT_FALSE(sound().isFrameSoundPreviewPlaying());
    EXPECT_FALSE(output->started);

    // A sound that cannot be read plays nothing.
    SoundKey missing;
    missing.soundFile = folder.filePath(QStringLiteral("absent.wav"));
    sound().previewSoundClip(hub->soundClips.addClip(10, missing));
    // The count is still 1 from the first preview, so the missing file never reached the device.
    EXPECT_EQ(output->plays, 1);

    // Without an output the status line says so once.
    output->available = false;
    sound().previewSoundClip(clip);
    sound().previewSoundClip(clip);
    EXPECT_FALSE(sound().isFrameSoundPreviewPlaying());
    // Two attempts without a device give a single message.
    EXPECT_EQ(messages.size(), 1);
}

} // namespace

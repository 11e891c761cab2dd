/*
 * Applies lip-sync cues to a small scene and checks the keys, images, weights, strokes, error
 * texts and undo steps that result. The fixture holds one segment selection, one sound clip and a
 * default cue list and map; a test swaps the part it is about and then calls the service. A cue's
 * frame is scaled from the cue file's length to the sound's length and moved to the clip's start,
 * and the last cue only marks the end. The mouth timing test works on plain pose lists and needs
 * no scene.
 */
#include "core/HubTestSupport.h"

#include "SoundTracks.h"
#include "audio/TSoundTrackReaderWav.h"
#include "core/ImportExportService.h"
#include "core/figures/ClipSelectionContext.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "lipsync/LipSyncKeys.h"
#include "lipsync/LipSyncService.h"
#include "lipsync/MouthCues.h"
#include "lipsync/MouthTiming.h"
#include "motion/MotionService.h"
#include "render/StandaloneRender.h"
#include "sound/SoundService.h"

#include <QTemporaryDir>

namespace {

constexpr int figureId = 1;
constexpr int segmentId = 2;
constexpr int groupId = 7;

// A figure whose segment 2 shows one of five images, keys at 0 and 30, and
// a sound clip of 12 frames from frame 10.
class LipSyncApplyTest : public HubTest {
protected:
    // The segment starts on image 4, an index the default map never gives, so a key still showing
    // 4 was not touched by an apply. The selection is filled in by hand to match the segment:
    // frameCount 5 equals the number of images in the group and is the limit that map values are
    // clamped to.
    void SetUp() override {
        HubTest::SetUp();
        Figure figure = makeFigure(figureId, {{1, -1}, {segmentId, 1}});
        figure.segments[1].imageGroupId = groupId;
        figure.segments[1].imageIndex = 4;
        setLayerKeys({0, 30}, figure);
        ImageGroup group;
        group.groupId = groupId;
        group.imageIds = {1, 2, 3, 4, 5};
        hub->imageGroups = {group};
        clipId = addSound(10, 12);
        selection.valid = true;
        selection.layerIndex = 0;
        selection.figureId = figureId;
        selection.segmentId = segmentId;
        selection.isImageGroup = true;
        selection.groupId = groupId;
        selection.frameCount = 5;
    }

    // Replaces the layer's keys altogether, and each new key is a full key with the same figure. A
    // test that changes the figure has to call this again for the change to reach the layer.
    void setLayerKeys(std::initializer_list<int> keys, const Figure& figure) {
        Layer& layer = hub->layers[0];
        layer.frames.clear();
        for (const int key : keys)
            layer.frames[key] = makeFrame({figure});
    }

    // Stores a silent track under the file name, so no sound file has to exist on disk. Tests that
    // need another length pass a name of their own, because the track is found by that name.
    int addSound(int start, int frames, const QString& file = QStringLiteral("voice.wav")) {
        hub->sound().cacheSoundTrack(file, silentFrames(frames, hub->fps));
        SoundKey key;
        key.soundFile = file;
        return hub->soundClips.addClip(start, key);
    }

    // Lists full keys and clip-only keys alike; imageAt tells the two kinds apart.
    std::vector<int> keys() const {
        std::vector<int> keys;
        for (const auto& [key, frame] : hub->layers[0].frames)
            keys.push_back(key);
        return keys;
    }

    // The image the segment shows from a key on: the key's clip change, or
    // the segment on a full key.
    int imageAt(int key) const {
        const Frame& frame = hub->layers[0].frames.at(key);
        if (frame.clipOnlyChange) {
            const ClipChange* change = frame.clipChangeFor(figureId, segmentId);
            // -100 is no index or marker these tests expect, so a key that lacks the segment's
            // change fails the comparison instead of passing by chance.
            return change ? change->imageIndex : -100;
        }
        return frame.figureById(figureId).segmentById(segmentId).imageIndex;
    }

    // Clears both texts first, so what a test reads afterwards comes from this call and not from
    // an earlier one.
    bool apply(const QList<MouthCue>& cues, const QHash<QString, int>& map, int from = 0) {
        error.clear();
        report.clear();
        return hub->lipSync().applyLipSyncToShapes(selection, cues, &map, clipId, from, &error,
                                                   &report);
    }

    // Cue frames count from 1, and the cue at 13 closes a 12-frame list. "AI" and "etc" are not
    // keys of the map below: the tests expect "AI" to find "ai" whatever its case, and "etc" to
    // use the value of "other".
    const QList<MouthCue> cues{{1, "rest"}, {5, "AI"}, {9, "etc"}, {13, "rest"}};
    const QHash<QString, int> map{{"rest", 0}, {"ai", 3}, {"other", 2}};
    ClipSelectionContext selection;
    int clipId = -1;
    QString error;
    QString report;
};

TEST_F(LipSyncApplyTest, CuesBecomeKeysOfTheSoundsFramesInOneUndoStep) {
    ASSERT_EQ(hub->sound().soundClipFrameCount(clipId), 12);
    const std::string before = describeScene(*hub);
    ASSERT_TRUE(apply(cues, map)) << error.toStdString();
    // Frames 1, 5, 9 and 13 of the cue file's 12 frames fall on 10, 14, 18
    // and 22; the last one ends the sound and writes nothing.
    EXPECT_EQ(keys(), (std::vector<int>{0, 10, 14, 18, 30}));
    EXPECT_EQ(imageAt(0), 0) << "a full key before the first cue takes its shape";
    EXPECT_EQ(imageAt(10), 0);
    EXPECT_EQ(imageAt(14), 3);
    EXPECT_EQ(imageAt(18), 2);
    // Key 30 lies past the sound's end at 22, so it keeps the image from SetUp.
    EXPECT_EQ(imageAt(30), 4);
    EXPECT_TRUE(report.startsWith("soundStartAbs=10 applyFromAbs=0 soundEndAbs=22 bodyFrames=12 "
                                  "datDurationFrames=12 sceneFps=12\n"))
        << report.toStdString();
    // Cue frame 9 is 8 frames into the list; at 12 cue frames for 12 sound frames that stays 8,
    // and 10 + 8 gives 18. The display number is one higher because it counts from 1.
    EXPECT_TRUE(report.contains("  DAT 9 etc -> abs 18 (clip+8, display 19)\n"));
    EXPECT_TRUE(report.contains("  abs 14 (display 15) index 3\n"));

    // A single undo has to take back the new keys and the changed image on key 0 together.
    undo->undoIt();
    EXPECT_EQ(describeScene(*hub), before);
    EXPECT_EQ(keys(), (std::vector<int>{0, 30}));
    EXPECT_EQ(imageAt(0), 4);
}

TEST_F(LipSyncApplyTest, EdgesOfTheCueTimeline) {
    // From inside a cue: that cue starts at the apply-from frame.
    ASSERT_TRUE(apply(cues, map, 16));
    // Frame 16 lies inside the "ai" cue, which runs from 14 to 18. The cue is therefore written at
    // 16 with index 3, and "etc" still starts at its own frame 18.
    EXPECT_EQ(keys(), (std::vector<int>{0, 16, 18, 30}));
    EXPECT_EQ(imageAt(16), 3);
    EXPECT_EQ(imageAt(0), 4) << "keys before the apply-from frame stay";
    undo->undoIt();

    // Map values are clamped to the drawings; a cue without a value leaves
    // the shape before it.
    ASSERT_TRUE(apply(cues, {{"rest", -3}, {"ai", 7}}));
    // -3 becomes 0 and 7 becomes 4, the last of five drawings. "etc" finds neither its own value
    // nor one for "other", so there is no key at 18 and "ai" goes on showing.
    EXPECT_EQ(keys(), (std::vector<int>{0, 10, 14, 30}));
    EXPECT_EQ(imageAt(10), 0);
    EXPECT_EQ(imageAt(14), 4);
    undo->undoIt();

    // More cue frames than sound frames: "ai" and "etc" both land on frame
    // 11, and the later one wins it.
    clipId = addSound(10, 2, "short.wav");
    // Twelve cue frames are squeezed into 2: "ai" at offset 4 gives 4 * 2 / 12 = 0.67 and "etc" at
    // offset 8 gives 1.33. Both round to 1, which is frame 11.
    ASSERT_TRUE(apply(cues, map));
    EXPECT_EQ(keys(), (std::vector<int>{0, 10, 11, 30}));
    EXPECT_EQ(imageAt(10), 0);
    EXPECT_EQ(imageAt(11), 2);
    undo->undoIt();

    // Cues all on frame 1: only the last cue's shape, over the whole sound.
    clipId = addSound(10, 12, "flat.wav");
    // The first and last cue share a frame, so the cue list has a length of zero and can't be used
    // for scaling. The report shows that the sound's own 12 frames are taken instead.
    ASSERT_TRUE(apply({{1, "rest"}, {1, "ai"}}, map));
    EXPECT_EQ(keys(), (std::vector<int>{0, 10, 30}));
    EXPECT_EQ(imageAt(10), 3);
    EXPECT_TRUE(report.contains("datDurationFrames=12 ")) << report.toStdString();
    undo->undoIt();

    // After the layer's last full key the last full key itself changes.
    Figure figure = hub->layers[0].frames.at(0).figures.front();
    // Leaves key 0 as the only full key. The clip-only key at 25 doesn't count as one, and it
    // holds a change for segment 99, so the apply has no reason to touch it.
    setLayerKeys({0}, figure);
    hub->layers[0].frames[25].clipOnlyChange = true;
    hub->layers[0].frames[25].setClipFrame(figureId, 99, ClipChange::NotRecorded, 1);
    clipId = addSound(0, 12, "late.wav");
    // "ai" would start at frame 5, but no full key follows there. Key 0 takes the shape itself and
    // no key appears at 5, even though key 0 lies before the apply-from frame.
    ASSERT_TRUE(apply({{1, "ai"}, {13, "rest"}}, map, 5));
    EXPECT_EQ(imageAt(0), 3);
    EXPECT_EQ(keys(), (std::vector<int>{0, 25}));
}

TEST_F(LipSyncApplyTest, ClipSegmentsGetClipFrames) {
    Figure figure = makeFigure(figureId, {{1, -1}, {segmentId, 1}});
    // With a clip on the segment the same map values select frames of the clip. They land in
    // groupFrame on clip-only keys and in segGroupFrame on full keys, while imageIndex stays
    // marked as not recorded.
    figure.segments[1].segGroupId = 40;
    setLayerKeys({0, 30}, figure);
    selection.isImageGroup = false;
    selection.groupId = 40;
    ASSERT_TRUE(apply(cues, map));
    const ClipChange* change = hub->layers[0].frames.at(14).clipChangeFor(figureId, segmentId);
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->groupFrame, 3);
    EXPECT_EQ(change->imageIndex, ClipChange::NotRecorded);
    EXPECT_EQ(hub->layers[0].frames.at(0).figureById(figureId).segmentById(segmentId).segGroupFrame,
              0);
}

TEST_F(LipSyncApplyTest, RefusalsChangeNothing) {
    // An older run's change on the segment, inside the sound.
    hub->layers[0].frames[12].clipOnlyChange = true;
    // This change shows image 1 at frame 12, between the cues. The last part of the test relies on
    // it: an apply that fails after clearing old changes has to put this one back.
    hub->layers[0].frames[12].setClipFrame(figureId, segmentId, ClipChange::NotRecorded, 1);
    const auto undoDepth = undo->revision();

    ClipSelectionContext invalid;
    EXPECT_FALSE(hub->lipSync().applyLipSyncToShapes(invalid, cues, &map, clipId, 0, &error));
    EXPECT_EQ(error, "Select a segment with images or a clip.");
    // A single cue has no later cue to end it, so it covers no frames and the list counts as
    // unusable.
    EXPECT_FALSE(apply({{1, "ai"}}, map));
    EXPECT_EQ(error, "Rhubarb produced no usable mouth cues.");
    clipId = 999;
    EXPECT_FALSE(apply(cues, map));
    EXPECT_EQ(error, "Selected sound clip is missing.");
    clipId = addSound(10, 0, "empty.wav");
    EXPECT_FALSE(apply(cues, map));
    EXPECT_EQ(error, "Selected sound has zero duration.");
    // Goes back to the 12-frame clip from SetUp, so that the refusals below come from the layer,
    // the start frame and the map and not from the sound.
    clipId = 1;
    selection.layerIndex = 3;
    EXPECT_FALSE(apply(cues, map));
    EXPECT_EQ(error, "Invalid layer for lip sync.");
    selection.layerIndex = 0;
    // The sound covers frames 10 to 21, so 22 is the first frame with nothing left to write. The
    // report is still filled in up to that point, which is why its first line can be checked.
    EXPECT_FALSE(apply(cues, map, 22));
    EXPECT_EQ(error, "No lip sync frames fall at or after the current frame.");
    EXPECT_TRUE(report.startsWith("soundStartAbs=10 applyFromAbs=22 "));
    // None of the cues has a value in this map, neither directly nor through "other". That leaves
    // no frames to write and gives the same message as starting too late.
    EXPECT_FALSE(apply(cues, {{"o", 1}}));
    EXPECT_EQ(error, "No lip sync frames fall at or after the current frame.");

    // The layer ends inside the sound and its key lacks the figure: nothing
    // is written, and the change cleared first comes back.
    Layer& layer = hub->layers[0];
    layer.frames.erase(30);
    layer.frames.at(0).figures.clear();
    const std::string withoutFigure = describeScene(*hub);
    EXPECT_FALSE(apply(cues, map));
    EXPECT_EQ(error, "Could not write lip sync frames onto the selected segment.");
    EXPECT_EQ(describeScene(*hub), withoutFigure);
    ASSERT_TRUE(layer.frames.contains(12));
    EXPECT_EQ(imageAt(12), 1);
    // A refused apply must not leave an undo step either, or the user's next undo would appear to
    // do nothing.
    EXPECT_EQ(undo->revision(), undoDepth);
}

TEST_F(LipSyncApplyTest, MorphWeightsFollowTheCues) {
    Group clip;
    clip.id = 40;
    Frame drawing;
    MorphChannel mouth;
    mouth.name = "Mouth";
    mouth.min = 0.2;
    mouth.max = 1.0;
    drawing.morphChannels = {mouth};
    clip.clipLayers.resize(1);
    clip.clipLayers[0].frames[0] = drawing;
    hub->groups = {clip};
    LipSyncService& lipSync = hub->lipSync();
    // An amount runs from the channel's min to its max: 0.2 + 0.5 * (1.0 - 0.2) = 0.6. A negative
    // amount is clamped to the min. The clip has no channel named "Lips", so there the range is 0
    // to 1 and 0.5 stays 0.5.
    EXPECT_DOUBLE_EQ(lipSync.morphChannelValueForAmount(40, "Mouth", 0.5), 0.6);
    EXPECT_DOUBLE_EQ(lipSync.morphChannelValueForAmount(40, "Mouth", -0.5), 0.2);
    EXPECT_DOUBLE_EQ(lipSync.morphChannelValueForAmount(40, "Lips", 0.5), 0.5);
    EXPECT_DOUBLE_EQ(lipSync.morphChannelValueForAmount(40, "Lips", -0.5), 0.0);
    // A channel rests at 0.2 here, while a clip id that doesn't exist gives 0.0 instead of an
    // error.
    EXPECT_DOUBLE_EQ(lipSync.morphChannelRestValue(40, "Mouth"), 0.2);
    EXPECT_DOUBLE_EQ(lipSync.morphChannelRestValue(41, "Mouth"), 0.0);
    EXPECT_FALSE(lipSync.morphChannelSwitchesDrawings(40, "Mouth"));

    selection.isImageGroup = false;
    selection.groupId = 40;
    const QHash<QString, double> values{{"rest", 0.0}, {"ai", 1.0}, {"other", 0.5}};
    EXPECT_FALSE(lipSync.applyLipSyncToMorph(selection, cues, &values, QString(), clipId, 0, true,
                                             false, &error));
    EXPECT_EQ(error, "Choose a morph channel.");
    // With both flags true the map's numbers are written as they are and held. "rest" therefore
    // gives 0.0 on key 0, although the channel's min is 0.2.
    ASSERT_TRUE(lipSync.applyLipSyncToMorph(selection, cues, &values, "Mouth", clipId, 0, true,
                                            true, &error))
        << error.toStdString();
    // Held values: each one lasts to the frame before the next cue.
    EXPECT_EQ(keys(), (std::vector<int>{0, 10, 13, 14, 17, 18, 30}));
    // Reads the weight from wherever the key keeps it: the segment's change on a clip-only key,
    // the segment itself on a full key. -1 stands for a weight that was never written.
    const auto weightAt = [&](int key) {
        const Frame& frame = hub->layers[0].frames.at(key);
        if (frame.clipOnlyChange)
            return frame.clipChangeFor(figureId, segmentId)->morphWeights.value("Mouth", -1);
        return frame.figureById(figureId).segmentById(segmentId).morphWeights.value("Mouth", -1);
    };
    EXPECT_DOUBLE_EQ(weightAt(0), 0.0);
    // Keys 13 and 17 repeat the value of the cue before them. Without them the weight would
    // already drift towards the next cue's value from frame 10 or 14 on. The last cue, at 18, gets
    // no such closing key.
    EXPECT_DOUBLE_EQ(weightAt(13), 0.0);
    EXPECT_DOUBLE_EQ(weightAt(14), 1.0);
    EXPECT_DOUBLE_EQ(weightAt(17), 1.0);
    EXPECT_DOUBLE_EQ(weightAt(18), 0.5);
    undo->undoIt();
    EXPECT_EQ(keys(), (std::vector<int>{0, 30}));

    // Amounts without hold: the key between two cues gets the blend.
    hub->layers[0].frames[12] = hub->layers[0].frames.at(0);
    // With both flags false the map's numbers are amounts within the channel's range, so "rest"
    // now gives 0.2 instead of 0.0. Key 12 is a full key halfway between the cues at 10 and 14, so
    // it gets 0.6, halfway from 0.2 to 1.0.
    ASSERT_TRUE(lipSync.applyLipSyncToMorph(selection, cues, &values, "Mouth", clipId, 0, false,
                                            false, &error));
    EXPECT_DOUBLE_EQ(weightAt(10), 0.2);
    EXPECT_DOUBLE_EQ(weightAt(12), 0.2 + 0.5 * (1.0 - 0.2));
    EXPECT_DOUBLE_EQ(weightAt(14), 1.0);
}

TEST_F(LipSyncApplyTest, WritingHelpersRefuseWhatTheyCannotReach) {
    EXPECT_FALSE(writeDrawingIndexAt(nullptr, 0, 5, figureId, segmentId, 1, true));
    EXPECT_FALSE(writeDrawingIndexAt(hub, 4, 5, figureId, segmentId, 1, true));
    EXPECT_FALSE(writeDrawingIndexAt(hub, 0, -1, figureId, segmentId, 1, true));
    // Frame 31 is past the last full key, 30. This helper refuses it, while applying shapes to a
    // selection changes the last full key in that situation.
    EXPECT_FALSE(writeDrawingIndexAt(hub, 0, 31, figureId, segmentId, 1, true));
    EXPECT_FALSE(writeMorphWeightAt(hub, 0, 5, figureId, segmentId, QString(), 1.0));
    // Key 0 exists, but its figure has no segment 77. A refusal must leave no half-made key
    // behind, which the key list at the end confirms.
    EXPECT_FALSE(writeDrawingIndexAt(hub, 0, 0, figureId, 77, 1, true));
    clearSegmentClipChanges(nullptr, 0, figureId, segmentId, 0, 10);
    // The range from 10 to 10 holds no frames, so nothing is cleared.
    clearSegmentClipChanges(hub, 0, figureId, segmentId, 10, 10);
    EXPECT_EQ(keys(), (std::vector<int>{0, 30}));
}

TEST_F(LipSyncApplyTest, TheWavHoldsTheTrimmedSoundAtNormalSpeed) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // One second of a rising ramp in the working format.
    std::vector<qint32> ramp;
    // Each step adds the same value twice, once for the left and once for the right channel. The
    // largest value, 44099 << 12, is about 181 million and fits in 32 bits.
    for (int i = 0; i < 44100; ++i) {
        ramp.push_back(i << 12);
        ramp.push_back(i << 12);
    }
    hub->sound().cacheSoundTrack("ramp.wav", makeWorkingTrack(ramp));
    SoundKey key;
    key.soundFile = "ramp.wav";
    key.trimStart = 250;
    key.trimEnd = 750;
    key.speed = 200;
    const int trimmed = hub->soundClips.addClip(0, key);
    // Neither folder exists in the fresh temporary directory, so the writer has to create both.
    const QString path = dir.filePath("deep/folder/temp.wav");
    QString error;
    ASSERT_TRUE(hub->lipSync().writeLipSyncWav(trimmed, path, &error)) << error.toStdString();
    const auto written = TSoundTrackReaderWav(path).load();
    ASSERT_TRUE(written);
    EXPECT_EQ(written->sampleRate(), 44100);
    EXPECT_EQ(written->channelCount(), 1);
    // From 250 to 750 ms is half a second, about 22050 samples at 44100 Hz. The clip's speed of
    // 200 must not count: played at double speed the sound would come to about 11025 samples.
    EXPECT_NEAR(written->sampleCount(), 22051, 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(44);
    EXPECT_EQ(quint8(header[34]), 16) << "16 bits per sample";

    // The track lasts one second, so a trim that starts at 1500 ms leaves nothing to write.
    key.trimStart = 1500;
    key.trimEnd = 0;
    const int beyond = hub->soundClips.addClip(0, key);
    EXPECT_FALSE(hub->lipSync().writeLipSyncWav(beyond, path, &error));
    EXPECT_EQ(error, "Selected sound has an empty trim range.");
    EXPECT_FALSE(hub->lipSync().writeLipSyncWav(999, path, &error));
    EXPECT_EQ(error, "Selected sound clip is missing.");
    SoundKey missing;
    missing.soundFile = dir.filePath("nothing-here.wav");
    const int unreadable = hub->soundClips.addClip(0, missing);
    EXPECT_FALSE(hub->lipSync().writeLipSyncWav(unreadable, path, &error));
    EXPECT_EQ(error, "Could not load the selected sound.");
}

TEST_F(LipSyncApplyTest, SoundChoicesStartWithWhatSoundsAtTheFrame) {
    hub->soundClips.clear();
    const int c = addSound(50, 10, "c.wav");
    const int a = addSound(90, 20, "a.wav");
    const int b = addSound(120, 5, "b.wav");
    // At frame 100 sound a is playing (90 to 109) and b is still to come. c ended before frame 60,
    // so it is left out.
    EXPECT_EQ(hub->lipSync().lipSyncSoundClipIds(100), (std::vector<int>{a, b}));
    // Before frame 0 all three sounds lie ahead, and they are listed from the earliest start to
    // the latest.
    EXPECT_EQ(hub->lipSync().lipSyncSoundClipIds(-5), (std::vector<int>{c, a, b}));
}

TEST_F(LipSyncApplyTest, DrawingNamesAndThumbnails) {
    Image named;
    named.id = 2;
    named.sourcePath = "/art/Mouth_AI.png";
    QPixmap wide(40, 20);
    wide.fill(Qt::red);
    named.pixmap = wide;
    Image captured;
    captured.id = 3;
    captured.captureFileName = "shot_0003.jpg";
    hub->images = {named, captured};
    LipSyncService& lipSync = hub->lipSync();
    // The index is a position in the group's imageIds, not an image id: position 1 holds id 2, the
    // image loaded from a path. Only the file name is returned, without its folder.
    EXPECT_EQ(lipSync.mouthDrawingName(selection, 1), "Mouth_AI.png");
    EXPECT_EQ(lipSync.mouthDrawingName(selection, 2), "shot_0003.jpg");
    EXPECT_EQ(lipSync.mouthDrawingName(selection, 9), QString());
    ClipSelectionContext clip = selection;
    clip.isImageGroup = false;
    EXPECT_EQ(lipSync.mouthDrawingName(clip, 1), QString());

    const QImage thumbnail = lipSync.mouthDrawingThumbnail(selection, 1, QSize(20, 20)).toImage();
    ASSERT_EQ(thumbnail.size(), QSize(20, 20));
    // The 40 x 20 image shrinks to 20 x 10 to keep its proportions and sits in the middle, on rows
    // 5 to 14. Row 2 shows the background and row 10 the picture.
    EXPECT_EQ(thumbnail.pixelColor(10, 2), QColor(245, 245, 245));
    EXPECT_EQ(thumbnail.pixelColor(10, 10), QColor(Qt::red));
    // An index past the group still gives a plain tile of the requested size, so a caller can lay
    // it out like the others. Only an invalid size gives a null pixmap.
    const QImage beyond = lipSync.mouthDrawingThumbnail(selection, 9, QSize(8, 6)).toImage();
    EXPECT_EQ(beyond.size(), QSize(8, 6));
    EXPECT_EQ(beyond.pixelColor(4, 3), QColor(245, 245, 245));
    EXPECT_TRUE(lipSync.mouthDrawingThumbnail(selection, 1, QSize()).isNull());
}

} // namespace

namespace {

// open is the first field of CartoonMouth, so the single value sets it and the other fields keep
// their defaults.
CartoonMouth openBy(double open) {
    return CartoonMouth{open};
}

// The open value of each frame's pose: the shapes' open values stand for them.
std::vector<double> openings(const std::vector<CartoonMouth>& poses) {
    std::vector<double> open;
    for (const CartoonMouth& pose : poses)
        open.push_back(pose.open);
    return open;
}

} // namespace

TEST(MouthTimingTest, ShapesHoldTheirFramesAndChangesBlend) {
    // Rest at 100, ai at 108, rest at 116 over frames 100..115.
    const std::vector<std::pair<int, CartoonMouth>> worked{
        {100, openBy(0)}, {108, openBy(1)}, {116, openBy(0)}};
    // Sixteen frames, because the end frame 116 is not included. Frame 108, where the shape
    // changes, is the blend (0 + 1) / 2 = 0.5, and the new shape is complete from 109 on.
    std::vector<double> every(16, 0.0);
    every[8] = 0.5;
    std::fill(every.begin() + 9, every.end(), 1.0);
    EXPECT_EQ(openings(mouthPosesByFrame(worked, 100, 116, 1)), every);
    EXPECT_EQ(openings(mouthPosesByFrame(worked, 100, 116, 0)), every) << "0 counts as 1";

    // ai, e, o, u, l at 0..4 and rest at 20: on threes o is over by frame 3.
    const std::vector<std::pair<int, CartoonMouth>> quick{{0, openBy(1)}, {1, openBy(2)},
                                                          {2, openBy(3)}, {3, openBy(4)},
                                                          {4, openBy(5)}, {20, openBy(6)}};
    // Each shape waits until the one before it has had 3 frames, and a shape already over when
    // that one starts is dropped. ai takes 0 to 2 and e 3 to 5; o ends at 3 and is skipped; u
    // takes 6 to 8 and l 9 to 19. Rest starts exactly at 20, which is no multiple of 3: the step
    // is a shortest hold, not a grid.
    std::vector<double> threes;
    for (const auto& [count, open] :
         std::vector<std::pair<int, double>>{{3, 1}, {3, 2}, {3, 4}, {11, 5}, {4, 6}})
        threes.insert(threes.end(), std::size_t(count), open);
    EXPECT_EQ(openings(mouthPosesByFrame(quick, 0, 24, 3)), threes);
    EXPECT_EQ(openings(mouthPosesByFrame(quick, 0, 24, 7)), threes) << "7 counts as 3";

    // On twos no shape shows for a single frame and none blends; u, over by
    // frame 4, is skipped.
    const std::vector<double> twos = openings(mouthPosesByFrame(quick, 0, 8, 2));
    EXPECT_EQ(twos, (std::vector<double>{1, 1, 2, 2, 3, 3, 5, 5}));
    EXPECT_TRUE(mouthPosesByFrame(quick, 5, 5, 1).empty());
}

TEST_F(LipSyncApplyTest, GeneratedMouthGoesOnItsTargetOnEveryFrameOfTheSound) {
    // A bare mouth segment: a picture there would be refused.
    for (auto& [key, frame] : hub->layers[0].frames)
        frame.findFigure(figureId)->segments[1].imageGroupId = -1;
    auto& lipSync = hub->lipSync();
    auto& selected = hub->selection();
    const auto generate = [&](const QList<MouthCue>& list, int from, bool openClosed = false) {
        error.clear();
        return lipSync.applyLipSyncToGeneratedMouth(list, openClosed, clipId, from, 0, MouthLook(),
                                                    1, &error);
    };
    // No target without a picked segment or a bound mouth.
    selected.selectedFigureIds = {figureId};
    // A selected figure alone is not enough; the service needs to know which of its segments to
    // draw on.
    selected.selectedSegment = -1;
    EXPECT_FALSE(lipSync.hasGeneratedMouthTarget());
    EXPECT_FALSE(generate(cues, 0));
    EXPECT_EQ(error, "Select the segment the mouth should be drawn on.");
    // The figure's bound mouth is the target when nothing is picked.
    hub->motion().motionBindings[figureId].mouth = segmentId;
    int figure = -1;
    int segment = -1;
    ASSERT_TRUE(lipSync.hasGeneratedMouthTarget(&figure, &segment));
    EXPECT_EQ(std::pair(figure, segment), std::pair(figureId, segmentId));
    // A picked pair wins over both.
    selected.selectedSegmentPairs = {{figureId, 1}};
    ASSERT_TRUE(lipSync.hasGeneratedMouthTarget(&figure, &segment));
    EXPECT_EQ(segment, 1);
    selected.selectedSegmentPairs.clear();

    // Two cues would be enough to cover some frames, but neither sound is one the service knows a
    // shape for.
    EXPECT_FALSE(generate({{1, "xx"}, {5, "yy"}}, 0));
    EXPECT_EQ(error, "Rhubarb produced no usable mouth cues.");
    EXPECT_FALSE(generate(cues, 22));
    EXPECT_EQ(error, "No lip sync frames fall at or after the current frame.");

    // A key of the sound's frames that shows a picture on the mouth stops
    // the whole apply, though the current frame shows none.
    const LayerKeys bare = hub->layers[0].frames;
    // Puts the picture on frame 18 only, while the apply starts at 16. A check of the start frame
    // alone would miss it and replace the picture.
    hub->layers[0].frames[18] = hub->layers[0].frames.at(0);
    hub->layers[0].frames.at(18).findFigure(figureId)->segments[1].imageGroupId = groupId;
    EXPECT_FALSE(generate(cues, 16));
    EXPECT_TRUE(error.contains("this segment's picture would be replaced")) << error.toStdString();
    EXPECT_EQ(hub->layers[0].frames.at(18).findFigure(figureId)->segments[1].imageGroupId, groupId);
    hub->layers[0].frames = bare;

    const std::string before = describeScene(*hub);
    ASSERT_TRUE(generate(cues, 16, true)) << error.toStdString();
    // Frames 16..21 of the sound, nothing before the apply-from frame.
    EXPECT_EQ(keys(), (std::vector<int>{0, 16, 17, 18, 19, 20, 21, 30}));
    const auto mouthOf = [&](int key) {
        return hub->layers[0].frames.at(key).figureById(figureId).segmentById(segmentId);
    };
    EXPECT_FALSE(mouthOf(16).drawingStrokes.empty());
    // Unlike applying shapes, drawing a mouth leaves the full key before the first written frame
    // alone.
    EXPECT_TRUE(mouthOf(0).drawingStrokes.empty());
    undo->undoIt();
    EXPECT_EQ(describeScene(*hub), before);

    // The figure missing from every frame: nothing written, the layer as it was.
    hub->motion().motionBindings[figureId].mouth = 99;
    // The bound segment 99 is in none of the layer's figures. A target can thus be found through
    // the binding and still have nowhere to be drawn, which gives an error of its own.
    EXPECT_FALSE(generate(cues, 0));
    EXPECT_EQ(error, "Could not write the mouth onto the selected figure.");
    EXPECT_EQ(describeScene(*hub), before);
}

// The undo step holds only the sound's keys: every key of the layer, strokes
// and all, comes back exactly, over keys it made and keys it redrew.
TEST_F(LipSyncApplyTest, GeneratedMouthUndoAndRedoRestoreEveryKey) {
    for (auto& [key, frame] : hub->layers[0].frames)
        frame.findFigure(figureId)->segments[1].imageGroupId = -1;
    hub->selection().selectedFigureIds = {figureId};
    hub->selection().selectedSegment = segmentId;
    const auto generate = [&](int from, bool openClosed) {
        return hub->lipSync().applyLipSyncToGeneratedMouth(cues, openClosed, clipId, from, 0,
                                                           MouthLook(), 1, &error);
    };
    // frames refers to the live layer, while before, made and redrawn are copies of it at three
    // moments. Only the copies stay fixed as the steps below undo and redo.
    const LayerKeys& frames = hub->layers[0].frames;
    const LayerKeys before = frames;
    ASSERT_TRUE(generate(0, false)) << error.toStdString();
    const LayerKeys made = frames;
    ASSERT_EQ(made.size(), before.size() + 12) << "a key on each of the sound's 12 frames";
    // Redraws frames 14 to 21, which already have keys, so the number of keys stays the same and
    // only their content changes.
    ASSERT_TRUE(generate(14, true)) << error.toStdString();
    const LayerKeys redrawn = frames;
    ASSERT_EQ(redrawn.size(), made.size());
    ASSERT_FALSE(redrawn == made);

    // true undoes and false redoes, each paired with the state it must lead to. The last undo
    // comes after a redo, to show that a step still restores correctly once it has been replayed.
    const std::vector<std::pair<bool, const LayerKeys*>> steps{
        {true, &made}, {true, &before}, {false, &made}, {false, &redrawn}, {true, &made}};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].first ? undo->undoIt() : undo->redo();
        EXPECT_TRUE(frames == *steps[i].second) << "step " << i;
        // 21 is the sound's last frame: a key in made and redrawn, but not in before. Its position
        // must equal the number of keys ahead of it, so the lookup is checked along with the
        // content after each step.
        EXPECT_EQ(frames.indexOf(21), frames.contains(21) ? frames.countBefore(21) : -1);
    }
}

// A clip whose figure 5 has a mouth segment 6 showing drawing 0 of the image
// group; the "talk" channel's stop at 1 switches it to drawing 2, and the
// "wide" channel only lengthens the segment.
TEST_F(LipSyncApplyTest, MorphStopPicturesShowTheDrawingTheStopSwitchesTo) {
    // Replaces the images with three plain colours, so one pixel tells which drawing was rendered:
    // drawing 0 is red and drawing 2 is blue.
    hub->images.clear();
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i) {
        Image image;
        image.id = 1 + i;
        image.pixmap = QPixmap(20, 20);
        image.pixmap.fill(colours[i]);
        hub->images.push_back(image);
    }
    Group clip;
    clip.id = 40;
    Figure inside = makeFigure(5, {{1, -1}, {6, 1}});
    inside.segments[1].imageGroupId = groupId;
    inside.segments[1].imageIndex = 0;
    Frame key = makeFrame({inside});
    // Builds a stop that changes a single segment of figure 5, the figure inside the clip.
    const auto stopOf = [](double pos, const MorphSegmentState& change) {
        MorphFigureState figure;
        figure.id = 5;
        figure.segments.push_back(change);
        MorphStop stop;
        stop.pos = pos;
        stop.changes.figures.push_back(figure);
        return stop;
    };
    MorphSegmentState switched;
    switched.id = 6;
    switched.ii.value = 2;
    MorphChannel talk;
    talk.name = "talk";
    talk.stops.push_back(stopOf(1.0, switched));
    MorphSegmentState longer;
    longer.id = 6;
    longer.len = 20.0;
    MorphChannel wide;
    wide.name = "wide";
    wide.stops.push_back(stopOf(1.0, longer));
    key.morphChannels = {talk, wide};
    Layer layer;
    layer.frames[0] = key;
    clip.clipLayers.push_back(layer);
    hub->groups.push_back(clip);
    // The references are taken after the clip has been added, so they point at the hub's own copy
    // and not at the local one. Adding another group after this could leave them dangling.
    Group& stored = hub->groups.back();
    const Frame& clipKey = stored.clipLayers.front().frames.at(0);
    const Figure host = makeFigure(figureId, {{1, -1}, {segmentId, 1}});
    auto& lipSync = hub->lipSync();

    EXPECT_TRUE(lipSync.morphStopThumbnail(stored, clipKey, 0, "talk", 1.0, host).isNull())
        << "no renderer";
    StandaloneRender render(hub);
    hub->exports().installRender(&render);
    // Reads the centre of the 72 x 72 thumbnail. A null picture gives an invalid colour, which
    // equals neither red nor blue, so the comparison fails cleanly.
    const auto middle = [](const QPixmap& picture) {
        return picture.isNull() ? QColor() : picture.toImage().pixelColor(36, 36);
    };
    const QPixmap atStop = lipSync.morphStopThumbnail(stored, clipKey, 0, "talk", 1.0, host);
    EXPECT_EQ(atStop.size(), QSize(72, 72));
    EXPECT_EQ(middle(atStop), QColor(Qt::blue)) << "the drawing the stop switches to";
    EXPECT_EQ(middle(lipSync.morphStopThumbnail(stored, clipKey, 0, "talk", 0.001, host)),
              QColor(Qt::red))
        << "near the rest the segment's own drawing";
    const QPixmap drawn = lipSync.morphStopThumbnail(stored, clipKey, 0, "wide", 1.0, host);
    EXPECT_EQ(drawn.size(), QSize(72, 72)) << "a channel that switches nothing draws the clip";
    // An unknown channel gives a null pixmap, unlike "wide", which exists but switches no drawing.
    EXPECT_TRUE(lipSync.morphStopThumbnail(stored, clipKey, 0, "none", 1.0, host).isNull());
    // The hub outlives this test body but render does not, so its pointer has to be taken out
    // before render is destroyed.
    hub->exports().installRender(nullptr);
}

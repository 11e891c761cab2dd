/*
 * Checks how PropKeyframes creates, snapshots, copies, removes and shifts the keys of its camera,
 * background, effect, wind and sound tracks, along with the physics markers. A track maps frame
 * numbers to keys, and a snapshot gathers everything keyed at one frame so that whole frames can
 * be compared. Effects also carry start, end and emitter frames of their own, so copying or
 * shifting an effect key has to move those along with it.
 */
#include "model/PropKeyframes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The map is ordered, so the frames come out ascending whatever order the keys were added in.
std::vector<int> frames(const std::map<int, CameraKey>& track) {
    std::vector<int> out;
    for (const auto& entry : track)
        out.push_back(entry.first);
    return out;
}

CameraKey cameraWithScale(double scale) {
    CameraKey key;
    key.scale = scale;
    return key;
}

SceneFx particles(int start, int end) {
    SceneFx fx;
    fx.kind = SceneFx::Particles;
    fx.particleStartFrame = start;
    fx.particleEndFrame = end;
    return fx;
}

} // namespace

TEST(PropKeyframesTest, KeyDefaults) {
    PropKeyframes tracks;
    EXPECT_TRUE(tracks.isEmpty());
    EXPECT_EQ(tracks.nextSceneFxClipId, 1);

    // Looking up a key this way creates it with default values when the frame has none, as the
    // next check shows.
    const CameraKey& camera = tracks.cameraKeyAt(5);
    EXPECT_TRUE(tracks.hasCameraKey(5));
    EXPECT_EQ(camera, (CameraKey{0.0, 0.0, 1.0, 0.0, 0}));

    const BackgroundKey& background = tracks.backgroundKeyAt(0);
    EXPECT_EQ(background.paint, GradientData::fromColor(QColor(242, 242, 240, 255)));
    EXPECT_FALSE(background.link.linked);
    EXPECT_EQ(background.backgroundId, -1);
    EXPECT_TRUE(background.flag);
    EXPECT_EQ(background.tweenType, 0);

    // Unlike a background key, a new wind key has a tween type of 1.
    const WindKeyframe wind;
    EXPECT_EQ(wind.turbulence, 3.0);
    EXPECT_EQ(wind.tweenType, 1);

    EXPECT_TRUE(tracks.fxStackAt(2).empty());
    EXPECT_TRUE(tracks.hasFxKey(2));
    // Asking for the effect stack adds a key to that track only.
    EXPECT_FALSE(tracks.hasWindKey(2));
}

TEST(PropKeyframesTest, SnapshotRoundTrip) {
    PropKeyframes tracks;
    tracks.cameraKeyAt(3).offsetX = 12.0;
    tracks.backgroundKeyAt(3).backgroundId = 7;
    tracks.fxStackAt(3); // an empty stack still counts as a key
    tracks.windKeys[3].strength = 2.0;
    tracks.soundKeys[3].soundFile = "a.wav";
    tracks.physicsStartMarkers.insert(3);

    const PropKeyframeFrameSnapshot snapshot = tracks.keysAt(3);
    ASSERT_TRUE(snapshot.camera && snapshot.background && snapshot.sceneFx && snapshot.wind &&
                snapshot.sound);
    // Set but empty: the snapshot tells a key with no effects apart from no key at all.
    EXPECT_TRUE(snapshot.sceneFx->empty());
    EXPECT_TRUE(snapshot.physicsStart);
    EXPECT_FALSE(snapshot.physicsEnd);

    // Copying a frame's keys elsewhere, then restoring from an empty snapshot.
    tracks.setKeysAt(9, snapshot);
    EXPECT_EQ(tracks.keysAt(9), snapshot);
    // Reading a frame without keys gives an empty snapshot and adds nothing; frame 20 is absent
    // from the keyed frames below.
    const PropKeyframeFrameSnapshot nothing = tracks.keysAt(20);
    EXPECT_EQ(nothing, PropKeyframeFrameSnapshot());
    // Writing a snapshot replaces the whole frame, so members that are unset delete the keys that
    // were there.
    tracks.setKeysAt(3, nothing);
    EXPECT_FALSE(tracks.hasAnyKeyAt(3));
    EXPECT_TRUE(tracks.hasAnyKeyAt(9));
    EXPECT_EQ(tracks.keyedFrames(), std::set<int>{9});

    tracks.removeKeysAt(9);
    EXPECT_TRUE(tracks.isEmpty());
}

TEST(PropKeyframesTest, CopiesAndEmptiness) {
    PropKeyframes tracks;
    tracks.cameraKeyAt(1).rotation = 30.0;
    tracks.copyCameraKey(1, 4);
    tracks.copyWindKey(1, 4); // no wind key at 1: nothing happens
    EXPECT_EQ(tracks.cameraKeys.at(4).rotation, 30.0);
    EXPECT_FALSE(tracks.hasWindKey(4));

    tracks.fxStackAt(2) = {particles(2, 6)};
    tracks.fxStackAt(2)[0].emitterMotion = {{3, 0, 0, 0, 0}};
    // The copy's timing moves by the distance between the frames, 7 - 2 = 5: start 2 becomes 7,
    // end 6 becomes 11 and the emitter key 3 becomes 8. The source keeps its own timing.
    tracks.copyFxKey(2, 7);
    const SceneFx& copied = tracks.sceneFxKeys.at(7)[0];
    EXPECT_EQ(copied.particleStartFrame, 7);
    EXPECT_EQ(copied.particleEndFrame, 11);
    EXPECT_EQ(copied.emitterMotion[0].frame, 8);
    EXPECT_EQ(tracks.sceneFxKeys.at(2)[0].particleStartFrame, 2);

    tracks.physicsEndMarkers.insert(12);
    // The union over the tracks and markers: 1 and 4 from the camera, 2 and 7 from the effects, 12
    // from the marker alone.
    EXPECT_EQ(tracks.keyedFrames(), (std::set<int>{1, 2, 4, 7, 12}));

    PropKeyframes clipsOnly;
    clipsOnly.sceneFxClips.push_back(FxClip());
    clipsOnly.nextSceneFxClipId = 5;
    // A clip counts as content even though no frame is keyed.
    EXPECT_FALSE(clipsOnly.isEmpty());
    // Clearing also puts the clip id counter back to 1.
    clipsOnly.clear();
    EXPECT_TRUE(clipsOnly.isEmpty());
    EXPECT_EQ(clipsOnly.nextSceneFxClipId, 1);
}

namespace {

// A key on every track at frames 2 and 5, each frame's keys told apart.
PropKeyframes keyedAtTwoAndFive() {
    PropKeyframes tracks;
    for (const int frame : {2, 5}) {
        tracks.cameraKeyAt(frame).scale = frame;
        tracks.backgroundKeyAt(frame).backgroundId = frame;
        tracks.fxStackAt(frame) = {particles(frame, frame + 1)};
        tracks.windKeys[frame].angle = frame * 10.0;
        tracks.soundKeys[frame].soundFile = QString::number(frame);
    }
    return tracks;
}

// One track's operations, with a function that makes the same change to an expected snapshot. This
// lets a single test body check every row.
struct TrackEdit {
    const char* name;
    std::function<void(PropKeyframes&, int from, int to)> copy; // null: no copy
    std::function<void(PropKeyframes&, int frame)> remove;
    // Takes the edited track's key of the second snapshot into the first.
    std::function<void(PropKeyframeFrameSnapshot&, const PropKeyframeFrameSnapshot&)> take;
};

// The member function pointers take the tracks object as their first argument. The effect row has
// no copy because copyFxKey shifts the timing: going from 2 to 5 gives a start of 5, not the plain
// copy that take would expect.
const TrackEdit trackEdits[] = {
    {"camera", &PropKeyframes::copyCameraKey, &PropKeyframes::removeCameraKey,
     [](auto& a, const auto& b) { a.camera = b.camera; }},
    {"background", &PropKeyframes::copyBackgroundKey, &PropKeyframes::removeBackgroundKey,
     [](auto& a, const auto& b) { a.background = b.background; }},
    {"wind", &PropKeyframes::copyWindKey, &PropKeyframes::removeWindKey,
     [](auto& a, const auto& b) { a.wind = b.wind; }},
    {"fx", nullptr, &PropKeyframes::removeFxKey,
     [](auto& a, const auto& b) { a.sceneFx = b.sceneFx; }},
};

} // namespace

TEST(PropKeyframesTest, RemovesAndCopiesTouchOneTrackAtOneFrame) {
    const PropKeyframes original = keyedAtTwoAndFive();
    const PropKeyframeFrameSnapshot at2 = original.keysAt(2);
    const PropKeyframeFrameSnapshot at5 = original.keysAt(5);
    for (const TrackEdit& edit : trackEdits) {
        SCOPED_TRACE(edit.name);
        PropKeyframes tracks = original;
        edit.remove(tracks, 2);
        PropKeyframeFrameSnapshot expected = at2;
        // Taking from an empty snapshot unsets this one track and leaves the rest as they were at
        // frame 2.
        edit.take(expected, PropKeyframeFrameSnapshot());
        EXPECT_EQ(tracks.keysAt(2), expected);
        EXPECT_EQ(tracks.keysAt(5), at5);
        edit.remove(tracks, 2); // nothing left to remove
        EXPECT_EQ(tracks.keysAt(2), expected);

        if (!edit.copy)
            continue;
        tracks = original;
        edit.copy(tracks, 2, 5);
        expected = at5;
        // Only the edited track changes to the key from frame 2; the others must still hold their
        // frame 5 keys.
        edit.take(expected, at2);
        EXPECT_EQ(tracks.keysAt(5), expected) << "the copy replaces the key at 5";
        EXPECT_EQ(tracks.keysAt(2), at2);
        edit.copy(tracks, 9, 5); // no key at 9: the key at 5 stays
        EXPECT_EQ(tracks.keysAt(5), expected);
        EXPECT_FALSE(tracks.hasAnyKeyAt(9));
    }
}

TEST(PropKeyframesTest, ShiftMovesReplacesAndDrops) {
    PropKeyframes tracks;
    tracks.cameraKeys = {{2, cameraWithScale(2)},
                         {9, cameraWithScale(9)},
                         {11, cameraWithScale(11)},
                         {12, cameraWithScale(12)}};
    tracks.physicsStartMarkers = {9, 12};
    // Keys from frame 10 on move back by 3, so 11 goes to 8 and 12 to 9. Keys before frame 10 stay
    // unless a moved key lands on them. The markers at 9 and 12 merge into one.
    tracks.shiftFrames(10, -3);
    EXPECT_EQ(frames(tracks.cameraKeys), (std::vector<int>{2, 8, 9}));
    // The key from 12 replaced the one that was at 9.
    EXPECT_EQ(tracks.cameraKeys.at(9).scale, 12.0);
    EXPECT_EQ(tracks.cameraKeys.at(8).scale, 11.0);
    EXPECT_EQ(tracks.physicsStartMarkers, std::set<int>{9});

    // Frame 2 would become -3, so its key is dropped; 8 and 9 move to 3 and 4.
    tracks.shiftFrames(1, -5);
    EXPECT_EQ(frames(tracks.cameraKeys), (std::vector<int>{3, 4}));

    // Inserting frames never drops or merges.
    tracks.shiftFrames(0, 4);
    EXPECT_EQ(frames(tracks.cameraKeys), (std::vector<int>{7, 8}));
    // A shift by zero leaves the keys alone.
    tracks.shiftFrames(0, 0);
    EXPECT_EQ(frames(tracks.cameraKeys), (std::vector<int>{7, 8}));
}

TEST(PropKeyframesTest, ShiftMovesEffectTimingAndClips) {
    PropKeyframes tracks;
    tracks.fxStackAt(1) = {particles(1, 3)};
    tracks.fxStackAt(10) = {particles(10, 20)};
    FxClip clip;
    clip.in = 12;
    clip.out = 15;
    tracks.sceneFxClips.push_back(clip);

    // The effect at frame 1 lies before the start and keeps its timing. The one at 10 moves to 12
    // with its start and end, and the clip moves at both ends.
    tracks.shiftFrames(5, 2);
    EXPECT_EQ(tracks.sceneFxKeys.at(1)[0].particleStartFrame, 1);
    EXPECT_EQ(tracks.sceneFxKeys.at(12)[0].particleStartFrame, 12);
    EXPECT_EQ(tracks.sceneFxKeys.at(12)[0].particleEndFrame, 22);
    EXPECT_EQ(tracks.sceneFxClips[0].in, 14);
    EXPECT_EQ(tracks.sceneFxClips[0].out, 17);
}

// Effect timing before a shift, and the timing wanted after it.
struct TimingCase {
    int start, end, delta;
    int wantStart, wantEnd;
};

class SceneFxTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(SceneFxTiming, StartEndAndOpenEnd) {
    const TimingCase c = GetParam();
    std::vector<SceneFx> stack = {particles(c.start, c.end)};
    shiftSceneFxTiming(stack, c.delta);
    EXPECT_EQ(stack[0].particleStartFrame, c.wantStart);
    EXPECT_EQ(stack[0].particleEndFrame, c.wantEnd);
}

// Frames that would go below zero stop at 0: start 4 - 6 becomes 0. An end of -1 means open and
// stays -1 under any shift. This is why 5 - 6 must give 0 and not -1, which would turn a finished
// effect into an endless one.
INSTANTIATE_TEST_SUITE_P(Table, SceneFxTiming,
                         ::testing::Values(TimingCase{4, -1, -6, 0, -1},
                                           TimingCase{4, 10, -6, 0, 4}, TimingCase{4, 5, -6, 0, 0},
                                           TimingCase{4, 10, 3, 7, 13},
                                           TimingCase{4, 10, 0, 4, 10}));

TEST(PropKeyframesTest, TimingMergesEmitterKeysAndSkipsFilters) {
    SceneFx light = particles(0, -1);
    light.kind = SceneFx::Light;
    // Shifted by -5, frames 1 and 2 both stop at 0, where only one key can stay, while 8 becomes
    // 3.
    light.emitterMotion = {{1, 1, 0, 0, 0}, {2, 2, 0, 0, 0}, {8, 8, 0, 0, 0}};
    light.emitterSize = {{6, 1, 1}};
    SceneFx grain;
    grain.kind = SceneFx::Grain;
    // Grain has no timing of its own, so this value must come through the shift unchanged.
    grain.particleStartFrame = 9;
    std::vector<SceneFx> stack = {light, grain};

    shiftSceneFxTiming(stack, -5);
    ASSERT_EQ(stack[0].emitterMotion.size(), 2u);
    EXPECT_EQ(stack[0].emitterMotion[0].frame, 0);
    EXPECT_EQ(stack[0].emitterMotion[0].x, 2.0); // the later key survives
    EXPECT_EQ(stack[0].emitterMotion[1].frame, 3);
    EXPECT_EQ(stack[0].emitterSize[0].frame, 1);
    EXPECT_EQ(stack[1].particleStartFrame, 9);
}

/*
 * Covers the list of sound clips on a timeline: issuing ids, looking clips up, shifting them in
 * time, importing frame-keyed sounds and comparing whole lists. A clip is a sound key with an id
 * and a start frame, and the clips keep the order in which they were added.
 */
#include "model/SoundClips.h"

#include <gtest/gtest.h>

namespace {

SoundKey keyOf(const QString& file) {
    SoundKey key;
    key.soundFile = file;
    return key;
}

// Returns the start frames in list order, unsorted, so the shift test can follow each clip by its
// position.
std::vector<int> starts(const SoundClips& list) {
    std::vector<int> frames;
    for (const SoundClip& c : list.clips)
        frames.push_back(c.startFrame);
    return frames;
}

} // namespace

TEST(SoundClipsTest, KeyDefaults) {
    const SoundKey key;
    EXPECT_TRUE(key.soundFile.isEmpty());
    EXPECT_EQ(key.volume, 85);
    EXPECT_EQ(key.speed, 100);
    EXPECT_EQ(key.delayFeedback, 45);
    EXPECT_EQ(key.delayMix, 35);
    EXPECT_EQ(key.reverbDecay, 50);
    EXPECT_EQ(key.reverbSize, 100);
    EXPECT_EQ(key.fadeOutRamp, 0);
    EXPECT_EQ(key.trimEnd, 0);
    EXPECT_TRUE(SoundClips().isEmpty());
    EXPECT_EQ(SoundClips().nextId, 1);
}

TEST(SoundClipsTest, IdsOnlyGrow) {
    SoundClips list;
    SoundKey key = keyOf("a.wav");
    key.volume = 40;
    // A negative start is clamped to frame 0, as the check on clips[0] below confirms.
    EXPECT_EQ(list.addClip(-4, key), 1);
    EXPECT_EQ(list.addClip(3, key), 2);
    EXPECT_EQ(list.addClip(5, key), 3);
    EXPECT_EQ(list.clips[0].startFrame, 0);
    EXPECT_EQ(list.clips[0].volume, 40);

    EXPECT_TRUE(list.removeById(2));
    EXPECT_FALSE(list.removeById(2));
    EXPECT_EQ(list.findById(2), nullptr);
    // Id 2 is free again but is not reissued, so an id kept elsewhere cannot come to mean another
    // clip. Only clear() starts the numbering over.
    EXPECT_EQ(list.addClip(7, key), 4);
    ASSERT_NE(list.findById(3), nullptr);
    EXPECT_EQ(list.findById(3)->startFrame, 5);

    list.clear();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.addClip(0, key), 1);
}

TEST(SoundClipsTest, FindAtStartSkipsClipsWithoutAFile) {
    SoundClips list;
    // The clip without a file is added first on the same frame, so a search that stopped at the
    // first match would return it.
    list.addClip(4, keyOf(""));
    const int withFile = list.addClip(4, keyOf("b.wav"));
    ASSERT_NE(list.findAtStart(4), nullptr);
    EXPECT_EQ(list.findAtStart(4)->id, withFile);
    EXPECT_EQ(list.findAtStart(5), nullptr);
}

TEST(SoundClipsTest, ShiftMovesLaterClipsAndNeverRemoves) {
    SoundClips list;
    list.addClip(9, keyOf("a"));
    list.addClip(12, keyOf("b"));
    list.addClip(10, keyOf("c"));
    // Clips at frame 10 or later move: 12 and 10 would land on -3 and -5 and are held at 0, while
    // 9 stays. Both survive on the same frame.
    list.shiftFrames(10, -15);
    EXPECT_EQ(starts(list), (std::vector<int>{9, 0, 0}));
    list.shiftFrames(0, 3);
    EXPECT_EQ(starts(list), (std::vector<int>{12, 3, 3}));
    list.shiftFrames(0, 0);
    EXPECT_EQ(starts(list), (std::vector<int>{12, 3, 3}));
}

TEST(SoundClipsTest, ImportTakesKeysWithAFileInFrameOrder) {
    SoundClips list;
    // The key without a file is dropped and the others are sorted, so frame 2 comes before 5
    // despite the input order.
    list.importSoundKeys({{8, keyOf("")}, {5, keyOf("x.wav")}, {2, keyOf("y.wav")}});
    ASSERT_EQ(list.clips.size(), 2u);
    EXPECT_EQ(list.clips[0].soundFile, "y.wav");
    EXPECT_EQ(list.clips[0].startFrame, 2);
    EXPECT_EQ(list.clips[1].startFrame, 5);
}

TEST(SoundClipsTest, EqualityCoversIdsFramesFieldsAndNextId) {
    SoundClips a;
    a.addClip(3, keyOf("a.wav"));
    SoundClips b = a;
    EXPECT_EQ(a, b);

    b.nextId = 9;
    EXPECT_FALSE(a == b);

    // Starting again from a means that each check below sees a single difference.
    b = a;
    b.clips[0].trimEnd = 1;
    EXPECT_FALSE(a == b);

    b = a;
    b.clips[0].displayName = "abc";
    EXPECT_FALSE(a == b);

    b = a;
    b.clips[0].startFrame = 4;
    EXPECT_FALSE(a == b);
}

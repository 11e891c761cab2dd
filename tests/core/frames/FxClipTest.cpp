/*
 * Exercises effect clips as plain data, with no hub: moving keys and ranges in time, comparing
 * values, and handing a figure's clips over when it is joined to another figure. Small builders
 * make clips with one animated property so that a test can state just the keys or range it cares
 * about.
 */
#include "model/FxClip.h"
#include "core/frames/FxClipResolve.h"
#include "model/Figure.h"

#include <gtest/gtest.h>

namespace {

FxPropertyValue number(double n) {
    FxPropertyValue v;
    v.number = n;
    return v;
}

// An out of -1 means the clip has no end; it is a marker, not a frame number, and shifting must
// not treat it as one.
FxClip clipWithKeys(std::vector<FxPropertyKey> keys, int in = 0, int out = -1) {
    FxClip clip;
    clip.in = in;
    clip.out = out;
    FxProperty prop;
    prop.id = "glowStrength";
    prop.animated = true;
    prop.keys = std::move(keys);
    clip.props.push_back(prop);
    return clip;
}

std::vector<int> keyFrames(const FxClip& clip) {
    std::vector<int> frames;
    for (const FxPropertyKey& k : clip.props[0].keys)
        frames.push_back(k.frame);
    return frames;
}

} // namespace

TEST(FxClipTest, ShiftMergesKeysLandingOnOneFrame) {
    FxClip clip = clipWithKeys({{3, number(1), 0}, {6, number(2), 4}});
    // Shifts what lies at frame 5 or later by -3. The key at 6 lands on 3, where a key already
    // stands, and the moved key wins with its value and tween, so a frame never holds two keys.
    clip.shiftFrames(5, -3);
    ASSERT_EQ(keyFrames(clip), std::vector<int>{3});
    EXPECT_EQ(clip.props[0].keys[0].value, number(2));
    EXPECT_EQ(clip.props[0].keys[0].tween, 4);

    FxClip clamped = clipWithKeys({{1, number(1), 0}, {2, number(2), 1}});
    // Both keys would fall below 0 and are held there, so they collide as well; the later one,
    // with value 2, remains.
    clamped.shiftFrames(0, -5);
    ASSERT_EQ(keyFrames(clamped), std::vector<int>{0});
    EXPECT_EQ(clamped.props[0].keys[0].value, number(2));
}

TEST(FxClipTest, ShiftMovesTheRangeButKeepsAnOpenEnd) {
    FxClip open = clipWithKeys({}, 4, -1);
    // The start would become 4 - 10 = -6 and is held at 0.
    open.shiftFrames(2, -10);
    EXPECT_EQ(open.in, 0);
    EXPECT_EQ(open.out, -1);

    FxClip closed = clipWithKeys({}, 2, 8);
    // The start at 2 lies before frame 5 and stays; the end moves from 8 to 11, so the clip grows.
    closed.shiftFrames(5, 3);
    EXPECT_EQ(closed.in, 2);
    EXPECT_EQ(closed.out, 11);

    FxClip still = closed;
    still.shiftFrames(0, 0);
    EXPECT_EQ(still, closed);
}

TEST(FxClipTest, EqualityComparesOnlyTheValuesKind) {
    FxPropertyValue a = number(1.5);
    FxPropertyValue b = a;
    // Both values are of the number kind, so the integer field is ignored and a difference in it
    // does not count.
    b.integer = 7;
    EXPECT_EQ(a, b);
    b.number = 2.0;
    EXPECT_FALSE(a == b);

    FxClip x = clipWithKeys({{1, number(1), 0}});
    FxClip y = x;
    EXPECT_EQ(x, y);
    y.props[0].keys[0].tween = 2;
    EXPECT_FALSE(x == y);
}

TEST(FigureFxJoin, TheDraggedFiguresClipsGoAboveTheTargets) {
    auto clipOf = [](int id, int figure, int stack) {
        FxClip clip;
        clip.id = id;
        clip.scope = FigureScope;
        clip.figure = figure;
        clip.stack = stack;
        return clip;
    };
    std::vector<FxClip> clips = {clipOf(1, 10, 0), clipOf(2, 10, 1), clipOf(3, 20, 0)};
    int nextClipId = 4;
    Figure target;
    target.id = 10;
    Figure dragged;
    dragged.id = 20;
    // Figure 10 already uses stacks 0 and 1, so the clip taken over from figure 20 goes to 2. It
    // is moved rather than copied, which is why nextClipId stays at 4.
    mergeJoinedFigureFx(clips, nextClipId, 0, dragged, target);
    EXPECT_EQ(clips[2].figure, 10);
    EXPECT_EQ(clips[2].stack, 2);
    EXPECT_FALSE(hasFigureFxClips(clips, 20));
    EXPECT_EQ(nextClipId, 4);

    // A dragged figure without clips gets them for its static stack first.
    Figure plain;
    plain.id = 30;
    // One static effect and no clip: a clip is made for it first, raising nextClipId from 4 to 5,
    // and is then placed on stack 3, above the three now on the target.
    plain.fxStack = {FigureFx()};
    mergeJoinedFigureFx(clips, nextClipId, 0, plain, target);
    EXPECT_EQ(nextClipId, 5);
    EXPECT_EQ(clips.back().figure, 10);
    EXPECT_EQ(clips.back().stack, 3);
    EXPECT_TRUE(target.fxStack.empty()) << "the clips decide the stack";
}

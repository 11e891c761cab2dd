/*
 * Covers the values behind animated effect properties and the clips that carry them. A property
 * holds a static value and sorted keys; `valueAt` reads the static value while the track is not
 * animated and otherwise blends between neighbouring keys with `interpolateFxValue`. Clips write
 * into their properties by id and are active by frame range. The last tests cover the helpers that
 * find, copy, retarget and prune clips in a shared list, where scope decides whether the layer or
 * figure number counts.
 */
#include "core/frames/FxClipResolve.h"
#include "core/frames/FxPropertyEval.h"
#include "model/FxClip.h"

#include <gtest/gtest.h>

namespace {

// Leaves `kind` at its default, which is what makes this a plain number. The other helpers set it.
FxPropertyValue number(double n) {
    FxPropertyValue v;
    v.number = n;
    return v;
}

FxPropertyValue integer(int i) {
    FxPropertyValue v;
    v.kind = FxPropertyValue::Integer;
    v.integer = i;
    return v;
}

FxPropertyValue flag(bool b) {
    FxPropertyValue v;
    v.kind = FxPropertyValue::Bool;
    v.flag = b;
    return v;
}

FxPropertyValue color(QColor c) {
    FxPropertyValue v;
    v.kind = FxPropertyValue::Color;
    v.color = c;
    return v;
}

// A point shares storage with a number: x lies in `number`, and only y has a field of its own.
FxPropertyValue point(double x, double y) {
    FxPropertyValue v;
    v.kind = FxPropertyValue::Point;
    v.number = x;
    v.y = y;
    return v;
}

// A clip of that id, scope and owner.
FxClip ownedClip(int id, int scope, int layer, int figure, int type = 0) {
    FxClip clip;
    clip.id = id;
    clip.scope = scope;
    clip.layer = layer;
    clip.figure = figure;
    clip.type = type;
    return clip;
}

// A switched-off clip with that range.
FxClip offClip(int in, int out) {
    FxClip clip;
    clip.enabled = false;
    clip.in = in;
    clip.out = out;
    return clip;
}

constexpr int hold = 0;
constexpr int linear = 1;

// The static value -1 occurs in no key, so reading -1 shows that the keys were passed over.
// `animated` is not set here, yet the tests expect keyed values, so a track given keys must end up
// animated.
FxProperty track(std::vector<FxPropertyKey> keys) {
    FxProperty prop;
    prop.id = "glowStrength";
    prop.staticValue = number(-1);
    for (const FxPropertyKey& key : keys)
        prop.setKey(key.frame, key.value, key.tween);
    return prop;
}

} // namespace

TEST(FxPropertyTrackTest, InterpolatesEveryValueKind) {
    struct Case {
        const char* name;
        FxPropertyValue from;
        FxPropertyValue to;
        double t;
        FxPropertyValue expected;
    };
    // Numbers, points and colours blend: 2 + 0.25 * (6 - 2) = 3, and 127.5 becomes 128. Integers
    // and flags, like pairs of different kinds, switch from one end to the other at t = 0.5
    // without passing through values between.
    const Case cases[] = {
        {"number", number(2), number(6), 0.25, number(3)},
        {"point", point(0, 10), point(4, 20), 0.5, point(2, 15)},
        {"integer below half", integer(2), integer(7), 0.499, integer(2)},
        {"integer at half", integer(2), integer(7), 0.5, integer(7)},
        {"bool", flag(false), flag(true), 0.6, flag(true)},
        {"colour midpoint rounds away from zero", color(QColor(0, 0, 0, 255)),
         color(QColor(255, 255, 255, 255)), 0.5, color(QColor(128, 128, 128, 255))},
        {"alpha too", color(QColor(0, 0, 0, 0)), color(QColor(0, 0, 0, 100)), 0.25,
         color(QColor(0, 0, 0, 25))},
        {"kinds differ: from", number(5), integer(9), 0.4, number(5)},
        {"kinds differ: to", number(5), integer(9), 0.5, integer(9)},
        {"t clamped", number(0), number(10), 1.5, number(10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(interpolateFxValue(c.from, c.to, c.t), c.expected);
    }
    // A fresh value: the integer of a number mix stays at its default.
    FxPropertyValue from = number(1);
    // A stray value in a field that the number kind doesn't use; it must not leak into the result.
    from.integer = 42;
    EXPECT_EQ(interpolateFxValue(from, number(3), 0.5).integer, 0);
}

TEST(FxPropertyTrackTest, ValueAtFollowsTheKeys) {
    // The key on the left sets the easing of a stretch. At 12.5 a quarter of the way from 10 to 20
    // is done, so 4 + 0.25 * 4 = 5. Outside the keys the nearest one holds.
    const FxProperty prop = track({{10, number(4), linear}, {20, number(8), hold}});
    EXPECT_EQ(valueAt(prop, 0), number(4));
    EXPECT_EQ(valueAt(prop, 10), number(4));
    EXPECT_DOUBLE_EQ(valueAt(prop, 12.5).number, 5.0);
    EXPECT_EQ(valueAt(prop, 20), number(8));
    EXPECT_EQ(valueAt(prop, 99), number(8));

    const FxProperty held = track({{0, number(1), hold}, {10, number(9), linear}});
    // A held key keeps its value right up to the next key, with no blending even at 9.9.
    EXPECT_EQ(valueAt(held, 9.9), number(1));
    EXPECT_EQ(valueAt(held, 10), number(9));

    FxProperty still = track({});
    EXPECT_EQ(valueAt(still, 5), number(-1));
    // The keys stay in the track, but with `animated` off they don't count.
    FxProperty keyedButStatic = track({{3, number(7), linear}});
    keyedButStatic.animated = false;
    EXPECT_EQ(valueAt(keyedButStatic, 3), number(-1));
}

TEST(FxPropertyTrackTest, KeysStaySortedAndTheLastRemovalMakesTheTrackStatic) {
    // Given in the wrong order on purpose: `setKey` has to insert by frame.
    FxProperty prop = track({{20, number(2), linear}, {5, number(1), linear}});
    ASSERT_EQ(prop.keys.size(), 2u);
    EXPECT_EQ(prop.keys[0].frame, 5);
    // A second key on the same frame replaces value and easing; there are never two keys on one
    // frame.
    prop.setKey(5, number(3), hold);
    EXPECT_EQ(prop.keys.size(), 2u);
    EXPECT_EQ(prop.keys[0].tween, hold);
    EXPECT_EQ(prop.keyIndexAt(20), 1);
    EXPECT_EQ(prop.keyIndexAt(6), -1);

    // Removing where no key sits reports false and changes nothing, so callers can tell whether a
    // key was there.
    EXPECT_FALSE(prop.removeKeyAt(6));
    EXPECT_TRUE(prop.removeKeyAt(5));
    EXPECT_TRUE(prop.animated);
    EXPECT_TRUE(prop.removeKeyAt(20));
    EXPECT_FALSE(prop.animated);
    EXPECT_EQ(valueAt(prop, 20), number(-1));
}

TEST(FxPropertyTrackTest, ClipValuesGoToStaticOrKeys) {
    FxClip clip;
    clip.setStaticValue("glowStrength", number(1));
    ASSERT_NE(clip.findProp("glowStrength"), nullptr);
    EXPECT_EQ(clip.findProp("GlowStrength"), nullptr);
    // The property isn't animated yet, so the frame is ignored and the value becomes the static
    // one.
    clip.setValueAt("glowStrength", number(2), 10);
    EXPECT_EQ(clip.findProp("glowStrength")->staticValue, number(2));
    EXPECT_TRUE(clip.findProp("glowStrength")->keys.empty());

    // The reference stays usable because the calls below name the same id and add keys to this
    // property, not new properties to the clip.
    FxProperty& prop = *clip.findProp("glowStrength");
    // Easing 4 differs from hold and linear, so an inherited easing can't be mistaken for one of
    // those.
    prop.setKey(0, number(0), 4);
    clip.setValueAt("glowStrength", number(5), 10); // new key takes the first key's easing
    clip.setValueAt("glowStrength", number(6), 0);  // an existing key keeps its own
    ASSERT_EQ(prop.keys.size(), 2u);
    EXPECT_EQ(prop.keys[1].tween, 4);
    EXPECT_EQ(prop.keys[0].value, number(6));
    EXPECT_EQ(prop.keys[0].tween, 4);
    // Static value stays untouched while animated.
    clip.setStaticValue("glowStrength", number(99));
    EXPECT_EQ(prop.staticValue, number(2));
}

TEST(FxPropertyTrackTest, ActiveRangeIsTheRangeAlone) {
    FxClip clip;
    clip.in = 10;
    clip.out = 20;
    // Being switched off doesn't matter here: callers that care about `enabled` must test it
    // themselves.
    clip.enabled = false;
    EXPECT_FALSE(fxClipActiveAt(clip, 9.99));
    EXPECT_TRUE(fxClipActiveAt(clip, 10));
    EXPECT_TRUE(fxClipActiveAt(clip, 20.7)); // floored
    EXPECT_FALSE(fxClipActiveAt(clip, 21));
    // An end of -1 means the clip has no end.
    clip.out = -1;
    EXPECT_TRUE(fxClipActiveAt(clip, 5000));
}

TEST(FxPropertyTrackTest, ClipListBookkeeping) {
    std::vector<FxClip> clips{ownedClip(1, FigureScope, -1, 7), ownedClip(2, LayerScope, -1, -1),
                              ownedClip(-1, SceneScope, -1, -1, SceneFx::Particles),
                              ownedClip(4, FigureScope, -1, 8)};
    // The third clip does carry the id -1, but -1 stands for no id and must find nothing.
    EXPECT_EQ(findFxClip(clips, -1), nullptr);
    EXPECT_EQ(findFxClip(clips, 4), &clips[3]);
    EXPECT_TRUE(hasFigureFxClips(clips, 7));
    // The layer and scene clips have figure -1. Matching on the number without the scope would
    // count them here.
    EXPECT_FALSE(hasFigureFxClips(clips, -1));
    EXPECT_TRUE(hasLayerFxClips(clips, 3)); // a clip for any layer
    EXPECT_FALSE(hasSceneFxClips(clips));   // emitters are no clip mode

    int next = 10;
    // One clip belongs to figure 7. Its copy goes to the end with id 10, the next free one, and
    // moves the counter to 11.
    copyFigureFxClips(clips, next, 7, 9);
    ASSERT_EQ(clips.size(), 5u);
    EXPECT_EQ(clips[4].id, 10);
    EXPECT_EQ(clips[4].figure, 9);
    EXPECT_EQ(next, 11);
    // Copying a figure onto itself adds nothing, or its clips would double.
    copyFigureFxClips(clips, next, 7, 7);
    EXPECT_EQ(clips.size(), 5u);

    retargetFigureFxClips(clips, 8, 3);
    EXPECT_EQ(clips[3].figure, 3);
    // Drops the clip of figure 7, which is not among those kept. The layer and scene clips
    // survive, as they belong to no figure.
    pruneFigureFxClips(clips, {3, 9});
    ASSERT_EQ(clips.size(), 4u);
    EXPECT_EQ(clips[0].id, 2);
}

TEST(FxPropertyTrackTest, EnableTrimmedClipsOnlyWhenTrimmed) {
    // In turn: cut at the end (0 to 0), whole range (0 to no end), cut at the start (from 4). Only
    // the untrimmed clip keeps its off switch.
    std::vector<FxClip> clips{offClip(0, 0), offClip(0, -1), offClip(4, -1)};
    enableTrimmedFxClips(clips);
    EXPECT_TRUE(clips[0].enabled);
    EXPECT_FALSE(clips[1].enabled);
    EXPECT_TRUE(clips[2].enabled);
}

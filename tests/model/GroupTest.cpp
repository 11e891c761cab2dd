/*
 * Tests how layers and clips look up their keys, which frame a nested clip shows at a given time,
 * and whether one clip contains another. Small helpers build the data from the inside out:
 * segments go into figures, figures into a key, keys into a layer and layers into a clip. The
 * nested timing runs from a table, where keyFrom() turns each short key description into a Frame.
 * Other tests cover look targets, normalized positions and morph weights passed on to nested
 * clips.
 */
#include "model/Group.h"

#include <gtest/gtest.h>

namespace {

// A clip id of -1 stands for no clip and a frame of -1 for none recorded, so by default the
// segment shows nothing nested.
Segment segmentShowing(int id, int clipId = -1, int clipFrame = -1) {
    Segment segment;
    segment.id = id;
    segment.segGroupId = clipId;
    segment.segGroupFrame = clipFrame;
    return segment;
}

Figure figureWith(int id, std::vector<Segment> segments) {
    Figure figure;
    figure.id = id;
    figure.segments = std::move(segments);
    return figure;
}

Frame keyWith(std::vector<Figure> figures) {
    Frame key;
    key.figures = std::move(figures);
    return key;
}

Layer layerWith(std::map<int, Frame> frames, bool visible = true) {
    Layer layer;
    layer.frames = std::move(frames);
    layer.visible = visible;
    return layer;
}

Group clipWith(int id, std::vector<Layer> layers) {
    Group clip;
    clip.id = id;
    clip.clipLayers = std::move(layers);
    return clip;
}

// A clip with one key at frame 0 whose segments show the given clips.
Group clipShowing(int id, std::vector<int> shownClipIds) {
    // Segment ids count from 1 in list order: {-1, 4} gives segment 1 showing no clip and segment
    // 2 showing clip 4, both in figure 1.
    std::vector<Segment> segments;
    for (int shown : shownClipIds)
        segments.push_back(segmentShowing(int(segments.size()) + 1, shown));
    return clipWith(id, {layerWith({{0, keyWith({figureWith(1, segments)})}})});
}

} // namespace

TEST(LayerTest, DefaultsAndKeyLookups) {
    Layer layer;
    EXPECT_TRUE(layer.visible);
    EXPECT_FALSE(layer.locked);
    EXPECT_EQ(layer.color, QColor(53, 208, 239, 255));
    EXPECT_EQ(layer.role, Layer::Ordinary);
    EXPECT_EQ(layer.nextFxClipId, 1);
    EXPECT_EQ(layer.frameAtOrBefore(0), nullptr);
    EXPECT_EQ(layer.fxKeyAtOrBefore(3), nullptr);
    EXPECT_EQ(LayerFxKey().stackOpacity, 1.0);

    // operator[] creates the key, and tweenType merely repeats its frame number, so a lookup
    // reveals which key it found. A key holds until the next one: frame 7 still finds key 3, while
    // frame 2 comes before the first key and finds null.
    layer.frames[3].tweenType = 3;
    layer.frames[8].tweenType = 8;
    EXPECT_EQ(layer.frameAtOrBefore(2), nullptr);
    EXPECT_EQ(layer.frameAtOrBefore(3)->tweenType, 3);
    EXPECT_EQ(layer.frameAtOrBefore(7)->tweenType, 3);
    EXPECT_EQ(layer.frameAtOrBefore(100)->tweenType, 8);

    layer.fxKeys[5].stackOpacity = 0.5;
    EXPECT_EQ(layer.fxKeyAtOrBefore(4), nullptr);
    EXPECT_EQ(layer.fxKeyAtOrBefore(9)->stackOpacity, 0.5);

    layer.name = "Ink";
    const Layer copy(layer);
    EXPECT_EQ(copy.name, "Ink");
    EXPECT_EQ(copy.frames.size(), 2u);
    EXPECT_EQ(copy.fxKeys.at(5), layer.fxKeys.at(5));
}

TEST(GroupTest, Defaults) {
    const Group clip;
    EXPECT_EQ(clip.id, -1);
    EXPECT_EQ(clip.length, 10.0);
    EXPECT_EQ(clip.width, 10.0);
    // QString tells null from empty: the path starts as an empty string, the name as a null one.
    EXPECT_FALSE(clip.path.isNull());
    EXPECT_TRUE(clip.path.isEmpty());
    EXPECT_TRUE(clip.name.isNull());
    EXPECT_EQ(clip.handleStart, QPointF(0.5, 0.0));
    EXPECT_EQ(clip.handleEnd, QPointF(0.5, 1.0));
    EXPECT_FALSE(clip.mouthSetup.present);
    EXPECT_FALSE(clip.hasFrames());
    EXPECT_EQ(clip.frameAt(0), nullptr);
    // Without keys this still yields an empty frame, where frameAt() gives null, and the clip
    // counts as one frame long.
    EXPECT_TRUE(clip.firstFrame().figures.empty());
    EXPECT_EQ(clip.frameCount(), 1);
}

TEST(GroupTest, FrameLookups) {
    Group clip = clipWith(1, {layerWith({}),
                              layerWith({{4, keyWith({figureWith(7, {})})}, {9, keyWith({})}}),
                              layerWith({{2, keyWith({figureWith(8, {})})}}, false)});
    EXPECT_TRUE(clip.hasFrames());
    // The first layer has no key: fall back to the first key of a later layer.
    ASSERT_NE(clip.frameAt(4), nullptr);
    EXPECT_EQ(clip.frameAt(4)->figures[0].id, 7);
    // Figure 7 comes from key 4, although the hidden third layer has an earlier key at 2.
    EXPECT_EQ(clip.firstFrame().figures[0].id, 7);
    // Comparing addresses shows that the lookup hands back the stored key, not a copy. It wants an
    // exact hit, so frame 5, between keys 4 and 9, finds null, as does a layer index outside 0 to
    // 2.
    EXPECT_EQ(clip.layerFrameAt(1, 9), &clip.clipLayers[1].frames.at(9));
    EXPECT_EQ(clip.layerFrameAt(1, 5), nullptr);
    EXPECT_EQ(clip.layerFrameAt(3, 4), nullptr);
    EXPECT_EQ(clip.layerFrameAt(-1, 4), nullptr);
    // The last key is at 9 and frames count from 0, which makes ten.
    EXPECT_EQ(clip.frameCount(), 10);

    // Hidden layers never contribute.
    EXPECT_EQ(clip.composedFrameAt(5).figureIds(), std::vector<int>{7});
    EXPECT_TRUE(clip.composedFrameAt(-3).figures.empty());
    clip.clipLayers[1].visible = false;
    EXPECT_TRUE(clip.composedFrameAt(20).figures.empty());

    Group single = clipWith(2, {layerWith({{0, keyWith({})}})});
    EXPECT_EQ(single.frameCount(), 1);
}

TEST(GroupTest, FromNormalized) {
    Group clip;
    EXPECT_EQ(clip.fromNormalized({0.5, 0.5}), QPointF(0, 0));
    EXPECT_EQ(clip.fromNormalized(clip.handleStart), QPointF(0, -5));
    clip.width = 40;
    // Both axes scale by 40 though length is still 10: (1.0 - 0.5) * 40 = 20 and (0.0 - 0.5) * 40
    // = -20. With width and length both zero the side falls back to 10, giving 5.
    EXPECT_EQ(clip.fromNormalized({1.0, 0.0}), QPointF(20, -20));
    clip.width = 0;
    clip.length = 0;
    EXPECT_EQ(clip.fromNormalized({1.0, 1.0}), QPointF(5, 5));
}

TEST(GroupTest, LookTargets) {
    Group clip = clipShowing(1, {-1, -1});
    clip.setLookTarget(2, true);
    clip.setLookTarget(2, true);
    // No segment 9 exists here. Setting a target does not check that, and dropMissingSegmentIds()
    // weeds it out below.
    clip.setLookTarget(9, true);
    EXPECT_EQ(clip.lookTargets, (std::vector<int>{2, 9}));
    EXPECT_TRUE(clip.isLookTarget(9));
    clip.setLookTarget(5, false);
    EXPECT_EQ(clip.lookTargets, (std::vector<int>{2, 9}));

    clip.dropMissingSegmentIds();
    EXPECT_EQ(clip.lookTargets, std::vector<int>{2});
    clip.setLookTarget(2, false);
    EXPECT_TRUE(clip.lookTargets.empty());

    Group empty;
    empty.lookTargets = {1, 2};
    empty.dropMissingSegmentIds();
    EXPECT_TRUE(empty.lookTargets.empty());
}

TEST(GroupTest, UsesClip) {
    const Group clip = clipShowing(1, {-1, 4});
    EXPECT_TRUE(clip.usesClip(4));
    EXPECT_FALSE(clip.usesClip(5));
    // Segment 1 holds -1, yet that means no clip and must not count as a use.
    EXPECT_FALSE(clip.usesClip(-1));
}

namespace {

constexpr int kFigure = 1;
constexpr int kSegment = 10;
constexpr int kClipX = 50;
constexpr int kClipY = 60;

// One key of the owner layer, as the nested timing sees it.
struct KeySpec {
    // Shows puts the segment in the key; Missing has the figure but only another segment. The two
    // ClipOnly kinds carry no figures, just a clip change, with or without a frame set.
    enum Kind { Shows, Missing, ClipOnly, ClipOnlyUnrecorded };
    int frame;
    Kind kind;
    int clipFrame = -1; // -1 plays on
    // A change of clip starts a new run: with clip Y from key 5, frame 7 shows 7 - 5 = 2, not 1 +
    // 7 = 8.
    int clipId = kClipX;
};

Frame keyFrom(const KeySpec& spec) {
    switch (spec.kind) {
    case KeySpec::Shows:
        return keyWith(
            {figureWith(kFigure, {segmentShowing(kSegment, spec.clipId, spec.clipFrame)})});
    case KeySpec::Missing:
        return keyWith({figureWith(kFigure, {segmentShowing(kSegment + 1)})});
    case KeySpec::ClipOnly:
    case KeySpec::ClipOnlyUnrecorded: {
        Frame key;
        key.clipOnlyChange = true;
        ClipChange change;
        change.figureId = kFigure;
        change.segmentId = kSegment;
        // Left unset, the change records nothing and the earlier timing goes on. Setting it to -1
        // is different: that makes the clip play on.
        if (spec.kind == KeySpec::ClipOnly)
            change.groupFrame = spec.clipFrame;
        key.clipChanges.push_back(change);
        return key;
    }
    }
    return Frame();
}

struct NestedCase {
    // Becomes part of the test's name, so it must be unique within the table and hold no spaces.
    const char* name;
    std::vector<KeySpec> keys;
    // Playing on wraps at this length: 3 + 30 = 33 shows frame 13 of 20. A length of 1 or 0 gives
    // frame 0, and so does a recorded frame past the end.
    int count;
    // Added when the first run has no recorded frame: offset 3 at frame 4 shows 7. Before the
    // first key the offset itself shows.
    int offset;
    std::vector<std::pair<int, int>> frameToShown;
};

class NestedClipFrame : public ::testing::TestWithParam<NestedCase> {};

} // namespace

TEST_P(NestedClipFrame, ShowsTheExpectedFrame) {
    const NestedCase& c = GetParam();
    std::map<int, Frame> frames;
    for (const KeySpec& spec : c.keys)
        frames[spec.frame] = keyFrom(spec);
    const Group clip = clipWith(1, {layerWith(frames)});
    for (const auto& [frame, shown] : c.frameToShown)
        EXPECT_EQ(clip.nestedClipFrame(frame, kFigure, kSegment, c.count, c.offset), shown)
            << "frame " << frame;
}

// A recorded frame stands still until the next key; a key without one plays on as if the clip had
// been running since the record. With 3 recorded at key 0 and playing on from key 5, frame 4 shows
// 3, frame 5 jumps to 3 + 5 = 8 and frame 7 shows 10. Further playing keys do not restart the run:
// 2 at key 0 gives 2 + 8 = 10 at frame 8, past keys 3 and 6. Clip-only keys follow suit: 5 at key
// 0, then -1 at key 4, shows 5 + 6 = 11 at frame 6.
INSTANTIATE_TEST_SUITE_P(
    Table, NestedClipFrame,
    ::testing::Values(
        NestedCase{"ExplicitThenPlaysOn",
                   {{0, KeySpec::Shows, 3}, {5, KeySpec::Shows}},
                   20,
                   0,
                   {{0, 3}, {4, 3}, {5, 8}, {7, 10}, {30, 13}}},
        NestedCase{"PlaysOnFromTheFirstKey", {{0, KeySpec::Shows}}, 4, 0, {{0, 0}, {5, 1}, {7, 3}}},
        NestedCase{"StartOffset", {{0, KeySpec::Shows}}, 10, 3, {{4, 7}, {-2, 3}}},
        NestedCase{"CountOfOneOrLess", {{0, KeySpec::Shows, 3}}, 1, 5, {{0, 0}, {9, 0}}},
        NestedCase{"ZeroCount", {{0, KeySpec::Shows, 3}}, 0, 5, {{4, 0}}},
        NestedCase{"RecordedBeyondTheClip", {{0, KeySpec::Shows, 25}}, 20, 0, {{0, 0}, {6, 0}}},
        NestedCase{"BeforeTheFirstKey", {{4, KeySpec::Shows, 2}}, 20, 6, {{1, 6}, {4, 2}}},
        NestedCase{"RunThroughPlayingKeys",
                   {{0, KeySpec::Shows, 2}, {3, KeySpec::Shows}, {6, KeySpec::Shows}},
                   20,
                   0,
                   {{8, 10}}},
        NestedCase{"AnotherClipStartsANewRun",
                   {{0, KeySpec::Shows, 1, kClipX}, {5, KeySpec::Shows, -1, kClipY}},
                   20,
                   0,
                   {{7, 2}}},
        NestedCase{"SegmentMissingEarlier",
                   {{0, KeySpec::Missing}, {2, KeySpec::Shows}},
                   20,
                   0,
                   {{5, 3}, {1, 1}}},
        NestedCase{"ClipOnlyKeyRecordsAFrame",
                   {{0, KeySpec::Shows}, {4, KeySpec::ClipOnly, 2}},
                   20,
                   0,
                   {{3, 3}, {6, 2}}},
        NestedCase{
            "UnrecordedClipOnlyKeyIsPassedOver",
            {{0, KeySpec::Shows}, {4, KeySpec::ClipOnly, 2}, {8, KeySpec::ClipOnlyUnrecorded}},
            20,
            0,
            {{9, 2}}},
        NestedCase{"ClipOnlyKeyPlaysOn",
                   {{0, KeySpec::Shows, 5}, {4, KeySpec::ClipOnly, -1}},
                   20,
                   0,
                   {{6, 11}}}),
    [](const ::testing::TestParamInfo<NestedCase>& info) { return info.param.name; });

TEST(GroupTest, NestedTimingOwnerLayer) {
    // Not mentioned anywhere: the start offset modulo the count.
    const Group unrelated = clipShowing(1, {kClipX});
    // 11 modulo 8 is 3. Frame 5 plays no part, as segment 99 is in no key.
    EXPECT_EQ(unrelated.nestedClipFrame(5, kFigure, 99, 8, 11), 3);

    // Two layers mention the segment: the later one governs.
    const Group twoLayers = clipWith(1, {layerWith({{0, keyFrom({0, KeySpec::Shows, 4})}}),
                                         layerWith({{0, keyFrom({0, KeySpec::Shows, 7})}})});
    EXPECT_EQ(twoLayers.nestedClipFrame(3, kFigure, kSegment, 20, 0), 7);
}

// clipContainsClip() takes the clip sought second and the clip searched third. Clip 1 shows 2,
// which shows 3, so 3 is found in 1 but not 1 in 3. Clips 4 and 5 show each other, a loop that a
// search without a record of visited clips would follow forever.
TEST(GroupTest, ContainmentTerminatesOnCycles) {
    const std::vector<Group> clips = {clipShowing(1, {2}), clipShowing(2, {3, -1}),
                                      clipShowing(3, {-1}), clipShowing(4, {5}),
                                      clipShowing(5, {4})};
    // A clip counts as containing itself.
    EXPECT_TRUE(clipContainsClip(clips, 1, 1));
    EXPECT_TRUE(clipContainsClip(clips, 3, 1));
    EXPECT_FALSE(clipContainsClip(clips, 1, 3));
    EXPECT_TRUE(clipContainsClip(clips, 4, 5));
    EXPECT_TRUE(clipContainsClip(clips, 5, 4));
    EXPECT_FALSE(clipContainsClip(clips, 1, 4));
    EXPECT_FALSE(clipContainsClip(clips, 1, 42));
    EXPECT_FALSE(clipContainsClip(clips, -1, 1));
    EXPECT_FALSE(clipContainsClip(clips, 1, -1));

    // A clip open for editing is read from its current layers.
    const std::vector<Layer> edited = clipShowing(0, {1}).clipLayers;
    // The null entry is passed over and the next one for clip 3 is used, so 3 now shows 1. The
    // entries only point at the layers, which must outlive the call.
    EXPECT_TRUE(clipContainsClip(clips, 1, 3, {{3, nullptr}, {3, &edited}}));
    EXPECT_TRUE(clipContainsClip({}, 1, 7, {{7, &edited}}));

    // Here the clip searched comes first, the reverse of clipContainsClip().
    std::set<int> visited;
    EXPECT_FALSE(clipReachesClip(4, 1, visited, {}, clips));
    EXPECT_EQ(visited, (std::set<int>{4, 5}));
    // Clip 4 does show 5, but the set still holds both from the call before, and visited clips are
    // not searched again. Each new question needs an empty set.
    EXPECT_FALSE(clipReachesClip(4, 5, visited, {}, clips));
}

TEST(GroupTest, MorphLinksForwardWeightsToNestedClips) {
    Group clip;
    // Each link picks a weight by name, sends it to a figure and segment, and names it anew there.
    // The blink link has an empty target name and passes nothing on, so only one weight arrives.
    clip.morphLinks = {{"smile", 1, 2, "grin"}, {"smile", 1, 3, "grin"}, {"blink", 1, 2, ""}};
    Frame frame = keyWith({figureWith(1, {segmentShowing(2, 7), segmentShowing(3, -1)})});

    clip.applyMorphLinks({{"smile", 0.75}, {"blink", 1.0}}, frame);
    const Segment& nested = frame.figures[0].segments[0];
    EXPECT_EQ(nested.morphWeights.value("grin"), 0.75);
    EXPECT_EQ(nested.morphWeights.size(), 1);
    // A segment that shows no clip gets nothing.
    EXPECT_TRUE(frame.figures[0].segments[1].morphWeights.isEmpty());

    Frame untouched = keyWith({figureWith(1, {segmentShowing(2, 7)})});
    clip.applyMorphLinks({}, untouched);
    EXPECT_TRUE(untouched.figures[0].segments[0].morphWeights.isEmpty());
}

/*
 * Checks how figures enter a key and how the clips that segments show are timed, composed, cached
 * and numbered. The tests fill the hub from HubTest with layers, keys and clips by hand, then
 * question the clip service or free functions such as getGroupFrameIndex. Timing turns a key and
 * an offset into a clip frame number; composition turns a clip, a frame number and morph weights
 * into a Frame. Answers remembered during playback outlive direct edits of hub->groups until
 * clearGroupCache runs. GoogleTest builds a new fixture object for each test, so state set on the
 * hub is meant to last for one test.
 */
#include "ClipTestSupport.h"

#include "core/clips/ClipFrameResolution.h"
#include "core/clips/ClipFrames.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/Interpolation.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

#include <vector>

namespace {

// Two layers with keys at 0 and 5, where layer 1 already holds figure 40 at key 5. Layer 0 is
// current, so figures added by the tests land there and 40 can clash across layers.
class AddFigureTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        hub->layers.resize(2);
        setKeys(hub->layers[0], {0, 5});
        setKeys(hub->layers[1], {0, 5});
        hub->layers[1].frames[5].figures.push_back(makeFigure(40, {{1, -1}}));
        hub->currentLayer = 0;
    }
    // Uses at(), so asking for a key that does not exist throws instead of quietly creating it.
    std::vector<int> idsAt(int key) { return hub->layers[0].frames.at(key).figureIds(); }
};

// In these calls the second argument is keepId and the third the key. An id counts as taken when
// any layer uses it at that same key, so 40 is refused at 5 and accepted at 0.
TEST_F(AddFigureTest, IdsAreKeptUnlessTakenAtTheSameFrame) {
    EXPECT_NE(
        hub->clips().addFigure(makeFigure(40, {{1, -1}}), true, 5, false, false, false, true, -1),
        40)
        << "another layer holds 40 at frame 5";
    EXPECT_EQ(
        hub->clips().addFigure(makeFigure(40, {{1, -1}}), true, 0, false, false, false, true, -1),
        40)
        << "40 is only used at another frame";
    EXPECT_NE(
        hub->clips().addFigure(makeFigure(40, {{1, -1}}), false, 0, false, false, false, true, -1),
        40)
        << "without keepId every figure gets a fresh id";
}

// Covers the order of figures within a key: -1 appends, atFront goes before the rest, and an index
// past the end also appends.
TEST_F(AddFigureTest, PlacesAndReplaces) {
    auto add = [&](int id, bool atFront, bool replace, int index) {
        Figure figure = makeFigure(id, {{1, -1}});
        return hub->clips().addFigure(figure, true, 0, false, atFront, replace, true, index);
    };
    add(1, false, false, -1);
    add(2, false, false, -1);
    // The key reads 1, 2 before this call and 3, 1, 2 after it. Index 1 then gives 3, 4, 1, 2, and
    // index 99 puts 5 last.
    add(3, true, false, -1);
    add(4, false, false, 1);
    add(5, false, false, 99);
    EXPECT_EQ(idsAt(0), (std::vector<int>{3, 4, 1, 2, 5}));

    Figure moved = makeFigure(4, {{1, -1}, {2, 1}});
    // With replace set, figure 4 keeps its id although keepId is false, and it stays in second
    // place although the index is -1. Only its content changes, from one segment to two.
    EXPECT_EQ(hub->clips().addFigure(moved, false, 0, false, false, true, true, -1), 4);
    EXPECT_EQ(idsAt(0), (std::vector<int>{3, 4, 1, 2, 5}));
    EXPECT_EQ(hub->layers[0].frames.at(0).findFigure(4)->segments.size(), 2u);

    // Replacing an id the key lacks keeps the id and adds it; index is not used.
    EXPECT_EQ(add(40, true, true, 2), 40);
    // Index 0 would put 41 first if it counted; it ends up last because replace is set and atFront
    // is not.
    EXPECT_EQ(add(41, false, true, 0), 41);
    EXPECT_EQ(idsAt(0), (std::vector<int>{40, 3, 4, 1, 2, 5, 41}));
    // Each added figure takes over the selection, so 41 stands alone after the whole series.
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{41});
}

// A figure with text counts as content even though no segment was given to it. A figure with
// neither is refused with -1, leaving both the key and the undo list untouched.
TEST_F(AddFigureTest, EmptyFiguresAreDroppedWithoutUndo) {
    Figure text;
    text.setText(QStringLiteral("Hello"));
    EXPECT_GE(hub->clips().addFigure(text, false, 0, true, false, false, true, -1), 0);
    EXPECT_FALSE(undo->undoEntries().empty());
    // Clears the entry left by the text figure, so that the check below speaks for the empty
    // figure alone.
    undo->clear();
    EXPECT_EQ(hub->clips().addFigure(Figure(), false, 0, true, false, false, true, -1), -1);
    EXPECT_TRUE(undo->undoEntries().empty());
    EXPECT_EQ(idsAt(0).size(), 1u);
}

// One way of adding figure 2 to key 0. With replace the key already holds a 2; with hangsOnTheId
// figure 3 is attached to a 2 that is not there yet; with entryOpen a frame edit has begun before
// the call. The last field is the kind of undo entry expected.
struct AddUndoCase {
    const char* name;
    bool replace;
    bool hangsOnTheId;
    bool entryOpen;
    int kind;
};

// Takes the layers and keys of AddFigureTest and runs once per row of the table below.
class AddFigureUndo : public AddFigureTest, public ::testing::WithParamInterface<AddUndoCase> {};

// A figure new to the key is recorded alone; whatever else changes the key
// (a replacement, figures built again with it, an open gesture) records the
// key. Either way undo and redo give back the key as it was.
TEST_P(AddFigureUndo, GivesBackTheKeyBothWays) {
    const AddUndoCase c = GetParam();
    Frame& key = hub->layers[0].frames.at(0);
    key.figures = {makeFigure(1, {{1, -1}}), makeFigure(3, {{1, -1}})};
    if (c.replace)
        key.figures.push_back(makeFigure(2, {{1, -1}}));
    // Index 1 is figure 3. Its attachment names an id the key lacks in this case, so the arrival
    // of figure 2 affects figure 3 too and an entry with the new figure alone would not be enough.
    if (c.hangsOnTheId)
        key.figures[1].attachedFigure = 2;
    const std::vector<int> idsBefore = idsAt(0);
    if (c.entryOpen)
        undo->beginFrameEdit(key, 0, 0);
    // Without a replacement, index 1 puts 2 between 1 and 3, so redo has to restore the position
    // as well as the figure. The two segments tell the new figure from the old one, which has one.
    EXPECT_EQ(hub->clips().addFigure(makeFigure(2, {{1, -1}, {2, 1}}), true, 0, true, false,
                                     c.replace, true, 1),
              2);
    const std::vector<int> idsAfter = idsAt(0);
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_EQ(undo->undoEntries().back().kind, c.kind);
    // addFigure also finishes an edit that was open before it: there is a single entry and nothing
    // is left pending.
    EXPECT_FALSE(undo->isPending());
    if (c.kind == FigureInsertUndo) {
        EXPECT_EQ(undo->undoEntries().back().frameAfter.figures.size(), 1u)
            << "the entry holds the added figure only";
    }

    // Looks the figure up afresh on each call, since undo and redo change the key's figures and a
    // kept pointer could dangle. Returns 0 when the key has no figure 2.
    const auto segmentsOf2 = [this] {
        const Figure* figure = hub->layers[0].frames.at(0).findFigure(2);
        return figure ? int(figure->segments.size()) : 0;
    };
    undo->undoIt();
    EXPECT_EQ(idsAt(0), idsBefore);
    // A replacement must bring back the old one-segment figure, while an added figure must vanish
    // altogether.
    EXPECT_EQ(segmentsOf2(), c.replace ? 1 : 0);
    undo->redo();
    EXPECT_EQ(idsAt(0), idsAfter);
    EXPECT_EQ(segmentsOf2(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AddFigureUndo,
    ::testing::Values(AddUndoCase{"newFigure", false, false, false, FigureInsertUndo},
                      AddUndoCase{"replacement", true, false, false, FrameEditUndo},
                      AddUndoCase{"figureHangsOnTheId", false, true, false, FrameEditUndo},
                      AddUndoCase{"openGesture", false, false, true, FrameEditUndo}),
    [](const auto& info) { return std::string(info.param.name); });

// Figure 1's segment 1 shows clip 5 from key 0 of layer 0.
class ClipTimingTest : public HubTest {
protected:
    // Fills layer 0 with keys given as pairs of key and clip frame, where -1 means count on and a
    // valid number fixes the frame. Old keys are cleared but old clips are not, so a second call
    // in one test needs hub->groups cleared first, or clip 5 is there twice.
    void place(int frames, std::initializer_list<std::pair<int, int>> keys) {
        hub->groups.push_back(makeClip(5, frames));
        Layer& layer = hub->layers.front();
        layer.frames.clear();
        for (const auto& [key, clipFrame] : keys)
            layer.frames[key].figures.push_back(makeHost(1, 5, clipFrame));
    }
    // The clip frame at a scene frame, through the key that owns it.
    int shownAt(int frame) {
        const auto& frames = hub->layers.front().frames;
        // upper_bound finds the first key after the frame, and one step back is the key that owns
        // it. With keys 0, 10, 15 and 30, frame 17 gives key 15 and offset 2. There must be a key
        // at or before the frame, as stepping back from begin() is undefined.
        auto key = frames.upper_bound(frame);
        --key;
        return getGroupFrameIndex(*hub, key->first, frame - key->first, 0, 1, 1);
    }
    // Reads the raw number in the key, with no looping or range check, to compare with what
    // shownAt resolves.
    int storedAt(int key) {
        return hub->layers.front().frames.at(key).figures.front().segments.front().segGroupFrame;
    }
};

TEST_F(ClipTimingTest, LoopsHoldsAndCountsOn) {
    place(4, {{0, -1}});
    std::vector<int> shown;
    for (int frame = 0; frame < 6; ++frame)
        shown.push_back(shownAt(frame));
    // Six scene frames over a four-frame clip: frame 5 shows 5 mod 4 = 1.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 0, 1}));

    hub->groups.clear();
    place(8, {{0, -1}, {10, 2}, {15, -1}, {30, -1}});
    shown.clear();
    for (int frame = 0; frame < 16; ++frame)
        shown.push_back(shownAt(frame));
    // Key 10 fixes frame 2, which holds through scene frame 14. Key 15 counts on from key 10 as if
    // it had been running all along: 2 + (15 - 10) = 7.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 2, 2, 2, 2, 7}));
    EXPECT_EQ(shownAt(17), 1) << "(2 + 7) mod 8";
}

TEST_F(ClipTimingTest, ReadsNeverWrite) {
    // The clip has frames 0 to 7, so the stored 12 names none of them.
    place(8, {{0, 12}, {4, -1}});
    EXPECT_EQ(shownAt(0), 0);
    EXPECT_EQ(shownAt(5), 5) << "the out-of-range key plays from 0 and the count runs on";
    EXPECT_EQ(storedAt(0), 12) << "a query keeps the stored value";
}

TEST_F(ClipTimingTest, RestartsWhereTheSegmentSwitchesClip) {
    hub->groups.push_back(makeClip(6, 3));
    place(8, {{0, -1}, {4, -1}, {8, -1}});
    // Puts clip 6 between two keys that show clip 5, which breaks the run of clip 5.
    hub->layers.front().frames.at(4).figures.front().segments.front().segGroupId = 6;
    EXPECT_EQ(shownAt(9), 1) << "clip 5 starts again at key 8";
    EXPECT_EQ(shownAt(3), 3);

    hub->groups.push_back(makeClip(7, 1));
    hub->layers.front().frames.at(8).figures.front().segments.front().segGroupId = 7;
    // Three frames past key 8 there is still only frame 0 to show.
    EXPECT_EQ(shownAt(11), 0) << "a one-frame clip";
    EXPECT_EQ(getGroupFrameIndex(*hub, 3, 0, 0, 1, 1), -1) << "no key at 3";
    EXPECT_EQ(getGroupFrameIndex(*hub, 0, 0, 4, 1, 1), -1) << "no layer 4";
}

// A clipOnlyChange key carries no figures here, just entries per figure and segment. Timing has to
// read those entries as well as the segments of full keys.
TEST_F(ClipTimingTest, ClipOnlyChangeKeysDecide) {
    place(8, {{0, -1}});
    Frame change;
    change.clipOnlyChange = true;
    change.clipChangeEntry(1, 1).groupFrame = 5;
    hub->layers.front().frames[6] = change;
    Frame look;
    look.clipOnlyChange = true;
    // This entry sets only a look offset and no clip frame, so the search must go past key 9 back
    // to key 6.
    look.clipChangeEntry(1, 1).lookX = 3;
    hub->layers.front().frames[9] = look;
    EXPECT_EQ(shownAt(7), 5);
    EXPECT_EQ(shownAt(10), 5) << "key 9 leaves the clip frame alone: key 6 holds it";
}

TEST_F(ClipTimingTest, BlendsBetweenFixedFrames) {
    place(8, {{0, 0}, {6, 6}});
    Frame& first = hub->layers.front().frames.at(0);
    first.tweenType = Linear;
    first.figures.front().segments.front().blendGroupFrames = true;
    // Clip frames 0 to 6 over a gap of 6 scene frames: at offset 3 the result is 6 * 3 / 7, about
    // 2.57, not the 3 that dividing by the gap would give.
    EXPECT_DOUBLE_EQ(getGroupFrameBlend(*hub, 0, 3, 0, 1, 1), 6.0 * 3.0 / 7.0)
        << "the gap + 1 divides, as stored scenes play";
    EXPECT_DOUBLE_EQ(getGroupFrameBlend(*hub, 0, 0, 0, 1, 1), 0.0);
    // Without the flag on the segment the blend is 0, even though the key still has a linear
    // tween.
    first.figures.front().segments.front().blendGroupFrames = false;
    EXPECT_DOUBLE_EQ(getGroupFrameBlend(*hub, 0, 3, 0, 1, 1), 0.0);
}

// Outside playback the timing is worked out on each read and nothing is remembered. During
// playback the first answer is kept and reused.
TEST_F(ClipTimingTest, MemoisedOnlyWhilePlaying) {
    place(4, {{0, -1}});
    shownAt(2);
    EXPECT_EQ(hub->groupFrameCache.memoSize(), 0u);
    hub->playback().playing = true;
    EXPECT_EQ(shownAt(2), 2);
    EXPECT_EQ(hub->groupFrameCache.memoSize(), 1u);
    // A stale memo answers while playing until the caches are dropped.
    hub->groups.front() = makeClip(5, 2);
    // The clip now has two frames, so a fresh count would give 2 mod 2 = 0. The remembered 2 comes
    // back until clearGroupCache runs, which code that edits clips during playback has to call.
    EXPECT_EQ(shownAt(2), 2);
    hub->clearGroupCache();
    EXPECT_EQ(shownAt(2), 0);
    hub->playback().playing = false;
}

TEST_F(ClipTimingTest, ImageIndexFollowsTheSameRule) {
    hub->imageGroups.push_back(ImageGroup());
    hub->imageGroups.back().groupId = 3;
    hub->imageGroups.back().imageIds = {10, 11, 12};
    Layer& layer = hub->layers.front();
    layer.frames.clear();
    for (const auto& [key, index] : {std::pair{0, -1}, std::pair{5, 7}}) {
        Figure figure = makeFigure(1, {{1, -1}});
        figure.segments.front().imageGroupId = 3;
        figure.segments.front().imageIndex = index;
        layer.frames[key].figures.push_back(figure);
    }
    // Three images and a key that counts on: frame 4 gives 4 mod 3 = 1. The stored 7 at key 5
    // names no image and resolves to 0, yet remains in the key unchanged.
    EXPECT_EQ(resolveImageIndexAt(*hub, 0, 4, 0, 1, 1), 1);
    EXPECT_EQ(resolveImageIndexAt(*hub, 5, 2, 0, 1, 1), 0) << "7 is out of range";
    EXPECT_EQ(layer.frames.at(5).figures.front().segments.front().imageIndex, 7);
}

class ClipCompositionTest : public HubTest {};

// A frame number beyond either end is moved to the nearest one: 7 becomes 3 in a four-frame clip,
// and -2 becomes 0. An unknown clip gives an empty frame instead of failing.
TEST_F(ClipCompositionTest, ClampsAndHandsOutStoredFrames) {
    hub->groups.push_back(makeClip(5, 4));
    // With one layer and no weights the result refers straight into hub->groups and skips the
    // cache. Such a reference must not be kept across changes to the clip list.
    const Frame& last = hub->clips().composition().getGroupFrameAt(5, 7, {});
    EXPECT_EQ(&last, &hub->groups.front().clipLayers.front().frames.at(3))
        << "the fast path hands out the stored frame";
    EXPECT_EQ(hub->clips().composition().getGroupFrameAt(5, -2, {}).figures.front().location,
              QPointF(0, 0));
    EXPECT_TRUE(hub->clips().composition().getGroupFrameAt(9, 0, {}).figures.empty())
        << "no clip 9";
    EXPECT_EQ(hub->groupFrameCache.size(), 0u);
}

TEST_F(ClipCompositionTest, ComposesVisibleLayersAndCaches) {
    hub->groups.push_back(makeClip(5, 4, 3));
    hub->groups.front().clipLayers[1].visible = false;
    const Frame& composed = hub->clips().composition().getGroupFrameAt(5, 2, {});
    // The figures carry 100 plus the layer's index, so the missing 101 is the hidden middle layer.
    ASSERT_EQ(composed.figureIds(), (std::vector<int>{100, 102}));
    EXPECT_EQ(composed.figures.front().location, QPointF(20, 0));
    // Equal addresses show that the second request returned the stored entry and did not compose
    // again.
    EXPECT_EQ(&hub->clips().composition().getGroupFrameAt(5, 2, {}), &composed)
        << "served from the cache";
    EXPECT_EQ(hub->groupFrameCache.size(), 1u);

    for (Layer& layer : hub->groups.front().clipLayers)
        layer.visible = false;
    // The layers were hidden in place, behind the cache's back, so it is emptied before the same
    // frame is requested again.
    hub->clearGroupCache();
    EXPECT_TRUE(hub->clips().composition().getGroupFrameAt(5, 2, {}).figures.empty());
}

TEST_F(ClipCompositionTest, WeightsThatLookAlikeShareAnEntry) {
    Group clip = makeClip(5, 2, 2);
    MorphChannel smile;
    smile.name = QStringLiteral("smile");
    clip.clipLayers.front().frames.at(1).morphChannels.push_back(smile);
    hub->groups.push_back(clip);
    const Frame* first = &hub->clips().composition().getGroupFrameAt(5, 1, {{"smile", 0.5001}});
    EXPECT_EQ(&hub->clips().composition().getGroupFrameAt(5, 1, {{"smile", 0.4999}}), first);
    EXPECT_NE(&hub->clips().composition().getGroupFrameAt(5, 1, {{"smile", 0.6}}), first);
    EXPECT_EQ(hub->groupFrameCache.size(), 2u);
}

// Thumbnails and library pictures compose clips without the Director's
// cache; a weighted segment must blend there as it does on the canvas.
TEST_F(ClipCompositionTest, ContentOutsideTheSceneBlendsLikeTheCanvas) {
    Group clip = makeClip(5, 1);
    MorphSegmentState longer;
    longer.id = 1;
    longer.len = 30.0;
    MorphFigureState figure;
    figure.id = 100;
    figure.segments.push_back(longer);
    // The stop at 1.0 describes full weight, where segment 1 of figure 100 is 30 long. Weights
    // below that blend between the rest length and 30.
    MorphStop stop;
    stop.pos = 1.0;
    stop.changes.figures.push_back(figure);
    MorphChannel grow;
    grow.name = QStringLiteral("grow");
    grow.stops.push_back(stop);
    clip.clipLayers.front().frames.at(0).morphChannels.push_back(grow);
    // The list receives a copy, so the offscreen calls below work on a clip that is separate from
    // the hub's.
    hub->groups.push_back(clip);

    const auto lengthWith = [](const Frame& frame) {
        return frame.figures.at(0).segments.at(0).length;
    };
    const double rest = lengthWith(clipContentFrame(clip, 0));
    for (const double weight : {0.5, 1.0}) {
        const MorphWeights weights{{"grow", weight}};
        const double offscreen = lengthWith(clipContentFrame(clip, 0, weights));
        // Without this check the comparison below would also pass if both paths ignored the
        // weights.
        EXPECT_NE(offscreen, rest) << weight;
        EXPECT_NEAR(offscreen,
                    lengthWith(hub->clips().composition().getGroupFrameAt(5, 0, weights)), 1e-9)
            << weight;
    }
}

// Shows that the cache holds 16 entries: after 17 inserts frame 0 is gone and frame 1 is still
// found.
TEST_F(ClipCompositionTest, TheSeventeenthRequestDropsTheOldest) {
    // Two layers are needed here, because a clip with a single layer would be handed out directly
    // and never reach the cache.
    hub->groups.push_back(makeClip(5, 17, 2));
    for (int frame = 0; frame < 17; ++frame)
        hub->clips().composition().getGroupFrameAt(5, frame, {});
    EXPECT_EQ(hub->groupFrameCache.size(), GroupFrameCache::capacity);

    GroupFrameCache cache;
    for (int frame = 0; frame < 17; ++frame)
        cache.insert({5, frame, 1, 0}, Frame());
    EXPECT_EQ(cache.find({5, 0, 1, 0}), nullptr);
    EXPECT_NE(cache.find({5, 1, 1, 0}), nullptr);
    // The last part of the key is the groups revision, so a frame composed under one revision is
    // not found under another.
    EXPECT_EQ(cache.find({5, 1, 1, 1}), nullptr) << "another groups revision";
}

TEST_F(ClipCompositionTest, FractionalClipFramesBlend) {
    hub->groups.push_back(makeClip(5, 4, 2));
    Layer& layer = hub->layers.front();
    layer.frames.clear();
    // One host is altered and pushed again for each key. Every push copies it, so earlier keys
    // keep their own values.
    Figure host = makeHost(1, 5, 2);
    host.segments.front().blendGroupFrames = true;
    layer.frames[0].figures.push_back(host);
    layer.frames[0].tweenType = Linear;
    host.segments.front().segGroupFrame = 3;
    layer.frames[1].figures.push_back(host);
    host.segments.front().segGroupFrame = 2;
    host.segments.front().blendGroupFrames = false;
    layer.frames[3].figures.push_back(host);

    Frame out;
    int clipFrame = -1;
    // The arguments start with layer, key and offset, whereas getGroupFrameIndex takes key, offset
    // and layer. Key 3 does not blend, so the result is plain clip frame 2 at x = 20.
    ASSERT_TRUE(hub->clips().composition().resolveGroupFrame(0, 3, 0, 1, 1, 5, out, clipFrame, -1));
    EXPECT_EQ(clipFrame, 2);
    EXPECT_EQ(out.figures.front().location, QPointF(20, 0));

    // Key 0 to key 1 is too short to blend; a key 2 frames away blends at 1/3.
    layer.frames.erase(1);
    host.segments.front().segGroupFrame = 3;
    layer.frames[2].figures.push_back(host);
    layer.frames.erase(3);
    ASSERT_TRUE(hub->clips().composition().resolveGroupFrame(0, 0, 1, 1, 1, 5, out, clipFrame, -1));
    EXPECT_EQ(clipFrame, 2);
    // One frame into a gap of 2 the share is 1 / (2 + 1). Clip frames 2 and 3 lie at x = 20 and
    // 30, which gives about 23.33, while clipFrame still reports the whole frame 2.
    EXPECT_NEAR(out.figures.front().location.x(), 20 + 10.0 / 3.0, 1e-6);
    // Fails for clip 8, which neither the hub holds nor the segment shows.
    EXPECT_FALSE(
        hub->clips().composition().resolveGroupFrame(0, 0, 1, 1, 1, 8, out, clipFrame, -1));
}

class ClipIdTest : public HubTest {};

TEST_F(ClipIdTest, NextIdPassesEveryReference) {
    EXPECT_EQ(hub->clips().nextClipId(), 0);
    hub->clips().clipIdFloor = 0;
    hub->groups.push_back(makeClip(0, 1));
    hub->groups.push_back(makeClip(3, 1));
    EXPECT_EQ(hub->clips().nextClipId(), 4);
    hub->layers.front().frames[0].figures.push_back(makeHost(1, 7));
    EXPECT_EQ(hub->clips().nextClipId(), 8) << "a stale reference keeps 7 taken";
    // A save drops clip 7's segment; the id is still not handed out again.
    hub->layers.front().frames[0].figures.clear();
    // Asking uses up an id: 8 was handed out above, so the next answer is 9 although the highest
    // clip left is 3.
    EXPECT_EQ(hub->clips().nextClipId(), 9);
}

// Clip 5 shows 4 and 4 shows 2. While 2 is being edited, adding 5 to it would close a loop through
// 4, adding 2 would nest it in itself, and 6 leads nowhere.
TEST_F(ClipIdTest, CycleTestFollowsNestingAndEnds) {
    Group outer = makeClip(5, 1);
    outer.clipLayers.front().frames.at(0).figures.push_back(makeHost(9, 4));
    Group middle = makeClip(4, 1);
    middle.clipLayers.front().frames.at(0).figures.push_back(makeHost(9, 2));
    hub->groups = {makeClip(2, 1), middle, outer, makeClip(6, 1)};
    EXPECT_FALSE(hub->clips().clipWouldCreateCycle(2)) << "no clip edit";

    hub->clips().clipEditActive = true;
    hub->clips().editedClipId = 2;
    EXPECT_TRUE(hub->clips().clipWouldCreateCycle(2));
    EXPECT_TRUE(hub->clips().clipWouldCreateCycle(5));
    EXPECT_FALSE(hub->clips().clipWouldCreateCycle(6));

    // Clips 4 and 5 show each other: the walk still ends.
    hub->groups[1].clipLayers.front().frames.at(0).figures.back() = makeHost(9, 5);
    // The loop between 4 and 5 never reaches the edited clip 2, so the answer is false. The walk
    // has to remember visited clips, or it would go round forever.
    EXPECT_FALSE(hub->clips().clipWouldCreateCycle(5));
    hub->clips().clipEditActive = false;
    hub->clips().editedClipId = -1;
}

} // namespace

namespace {

// The target is the eye, its parent the face and its child the pupil. The range is half the box of
// the face, the part that holds the eye, in each direction. When there is no such clip or nothing
// hangs below the target, a fixed 120 by 120 is returned.
TEST_F(ClipCompositionTest, LookRangeIsHalfTheHoldingPart) {
    Group clip = makeClip(5, 1);
    Figure& face = clip.clipLayers.front().frames.at(0).figures.front();
    face.segments.front().setVector(QPointF(40, 0));
    face.segments.front().updateAngleAndLength();
    face.segments.front().thickness = 40;
    // Plain limbs cover nothing; the face and the pupil are circles.
    face.segments.front().type = Segment::Ellipse;
    Segment eye;
    eye.id = 2;
    eye.parent = 1;
    eye.setVector(QPointF(-20, 0));
    eye.updateAngleAndLength();
    Segment pupil;
    pupil.id = 3;
    pupil.parent = 2;
    pupil.thickness = 4;
    pupil.type = Segment::Ellipse;
    pupil.setVector(QPointF(4, 0));
    pupil.updateAngleAndLength();
    face.segments.push_back(eye);
    face.segments.push_back(pupil);
    clip.lookTargets = {2};
    hub->groups = {clip};
    EXPECT_EQ(hub->clips().composition().getGroupLookRange(9), QSizeF(120, 120)) << "no clip 9";

    Frame shaped = clip.firstFrame();
    // The expected box is measured on a shaped copy of the first frame, so the stored clip stays
    // as it was for the call being tested.
    shapeClipFrame(shaped);
    const QRectF socket = hub->utilities->segmentBoundingRect(shaped.figures.front(),
                                                              shaped.figures.front().segments[0]);
    const QSizeF range = hub->clips().composition().getGroupLookRange(5);
    EXPECT_NEAR(range.width(), socket.width() / 2, 1e-9);
    EXPECT_NEAR(range.height(), socket.height() / 2, 1e-9);

    // Segment 3 is the end of the chain, so no child is left for the range to move.
    hub->groups.front().lookTargets = {3};
    EXPECT_EQ(hub->clips().composition().getGroupLookRange(5), QSizeF(120, 120))
        << "nothing hangs below the only target";
}

} // namespace

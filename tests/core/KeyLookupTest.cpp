/*
 * Tests how a frame number is matched to the key that owns it, and how the cache of in-between
 * frames is filled and dropped. Lookups are checked first on a bare Layer through findKeyInLayer
 * and then through the Director's FrameService, which adds its own answers for layers and frames
 * out of range. The cache tests fill inBetweenCache with prebuildInbetweens, send one of the
 * tell... notices and look at what is left. Cache entries are keyed by frame first and layer
 * second, while the key notice takes the layer first.
 */
#include "HubTestSupport.h"

#include "core/Commands.h"
#include "core/SceneNotices.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyLookup.h"

#include <QAction>

namespace {

// One row of the lookup table. A frame may stand in both key lists, which marks that key as
// clip-only; expected is left as {} where no key owns the frame.
struct LookupCase {
    std::vector<int> keys;
    std::vector<int> clipOnlyKeys;
    int frame;
    bool skip;
    KeyPosition expected;
};

Layer layerOf(const LookupCase& c) {
    Layer layer;
    for (const int key : c.keys)
        layer.frames[key] = Frame();
    // Runs after the full keys because it sets the flag on a key that is already there; a frame
    // missing from the first list is created here.
    for (const int key : c.clipOnlyKeys)
        layer.frames[key].clipOnlyChange = true;
    return layer;
}

// Built on the plain gtest class and not on HubTest, because the lookup needs a Layer and no
// Director.
class KeyLookup : public ::testing::TestWithParam<LookupCase> {};

} // namespace

TEST_P(KeyLookup, FindsTheOwningKeyAndOffset) {
    const LookupCase c = GetParam();
    const KeyPosition found = findKeyInLayer(layerOf(c), c.frame, c.skip);
    EXPECT_EQ(found.key, c.expected.key);
    EXPECT_EQ(found.offset, c.expected.offset);
}

// A layer owns nothing before frame 0, after its last key, or at all if its first key is not 0.
// With keys 0, 5 and 8 and 5 clip-only, frame 6 belongs to key 5 at offset 1, or to key 0 at
// offset 6 when clip-only keys are skipped. The {0, 3} row shows that key 0 still counts when it
// is clip-only itself.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyLookup,
    ::testing::Values(
        LookupCase{{0}, {}, 0, true, {0, 0}}, LookupCase{{0}, {}, 1, true, {}},
        LookupCase{{0, 10}, {}, 9, true, {0, 9}}, LookupCase{{0, 10}, {}, 10, true, {10, 0}},
        LookupCase{{3, 8}, {}, 3, true, {}}, LookupCase{{0, 10}, {}, -1, true, {}},
        LookupCase{{0, 5, 8}, {5}, 6, false, {5, 1}}, LookupCase{{0, 5, 8}, {5}, 6, true, {0, 6}},
        LookupCase{{0, 5, 8}, {5}, 5, true, {0, 5}}, LookupCase{{0, 5, 8}, {5}, 9, true, {}},
        LookupCase{{0, 3}, {0}, 1, true, {0, 1}}, LookupCase{{}, {}, 0, true, {}}));

TEST_F(HubTest, KeyIndexesAndLengths) {
    setKeys(hub->layers.front(), {0, 1, 5});
    // Indexes outside the list are clamped to its ends: -1 gives the first key and 3 the last. A
    // layer that does not exist gives 0.
    EXPECT_EQ(hub->frames().keyAtIndex(0, -1), 0);
    EXPECT_EQ(hub->frames().keyAtIndex(0, 2), 5);
    EXPECT_EQ(hub->frames().keyAtIndex(0, 3), 5);
    EXPECT_EQ(hub->frames().keyAtIndex(4, 0), 0);
    EXPECT_EQ(hub->frames().keyIndexOf(0, 5), 2);
    // Frame 4 is not a key, and the answer is 0, the same as for the first key.
    EXPECT_EQ(hub->frames().keyIndexOf(0, 4), 0);
    // The number is tried as a key's frame first and as an index second. 1 is a key; 2 is not, so
    // it picks the third key, 5; 3 is neither and gives 0.
    EXPECT_EQ(hub->frames().getKeyForFrameOrIndex(1, 0), 1);
    EXPECT_EQ(hub->frames().getKeyForFrameOrIndex(2, 0), 5);
    EXPECT_EQ(hub->frames().getKeyForFrameOrIndex(3, 0), 0);
    // Counts the frames strictly between a key and the next: 2, 3 and 4 after key 1, and none
    // after the last key.
    EXPECT_EQ(hub->frames().getTweenFrameCount(1, 0), 3);
    EXPECT_EQ(hub->frames().getTweenFrameCount(5, 0), 0);

    hub->layers.push_back(Layer());
    setKeys(hub->layers.back(), {3, 8});
    // A layer's length is its last key plus one, here 8 + 1. The total below is 5 + 1 from the
    // first layer, while the maximum counts both layers.
    EXPECT_EQ(hub->frames().getTotalFramesInLayer(1), 9);
    EXPECT_EQ(hub->frames().getTotalFrames(), 6) << "the first key of the second layer is not 0";
    EXPECT_EQ(hub->frames().getMaxFrameCount(), 9);
    hub->layers.clear();
    EXPECT_EQ(hub->frames().getTotalFrames(), 0);
    EXPECT_EQ(hub->frames().findKeyForFrame(0, 0, true), KeyPosition());
}

TEST_F(HubTest, ForgivingLookupsAndFullKeys) {
    Layer& layer = hub->layers.front();
    setKeys(layer, {0, 5, 8});
    layer.frames[5].clipOnlyChange = true;
    // Where the plain lookup finds no key, this one answers key 0 at offset 0, both before the
    // start and past the end.
    EXPECT_EQ(hub->frames().resolveKeyForFrame(-3, 0), KeyPosition({0, 0}));
    EXPECT_EQ(hub->frames().resolveKeyForFrame(6, 7), KeyPosition({0, 6})) << "layer index clamped";
    EXPECT_EQ(hub->frames().resolveKeyForFrame(20, 0), KeyPosition({0, 0}));
    EXPECT_TRUE(hub->frames().isTweenFrame(5, 0)) << "a clip-only key is a tween frame";
    EXPECT_FALSE(hub->frames().isTweenFrame(8, 0));
    EXPECT_FALSE(hub->frames().isTweenFrame(3, 4));
    // Both searches pass over clip-only key 5 and give back the starting key when there is no full
    // key further on in their direction.
    EXPECT_EQ(hub->frames().previousFullKeyAt(0, 8), 0);
    EXPECT_EQ(hub->frames().previousFullKeyAt(0, 0), 0);
    EXPECT_EQ(hub->frames().nextFullKeyAfter(0, 0), 8);
    EXPECT_EQ(hub->frames().nextFullKeyAfter(0, 8), 8);
    EXPECT_TRUE(hub->frames().isClipOnlyChangeKey(0, 5));
    EXPECT_FALSE(hub->frames().isClipOnlyChangeKey(0, 6));
    EXPECT_TRUE(hub->frames().hasClipOnlyChangeKeys());
    EXPECT_EQ(layer.length(), 9);
    // Frames 1 to 4: the count stops at the next key of either kind, here clip-only key 5.
    EXPECT_EQ(layer.tweenFrameCount(0), 4);

    setKeys(layer, {3, 8});
    // Key 3 lies before frame 5, but a layer without a key at 0 owns no frames, so the answer
    // falls back to 0.
    EXPECT_EQ(hub->frames().resolveKeyForFrame(5, 0), KeyPosition({0, 0})) << "no key at 0";
    EXPECT_FALSE(hub->frames().isTweenFrame(5, 0));

    // Cleared so that keys 4 and 9 alone decide the answers; a key at frame 0 would turn the -1
    // for frame 3 into 0. Unlike the layer lookups, these report a missing key as -1.
    hub->propKeyframes.cameraKeys.clear();
    hub->propKeyframes.cameraKeyAt(4);
    hub->propKeyframes.cameraKeyAt(9);
    EXPECT_EQ(hub->frames().cameraKeyAtOrBefore(8), 4);
    EXPECT_EQ(hub->frames().cameraKeyAtOrBefore(3), -1);
    EXPECT_EQ(hub->frames().nextCameraKeyAfter(4), 9);
    EXPECT_EQ(hub->frames().nextCameraKeyAfter(9), -1);
    hub->propKeyframes.windKeys[2] = WindKeyframe();
    EXPECT_EQ(hub->frames().windKeyAtOrBefore(30), 2);
}

TEST_F(HubTest, InBetweenCacheStaysWithinItsBudget) {
    setKeys(hub->layers.front(), {0, 10});
    // The range is cut to the frames the layer has, 0 to 10, which makes 11 entries with the keys
    // included.
    hub->frames().prebuildInbetweens(-5, 1000);
    EXPECT_EQ(hub->frames().inBetweenCache.size(), 11u);
    EXPECT_GT(hub->frames().inBetweenCacheBytes, 0);

    // A changed key drops itself and the tween that blends toward it.
    tellKeyContentChanged(0, 10);
    EXPECT_FALSE(hub->frames().inBetweenCache.contains({10, 0}));
    EXPECT_FALSE(hub->frames().inBetweenCache.contains({9, 0}));
    EXPECT_TRUE(hub->frames().inBetweenCache.empty());

    // The count is set by hand to one byte below the budget, so even an empty frame no longer fits
    // and must not stay in the cache. The scene notice below brings the count back to 0.
    hub->frames().inBetweenCacheBytes = FrameService::inBetweenCacheBudget - 1;
    hub->frames().storeInBetween(20, 0, Frame());
    EXPECT_FALSE(hub->frames().inBetweenCache.contains({20, 0}));
    tellSceneFramesChanged();
    EXPECT_TRUE(hub->frames().inBetweenCache.empty());
    EXPECT_EQ(hub->frames().inBetweenCacheBytes, 0);
}

// What was built from one layer goes with a notice for that layer; the
// other layers' frames stay, and a notice for no layer in particular takes all.
TEST_F(HubTest, LayerFramesNoticeDropsOnlyItsLayer) {
    setKeys(hub->layers.front(), {0, 10});
    hub->layers.push_back(Layer());
    setKeys(hub->layers.back(), {0, 6});
    FrameService& frames = hub->frames();
    frames.prebuildInbetweens(0, 10);
    // The middle number is the layer, so the two entries differ in nothing else.
    frames.outlinePathCache[{3, 1, 7}] = QPainterPath();
    frames.outlinePathCache[{3, 0, 7}] = QPainterPath();
    // 11 frames for the first layer and 7 for the second, whose last key is 6.
    ASSERT_EQ(frames.inBetweenCache.size(), 18u);
    const std::int64_t bothLayers = frames.inBetweenCacheBytes;

    tellLayerFramesChanged(1);
    EXPECT_EQ(frames.inBetweenCache.size(), 11u);
    for (const auto& entry : frames.inBetweenCache)
        EXPECT_EQ(entry.first.second, 0) << "frame " << entry.first.first;
    EXPECT_FALSE(frames.outlinePathCache.contains({3, 1, 7}));
    EXPECT_TRUE(frames.outlinePathCache.contains({3, 0, 7}));
    EXPECT_GT(frames.inBetweenCacheBytes, 0);
    // The byte count has to shrink with the dropped entries, or the budget would fill up with
    // frames that are gone.
    EXPECT_LT(frames.inBetweenCacheBytes, bothLayers);

    tellSceneFramesChanged();
    EXPECT_TRUE(frames.inBetweenCache.empty());
    EXPECT_TRUE(frames.outlinePathCache.empty());
    EXPECT_EQ(frames.inBetweenCacheBytes, 0);
}

// The edit that changed the layer's effects tells it; keeping the step for
// undo changes nothing the frames show.
TEST_F(HubTest, RecordingAnEffectUndoStepKeepsTheFrames) {
    setKeys(hub->layers.front(), {0, 10});
    hub->frames().prebuildInbetweens(0, 10);
    ASSERT_EQ(hub->frames().inBetweenCache.size(), 11u);
    // A layer notice from either call would empty the cache, as the layer has no other frames in
    // it.
    undo->addLayerFxKeys(0, {}, hub->layers.front().fxKeys);
    undo->addLayerFxKeysWithClips(0, {}, {}, {}, 0, {}, 0);
    EXPECT_EQ(hub->frames().inBetweenCache.size(), 11u);
}

namespace {

// One row of the drop table. The dropped list must be in ascending order, since the test gathers
// the missing frames from 0 upwards and compares the lists whole.
struct CacheDropCase {
    std::vector<int> keys;
    std::vector<int> clipOnlyKeys;
    int changedFrame;
    std::vector<int> dropped;
};

// Adds the parameter to HubTest through the interface class, because HubTest already derives from
// the gtest base.
class FrameCacheDrop : public HubTest, public ::testing::WithParamInterface<CacheDropCase> {};

} // namespace

// A changed frame drops every cached frame that can show it: the tweens of
// its governing full key and of the full key before (which blends toward it),
// up to the next full key, past any clip-only keys between.
TEST_P(FrameCacheDrop, DropsTheFramesOfTheGoverningKey) {
    const CacheDropCase c = GetParam();
    Layer& layer = hub->layers.front();
    layer.frames.clear();
    for (const int key : c.keys)
        layer.frames[key] = Frame();
    for (const int key : c.clipOnlyKeys)
        layer.frames[key].clipOnlyChange = true;
    const int last = layer.frames.rbegin()->first;
    // Fills every frame up to the last key, so a frame missing afterwards was dropped and not
    // merely unbuilt.
    hub->frames().prebuildInbetweens(0, last);

    tellKeyContentChanged(0, c.changedFrame);
    std::vector<int> dropped;
    for (int frame = 0; frame <= last; ++frame) {
        if (!hub->frames().inBetweenCache.contains({frame, 0}))
            dropped.push_back(frame);
    }
    EXPECT_EQ(dropped, c.dropped);
}

// With keys 0, 3, 10 and 14, a change at 10 drops 3 to 13: key 3 blends toward 10, and key 10
// governs up to 14. With 5 clip-only, a change at 6 counts for key 0 and drops 0 to 7, leaving
// full key 8. Frames outside the layer, -1 and 11, drop nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, FrameCacheDrop,
    ::testing::Values(CacheDropCase{{0, 3, 10}, {}, 1, {0, 1, 2}},
                      CacheDropCase{{0, 3, 10}, {}, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
                      CacheDropCase{{0, 3, 10, 14}, {}, 10, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
                      CacheDropCase{{0, 10}, {}, 5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
                      CacheDropCase{{0, 10}, {}, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                      CacheDropCase{{0, 10}, {}, 11, {}}, CacheDropCase{{0, 10}, {}, -1, {}},
                      CacheDropCase{{0, 5, 8}, {5}, 0, {0, 1, 2, 3, 4, 5, 6, 7}},
                      CacheDropCase{{0, 5, 8}, {5}, 6, {0, 1, 2, 3, 4, 5, 6, 7}},
                      CacheDropCase{{0, 5, 8}, {5}, 8, {0, 1, 2, 3, 4, 5, 6, 7, 8}}));

TEST_F(HubTest, LayerButtonsFollowTheLayerList) {
    // Owns the three actions, which are deleted with it when the test ends.
    QObject owner;
    for (const char* id : {"layer0", "layer1", "layer2"})
        Commands::instance()->registerAction(new QAction(&owner), id, ViewCategory);
    hub->layers.push_back(Layer());
    hub->layers.back().visible = false;
    // Two layers exist by now, so layer2 has none to stand for and is disabled and hidden. The
    // button of the second layer stays usable although that layer is invisible.
    hub->frames().updateLayerButtons();
    QAction* second = Commands::instance()->find(QStringLiteral("layer1"));
    QAction* third = Commands::instance()->find(QStringLiteral("layer2"));
    EXPECT_TRUE(second->isEnabled());
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(third->isEnabled());
    EXPECT_FALSE(third->isVisible());
}

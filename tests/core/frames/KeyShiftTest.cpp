/*
 * Checks the lower-level shifts that other key edits rest on, and the clearing of cached figure
 * drawings. Layer keys, markers, camera keys, sound clips and thumbnails are moved by a delta,
 * including deltas that run below frame 0 or past the end of the time axis. The cache test fills
 * the caches by hand, drops one figure of one layer and checks what is left.
 */
#include "../HubTestSupport.h"

#include "core/SceneNotices.h"
#include "core/frames/FrameService.h"
#include "model/GlobalConstants.h"

#include <limits>

namespace {

std::vector<int> keysOf(const Layer& layer) {
    std::vector<int> keys;
    for (const auto& [key, frame] : layer.frames)
        keys.push_back(key);
    return keys;
}

// A shift of the keys at or after a given frame by delta, with the key frames expected afterwards.
struct ShiftCase {
    int from;
    int delta;
    std::vector<int> keys;
    int figureAtZero; // id of the figure the key at 0 holds afterwards
};

class KeyShift : public HubTest, public ::testing::WithParamInterface<ShiftCase> {};

} // namespace

// Keys {0, 5, 9}; each holds a figure whose id is its frame + 1.
TEST_P(KeyShift, MovesMergesAndDrops) {
    const ShiftCase c = GetParam();
    Layer& layer = hub->layers.front();
    layer.frames.clear();
    for (const int key : {0, 5, 9})
        layer.frames[key] = makeFrame({makeFigure(key + 1)});
    // The start frame needn't hold a key, as the cases starting at 3 and 1 show.
    hub->frames().shiftLayerKeys(0, c.from, c.delta);
    EXPECT_EQ(keysOf(layer), c.keys);
    ASSERT_TRUE(layer.frames.contains(0));
    EXPECT_EQ(layer.frames.at(0).figures.front().id, c.figureAtZero);
}

// Shifting from 5 by -5 puts key 5 on 0, where it replaces the key there: figure id 6 instead of
// 1. By -10, keys 5 and 9 would land on -5 and -1 and are dropped. The largest int must drop keys
// too, not overflow into negative frames. The last case is the exact limit: key 9 lands on
// maxTotalFrame and is still kept.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyShift,
    ::testing::Values(ShiftCase{5, -5, {0, 4}, 6}, ShiftCase{3, -10, {0}, 1},
                      ShiftCase{5, 3, {0, 8, 12}, 1}, ShiftCase{0, 0, {0, 5, 9}, 1},
                      ShiftCase{5, std::numeric_limits<int>::max(), {0}, 1},
                      ShiftCase{1, maxTotalFrame - 9, {0, maxTotalFrame - 4, maxTotalFrame}, 1}));

TEST_F(HubTest, SceneShiftsMoveMarkersSoundAndSceneKeys) {
    hub->markers[2] = Qt::red;
    hub->markers[8] = Qt::blue;
    SoundKey sound;
    sound.soundFile = QStringLiteral("a.wav");
    hub->soundClips.addClip(2, sound);
    hub->propKeyframes.cameraKeyAt(6);
    hub->thumbnails[4] = QPixmap(1, 1);

    // Markers and clips treat the lower end differently: marker 2 would be at -3 and is removed,
    // while the clip from 2 is held at 0. Marker 8 goes to 3 and the camera key from 6 to 1.
    hub->frames().shiftSceneKeys(0, -5);
    EXPECT_FALSE(hub->markers.contains(2)) << "a marker moved below 0 disappears";
    EXPECT_TRUE(hub->markers.contains(3));
    EXPECT_EQ(hub->soundClips.clips.front().startFrame, 0) << "a sound clip stops at 0";
    EXPECT_TRUE(hub->propKeyframes.hasCameraKey(1));

    hub->frames().shiftFrameThumbnails(0, std::numeric_limits<int>::max());
    EXPECT_TRUE(hub->thumbnails.empty()) << "moved off the time axis, not wrapped";
    // The upper end works the same way: the camera key is dropped and the clip is held at
    // maxTotalFrame.
    hub->frames().shiftSceneKeys(0, std::numeric_limits<int>::max());
    EXPECT_FALSE(hub->propKeyframes.hasCameraKey(1));
    EXPECT_EQ(hub->soundClips.clips.front().startFrame, maxTotalFrame);
}

TEST_F(HubTest, FigureCacheInvalidations) {
    FrameService& frames = hub->frames();
    frames.outlinePathCache[{3, 0, 7}] = QPainterPath();
    frames.outlinePathCache[{3, 0, 8}] = QPainterPath();
    frames.figurePixmapCache[{3, 0, 7}] = QPixmap();
    InkStrokeMesh mesh;
    mesh.hasDabs = true;
    // Four entries that differ in layer or figure, so that clearing figure 7 on layer 0 can be
    // seen to spare figure 8 and layer 1.
    frames.figureStampMeshes[{3, 0, 0, 7}] = mesh;
    frames.figureStampMeshes[{3, 0, 0, 8}] = mesh;
    frames.figureStampMeshes[{3, 0, 1, 7}] = mesh;
    frames.strokeStampMeshes[{3, -1, 0, 7, 1, 0}] = mesh;
    // The index entry points to the mesh of figure 7. It has to go together with that mesh, or a
    // lookup would lead to a missing entry.
    frames.figureStampMeshIndex[{0, 7, 42u, 0u, 0u}] = {3, 0, 0, 7};

    frames.invalidateCachedShapes(0, 7);
    EXPECT_FALSE(frames.outlinePathCache.contains({3, 0, 7}));
    EXPECT_TRUE(frames.outlinePathCache.contains({3, 0, 8}));
    frames.invalidateCachedPixmaps(0, 7);
    EXPECT_TRUE(frames.figurePixmapCache.empty());
    frames.invalidateMeshCache(0, 7);
    EXPECT_EQ(frames.figureStampMeshes.size(), 2u) << "other figures and layers keep theirs";
    EXPECT_FALSE(frames.figureStampMeshes.contains({3, 0, 0, 7}));
    EXPECT_TRUE(frames.strokeStampMeshes.empty());
    EXPECT_TRUE(frames.figureStampMeshIndex.empty());

    const std::int64_t generation = frames.renderCacheGeneration;
    // A scene-wide change raises the generation by one and also clears the meshes that the
    // single-figure call had spared.
    tellSceneFramesChanged();
    EXPECT_EQ(frames.renderCacheGeneration, generation + 1);
    EXPECT_TRUE(frames.figureStampMeshes.empty());
}

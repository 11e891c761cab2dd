/*
 * Checks keyed emitter values: reading a track between and beyond its keys, writing keys so that a
 * track stays sorted with one key per frame, and choosing between the stored value and the track.
 * The location, size and area setters write the stored field while a track is empty and key the
 * edit frame once it has keys. One test also pins which frame numbers of a layer count as frames.
 */
#include "model/EmitterKeys.h"
#include "model/Layer.h"

#include <gtest/gtest.h>

namespace {

TEST(EmitterKeys, ReadLinearlyBetweenKeysAndHeldOutside) {
    const std::pair<double, double> fallback{7, 8};
    EXPECT_EQ(emitterPairKeysAt(std::vector<EmitterAreaKey>{}, 3, fallback), fallback);
    const std::vector<EmitterAreaKey> single{{4, 1.5, 2.5}};
    for (double frame : {-10.0, 4.0, 99.5})
        EXPECT_EQ(emitterPairKeysAt(single, frame, fallback), std::make_pair(1.5, 2.5));
    const std::vector<EmitterSizeKey> two{{0, 0, 0}, {10, 10, 20}};
    // Frame 2.5 is a quarter of the way from key 0 to key 10, so the pair is a quarter of 10 and
    // of 20.
    EXPECT_EQ(emitterPairKeysAt(two, 2.5, fallback), std::make_pair(2.5, 5.0));
    EXPECT_EQ(emitterPairKeysAt(two, -1, fallback), std::make_pair(0.0, 0.0));
    EXPECT_EQ(emitterPairKeysAt(two, 11, fallback), std::make_pair(10.0, 20.0));
}

TEST(EmitterKeys, SettingKeepsOneKeyPerFrameInOrder) {
    std::vector<EmitterMotionKey> motion{{5, 1, 1, 1, 1}};
    setEmitterMotionKey(motion, 5, 2, 3, 4, 5);
    ASSERT_EQ(motion.size(), 1u);
    EXPECT_EQ(motion[0], (EmitterMotionKey{5, 2, 3, 4, 5}));
    // The key for frame 1 is set last but goes in front, which moves the key of frame 5 from index
    // 0 to index 1.
    setEmitterMotionKey(motion, 1, 0, 0, 0, 0);
    ASSERT_EQ(motion.size(), 2u);
    EXPECT_EQ(motion[0].frame, 1);
    EXPECT_EQ(emitterMotionKeyIndex(motion, 5), 1);
    EXPECT_EQ(emitterMotionKeyIndex(motion, 3), -1);

    std::vector<EmitterAreaKey> area;
    setEmitterPairKey(area, 9, 1, 1);
    setEmitterPairKey(area, 2, 3, 3);
    setEmitterPairKey(area, 9, 5, 6);
    ASSERT_EQ(area.size(), 2u);
    EXPECT_EQ(area[0].frame, 2);
    EXPECT_EQ(area[1], (EmitterAreaKey{9, 5, 6}));
    EXPECT_EQ(emitterPairKeyIndex(area, 9), 1);
}

TEST(LayerFrames, OnlyAKeyCountsAsAFrame) {
    Layer layer;
    layer.frames[0] = Frame();
    layer.frames[6] = Frame();
    EXPECT_TRUE(layer.hasFrame(6));
    EXPECT_FALSE(layer.hasFrame(3)); // inside the span of key 0
    EXPECT_FALSE(layer.hasFrame(7));
}

TEST(EmitterKeys, LocationsInterpolateHoldAndKeyTheEditFrame) {
    SceneFx fx;
    fx.kind = SceneFx::Particles;
    fx.particlePosX = 0.5;
    EXPECT_DOUBLE_EQ(emitterLocationAt(fx, 3).x, 0.5) << "no keys: the stored location";
    setEmitterLocation(fx, 20, {0.4, 0.4, 0, 0});
    EXPECT_DOUBLE_EQ(fx.particlePosX, 0.4) << "no keys: the location is moved";
    fx.emitterMotion = {{10, 0.0, 0.0, 0, 0}};
    for (const double frame : {0.0, 10.0, 99.0})
        EXPECT_DOUBLE_EQ(emitterLocationAt(fx, frame).x, 0.0) << "one key holds at " << frame;
    setEmitterLocation(fx, 20, {1.0, -1.0, 0, 0});
    EXPECT_DOUBLE_EQ(fx.particlePosX, 0.4) << "with keys the edit frame is keyed";
    // Halfway between the keys at 10 (0, 0) and 20 (1, -1).
    EXPECT_DOUBLE_EQ(emitterLocationAt(fx, 15).x, 0.5);
    EXPECT_DOUBLE_EQ(emitterLocationAt(fx, 15).y, -0.5);
    EXPECT_DOUBLE_EQ(emitterLocationAt(fx, 25).x, 1.0);
    setEmitterLocation(fx, 5, {0.2, 0, 0, 0});
    ASSERT_EQ(fx.emitterMotion.size(), 3u);
    EXPECT_EQ(fx.emitterMotion.front().frame, 5) << "a new key keeps the track sorted";
    const EmitterLocation shown = emitterLocationAt(fx, 15);
    // The key added at frame 5 lies outside the span from 10 to 20, so frame 15 still shows 0.5,
    // and an offset of 5e-10 is under the tolerance.
    setEmitterLocation(fx, 15, {shown.x + 5e-10, shown.y, 0, 0});
    EXPECT_EQ(fx.emitterMotion.size(), 3u) << "a location within 1e-9 of the shown one adds no key";
}

TEST(EmitterKeys, SizeAndAreaKeyOnlyAMovedValue) {
    SceneFx fx;
    fx.kind = SceneFx::Particles;
    setEmitterSizeAt(fx, 4, 9.0, 1.0);
    EXPECT_DOUBLE_EQ(fx.particleSizeStart, 9.0) << "no keys: the stored size";
    EXPECT_TRUE(fx.emitterSize.empty());
    fx.emitterArea = {{0, 0.2, 0.4}, {10, 0.4, 0.4}};
    // Frame 5 lies midway between the widths 0.2 and 0.4, so the track already gives 0.3 and no
    // key is needed. The 0.35 set next differs and becomes a key.
    setEmitterAreaAt(fx, 5, 0.3, 0.4);
    EXPECT_EQ(fx.emitterArea.size(), 2u) << "the value the keys give there";
    setEmitterAreaAt(fx, 5, 0.35, 0.4);
    ASSERT_EQ(fx.emitterArea.size(), 3u);
    EXPECT_EQ(fx.emitterArea[1].frame, 5);
    EXPECT_DOUBLE_EQ(fx.particleAreaWidth, 0.0) << "keyed: the stored area stays";
    setEmitterAreaAt(fx, 10, 1.0, 1.0);
    ASSERT_EQ(fx.emitterArea.size(), 3u);
    EXPECT_DOUBLE_EQ(fx.emitterArea[2].width, 1.0) << "a key there is replaced";
}

} // namespace

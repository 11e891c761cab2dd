/*
 * Checks what the scene state at a frame resolves to from the keys stored on the hub: background,
 * camera, effects, wind and sound. The tests write keys into hub->propKeyframes and read the
 * result back through getResolvedSceneState. Tweens between keys at frames 0 and 10 run over 11
 * frames, not 10, so frame 5 gives 5 / 11 and the later value is reached by its own key, not by
 * the tween. Sound differs: it needs a clip in soundClips and then a cached track before it shows.
 */
#include "../HubTestSupport.h"
#include "SoundTracks.h"

#include "core/frames/Interpolation.h"
#include "core/frames/SceneKeyService.h"
#include "sound/SoundService.h"

namespace {

SceneFx sceneEffect(int kind, double strength = 0.5) {
    SceneFx fx;
    fx.kind = kind;
    fx.tweenType = Linear;
    fx.grainStrength = strength;
    fx.colorStrength = strength;
    return fx;
}

class SceneStateTest : public HubTest {
protected:
    void SetUp() override {
        // The base set-up comes first, since hub is inherited from there; keys it might leave
        // would pair with the test's own.
        HubTest::SetUp();
        hub->propKeyframes.clear();
    }

    void backgroundKey(int frame, QColor color, int tweenType) {
        BackgroundKey& key = hub->propKeyframes.backgroundKeyAt(frame);
        key.paint = GradientData::fromColor(color);
        key.tweenType = tweenType;
    }

    QColor backgroundAt(int frame) const {
        return hub->sceneKeys().getResolvedSceneState(frame).background.firstColor();
    }
};

} // namespace

TEST_F(SceneStateTest, BackgroundTweensOverTheDistanceBetweenKeys) {
    backgroundKey(0, QColor(220, 0, 0), Linear);
    backgroundKey(10, QColor(0, 0, 220), Hold);
    hub->propKeyframes.backgroundKeyAt(0).backgroundId = 3;
    EXPECT_EQ(backgroundAt(5), lerpColor(QColor(220, 0, 0), QColor(0, 0, 220), 5.0 / 11.0));
    EXPECT_EQ(backgroundAt(10), QColor(0, 0, 220));
    EXPECT_EQ(backgroundAt(12), QColor(0, 0, 220));
    EXPECT_EQ(hub->sceneKeys().getResolvedSceneState(5).backgroundId, 3) << "from the earlier key";

    // The current layer's key at the background key holds it to every third frame.
    hub->layers.front().frames[0].tweenStepAmount = 3;
    // Steps count from the key: frames 3 to 5 show frame 3's blend, and frame 6 starts the next
    // step.
    EXPECT_EQ(backgroundAt(5), backgroundAt(3));
    EXPECT_NE(backgroundAt(6), backgroundAt(5));

    hub->propKeyframes.backgroundKeyAt(0).tweenType = Hold;
    EXPECT_EQ(backgroundAt(9), QColor(220, 0, 0));
}

TEST_F(SceneStateTest, BackgroundWithoutKeys) {
    // The camera key puts a scene key at frame 4 that brings no background, so the default paint
    // and id -1 must still come out.
    hub->propKeyframes.cameraKeyAt(4);
    const ResolvedSceneState state = hub->sceneKeys().getResolvedSceneState(2);
    EXPECT_EQ(state.background.firstColor(), QColor(242, 242, 240));
    EXPECT_EQ(state.backgroundId, -1);
    EXPECT_FALSE(state.hasCamera);
    EXPECT_TRUE(hub->sceneKeys().getResolvedSceneState(4).hasCamera);
}

TEST_F(SceneStateTest, SceneEffectsPairByKindAndOccurrence) {
    SceneFx firstGrain = sceneEffect(SceneFx::Grain, 0.2);
    SceneFx secondGrain = sceneEffect(SceneFx::Grain, 0.9);
    SceneFx laterGrain = sceneEffect(SceneFx::Grain, 0.6);
    SceneFx noise = sceneEffect(SceneFx::Noise);
    hub->propKeyframes.fxStackAt(0) = {firstGrain, secondGrain};
    // Noise sits first here, so pairing by list position would match the first grain with it.
    // Counting within the kind joins 0.2 with 0.6 and gives about 0.382 at frame 5.
    hub->propKeyframes.fxStackAt(10) = {noise, laterGrain};

    const auto stack = hub->sceneKeys().getResolvedSceneState(5).fxStack;
    ASSERT_EQ(stack.size(), 2u) << "the later key's noise is not added";
    // The distance between the keys is the span: frame 5 of 10 is 5 / 11.
    EXPECT_NEAR(stack[0].grainStrength, 0.2 + 0.4 * 5.0 / 11.0, 1e-12);
    EXPECT_DOUBLE_EQ(stack[1].grainStrength, 0.9) << "the second grain has no partner";

    // An effect switched off counts as no strength, and turns on as it rises.
    SceneFx off = sceneEffect(SceneFx::Grain, 0.5);
    off.enabled = false;
    hub->propKeyframes.fxStackAt(0) = {off};
    hub->propKeyframes.fxStackAt(10) = {sceneEffect(SceneFx::Grain, 0.5)};
    EXPECT_DOUBLE_EQ(hub->sceneKeys().getResolvedSceneState(0).fxStack[0].grainStrength, 0.0);
    const SceneFx rising = hub->sceneKeys().getResolvedSceneState(2).fxStack[0];
    EXPECT_NEAR(rising.grainStrength, 0.5 * 2.0 / 11.0, 1e-12);
    EXPECT_TRUE(rising.enabled);

    SceneFx hueA = sceneEffect(SceneFx::ColorAdjust);
    hueA.colorHue = 170.0;
    SceneFx hueB = hueA;
    // From 170 to -170 the short arc is 20 degrees, so frame 5 gives about 179.1; a plain blend of
    // the numbers would give about 15.5.
    hueB.colorHue = -170.0;
    hub->propKeyframes.fxStackAt(0) = {hueA};
    hub->propKeyframes.fxStackAt(10) = {hueB};
    EXPECT_NEAR(hub->sceneKeys().getResolvedSceneState(5).fxStack[0].colorHue,
                170.0 + 20.0 * 5.0 / 11.0, 1e-9)
        << "through 180, not through 0";
}

TEST_F(SceneStateTest, EmittersJoinTheStackAtTheirOwnFrames) {
    SceneFx particles = sceneEffect(SceneFx::Particles);
    particles.particleEmitterId = 8;
    particles.particleStartFrame = 50;
    hub->propKeyframes.fxStackAt(0) = {sceneEffect(SceneFx::Grain)};
    // An emitter from a later key is put in the stack before that key is reached, ahead of the
    // grain, and its active flag tells whether it runs at the frame.
    hub->propKeyframes.fxStackAt(50) = {particles};
    const auto stack = hub->sceneKeys().getResolvedSceneState(10).fxStack;
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack[0].kind, SceneFx::Particles);
    EXPECT_FALSE(stack[0].active);
    EXPECT_TRUE(hub->sceneKeys().getResolvedSceneState(60).fxStack[0].active);

    SceneFx perpetual = particles;
    perpetual.particleIsPerpetual = true;
    // Five frames from start frame 50 are 50 to 54; an end frame of 52 then cuts this short, so 53
    // is off.
    perpetual.particlePerpetualDurationFrames = 5;
    EXPECT_TRUE(perpetual.isEmitterActiveAt(54));
    EXPECT_FALSE(perpetual.isEmitterActiveAt(55));
    perpetual.particleEndFrame = 52;
    EXPECT_FALSE(perpetual.isEmitterActiveAt(53));
}

TEST_F(SceneStateTest, WindAndSound) {
    hub->propKeyframes.windKeys[0] = {350.0, 1.0, 3.0, Linear};
    hub->propKeyframes.windKeys[10] = {10.0, 3.0, 3.0, Linear};
    const ResolvedSceneState state = hub->sceneKeys().getResolvedSceneState(5);
    EXPECT_NEAR(state.windAngle, 350.0 + 20.0 * 5.0 / 11.0, 1e-9) << "the short way";
    EXPECT_NEAR(state.windStrength, 1.0 + 2.0 * 5.0 / 11.0, 1e-9);
    EXPECT_FALSE(state.windKeyHere);
    EXPECT_TRUE(hub->sceneKeys().getResolvedSceneState(10).windKeyHere);

    SoundKey sound;
    sound.soundFile = QStringLiteral("steps.wav");
    sound.volume = 40;
    hub->soundClips.addClip(3, sound);
    EXPECT_TRUE(hub->sceneKeys().getResolvedSceneState(4).soundFile.isEmpty())
        << "a clip sounds once its length is known";
    // Caching the track gives the clip its length: four frames from frame 3 cover 3 to 6, and 7 is
    // silent again.
    hub->sound().cacheSoundTrack(sound.soundFile, silentFrames(4, hub->fps));
    EXPECT_EQ(hub->sceneKeys().getResolvedSceneState(4).soundFile, QStringLiteral("steps.wav"));
    EXPECT_EQ(hub->sceneKeys().getResolvedSceneState(6).soundVolume, 40);
    EXPECT_TRUE(hub->sceneKeys().getResolvedSceneState(7).soundFile.isEmpty());
}

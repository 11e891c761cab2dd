/*
 * Follows effects between two forms: the stack of effects that gets drawn and the list of clips on
 * the timeline. `resolveFigureFxClips` and `mergeSceneFxClips` build a stack for a frame from the
 * clips, the in-place functions write clip values into entries that already exist, and the sync
 * functions go the other way, creating, reordering and dropping clips to match a stack. The
 * `clipId` in an entry ties the two together across reordering, and new ids come from a counter
 * the caller keeps.
 */
#include "core/FxPropertyCatalog.h"
#include "core/frames/FxClipResolve.h"

#include <gtest/gtest.h>

namespace {

FxClip figureClip(int id, int figure, int kind, int stack) {
    FxClip clip;
    clip.id = id;
    clip.scope = FigureScope;
    clip.figure = figure;
    clip.type = kind;
    clip.stack = stack;
    return clip;
}

FxClip sceneClip(int id, int kind, int stack) {
    FxClip clip;
    clip.id = id;
    clip.scope = SceneScope;
    clip.type = kind;
    clip.stack = stack;
    return clip;
}

FxPropertyValue colorValue(QColor c) {
    FxPropertyValue v;
    v.kind = FxPropertyValue::Color;
    v.color = c;
    return v;
}

} // namespace

TEST(FxStackTest, FigureClipsRebuildTheStackFromTheClipsAlone) {
    // Strength 9 and radius 3 are values the clips don't have, so any trace of them in the result
    // would show that the stored stack was read.
    FigureFx stored;
    stored.kind = FigureFx::Glow;
    stored.glowStrength = 9.0;
    stored.glowBlurRadius = 3.0;
    std::vector<FigureFx> stack{stored};

    FxClip glow = figureClip(4, 7, FigureFx::Glow, 0);
    glow.in = 10;
    glow.out = 20;
    FxPropertyValue strength;
    strength.number = 2.5;
    glow.setStaticValue("glowStrength", strength);
    FxClip blurA = figureClip(9, 7, FigureFx::Blur, 1);
    FxClip blurB = figureClip(6, 7, FigureFx::Blur, 1);
    // Listed out of stack order, with a clip of figure 8 mixed in: the result must be sorted and
    // must hold figure 7's three clips alone.
    const std::vector<FxClip> clips{blurA, glow, blurB, figureClip(1, 8, FigureFx::Wave, 0)};

    struct Case {
        double frame;
        bool active;
    };
    // Both ends of the range 10 to 20 count and the frame is rounded down, so 20.9 is still inside
    // and 21 is not.
    for (const Case c : {Case{9.0, false}, Case{10.0, true}, Case{20.9, true}, Case{21.0, false}}) {
        SCOPED_TRACE(c.frame);
        // Resolving replaces the stack it is given, so each frame starts from a fresh copy.
        std::vector<FigureFx> resolved = stack;
        resolveFigureFxClips(resolved, clips, c.frame, 7);
        // An entry outside its range stays in the stack as inactive, so the places of the others
        // don't shift with the frame.
        ASSERT_EQ(resolved.size(), 3u);
        EXPECT_EQ(resolved[0].active, c.active);
        EXPECT_TRUE(resolved[1].active);
    }

    resolveFigureFxClips(stack, clips, 12, 7);
    EXPECT_EQ(stack[0].clipId, 4);
    EXPECT_DOUBLE_EQ(stack[0].glowStrength, 2.5);
    // No track: the default, not what the figure stored.
    EXPECT_DOUBLE_EQ(stack[0].glowBlurRadius, FigureFx().glowBlurRadius);
    // Equal stack places keep both clips, by id.
    EXPECT_EQ(stack[1].clipId, 6);
    EXPECT_EQ(stack[2].clipId, 9);

    // A figure without clips of its own is left as it is.
    std::vector<FigureFx> other{stored};
    resolveFigureFxClips(other, clips, 12, 99);
    EXPECT_EQ(other, std::vector<FigureFx>{stored});
}

TEST(FxStackTest, EnergyLightningFollowsTheChargeColourUntilItHasATrack) {
    FxClip energy = figureClip(1, 3, FigureFx::Energy, 0);
    energy.setStaticValue("auraColor", colorValue(QColor(10, 20, 30)));
    FxPropertyValue x;
    x.number = 42;
    // The target point is animated as separate numbers, and this one fills x only.
    energy.setStaticValue("auraTargetX", x);

    std::vector<FigureFx> stack;
    resolveFigureFxClips(stack, {energy}, 0, 3);
    ASSERT_EQ(stack.size(), 1u);
    // Without a track of its own the lightning copies the charge colour, and its gradient must
    // follow too, or the two would disagree.
    EXPECT_EQ(stack[0].auraLightningColor, QColor(10, 20, 30));
    EXPECT_EQ(stack[0].auraLightningGradient.firstColor(), QColor(10, 20, 30));
    EXPECT_EQ(stack[0].auraTarget.x(), 42);

    energy.setStaticValue("auraLightningColor", colorValue(QColor(200, 0, 0)));
    // An own track ends the copying, in that direction only: the charge colour stays as it was.
    resolveFigureFxClips(stack, {energy}, 0, 3);
    EXPECT_EQ(stack[0].auraLightningColor, QColor(200, 0, 0));
    EXPECT_EQ(stack[0].auraColor, QColor(10, 20, 30));
}

TEST(FxStackTest, SceneClipsTakeTheirSlotsAndEmittersFillTheRest) {
    SceneFx particles;
    particles.kind = SceneFx::Particles;
    particles.particleEmitterId = 3;
    particles.particleStartFrame = 5;
    FxClip grain = sceneClip(1, SceneFx::Grain, 0);
    FxClip vhs = sceneClip(2, SceneFx::Vhs, 2);
    vhs.in = 8;
    // Grain claims slot 0 and Vhs slot 2. The Light clip at place 1 gets no entry of its own,
    // since emitters come from the second argument; the particles therefore take the free slot 1.
    const std::vector<FxClip> clips{vhs, grain, sceneClip(3, SceneFx::Light, 1)};
    ASSERT_TRUE(hasSceneFxClips(clips));

    const std::vector<SceneFx> at4 = mergeSceneFxClips(clips, {particles}, 4);
    ASSERT_EQ(at4.size(), 3u);
    EXPECT_EQ(at4[0].kind, SceneFx::Grain);
    EXPECT_EQ(at4[0].tweenType, 1);
    EXPECT_EQ(at4[1].particleEmitterId, 3);
    EXPECT_FALSE(at4[1].active); // before its start frame
    EXPECT_EQ(at4[2].kind, SceneFx::Vhs);
    EXPECT_FALSE(at4[2].active);

    // Both starts have been reached: the particles begin at 5, and the Vhs clip at 8 includes its
    // first frame.
    const std::vector<SceneFx> at8 = mergeSceneFxClips(clips, {particles}, 8);
    EXPECT_TRUE(at8[1].active);
    EXPECT_TRUE(at8[2].active);
}

TEST(FxStackTest, InPlaceClipsWriteKeyedEntries) {
    FigureFx outline;
    outline.kind = FigureFx::Outline;
    FxClip layerClip;
    layerClip.id = 2;
    layerClip.scope = LayerScope;
    layerClip.type = FigureFx::Outline;
    layerClip.enabled = false;
    layerClip.in = 5;
    FxPropertyValue width;
    width.number = 3;
    layerClip.setStaticValue("outlineWidth", width);

    std::vector<FigureFx> stack{outline};
    // Frame 2 lies before the clip's start at 5, so the entry turns inactive, yet width and the
    // off switch are still written. The outline was given no clip id, so its kind must be enough
    // to match.
    applyFxClipsInPlace(stack, {layerClip}, 2, -1);
    EXPECT_DOUBLE_EQ(stack[0].outlineWidth, 3);
    EXPECT_FALSE(stack[0].enabled);
    EXPECT_FALSE(stack[0].active);

    SceneFx light;
    light.kind = SceneFx::Light;
    light.clipId = 7;
    FxClip lightClip = sceneClip(7, SceneFx::Light, 0);
    lightClip.enabled = false;
    lightClip.in = 4;
    std::vector<SceneFx> scene{light};
    // The entry is found by clip id 7. Frame 3 is before the start at 4, which clears `active`,
    // while the clip's off switch is not passed on.
    applySceneFxClipsInPlace(scene, {lightClip}, 3);
    EXPECT_TRUE(scene[0].enabled); // emitters take only the range
    EXPECT_FALSE(scene[0].active);
}

TEST(FxStackTest, SyncMakesMatchesAndDropsClips) {
    FigureFx glow;
    glow.kind = FigureFx::Glow;
    glow.glowStrength = 4;
    FigureFx blur;
    blur.kind = FigureFx::Blur;
    blur.enabled = false;
    std::vector<FigureFx> stack{glow, blur};
    std::vector<FxClip> clips{figureClip(1, 5, FigureFx::Wave, 0)};
    int next = 3;
    // With the last argument false, sync may only match. It leaves the wave clip alone although
    // the stack has no wave.
    syncFigureFxClips(stack, clips, next, 2, 5, false);
    EXPECT_EQ(clips.size(), 1u) << "nothing matches and nothing is made";

    // Glow and blur take ids 3 and 4, leaving the counter at 5. The new clips carry the layer and
    // the figure, and blur's off switch moves to its clip.
    syncFigureFxClips(stack, clips, next, 2, 5, true);
    ASSERT_EQ(clips.size(), 2u) << "the wave clip is dropped";
    EXPECT_EQ(stack[0].clipId, 3);
    EXPECT_EQ(stack[1].clipId, 4);
    EXPECT_EQ(next, 5);
    EXPECT_EQ(clips[0].layer, 2);
    EXPECT_FALSE(clips[1].enabled);
    // A new clip gets one property for each id in the catalogue, filled with the effect's present
    // value, so resolving it gives back the same look.
    EXPECT_EQ(clips[0].props.size(), std::size_t(figureFxPropertyIds(FigureFx::Glow).size()));
    EXPECT_DOUBLE_EQ(clips[0].findProp("glowStrength")->staticValue.number, 4);

    // Reordered: clips follow by id.
    std::swap(stack[0], stack[1]);
    // The ids moved with the entries, so clip 4 goes to place 0 and clip 3 to place 1 instead of
    // being made again.
    syncFigureFxClips(stack, clips, next, 2, 5, true);
    EXPECT_EQ(findFxClip(clips, 4)->stack, 0);
    EXPECT_EQ(findFxClip(clips, 3)->stack, 1);

    std::vector<SceneFx> scene(2);
    scene[0].kind = SceneFx::Grain;
    scene[1].kind = SceneFx::Particles;
    std::vector<FxClip> sceneClips;
    int sceneNext = 1;
    syncSceneFxClips(scene, sceneClips, sceneNext, true);
    ASSERT_EQ(sceneClips.size(), 1u);
    // Emitters get no clip from sync, so only the grain entry is counted and this one keeps -1.
    EXPECT_EQ(scene[1].clipId, -1);
    std::vector<SceneFx> none;
    syncSceneFxClips(none, sceneClips, sceneNext, false);
    EXPECT_EQ(sceneClips.size(), 1u) << "an empty scene stack alone drops nothing";
}

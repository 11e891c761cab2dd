/*
 * Runs the effect commands on the test hub and checks both the stored data and the undo history.
 * Effects live either in keyed stacks (on figures, layer effect keys and scene keys) or in clips,
 * and many commands first convert keyed effects to clips, while particle and light emitters stay
 * in the scene keys. A typical test writes keys directly, copies the state and the undo count,
 * runs a command, checks where the effects ended up, then undoes and compares with the copy.
 * Selection and playhead are shared hub state that the commands read, so they must be set before
 * the call.
 */
#include "core/HubTestSupport.h"

#include "core/LayerFxState.h"
#include "core/SceneNotices.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/FxClipResolve.h"
#include "core/frames/Interpolation.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/TimelineCellService.h"
#include "fx/FxService.h"

namespace {

// Leaves every field but the kind at its default, so tests set only what they check.
FigureFx figureFx(int kind) {
    FigureFx fx;
    fx.kind = kind;
    return fx;
}

// The emitter id matters for particles and lights, where it tells one emitter from another. Other
// kinds leave it at 0.
SceneFx sceneFx(int kind, int emitterId = 0) {
    SceneFx fx;
    fx.kind = kind;
    fx.particleEmitterId = emitterId;
    return fx;
}

class FxCommands : public HubTest {
protected:
    // Returns a reference, so a test that wants the earlier state must copy it, as with const
    // Layer before = layer().
    Layer& layer() { return hub->layers.front(); }
    FxService& fx() { return hub->effects(); }

    // Keys 0 and 10 holding figures 1 and 2, each with a keyed Glow.
    void keyedGlowFigures() {
        for (const int key : {0, 10}) {
            Frame frame = makeFrame({makeFigure(1, {{1, -1}}), makeFigure(2, {{1, -1}})}, Linear);
            for (Figure& figure : frame.figures) {
                FigureFx glow = figureFx(FigureFx::Glow);
                // The keys differ, 1.0 at frame 0 and 3.0 at frame 10, so a result shows which key
                // a value was taken from.
                glow.glowStrength = key == 0 ? 1.0 : 3.0;
                figure.fxStack = {glow};
            }
            layer().frames[key] = frame;
        }
        // The frames were written straight into the layer, so the hub has to be told before
        // commands rely on them.
        tellSceneFramesChanged();
    }

    int figureClipCount(int figureId) {
        return int(std::count_if(layer().fxClips.begin(), layer().fxClips.end(),
                                 [figureId](const FxClip& c) {
                                     return c.scope == FigureScope && c.figure == figureId;
                                 }));
    }
};

} // namespace

TEST_F(FxCommands, GrainOnAKeyedSceneEntersClipModeAndOneUndoRestoresIt) {
    PropKeyframes& keys = hub->propKeyframes;
    SceneFx noise = sceneFx(SceneFx::Noise);
    noise.noiseStrength = 0.8;
    // Key 0 mixes an ordinary effect with an emitter, while key 10 has only the effect. The
    // conversion must therefore keep the first key and erase the second.
    keys.sceneFxKeys[0] = {noise, sceneFx(SceneFx::Particles, 4)};
    keys.sceneFxKeys[10] = {noise};
    const auto keysBefore = keys.sceneFxKeys;
    const auto clipsBefore = keys.sceneFxClips;
    const std::size_t entries = undo->undoEntries().size();

    fx().addSceneFxEntry(sceneFx(SceneFx::Grain));

    ASSERT_TRUE(hasSceneFxClips(keys.sceneFxClips));
    // Noise sits at both keys but becomes one clip, and the added Grain is the second.
    ASSERT_EQ(keys.sceneFxClips.size(), 2u);
    EXPECT_EQ(keys.sceneFxClips[0].type, SceneFx::Noise);
    EXPECT_DOUBLE_EQ(keys.sceneFxClips[0].findProp("noiseStrength")->staticValue.number, 0.8);
    EXPECT_EQ(keys.sceneFxClips[1].type, SceneFx::Grain);
    ASSERT_EQ(keys.sceneFxKeys.size(), 1u) << "the key left empty is erased";
    ASSERT_EQ(keys.sceneFxKeys.at(0).size(), 1u);
    EXPECT_EQ(keys.sceneFxKeys.at(0)[0].kind, SceneFx::Particles);
    // Converting the keys and adding Grain share a single entry, so one undo brings back both the
    // keys and the empty clip list.
    EXPECT_EQ(undo->undoEntries().size(), entries + 1);

    undo->undoIt();
    EXPECT_EQ(keys.sceneFxKeys, keysBefore);
    EXPECT_EQ(keys.sceneFxClips, clipsBefore);
}

TEST_F(FxCommands, FigureStackSetGivesEachSelectedFigureItsClipsInOneUndoStep) {
    keyedGlowFigures();
    hub->selection().selectedFigureIds = {1, 2};
    const Layer before = layer();
    FigureFx blur = figureFx(FigureFx::Blur);
    // A disabled entry must become a disabled clip, not be left out.
    blur.enabled = false;

    fx().figureFxStackSet({figureFx(FigureFx::Glow), blur});

    // Two entries for two selected figures give two clips each, four in all, because clips are not
    // shared between figures.
    EXPECT_EQ(figureClipCount(1), 2);
    EXPECT_EQ(figureClipCount(2), 2);
    // The old keyed stacks must be emptied at both keys, or the same effects would be stored
    // twice.
    for (const auto& [key, frame] : layer().frames)
        for (const Figure& figure : frame.figures)
            EXPECT_TRUE(figure.fxStack.empty()) << "key " << key;
    const FxClip* blurClip = findFxClip(layer().fxClips, 2);
    ASSERT_NE(blurClip, nullptr);
    EXPECT_FALSE(blurClip->enabled);

    undo->undoIt();
    EXPECT_EQ(layer().fxClips, before.fxClips);
    EXPECT_EQ(layer().frames.at(10).figures[1].fxStack, before.frames.at(10).figures[1].fxStack);

    // Emptying the stack drops the clips again.
    undo->redo();
    fx().figureFxStackSet({});
    EXPECT_EQ(figureClipCount(1), 0);
}

TEST_F(FxCommands, PropertyEditOfAKeyedFigureIsOneUndoStep) {
    keyedGlowFigures();
    hub->selection().selectedFigureIds = {1};
    // Frame 5 lies between the keys at 0 and 10, so the edit starts from a resolved stack and not
    // from one stored at a key.
    hub->setPlayheadFrame(5, true, false);
    const Layer before = layer();
    const std::size_t entries = undo->undoEntries().size();
    FigureFx edited = fx().figureFxStackAtPlayhead(1).at(0);
    edited.glowStrength = 7.0;

    fx().applyFigureFxPropertyEdit(0, edited);

    // The edit leaves two entries, yet the single undoIt below brings the count back to its start,
    // so the pair is undone together.
    EXPECT_EQ(undo->undoEntries().size(), entries + 2);
    EXPECT_DOUBLE_EQ(fx().figureFxStackAtPlayhead(1).at(0).glowStrength, 7.0);
    EXPECT_TRUE(layer().frames.at(0).findFigure(1)->fxStack.empty());
    // Only the edited figure is converted. Figure 2 shares the frame and keeps its keyed stack.
    EXPECT_FALSE(layer().frames.at(0).findFigure(2)->fxStack.empty());

    undo->undoIt();
    EXPECT_EQ(undo->undoEntries().size(), entries);
    EXPECT_EQ(layer().fxClips, before.fxClips);
    EXPECT_EQ(layer().frames.at(0).findFigure(1)->fxStack,
              before.frames.at(0).findFigure(1)->fxStack);
    EXPECT_EQ(layer().frames.at(10).findFigure(1)->fxStack,
              before.frames.at(10).findFigure(1)->fxStack);
}

TEST_F(FxCommands, AnimateTogglesKeysAndStepsBetweenThem) {
    keyedGlowFigures();
    hub->selection().selectedFigureIds = {1};
    const std::size_t entries = undo->undoEntries().size();
    // Property ids are case-sensitive, so this one is unknown. The call must return before
    // converting anything, which is why the keyed stack is checked as well as the clips.
    fx().toggleFigureFxPropertyAnimated(0, "GlowStrength");
    EXPECT_EQ(undo->undoEntries().size(), entries) << "an id the catalogue lacks changes nothing";
    EXPECT_TRUE(layer().fxClips.empty());
    EXPECT_FALSE(layer().frames.at(0).findFigure(1)->fxStack.empty());

    // The key button of a static property animates it with one key.
    hub->setPlayheadFrame(10, true, false);
    fx().toggleFigureFxPropertyKey(0, "glowStrength");
    const FxProperty* track = fx().figureFxPropertyAt(0, "glowStrength");
    ASSERT_NE(track, nullptr);
    EXPECT_TRUE(track->animated);
    ASSERT_EQ(track->keys.size(), 1u);
    EXPECT_EQ(track->keys[0].frame, 10);
    // The new key takes the value in force at the playhead, 3.0 from the key at frame 10, and not
    // the 1.0 from frame 0.
    EXPECT_DOUBLE_EQ(track->keys[0].value.number, 3.0);

    // Adds keys at 15 and 20, so the track now has 10, 15 and 20.
    for (const int frame : {15, 20}) {
        hub->setPlayheadFrame(frame, true, false);
        fx().toggleFigureFxPropertyKey(0, "glowStrength");
    }
    EXPECT_EQ(fx().figureFxPropertyAt(0, "glowStrength")->keys.size(), 3u);
    // The playhead sits on the middle key, so a step must skip the key it stands on: -1 leads to
    // 10 and, from 15 again, 1 leads to 20.
    hub->setPlayheadFrame(15, true, false);
    fx().gotoFigureFxPropertyKey(0, "glowStrength", -1);
    EXPECT_EQ(hub->playback().playhead, 10);
    hub->setPlayheadFrame(15, true, false);
    fx().gotoFigureFxPropertyKey(0, "glowStrength", 1);
    EXPECT_EQ(hub->playback().playhead, 20);
    fx().gotoFigureFxPropertyKey(0, "glowStrength", 1);
    EXPECT_EQ(hub->playback().playhead, 20) << "no key after the last";

    // Toggling the key at the playhead removes it; animation off keeps the
    // value shown there.
    fx().toggleFigureFxPropertyKey(0, "glowStrength");
    EXPECT_EQ(fx().figureFxPropertyAt(0, "glowStrength")->keys.size(), 2u);
    // Frame 12 holds no key, so the value kept has to come from the track between 10 and 15, both
    // of which hold 3.0.
    hub->setPlayheadFrame(12, true, false);
    fx().toggleFigureFxPropertyAnimated(0, "glowStrength");
    // The property is looked up again and the earlier pointer is not reused, since the edits in
    // between may have replaced the clip data.
    track = fx().figureFxPropertyAt(0, "glowStrength");
    EXPECT_FALSE(track->animated);
    EXPECT_DOUBLE_EQ(track->staticValue.number, 3.0);
}

TEST_F(FxCommands, OpacityDragIsOneUndoEntry) {
    setKeys(layer(), {0, 20});
    LayerFxKey key;
    key.stack = {figureFx(FigureFx::Glow)};
    key.stackOpacity = 0.5;
    layer().fxKeys[0] = key;
    // Frame 4 has no effect key, so the drag has to create one, starting from the key at 0.
    hub->setPlayheadFrame(4, true, false);
    const auto keysBefore = layer().fxKeys;
    const std::size_t entries = undo->undoEntries().size();

    // Three live steps pass true and the closing call passes false. Together they add one entry,
    // and its undo returns to the state before the first step. The last value, 1.5, clamps to 1.0.
    for (const double opacity : {0.6, 0.9, 1.5})
        fx().layerFxOpacitySet(0, opacity, true);
    fx().layerFxOpacitySet(0, 1.5, false);

    EXPECT_EQ(undo->undoEntries().size(), entries + 1);
    ASSERT_TRUE(layer().fxKeys.contains(4));
    EXPECT_DOUBLE_EQ(layer().fxKeys.at(4).stackOpacity, 1.0);
    EXPECT_EQ(layer().fxKeys.at(4).stack, key.stack) << "a keyed layer keeps its stack";
    undo->undoIt();
    EXPECT_EQ(layer().fxKeys, keysBefore);

    // With layer clips the new key carries no stack.
    FxClip clip;
    clip.id = 1;
    clip.scope = LayerScope;
    clip.layer = 0;
    layer().fxClips = {clip};
    // The undo above removed the key at 4, so this call creates it anew, now with a layer clip
    // present. The opacity -0.5 clamps to 0.
    fx().layerFxOpacitySet(0, -0.5);
    EXPECT_TRUE(layer().fxKeys.at(4).stack.empty());
    EXPECT_DOUBLE_EQ(layer().fxKeys.at(4).stackOpacity, 0.0);
}

TEST_F(FxCommands, LayerStateTakesClipsAndTweensTheOpacity) {
    setKeys(layer(), {0, 2, 10});
    layer().frames.at(2).tweenStepAmount = 2; // the step of the keyframe at the first effect key
    LayerFxKey first;
    first.stackOpacity = 0.2;
    first.stackTweenType = Linear;
    LayerFxKey second;
    second.stackOpacity = 1.0;
    // The effect keys at 2 and 12 do not line up with the keyframes at 0, 2 and 10, so the tween
    // has to use the effect keys' own span.
    layer().fxKeys = {{2, first}, {12, second}};
    FxClip glow;
    glow.id = 3;
    glow.scope = LayerScope;
    glow.type = FigureFx::Glow;
    glow.layer = 0;
    layer().fxClips = {glow};

    const LayerFxResolved at7 = hub->layerCommands().getResolvedLayerFxState(7, 0);
    ASSERT_EQ(at7.stack.size(), 1u);
    EXPECT_EQ(at7.stack[0].kind, FigureFx::Glow);
    // Frame 7 is 5 frames into the 10-frame span from 2 to 12, with a step of 2. The opacity then
    // runs from 0.2 by the difference of 0.8, scaled by this progress.
    const double p = FrameService::getTweenProgress(10, 5, Linear, 2);
    EXPECT_DOUBLE_EQ(at7.stackOpacity, 0.2 + 0.8 * p);

    const LayerFxResolved at1 = hub->layerCommands().getResolvedLayerFxState(1, 0);
    EXPECT_EQ(at1.stack.size(), 1u) << "clips hold before any key";
    // Frame 1 comes before the first effect key, so the opacity is the default 1.0 and not the
    // first key's 0.2.
    EXPECT_DOUBLE_EQ(at1.stackOpacity, 1.0);
    layer().fxClips.clear();
    const LayerFxResolved keyed = hub->layerCommands().getResolvedLayerFxState(1, 0);
    EXPECT_TRUE(keyed.stack.empty());
    EXPECT_DOUBLE_EQ(keyed.stackOpacity, 1.0);
    // Layer index 7 does not exist, and the result must be an empty stack and not an out-of-range
    // access.
    EXPECT_TRUE(hub->layerCommands().getResolvedLayerFxState(1, 7).stack.empty());
}

TEST_F(FxCommands, LayerAndSceneCommandsWaitWhileAClipIsEdited) {
    setKeys(layer(), {0});
    layer().fxKeys[0].stack = {figureFx(FigureFx::Glow)};
    // While this flag is set both commands must leave the data alone. The same layer call is
    // repeated after it is cleared, to show that the flag was what held it back.
    hub->clips().clipEditActive = true;
    fx().toggleLayerFxPropertyAnimated(0, "glowStrength");
    fx().addSceneFxEntry(sceneFx(SceneFx::Grain));
    hub->clips().clipEditActive = false;
    EXPECT_TRUE(layer().fxClips.empty());
    EXPECT_TRUE(hub->propKeyframes.sceneFxClips.empty());

    fx().toggleLayerFxPropertyAnimated(0, "glowStrength");
    EXPECT_EQ(layer().fxClips.size(), 1u);
    // The layer key itself remains, with its effects moved to the clip. Scene keys differ here:
    // those left empty are erased.
    EXPECT_TRUE(layer().fxKeys.at(0).stack.empty());
    EXPECT_TRUE(fx().layerFxPropertyAt(0, "glowStrength")->animated);
}

namespace {

FxClip sceneClipWithKeys(int id, std::initializer_list<int> frames) {
    FxClip clip;
    clip.id = id;
    clip.scope = SceneScope;
    clip.type = SceneFx::Grain;
    FxPropertyValue value;
    for (const int frame : frames) {
        // Each key's value equals its frame number, so after a move the value still tells where
        // the key came from.
        value.number = frame;
        // Set before the key is added, because the result of findProp below is used without a null
        // check. After the loop the static value is that of the last frame in the list.
        clip.setStaticValue("grainStrength", value);
        clip.findProp("grainStrength")->setKey(frame, value, Linear);
    }
    return clip;
}

} // namespace

TEST_F(FxCommands, RetimeAndDeleteOfClipKeysRoundTripThroughUndo) {
    PropKeyframes& keys = hub->propKeyframes;
    keys.sceneFxClips = {sceneClipWithKeys(1, {5, 9, 12})};
    const auto original = keys.sceneFxClips;

    fx().retimeFxTimelineKeys(1, -1, -1, "grainStrength", 5, 5);
    fx().retimeFxTimelineKeys(1, -1, -1, "grainStrength", 5, -1);
    EXPECT_EQ(keys.sceneFxClips, original) << "no move to the same or a negative frame";

    // Frame 9 is already taken. The key from 5 replaces it, leaving keys at 9 and 12, with the
    // value 5 now at frame 9.
    fx().retimeFxTimelineKeys(1, -1, -1, "grainStrength", 5, 9);
    const FxProperty& track = *keys.sceneFxClips[0].findProp("grainStrength");
    ASSERT_EQ(track.keys.size(), 2u);
    EXPECT_EQ(track.keys[0].frame, 9);
    EXPECT_DOUBLE_EQ(track.keys[0].value.number, 5) << "the moved key wins";

    TimelineRowSelection cell;
    cell.kind = TimelineRowSelection::FxClipKey;
    // Scene clips belong to no layer, so the row is -1 and the clip is found by its id.
    cell.row = -1;
    cell.frame = 12;
    cell.fxClipId = 1;
    hub->selection().timelineSelection = cell;
    fx().deleteFxTimelineKeys();
    EXPECT_EQ(keys.sceneFxClips[0].findProp("grainStrength")->keys.size(), 1u);

    // Two undos for two commands: the first brings back the deleted key at 12, the second moves
    // the key back to 5 and restores the one it replaced.
    undo->undoIt();
    undo->undoIt();
    EXPECT_EQ(keys.sceneFxClips, original);
}

TEST_F(FxCommands, TrimsClampAndTheirPressUndoesAKeyedConversion) {
    PropKeyframes& keys = hub->propKeyframes;
    keys.sceneFxKeys[0] = {sceneFx(SceneFx::Grain), sceneFx(SceneFx::Particles, 2)};
    keys.sceneFxKeys[8] = {sceneFx(SceneFx::Grain)};
    const auto keysBefore = keys.sceneFxKeys;
    // Copied before the next call, which already converts the keys. A copy taken later would make
    // the conversion impossible to undo.
    const std::vector<FxClip> clipsAtPress = keys.sceneFxClips;
    const int nextAtPress = keys.nextSceneFxClipId;

    const int id = fx().ensureSceneFxClipForTrim(SceneFx::Grain, 0);
    ASSERT_GE(id, 0);
    EXPECT_FALSE(keys.hasFxKey(8)) << "keys left empty by the conversion go";
    // Each key held a single Grain, so index 1 matches nothing and the answer is -1.
    EXPECT_EQ(fx().ensureSceneFxClipForTrim(SceneFx::Grain, 1), -1);

    struct Case {
        int in;
        int out;
        int wantIn;
        int wantOut;
    };
    // A negative in becomes 0, and an out before the in is raised to it: 10 and 3 give 10 and 10.
    // An out of -1 is a special value and stays as it is, even though it is below the in.
    for (const Case c : {Case{-4, 2, 0, 2}, Case{10, 3, 10, 10}, Case{10, -1, 10, -1}}) {
        fx().setSceneFxClipTrim(id, c.in, c.out, true);
        EXPECT_EQ(findFxClip(keys.sceneFxClips, id)->in, c.wantIn);
        EXPECT_EQ(findFxClip(keys.sceneFxClips, id)->out, c.wantOut);
    }
    const std::size_t entries = undo->undoEntries().size();
    // The live trims are recorded here, by comparing with the state at the press. One entry covers
    // both the conversion and the trimming.
    fx().commitSceneFxClipTrimUndo(clipsAtPress, nextAtPress);
    EXPECT_EQ(undo->undoEntries().size(), entries + 1);

    undo->undoIt();
    EXPECT_EQ(keys.sceneFxKeys, keysBefore);
    EXPECT_EQ(keys.sceneFxClips, clipsAtPress);

    // A press and release without a change leaves nothing.
    fx().commitSceneFxClipTrimUndo(keys.sceneFxClips, keys.nextSceneFxClipId);
    EXPECT_EQ(undo->undoEntries().size(), entries);
}

TEST_F(FxCommands, LayerKeyDeleteAndClipTrimUndo) {
    setKeys(layer(), {0, 20});
    layer().fxKeys[0].stack = {figureFx(FigureFx::Glow)};
    layer().fxKeys[6].stack = {figureFx(FigureFx::Glow)};
    const auto keysBefore = layer().fxKeys;
    const auto clipsBefore = layer().fxClips;
    const int nextBefore = layer().nextFxClipId;

    const int id = fx().ensureLayerFxClipForTrim(0, FigureFx::Glow, 0);
    ASSERT_GE(id, 0);
    // The key at 6 must still exist with an empty stack; at() would throw if it had been erased.
    EXPECT_TRUE(layer().fxKeys.at(6).stack.empty());
    fx().setLayerFxClipTrim(0, id, 3, 9, true);
    fx().commitLayerFxClipTrimUndo(0, clipsBefore, nextBefore);
    undo->undoIt();
    EXPECT_EQ(layer().fxKeys, keysBefore);
    EXPECT_EQ(layer().fxClips, clipsBefore);

    TimelineRowSelection cell;
    // Selects the effect key itself, not a clip key, so the command removes the whole key at frame
    // 6.
    cell.kind = TimelineRowSelection::LayerFxKey;
    cell.row = 0;
    cell.frame = 6;
    hub->selection().timelineSelection = cell;
    fx().clearLayerFxFrame();
    EXPECT_FALSE(layer().fxKeys.contains(6));
    undo->undoIt();
    EXPECT_EQ(layer().fxKeys, keysBefore);
}

TEST_F(FxCommands, EmitterEditsLandInTheirOwnersOnceEach) {
    PropKeyframes& keys = hub->propKeyframes;
    SceneFx seven = sceneFx(SceneFx::Particles, 7);
    keys.sceneFxKeys[0] = {seven};
    keys.sceneFxKeys[10] = {sceneFx(SceneFx::Light, 3)};
    SceneFx edited = seven;
    edited.particlePosX = 0.25;

    // Frames 3 and 12 both lead to the key at 0: written and recorded once.
    hub->selection().selectedFrames = {3, 12};
    const std::size_t entries = undo->undoEntries().size();
    fx().applyParticleEmitterEdit(edited);
    EXPECT_EQ(undo->undoEntries().size(), entries + 1);
    EXPECT_EQ(undo->undoEntries().back().propKeys, std::vector<int>{0});
    EXPECT_DOUBLE_EQ(keys.sceneFxKeys.at(0)[0].particlePosX, 0.25);
    EXPECT_FALSE(keys.hasFxKey(3));
    EXPECT_FALSE(keys.hasFxKey(12));
    undo->undoIt();
    EXPECT_DOUBLE_EQ(keys.sceneFxKeys.at(0)[0].particlePosX, seven.particlePosX);

    // A new emitter written into a key that owns another keeps both.
    hub->selection().selectedFrames = {0};
    hub->setPlayheadFrame(10, true, false);
    SceneFx nine = sceneFx(SceneFx::Particles, 9);
    nine.particleStartFrame = 20; // owned by no key at or before 10
    keys.sceneFxKeys[20] = {nine};
    // Changed after the key at 20 got its copy, so the value passed in differs from the stored
    // one.
    nine.particlePosY = 0.5;
    fx().applyParticleEmitterEdit(nine);
    // No key up to the playhead at 10 owns emitter 9, so it joins emitter 3 in the key there, and
    // the later key at 20 keeps its own copy.
    EXPECT_EQ(hub->timelineCells().emittersOwnedByFxKeyframe(10), (std::vector<int>{3, 9}));
    EXPECT_TRUE(hub->timelineCells().emittersOwnedByFxKeyframe(11).empty());
    EXPECT_EQ(hub->timelineCells().emittersOwnedByFxKeyframe(20), std::vector<int>{9});
}

TEST_F(FxCommands, EmitterTrimsClampAndRecordOnlyChanges) {
    PropKeyframes& keys = hub->propKeyframes;
    keys.sceneFxKeys[2] = {sceneFx(SceneFx::Particles, 4)};
    const PropKeyframeFrameSnapshot atPress = keys.keysAt(2);
    struct Case {
        int in;
        int out;
        int start;
        int end;
    };
    // The limits match those of clip trims: -3 becomes 0, an end of 2 before a start of 8 becomes
    // 8, and -1 passes through. They are written into the key's emitter, not into a clip.
    for (const Case c : {Case{-3, 5, 0, 5}, Case{8, 2, 8, 8}, Case{8, -1, 8, -1}}) {
        fx().setSceneEmitterTrim(4, 2, c.in, c.out, true);
        EXPECT_EQ(keys.sceneFxKeys.at(2)[0].particleStartFrame, c.start);
        EXPECT_EQ(keys.sceneFxKeys.at(2)[0].particleEndFrame, c.end);
    }
    // Without an owner at or before the playhead or the in frame: nothing.
    fx().setSceneEmitterTrim(4, -1, 1, 9, false);
    EXPECT_EQ(keys.sceneFxKeys.at(2)[0].particleStartFrame, 8);
    const std::size_t entries = undo->undoEntries().size();
    fx().commitSceneEmitterTrimUndo(2, keys.keysAt(2));
    EXPECT_EQ(undo->undoEntries().size(), entries) << "released where it was";
    // The snapshot from before the trims differs from the key now, so one entry is added and its
    // undo restores the untrimmed emitter.
    fx().commitSceneEmitterTrimUndo(2, atPress);
    EXPECT_EQ(undo->undoEntries().size(), entries + 1);
    undo->undoIt();
    EXPECT_EQ(keys.keysAt(2), atPress);
}

TEST_F(FxCommands, SceneStackSetNeitherAddsNorDropsEmitters) {
    PropKeyframes& keys = hub->propKeyframes;
    keys.sceneFxKeys[0] = {sceneFx(SceneFx::Particles, 1), sceneFx(SceneFx::Light, 2)};
    keys.sceneFxKeys[5] = {sceneFx(SceneFx::Particles, 6)};
    // Emitter 2 left out, emitter 6 belongs to the key at 5.
    fx().sceneFxStackSet(
        {sceneFx(SceneFx::Grain), sceneFx(SceneFx::Particles, 1), sceneFx(SceneFx::Particles, 6)});
    // Leaving emitter 2 out does not delete it, and listing emitter 6 does not copy it into key 0.
    // Only Grain takes effect, as a clip.
    EXPECT_EQ(hub->timelineCells().emittersOwnedByFxKeyframe(0), (std::vector<int>{1, 2}));
    EXPECT_EQ(keys.sceneFxClips.size(), 1u);
    undo->undoIt();
    EXPECT_TRUE(keys.sceneFxClips.empty());
    EXPECT_EQ(hub->timelineCells().emittersOwnedByFxKeyframe(0), (std::vector<int>{1, 2}));

    // Removing an emitter owned only after the playhead removes nothing.
    hub->setPlayheadFrame(2, true, false);
    const auto before = keys.sceneFxKeys;
    // Index 2 is emitter 6, whose key at 5 lies after the playhead at 2, so the stored keys must
    // stay equal to the copy.
    fx().removeSceneFxEntry(2); // the resolved stack lists 1, 2 and 6
    EXPECT_EQ(keys.sceneFxKeys, before);
}

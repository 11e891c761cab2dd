/*
 * Walks the morph service through a clip edit: a channel is added, the live segment is reshaped,
 * the reshape is recorded as a stop, and sliders blend or restore the drawing. The fixture keeps
 * one segment of rest length 40, so most tests read the blend straight from that segment's length.
 * The service, the undo stack and the tests share the hub's layers, so a slider move or an undo
 * shows at once in the drawing. A slider off rest opens a session, and bringing the sliders back
 * to 0 closes it with the stops kept.
 */
#include "../clips/ClipTestSupport.h"

#include "core/SceneNotices.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "morphs/MorphFromFrames.h"
#include "morphs/MorphService.h"

namespace {

// A clip being edited: layer 0 holds key 0 with figure 1, whose segment 1
// is 40 long.
class MorphSessionTest : public HubTest {
protected:
    // The drawing must be complete before buildFigure runs, and the current layer and key must
    // point at it, because the tests call the service without naming a drawing.
    void SetUp() override {
        HubTest::SetUp();
        hub->layers.resize(1);
        setKeys(hub->layers.front(), {0});
        drawing().figures.push_back(makeFigure(1, {{1, -1}}));
        // Every expected length starts from this 40: with a stop recorded at 60, slider value 0.5
        // gives 40 + 0.5 * 20 = 50.
        segment().length = 40;
        segment().angle = 0;
        segment().updateVector();
        hub->buildFigure(drawing(), 0, 1);
        hub->currentLayer = 0;
        hub->playback().currentKey = 0;
        hub->clips().clipEditActive = true;
    }
    // The session is ended while the hub's layers still exist, so the base TearDown has to come
    // last.
    void TearDown() override {
        hub->morphs().cancelMorphSession();
        hub->morphs().morphSliderValues.clear();
        hub->clips().clipEditActive = false;
        HubTest::TearDown();
    }
    // This and segment() look their object up on each call, so a test reads the current figure
    // even after a session or an undo has replaced the drawing's contents.
    Frame& drawing() { return hub->layers.front().frames.at(0); }
    Segment& segment() { return drawing().figures.front().segments.front(); }
    MorphService& morphs() { return hub->morphs(); }
    // What the user does on the canvas: reshape, then the release records.
    void reshape(double length) {
        // The live segment has to hold the new shape before recordMorphEdit is called, since the
        // stop is made from what the drawing shows at that moment.
        segment().length = length;
        segment().updateVector();
        hub->markModified(sceneFramesChange());
        morphs().recordMorphEdit();
    }
};

} // namespace

TEST_F(MorphSessionTest, AReshapeBecomesAStopAndTheRestShapeComesBack) {
    // The spaces around the name are trimmed. The range is 0 to 1, and arming at the maximum is
    // why the reshape below lands in a stop at 1.0.
    ASSERT_TRUE(morphs().addMorphChannel(QStringLiteral(" Smile "), 0, 1));
    EXPECT_TRUE(morphs().morphSessionOpen) << "a new channel is armed at its maximum";
    EXPECT_EQ(morphs().armedMorphChannel, QStringLiteral("Smile"));
    reshape(60);
    const MorphChannel* smile = drawing().findMorph(QStringLiteral("Smile"));
    ASSERT_TRUE(smile);
    ASSERT_EQ(smile->stops.size(), 1u);
    EXPECT_DOUBLE_EQ(smile->stops[0].pos, 1.0);
    EXPECT_NEAR(segment().length, 60.0, 1e-9) << "the drawing shows the blend";

    morphs().setMorphSliderValue(QStringLiteral("Smile"), 0.5);
    EXPECT_NEAR(segment().length, 50.0, 1e-9);
    // The live segment shows 50 here while layersAtRest still gives 40. The comparison is exact
    // because the rest value is kept, not worked back from the blend.
    EXPECT_TRUE(morphs().layersAtRest()[0].frames.at(0).figures[0].segments[0].length == 40.0)
        << "a save mid-session writes the rest shape";

    morphs().setMorphSliderValue(QStringLiteral("Smile"), 0.0);
    EXPECT_FALSE(morphs().morphSessionOpen);
    EXPECT_DOUBLE_EQ(segment().length, 40.0);
    EXPECT_EQ(drawing().findMorph(QStringLiteral("Smile"))->stops.size(), 1u);
}

// The session keeps the rest figures aside, not the whole key: easing set
// while the blend shows is what a save writes and what the key keeps.
TEST_F(MorphSessionTest, EasingSetDuringASessionIsKept) {
    ASSERT_TRUE(morphs().addMorphChannel(QStringLiteral("Smile"), 0, 1));
    reshape(60);
    drawing().tweenType = 2;
    drawing().tweenStepAmount = 3;
    hub->markModified(sceneFramesChange());
    // The slider moves after the easing was set, so the figures are blended again with the new
    // easing in place. Putting back a whole saved key, here or when the session closes, would lose
    // the 2 and the 3.
    morphs().setMorphSliderValue(QStringLiteral("Smile"), 0.5);
    const Frame saved = morphs().layersAtRest()[0].frames.at(0);
    EXPECT_EQ(saved.tweenType, 2);
    EXPECT_EQ(saved.tweenStepAmount, 3);
    morphs().setMorphSliderValue(QStringLiteral("Smile"), 0.0);
    ASSERT_FALSE(morphs().morphSessionOpen);
    EXPECT_EQ(drawing().tweenType, 2);
    EXPECT_EQ(drawing().tweenStepAmount, 3);
    EXPECT_DOUBLE_EQ(segment().length, 40.0);
}

TEST_F(MorphSessionTest, UndoingTheRecordedStopLeavesTheRestShape) {
    morphs().addMorphChannel(QStringLiteral("Smile"), 0, 1);
    reshape(70);
    ASSERT_EQ(drawing().findMorph(QStringLiteral("Smile"))->stops.size(), 1u);
    // The newest undo step is the recorded stop. The channel stays but has nothing left to blend,
    // so the length falls from 70 to 40.
    undo->undoIt();
    EXPECT_TRUE(drawing().findMorph(QStringLiteral("Smile"))->stops.empty());
    EXPECT_NEAR(segment().length, 40.0, 1e-9) << "the rest shape, not a frozen blend";
    // Further back than the session's start commits it first.
    undo->undoIt();
    EXPECT_FALSE(morphs().morphSessionOpen);
    // The second undo takes back the adding of the channel itself, so the lookup gives null.
    EXPECT_EQ(drawing().findMorph(QStringLiteral("Smile")), nullptr);
    EXPECT_DOUBLE_EQ(segment().length, 40.0);
}

TEST_F(MorphSessionTest, TwoSlidersRecordOnlyWhatTheArmedOneAdds) {
    morphs().addMorphChannel(QStringLiteral("Wide"), 0, 1);
    reshape(50);
    morphs().addMorphChannel(QStringLiteral("Tall"), 0, 1);
    EXPECT_EQ(morphs().armedMorphChannel, QStringLiteral("Wide"))
        << "a slider off rest keeps its channel armed";
    // Moving a slider off rest arms its channel. Tall has no stops yet, so the length stays at the
    // 50 that Wide gives.
    morphs().setMorphSliderValue(QStringLiteral("Tall"), 1.0);
    EXPECT_NEAR(segment().length, 50.0, 1e-9);
    reshape(65);
    const MorphChannel* tall = drawing().findMorph(QStringLiteral("Tall"));
    ASSERT_EQ(tall->stops.size(), 1u);
    // Only the part beyond the blend already showing goes to the armed channel: 65 - 50 = 15, not
    // 65 - 40 = 25.
    EXPECT_NEAR(tall->stops[0].changes.figures[0].segments[0].len, 15.0, 1e-9);
    EXPECT_EQ(morphs().countMorphSlidersOffRest(), 2);

    morphs().setMorphSliderValue(QStringLiteral("Tall"), 0.0);
    EXPECT_EQ(morphs().armedMorphChannel, QStringLiteral("Wide")) << "the next off rest is armed";
    morphs().soloMorphChannel(QStringLiteral("Wide"));
    EXPECT_EQ(morphs().morphSliderValues.size(), 1);
    morphs().resetMorphSliders();
    EXPECT_FALSE(morphs().morphSessionOpen);
    EXPECT_DOUBLE_EQ(segment().length, 40.0);
}

TEST_F(MorphSessionTest, ARenameReachesInstancesLinksAndUndoes) {
    // Clip 5 is the one being edited. Clip 6 nests it through figure 2, and the scene shows it
    // through figure 3, so the old name is stored in weights, in a link and in a later key's clip
    // change.
    Group clip = makeClip(5, 1);
    clip.name = QStringLiteral("Face");
    hub->groups.push_back(clip);
    Group outer = makeClip(6, 1);
    outer.clipLayers[0].frames[0].figures.push_back(makeHost(2, 5));
    outer.clipLayers[0].frames[0].figures.back().segments[0].morphWeights = {
        {QStringLiteral("Smile"), 0.25}};
    outer.morphLinks.push_back({QStringLiteral("Mood"), 2, 1, QStringLiteral("Smile")});
    hub->groups.push_back(outer);
    hub->clips().editedClipId = 5;
    Layer scene;
    scene.frames[0].figures.push_back(makeHost(3, 5));
    // The instance already has a leftover Grin weight of 0.1. After the rename Smile's 0.5 must
    // replace it, leaving one entry.
    scene.frames[0].figures.back().segments[0].morphWeights = {{QStringLiteral("Smile"), 0.5},
                                                               {QStringLiteral("Grin"), 0.1}};
    scene.frames[4].clipOnlyChange = true;
    scene.frames[4].setClipMorphWeight(3, 1, QStringLiteral("Smile"), 0.75);
    hub->clips().clipEditSceneLayers = {scene};
    morphs().addMorphChannel(QStringLiteral("Smile"), 0, 1);
    morphs().resetMorphSliders();

    ASSERT_TRUE(morphs().renameMorphChannel(QStringLiteral("Smile"), QStringLiteral("Grin")));
    EXPECT_TRUE(drawing().findMorph(QStringLiteral("Grin")));
    // The edited drawing has its new name before this call. The scene and the nesting clip are
    // checked after the pending renames have been applied to them.
    morphs().applyPendingMorphRenames();
    const Layer& after = hub->clips().clipEditSceneLayers[0];
    EXPECT_EQ(after.frames.at(0).figures[0].segments[0].morphWeights,
              (MorphWeights{{QStringLiteral("Grin"), 0.5}}))
        << "an old value is overwritten";
    EXPECT_EQ(after.frames.at(4).clipChanges[0].morphWeights,
              (MorphWeights{{QStringLiteral("Grin"), 0.75}}));
    // Index 1 is clip 6 because it was pushed after clip 5.
    const Group& nested = hub->groups[1];
    EXPECT_EQ(nested.clipLayers[0].frames.at(0).figures.back().segments[0].morphWeights,
              (MorphWeights{{QStringLiteral("Grin"), 0.25}}));
    EXPECT_EQ(nested.morphLinks[0].child, QStringLiteral("Grin"));

    undo->undoIt();
    EXPECT_TRUE(drawing().findMorph(QStringLiteral("Smile")));
    EXPECT_TRUE(morphs().pendingMorphRenames.empty());
    // A name of spaces alone counts as empty and is refused.
    EXPECT_FALSE(morphs().renameMorphChannel(QStringLiteral("Smile"), QStringLiteral("  ")));
}

// A rename onto a name another drawing of the clip has is refused: the two
// channels would become one, and undoing the rename would rename both.
TEST_F(MorphSessionTest, ARenameOntoAnotherDrawingsMorphIsRefused) {
    const QString smile = QStringLiteral("Smile"), grin = QStringLiteral("Grin");
    MorphChannel grinChannel;
    grinChannel.name = grin;
    // The copied layer gives the clip a second drawing at key 0. Adding a layer can move the
    // others in memory, so drawing() is called afresh afterwards.
    hub->layers.push_back(hub->layers.front());
    hub->layers.back().frames.at(0).morphChannels = {grinChannel};
    ASSERT_TRUE(morphs().addMorphChannel(smile, 0, 1));
    // The edited drawing itself has no Grin, so the refusal below has to come from looking at the
    // other layer.
    ASSERT_FALSE(drawing().findMorph(grin));

    EXPECT_FALSE(morphs().renameMorphChannel(smile, grin));
    EXPECT_TRUE(drawing().findMorph(smile));
    EXPECT_TRUE(hub->layers.back().frames.at(0).findMorph(grin));
    EXPECT_TRUE(morphs().pendingMorphRenames.empty());
    // A refused rename must leave no undo step, or the next undo would appear to do nothing.
    EXPECT_NE(undo->undoEntries().back().kind, MorphRenameUndo);
}

TEST_F(MorphSessionTest, MorphFromFramesStepsThroughANestedClip) {
    Group clip = makeClip(7, 3);
    clip.name = QStringLiteral("Mouth");
    hub->groups.push_back(clip);
    drawing().figures.push_back(makeHost(2, 7, 2));
    // Key 5 gets a copy with the same instance, and one call must give both keys the channel.
    hub->layers.front().frames[5] = drawing();
    hub->selection().selectedFigureIds = {2};
    hub->selection().selectedSegment = 1;

    morphFromFrames(*hub);
    for (const int key : {0, 5}) {
        const Frame& frame = hub->layers.front().frames.at(key);
        const MorphChannel* mouth = frame.findMorph(QStringLiteral("Mouth"));
        ASSERT_TRUE(mouth) << key;
        // Three clip frames give three stops and a maximum of 2, the last frame's index, so a
        // slider value is a frame number.
        EXPECT_EQ(mouth->max, 2.0);
        ASSERT_EQ(mouth->stops.size(), 3u);
        EXPECT_EQ(mouth->stops[2].changes.figures[0].segments[0].gf.value, 2);
        EXPECT_EQ(frame.findFigure(2)->segments[0].segGroupFrame, 0);
    }
    // The clip's name is taken by the first run, so a second run adds a numbered channel and
    // leaves the first one alone.
    morphFromFrames(*hub);
    EXPECT_TRUE(drawing().findMorph(QStringLiteral("Mouth 2")));

    // The blend is applied to a copy, so the drawing itself stays at rest.
    Frame blended = drawing();
    blended.applyMorphBlend({{QStringLiteral("Mouth"), 1.0}});
    EXPECT_EQ(blended.findFigure(2)->segments[0].segGroupFrame, 1);

    // Only frame 0 is left in the clip, so there is nothing to step through.
    hub->groups.front().clipLayers[0].frames.erase(1);
    hub->groups.front().clipLayers[0].frames.erase(2);
    const std::size_t channels = drawing().morphChannels.size();
    morphFromFrames(*hub);
    EXPECT_EQ(drawing().morphChannels.size(), channels) << "a one-frame clip gives nothing";
}

TEST_F(MorphSessionTest, StopsMoveWithinTheirRangeAndCarryTheSlider) {
    morphs().addMorphChannel(QStringLiteral("Smile"), -1, 1);
    reshape(60);
    // The slider stands at 1.0 on the stop and must travel with it to 0.5. The length then stays
    // 60.
    ASSERT_TRUE(morphs().moveMorphStop(QStringLiteral("Smile"), 0, 0.5, false));
    EXPECT_DOUBLE_EQ(morphs().armedMorphValue, 0.5);
    EXPECT_NEAR(segment().length, 60.0, 1e-9) << "the moved stop stays in view";
    EXPECT_FALSE(morphs().moveMorphStop(QStringLiteral("Smile"), 0, 0.00005, false))
        << "not onto the rest value";
    // There is one stop, so index 3 is out of range and the call returns false.
    EXPECT_FALSE(morphs().moveMorphStop(QStringLiteral("Smile"), 3, 0.7, false));
    // Removing the last stop does not end the session, because the slider is still off rest.
    // Deleting the channel does, and a second delete finds nothing and returns false.
    ASSERT_TRUE(morphs().removeMorphStop(QStringLiteral("Smile"), 0));
    EXPECT_TRUE(drawing().findMorph(QStringLiteral("Smile"))->stops.empty());
    EXPECT_TRUE(morphs().morphSessionOpen) << "the sliders come back";
    EXPECT_TRUE(morphs().deleteMorphChannel(QStringLiteral("Smile")));
    EXPECT_FALSE(morphs().morphSessionOpen);
    EXPECT_FALSE(morphs().deleteMorphChannel(QStringLiteral("Smile")));
}

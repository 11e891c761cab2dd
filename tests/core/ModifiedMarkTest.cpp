/*
 * Checks what an edit does to the in-between frames already built from a layer's keys: an edit
 * that touches no frame leaves them, while an edit of a key drops those beside it. The fixture
 * fills two layers alike, builds the in-betweens and clears the modified flag, so a test begins
 * with a full cache and an unmarked scene. One helper looks into the cache and the other reads a
 * figure's place through the frame service. Since such a read may build the frame again, tests ask
 * the cache before they read a place after an edit.
 */
#include "HubTestSupport.h"

#include "core/ProjectPaletteService.h"
#include "core/SceneNotices.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/Interpolation.h"
#include "core/frames/MarkerService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/SceneKeyService.h"
#include "morphs/MorphService.h"
#include "physics/PhysicsService.h"
#include "sound/SoundService.h"

#include <functional>

namespace {

// Two layers whose figure 1 goes from x = 0 on key 0 to x = 100 on key 10
// and x = 200 on key 20, with every in-between of both built and kept;
// figure 1 of layer 0's first key is selected.
class ModifiedMarkTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        hub->layers.resize(2);
        for (Layer& layer : hub->layers) {
            layer.frames.clear();
            for (const int key : {0, 10, 20}) {
                Figure figure = makeFigure(1, {{1, -1}});
                // Ten units a frame, so a linear in-between can be read off: frame 5 lies at x =
                // 50 and frame 15 at x = 150.
                figure.location = QPointF(key * 10.0, 0.0);
                layer.frames[key] = makeFrame({figure}, Linear);
            }
        }
        hub->currentLayer = 0;
        hub->playback().currentKey = 0;
        hub->selection().selectedFrames = {0};
        hub->selection().selectedFigureIds = {1};
        // The keys were written straight into the layers, so the change is announced before
        // anything is built from them.
        tellSceneFramesChanged();
        hub->frames().prebuildInbetweens(0, 20);
        // Cleared last, so that nothing the setup marked can make a later check of the flag pass.
        hub->modified = false;
    }

    // Looks up the pair, frame first and layer second, in the cache itself, so that asking cannot
    // cause the build a test wants to rule out.
    bool cached(int frame, int layer) const {
        return hub->frames().inBetweenCache.contains({frame, layer});
    }
    double xAt(int frame, int layer) const {
        return hub->frames().getFrameAt(frame, layer, false).figures.front().location.x();
    }
};

// One row of the edit table below; the name is traced when a check in its row fails.
struct MarkOnlyEdit {
    const char* name;
    std::function<void(Director&)> edit;
};

} // namespace

TEST_F(ModifiedMarkTest, AnEditOfNoFrameMarksTheSceneAndKeepsEveryInBetween) {
    const MarkOnlyEdit edits[] = {
        {"a marker", [](Director& hub) { hub.markerCommands().toggleMarker(false); }},
        {"a clip's name",
         [](Director& hub) {
             // The clip is put in directly, so the rename is the one edit that counts.
             Group clip;
             clip.id = 7;
             clip.name = QStringLiteral("Arm");
             hub.groups.push_back(clip);
             hub.characterCommands().renameClip(7, QStringLiteral("Leg"));
         }},
        {"a sound clip's volume",
         [](Director& hub) {
             SoundKey sound;
             sound.soundFile = QStringLiteral("voice.wav");
             const int id = hub.soundClips.addClip(0, sound);
             hub.sound().setSoundClipVolume(id, 40, false);
         }},
        {"a project swatch",
         [](Director& hub) {
             hub.palette().addProjectSwatch(GradientData::fromColor(Qt::red),
                                            QStringLiteral("Red"));
         }},
    };
    for (const MarkOnlyEdit& edit : edits) {
        SCOPED_TRACE(edit.name);
        const std::size_t kept = hub->frames().inBetweenCache.size();
        // An empty cache would keep its size whatever the edit did.
        ASSERT_GT(kept, 0u);
        const int editsBefore = hub->editCount;
        edit.edit(*hub);
        EXPECT_TRUE(hub->modified);
        EXPECT_EQ(hub->editCount, editsBefore + 1);
        EXPECT_EQ(hub->frames().inBetweenCache.size(), kept);
        EXPECT_TRUE(cached(5, 0) && cached(5, 1));
        // A fresh scene for the next row. The last pass ends with SetUp as well, which leaves the
        // framework's own TearDown a scene to take down.
        TearDown();
        SetUp();
    }
}

TEST_F(ModifiedMarkTest, AFigureEditDropsTheInBetweensOfItsKeyAndUndoBuildsThemAgain) {
    ASSERT_DOUBLE_EQ(xAt(5, 0), 50.0);
    hub->figures().nudge(20.0, 0.0, false);
    EXPECT_TRUE(hub->modified);
    EXPECT_FALSE(cached(5, 0));
    EXPECT_TRUE(cached(15, 0)) << "the tween after the next key never showed the nudged one";
    // Key 0 now lies at 20 and key 10 still at 100, so halfway between them is 60.
    EXPECT_DOUBLE_EQ(xAt(5, 0), 60.0);

    undo->undoIt();
    EXPECT_DOUBLE_EQ(xAt(5, 0), 50.0) << "undo drops the frames built from the nudged key";
    EXPECT_DOUBLE_EQ(xAt(5, 1), 50.0);
}

// A key edit names its layer: only that layer's frames are built again, and
// undo, which restores that layer's key, does the same.
TEST_F(ModifiedMarkTest, AKeyEditOnOneLayerKeepsTheOtherLayersInBetweens) {
    // The selection stays on figure 1 of key 0, which both layers have, so this switch alone sends
    // the nudge to layer 1.
    hub->currentLayer = 1;
    ASSERT_DOUBLE_EQ(xAt(5, 1), 50.0);
    hub->figures().nudge(20.0, 0.0, false);
    EXPECT_FALSE(cached(5, 1));
    EXPECT_DOUBLE_EQ(xAt(5, 1), 60.0);
    // Frame 10 is a key and not an in-between, so the loop excuses it.
    for (int frame = 1; frame < 20; ++frame)
        EXPECT_TRUE(frame == 10 || cached(frame, 0)) << "layer 0, frame " << frame;

    undo->undoIt();
    EXPECT_FALSE(cached(5, 1));
    EXPECT_DOUBLE_EQ(xAt(5, 1), 50.0) << "undo drops the frames built from the nudged key";
    EXPECT_TRUE(cached(5, 0)) << "undo of layer 1's key keeps layer 0's frames";
    EXPECT_DOUBLE_EQ(xAt(5, 0), 50.0);
}

// A camera key changes what every layer shows around it.
TEST_F(ModifiedMarkTest, ASceneKeyEditDropsTheInBetweensOfEveryLayer) {
    // The camera key lands on the playhead's frame, as the check of key 0 confirms.
    hub->playback().playhead = 0;
    hub->sceneKeys().setCameraOffset(QPointF(30.0, 0.0));
    ASSERT_TRUE(hub->propKeyframes.hasCameraKey(0));
    for (const int layer : {0, 1}) {
        EXPECT_FALSE(cached(5, layer)) << "layer " << layer;
        EXPECT_TRUE(cached(15, layer)) << "layer " << layer << ": past the next key";
    }
}

TEST_F(ModifiedMarkTest, DeletingTheLastSelectedSegmentsMarksTheScene) {
    // Segment 1 is the figure's one segment, so deleting it takes the figure away too.
    hub->selection().selectedSegmentPairs = {{1, 1}};
    hub->selection().selectionFocus = 2;
    hub->figures().deleteSelection(false);
    ASSERT_TRUE(hub->layers.front().frames.at(0).figures.empty());
    EXPECT_TRUE(hub->modified);
    EXPECT_TRUE(hub->frames().getFrameAt(5, 0, false).figures.empty())
        << "no in-between still shows the deleted figure";
}

TEST_F(ModifiedMarkTest, LivePhysicsAndAMorphSessionHearOnlyEditsOfFrames) {
    PhysicsService& physics = hub->physics();
    MorphService& morphs = hub->morphs();
    physics.livePhysicsOn = true;
    physics.livePhysicsPreview.valid = true;
    morphs.morphSessionOpen = true;
    morphs.morphSessionEdited = false;

    hub->markerCommands().toggleMarker(false);
    EXPECT_TRUE(physics.livePhysicsPreview.valid);
    EXPECT_FALSE(morphs.morphSessionEdited);

    hub->figures().nudge(20.0, 0.0, false);
    EXPECT_FALSE(physics.livePhysicsPreview.valid);
    EXPECT_TRUE(physics.livePhysicsSession.dirty());
    EXPECT_TRUE(morphs.morphSessionEdited);

    // The test raised these flags without starting anything, so it lowers them itself before the
    // teardown runs.
    physics.livePhysicsOn = false;
    morphs.morphSessionOpen = false;
    morphs.morphSessionEdited = false;
}

// The Delete command on the scene: each selection it acts on really goes,
// and nothing else does.
#include "FrameEditSupport.h"

#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/TimelineCellService.h"
#include "strokes/EditTestUtil.h"
#include "strokes/StrokeEditTarget.h"

#include <functional>
#include <string>

namespace {

// Each test starts from a scene with drawn keys at frames 0 and 20, one figure in each. With a
// second key, a test can tell a deletion at one frame from damage to the rest of the layer.
class DeleteCommand : public FrameEditTest {
protected:
    void SetUp() override {
        FrameEditTest::SetUp();
        setPoses({{0, 0.0}, {20, 0.0}});
    }

    // Reads with at(), so a key that was deleted by mistake throws and fails the test. Indexing
    // with [] would quietly insert an empty frame instead.
    int figureCount(int key) { return int(layer().frames.at(key).figures.size()); }
};

// Builds a clip with a single animated track whose keys stand in the order given. The keys carry
// default values, since the tests compare only their frames.
FxClip clipWithKeys(int id, std::initializer_list<int> frames) {
    FxClip clip;
    clip.id = id;
    FxProperty prop;
    prop.id = QStringLiteral("blurRadius");
    prop.animated = true;
    for (const int frame : frames)
        prop.keys.push_back({frame, {}, 0});
    clip.props.push_back(prop);
    return clip;
}

// Looks at the first property alone, so the clip must have at least one. That fits clipWithKeys,
// which adds exactly one.
std::vector<int> keyFrames(const FxClip& clip) {
    std::vector<int> frames;
    for (const FxPropertyKey& key : clip.props.front().keys)
        frames.push_back(key.frame);
    return frames;
}

// Every case selects a timeline cell while figure 1 is selected too. Delete therefore has to
// choose, and the cell must win: the cell's content goes, both figures stay, and one undo step is
// added.
TEST_F(DeleteCommand, RemovesTheSelectedTimelineCellAndKeepsTheFigures) {
    struct Case {
        std::string name;
        std::function<void(Director&)> select;
        std::function<void(Director&)> expect; // the scene after Delete
    };
    const std::vector<Case> cases = {
        {"camera key, the playhead goes there first",
         [](Director& d) {
             d.propKeyframes.cameraKeys[12].scale = 2.0;
             d.propKeyframes.cameraKeys[3].scale = 1.5;
             d.timelineCells().selectPropKeyCell(TimelineRowSelection::CameraRow, 12);
             // Writing the field directly leaves the cell at 12 selected while the playhead stands
             // at 0. The 12 expected below can then only come from Delete itself.
             d.playback().playhead = 0; // moving it properly would drop the cell
         },
         [](Director& d) {
             EXPECT_EQ(d.playback().playhead, 12);
             EXPECT_FALSE(d.propKeyframes.hasCameraKey(12));
             EXPECT_TRUE(d.propKeyframes.hasCameraKey(3));
         }},
        {"background cell loses its image",
         [](Director& d) {
             // The key survives this Delete: at(5) below would throw if it were gone. Only its
             // image is taken away, with -1 standing for none.
             d.propKeyframes.backgroundKeys[5].backgroundId = 2;
             d.timelineCells().selectPropKeyCell(TimelineRowSelection::BackgroundRow, 5);
         },
         [](Director& d) { EXPECT_EQ(d.propKeyframes.backgroundKeys.at(5).backgroundId, -1); }},
        {"scene effect key",
         [](Director& d) {
             // Frame 8 holds an effect key and a wind key, and both belong to the effects row. One
             // Delete takes the effect key and leaves the wind key for another press.
             d.propKeyframes.sceneFxKeys[8].push_back(SceneFx());
             d.propKeyframes.windKeys[8] = WindKeyframe();
             d.timelineCells().selectPropKeyCell(TimelineRowSelection::FxRow, 8);
         },
         [](Director& d) {
             EXPECT_FALSE(d.propKeyframes.hasFxKey(8));
             EXPECT_TRUE(d.propKeyframes.hasWindKey(8)) << "the effect key goes first";
         }},
        {"wind key in the effects row",
         [](Director& d) {
             // With no effect key at frame 9, the same kind of row selection falls through to the
             // wind key.
             d.propKeyframes.windKeys[9] = WindKeyframe();
             d.timelineCells().selectPropKeyCell(TimelineRowSelection::FxRow, 9);
         },
         [](Director& d) { EXPECT_FALSE(d.propKeyframes.hasWindKey(9)); }},
        {"wind key cell",
         [](Director& d) {
             d.propKeyframes.windKeys[4] = WindKeyframe();
             d.propKeyframes.windKeys[14] = WindKeyframe();
             d.timelineCells().selectWindKey(14);
             d.playback().playhead = 4; // moving it properly would drop the cell
         },
         [](Director& d) {
             EXPECT_FALSE(d.propKeyframes.hasWindKey(14));
             EXPECT_TRUE(d.propKeyframes.hasWindKey(4)) << "the cell's frame, not the playhead";
         }},
        {"layer effect key",
         [](Director& d) {
             d.layers.front().fxKeys[6] = LayerFxKey();
             // The second key shows that the deletion is limited to frame 6 and does not clear the
             // layer's whole effect track.
             d.layers.front().fxKeys[16] = LayerFxKey();
             d.timelineCells().selectLayerFxKey(0, 6);
         },
         [](Director& d) {
             EXPECT_FALSE(d.layers.front().fxKeys.count(6));
             EXPECT_TRUE(d.layers.front().fxKeys.count(16));
             EXPECT_EQ(d.playback().playhead, 6);
         }},
        {"clip-change key",
         [](Director& d) {
             // This frame has no figures of its own and just records a clip change for segment 1
             // of figure 1. Deleting it must remove the whole entry at 7 but leave the drawn key
             // at 20.
             Frame clipOnly;
             clipOnly.clipOnlyChange = true;
             ClipChange change;
             change.figureId = 1;
             change.segmentId = 1;
             change.groupFrame = 3;
             clipOnly.clipChanges.push_back(change);
             d.layers.front().frames[7] = clipOnly;
             // ASSERT_TRUE needs a function returning void, which this lambda is. On failure it
             // leaves the lambda, not the surrounding test.
             ASSERT_TRUE(d.timelineCells().selectClipChangeKey(0, 7));
         },
         [](Director& d) {
             EXPECT_FALSE(d.layers.front().frames.count(7));
             EXPECT_TRUE(d.layers.front().frames.count(20));
         }},
        {"effect timeline key of a layer clip",
         [](Director& d) {
             // The track has keys at 2 and 10 and the cell names 10, so {2} must remain. The clip
             // is found by its id, 3, on layer 0.
             d.layers.front().fxClips = {clipWithKeys(3, {2, 10})};
             d.timelineCells().selectFxClipCell(3, 0, -1, QStringLiteral("blurRadius"), 10, 0, 0);
         },
         [](Director& d) {
             EXPECT_EQ(keyFrames(d.layers.front().fxClips.front()), std::vector<int>{2});
         }},
        {"effect timeline key of a scene clip, every track",
         [](Director& d) {
             // A scene clip belongs to no layer, hence -1 where the layer clip passes 0. Its one
             // key is the track's last, so deleting it must also switch the animated flag off; the
             // clip and its property remain.
             d.propKeyframes.sceneFxClips = {clipWithKeys(5, {10})};
             d.timelineCells().selectFxClipCell(5, -1, -1, QString(), 10, 0, 0);
         },
         [](Director& d) {
             const FxProperty& prop = d.propKeyframes.sceneFxClips.front().props.front();
             EXPECT_TRUE(prop.keys.empty());
             EXPECT_FALSE(prop.animated) << "a track without keys holds its static value";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases add keys and change the playhead, so each gets a fresh scene. The reset also drops
        // the poses, which have to be set again before the case selects anything.
        hub->resetScene(1920, 1080);
        setPoses({{0, 0.0}, {20, 0.0}});
        c.select(*hub);
        hub->selection().selectedFigureIds = {1};
        // Measured after the selection is made, so that any entry made during setup is not counted
        // as Delete's own step.
        const std::size_t undoDepth = undo->undoEntries().size();
        hub->figures().deletePressed();
        c.expect(*hub);
        EXPECT_EQ(figureCount(0), 1);
        EXPECT_EQ(figureCount(20), 1);
        EXPECT_EQ(undo->undoEntries().size(), undoDepth + 1) << "one undo step";
    }
}

// One deletion changes scene properties and the other a layer, and undo has to bring back both
// kinds. The steps unwind in reverse: the layer effect key returns first, then the wind key.
TEST_F(DeleteCommand, ScenePropertyDeletesUndo) {
    hub->propKeyframes.windKeys[9].strength = 4.0;
    hub->layers.front().fxKeys[6] = LayerFxKey();
    hub->timelineCells().selectWindKey(9);
    hub->figures().deletePressed();
    hub->timelineCells().selectLayerFxKey(0, 6);
    hub->figures().deletePressed();
    ASSERT_FALSE(hub->propKeyframes.hasWindKey(9));
    undo->undoIt();
    undo->undoIt();
    EXPECT_TRUE(hub->layers.front().fxKeys.count(6));
    ASSERT_TRUE(hub->propKeyframes.hasWindKey(9));
    // The strength is compared as well, because a key recreated with default values would pass the
    // check for its presence.
    EXPECT_EQ(hub->propKeyframes.windKeys.at(9).strength, 4.0);
}

TEST_F(DeleteCommand, ASelectedKeyThatIsGoneDeletesNothingElse) {
    hub->propKeyframes.cameraKeys[12] = CameraKey();
    hub->timelineCells().selectPropKeyCell(TimelineRowSelection::CameraRow, 12);
    // Gone; the scene's start key stays, as in every scene.
    hub->propKeyframes.removeCameraKey(12);
    // The timeline selection now names a missing key while a figure is selected. Delete must not
    // fall back to the figure, nor leave an empty undo step behind.
    hub->selection().selectedFigureIds = {1};
    const std::size_t undoDepth = undo->undoEntries().size();
    hub->figures().deletePressed();
    EXPECT_EQ(figureCount(0), 1);
    EXPECT_EQ(undo->undoEntries().size(), undoDepth);
}

// ---- The edit tool -------------------------------------------------------------------------

class DeleteWithEditTool : public DeleteCommand {
protected:
    // The base setup has to run first: prepare() replaces the figures of key 0, which the base
    // creates.
    void SetUp() override {
        DeleteCommand::SetUp();
        prepare();
    }

    // Figure 1 of key 0 holds two strokes, of three pieces and of one.
    void prepare() {
        // Four points in a row give three pieces and two points give one. The differing counts let
        // a test tell which stroke was removed.
        Figure figure =
            figureWithStrokes({strokeOf(straightChain({{0, 0}, {30, 0}, {60, 0}, {90, 0}})),
                               strokeOf(straightChain({{0, 40}, {30, 40}}))});
        figure.id = 1;
        for (DrawingStroke& stroke : figure.segments.front().drawingStrokes)
            stroke.ensureStrokeId();
        layer().frames[0].figures = {figure};
        hub->setPlayheadFrame(0, true, false);
        hub->tools().activeTool = ToolId::Edit;
        hub->selection().selectedFigureIds = {1};
        // The active stroke is the three-piece one. When no target is set and it is deleted, a
        // single stroke of one piece is left.
        hub->canvasInput().activeDrawingStrokeSegment = 1;
        hub->canvasInput().activeDrawingStrokeIndex = 0;
    }

    // The reference points into the layer's live data. Call this again after a deletion, an undo
    // or prepare(), since each of them may replace the vector behind it.
    const std::vector<DrawingStroke>& strokes() {
        return layer().frames.at(0).figures.front().segments.front().drawingStrokes;
    }
};

TEST_F(DeleteWithEditTool, RemovesTheAnchorOrTheStrokeNeverTheFigure) {
    struct Case {
        const char* name;
        DrawingStrokeEditTarget target;
        std::size_t strokes;
        std::size_t firstStrokePieces;
    };
    // The last two columns are the strokes left and the pieces in the first of them. Three pieces
    // have four anchors, so losing one leaves two pieces in an otherwise complete pair of strokes:
    // 2, 2. Losing the whole first stroke moves the one-piece stroke to the front: 1, 1.
    const Case cases[] = {
        {"an anchor joins its neighbours", {1, 0, -1, 1, Anchor}, 2, 2},
        {"a handle stands for its anchor", {1, 0, -1, 1, InHandle}, 2, 2},
        {"a piece takes its whole stroke", {1, 0, -1, 1, Piece}, 1, 1},
        {"no target takes the active stroke", {}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        hub->canvasInput().drawingStrokeEditTarget = c.target;
        hub->figures().deletePressed();
        // Must hold before strokes() is called, because that helper takes the front figure without
        // checking that there is one.
        ASSERT_EQ(layer().frames.at(0).figures.size(), 1u);
        ASSERT_EQ(strokes().size(), c.strokes);
        EXPECT_EQ(strokes().front().cubics.size(), c.firstStrokePieces);
        // A single undo has to restore the full drawing, whether an anchor or a stroke was
        // removed.
        undo->undoIt();
        EXPECT_EQ(strokes().size(), 2u);
        EXPECT_EQ(strokes().front().cubics.size(), 3u);
    }
}

TEST_F(DeleteWithEditTool, OnAnInBetweenFrameItOnlyWarns) {
    hub->canvasInput().drawingStrokeEditTarget = {1, 0, -1, 1, Anchor};
    // The flag is set by hand while the playhead is on key 0, so the target would otherwise be a
    // valid one to delete. It is put back before the checks.
    hub->playback().onTweenFrame = true;
    hub->figures().deletePressed();
    hub->playback().onTweenFrame = false;
    EXPECT_EQ(strokes().size(), 2u);
    EXPECT_EQ(strokes().front().cubics.size(), 3u);
    EXPECT_EQ(layer().frames.at(0).figures.size(), 1u);
}

} // namespace

/*
 * Tests the undo history by recording edits to a scene and comparing the scene's text form, or
 * single fields, after stepping back and forth. The recording calls only store what they are
 * given, so most edits change the scene themselves and then hand over the states before and after,
 * either in one call or as a begin and commit pair. A table of edit kinds runs through one shared
 * round-trip test. The single tests after it cover the stack limit, redo, linked entries, open
 * entries, stale layer indexes and attached pictures or clips. The scene, hub, and the history,
 * undo, come from the HubTest fixture.
 */
#include "HubTestSupport.h"

#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "morphs/MorphService.h"
#include "stopmotion/StopMotionSession.h"

#include <functional>

namespace {

// A marker entry: the cheapest complete recording, told apart by its frame.
void recordMarker(Undo* undo, int frame) {
    // Stores "no marker before, red after" without touching the scene's markers. Undoing the entry
    // therefore leaves no marker on that frame, and redoing it puts a red one there.
    undo->addMarkers({frame}, {std::nullopt}, {QColor(Qt::red)});
}

// Lists frames from the front of the stack to its back, where the newest entry sits. It is meant
// for marker entries alone, since front() on an entry with no marker frames is undefined.
std::vector<int> markerFramesOf(const std::deque<UndoItem>& stack) {
    std::vector<int> frames;
    for (const UndoItem& item : stack)
        frames.push_back(item.markerFrames.front());
    return frames;
}

// One kind of edit: builds the scene it starts from, then changes the scene
// and records the change the way the editing code does.
struct KindCase {
    // Becomes the suffix of the generated test's name, so it must be unique and hold only
    // characters GoogleTest accepts there.
    const char* name;
    // The kind the recorded entry must carry.
    int kind;
    std::function<void(Director&)> prepare;
    // Must leave exactly one entry on the undo stack, recorded either here or by the service it
    // calls; the round trip asserts this before it undoes anything.
    std::function<void(Director&, Undo&)> edit;
};

Layer namedLayer(const QString& name, std::initializer_list<int> keys) {
    Layer layer;
    layer.name = name;
    setKeys(layer, keys);
    return layer;
}

// Figures 1 to 3 on keys 0, 5 and 10 of the first layer, a second layer,
// a clip and a sound clip.
void prepareScene(Director& hub) {
    // This reference is used only before the second layer is pushed, because growing the layer
    // list can move its elements.
    Layer& first = hub.layers.front();
    setKeys(first, {0, 5, 10});
    first.frames[0].figures.push_back(makeFigure(1, {{1, -1}}));
    first.frames[5].figures.push_back(makeFigure(2, {{1, -1}}));
    first.frames[10].figures.push_back(makeFigure(3, {{1, -1}}));
    // The channel name is what the morph rename case looks for, so the two must stay equal.
    first.frames[5].morphChannels.push_back(MorphChannel());
    first.frames[5].morphChannels.back().name = QStringLiteral("smile");
    hub.layers.push_back(namedLayer(QStringLiteral("Second"), {0, 3}));
    Group clip;
    // The clip handle case addresses the clip by this id.
    clip.id = 4;
    hub.groups.push_back(clip);
    hub.soundClips.addClip(2, SoundKey());
    // Gives the keyframe cases an existing camera key to change at frame 3; they use frames 4 and
    // 6 for entries that are new.
    hub.propKeyframes.cameraKeyAt(3).offsetX = 12.0;
    hub.markers[2] = Qt::green;
    hub.hasMarkers = true;
}

std::vector<KindCase> kindCases() {
    return {
        {"FrameEdit", FrameEditUndo, prepareScene,
         [](Director& d, Undo& u) {
             Frame& frame = d.layers.front().frames[5];
             // Begin has to come before the first change, since it takes the frame as the before
             // state. Commit later takes the same frame as the after state.
             u.beginFrameEdit(frame, 5, 0);
             frame.figures.front().location = QPointF(30, 40);
             frame.figures.push_back(makeFigure(9));
             u.commitFrameEdit(frame);
         }},
        {"FrameEditWithMoreKeys", FrameEditUndo, prepareScene,
         [](Director& d, Undo& u) {
             Layer& layer = d.layers.front();
             u.beginFrameEdit(layer.frames[0], 0, 0);
             // Copied before the change, because the open entry knows only key 0. Adding key 10
             // between begin and commit puts both keys in one entry, so a single undo brings back
             // both.
             const Frame tenBefore = layer.frames[10];
             layer.frames[0].figures.clear();
             layer.frames[10].tweenType = 7;
             u.addFramesToPending({10}, {tenBefore}, {layer.frames[10]});
             u.commitFrameEdit(layer.frames[0]);
         }},
        {"FrameInsert", FrameInsertUndo, prepareScene,
         [](Director& d, Undo& u) {
             // Key 7 falls between the existing keys 5 and 10, so undo has to remove a key from
             // the middle of the layer.
             const Frame inserted = makeFrame({makeFigure(7)}, 2);
             d.layers.front().frames[7] = inserted;
             u.addFrameInsert(inserted, 7, 0);
         }},
        {"KeyMoveForward", KeyMoveUndo, prepareScene,
         [](Director& d, Undo&) {
             // The service records this move itself, so the history argument goes unused. The
             // target is an index among the keys, not a frame: keys 0, 5 and 10 have indexes 0, 1
             // and 2, and key 0 goes to the last place.
             d.selection().selectedFrames = {0};
             d.frames().moveSelectedKeysTo(2, true);
         }},
        {"KeyMoveBackward", KeyMoveUndo, prepareScene,
         [](Director& d, Undo&) {
             // Covers the other direction with a run of two: the keys at indexes 1 and 2 go to
             // index 0.
             d.selection().selectedFrames = {5, 10};
             d.frames().moveSelectedKeysTo(0, true);
         }},
        {"FrameRange", FrameRangeUndo, prepareScene,
         [](Director& d, Undo& u) {
             // The entry gets only the start frame and the list, so the frames must be
             // consecutive: the first belongs to 11 and the second to 12.
             std::vector<Frame> added{makeFrame({makeFigure(11)}), makeFrame({makeFigure(12)})};
             d.layers.front().frames[11] = added[0];
             d.layers.front().frames[12] = added[1];
             u.addFrameRange(11, added, 0);
         }},
        {"FramesEdit", FramesEditUndo, prepareScene,
         [](Director& d, Undo& u) {
             Layer& layer = d.layers.front();
             // Copies, not references, so that the changes below don't alter the before state.
             // Keys, before frames and after frames are matched by position.
             const std::vector<Frame> before{layer.frames[0], layer.frames[10]};
             layer.frames[0].figures.front().location = QPointF(5, 5);
             layer.frames[10].figures.clear();
             u.addFrames({0, 10}, before, {layer.frames[0], layer.frames[10]});
         }},
        {"FramesEditRecorded", FramesEditUndo, prepareScene,
         [](Director& d, Undo& u) {
             Layer& layer = d.layers.front();
             // Only key 5 existed before. Keys 6 and 7 are attached to the same entry afterwards,
             // so undo must both restore key 5 and remove the other two.
             const std::vector<Frame> before{layer.frames[5]};
             layer.frames[5].figures.front().location = QPointF(1, 2);
             layer.frames[6] = makeFrame({makeFigure(2)});
             layer.frames[7] = makeFrame({makeFigure(2)});
             u.addFramesWithState({5}, before, {layer.frames[5]}, 0, -1, {}, {});
             u.attachRecordedFrames(5, {6, 7}, {layer.frames[6], layer.frames[7]});
         }},
        {"FramesEditDrag", FramesEditUndo, prepareScene,
         [](Director& d, Undo& u) {
             Layer& layer = d.layers.front();
             // Commit isn't given the keys again, so its frames must follow the order used here,
             // key 0 and then key 5.
             u.beginFramesEdit({0, 5}, {layer.frames[0], layer.frames[5]}, 0);
             layer.frames[0].figures.front().location = QPointF(3, 4);
             layer.frames[5].figures.push_back(makeFigure(8));
             u.commitFramesEdit({layer.frames[0], layer.frames[5]});
         }},
        {"PropKeyframesDrag", PropKeyframesUndo, prepareScene,
         [](Director& d, Undo& u) {
             PropKeyframes& tracks = d.propKeyframes;
             // Frame 6 has no wind key yet. Its state is still captured, so that undo can take
             // away the key the drag creates, while frame 3 gets its old camera offset back.
             u.beginPropKeyframesEdit({3, 6}, {tracks.keysAt(3), tracks.keysAt(6)});
             tracks.cameraKeyAt(3).offsetX = -7.0;
             tracks.windKeys[6].strength = 3.0;
             u.commitPropKeyframesEdit({tracks.keysAt(3), tracks.keysAt(6)});
         }},
        {"PropKeyframes", PropKeyframesUndo, prepareScene,
         [](Director& d, Undo& u) {
             // Taken before the wind key at 4 is created; indexing the track with [4] inserts the
             // key.
             const auto before = d.propKeyframes.keysAt(4);
             d.propKeyframes.windKeys[4].angle = 45.0;
             u.addPropKeyframes({4}, {before}, {d.propKeyframes.keysAt(4)});
         }},
        {"PropKeyframesWithFx", PropKeyframesUndo, prepareScene,
         [](Director& d, Undo& u) {
             PropKeyframes& tracks = d.propKeyframes;
             const auto before = tracks.keysAt(3);
             // The clip list is copied before the push, and the entry also takes the clip id
             // counter from both sides of the edit, 1 and 2.
             const auto clipsBefore = tracks.sceneFxClips;
             tracks.cameraKeyAt(3).scale = 2.0;
             tracks.sceneFxClips.push_back(FxClip());
             tracks.nextSceneFxClipId = 2;
             u.addPropKeyframesWithFx({3}, {before}, {tracks.keysAt(3)}, clipsBefore, 1,
                                      tracks.sceneFxClips, 2);
         }},
        {"Markers", MarkersUndo, prepareScene,
         [](Director& d, Undo& u) {
             d.markers.erase(2);
             d.markers[6] = Qt::blue;
             // An empty optional means no marker. Frame 2 goes from green to none and frame 6 from
             // none to blue, so undo has to add one marker and erase the other.
             u.addMarkers({2, 6}, {QColor(Qt::green), std::nullopt},
                          {std::nullopt, QColor(Qt::blue)});
         }},
        {"KeyRange", KeyRangeUndo, prepareScene,
         [](Director& d, Undo& u) {
             // In frames 5 .. 10: a key changed, two added and one removed;
             // keys 0 and those of the second layer stay.
             auto& keys = d.layers.front().frames;
             // Holds just the keys that existed inside the range, 5 and 10. Undo can tell from
             // their absence that 6 and 8 were added. Reading with at() avoids inserting a key by
             // accident.
             std::map<int, Frame> before{{5, keys.at(5)}, {10, keys.at(10)}};
             keys[5].figures.front().location = QPointF(7, 8);
             keys[6] = makeFrame({makeFigure(6)});
             keys[8] = makeFrame({makeFigure(8)});
             keys.erase(10);
             // No after state is passed, so this call has to follow the edit, when the layer
             // already holds keys 5, 6 and 8.
             u.addKeyRange(0, 5, 10, std::move(before));
         }},
        {"TimelineEdit", TimelineEditUndo, prepareScene,
         [](Director& d, Undo& u) {
             Layer& layer = d.layers.front();
             // Keys and frames go into parallel lists, entry by entry, and must be captured with
             // the tracks, markers and sounds before anything moves.
             std::vector<int> keysBefore;
             std::vector<Frame> framesBefore;
             for (const auto& [key, frame] : layer.frames) {
                 keysBefore.push_back(key);
                 framesBefore.push_back(frame);
             }
             const PropKeyframes tracksBefore = d.propKeyframes;
             const auto markersBefore = d.markers;
             const SoundClips soundBefore = d.soundClips;
             // Insert two frames at 5: every later key and track entry moves.
             std::map<int, Frame> shifted;
             // Keys 0, 5 and 10 become 0, 7 and 12. They go into a new map because a map's keys
             // can't be changed in place, and moving them one at a time could overwrite a key not
             // yet moved.
             for (const auto& [key, frame] : layer.frames)
                 shifted[key >= 5 ? key + 2 : key] = frame;
             layer.frames = shifted;
             d.propKeyframes.shiftFrames(5, 2);
             d.markers[20] = Qt::yellow;
             d.soundClips.shiftFrames(0, 2);
             std::vector<int> keysAfter;
             std::vector<Frame> framesAfter;
             for (const auto& [key, frame] : layer.frames) {
                 keysAfter.push_back(key);
                 framesAfter.push_back(frame);
             }
             // One entry covers keys, tracks, markers and sounds, so a single undo brings them all
             // back together. Each before state must stay paired with its own after state in this
             // long argument list.
             u.addTimelineEdit(keysBefore, framesBefore, keysAfter, framesAfter, 0, tracksBefore,
                               d.propKeyframes, true, markersBefore, d.markers, {}, {}, soundBefore,
                               d.soundClips, true);
         }},
        {"LayerDelete", LayerDeleteUndo, prepareScene,
         [](Director& d, Undo& u) {
             // Copied first, because the erase destroys the layer and the entry needs its whole
             // content to insert it again.
             const Layer deleted = d.layers[1];
             d.layers.erase(d.layers.begin() + 1);
             u.addLayerDelete(deleted, 1, 1);
         }},
        {"LayerMove", LayerMoveUndo, prepareScene,
         [](Director&, Undo& u) {
             // Moves the layers without recording anything, which is why the entry is added
             // separately and the stack still ends up with one.
             u.moveLayer(0, 1);
             u.addLayerMove(0, 1, 0);
         }},
        {"LayerInsert", LayerInsertUndo, prepareScene,
         [](Director& d, Undo& u) {
             // The prepared scene has two layers, so the pushed one lands at index 2, the index
             // recorded below.
             const Layer inserted = namedLayer(QStringLiteral("Inserted"), {0});
             d.layers.push_back(inserted);
             u.addLayerInsert(inserted, 2);
         }},
        {"LayerFx", LayerFxUndo, prepareScene,
         [](Director& d, Undo& u) {
             Layer& layer = d.layers[1];
             // Copied before indexing with [2], which creates the key that undo must remove again.
             const auto before = layer.fxKeys;
             layer.fxKeys[2].stackOpacity = 0.5;
             u.addLayerFxKeys(1, before, layer.fxKeys);
         }},
        {"LayerFxDrag", LayerFxUndo, prepareScene,
         [](Director& d, Undo& u) {
             Layer& layer = d.layers[1];
             // Begin and commit are handed only the keys, while the clip list and the next clip id
             // change on the layer between them.
             u.beginLayerFxEdit(1, layer.fxKeys);
             layer.fxKeys[0].stack.push_back(FigureFx());
             layer.fxClips.push_back(FxClip());
             layer.nextFxClipId = 2;
             u.commitLayerFxEdit(layer.fxKeys);
         }},
        {"LayerFxWithClips", LayerFxUndo, prepareScene,
         [](Director& d, Undo& u) {
             Layer& layer = d.layers[1];
             const auto keysBefore = layer.fxKeys;
             const auto clipsBefore = layer.fxClips;
             // The counter is overwritten below, so its old value is kept here and recorded along
             // with the old clip list.
             const int nextBefore = layer.nextFxClipId;
             layer.fxKeys[3].stackOpacity = 0.25;
             layer.fxClips.push_back(FxClip());
             layer.nextFxClipId = nextBefore + 1;
             u.addLayerFxKeysWithClips(1, keysBefore, layer.fxKeys, clipsBefore, nextBefore,
                                       layer.fxClips, layer.nextFxClipId);
         }},
        {"MorphRename", MorphRenameUndo, prepareScene,
         [](Director& d, Undo& u) {
             // Renames the channel without adding an entry. The entry recorded next holds just the
             // two names, so undo works by renaming back rather than by restoring frames.
             d.morphs().redoMorphRename(QStringLiteral("smile"), QStringLiteral("grin"));
             u.addMorphRename(QStringLiteral("smile"), QStringLiteral("grin"));
         }},
        {"ClipHandles", ClipHandlesUndo, prepareScene,
         [](Director& d, Undo& u) {
             // Keeps the old handles, which the next call overwrites on the clip with id 4.
             const Group before = d.groups.front();
             d.clips().setGroupHandles(4, QPointF(0.2, 0.1), QPointF(0.8, 0.9));
             u.addClipHandles(4, before.handleStart, before.handleEnd, QPointF(0.2, 0.1),
                              QPointF(0.8, 0.9));
         }},
        {"SoundClips", SoundClipsUndo, prepareScene,
         [](Director& d, Undo& u) {
             // Sound entries hold the complete clip set from both sides, so the old set is copied
             // before the clip is added.
             const SoundClips before = d.soundClips;
             SoundKey key;
             key.soundFile = QStringLiteral("voice.wav");
             d.soundClips.addClip(9, key);
             u.addSoundClips(before, d.soundClips);
         }},
        {"SoundClipsDrag", SoundClipsUndo, prepareScene,
         [](Director& d, Undo& u) {
             // The before state must be taken ahead of the volume change; commit compares against
             // it and would record nothing if the two were equal.
             u.beginSoundClipsEdit(d.soundClips);
             d.soundClips.clips.front().volume = 40;
             u.commitSoundClipsEdit(d.soundClips);
         }},
    };
}

// Joins the fixture that supplies the scene and the history with one table row per test.
class UndoRoundTrip : public HubTest, public ::testing::WithParamInterface<KindCase> {};

} // namespace

TEST_P(UndoRoundTrip, UndoRestoresBeforeAndRedoRestoresAfter) {
    const KindCase& c = GetParam();
    c.prepare(*hub);
    const std::string before = describeScene(*hub);
    c.edit(*hub, *undo);
    const std::string after = describeScene(*hub);
    // Guards the comparisons below: if both texts were equal, they would pass even when undo and
    // redo did nothing.
    ASSERT_NE(before, after) << "the edit changed nothing";
    // One entry is required because the test calls undo once and expects the whole edit to be
    // gone.
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_EQ(undo->undoEntries().back().kind, c.kind);

    undo->undoIt();
    EXPECT_EQ(describeScene(*hub), before);
    EXPECT_TRUE(undo->undoEntries().empty());
    ASSERT_EQ(undo->redoEntries().size(), 1u);

    undo->redo();
    EXPECT_EQ(describeScene(*hub), after);
    // The second undo shows that passing through the redo stack left the entry's before state
    // intact.
    undo->undoIt();
    EXPECT_EQ(describeScene(*hub), before) << "an entry serves any number of round trips";
}

// Makes one named test per table row, so a failure points directly at the kind of edit.
INSTANTIATE_TEST_SUITE_P(Kinds, UndoRoundTrip, ::testing::ValuesIn(kindCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HubTest, UndoStackKeepsTheNewestHundred) {
    for (int frame = 1; frame <= 101; ++frame)
        recordMarker(undo, frame);
    // Frames 1 to 101 make one entry too many. The one for frame 1 is dropped from the front,
    // leaving frames 2 to 101.
    ASSERT_EQ(undo->undoEntries().size(), Undo::maxUndoEntries);
    EXPECT_EQ(undo->undoEntries().front().markerFrames.front(), 2) << "the oldest is gone";

    for (int i = 0; i < 100; ++i)
        undo->undoIt();
    EXPECT_TRUE(undo->undoEntries().empty());
    EXPECT_EQ(undo->redoEntries().size(), 100u) << "redo has no limit";
    // With nothing left to undo, the call must not add to the redo stack either.
    undo->undoIt();
    EXPECT_EQ(undo->redoEntries().size(), 100u);
}

TEST_F(HubTest, RecordingEmptiesRedoButRedoKeepsTheRestOfIt) {
    for (int frame = 1; frame <= 4; ++frame)
        recordMarker(undo, frame);
    // Three undos put 4, 3 and 2 on the redo stack in that order. Redo takes from its back, so 2
    // returns to the undo stack while 4 and 3 remain.
    undo->undoIt();
    undo->undoIt();
    undo->undoIt();
    undo->redo();
    EXPECT_EQ(markerFramesOf(undo->undoEntries()), (std::vector<int>{1, 2}));
    EXPECT_EQ(markerFramesOf(undo->redoEntries()), (std::vector<int>{4, 3}));

    // A new recording makes the undone entries unreachable, so the redo stack is emptied and the
    // redo below must change neither the scene nor the history.
    recordMarker(undo, 9);
    EXPECT_TRUE(undo->redoEntries().empty());
    const std::string scene = describeScene(*hub);
    undo->redo();
    EXPECT_EQ(describeScene(*hub), scene);
    EXPECT_EQ(markerFramesOf(undo->undoEntries()), (std::vector<int>{1, 2, 9}));
}

TEST_F(HubTest, LinkedEntriesUndoAndRedoAsOneGroup) {
    recordMarker(undo, 1);
    // Entry 1 stays unlinked, and 2, 3 and 4 form the group. The mode applies to the newest entry,
    // so it has to be set right after each recording.
    for (const auto& [frame, mode] : {std::pair{2, LinkFirst}, {3, LinkInside}, {4, LinkLast}}) {
        hub->markers[frame] = Qt::red;
        recordMarker(undo, frame);
        undo->setTopEntryMode(mode);
    }
    hub->hasMarkers = true;

    // A single undo starts at the entry marked last and runs back to the one marked first,
    // stopping short of entry 1.
    undo->undoIt();
    EXPECT_EQ(markerFramesOf(undo->undoEntries()), std::vector<int>{1});
    EXPECT_TRUE(hub->markers.empty());
    undo->redo();
    EXPECT_EQ(markerFramesOf(undo->undoEntries()), (std::vector<int>{1, 2, 3, 4}));
    // Redo brings back the markers at 2, 3 and 4. The marker at 1 was recorded but never placed in
    // the scene, and its entry isn't part of the group.
    EXPECT_EQ(hub->markers.size(), 3u);
    EXPECT_TRUE(undo->redoEntries().empty());
}

TEST_F(HubTest, UndoTakesBackFillPointsFirst) {
    recordMarker(undo, 1);
    recordMarker(undo, 2);
    // Leaves entry 1 to undo and entry 2 to redo, so that the checks below can show what happens
    // to both stacks.
    undo->undoIt();
    hub->tools().activeTool = ToolId::Fill;
    hub->canvasInput().polyfills().buildingPolyfill = true;
    hub->canvasInput().polyfills().fillPoints = {3, 4};

    // While the fill tool is collecting points, undo removes the last point instead of an entry: 3
    // and 4 become 3. The undo stack keeps its entry, but the redo stack is emptied.
    undo->undoIt();
    EXPECT_EQ(hub->canvasInput().polyfills().fillPoints, std::vector<int>{3});
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_TRUE(undo->redoEntries().empty());

    // With a polyfill selected the points are not being collected.
    hub->selection().selectedPolyfill = 0;
    // The remaining point no longer gets in the way, so this undo reaches the history and takes
    // entry 1.
    undo->undoIt();
    EXPECT_TRUE(undo->undoEntries().empty());
    hub->selection().selectedPolyfill = -1;
    hub->canvasInput().polyfills().buildingPolyfill = false;
    hub->canvasInput().polyfills().fillPoints.clear();
}

TEST_F(HubTest, UndoCommitsAMorphSessionOpenedAfterTheNewestEntry) {
    recordMarker(undo, 1);
    hub->morphs().morphSessionOpen = true;
    // Equal to the number of entries on the stack, which marks the session as opened after the
    // newest of them.
    hub->morphs().morphSessionUndoDepth = 1;
    // This one call closes the session and also undoes entry 1; the user doesn't need a second
    // undo.
    undo->undoIt();
    EXPECT_FALSE(hub->morphs().morphSessionOpen);
    EXPECT_TRUE(undo->undoEntries().empty());
}

TEST_F(HubTest, NestedBeginsKeepTheFirstBeforeState) {
    Frame& frame = hub->layers.front().frames[0];
    frame.figures.push_back(makeFigure(1));
    undo->beginFrameEdit(frame, 0, 0);
    frame.figures.front().location = QPointF(10, 0);
    // The entry is already open, so this begin is ignored. The x position goes 0, 10, 20 and the
    // result is one entry from 0 to 20; replacing the before state would leave undo at 10.
    undo->beginFrameEdit(frame, 0, 0);
    frame.figures.front().location = QPointF(20, 0);
    undo->commitFrameEdit(frame);
    EXPECT_FALSE(undo->isPending());
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_EQ(undo->undoEntries().back().frameBefore.figures.front().location, QPointF(0, 0));

    // A second commit has nothing open to complete.
    undo->commitFrameEdit(frame);
    EXPECT_EQ(undo->undoEntries().size(), 1u);
}

TEST_F(HubTest, CommitsOfAnotherKindLeaveTheOpenEntryAlone) {
    const Frame frame = hub->layers.front().frames[0];
    // Puts one entry on the redo stack. It must survive both the begin and the commits of other
    // kinds, since none of them completes a recording.
    recordMarker(undo, 1);
    undo->undoIt();
    undo->beginFrameEdit(frame, 0, 0);
    undo->commitFramesEdit({frame});
    undo->commitLayerFxEdit({});
    undo->commitPropKeyframesEdit({});
    // A sound commit closes only its own entry, never a frame edit's.
    undo->commitSoundClipsEdit(hub->soundClips);
    EXPECT_EQ(undo->pendingKind(), FrameEditUndo);
    EXPECT_TRUE(undo->undoEntries().empty());
    EXPECT_EQ(undo->redoEntries().size(), 1u);

    // A drag that is given up frees the history for the next begin.
    undo->abandonPending(SoundClipsUndo);
    EXPECT_TRUE(undo->isPending());
    undo->abandonPending(FrameEditUndo);
    EXPECT_FALSE(undo->isPending());
    undo->beginSoundClipsEdit(hub->soundClips);
    EXPECT_EQ(undo->pendingKind(), SoundClipsUndo);
}

TEST_F(HubTest, UnchangedSoundClipsAndHandlesRecordNothing) {
    // The undone entry shows whether the calls below recorded anything, because a recording would
    // empty the redo stack.
    recordMarker(undo, 1);
    undo->undoIt();
    undo->addSoundClips(hub->soundClips, hub->soundClips);
    // The handles differ by 1e-14 in one coordinate, which counts as equal, so rounding noise from
    // a drag doesn't become an undo step.
    undo->addClipHandles(4, QPointF(0.5, 0.25), QPointF(0.5, 1), QPointF(0.5, 0.25 + 1e-14),
                         QPointF(0.5, 1));
    // These handles really differ, but -1 names no clip, so nothing is recorded.
    undo->addClipHandles(-1, QPointF(0, 0), QPointF(0, 0), QPointF(1, 1), QPointF(1, 1));
    undo->beginSoundClipsEdit(hub->soundClips);
    // Commit has to close the open entry even though it records nothing; otherwise the history
    // would stay pending.
    undo->commitSoundClipsEdit(hub->soundClips);
    EXPECT_FALSE(undo->isPending());
    EXPECT_TRUE(undo->undoEntries().empty());
    EXPECT_EQ(undo->redoEntries().size(), 1u);
}

TEST_F(HubTest, AmendmentsChangeOnlyTheNewestEntryOfTheirKind) {
    const Frame empty;
    undo->attachImages({Image()}, {}, {}, {});
    undo->setTopEntryMode(LinkFirst);
    undo->patchTopEntry(1, 2);
    EXPECT_TRUE(undo->undoEntries().empty()) << "amendments on an empty stack do nothing";

    undo->beginFrameEdit(empty, 3, 0);
    undo->commitFrameEdit(makeFrame({makeFigure(8)}));
    // Recorded frames belong to entries that edit several frames. The newest entry is a single
    // frame edit, so it is left alone and its playhead flag stays unset.
    undo->attachRecordedFrames(3, {4}, {empty});
    EXPECT_FALSE(undo->undoEntries().back().playheadFlag);
    // Unlike the call above, this one applies to a frame edit and fills both position fields.
    undo->patchTopEntry(4, 5);
    EXPECT_EQ(undo->undoEntries().back().posA, 4);
    EXPECT_EQ(undo->undoEntries().back().posB, 5);
}

TEST_F(HubTest, UndoOfAFrameInsertPicksTheKeyBefore) {
    setKeys(hub->layers.front(), {0, 4});
    hub->layers.front().frames[8] = Frame();
    hub->playback().playhead = 8;
    // The key is already in the layer, so this only records it. Undo removes key 8 and steps back
    // to the nearest earlier key, 4, for both the current key and the selection.
    undo->addFrameInsert(Frame(), 8, 0);
    undo->undoIt();
    EXPECT_EQ(hub->playback().currentKey, 4);
    EXPECT_EQ(hub->selection().selectedFrames, std::vector<int>{4});

    // With no key left at all the current key falls back to 0.
    hub->layers.front().frames = {{6, Frame()}};
    undo->addFrameInsert(Frame(), 6, 0);
    hub->playback().currentKey = 6;
    undo->undoIt();
    EXPECT_TRUE(hub->layers.front().frames.empty());
    EXPECT_EQ(hub->playback().currentKey, 0);
}

TEST_F(HubTest, FrameEditUndoDropsASelectionTheFrameNoLongerHolds) {
    Frame& frame = hub->layers.front().frames[0];
    undo->beginFrameEdit(frame, 0, 0);
    frame.figures.push_back(makeFigure(5, {{1, -1}}));
    undo->commitFrameEdit(frame);
    // Figure 5 exists only in the after state. Once undo has removed it, keeping its id or segment
    // selected would refer to something the frame no longer has.
    hub->selection().selectedFigureIds = {5};
    hub->selection().selectedSegment = 1;
    undo->undoIt();
    EXPECT_TRUE(hub->selection().selectedFigureIds.empty());
    EXPECT_EQ(hub->selection().selectedSegment, -1);
}

TEST_F(HubTest, StopMotionCaptureEntriesMoveTheCamera) {
    setKeys(hub->layers.front(), {0, 1, 2});
    const Frame captured = hub->layers.front().frames[2];
    undo->addFrameInsert(captured, 2, 0);
    // Stores the camera positions around the capture: undo goes to the first value, 2, and redo to
    // the second, 3. Without this call the entry would be a plain frame insert.
    undo->patchTopEntry(2, 3);
    undo->undoIt();
    EXPECT_EQ(StopMotionSession::instance()->cameraAt(), 2);
    EXPECT_EQ(hub->playback().playhead, 2);
    undo->redo();
    EXPECT_EQ(StopMotionSession::instance()->cameraAt(), 3);
    EXPECT_TRUE(hub->layers.front().frames.contains(2));
    // The session is a single shared instance that outlives the test, so its camera position must
    // be reset here.
    StopMotionSession::instance()->resetForNewScene();
}

TEST_F(HubTest, KeyMoveUndoFromAHigherSourceIndex) {
    Layer& layer = hub->layers.front();
    setKeys(layer, {0, 1, 2, 3});
    // Gives the keys figures 1 to 4, which makes the new order readable from the figure ids.
    for (int key = 0; key < 4; ++key)
        layer.frames[key].figures.push_back(makeFigure(key + 1));
    const std::string before = describeScene(*hub);
    // Keys at indexes 2 and 3 move to index 0.
    hub->selection().selectedFrames = {2, 3};
    // The order 1, 2, 3, 4 becomes 3, 4, 1, 2 while the key times stay 0 to 3. Key 0 therefore
    // holds figure 3, key 2 holds figure 1, and the selection follows the moved keys to 0 and 1.
    hub->frames().moveSelectedKeysTo(0, true);
    // The entry stores indexes, the source first and then the target. Here the source is the
    // higher one, so undo has to move the run forward again.
    ASSERT_EQ(undo->undoEntries().back().posA, 2);
    ASSERT_EQ(undo->undoEntries().back().posB, 0);
    EXPECT_EQ(layer.frames.at(0).figures.front().id, 3);
    EXPECT_EQ(layer.frames.at(2).figures.front().id, 1);
    EXPECT_EQ(hub->selection().selectedFrames, (std::vector<int>{0, 1}));
    undo->undoIt();
    EXPECT_EQ(describeScene(*hub), before);
}

TEST_F(HubTest, InvalidLayerIndexesNeverTouchTheLayers) {
    const std::string scene = describeScene(*hub);
    // The only call here without a layer index; the check below expects its entry to name layer 0.
    // The others name layers that the one-layer scene doesn't have.
    undo->addFrames({0}, {makeFrame({makeFigure(1)})}, {Frame()});
    undo->addFrameInsert(Frame(), 3, 7);
    undo->addFrameRange(2, {Frame()}, -1);
    undo->addLayerFxKeys(4, {}, {});
    undo->addKeyMove(0, 1, 1, 9);
    for (UndoItem item : undo->undoEntries())
        ASSERT_TRUE(item.kind != FramesEditUndo || item.layerIndex == 0);
    // Entries recorded against layers that are gone since.
    hub->layers.clear();
    // Five steps cover every call above even if all of them were recorded; steps beyond the end of
    // a stack do nothing.
    for (int i = 0; i < 5; ++i)
        undo->undoIt();
    for (int i = 0; i < 5; ++i)
        undo->redo();
    EXPECT_TRUE(hub->layers.empty());
    // Builds the starting scene again, so that equal texts show the stale entries left no traces
    // outside the layers.
    hub->resetScene(1920, 1080);
    EXPECT_EQ(describeScene(*hub), scene);
}

TEST_F(HubTest, LayerDeleteAndInsertWithAStaleIndex) {
    Layer removed = namedLayer(QStringLiteral("Gone"), {0});
    // Both indexes lie past the end of a scene with one layer, as if layers had disappeared since
    // the recording.
    undo->addLayerDelete(removed, 5, 5);
    undo->addLayerInsert(removed, 7);
    undo->undoIt(); // erase of layer 7: there is none
    EXPECT_EQ(hub->layers.size(), 1u);
    // The entry moves to the redo stack although it had nothing to erase, so the two stacks stay
    // in step.
    EXPECT_EQ(undo->redoEntries().size(), 1u);
    undo->undoIt(); // re-insert at 5: placed at the end
    ASSERT_EQ(hub->layers.size(), 2u);
    EXPECT_EQ(hub->layers.back().name, QStringLiteral("Gone"));
    // The recorded index 5 is limited to the last layer, so the current layer is 1 and stays
    // valid.
    EXPECT_EQ(hub->currentLayer, 1);
    undo->redo(); // erase layer 5: there is none
    EXPECT_EQ(hub->layers.size(), 2u);
    EXPECT_EQ(undo->undoEntries().size(), 1u);
}

TEST_F(HubTest, ImagesAndClipsComeBackOnlyWhenTheEntryHoldsThem) {
    Image image;
    image.id = 3;
    hub->images = {image};
    recordMarker(undo, 1);
    // The before list is empty and the after list holds one picture. That still counts as holding
    // pictures, so undo empties the project's list instead of skipping it.
    undo->attachImages({}, {image}, {}, {});
    Group clip;
    clip.id = 2;
    hub->groups = {clip};
    undo->attachGroups({}, {clip});
    undo->undoIt();
    EXPECT_TRUE(hub->images.empty()) << "the project's first picture goes with its edit";
    EXPECT_TRUE(hub->groups.empty()) << "clips that came with the edit go";
    undo->redo();
    EXPECT_EQ(hub->images.size(), 1u);
    EXPECT_EQ(hub->groups.size(), 1u);

    // An entry that holds no pictures leaves the project's alone.
    recordMarker(undo, 2);
    undo->undoIt();
    EXPECT_EQ(hub->images.size(), 1u);
}

TEST_F(HubTest, MarkerUndoErasesFramesWithoutAColour) {
    hub->markers = {{1, Qt::red}, {2, Qt::red}, {3, Qt::red}};
    hub->hasMarkers = true;
    // Three frames come with one colour before and two after; a missing colour counts as no
    // marker. Undo leaves only frame 1, in blue, and redo gives frames 1 and 2 in red with 3
    // erased.
    undo->addMarkers({1, 2, 3}, {QColor(Qt::blue)}, {QColor(Qt::red), QColor(Qt::red)});
    undo->undoIt();
    EXPECT_EQ(hub->markers.size(), 1u);
    EXPECT_EQ(hub->markers.at(1), QColor(Qt::blue));
    undo->redo();
    EXPECT_EQ(hub->markers.size(), 2u);
    EXPECT_FALSE(hub->markers.contains(3));
}

TEST_F(HubTest, RecordedFramesRedoOnlyWhereFramesWereKept) {
    Layer& layer = hub->layers.front();
    undo->addFrames({0}, {layer.frames[0]}, {layer.frames[0]});
    // Three keys are named but only one frame is supplied, so redo can restore key 1 and must skip
    // 2 and 3 rather than read past the list. The first argument is where redo puts the playhead.
    undo->attachRecordedFrames(4, {1, 2, 3}, {makeFrame({makeFigure(1)})});
    undo->undoIt();
    undo->redo();
    EXPECT_TRUE(layer.frames.contains(1));
    EXPECT_FALSE(layer.frames.contains(2));
    EXPECT_FALSE(layer.frames.contains(3));
    EXPECT_EQ(hub->playback().playhead, 4);
    EXPECT_EQ(hub->playback().displayedFrame, 4);
}

// A picture pasted again is shared, not copied: each paste has a group of
// its own naming the one image. Undo takes a paste's group, and its image
// when the paste brought it.
TEST_F(HubTest, PastedPicturesAreSharedAndUndoTakesTheirGroups) {
    setKeys(hub->layers.front(), {0});
    hub->currentLayer = 0;
    hub->playback().currentKey = 0;
    hub->images.clear();
    hub->imageGroups.clear();
    QImage red(8, 6, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    // Copying a QImage shares its pixels until one copy is written to. The fill below detaches
    // this one, so the red picture stays red.
    QImage blue = red;
    blue.fill(Qt::blue);
    // Each paste records its own entry. The two red pastes make one image and two groups, and the
    // blue paste adds a second image with a third group.
    hub->keys().pasteImage(red, QPointF(0, 0));
    hub->keys().pasteImage(red, QPointF(20, 0));
    ASSERT_EQ(hub->images.size(), 1u) << "the same picture twice is one image";
    ASSERT_EQ(hub->imageGroups.size(), 2u);
    EXPECT_EQ(hub->imageGroups[0].imageIds, hub->imageGroups[1].imageIds);
    hub->keys().pasteImage(blue, QPointF(40, 0));
    ASSERT_EQ(hub->images.size(), 2u);

    // Takes back the blue paste, whose image was new and so goes with it. The next undo takes back
    // the second red paste, which brought no image and so removes only its group.
    undo->undoIt();
    ASSERT_EQ(hub->images.size(), 1u);
    undo->undoIt();
    ASSERT_EQ(hub->images.size(), 1u) << "the first paste's image stays";
    ASSERT_EQ(hub->imageGroups.size(), 1u) << "no group is left naming a removed image";
    EXPECT_EQ(hub->imageGroups.front().imageIds, std::vector<int>{hub->images.front().id});

    // The second red paste returns as a group naming the image that is still there; adding the
    // image again would duplicate it.
    undo->redo();
    EXPECT_EQ(hub->images.size(), 1u);
    ASSERT_EQ(hub->imageGroups.size(), 2u);
    EXPECT_EQ(hub->imageGroups.back().imageIds, std::vector<int>{hub->images.front().id});
}

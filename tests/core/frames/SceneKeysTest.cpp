/*
 * Checks the keys on the scene's own tracks and on a layer's effects: which value holds at a
 * frame, what an edit writes, and how many undo steps it records. Tests plant keys straight into
 * the tracks, which records nothing, then call a service and compare tracks and undo entries. Many
 * edits find their target in shared state (the playhead, the current key, the selected frames or
 * the timeline cell), so a test sets that state before the call. Several cases also depend on
 * start keys at frame 0, which edits may bring back by themselves.
 */
#include "FrameEditSupport.h"

#include "core/figures/SelectionService.h"
#include "core/figures/StyleService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyDragService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/SceneKeyService.h"
#include "core/frames/TimelineCellService.h"
#include "core/frames/TrackKeys.h"

namespace {

class SceneKeys : public FrameEditTest {
protected:
    void SetUp() override {
        FrameEditTest::SetUp();
        // Cleared so that a test begins with no scene keys but those it plants. The layer keys 0,
        // 10 and 20 remain, so cell index 1 stands for frame 10 in the calls that take an index.
        hub->propKeyframes.clear();
        setKeys(layer(), {0, 10, 20});
    }

    PropKeyframes& tracks() { return hub->propKeyframes; }

    // Camera keys 0 (offset (0, 0), the given preset) and 10 (offset (110, 0)).
    void twoCameraKeys(int preset) {
        // cameraKeyAt creates the key if it is missing, so these lines both insert and fill. The
        // offset 110 is chosen for a span of 11 (see the table below): each frame then adds
        // exactly 10.
        tracks().cameraKeyAt(0).tweenType = preset;
        tracks().cameraKeyAt(10).offsetX = 110.0;
    }
};

struct CameraCase {
    int preset;
    int frame;
    double x;
};

// Joins the prepared scene to a table row, so each row runs as its own test with a fresh set-up.
class CameraAtFrame : public SceneKeys, public ::testing::WithParamInterface<CameraCase> {};

} // namespace

TEST_P(CameraAtFrame, TweensWithTheKeyDistanceAsSpan) {
    twoCameraKeys(GetParam().preset);
    EXPECT_DOUBLE_EQ(hub->sceneKeys().getCameraOffsetAt(GetParam().frame, true).x(), GetParam().x);
}

// A linear tween over keys 0 and 10 divides by 11, not 10: frame 5 gives 110 * 5 / 11 = 50 and
// frame 9 gives 90, then key 10 takes over with its own 110. Frame 30 lies behind the last key and
// keeps its value. Hold stays at the first key's 0 right up to frame 9.
INSTANTIATE_TEST_SUITE_P(Table, CameraAtFrame,
                         ::testing::Values(CameraCase{Linear, 5, 50.0}, CameraCase{Linear, 9, 90.0},
                                           CameraCase{Linear, 10, 110.0},
                                           CameraCase{Linear, 30, 110.0}, CameraCase{Hold, 0, 0.0},
                                           CameraCase{Hold, 9, 0.0}));

TEST_F(SceneKeys, NoCameraKeyBeforeTheFirstGivesTheIdentity) {
    // The fields are offset x, offset y, scale, rotation and tween type. None of them equals the
    // identity, so a value leaking back to frames 0 or 3 would show.
    tracks().cameraKeyAt(4) = CameraKey{30.0, 5.0, 2.0, 45.0, Linear};
    for (const int frame : {0, 3}) {
        EXPECT_EQ(hub->sceneKeys().getCameraOffsetAt(frame, true), QPointF(0.0, 0.0));
        EXPECT_EQ(hub->sceneKeys().getCameraScaleAt(frame, true), 1.0);
        EXPECT_EQ(hub->sceneKeys().getCameraRotationAt(frame, true), 0.0);
    }
    // After the last key its values stay, even though its type is Linear, as there is no next key
    // to move towards.
    EXPECT_EQ(hub->sceneKeys().getCameraScaleAt(8, true), 2.0);
    tracks().cameraKeys.clear();
    // With layer keys 0, 10 and 20, the number 1 is no key frame and is read as index 1, frame 10.
    // The number 0 is a key frame, so it is taken as a frame, where no camera key stands.
    tracks().cameraKeyAt(10);
    EXPECT_TRUE(hub->sceneKeys().hasCameraKeyAt(1))
        << "an index that is no key frame is a key index";
    EXPECT_TRUE(hub->sceneKeys().hasCameraKeyAt(10));
    EXPECT_FALSE(hub->sceneKeys().hasCameraKeyAt(0));
}

TEST_F(SceneKeys, CameraSettersClampAndPushOneStepEach) {
    hub->playback().playhead = 0;
    // The clamped scale equals the default 1.0, but the call still records a step because it
    // inserts the key at the playhead.
    hub->sceneKeys().setCameraScale(0.5);
    EXPECT_EQ(tracks().cameraKeys.at(0).scale, 1.0);
    hub->sceneKeys().setCameraScale(500.0);
    EXPECT_EQ(tracks().cameraKeys.at(0).scale, 360.0);
    // Rotation is cut off at the limit and not wrapped round: wrapping -200 would give 160.
    hub->sceneKeys().setCameraRotation(-200.0);
    EXPECT_EQ(tracks().cameraKeys.at(0).rotation, -180.0);
    ASSERT_EQ(undo->undoEntries().size(), 3u);
    // Two of the three steps are undone, which leaves the one that inserted the key; the same
    // value set again must not add a second.
    undo->undoIt();
    undo->undoIt();
    EXPECT_EQ(tracks().cameraKeys.at(0), CameraKey()) << "back to the key the first edit made";
    hub->sceneKeys().setCameraScale(1.0);
    EXPECT_EQ(undo->undoEntries().size(), 1u) << "a value it already has records nothing";
}

TEST_F(SceneKeys, OffsetInsideATweenInsertsTheInterpolatedKeyInOneStep) {
    twoCameraKeys(Linear);
    tracks().cameraKeyAt(10).rotation = 22.0;
    hub->playback().playhead = 5;
    // The new key is first filled from the tween, then its offset is replaced: x would have been
    // 50 at this frame, while the untouched rotation keeps its interpolated 22 * 5 / 11 = 10.
    hub->sceneKeys().setCameraOffset(QPointF(7.0, 8.0));
    const CameraKey& key = tracks().cameraKeys.at(5);
    EXPECT_EQ(QPointF(key.offsetX, key.offsetY), QPointF(7.0, 8.0));
    EXPECT_DOUBLE_EQ(key.rotation, 10.0) << "5/11 of the way to 22";
    EXPECT_EQ(key.tweenType, Linear) << "continues the tween of the key before";
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    // One undo must take away the inserted key as a whole, not just put its offset back.
    undo->undoIt();
    EXPECT_FALSE(tracks().hasCameraKey(5));
}

TEST_F(SceneKeys, CameraEditsThatChangeNothingRecordNothing) {
    twoCameraKeys(Linear);
    // The start keys every scene has: an edit writing them is a change.
    hub->frames().ensureInitialBackgroundKey();
    // Camera edits aim at the playhead, tween edits at the current key. Frame 10 already has its
    // camera key, frame 4 has none to clear or reset, and frame 20 has none to ease, so the tween
    // edit must not insert one there.
    hub->playback().playhead = 10;
    hub->sceneKeys().setCameraFrame();
    hub->playback().playhead = 4;
    hub->sceneKeys().clearCameraFrame();
    hub->sceneKeys().resetCameraKey();
    hub->playback().currentKey = 20;
    hub->sceneKeys().setCameraTweenEaseIn();
    EXPECT_TRUE(undo->undoEntries().empty());
    EXPECT_FALSE(tracks().hasCameraKey(20));
    hub->playback().currentKey = 10;
    hub->sceneKeys().setCameraTweenEaseIn();
    EXPECT_EQ(tracks().cameraKeys.at(10).tweenType, EaseIn);
    EXPECT_EQ(undo->undoEntries().size(), 1u) << "the tween slots are undoable too";
    EXPECT_TRUE(hub->modified);
}

// A scene whose first keys stand after its start (dragged along with its
// layer's first key): an edit that brings back the start keys an open would
// write undoes them with it, whichever frames it changes itself.
TEST_F(SceneKeys, AnEditBringingBackTheStartKeysUndoesThemWithIt) {
    // The edit is kept as a function so the loop can run it after it has rebuilt the tracks; the
    // lambdas read the fixture at call time.
    struct Case {
        const char* edit;
        std::function<void()> act;
    };
    const std::vector<Case> cases{
        {"a camera key set before the first",
         [&] {
             hub->playback().playhead = 3;
             hub->sceneKeys().setCameraFrame();
         }},
        {"the camera key dragged before it",
         [&] { hub->keyDrags().moveSceneRowKey(TimelineRowSelection::CameraRow, 6, 3); }},
        {"the background key dragged before it",
         [&] { hub->keyDrags().moveSceneRowKey(TimelineRowSelection::BackgroundRow, 6, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        tracks().clear();
        // Both tracks start at frame 6, a complete first key that needs no start keys. An edit
        // that puts just one track on frame 3 makes 3 the earliest frame and leaves it without the
        // other kind, which is what brings the keys at 0 back.
        tracks().cameraKeyAt(6).offsetX = 40.0;
        tracks().backgroundKeyAt(6).paint = GradientData::fromColor(Qt::red);
        // These are copies of the whole tracks, so the comparison after undo also catches a start
        // key left behind in the track the edit did not touch.
        const auto camera = tracks().cameraKeys;
        const auto background = tracks().backgroundKeys;
        // Emptied for each case so that the count below covers this edit alone.
        undo->clear();
        c.act();
        ASSERT_TRUE(tracks().hasCameraKey(0) && tracks().hasBackgroundKey(0));
        const auto cameraAfter = tracks().cameraKeys;
        const auto backgroundAfter = tracks().backgroundKeys;
        ASSERT_EQ(undo->undoEntries().size(), 1u);
        undo->undoIt();
        EXPECT_EQ(tracks().cameraKeys, camera);
        EXPECT_EQ(tracks().backgroundKeys, background);
        // Redo has to bring back the edit and the start keys together, as undo removed them
        // together.
        undo->redo();
        EXPECT_EQ(tracks().cameraKeys, cameraAfter);
        EXPECT_EQ(tracks().backgroundKeys, backgroundAfter);
    }
}

TEST_F(SceneKeys, ResetCameraKeyKeepsTheTweenType) {
    // The offset, scale and rotation all differ from their defaults, so the reset must be seen to
    // change each of them while EaseOut survives.
    tracks().cameraKeyAt(3) = CameraKey{4.0, 0.0, 3.0, 9.0, EaseOut};
    hub->playback().playhead = 3;
    hub->sceneKeys().resetCameraKey();
    EXPECT_EQ(tracks().cameraKeys.at(3), (CameraKey{0.0, 0.0, 1.0, 0.0, EaseOut}));
}

TEST_F(SceneKeys, BackgroundKeyInsideATweenFreezesTheMixAndHolds) {
    tracks().backgroundKeyAt(0).paint = GradientData::fromColor(Qt::red);
    tracks().backgroundKeyAt(0).tweenType = Linear;
    tracks().backgroundKeyAt(10).paint = GradientData::fromColor(Qt::blue);
    // The expected colour uses the same span as the camera: five frames of eleven between keys 0
    // and 10.
    const QColor mix = lerpColor(Qt::red, Qt::blue, 5.0 / 11.0);
    const BackgroundKey& key = hub->sceneKeys().ensureBackgroundKey(5);
    EXPECT_EQ(key.paint.firstColor(), mix);
    // The inserted key does not carry on the Linear type of the key before it. Frame 9 therefore
    // still shows the frozen mix and frame 10 jumps to blue; with Linear, frame 9 would already
    // have blended further.
    EXPECT_EQ(key.tweenType, Hold);
    EXPECT_EQ(hub->sceneKeys().getResolvedSceneState(9).background.firstColor(), mix);
    EXPECT_EQ(hub->sceneKeys().getResolvedSceneState(10).background.firstColor(), QColor(Qt::blue));
}

TEST_F(SceneKeys, ExistingBackgroundKeyIsReturnedUnchanged) {
    BackgroundKey& linked = tracks().backgroundKeyAt(4);
    linked.link.linked = true;
    linked.link.swatchId = QStringLiteral("s7");
    // A copy is needed because linked refers to the key in the track: comparing the result with
    // the reference would compare the key with itself.
    const BackgroundKey before = linked;
    EXPECT_EQ(hub->sceneKeys().ensureBackgroundKey(4), before);
}

// Frame 2 lies before the key at 8 and gets a fixed light paint, not the paint of the key that
// follows.
TEST_F(SceneKeys, BackgroundBeforeTheFirstKeyIsTheFallbackPaint) {
    tracks().backgroundKeyAt(8);
    EXPECT_EQ(hub->sceneKeys().ensureBackgroundKey(2).paint.firstColor(), QColor(242, 242, 240));
}

TEST_F(SceneKeys, InitialKeysFillOnlyWhatTheEarliestKeyLacksAndASecondRunAddsNothing) {
    // Frames planted on each track, and the frames expected on the background and camera tracks
    // afterwards.
    struct Case {
        const char* name;
        std::set<int> backgrounds;
        std::set<int> cameras;
        std::set<int> sounds;
        std::set<int> backgroundsAfter;
        std::set<int> camerasAfter;
    };
    // If the earliest scene key has both a background and a camera at its frame, nothing is added;
    // otherwise both tracks get a key at 0. Keys at 4 on both tracks stay alone, whereas a
    // background at 4 with a camera at 10 becomes 0, 4 and 0, 10. A sound key alone at 4 does not
    // count as complete.
    const std::vector<Case> cases = {
        {"empty scene", {}, {}, {}, {0}, {0}},
        {"a sound key first", {}, {}, {4}, {0}, {0}},
        {"a full first key", {4}, {4}, {}, {4}, {4}},
        {"a background first, no camera", {20}, {}, {}, {0, 20}, {0}},
        {"a camera first, no background", {}, {4}, {}, {0}, {0, 4}},
        {"a background first, a camera later", {4}, {10}, {}, {0, 4}, {0, 10}},
    };
    // Generic because the tracks hold different key types; it reduces a track to its frame
    // numbers.
    const auto framesOf = [](const auto& track) {
        std::set<int> frames;
        for (const auto& entry : track)
            frames.insert(entry.first);
        return frames;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tracks().clear();
        for (const int f : c.backgrounds)
            tracks().backgroundKeyAt(f).paint = GradientData::fromColor(Qt::red);
        for (const int f : c.cameras)
            tracks().cameraKeyAt(f).offsetX = 7.0;
        for (const int f : c.sounds)
            tracks().soundKeys[f] = SoundKey();
        hub->frames().ensureInitialBackgroundKey();
        EXPECT_EQ(framesOf(tracks().backgroundKeys), c.backgroundsAfter);
        EXPECT_EQ(framesOf(tracks().cameraKeys), c.camerasAfter);
        // Copied before the second run, so any added or altered key shows up as a difference.
        const auto backgrounds = tracks().backgroundKeys;
        const auto cameras = tracks().cameraKeys;
        hub->frames().ensureInitialBackgroundKey();
        EXPECT_EQ(tracks().backgroundKeys, backgrounds);
        EXPECT_EQ(tracks().cameraKeys, cameras);
        // Keys that were there keep what they held.
        for (const int f : c.backgrounds)
            EXPECT_EQ(tracks().backgroundKeys.at(f).paint.firstColor(), QColor(Qt::red));
        for (const int f : c.cameras)
            EXPECT_EQ(tracks().cameraKeys.at(f).offsetX, 7.0);
        // Checked just where the run itself added the camera key, which must then hold the
        // defaults and not the planted offset of 7.
        if (!c.cameras.contains(0) && c.camerasAfter.contains(0))
            EXPECT_EQ(tracks().cameraKeys.at(0), CameraKey());
    }
}

TEST_F(SceneKeys, ClearBackgroundDropsTheImageOfEveryTargetInOneStep) {
    tracks().backgroundKeyAt(0).backgroundId = 3;
    tracks().backgroundKeyAt(0).paint = GradientData::fromColor(Qt::red);
    // The targets come from the selected frames. Key 0 exists and loses its image but keeps its
    // paint; frame 10 has no key and gets one. An id of -1 means no image.
    hub->selection().selectedFrames = {0, 10};
    hub->sceneKeys().clearBackground();
    EXPECT_EQ(tracks().backgroundKeys.at(0).backgroundId, -1);
    EXPECT_EQ(tracks().backgroundKeys.at(0).paint.firstColor(), QColor(Qt::red));
    EXPECT_EQ(tracks().backgroundKeys.at(10).backgroundId, -1) << "inserted where missing";
    EXPECT_TRUE(hub->modified);
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    EXPECT_EQ(tracks().backgroundKeys.at(0).backgroundId, 3);
    EXPECT_FALSE(tracks().hasBackgroundKey(10));
}

// Needs no hub, as the function works on the list alone. Invert and particles carry non-zero types
// that would be returned if they were not skipped; with nothing left to read the answer is 0.
TEST(SceneFxStackTweenType, SkipsUntweenedEffects) {
    SceneFx invert;
    invert.kind = SceneFx::Invert;
    invert.tweenType = 5;
    SceneFx particles;
    particles.kind = SceneFx::Particles;
    particles.tweenType = 6;
    SceneFx light;
    light.kind = SceneFx::Light;
    SceneFx tweened;
    tweened.kind = 3;
    tweened.tweenType = EaseOut;
    EXPECT_EQ(sceneFxStackTweenType({invert, particles, light}), 0);
    EXPECT_EQ(sceneFxStackTweenType({invert, particles, tweened}), EaseOut);
}

// ---- Selection record and the scene-level tween control
// --------------------------------------------

TEST_F(SceneKeys, SelectionFrameIsThePlayheadUnlessAFramedCellIsSelected) {
    hub->playback().playhead = 6;
    // A reference, so the writes below change the live selection that the service reads.
    TimelineRowSelection& cell = hub->selection().timelineSelection;
    // These kinds ignore the stored frame 3 and answer with the playhead at 6. The kinds in the
    // second loop use the frame, unless it is -1.
    for (const int kind : {0, 1, 4, 7}) {
        cell.kind = kind;
        cell.frame = 3;
        EXPECT_EQ(hub->sceneKeys().timelineSelectionFrame(), 6) << "kind " << kind;
    }
    for (const int kind : {2, 3, 5, 6}) {
        cell.kind = kind;
        cell.frame = 3;
        EXPECT_EQ(hub->sceneKeys().timelineSelectionFrame(), 3) << "kind " << kind;
        cell.frame = -1;
        EXPECT_EQ(hub->sceneKeys().timelineSelectionFrame(), 6)
            << "kind " << kind << " without frame";
    }
}

namespace {

// One selected cell and the single track that should receive the tween type; the two flags say
// whether an effect or a wind key is planted at frame 4.
struct RouteCase {
    const char* name;
    int kind;
    int sceneRow;
    bool fxKey;
    bool windKey;
    const char* target; // camera, background, fx, wind, layerfx, layerkey
};

class PresetRouting : public SceneKeys, public ::testing::WithParamInterface<RouteCase> {};

} // namespace

TEST_P(PresetRouting, SetTweenTypeReachesTheSelectedCell) {
    const RouteCase c = GetParam();
    SceneFx blur;
    blur.kind = 3;
    if (c.fxKey)
        tracks().fxStackAt(4) = {blur};
    if (c.windKey)
        tracks().windKeys[4] = WindKeyframe();
    // Planted in every case, since the check below reads this key with at(), which throws if it is
    // missing.
    layer().fxKeys[4] = LayerFxKey();
    TimelineRowSelection& cell = hub->selection().timelineSelection;
    cell.kind = c.kind;
    cell.sceneRow = c.sceneRow;
    // For a layer-effect key the row is the layer index, here 0; for the other kinds it repeats
    // the scene row.
    cell.row = c.kind == TimelineRowSelection::LayerFxKey ? 0 : c.sceneRow;
    cell.frame = 4;
    // The current key and the selected frame are 10 while the cell is at 4, so a type that lands
    // on the layer key can be told apart from one that reached the cell.
    hub->playback().currentKey = 10;
    hub->selection().selectedFrames = {10};
    hub->keys().setTweenType(EaseInOut);

    const QString target = QString::fromLatin1(c.target);
    // Each check compares whether this track got the type with whether it was the target, so a
    // type written to a second track fails as surely as one that is missing.
    EXPECT_EQ(tracks().hasCameraKey(4) && tracks().cameraKeys.at(4).tweenType == EaseInOut,
              target == "camera")
        << c.name;
    EXPECT_EQ(tracks().hasBackgroundKey(4) && tracks().backgroundKeys.at(4).tweenType == EaseInOut,
              target == "background")
        << c.name;
    EXPECT_EQ(tracks().hasFxKey(4) &&
                  sceneFxStackTweenType(tracks().sceneFxKeys.at(4)) == EaseInOut,
              target == "fx")
        << c.name;
    EXPECT_EQ(tracks().hasWindKey(4) && tracks().windKeys.at(4).tweenType == EaseInOut,
              target == "wind")
        << c.name;
    EXPECT_EQ(layer().fxKeys.at(4).stackTweenType == EaseInOut, target == "layerfx") << c.name;
    EXPECT_EQ(layer().frames.at(10).tweenType == EaseInOut, target == "layerkey") << c.name;
}

// On row 4 an effect key takes precedence over a wind key at the same frame, and the wind key is
// reached if no effect key is there. A sound cell has no tween of its own, so the type goes to the
// layer key.
INSTANTIATE_TEST_SUITE_P(
    Table, PresetRouting,
    ::testing::Values(RouteCase{"camera cell", 2, 1, false, false, "camera"},
                      RouteCase{"background cell", 2, 3, false, false, "background"},
                      RouteCase{"effect key on the effects row", 2, 4, true, true, "fx"},
                      RouteCase{"wind key on the effects row", 2, 4, false, true, "wind"},
                      RouteCase{"wind cell", 6, 4, false, true, "wind"},
                      RouteCase{"layer-effect key", 3, -1, false, false, "layerfx"},
                      RouteCase{"sound cell", 2, 2, false, false, "layerkey"},
                      RouteCase{"layer key", 1, -1, false, false, "layerkey"}));

TEST_F(SceneKeys, PropTweenStateFollowsTheSceneRow) {
    std::vector<std::pair<bool, int>> states;
    // Collects each emission in order, so that rows which should stay silent can be checked by the
    // length of the list.
    QObject::connect(hub, &Director::propTweenStateUpdated, hub,
                     [&](bool shown, int type) { states.emplace_back(shown, type); });
    tracks().cameraKeyAt(4).tweenType = EaseOut;
    TimelineRowSelection& cell = hub->selection().timelineSelection;
    cell.kind = TimelineRowSelection::ScenePropertyKey;
    cell.frame = 4;
    cell.sceneRow = TimelineRowSelection::CameraRow;
    hub->sceneKeys().emitPropTweenState();
    // The background track has no key at frame 4, so the control is still shown, with type 0.
    cell.sceneRow = TimelineRowSelection::BackgroundRow;
    hub->sceneKeys().emitPropTweenState();
    cell.sceneRow = TimelineRowSelection::SoundRow;
    hub->sceneKeys().emitPropTweenState();
    cell.sceneRow = TimelineRowSelection::NoSceneRow;
    hub->sceneKeys().emitPropTweenState();
    // Disconnected because the lambda holds a reference to a local list, and a later signal would
    // write to it after the test has ended.
    QObject::disconnect(hub, &Director::propTweenStateUpdated, hub, nullptr);
    EXPECT_EQ(states, (std::vector<std::pair<bool, int>>{{true, EaseOut}, {true, 0}}))
        << "the sound row and no row emit nothing";
}

TEST_F(SceneKeys, SpanCellsSelectTheFirstKeyAndMoveThePlayhead) {
    // Keys 2 and 8 enclose frames 3 to 7. Frame 1 lies before the span, 9 after it, and 8 is a key
    // itself, so all three are refused.
    tracks().cameraKeyAt(2);
    tracks().cameraKeyAt(8);
    EXPECT_FALSE(hub->timelineCells().selectPropSpanCell(TimelineRowSelection::CameraRow, 1));
    EXPECT_FALSE(hub->timelineCells().selectPropSpanCell(TimelineRowSelection::CameraRow, 9));
    EXPECT_FALSE(hub->timelineCells().selectPropSpanCell(TimelineRowSelection::CameraRow, 8))
        << "a key is never inside a span";
    ASSERT_TRUE(hub->timelineCells().selectPropSpanCell(TimelineRowSelection::CameraRow, 5));
    // The selection goes to the key that opens the span, while the playhead goes to the clicked
    // frame.
    EXPECT_EQ(hub->selection().timelineSelection.frame, 2);
    EXPECT_EQ(hub->selection().timelineSelection.sceneRow, TimelineRowSelection::CameraRow);
    EXPECT_EQ(hub->playback().playhead, 5);

    // On the effects-and-wind row an effect span beats a wind span.
    tracks().fxStackAt(3);
    tracks().fxStackAt(7);
    tracks().windKeys[1] = WindKeyframe();
    tracks().windKeys[9] = WindKeyframe();
    // Frame 5 lies in the effect span 3 to 7 and in the wind span 1 to 9, and the effect key 3 is
    // reported. Frame 2 lies in the wind span alone, so the answer is 1.
    int spanKey = -1;
    ASSERT_TRUE(hub->timelineCells().findSceneRowSpan(TimelineRowSelection::FxRow, 5, spanKey));
    EXPECT_EQ(spanKey, 3);
    ASSERT_TRUE(hub->timelineCells().findSceneRowSpan(TimelineRowSelection::FxRow, 2, spanKey));
    EXPECT_EQ(spanKey, 1);
}

TEST_F(SceneKeys, CellSelectionsClearTheCanvasSelectionAndKeepTheRecordOnReset) {
    tracks().windKeys[6] = WindKeyframe();
    // A selected figure and segment show whether a cell selection clears the canvas. A refused
    // one, at frame 5, must leave them alone.
    hub->selection().selectedFigureIds = {1};
    hub->selection().selectedSegment = 2;
    hub->timelineCells().selectWindKey(5);
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{1}) << "no wind key: nothing";
    hub->timelineCells().selectWindKey(6);
    EXPECT_TRUE(hub->selection().selectedFigureIds.empty());
    EXPECT_EQ(hub->selection().selectedSegment, -1);
    EXPECT_EQ(hub->selection().timelineSelection.kind, TimelineRowSelection::WindKey);
    // Resetting the record does not forget the scene row, which still reads as the effects row
    // afterwards.
    hub->selection().timelineSelection.reset();
    EXPECT_EQ(hub->selection().timelineSelection.sceneRow, TimelineRowSelection::FxRow);

    hub->playback().playhead = 3;
    // A step of -1 looks for the last wind key at or before the playhead: from 3 there is none,
    // from 6 it finds the key at 6 itself.
    hub->timelineCells().stepWindKey(-1);
    EXPECT_EQ(hub->playback().playhead, 3) << "no wind key before";
    hub->playback().playhead = 6;
    hub->timelineCells().stepWindKey(-1);
    EXPECT_EQ(hub->selection().timelineSelection.frame, 6) << "a key at the playhead counts";
}

TEST_F(SceneKeys, EffectRowKeyKeepsOnlyAnOwnedEmitter) {
    SceneFx particles;
    particles.kind = SceneFx::Particles;
    particles.particleEmitterId = 12;
    // The key at 4 owns emitter 12, and the key at 6 has an empty stack. Moving from 4 to 6 must
    // drop the emitter, since otherwise it would stay selected under a key that does not hold it.
    tracks().fxStackAt(4) = {particles};
    tracks().fxStackAt(6);
    hub->timelineCells().setSelectedEmitter(12);
    hub->timelineCells().selectFxRowKey(4);
    EXPECT_EQ(hub->selection().selectedEmitterId, 12);
    hub->timelineCells().selectFxRowKey(6);
    EXPECT_EQ(hub->selection().selectedEmitterId, -1);
    hub->timelineCells().selectFxRowKey(4);
    EXPECT_EQ(hub->selection().selectedEmitterId, 12) << "the key's first emitter";
}

// ---- Scene-key drags
// -------------------------------------------------------------------------------

TEST_F(SceneKeys, SceneKeyDropsReplaceTheTargetAndUndoRestoresIt) {
    // The two offsets differ, so the value left at frame 6 tells which key survived the drop.
    tracks().cameraKeyAt(2).offsetX = 1.0;
    tracks().cameraKeyAt(6).offsetX = 2.0;
    tracks().backgroundKeyAt(6).backgroundId = 4;
    hub->keyDrags().moveSceneRowKey(TimelineRowSelection::CameraRow, 2, 6);
    EXPECT_FALSE(tracks().hasCameraKey(2));
    EXPECT_EQ(tracks().cameraKeys.at(6).offsetX, 1.0);
    EXPECT_EQ(tracks().backgroundKeys.at(6).backgroundId, 4) << "other tracks stay";
    // Undo has to restore two keys: the dragged one at 2 and the one at 6 that it replaced.
    undo->undoIt();
    EXPECT_EQ(tracks().cameraKeys.at(2).offsetX, 1.0);
    EXPECT_EQ(tracks().cameraKeys.at(6).offsetX, 2.0);

    // A negative target, the key's own frame and a frame far past the axis are all refused without
    // a step. The count is 0 because the one real move was undone above.
    hub->keyDrags().moveSceneRowKey(TimelineRowSelection::CameraRow, 2, -1);
    hub->keyDrags().moveSceneRowKey(TimelineRowSelection::CameraRow, 2, 2);
    hub->keyDrags().moveSceneRowKey(TimelineRowSelection::CameraRow, 2, 10'000'000);
    EXPECT_EQ(undo->undoEntries().size(), 0u) << "outside the time axis or on itself";
}

// The row shows two tracks at once, so a drop has to move the keys of both, or the pair would come
// apart.
TEST_F(SceneKeys, EffectsRowDropMovesEffectAndWindTogether) {
    tracks().fxStackAt(3);
    tracks().windKeys[3] = WindKeyframe();
    hub->keyDrags().moveSceneRowKey(TimelineRowSelection::FxRow, 3, 5);
    EXPECT_TRUE(tracks().hasFxKey(5) && tracks().hasWindKey(5));
    EXPECT_FALSE(tracks().hasFxKey(3) || tracks().hasWindKey(3));
}

TEST_F(SceneKeys, LayerEffectKeyDropReplacesAndUndoes) {
    // Each key differs from the default in another field, so the comparison shows that the dragged
    // key replaced the other whole, with no fields merged.
    LayerFxKey first;
    first.stackTweenType = Linear;
    LayerFxKey second;
    second.stackOpacity = 0.5;
    layer().fxKeys = {{2, first}, {7, second}};
    hub->keyDrags().moveLayerFxKey(0, 2, 7);
    EXPECT_EQ(layer().fxKeys, (std::map<int, LayerFxKey>{{7, first}}));
    undo->undoIt();
    EXPECT_EQ(layer().fxKeys, (std::map<int, LayerFxKey>{{2, first}, {7, second}}));
}

TEST_F(SceneKeys, CameraMarkOnItsOwnCellChangesNothing) {
    tracks().cameraKeyAt(10);
    // The arguments are cell indices: 1 is frame 10 and 2 is frame 20, after the layer keys 0, 10
    // and 20.
    hub->keyDrags().moveCameraKeyBetweenCells(1, 1);
    EXPECT_TRUE(undo->undoEntries().empty());
    hub->keyDrags().moveCameraKeyBetweenCells(1, 2);
    EXPECT_TRUE(tracks().hasCameraKey(20));
    EXPECT_FALSE(tracks().hasCameraKey(10));
}

// A background key written on a frame before the scene's start keys (moved
// on by a ripple, say) leaves the scene without them there; the start keys an
// open would add come back in the edit's own undo step.
TEST_F(SceneKeys, ABackgroundKeyWrittenBeforeTheStartKeysBringsThemBackInItsStep) {
    // Two different services that end up writing a background key at frame 0. The second has no
    // figure to colour, so the colour goes to the background at the selected frame.
    const std::pair<const char*, std::function<void()>> routes[] = {
        {"Delete on the background cell",
         [&] {
             hub->selection().timelineSelection.kind = TimelineRowSelection::ScenePropertyKey;
             hub->selection().timelineSelection.row = TimelineRowSelection::BackgroundRow;
             hub->sceneKeys().clearBackground();
         }},
        {"a colour with no figure picked",
         [&] {
             hub->selection().selectedFigureIds.clear();
             hub->selection().selectedFrames = {0};
             hub->styles().setColor(QColor(10, 20, 30));
         }},
    };
    for (const auto& [name, edit] : routes) {
        SCOPED_TRACE(name);
        tracks().clear();
        // Both tracks first have their earliest key at 10, which is complete. The edit writes a
        // background at 0, which becomes the earliest frame and lacks a camera, so a camera key is
        // added there too.
        tracks().backgroundKeyAt(10);
        tracks().cameraKeyAt(10).offsetX = 7.0;
        // The pair holds copies of both tracks, so one comparison covers the key the edit wrote
        // and the one added with it.
        const auto start = std::make_pair(tracks().backgroundKeys, tracks().cameraKeys);
        undo->clear();
        hub->playback().playhead = 0;
        edit();
        ASSERT_TRUE(tracks().hasBackgroundKey(0));
        EXPECT_TRUE(tracks().hasCameraKey(0)) << "the open of a save would add it";
        const auto edited = std::make_pair(tracks().backgroundKeys, tracks().cameraKeys);
        ASSERT_EQ(undo->undoEntries().size(), 1u);
        undo->undoIt();
        EXPECT_EQ(std::make_pair(tracks().backgroundKeys, tracks().cameraKeys), start);
        undo->redo();
        EXPECT_EQ(std::make_pair(tracks().backgroundKeys, tracks().cameraKeys), edited);
        undo->undoIt();
    }
}

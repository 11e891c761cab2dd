/*
 * Tests how effect clips and sound clips are addressed and selected as timeline cells. Selecting a
 * cell writes the timeline selection, the playhead and, for a figure's clip, the selected figure;
 * later tween commands then act on the selected property key instead of the layer's keys. The
 * fixture provides one scene clip whose two properties have interleaved keys, so that rows for one
 * property and for the whole clip give different spans.
 */
#include "FrameEditSupport.h"

#include "core/figures/SelectionService.h"
#include "core/frames/FxClipKeys.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/SceneKeyService.h"
#include "core/frames/TimelineCellService.h"

namespace {

FxClip clipOf(int id, int stack, int type) {
    FxClip clip;
    clip.id = id;
    clip.stack = stack;
    clip.type = type;
    return clip;
}

// The pairs are frame and tween type. They are stored in the order given, so list them by rising
// frame.
FxProperty keyedProperty(const QString& id, std::initializer_list<std::pair<int, int>> keys) {
    FxProperty property;
    property.id = id;
    property.animated = true;
    for (const auto& [frame, tween] : keys) {
        FxPropertyKey key;
        key.frame = frame;
        key.tween = tween;
        property.keys.push_back(key);
    }
    return property;
}

// One scene effect clip (id 3, a figure clip of figure 1) with an "amount"
// property keyed at 4 (Ease In) and 12, and a "size" property keyed at 8.
class FxClipCells : public FrameEditTest {
protected:
    void SetUp() override {
        FrameEditTest::SetUp();
        // Starts from an empty set so that the clip added below is the sole scene clip and clip()
        // can return the front one.
        hub->propKeyframes.clear();
        setKeys(layer(), {0, 10, 20});
        FxClip clip = clipOf(3, 0, SceneFx::Grain);
        clip.scope = FigureScope;
        clip.figure = 1;
        clip.props = {keyedProperty(QStringLiteral("amount"), {{4, EaseIn}, {12, Linear}}),
                      keyedProperty(QStringLiteral("size"), {{8, Linear}})};
        hub->propKeyframes.sceneFxClips = {clip};
    }

    // Looks the clip up on each call, so a check after an edit or an undo sees the current state
    // and not an old reference.
    FxClip& clip() { return hub->propKeyframes.sceneFxClips.front(); }
};

} // namespace

TEST(FxClipKeys, KindAndIndexCountClipsByStackThenId) {
    // Listed out of order on purpose. Among the Grain clips, 9 comes first on stack 0, then 2 and
    // 5 share stack 1 and are ordered by id. The Noise clip has a count of its own, so it is index
    // 0 of its kind.
    const std::vector<FxClip> clips{clipOf(5, 1, SceneFx::Grain), clipOf(2, 1, SceneFx::Grain),
                                    clipOf(9, 0, SceneFx::Grain), clipOf(4, 0, SceneFx::Noise)};
    struct Case {
        int kind;
        int index;
        int id; // -1: none
    };
    for (const Case c :
         {Case{SceneFx::Grain, 0, 9}, Case{SceneFx::Grain, 1, 2}, Case{SceneFx::Grain, 2, 5},
          Case{SceneFx::Grain, 3, -1}, Case{SceneFx::Noise, 0, 4}, Case{-1, 0, -1},
          Case{SceneFx::Grain, -1, -1}}) {
        const FxClip* found = findFxClipByKindAndIndex(clips, c.kind, c.index);
        EXPECT_EQ(found ? found->id : -1, c.id) << "kind " << c.kind << " index " << c.index;
    }
}

TEST_F(FxClipCells, PresetGoesIntoTheSelectedKeyClampedAndOnlyWhenItChanges) {
    hub->timelineCells().selectFxClipCell(3, -1, -1, QStringLiteral("amount"), 4, SceneFx::Grain,
                                          0);
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{1}) << "the clip's figure";
    EXPECT_EQ(hub->selection().timelineSelection.kind, TimelineRowSelection::FxClipKey);
    EXPECT_EQ(hub->selection().timelineSelection.sceneRow, TimelineRowSelection::NoSceneRow);
    EXPECT_EQ(hub->playback().playhead, 4);

    // The key at 4 already has Ease In, and choosing it again must not leave an empty undo step.
    hub->timelineCells().setFxPropertyTweenType(EaseIn);
    EXPECT_TRUE(undo->undoEntries().empty()) << "the preset is already there";
    const int layerTween = layer().frames.at(0).tweenType;
    // Goes through the ordinary key command while an effect key is selected: the value has to
    // reach that key, cut from 25 to 16, and not the layer's key.
    hub->keys().setTweenType(25);
    EXPECT_EQ(clip().props[0].keys[0].tween, 16) << "clamped, and routed from the key control";
    EXPECT_EQ(layer().frames.at(0).tweenType, layerTween) << "the layer keys stay";
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    EXPECT_EQ(hub->propKeyframes.sceneFxClips.front().props[0].keys[0].tween, EaseIn);

    std::vector<std::pair<bool, int>> states;
    QObject::connect(hub, &Director::propTweenStateUpdated, hub,
                     [&](bool shown, int type) { states.emplace_back(shown, type); });
    hub->sceneKeys().emitPropTweenState();
    // The property has a key at 4 but none at 5, so the second report must say that there is no
    // tween to show.
    hub->selection().timelineSelection.frame = 5;
    hub->sceneKeys().emitPropTweenState();
    // The lambda refers to the local states list, while the connection is tied to the hub and
    // would outlast this function.
    QObject::disconnect(hub, &Director::propTweenStateUpdated, hub, nullptr);
    EXPECT_EQ(states, (std::vector<std::pair<bool, int>>{{true, EaseIn}, {false, 0}}));
}

TEST_F(FxClipCells, SpansLieStrictlyBetweenTheRowsKeys) {
    struct Case {
        const char* name;
        QString property;
        int frame;
        int spanKey; // -1: no span
    };
    // A span is named by the key it starts from and excludes its end keys. With amount keyed at 4
    // and 12, frame 6 belongs to 4, while 4, 2 and 13 belong to none. The last case uses the keys
    // of both properties, 4, 8 and 12, so frame 10 belongs to 8.
    for (const Case& c : {Case{"inside the property's keys", QStringLiteral("amount"), 6, 4},
                          Case{"on a key", QStringLiteral("amount"), 4, -1},
                          Case{"before the first key", QStringLiteral("amount"), 2, -1},
                          Case{"after the last key", QStringLiteral("amount"), 13, -1},
                          Case{"the clip row counts every property", QString(), 10, 8}}) {
        int key = -1;
        int tween = -1;
        const bool found = hub->timelineCells().findFxTweenSpan(3, -1, c.property, c.frame, key,
                                                                tween, SceneFx::Grain, 0);
        EXPECT_EQ(found ? key : -1, c.spanKey) << c.name;
    }

    // Figure 8 is not the clip's figure, so it would be replaced if the failed selection at frame
    // 13 touched anything.
    hub->selection().selectedFigureIds = {8};
    EXPECT_FALSE(hub->timelineCells().selectFxClipSpan(3, -1, -1, QStringLiteral("amount"), 13,
                                                       SceneFx::Grain, 0));
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{8}) << "no span changes nothing";
    // The selection and the playhead part ways here: the click at 6 selects the key at 4, whose
    // tween governs the span, but the playhead stays where the click was. The third argument is
    // the emitter id.
    ASSERT_TRUE(hub->timelineCells().selectFxClipSpan(3, -1, 6, QStringLiteral("amount"), 6,
                                                      SceneFx::Grain, 0));
    EXPECT_EQ(hub->selection().timelineSelection.frame, 4) << "the span's first key";
    EXPECT_EQ(hub->playback().playhead, 6) << "the clicked frame";
    EXPECT_EQ(hub->selection().selectedEmitterId, 6);
}

TEST_F(FxClipCells, SoundClipCellMovesThePlayheadToTheClip) {
    SoundKey sound;
    sound.soundFile = QStringLiteral("beat.wav");
    const int id = hub->soundClips.addClip(7, sound);
    hub->timelineCells().selectSoundClip(id);
    // A reference to the live selection, so the check after the second call sees any change that
    // call made.
    const TimelineRowSelection& cell = hub->selection().timelineSelection;
    EXPECT_EQ(cell.kind, TimelineRowSelection::SoundClip);
    EXPECT_EQ(cell.sceneRow, TimelineRowSelection::SoundRow);
    EXPECT_EQ(cell.soundClipId, id);
    EXPECT_EQ(cell.frame, 7);
    EXPECT_EQ(hub->playback().playhead, 7);
    // No clip has this id; the selection must then stay on the clip chosen before.
    hub->timelineCells().selectSoundClip(id + 1);
    EXPECT_EQ(cell.soundClipId, id) << "an unknown clip changes nothing";
}

/*
 * Builds a small scene in the hub, asks the timeline code for its rows, and compares them as short
 * strings. Rows are worked out from two sources: the hub's layers, keys, clips and selection, and
 * the expansion flags held by the timeline object. The tests therefore change one of these and
 * read the rows again. Some go through the full row list, others call the functions that build
 * effect rows, merge clip rows or find drop positions.
 */
#include "HubTestSupport.h"

#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "model/FigureFx.h"
#include "model/SceneFx.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/TimelineRows.h"

#include <string>
#include <vector>

namespace {

// A clipId of -1 marks an effect that no clip drives; it shows up as "clip-1" in the expected
// strings.
FigureFx figureFx(int kind, int clipId = -1) {
    FigureFx fx;
    fx.kind = kind;
    fx.clipId = clipId;
    return fx;
}

SceneFx sceneFx(int kind) {
    SceneFx fx;
    fx.kind = kind;
    return fx;
}

// The frame range is fixed, so a row built from such a clip reads "2..8", which tells it apart
// from rows spanned by stack keys.
FxClip fxClip(int id, int scope, int type, int layer, std::vector<FxProperty> props = {}) {
    FxClip clip;
    clip.id = id;
    clip.scope = scope;
    clip.type = type;
    clip.layer = layer;
    clip.in = 2;
    clip.out = 8;
    clip.props = std::move(props);
    return clip;
}

FxProperty property(const char* id, bool animated) {
    FxProperty p;
    p.id = QString::fromLatin1(id);
    p.animated = animated;
    return p;
}

// Example: "k1#0 clip-1 0..9" is effect kind 1, the first of that kind (ordinal 0), no clip,
// frames 0 to 9. A last frame of -1 means the row has no end.
std::string describe(const FxRow& row) {
    return QStringLiteral("k%1#%2 clip%3 %4..%5")
        .arg(row.fxKind)
        .arg(row.ordinal)
        .arg(row.clipId)
        .arg(row.firstFrame)
        .arg(row.lastFrame)
        .toStdString();
}

std::vector<std::string> describe(const std::vector<FxRow>& rows) {
    std::vector<std::string> out;
    for (const FxRow& row : rows)
        out.push_back(describe(row));
    return out;
}

// Prints only the fields that carry meaning for the row's kind, so a mismatch in an expected list
// points at the wrong row directly.
std::string describe(const TimelineRow& row) {
    // Indexed by the numeric value of sceneTrack, so the order here must match that enum.
    static const char* const tracks[] = {"Camera", "Background", "FX", "Sound"};
    const std::string layer = std::to_string(row.layer);
    switch (row.kind) {
    case TimelineRowKind::None:
        return "None";
    case TimelineRowKind::Layer:
        return "Layer " + layer;
    case TimelineRowKind::LayerOpacity:
        return "Opacity " + layer;
    case TimelineRowKind::Fx:
        return "Fx " + layer + " " + describe(row.fxRow);
    case TimelineRowKind::FxProperty:
        return "Property " + layer + " " + row.propertyName.toStdString();
    case TimelineRowKind::Wind:
        return "Wind";
    case TimelineRowKind::SceneTrack:
        return tracks[int(row.sceneTrack)];
    case TimelineRowKind::SoundClip:
        return "Clip " + std::to_string(row.soundClipId);
    }
    return "?";
}

// The scene on three layers, the middle one with a keyed effect stack.
class TimelineRows : public HubTest {
protected:
    // The base class sets up first because the hub is used right after it. Tests rely on layers 0
    // to 2 existing and on layer 0 being current.
    void SetUp() override {
        HubTest::SetUp();
        hub->layers.resize(3);
        for (Layer& layer : hub->layers)
            setKeys(layer, {0, 10});
        hub->currentLayer = 0;
    }
    void TearDown() override {
        // One test switches clip editing on. Resetting it here works even when an assertion ends
        // that test early, and happens before the base class tears down.
        hub->clips().clipEditActive = false;
        HubTest::TearDown();
    }

    // Reads the rows afresh on each call, so a list taken before a change to the hub or the
    // timeline is out of date.
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (int r = 0; r < timelineRowCount(&timeline); ++r)
            out.push_back(describe(timelineRowAt(r, &timeline)));
        return out;
    }
    void addSoundClip(int start, const char* file) {
        SoundKey key;
        key.soundFile = QString::fromLatin1(file);
        hub->soundClips.addClip(start, key);
    }

    AdvancedTimeline timeline;
};

TEST_F(TimelineRows, LayersTopDownThenSceneRowsWithTheirExpandedGroups) {
    // Blur is in both keys and so has no end (0..-1), while Glow is missing from the key at 10 and
    // so ends at 9.
    hub->layers[1].fxKeys[0].stack = {figureFx(FigureFx::Blur), figureFx(FigureFx::Glow)};
    hub->layers[1].fxKeys[10].stack = {figureFx(FigureFx::Blur)};
    hub->propKeyframes.sceneFxKeys[0] = {sceneFx(SceneFx::Grain)};
    // Ids follow the order of the calls: 1, 2, 3 and 4. Sorted by start frame this gives 2, 4, 1,
    // and the fileless clip 3 drops out.
    addSoundClip(10, "b.wav");
    addSoundClip(2, "a.wav");
    addSoundClip(0, ""); // no file: no row
    addSoundClip(2, "c.wav");

    // With nothing expanded, the effects and sound clips already present add no rows.
    EXPECT_EQ(rows(), (std::vector<std::string>{"Layer 2", "Layer 1", "Layer 0", "Camera",
                                                "Background", "FX", "Sound"}));

    timeline.setLayerExpanded(1, true);
    timeline.setSceneFxExpanded(true);
    timeline.setSoundExpanded(true);
    const std::vector<std::string> expanded{
        "Layer 2", "Layer 1", "Opacity 1", "Fx 1 k0#0 clip-1 0..-1", "Fx 1 k1#0 clip-1 0..9",
        "Layer 0", "Camera", "Background", "FX", "Fx -1 k1#0 clip-1 0..-1", "Sound",
        // by start frame, then id
        "Clip 2", "Clip 4", "Clip 1"};
    EXPECT_EQ(rows(), expanded);
    // Counts only the extra rows under expanded layers: the opacity row and two effect rows of
    // layer 1.
    EXPECT_EQ(expandedLayersRowCount(&timeline), 3);
    // An index past either end gives a None row, not an error.
    EXPECT_EQ(timelineRowAt(int(expanded.size()), &timeline).kind, TimelineRowKind::None);
    EXPECT_EQ(timelineRowAt(-1, &timeline).kind, TimelineRowKind::None);
    EXPECT_EQ(scenePropRowType(6, &timeline), TimelineRowSelection::CameraRow);
    EXPECT_EQ(scenePropRowType(7, &timeline), TimelineRowSelection::BackgroundRow);
    EXPECT_EQ(scenePropRowType(10, &timeline), TimelineRowSelection::SoundRow);
    EXPECT_EQ(scenePropRowType(1, &timeline), -1);
    EXPECT_TRUE(isLayerChildRow(3, &timeline));
    EXPECT_FALSE(isLayerChildRow(9, &timeline)) << "a scene effect row";
    EXPECT_EQ(rowLayerIndex(4, &timeline), 1);

    // The wind row shows inside the scene group once the wind track has a key.
    hub->propKeyframes.windKeys[4] = WindKeyframe();
    // Index 10 held Sound before; the wind row goes after the last scene effect and pushes Sound
    // down.
    EXPECT_EQ(rows()[10], "Wind");
    timeline.setSceneFxExpanded(false);
    const std::vector<std::string> collapsed = rows();
    EXPECT_EQ(std::count(collapsed.begin(), collapsed.end(), "Wind"), 0);

    // A clip edit shows the layers and their effects only.
    hub->clips().clipEditActive = true;
    // Layer 1 is still expanded, yet its opacity row is gone too.
    EXPECT_EQ(rows(), (std::vector<std::string>{"Layer 2", "Layer 1", "Fx 1 k0#0 clip-1 0..-1",
                                                "Fx 1 k1#0 clip-1 0..9", "Layer 0"}));
}

TEST_F(TimelineRows, AScenelessDirectorStillShowsOneLayerRow) {
    hub->layers.clear();
    // The count does not fall below one, so layer functions can be asked about index 0 when no
    // layer exists and must cope with that.
    EXPECT_EQ(timelineLayerCount(), 1);
    EXPECT_EQ(describe(timelineRowAt(0, &timeline)), "Layer 0");
    EXPECT_TRUE(layerFxRows(0).empty());
}

// A slot is a kind plus its ordinal among equal kinds in one stack. In the first case the second
// Glow appears only at key 20, so it is slot k1#1 with its own start. Slots of the stack in effect
// come first, then those found only in other keys.
TEST_F(TimelineRows, SlotSpansCoverTheKeysThatHoldThem) {
    struct Case {
        const char* name;
        std::map<int, std::vector<int>> keys; // frame -> kinds
        int playhead;
        std::vector<std::string> rows;
    };
    const int blur = FigureFx::Blur;
    const int glow = FigureFx::Glow;
    const std::vector<Case> cases{
        {"held by the first of three keys: ends before the second",
         {{0, {blur}}, {10, {glow}}, {20, {glow, glow}}},
         0,
         {"k0#0 clip-1 0..9", "k1#0 clip-1 10..-1", "k1#1 clip-1 20..-1"}},
        {"held by the middle key only",
         {{0, {blur}}, {10, {blur, glow}}, {20, {blur}}},
         0,
         {"k0#0 clip-1 0..-1", "k1#0 clip-1 10..19"}},
        {"the playhead picks the stack in effect",
         {{0, {blur}}, {10, {glow, blur}}},
         12,
         {"k1#0 clip-1 10..-1", "k0#0 clip-1 0..-1"}},
        {"before every key: the first key's stack",
         {{5, {glow}}, {10, {blur}}},
         0,
         {"k1#0 clip-1 5..9", "k0#0 clip-1 10..-1"}},
    };
    for (const Case& c : cases) {
        Layer& layer = hub->layers[0];
        // The cases share layer 0, and a key left from the previous case would change the spans.
        layer.fxKeys.clear();
        for (const auto& [frame, kinds] : c.keys) {
            for (const int kind : kinds)
                layer.fxKeys[frame].stack.push_back(figureFx(kind));
        }
        hub->playback().playhead = c.playhead;
        EXPECT_EQ(describe(layerStackFxRows(0)), c.rows) << c.name;
    }
}

TEST_F(TimelineRows, EffectRowsOfALayerFollowTheirPrecedence) {
    Figure figure = makeFigure(5);
    // Precedence runs from the selected figure's effects, through layer clips, down to the layer's
    // keyed stack. Each source hides the ones below it.
    figure.fxStack = {figureFx(FigureFx::Glow, 3), figureFx(FigureFx::Glow)};
    hub->layers[0].frames[0].figures = {figure};
    hub->layers[0].fxKeys[0].stack = {figureFx(FigureFx::Blur)};
    hub->layers[1].fxKeys[0].stack = {figureFx(FigureFx::Outline)};
    hub->selection().selectedFigureIds = {5};

    // The selected figure's effects replace its own layer's rows only.
    EXPECT_EQ(describe(layerFxRows(0)),
              (std::vector<std::string>{"k1#0 clip3 0..-1", "k1#1 clip-1 0..-1"}));
    EXPECT_EQ(layerFxRows(0).front().owner, FxRowOwner::Figure);
    EXPECT_EQ(layerFxRows(0).back().expansionKey(), "F5:1");
    EXPECT_EQ(describe(layerFxRows(1)), (std::vector<std::string>{"k2#0 clip-1 0..-1"}));
    hub->currentLayer = 1;
    // The figure counts only while its layer is current and it is in the frame at the playhead.
    // Otherwise -1 comes back and the rows fall back to the keyed Blur.
    EXPECT_EQ(selectedFigureOnLayer(0), -1) << "not the current layer";
    EXPECT_EQ(describe(layerFxRows(0)), (std::vector<std::string>{"k0#0 clip-1 0..-1"}));
    hub->currentLayer = 0;
    hub->selection().selectedFigureIds = {6};
    EXPECT_EQ(selectedFigureOnLayer(0), -1) << "not in the frame at the playhead";

    // A layer-scope clip for every layer hides each layer's keyed stack.
    hub->layers[2].fxClips = {
        fxClip(4, LayerScope, FigureFx::Wave, -1,
               {property("strength", true), property("x", false), property("size", true)}),
        fxClip(2, LayerScope, FigureFx::Blur, 1)};
    hub->layers[1].fxClips = hub->layers[2].fxClips;
    EXPECT_EQ(describe(layerFxRows(1)),
              (std::vector<std::string>{"k0#0 clip2 2..8", "k12#0 clip4 2..8"}));
    EXPECT_EQ(describe(layerFxRows(2)), (std::vector<std::string>{"k12#0 clip4 2..8"}))
        << "the clip for layer 1 is not layer 2's";

    // Property rows show under an expanded row that has animated properties.
    timeline.setLayerExpanded(2, true);
    const FxRow wave = layerFxRows(2).front();
    // Both rows come from a clip with id 4. If their keys were equal, expanding one would expand
    // the other.
    EXPECT_NE(wave.expansionKey(), layerFxRows(1).back().expansionKey())
        << "clip 4 of layer 1 is another row";
    // Only animated properties are listed, so "x" is left out.
    EXPECT_EQ(wave.properties, (QStringList{"strength", "size"}));
    EXPECT_EQ(rows()[1], "Opacity 2");
    timeline.setFxRowExpanded(wave.expansionKey(), true);
    const std::vector<std::string> withProperties = rows();
    EXPECT_EQ(std::vector<std::string>(withProperties.begin() + 2, withProperties.begin() + 6),
              (std::vector<std::string>{"Fx 2 k12#0 clip4 2..8", "Property 2 strength",
                                        "Property 2 size", "Layer 1"}));
    // The effect row itself plus its two property rows.
    EXPECT_EQ(wave.rowSpan(&timeline), 3);

    // The row's expansion flag stays set in the timeline; only the properties go.
    hub->layers[2].fxClips[0].props.clear();
    EXPECT_EQ(rows()[3], "Layer 1") << "no properties: no property rows, expanded or not";
}

TEST_F(TimelineRows, ClipRowsReplaceTheStackEntriesTheyDrive) {
    FxRow particles;
    particles.owner = FxRowOwner::Scene;
    particles.fxKind = SceneFx::Particles;
    particles.clipId = 4;
    particles.emitterId = 9;
    FxRow grain;
    grain.owner = FxRowOwner::Scene;
    grain.fxKind = SceneFx::Grain;
    FxRow unmatched = grain;
    unmatched.fxKind = SceneFx::Noise;

    const std::vector<FxRow> clips = clipFxRows({fxClip(8, SceneScope, SceneFx::Crt, -1),
                                                 fxClip(7, SceneScope, SceneFx::Grain, -1),
                                                 fxClip(4, SceneScope, SceneFx::Particles, -1)},
                                                FxRowOwner::Scene, -1, -1);
    // The result keeps the stack's order, not the clips'. Particles finds its row by clip id 4,
    // Grain has no clip id and falls back to kind and ordinal, and Noise has no clip of its kind
    // and stays a plain entry.
    const std::vector<FxRow> merged = mergeFxRows({particles, unmatched, grain}, clips);
    ASSERT_EQ(merged.size(), 4u);
    EXPECT_EQ(merged[0].clipId, 4);
    EXPECT_EQ(merged[0].emitterId, 9) << "the clip row takes the entry's emitter";
    EXPECT_EQ(merged[1].clipId, -1);
    EXPECT_EQ(merged[2].clipId, 7) << "matched by kind and ordinal";
    EXPECT_EQ(merged[3].clipId, 8) << "untaken clip rows follow";
    // Indexes are renumbered over the merged list, since its rows come from two separately
    // numbered lists.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(merged[std::size_t(i)].index, i);
    // The key of a clip row ends in the clip id, 8, and not in its index, 3.
    EXPECT_EQ(merged[3].expansionKey(), "S:8");
    EXPECT_EQ(mergeFxRows({}, clips).size(), 3u);
    EXPECT_EQ(mergeFxRows({grain}, {}).size(), 1u);
}

TEST_F(TimelineRows, SceneEmittersRunOverTheirOwnFramesWithTheirKeyedTracks) {
    SceneFx emitter = sceneFx(SceneFx::Particles);
    emitter.particleEmitterId = 3;
    emitter.particleStartFrame = 5;
    emitter.particleEndFrame = 30;
    emitter.emitterMotion = {EmitterMotionKey()};
    emitter.emitterArea = {EmitterAreaKey()};
    // The emitter is in both keys but gives one row, spanning its own 5..30 instead of the keys'
    // frames. Grain has no frames of its own, so it ends at 11, before the key at 12.
    hub->propKeyframes.sceneFxKeys[0] = {emitter, sceneFx(SceneFx::Grain)};
    hub->propKeyframes.sceneFxKeys[12] = {emitter};

    const std::vector<FxRow> rows = sceneFxRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(describe(rows[0]), "k6#0 clip-1 5..30");
    EXPECT_EQ(rows[0].emitterId, 3);
    EXPECT_EQ(rows[0].properties, (QStringList{"location", "area"}));
    EXPECT_EQ(describe(rows[1]), "k1#0 clip-1 0..11");
    EXPECT_TRUE(rows[1].properties.isEmpty());
}

TEST_F(TimelineRows, LayerDropPositionsAreTheNearestBlockBoundary) {
    hub->layers[2].fxKeys[0].stack = {figureFx(FigureFx::Blur), figureFx(FigureFx::Glow)};
    timeline.setLayerExpanded(2, true);
    // The top block holds the layer, its opacity and two effect rows.
    EXPECT_EQ(layerBlockTop(0, &timeline), 0);
    // Positions count blocks from the top, so position 1 lies below layer 2's four rows of height
    // 28.
    EXPECT_EQ(layerBlockTop(1, &timeline), 4 * 28);
    EXPECT_EQ(layerBlockTop(3, &timeline), 6 * 28);
    // Positions past the last block clamp to the bottom edge.
    EXPECT_EQ(layerBlockTop(9, &timeline), 6 * 28);
    EXPECT_EQ(layerDropPositionAt(-50, &timeline), 0);
    EXPECT_EQ(layerDropPositionAt(5 * 28, &timeline), 2);
    // 126 is exactly halfway between the boundaries at 112 and 140.
    EXPECT_EQ(layerDropPositionAt(4 * 28 + 14, &timeline), 1) << "a tie goes to the upper";
    EXPECT_EQ(layerDropPositionAt(1000, &timeline), 3);
}

} // namespace

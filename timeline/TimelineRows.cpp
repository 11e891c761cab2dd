/*
 * Turns the layers, effect stacks, effect clips and sound clips held by the Hub into the ordered
 * rows the advanced timeline shows. walkRows alone fixes that order; counting, listing and lookup
 * by index all run through it and so agree on which row has which index. Effect rows are built
 * from keyed stacks or from clips, and for the scene from both merged. An index means the same row
 * only while the Hub, the selection, the playhead and the expansion state stay as they are. The
 * pixel positions for layer drags count rows without the walk, so layerChildRows must match what
 * walkRows emits for a layer.
 */
#include "timeline/TimelineRows.h"

#include "core/Hub.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FxClipResolve.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/SceneKeyService.h"
#include "model/FigureFx.h"
#include "model/FxClip.h"
#include "model/SceneFx.h"
#include "timeline/AdvancedTimeline.h"

#include <algorithm>
#include <functional>
#include <map>

namespace {

Hub* hub() {
    return Hub::instance();
}

// Null for an index the Hub rejects, which is how the callers check their bounds. The pointer
// leads into the layers vector and must not be kept across a change to it.
const Layer* layerAt(int layer) {
    Hub* d = hub();
    return d->isValidLayer(layer) ? &d->layers[std::size_t(layer)] : nullptr;
}

// The value of the key in effect at the frame: the last key at or before it,
// or the first key when the frame lies before every key.
template <typename Value> const Value& keyInEffect(const std::map<int, Value>& keys, int frame) {
    // upper_bound finds the first key after the frame, so one step back gives the key in effect.
    // With keys at 5 and 10, frame 10 yields key 10, while frame 3 stays on begin() and yields key
    // 5. The map must not be empty, since begin() would then be end().
    auto it = keys.upper_bound(frame);
    if (it != keys.begin())
        --it;
    return it->second;
}

template <typename Entry> int countOfKind(const std::vector<Entry>& stack, int kind) {
    return int(std::count_if(stack.begin(), stack.end(),
                             [kind](const Entry& entry) { return entry.kind == kind; }));
}

// The frames over which the slot (the ordinal-th effect of a kind) exists in
// a keyed stack: from the first key that holds it to the frame before the
// first key after the last holding one; open when the last key holds it.
template <typename Value, typename StackOf>
void setSlotSpan(FxRow& row, const std::map<int, Value>& keys, StackOf stackOf) {
    const auto holds = [&](const Value& value) {
        // Ordinals start at 0, so a slot with ordinal 1 exists only where the stack has at least
        // two entries of the kind.
        return countOfKind(stackOf(value), row.fxKind) > row.ordinal;
    };
    auto first =
        std::find_if(keys.begin(), keys.end(), [&](const auto& key) { return holds(key.second); });
    row.firstFrame = first == keys.end() ? 0 : first->first;
    // Only the first and the last holding key count. A key between them that lacks the slot does
    // not split the span.
    auto last = std::find_if(keys.rbegin(), keys.rend(),
                             [&](const auto& key) { return holds(key.second); });
    if (last == keys.rend() || last == keys.rbegin()) {
        row.lastFrame = -1;
        return;
    }
    const auto after = last.base(); // the key following the last holding one
    // With keys at 0, 10 and 20 and the slot held by the first two, the span is 0 to 19.
    row.lastFrame = std::max(after->first - 1, row.firstFrame);
}

// Rows of a keyed stack: one per entry of the stack in effect, then rows for
// the slots that only other keys hold, kinds ascending. Each row starts as
// `base` with the slot's span; `fromEntry` completes the rows of entries.
template <typename Entry, typename Value, typename StackOf, typename FromEntry>
std::vector<FxRow> keyedStackRows(const std::map<int, Value>& keys,
                                  const std::vector<Entry>& current, StackOf stackOf,
                                  const FxRow& base, FromEntry fromEntry) {
    // The largest number of entries of each kind in any single key, which is the number of slots
    // that kind needs. Two entries of a kind at key 0 and one at key 10 give 2, not 3.
    std::map<int, int> maxCount;
    for (const auto& [frame, value] : keys) {
        std::map<int, int> counts;
        for (const Entry& entry : stackOf(value))
            ++counts[entry.kind];
        for (const auto& [kind, count] : counts)
            maxCount[kind] = std::max(maxCount[kind], count);
    }
    std::vector<FxRow> rows;
    // Hands out the ordinals per kind. Both loops below share it, so the second continues where
    // the entries in effect stopped.
    std::map<int, int> created;
    // The index is read from rows.size(), so each row has to be pushed before the next one is
    // made.
    const auto slotRow = [&](int kind) {
        FxRow row = base;
        row.index = int(rows.size());
        row.fxKind = kind;
        row.ordinal = created[kind]++;
        setSlotSpan(row, keys, stackOf);
        return row;
    };
    for (const Entry& entry : current) {
        FxRow row = slotRow(entry.kind);
        // Runs after the span is set, so the callback may replace it; the scene's emitters rely on
        // this.
        fromEntry(row, entry);
        rows.push_back(row);
    }
    for (const auto& [kind, count] : maxCount) {
        // slotRow raises created[kind], which ends the loop. If the stack in effect has one entry
        // of a kind and another key has two, one row with ordinal 1 is added. It gets no clip id,
        // because no entry completes it.
        while (created[kind] < count)
            rows.push_back(slotRow(kind));
    }
    return rows;
}

bool hasLayerFxClips(const Layer& layer, int layerIndex) {
    // A clip with layer -1 counts for every layer.
    return std::any_of(layer.fxClips.begin(), layer.fxClips.end(), [&](const FxClip& clip) {
        return clip.scope == LayerScope && (clip.layer == layerIndex || clip.layer == -1);
    });
}

bool windHasKeys() {
    return !hub()->propKeyframes.windKeys.empty();
}

// The rows of one layer's block below its Layer row.
int layerChildRows(int layer, const AdvancedTimeline* timeline) {
    if (!isExpandedLayer(timeline, layer))
        return 0;
    // The opacity row, which walkRows leaves out under the same condition.
    int rows = sceneRowsHidden() ? 0 : 1;
    // rowSpan applies the same expansion test as walkRows, which keeps this count equal to the
    // rows that are really visited.
    for (const FxRow& fxRow : layerFxRows(layer))
        rows += fxRow.rowSpan(timeline);
    return rows;
}

// Walks the display rows in order until `visit` returns true.
void walkRows(const AdvancedTimeline* timeline,
              const std::function<bool(const TimelineRow&)>& visit) {
    // Returns true when the visitor has stopped the walk, so that the caller stops as well instead
    // of going on to the next block.
    const auto visitFxRows = [&](const std::vector<FxRow>& fxRows) {
        for (const FxRow& fxRow : fxRows) {
            TimelineRow row;
            row.kind = TimelineRowKind::Fx;
            row.layer = fxRow.layer;
            row.fxRow = fxRow;
            if (visit(row))
                return true;
            if (fxRow.properties.isEmpty() || !timeline->isFxRowExpanded(fxRow.expansionKey()))
                continue;
            // The same row object is reused, so a property row also carries the layer and the
            // FxRow of the effect above it.
            row.kind = TimelineRowKind::FxProperty;
            for (const QString& name : fxRow.properties) {
                row.propertyName = name;
                if (visit(row))
                    return true;
            }
        }
        return false;
    };
    const auto sceneTrackRow = [](SceneTrack track) {
        TimelineRow row;
        row.kind = TimelineRowKind::SceneTrack;
        row.sceneTrack = track;
        return row;
    };

    const bool hidden = sceneRowsHidden();
    // Never 0, so without layers a Layer row for index 0 is still visited. It cannot be expanded,
    // because isExpandedLayer finds no layer there.
    const int n = timelineLayerCount();
    for (int i = 0; i < n; ++i) {
        // The highest layer index is shown on top: three layers appear as 2, 1, 0.
        const int layer = n - 1 - i;
        TimelineRow row;
        row.kind = TimelineRowKind::Layer;
        row.layer = layer;
        if (visit(row))
            return;
        if (!isExpandedLayer(timeline, layer))
            continue;
        if (!hidden) {
            row.kind = TimelineRowKind::LayerOpacity;
            if (visit(row))
                return;
        }
        if (visitFxRows(layerFxRows(layer)))
            return;
    }
    // Ends the walk after the layers, which drops the scene tracks, the scene effects, the wind
    // row and all sound rows together.
    if (hidden)
        return;
    // The effects track comes last because its expanded effect rows have to follow directly below
    // it.
    for (SceneTrack track : {SceneTrack::Camera, SceneTrack::Background, SceneTrack::Fx}) {
        if (visit(sceneTrackRow(track)))
            return;
    }
    if (timeline->sceneFxExpanded()) {
        if (visitFxRows(sceneFxRows()))
            return;
        if (windHasKeys()) {
            TimelineRow wind;
            wind.kind = TimelineRowKind::Wind;
            if (visit(wind))
                return;
        }
    }
    if (visit(sceneTrackRow(SceneTrack::Sound)))
        return;
    if (!timeline->soundExpanded())
        return;
    for (const SoundClip* clip : timelineSoundClips()) {
        // A clip row keeps the Sound track and changes only its kind, so scenePropRowType gives it
        // the sound row type too.
        TimelineRow row = sceneTrackRow(SceneTrack::Sound);
        row.kind = TimelineRowKind::SoundClip;
        row.soundClipId = clip->id;
        if (visit(row))
            return;
    }
}

} // namespace

bool isExpandedLayer(const AdvancedTimeline* timeline, int layer) {
    const Layer* entry = layerAt(layer);
    // Expansion is remembered by the layer's uid, so it follows the layer when its index changes.
    return entry && timeline->expandedLayers().contains(entry->uid);
}

// Uses the clip id where there is one, and otherwise the place in the list. Clip 7 gives "S:7" on
// the scene and "F4:7" on figure 4. A row without a clip is thus remembered by position, and its
// key changes when rows are added before it.
QString FxRow::expansionKey() const {
    const int id = clipId >= 0 ? clipId : index;
    switch (owner) {
    case FxRowOwner::Scene:
        return QStringLiteral("S:%1").arg(id);
    case FxRowOwner::Figure:
        return QStringLiteral("F%1:%2").arg(figureId).arg(id);
    case FxRowOwner::Layer:
        break;
    }
    // By the layer's uid, like the layer's own block, not by its place.
    const Layer* entry = layerAt(layer);
    return QStringLiteral("L%1:%2").arg(entry ? entry->uid : 0).arg(id);
}

// Without a timeline the row counts as collapsed. An expanded row with three properties spans 4.
int FxRow::rowSpan(const AdvancedTimeline* timeline) const {
    if (properties.isEmpty() || !timeline || !timeline->isFxRowExpanded(expansionKey()))
        return 1;
    return 1 + int(properties.size());
}

// Looks the clip up by id on each call, so a row may outlive its clip. The result points into the
// clip vector and is valid only until that vector changes. Figure rows search their layer's clips,
// because figure clips are stored there as well.
FxClip* FxRow::clip() const {
    if (clipId < 0)
        return nullptr;
    Hub* d = hub();
    std::vector<FxClip>* clips = nullptr;
    if (owner == FxRowOwner::Scene)
        clips = &d->propKeyframes.sceneFxClips;
    else if (d->isValidLayer(layer))
        clips = &d->layers[std::size_t(layer)].fxClips;
    if (!clips)
        return nullptr;
    auto it = std::find_if(clips->begin(), clips->end(),
                           [this](const FxClip& clip) { return clip.id == clipId; });
    return it == clips->end() ? nullptr : &*it;
}

// Looks in the scene state resolved at the playhead first, then in the keys. `fx` is written only
// when the result is true.
bool FxRow::emitterFx(SceneFx& fx) const {
    if (owner != FxRowOwner::Scene || !isScene || !SceneFx::isEmitterKind(fxKind))
        return false;
    Hub* d = hub();
    const std::vector<SceneFx> resolved =
        d->sceneKeys().getResolvedSceneState(d->playback().playhead).fxStack;
    const auto found = [&](const SceneFx& entry) {
        fx = entry;
        return true;
    };
    // Without an emitter id the slot decides: ordinal 1 takes the second resolved entry of the
    // kind, since `seen` advances only on entries of that kind. The keys are not searched in this
    // case.
    if (emitterId < 0) {
        int seen = 0;
        for (const SceneFx& entry : resolved) {
            if (entry.kind == fxKind && seen++ == ordinal)
                return found(entry);
        }
        return false;
    }
    const auto isEmitter = [this](const SceneFx& entry) {
        return entry.kind == fxKind && entry.particleEmitterId == emitterId;
    };
    for (const SceneFx& entry : resolved) {
        if (isEmitter(entry))
            return found(entry);
    }
    // The emitter may be absent from the state at the playhead. The earliest key that holds it
    // then supplies the data, so its row keeps its tracks.
    for (const auto& [frame, stack] : d->propKeyframes.sceneFxKeys) {
        for (const SceneFx& entry : stack) {
            if (isEmitter(entry))
                return found(entry);
        }
    }
    return false;
}

// Call this once per row: the tracks are put before whatever the properties hold, so a second call
// would list them twice. Rows that are not emitters stay unchanged.
void FxRow::addEmitterTracks() {
    SceneFx fx;
    if (!emitterFx(fx))
        return;
    QStringList tracks;
    if (!fx.emitterMotion.empty())
        tracks << QStringLiteral("location");
    // Size and area are listed for particles only; other emitter kinds can show just the location
    // track.
    if (fx.kind == SceneFx::Particles) {
        if (!fx.emitterSize.empty())
            tracks << QStringLiteral("size");
        if (!fx.emitterArea.empty())
            tracks << QStringLiteral("area");
    }
    properties = tracks + properties;
}

// Each call walks the rows from the top and rebuilds effect rows on the way. Code that needs many
// rows should take them from timelineRows once.
TimelineRow timelineRowAt(int row, const AdvancedTimeline* timeline) {
    TimelineRow result;
    if (row < 0 || !timeline)
        return result;
    int index = 0;
    walkRows(timeline, [&](const TimelineRow& visited) {
        if (index++ != row)
            return false;
        result = visited;
        return true;
    });
    return result;
}

int timelineRowCount(const AdvancedTimeline* timeline) {
    if (!timeline)
        return 0;
    int count = 0;
    // Returning false keeps the walk going to the end; true would stop the count early.
    walkRows(timeline, [&count](const TimelineRow&) {
        ++count;
        return false;
    });
    return count;
}

std::vector<TimelineRow> timelineRows(const AdvancedTimeline* timeline) {
    std::vector<TimelineRow> rows;
    if (!timeline)
        return rows;
    walkRows(timeline, [&rows](const TimelineRow& visited) {
        rows.push_back(visited);
        return false;
    });
    return rows;
}

int timelineLayerCount() {
    return std::max(1, int(hub()->layers.size()));
}

bool sceneRowsHidden() {
    const Hub* d = hub();
    return d->clips().clipEditActive || d->characterCommands().characterWorkspaceActive;
}

// The first source that applies wins: the selected figure, then the layer's clips, then its keyed
// stack. A selected figure wins even when it has no effects, so selecting one can change the row
// count and shift the indices below.
std::vector<FxRow> layerFxRows(int layer) {
    const Layer* source = layerAt(layer);
    if (!source)
        return {};
    if (const int figure = selectedFigureOnLayer(layer); figure >= 0)
        return figureFxRows(layer, figure);
    if (hasLayerFxClips(*source, layer))
        return clipFxRows(source->fxClips, FxRowOwner::Layer, layer, -1);
    return layerStackFxRows(layer);
}

// The figure must be in the frame in effect at the playhead, otherwise there are no rows, even if
// it has clips.
std::vector<FxRow> figureFxRows(int layer, int figureId) {
    const Layer* source = layerAt(layer);
    const Frame* frame = source ? source->frameAtOrBefore(hub()->playback().playhead) : nullptr;
    const Figure* figure = frame ? frame->findFigure(figureId) : nullptr;
    if (!figure)
        return {};
    if (hasFigureFxClips(source->fxClips, figureId))
        return clipFxRows(source->fxClips, FxRowOwner::Figure, layer, figureId);
    std::vector<FxRow> rows;
    std::map<int, int> created;
    // These rows keep the default span, 0 and open-ended, because the stack is read from a single
    // frame.
    for (const FigureFx& entry : figure->fxStack) {
        FxRow row;
        row.owner = FxRowOwner::Figure;
        row.layer = layer;
        row.figureId = figureId;
        row.clipId = entry.clipId;
        row.index = int(rows.size());
        row.ordinal = created[entry.kind]++;
        row.fxKind = entry.kind;
        rows.push_back(row);
    }
    return rows;
}

std::vector<FxRow> layerStackFxRows(int layer) {
    const Layer* source = layerAt(layer);
    // Besides a missing layer this catches empty keys, which keyInEffect must not be given.
    if (!source || source->fxKeys.empty())
        return {};
    // The explicit reference return type avoids copying a stack for every key that is tested.
    const auto stackOf = [](const LayerFxKey& key) -> const std::vector<FigureFx>& {
        return key.stack;
    };
    FxRow base;
    base.owner = FxRowOwner::Layer;
    base.layer = layer;
    return keyedStackRows(
        source->fxKeys, keyInEffect(source->fxKeys, hub()->playback().playhead).stack, stackOf,
        base, [](FxRow& row, const FigureFx& entry) { row.clipId = entry.clipId; });
}

std::vector<FxRow> clipFxRows(const std::vector<FxClip>& clips, FxRowOwner owner, int layer,
                              int figureId) {
    // Mapped case by case because the two enumerations number their values differently; a cast
    // would pick the wrong scope.
    const int scope = owner == FxRowOwner::Scene   ? SceneScope
                      : owner == FxRowOwner::Layer ? LayerScope
                                                   : FigureScope;
    std::vector<const FxClip*> matching;
    for (const FxClip& clip : clips) {
        if (clip.scope != scope)
            continue;
        // A negative figure id lets the clips of all figures through; each row then takes the
        // figure id from its clip.
        if (scope == FigureScope && figureId >= 0 && clip.figure != figureId)
            continue;
        if (scope == LayerScope && layer >= 0 && clip.layer != -1 && clip.layer != layer)
            continue;
        matching.push_back(&clip);
    }
    // Sorts pointers, so the clips themselves stay in place. A clip with stack 1 and id 9 comes
    // before one with stack 2 and id 1; the id decides between equal stacks.
    std::stable_sort(matching.begin(), matching.end(), [](const FxClip* a, const FxClip* b) {
        return a->stack != b->stack ? a->stack < b->stack : a->id < b->id;
    });
    std::vector<FxRow> rows;
    std::map<int, int> created;
    for (const FxClip* clip : matching) {
        FxRow row;
        row.owner = owner;
        row.layer = layer;
        row.figureId = figureId >= 0 ? figureId : clip->figure;
        row.clipId = clip->id;
        row.index = int(rows.size());
        // Counted after sorting, so the ordinal follows the stack order. mergeFxRows pairs rows by
        // it.
        row.ordinal = created[clip->type]++;
        row.fxKind = clip->type;
        row.isScene = owner == FxRowOwner::Scene;
        row.firstFrame = clip->in;
        row.lastFrame = clip->out;
        for (const FxProperty& property : clip->props) {
            if (property.animated)
                row.properties << property.id;
        }
        rows.push_back(row);
    }
    return rows;
}

// Keeps the order of the stack rows, replaces each by its clip row where one matches, and appends
// the clip rows left over. A clip row is used at most once.
std::vector<FxRow> mergeFxRows(const std::vector<FxRow>& stackRows,
                               const std::vector<FxRow>& clipRows) {
    if (stackRows.empty())
        return clipRows;
    if (clipRows.empty())
        return stackRows;
    std::vector<bool> taken(clipRows.size(), false);
    const auto findFree = [&](const auto& matches) {
        for (std::size_t i = 0; i < clipRows.size(); ++i) {
            if (!taken[i] && matches(clipRows[i]))
                return int(i);
        }
        return -1;
    };
    std::vector<FxRow> result;
    for (const FxRow& stackRow : stackRows) {
        int match = -1;
        if (stackRow.clipId >= 0)
            match =
                findFree([&](const FxRow& clipRow) { return clipRow.clipId == stackRow.clipId; });
        if (match < 0) {
            // Also tried when the stack row names a clip that is not free or not in the list. The
            // second stack entry of a kind then pairs with the second clip row of that kind.
            match = findFree([&](const FxRow& clipRow) {
                return clipRow.fxKind == stackRow.fxKind && clipRow.ordinal == stackRow.ordinal;
            });
        }
        if (match < 0) {
            result.push_back(stackRow);
            continue;
        }
        taken[std::size_t(match)] = true;
        // Span, ordinal and properties come from the clip row. Only the emitter id is carried
        // over, since clipFxRows leaves it at -1 and emitterFx needs it to find the right emitter.
        FxRow merged = clipRows[std::size_t(match)];
        if (merged.emitterId < 0)
            merged.emitterId = stackRow.emitterId;
        result.push_back(merged);
    }
    for (std::size_t i = 0; i < clipRows.size(); ++i) {
        if (!taken[i])
            result.push_back(clipRows[i]);
    }
    // Both lists count from 0, so the merged rows would share indices. Rows without a clip use the
    // index in their expansion key and would otherwise expand together.
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i].index = int(i);
    return result;
}

std::vector<FxRow> sceneFxRows() {
    const PropKeyframes& tracks = hub()->propKeyframes;
    std::vector<FxRow> rows = sceneStackFxRows();
    if (!tracks.sceneFxClips.empty())
        rows = mergeFxRows(rows, clipFxRows(tracks.sceneFxClips, FxRowOwner::Scene, -1, -1));
    // Has to follow the merge, which settles the emitter id and the clip properties that the
    // tracks are placed before.
    for (FxRow& row : rows)
        row.addEmitterTracks();
    return rows;
}

std::vector<FxRow> sceneStackFxRows() {
    Hub* d = hub();
    const std::map<int, std::vector<SceneFx>>& keys = d->propKeyframes.sceneFxKeys;
    if (keys.empty())
        return {};
    std::vector<SceneFx> current =
        d->sceneKeys().getResolvedSceneState(d->playback().playhead).fxStack;
    // If nothing is resolved at the playhead, the raw key in effect supplies the entries. The
    // check above ensures there is at least one key.
    if (current.empty())
        current = keyInEffect(keys, d->playback().playhead);
    const auto stackOf = [](const std::vector<SceneFx>& stack) -> const std::vector<SceneFx>& {
        return stack;
    };
    FxRow base;
    base.owner = FxRowOwner::Scene;
    base.isScene = true;
    return keyedStackRows(keys, current, stackOf, base, [](FxRow& row, const SceneFx& entry) {
        row.clipId = entry.clipId;
        if (isEmitterFx(entry)) {
            // An emitter runs over its own frames, not over a slot of the keys.
            row.emitterId = entry.particleEmitterId;
            // Replaces the span that keyedStackRows took from the keys. A start of -5 is shown
            // from 0; the end is taken as it is.
            row.firstFrame = std::max(0, entry.particleStartFrame);
            row.lastFrame = entry.particleEndFrame;
        }
    });
}

int selectedFigureOnLayer(int layer) {
    const Hub* d = hub();
    if (layer != d->currentLayer || d->selection().selectedFigureIds.empty())
        return -1;
    const Layer* source = layerAt(layer);
    const Frame* frame = source ? source->frameAtOrBefore(d->playback().playhead) : nullptr;
    // Only the first selected figure counts. If it is not in the frame the result is -1, even when
    // another selected figure is.
    const int figureId = d->selection().selectedFigureIds.front();
    return frame && frame->findFigure(figureId) ? figureId : -1;
}

// The pointers lead into the Hub's clip list and become invalid when clips are added or removed.
std::vector<SoundClip*> timelineSoundClips() {
    std::vector<SoundClip*> clips;
    for (SoundClip& clip : hub()->soundClips.clips) {
        if (!clip.soundFile.isEmpty())
            clips.push_back(&clip);
    }
    std::sort(clips.begin(), clips.end(), [](const SoundClip* a, const SoundClip* b) {
        return a->startFrame != b->startFrame ? a->startFrame < b->startFrame : a->id < b->id;
    });
    return clips;
}

// Counts only the rows below the Layer rows, not the Layer rows themselves or anything of the
// scene.
int expandedLayersRowCount(const AdvancedTimeline* timeline) {
    if (!timeline)
        return 0;
    int rows = 0;
    for (int layer = 0; layer < timelineLayerCount(); ++layer)
        rows += layerChildRows(layer, timeline);
    return rows;
}

// Position 0 is the top edge and position n the bottom edge of the lowest block. If the top layer
// is expanded with two child rows, position 1 lies at (1 + 2) * 28 = 84. Without a timeline all
// layers count as collapsed.
int layerBlockTop(int position, const AdvancedTimeline* timeline) {
    const int n = timelineLayerCount();
    position = std::clamp(position, 0, n);
    int rows = 0;
    for (int i = 0; i < position; ++i)
        rows += 1 + (timeline ? layerChildRows(n - 1 - i, timeline) : 0);
    return rows * timelineRowHeight;
}

int layerDropPositionAt(int y, const AdvancedTimeline* timeline) {
    int best = 0;
    int bestDistance = std::abs(y - layerBlockTop(0, timeline));
    for (int p = 1; p <= timelineLayerCount(); ++p) {
        const int distance = std::abs(y - layerBlockTop(p, timeline));
        // The strict comparison keeps the upper boundary on a tie. With collapsed layers, y 14 is
        // 14 away from both 0 and 28 and gives position 0, while y 15 gives 1. The result is a gap
        // from 0 to n counted from the top, not a layer index.
        if (distance < bestDistance) {
            best = p;
            bestDistance = distance;
        }
    }
    return best;
}

namespace {

// Each test walks the rows anew. To compare one row with several kinds, fetch it once with
// timelineRowAt, as isLayerChildRow does.
bool rowIs(int row, const AdvancedTimeline* timeline, TimelineRowKind kind) {
    return timelineRowAt(row, timeline).kind == kind;
}

} // namespace

bool isLayerRow(int row, const AdvancedTimeline* timeline) {
    return rowIs(row, timeline, TimelineRowKind::Layer);
}

bool isLayerOpacityRow(int row, const AdvancedTimeline* timeline) {
    return rowIs(row, timeline, TimelineRowKind::LayerOpacity);
}

bool isFxRow(int row, const AdvancedTimeline* timeline) {
    return rowIs(row, timeline, TimelineRowKind::Fx);
}

bool isFxPropertyRow(int row, const AdvancedTimeline* timeline) {
    return rowIs(row, timeline, TimelineRowKind::FxProperty);
}

bool isWindRow(int row, const AdvancedTimeline* timeline) {
    return rowIs(row, timeline, TimelineRowKind::Wind);
}

bool isSceneTrackRow(int row, const AdvancedTimeline* timeline) {
    return rowIs(row, timeline, TimelineRowKind::SceneTrack);
}

bool isSoundClipRow(int row, const AdvancedTimeline* timeline) {
    return rowIs(row, timeline, TimelineRowKind::SoundClip);
}

bool isLayerChildRow(int row, const AdvancedTimeline* timeline) {
    const TimelineRow r = timelineRowAt(row, timeline);
    if (r.kind == TimelineRowKind::LayerOpacity)
        return true;
    // Scene effects use the same two row kinds, so the owner has to tell them apart.
    return (r.kind == TimelineRowKind::Fx || r.kind == TimelineRowKind::FxProperty) &&
           r.fxRow.owner != FxRowOwner::Scene;
}

int rowLayerIndex(int row, const AdvancedTimeline* timeline) {
    // Gives -1 for scene and sound rows as well as for an index outside the rows.
    return timelineRowAt(row, timeline).layer;
}

int scenePropRowType(int row, const AdvancedTimeline* timeline) {
    return scenePropRowType(timelineRowAt(row, timeline));
}

int scenePropRowType(const TimelineRow& row) {
    // Decided by the track, not by the row kind. The row types are ordered differently from
    // SceneTrack, so a cast would confuse sound and background.
    switch (row.sceneTrack) {
    case SceneTrack::Camera:
        return TimelineRowSelection::CameraRow;
    case SceneTrack::Sound:
        return TimelineRowSelection::SoundRow;
    case SceneTrack::Background:
        return TimelineRowSelection::BackgroundRow;
    case SceneTrack::Fx:
        return TimelineRowSelection::FxRow;
    // Effect, property and wind rows have no track, so they end here even when they belong to the
    // scene.
    case SceneTrack::None:
        break;
    }
    return -1;
}

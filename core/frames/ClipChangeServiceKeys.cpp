// Clip-change keys: the clip frame, look offset and morph weights a segment
// shows at a frame, setting them at the playhead, and their live previews.
#include "core/Hub.h"

#include "core/MorphServices.h"
#include "core/MotionServices.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SegmentEdit.h"
#include "core/figures/SelectionService.h"
#include "core/frames/ClipChangeService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"

#include <algorithm>
#include <utility>

// Clip-change keys: what a clip or image segment shows (clip frame, image,
// look offset, morph weights) at any frame, and setting it at the playhead
// without splitting the figures' tween.

namespace {

// Null when the figure is missing from the frame or has no such segment, so callers test the
// result before use. The pointer leads into the figure's own segment list and is good only until
// that list changes.
const Segment* segmentIn(const Frame& frame, int figureId, int segmentId) {
    const Figure* figure = frame.findFigure(figureId);
    const int index = figure ? figure->segmentIndex(segmentId) : -1;
    return index < 0 ? nullptr : &figure->segments[std::size_t(index)];
}

// Reuses the const lookup so both follow one rule. Casting the const away is sound because the
// frame passed in is itself mutable.
Segment* segmentIn(Frame& frame, int figureId, int segmentId) {
    return const_cast<Segment*>(segmentIn(std::as_const(frame), figureId, segmentId));
}

bool showsClip(const Segment& segment) {
    return segment.segGroupId != -1;
}

// A clip group wins: a segment that carries both a clip group and an image group counts as a clip,
// so the two modes never overlap. A segment with neither is in neither mode.
bool inImageMode(const Segment& segment) {
    return segment.segGroupId == -1 && segment.imageGroupId != -1;
}

// A value carried by a key of the layer, in key order.
template <typename Value> struct Sample {
    int frame = 0;
    Value value;
    // True for a sample read from a full key, which speaks for every morph name, even those it
    // doesn't list. A clip-only-change key speaks just for the names it holds.
    bool fullKey = false;
};

// The eased progress of frame a from the sample at g to the one at n: the gap
// between them stands where a tween's span stands, with the easing of the
// full key that governs g.
double sampleProgress(const Hub& hub, int layerIndex, int g, int n, int a) {
    // Needs g to be a key of the layer, since at() throws otherwise, and n to lie after g. For
    // samples at 10 and 20 and frame 15, the span is 10 and the offset 5, whatever keys without a
    // sample stand between them.
    const auto& frames = hub.layers[std::size_t(layerIndex)].frames;
    int governing = g;
    // A clip-only-change key doesn't supply the easing itself, so it comes from the full key
    // before it. If none is found, preset 0 and step 1 stay in force.
    if (frames.at(g).clipOnlyChange)
        governing = hub.frames().previousFullKeyAt(layerIndex, g);
    int preset = 0;
    int step = 1;
    if (const auto key = frames.find(governing); key != frames.end()) {
        preset = key->second.tweenType;
        step = key->second.tweenStepAmount;
    }
    return FrameService::getTweenProgress(n - g, a - g, preset, step);
}

// The last sample at or before a and the first after it, from those that count.
template <typename Value, typename Counts>
std::pair<const Sample<Value>*, const Sample<Value>*>
samplesAround(const std::vector<Sample<Value>>& samples, int a, Counts counts) {
    // Relies on the samples being in ascending frame order, as the loop stops at the first counted
    // one past a. With samples at 1, 10 and 20 and a = 10, the result is 10 and 20; with a = 0,
    // prev is null. Both pointers lead into the caller's vector, which must outlive them.
    const Sample<Value>* prev = nullptr;
    const Sample<Value>* next = nullptr;
    for (const Sample<Value>& sample : samples) {
        if (!counts(sample))
            continue;
        if (sample.frame <= a) {
            prev = &sample;
        } else {
            next = &sample;
            break;
        }
    }
    return {prev, next};
}

// A new clip-only-change key widens the strip and changes what every
// onion skin and panel shows.
void refreshAfterNewClipKey(Hub& hub) {
    tellOnionSkinsChanged();
    tellKeyCountChanged();
    hub.redrawCanvasAndTimeline();
    hub.updateProperties();
    hub.markModified(layerFramesChange(hub.currentLayer));
}

// The examined value of a clip-change entry; -2 (unchanged) marks a key that
// leaves the clip as it was.
bool setsClipState(const Frame& key, int figureId, int segmentId, bool secondValue) {
    // An entry may exist just for a look offset or morph weights, so its presence alone isn't
    // enough. A recorded -1 does count: it means that none is shown, which differs from leaving
    // the value alone.
    const ClipChange* change = key.clipChangeFor(figureId, segmentId);
    if (!change)
        return false;
    const int value = secondValue ? change->imageIndex : change->groupFrame;
    return value != ClipChange::NotRecorded;
}

} // namespace

// ---- Reading
// -------------------------------------------------------------------------------------

int ClipChangeService::effectiveClipFrame(int layerIndex, int figureId, int segmentId,
                                          bool imageIndex) const {
    // Clip frames and image indexes are held from key to key, never blended. The key that owns the
    // playhead is found first, then seekClipChangeFrame goes back to the key that decides the
    // value. With a full key at 1 showing clip frame 3 and a clip-only-change key at 10 that
    // records just a look, playhead 12 gives owner 10, decider 1 and the result 3.
    if (!m_hub.isValidLayer(layerIndex))
        return -1;
    const KeyPosition owner =
        m_hub.frames().findKeyForFrame(std::max(m_hub.playback().playhead, 0), layerIndex, false);
    if (owner.key < 0)
        return -1;
    const int decider = seekClipChangeFrame(owner.key, layerIndex, figureId, segmentId, imageIndex);
    const Frame* key = decider < 0 ? nullptr : keyAt(m_hub.layers, layerIndex, decider);
    if (!key)
        return -1;
    if (key->clipOnlyChange) {
        const ClipChange* change = key->clipChangeFor(figureId, segmentId);
        if (!change)
            return -1;
        return imageIndex ? change->imageIndexOrNone() : change->groupFrameOrPlayOn();
    }
    const Segment* segment = segmentIn(*key, figureId, segmentId);
    if (!segment)
        return -1;
    return imageIndex ? segment->imageIndex : segment->segGroupFrame;
}

QPointF ClipChangeService::getLookOffsetAt(int frame, int layerIndex, int figureId,
                                           int segmentId) const {
    if (!m_hub.isValidLayer(layerIndex) || m_hub.layers[std::size_t(layerIndex)].frames.empty())
        return {};
    // Gathers the keys that say something about the look. Clip-only-change keys without a look,
    // and full keys where the segment is missing or shows no clip, add no sample, so the blend
    // runs straight across them.
    std::vector<Sample<QPointF>> samples;
    for (const auto& [at, key] : m_hub.layers[std::size_t(layerIndex)].frames) {
        if (key.clipOnlyChange) {
            const ClipChange* change = key.clipChangeFor(figureId, segmentId);
            if (change && change->hasLook)
                samples.push_back({at, QPointF(change->lookX, change->lookY), false});
        } else if (const Segment* segment = segmentIn(key, figureId, segmentId);
                   segment && showsClip(*segment)) {
            samples.push_back({at, segment->lookOffset(), true});
        }
    }
    const auto [prev, next] = samplesAround(samples, frame, [](const auto&) { return true; });
    QPointF result;
    // On a sample, or past the last one, the stored value is used as it is, with no easing. Before
    // the first sample prev is null and the offset stays at zero.
    if (prev && (!next || frame == prev->frame)) {
        result = prev->value;
    } else if (prev) {
        const double t = sampleProgress(m_hub, layerIndex, prev->frame, next->frame, frame);
        // At progress 0.5 between (0, 0) and (10, 4) this gives (5, 2).
        result = prev->value + (next->value - prev->value) * t;
    }
    // The preview isn't tied to a frame: while it is present it replaces the offset at every frame
    // asked for on that layer. The live drive is consulted after it and therefore wins over both
    // the preview and the keys.
    if (lookPreview.present && lookPreview.layerIndex == layerIndex &&
        lookPreview.figureId == figureId && lookPreview.segmentId == segmentId)
        result = lookPreview.offset;
    if (const QPointF* live = liveLookOffsetFor(layerIndex, frame, figureId, segmentId))
        result = *live;
    return result;
}

QMap<QString, double> ClipChangeService::getMorphWeightsAt(int frame, int layerIndex, int figureId,
                                                           int segmentId) const {
    // Each morph name is blended on its own, because clip-only-change keys may hold just some of
    // the names and the samples around a frame can differ from name to name. The names are
    // gathered over all samples first, so one that appears only in a later key is blended in as
    // well.
    QMap<QString, double> result;
    if (!m_hub.isValidLayer(layerIndex) || m_hub.layers[std::size_t(layerIndex)].frames.empty())
        return result;
    using Weights = QMap<QString, double>;
    std::vector<Sample<Weights>> samples;
    QStringList names;
    const auto noteNames = [&names](const Weights& weights) {
        for (const QString& name : weights.keys()) {
            if (!names.contains(name))
                names.push_back(name);
        }
    };
    for (const auto& [at, key] : m_hub.layers[std::size_t(layerIndex)].frames) {
        if (key.clipOnlyChange) {
            const ClipChange* change = key.clipChangeFor(figureId, segmentId);
            if (change && !change->morphWeights.isEmpty()) {
                samples.push_back({at, change->morphWeights, false});
                noteNames(change->morphWeights);
            }
        } else if (const Segment* segment = segmentIn(key, figureId, segmentId);
                   segment && showsClip(*segment)) {
            samples.push_back({at, segment->morphWeights, true});
            noteNames(segment->morphWeights);
        }
    }
    for (const QString& name : names) {
        // A full key without the name holds it at 0; a clip-only-change key
        // without it leaves it to the keys around.
        const auto [prev, next] = samplesAround(samples, frame, [&name](const auto& sample) {
            // Take full key 1 with A at 0, clip-only-change key 5 with B at 1, and full key 9 with
            // A at 1. At frame 3, A runs from key 1 to key 9, passing over key 5, while B runs
            // from 0 at key 1 to 1 at key 5.
            return sample.fullKey || sample.value.contains(name);
        });
        // Before its first sample a name is left out of the result, not set to 0. That matters to
        // getSegmentMorphWeights, which tells an empty map from one that holds zeros.
        if (!prev)
            continue;
        const double from = prev->value.value(name, 0.0);
        if (!next || frame == prev->frame) {
            result[name] = from;
            continue;
        }
        const double t = sampleProgress(m_hub, layerIndex, prev->frame, next->frame, frame);
        result[name] = from + (next->value.value(name, 0.0) - from) * t;
    }
    // The preview overwrites just the names it holds; the others keep their blended values. A
    // layer without samples for the segment ignores it, so a preview alone doesn't make such a
    // layer look as if it carried weights.
    if (!samples.empty() && morphPreview.targets(layerIndex, figureId, segmentId)) {
        for (auto preview = morphPreview.weights.begin(); preview != morphPreview.weights.end();
             ++preview)
            result[preview.key()] = preview.value();
    }
    // Applied last, so a live weight replaces a previewed or keyed weight of the same name. Unlike
    // the preview, it doesn't depend on the layer having samples.
    if (const Weights* live = liveMorphWeightsFor(layerIndex, frame, figureId, segmentId)) {
        for (auto weight = live->begin(); weight != live->end(); ++weight)
            result[weight.key()] = weight.value();
    }
    return result;
}

QMap<QString, double> ClipChangeService::getSegmentMorphWeights(int frame, const Figure& figure,
                                                                const Segment& segment) const {
    if (!showsClip(segment))
        return {};
    // Layers are tried in index order and the first non-empty map is taken whole; weights of
    // several layers are not merged. A map whose weights are all 0 still counts as found.
    for (int i = 0; i < int(m_hub.layers.size()); ++i) {
        QMap<QString, double> weights = getMorphWeightsAt(frame, i, figure.id, segment.id);
        if (!weights.isEmpty())
            return weights;
    }
    return segment.morphWeights;
}

// ---- Setting at the playhead
// -----------------------------------------------------------------------

void ClipChangeService::setClipValueAtPlayhead(int layerIndex, int figureId, int segmentId,
                                               bool clipLook,
                                               const std::function<void(Frame&)>& writeEntry,
                                               const std::function<void(Segment&)>& writeSegment) {
    // Shared by the look, morph and clip frame setters. At most one of the two writers runs:
    // writeEntry for a new or existing clip-only-change key, writeSegment for a full key. Nothing
    // is set when the layer has no frames or no key owns the playhead.
    if (!m_hub.isValidLayer(layerIndex) || m_hub.layers[std::size_t(layerIndex)].frames.empty())
        return;
    const int p = std::max(m_hub.playback().playhead, 0);
    const KeyPosition owner = m_hub.frames().findKeyForFrame(p, layerIndex, false);
    if (owner.key < 0)
        return;
    tellLayerFramesChanged(layerIndex);
    // The setters for look offsets and morph weights pass true here; the one for clip frames and
    // images passes false and leaves the cache in place.
    if (clipLook)
        m_hub.clearGroupCache();
    Layer& layer = m_hub.layers[std::size_t(layerIndex)];
    Frame& key = layer.frames.at(owner.key);
    if (owner.offset != 0) {
        // Between keys: a clip-only-change key keeps the figures' tween whole.
        const int governing = key.clipOnlyChange
                                  ? m_hub.frames().previousFullKeyAt(layerIndex, owner.key)
                                  : owner.key;
        // Getting the governing key back means that no full key follows it. There is then no tween
        // to keep whole, and no key is made.
        if (m_hub.frames().nextFullKeyAfter(layerIndex, governing) == governing)
            return;
        // The new key holds just the value being set. Whatever it doesn't record is still read
        // from the keys around it, so setting a look here leaves the clip frame and the morph
        // weights as they were.
        Frame made;
        made.clipOnlyChange = true;
        writeEntry(made);
        layer.frames[p] = made;
        if (!m_hub.noUndo)
            Undo::instance()->addFrameInsert(made, p, layerIndex);
        refreshAfterNewClipKey(m_hub);
        return;
    }
    if (!key.clipOnlyChange) {
        // Looked up before the undo edit begins, so a missing segment returns without leaving an
        // edit open.
        Segment* segment = segmentIn(key, figureId, segmentId);
        if (!segment)
            return;
        // The edit must begin before the write, to hold the old state, and be committed after it.
        // Both calls depend on noUndo, so they run as a pair or not at all.
        if (!m_hub.noUndo)
            Undo::instance()->beginFrameEdit(key, owner.key, layerIndex);
        writeSegment(*segment);
        if (!m_hub.noUndo)
            Undo::instance()->commitFrameEdit(key);
        m_hub.updateThumbnail(owner.key);
    } else {
        // No segment is needed here: the writer puts the value into the key's entry by figure and
        // segment id.
        if (!m_hub.noUndo)
            Undo::instance()->beginFrameEdit(key, owner.key, layerIndex);
        writeEntry(key);
        if (!m_hub.noUndo)
            Undo::instance()->commitFrameEdit(key);
    }
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
    m_hub.markModified(keyContentChange(layerIndex, owner.key));
}

void ClipChangeService::setLookOffset(int layerIndex, int figureId, int segmentId, QPointF offset) {
    // The preview must go first. getLookOffsetAt lets it replace the keyed value, so a preview
    // left in place would hide the offset stored here.
    lookPreview = LookPreview();
    setClipValueAtPlayhead(
        layerIndex, figureId, segmentId, true,
        [&](Frame& frame) { frame.setClipLook(figureId, segmentId, offset.x(), offset.y()); },
        [&](Segment& segment) { segment.setLookOffset(offset); });
}

void ClipChangeService::setMorphWeight(int layerIndex, int figureId, int segmentId,
                                       const QString& name, double weight) {
    // An empty name would become a weight of its own in the map, so it is refused. morphPreview
    // isn't touched by this setter: as long as it targets the segment, its weights are shown over
    // the stored ones until clearMorphWeightPreview drops them.
    if (name.isEmpty())
        return;
    setClipValueAtPlayhead(
        layerIndex, figureId, segmentId, true,
        [&](Frame& frame) { frame.setClipMorphWeight(figureId, segmentId, name, weight); },
        [&](Segment& segment) { segment.morphWeights[name] = weight; });
}

void ClipChangeService::setSegmentClipFrame(int layerIndex, int figureId, int segmentId, int value,
                                            bool imageIndex) {
    setClipValueAtPlayhead(
        layerIndex, figureId, segmentId, false,
        [&](Frame& frame) {
            // Just one of the two slots gets the value; the other is passed as NotRecorded, so a
            // search for that kind of value passes over this key to an earlier one. For image
            // index 4 the call passes NotRecorded, then 4.
            frame.setClipFrame(figureId, segmentId, imageIndex ? ClipChange::NotRecorded : value,
                               imageIndex ? value : ClipChange::NotRecorded);
        },
        [&](Segment& segment) {
            if (imageIndex)
                segment.imageIndex = value;
            else
                segment.segGroupFrame = value;
        });
}

void ClipChangeService::previewLookOffset(int layerIndex, int figureId, int segmentId,
                                          QPointF offset) {
    // There is one preview slot, so previewing another segment replaces the earlier one. No key is
    // written and no undo step is made.
    lookPreview = {true, layerIndex, figureId, segmentId, offset};
    tellPictureChanged();
}

// ---- The clip index control and stepping
// ---------------------------------------------------------

void ClipChangeService::setClipIndex(int value, bool dragging) {
    // Works on the first selected figure and the selected segment. A drag calls this repeatedly
    // with dragging set and ends with one call without it; clipIndexNewKey and
    // clipIndexUndoPending carry the drag's state between the calls, so that the whole drag
    // becomes one undo step. A single call without dragging goes through the same branches and
    // finishes at once.
    const int figureId = m_hub.selection().selectedFigureIds.empty()
                             ? -1
                             : m_hub.selection().selectedFigureIds.front();
    const int segmentId = m_hub.selection().selectedSegment;
    if (figureId < 0 || segmentId < 0 || !m_hub.isValidLayer(m_hub.currentLayer))
        return;
    if (Frame* session =
            morphServices().isMorphSessionOpen() ? morphServices().editedMorphDrawing() : nullptr) {
        // Inside a morph session the value poses the drawing; no key, no undo step.
        if (Segment* segment = segmentIn(*session, figureId, segmentId)) {
            if (inImageMode(*segment))
                segment->imageIndex = value;
            else if (showsClip(*segment))
                segment->segGroupFrame = value;
        }
        m_hub.markModified(keyContentChange(-1, m_hub.playback().currentKey));
        if (dragging) {
            m_hub.redrawCanvas();
            m_hub.updateProperties();
        } else {
            // The edit is recorded just by the call that ends the drag; the calls before it merely
            // redraw.
            morphServices().recordMorphEdit();
            m_hub.redrawCanvasAndTimeline();
        }
        return;
    }
    Layer& layer = m_hub.layers[std::size_t(m_hub.currentLayer)];
    if (layer.frames.empty())
        return;
    const int p = std::max(m_hub.playback().playhead, 0);
    const KeyPosition owner = m_hub.frames().findKeyForFrame(p, m_hub.currentLayer, false);
    if (owner.key < 0)
        return;
    // A clip-only-change key holds entries in place of segments, so the governing full key is
    // asked whether the segment shows a clip or an image.
    const int governing = layer.frames.at(owner.key).clipOnlyChange
                              ? m_hub.frames().previousFullKeyAt(m_hub.currentLayer, owner.key)
                              : owner.key;
    const Frame* decider = keyAt(m_hub.layers, m_hub.currentLayer, governing);
    const Segment* shown = decider ? segmentIn(*decider, figureId, segmentId) : nullptr;
    if (!shown)
        return;
    const bool imageMode = inImageMode(*shown);
    tellLayerFramesChanged(m_hub.currentLayer);
    // Writes to either kind of key. The mode was settled above from the full key, which is why
    // this also works on a new key that has no segments yet.
    const auto apply = [&](Frame& frame) {
        if (frame.clipOnlyChange) {
            frame.setClipFrame(figureId, segmentId, imageMode ? ClipChange::NotRecorded : value,
                               imageMode ? value : ClipChange::NotRecorded);
        } else if (Segment* segment = segmentIn(frame, figureId, segmentId)) {
            (imageMode ? segment->imageIndex : segment->segGroupFrame) = value;
        }
    };
    // The key this drag made is recorded once, when the drag ends.
    const auto recordNewKey = [&] {
        // Reads the key back from the layer, so the undo step holds the value the drag ended on.
        // Clearing the marker makes later changes to this key count as ordinary edits.
        if (!m_hub.noUndo)
            Undo::instance()->addFrameInsert(layer.frames.at(p), p, m_hub.currentLayer);
        clipIndexNewKey = -1;
    };
    // With keys at 1 and 20 and the playhead at 8, the first drag call makes key 8 and notes it in
    // clipIndexNewKey. On the next call key 8 owns the playhead with offset 0, so control passes
    // to the branch for the noted key below.
    if (owner.offset != 0) {
        if (m_hub.frames().nextFullKeyAfter(m_hub.currentLayer, governing) == governing)
            return;
        Frame made;
        made.clipOnlyChange = true;
        apply(made);
        layer.frames[p] = made;
        clipIndexNewKey = p;
        if (dragging) {
            m_hub.redrawCanvas();
            m_hub.markModified(layerFramesChange(m_hub.currentLayer));
            return;
        }
        recordNewKey();
        refreshAfterNewClipKey(m_hub);
        return;
    }
    Frame& key = layer.frames.at(owner.key);
    // The key was made earlier in this same drag. No edit is begun for it, as the insertion
    // recorded at the end already holds the final value; beginning one would add a second undo
    // step.
    if (owner.key == clipIndexNewKey) {
        apply(key);
        if (dragging) {
            m_hub.redrawCanvas();
            m_hub.markModified(keyContentChange(m_hub.currentLayer, owner.key));
            return;
        }
        recordNewKey();
        m_hub.updateThumbnail(owner.key);
        refreshAfterNewClipKey(m_hub);
        return;
    }
    // Just the first call of a drag begins the edit. Beginning again on later calls would take a
    // half-dragged value as the before-state, and undo would return to that.
    if (!clipIndexUndoPending) {
        // The before-state is the key as it was when the drag began.
        if (!m_hub.noUndo)
            Undo::instance()->beginFrameEdit(key, owner.key, m_hub.currentLayer);
        clipIndexUndoPending = true;
    }
    apply(key);
    if (dragging) {
        m_hub.redrawCanvas();
    } else {
        if (!m_hub.noUndo)
            Undo::instance()->commitFrameEdit(key);
        // Cleared once the edit is committed, so that the next change takes a fresh before-state.
        clipIndexUndoPending = false;
        m_hub.updateThumbnail(owner.key);
        tellOnionSkinsChanged();
        m_hub.redrawCanvasAndTimeline();
        m_hub.updateProperties();
    }
    m_hub.markModified(keyContentChange(m_hub.currentLayer, owner.key));
}

void ClipChangeService::stepClipFrame(int figureId, int segmentId, int direction) {
    if (!m_hub.isValidLayer(m_hub.currentLayer))
        return;
    const KeyPosition owner = m_hub.frames().findKeyForFrame(std::max(m_hub.playback().playhead, 0),
                                                             m_hub.currentLayer, false);
    if (owner.key < 0)
        return;
    // The segment is read from the governing full key to learn its mode and its group; the value
    // to step from comes later from effectiveClipFrame, which also takes clip-only-change keys
    // into account.
    const Frame& ownerKey = m_hub.layers[std::size_t(m_hub.currentLayer)].frames.at(owner.key);
    const int governing = ownerKey.clipOnlyChange
                              ? m_hub.frames().previousFullKeyAt(m_hub.currentLayer, owner.key)
                              : owner.key;
    const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, governing);
    const Segment* segment = key ? segmentIn(*key, figureId, segmentId) : nullptr;
    if (!segment)
        return;
    int count = 0;
    // True for a segment with neither group as well; the check for an image group of -1 below then
    // ends the step.
    const bool imageMode = !showsClip(*segment);
    if (imageMode) {
        const auto group = std::find_if(
            m_hub.imageGroups.begin(), m_hub.imageGroups.end(),
            [&](const ImageGroup& each) { return each.groupId == segment->imageGroupId; });
        if (segment->imageGroupId == -1 || group == m_hub.imageGroups.end())
            return;
        count = int(group->imageIds.size());
    } else {
        const int clip = m_hub.clips().getGroupIndex(segment->segGroupId);
        if (clip < 0)
            return;
        count = m_hub.groups[std::size_t(clip)].frameCount();
    }
    // With fewer than two frames or images there is nothing to step through, so the value stays as
    // it is, even when it is -1.
    if (count < 2)
        return;
    // The values cycle through -1 (none), 0, ..., count - 1.
    const int value = effectiveClipFrame(m_hub.currentLayer, figureId, segmentId, imageMode);
    // With a count of 3, a step forward from 2 gives 3, which wraps to -1, and the next gives 0. A
    // step back from -1 gives -2, which wraps to 2. A direction of 0 steps forward.
    int stepped = direction >= 0 ? value + 1 : value - 1;
    if (stepped >= count)
        stepped = -1;
    else if (stepped < -1)
        stepped = count - 1;
    setSegmentClipFrame(m_hub.currentLayer, figureId, segmentId, stepped, imageMode);
}

// ---- Previews of the morphs panel and the live drive -------------------------------------------

void ClipChangeService::previewMorphWeight(int layerIndex, int figureId, int segmentId,
                                           const QString& name, double weight) {
    if (name.isEmpty())
        return;
    // One segment on one layer is previewed at a time. While the target stays the same, weights of
    // different names add up in the map; a new target starts with an empty one.
    if (!morphPreview.targets(layerIndex, figureId, segmentId)) {
        // The frames the earlier preview showed on its layer go too.
        if (morphPreview.layerIndex >= 0 && morphPreview.layerIndex != layerIndex)
            tellLayerFramesChanged(morphPreview.layerIndex);
        morphPreview = {layerIndex, figureId, segmentId, {}};
    }
    morphPreview.weights[name] = weight;
    tellLayerFramesChanged(layerIndex);
    m_hub.redrawCanvasAndTimeline();
}

void ClipChangeService::clearMorphWeightPreview() {
    // With no weight previewed, nothing on screen depends on the preview, so the notice and the
    // redraw are skipped.
    if (morphPreview.weights.isEmpty())
        return;
    // Kept before the reset, because the notice below must name the layer whose frames showed the
    // preview.
    const int layerIndex = morphPreview.layerIndex;
    morphPreview = {};
    tellLayerFramesChanged(layerIndex);
    m_hub.redrawCanvasAndTimeline();
}

void ClipChangeService::setBlendFrames(bool on) {
    const SelectionService& selection = m_hub.selection();
    if ((selection.selectedFigureIds.empty() && selection.selectedSegmentPairs.empty()) ||
        !m_hub.isValidLayer(m_hub.currentLayer))
        return;
    std::vector<std::pair<int, int>> targets = selection.selectedSegmentPairs;
    // The first check lets an empty pair list through only when a figure is selected, so front()
    // has an element here.
    if (targets.empty()) {
        if (selection.selectedSegment < 0)
            return;
        targets.emplace_back(selection.selectedFigureIds.front(), selection.selectedSegment);
    }
    editSelectedKeys(
        m_hub,
        [&](Frame& key) {
            // The flag is stored on segments, which a clip-only-change key doesn't supply, so such
            // keys are reported as unchanged.
            if (key.clipOnlyChange)
                return false;
            bool found = false;
            for (const auto& [figureId, segmentId] : targets) {
                Segment* segment = segmentIn(key, figureId, segmentId);
                if (!segment || !showsClip(*segment))
                    continue;
                // The result tells whether the key holds a matching clip segment, not whether the
                // flag differed: setting the value it already has also returns true.
                segment->blendGroupFrames = on;
                found = true;
            }
            return found;
        },
        [this] { tellLayerFramesChanged(m_hub.currentLayer); });
}

const QPointF* ClipChangeService::liveLookOffsetFor(int layerIndex, int frame, int figureId,
                                                    int segmentId) const {
    // Live values apply to the exact playhead frame of the current layer. Other frames, such as
    // those asked for by an onion skin, keep their keyed values.
    if (layerIndex != m_hub.currentLayer || frame != m_hub.playback().playhead)
        return nullptr;
    return motionServices().liveDriveLook(figureId, segmentId);
}

const QMap<QString, double>* ClipChangeService::liveMorphWeightsFor(int layerIndex, int frame,
                                                                    int figureId,
                                                                    int segmentId) const {
    // The same limits as for the live look, so both kinds of live value appear and vanish together
    // as the playhead or the current layer changes.
    if (layerIndex != m_hub.currentLayer || frame != m_hub.playback().playhead)
        return nullptr;
    return motionServices().liveDriveMorphWeights(figureId, segmentId);
}

int ClipChangeService::seekClipChangeFrame(int frame, int layerIndex, int figureId, int segmentId,
                                           bool secondValue) const {
    // The frame comes back unchanged for an invalid layer, for a frame without a key, for a full
    // key, and for a clip-only-change key that records the examined value. Only a key that leaves
    // that value alone starts the search backwards.
    if (layerIndex < 0 || layerIndex >= int(m_hub.layers.size()))
        return frame;
    const auto& frames = m_hub.layers[std::size_t(layerIndex)].frames;
    const auto at = frames.find(frame);
    if (at == frames.end() || !at->second.clipOnlyChange ||
        setsClipState(at->second, figureId, segmentId, secondValue))
        return frame;
    // The reverse iterator starts at the key before the given one, which was already ruled out. A
    // full key ends the search in any case, since its segment holds both values. With full key 1,
    // key 6 recording just an image and key 10 just a look, the search from 10 gives 6 for the
    // image and 1 for the clip frame.
    for (auto key = std::make_reverse_iterator(at); key != frames.rend(); ++key) {
        if (!key->second.clipOnlyChange ||
            setsClipState(key->second, figureId, segmentId, secondValue))
            return key->first;
    }
    // Reached when no earlier key decides the value; effectiveClipFrame turns this into none.
    return -1;
}

/*
 * Selects one timeline cell that is not a key of the current layer and takes the playhead there.
 * The select functions share an order: drop the canvas selection, write sceneRow and the cell in
 * timelineSelection, call goToTimelineFrame, then refresh through finish. When a span is selected,
 * the cell holds the span's key while the playhead goes to the requested frame. selectedEmitterId
 * is kept in step, so an emitter never stays selected next to a camera, background or wind cell.
 */
#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/frames/TrackKeys.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/FrameViewer.h"

#include <algorithm>

// Selecting timeline cells that are not keys of the current layer: scene-row
// keys and spans, wind keys, layer-effect keys and spans, clip-only-change keys.

namespace {

// Only writes the fields; the canvas and the properties catch up when the caller reaches finish().
void clearCanvasSelection(Director& director) {
    director.selectedFigureIds.clear();
    director.selectedSegmentPairs.clear();
    director.selectedSegment = -1;
    director.selectedPolyfill = -1;
}

void finish(Director& director) {
    director.updateProperties();
    director.updateViewer(false);
}

// Leaves sceneRow alone, so callers set it themselves. The key is -1 because these cells are found
// by kind, row and frame, not by a key of the layer.
void selectCell(TimelineRowSelection& cell, int kind, int row, int frame) {
    cell.kind = kind;
    cell.row = row;
    cell.key = -1;
    cell.frame = frame;
}

} // namespace

// Does nothing during playback. Negative frames become 0, and a frame past the end is accepted as
// a playhead position.
void Director::goToTimelineFrame(int frame) {
    if (playing)
        return;
    frame = std::max(frame, 0);
    playhead = frame;
    displayedFrame = frame;
    KeyPosition owner;
    // At or past the end no key is looked up: with 40 frames in total, 39 is the last one that can
    // have an owner.
    if (getTotalFrames() > 0 && frame < getTotalFrames())
        owner = findKeyForFrame(frame, currentLayer, true);
    if (owner.key >= 0) {
        currentKey = owner.key;
        selectedFrames = {owner.key};
        setLiveViewHold(false);
        onTweenFrame = owner.offset > 0;
        if (frameViewer)
            frameViewer->scrollToFrame(keyIndexOf(currentLayer, owner.key));
    } else {
        // No key owns this frame, so currentKey and selectedFrames keep their old values and only
        // the playhead has moved.
        setLiveViewHold(false);
        onTweenFrame = false;
    }
    if (viewer)
        viewer->invalidateOnionSkins();
    if (advancedTimeline) {
        advancedTimeline->refresh();
        advancedTimeline->ensureFrameVisible(playhead);
    }
}

// The row of the cell is the layer index here. False means that nothing was touched.
bool Director::selectClipChangeKey(int layerIndex, int frame) {
    if (!isClipOnlyChangeKey(layerIndex, frame))
        return false;
    clearCanvasSelection(*this);
    timelineSelection.sceneRow = TimelineRowSelection::NoSceneRow;
    selectCell(timelineSelection, TimelineRowSelection::ClipChangeKey, layerIndex, frame);
    setSelectionMode(0);
    goToTimelineFrame(frame);
    finish(*this);
    return true;
}

// Takes the frame as given, without checking that the row has a key there. An emitter stays
// selected only on the effects row.
void Director::selectPropKeyCell(int rowType, int frame) {
    if (rowType != TimelineRowSelection::FxRow)
        setSelectedEmitter(-1);
    clearCanvasSelection(*this);
    timelineSelection.sceneRow = rowType;
    selectCell(timelineSelection, TimelineRowSelection::ScenePropertyKey, rowType, frame);
    goToTimelineFrame(frame);
    syncCurrentKeyFromPlayhead();
    finish(*this);
}

// Writes the span's key to spanKey when the result is true. Rows other than camera, background and
// effects have no spans here.
bool Director::findSceneRowSpan(int rowType, int frame, int& spanKey) const {
    const PropKeyframes& tracks = propKeyframes;
    switch (rowType) {
    case TimelineRowSelection::CameraRow:
        return spanAround(tracks.cameraKeys, frame, spanKey);
    case TimelineRowSelection::BackgroundRow:
        return spanAround(tracks.backgroundKeys, frame, spanKey);
    case TimelineRowSelection::FxRow:
        // An effect span wins over a wind span.
        return spanAround(tracks.sceneFxKeys, frame, spanKey) ||
               spanAround(tracks.windKeys, frame, spanKey);
    default:
        return false;
    }
}

// The cell and the playhead can differ: if the span around frame 14 has key 10, the cell stores 10
// while the canvas shows 14.
bool Director::selectPropSpanCell(int rowType, int frame) {
    int spanKey = -1;
    if (!findSceneRowSpan(rowType, frame, spanKey))
        return false;
    if (rowType != TimelineRowSelection::FxRow)
        setSelectedEmitter(-1);
    clearCanvasSelection(*this);
    timelineSelection.sceneRow = rowType;
    selectCell(timelineSelection, TimelineRowSelection::ScenePropertyKey, rowType, spanKey);
    goToTimelineFrame(frame);
    finish(*this);
    return true;
}

// Needs a key exactly at the frame and does not fall back to an earlier one. Ids come in stack
// order, from particle and light entries only.
std::vector<int> Director::emittersOwnedByFxKeyframe(int frame) const {
    std::vector<int> ids;
    const auto key = propKeyframes.sceneFxKeys.find(frame);
    if (key == propKeyframes.sceneFxKeys.end())
        return ids;
    for (const SceneFx& fx : key->second) {
        if (fx.kind == SceneFx::Particles || fx.kind == SceneFx::Light)
            ids.push_back(fx.particleEmitterId);
    }
    return ids;
}

// The signal goes out only on a real change, so callers can pass -1 freely.
void Director::setSelectedEmitter(int emitterId) {
    if (selectedEmitterId == emitterId)
        return;
    selectedEmitterId = emitterId;
    emit selectedEmitterChanged(emitterId);
}

void Director::selectFxRowKey(int frame) {
    clearCanvasSelection(*this);
    selectCell(timelineSelection, TimelineRowSelection::ScenePropertyKey,
               TimelineRowSelection::FxRow, frame);
    timelineSelection.sceneRow = TimelineRowSelection::FxRow;
    // The selected emitter follows the key.
    const std::vector<int> owned = emittersOwnedByFxKeyframe(frame);
    // An emitter the key owns stays selected, otherwise the first owned one takes over. With 7
    // selected, a key owning 3 and 7 keeps 7, while one owning 3 and 5 switches to 3.
    if (owned.empty())
        selectedEmitterId = -1;
    else if (std::find(owned.begin(), owned.end(), selectedEmitterId) == owned.end())
        selectedEmitterId = owned.front();
    // Sent even when the id is unchanged, unlike in setSelectedEmitter.
    emit selectedEmitterChanged(selectedEmitterId);
    goToTimelineFrame(frame);
    syncCurrentKeyFromPlayhead();
    finish(*this);
}

// Wind keys share the effects row, so the WindKey kind is what tells this cell from an effect key
// at the same frame.
void Director::selectWindKey(int frame) {
    if (!propKeyframes.hasWindKey(frame))
        return;
    setSelectedEmitter(-1);
    clearCanvasSelection(*this);
    // The reset comes before the writes below so that it cannot undo them.
    timelineSelection.reset();
    timelineSelection.sceneRow = TimelineRowSelection::FxRow;
    selectCell(timelineSelection, TimelineRowSelection::WindKey, TimelineRowSelection::FxRow,
               frame);
    setSelectionMode(0);
    goToTimelineFrame(frame);
    syncCurrentKeyFromPlayhead();
    finish(*this);
}

void Director::stepWindKey(int direction) {
    const int from = std::max(playhead, 0);
    // Backwards a key at the playhead counts, so the button stays on it.
    const int wind = direction < 0 ? windKeyAtOrBefore(from) : nextWindKeyAfter(from);
    // No wind key lies in that direction, so the playhead and the selection stay as they are.
    if (wind < 0)
        return;
    setPlayheadFrame(wind, true, false);
    selectWindKey(wind);
}

void Director::selectLayerFxKey(int layerIndex, int frame) {
    if (!isValidLayer(layerIndex) || !layers[std::size_t(layerIndex)].fxKeys.contains(frame))
        return;
    setSelectedEmitter(-1);
    clearCanvasSelection(*this);
    timelineSelection.sceneRow = TimelineRowSelection::NoSceneRow;
    selectCell(timelineSelection, TimelineRowSelection::LayerFxKey, layerIndex, frame);
    setSelectionMode(0);
    goToTimelineFrame(frame);
    syncCurrentKeyFromPlayhead();
    finish(*this);
}

// tweenType is written only on success and comes from the span's key, not from the requested
// frame.
bool Director::findLayerFxSpan(int layerIndex, int frame, int& spanKey, int& tweenType) const {
    if (!isValidLayer(layerIndex))
        return false;
    const auto& keys = layers[std::size_t(layerIndex)].fxKeys;
    if (!spanAround(keys, frame, spanKey))
        return false;
    tweenType = keys.at(spanKey).stackTweenType;
    return true;
}

bool Director::selectLayerFxSpan(int layerIndex, int frame) {
    int spanKey = -1;
    int tweenType = 0;
    if (!findLayerFxSpan(layerIndex, frame, spanKey, tweenType))
        return false;
    clearCanvasSelection(*this);
    timelineSelection.sceneRow = TimelineRowSelection::NoSceneRow;
    selectCell(timelineSelection, TimelineRowSelection::LayerFxKey, layerIndex, spanKey);
    setSelectionMode(0);
    goToTimelineFrame(frame);
    finish(*this);
    return true;
}

// Selecting cells of the scene rows: clip-change, property, scene-effect,
// wind and layer-effect keys and their spans, and the emitters a key owns.
#include "core/Director.h"

#include "core/PropertiesView.h"
#include "core/SceneNotices.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/SceneKeyService.h"
#include "core/frames/TimelineCellService.h"
#include "core/frames/TrackKeys.h"

#include <algorithm>

// Selecting timeline cells that are not keys of the current layer: scene-row
// keys and spans, wind keys, layer-effect keys and spans, clip-only-change keys.

namespace {

void finish(Hub& hub) {
    hub.updateProperties();
    hub.redrawCanvasAndTimeline();
}

// The panel page that shows the selected cell, when there is a panel.
void showPanelPage(void (PropertiesView::*page)()) {
    if (PropertiesView* panel = PropertiesView::current())
        (panel->*page)();
}

// Sets just these four fields. The scene row and the effect-clip fields keep their values, so
// callers set sceneRow themselves.
void selectCell(TimelineRowSelection& cell, int kind, int row, int frame) {
    cell.kind = kind;
    cell.row = row;
    cell.key = -1;
    cell.frame = frame;
}

} // namespace

// Moves playhead and displayed frame together, then makes the key that owns the frame on the
// current layer the current and sole selected one. It does nothing during playback, so the
// selecting methods can call it without disturbing a running animation.
void TimelineCellService::goToTimelineFrame(int frame) {
    if (m_hub.playback().playing)
        return;
    frame = std::max(frame, 0);
    m_hub.playback().playhead = frame;
    m_hub.playback().displayedFrame = frame;
    KeyPosition owner;
    // Frames at or past the total are not looked up: with 24 frames in total, 23 is the last that
    // can find an owner.
    if (m_hub.frames().getTotalFrames() > 0 && frame < m_hub.frames().getTotalFrames())
        owner = m_hub.frames().findKeyForFrame(frame, m_hub.currentLayer, true);
    if (owner.key >= 0) {
        m_hub.playback().currentKey = owner.key;
        m_hub.selection().selectedFrames = {owner.key};
        m_hub.playback().setLiveViewHold(false);
        // An offset of 0 means the playhead is on the key itself; a larger one means an in-between
        // frame.
        m_hub.playback().onTweenFrame = owner.offset > 0;
        tellShowKey(m_hub.frames().keyIndexOf(m_hub.currentLayer, owner.key));
    } else {
        // With no owning key, currentKey and the selected frames keep their earlier values.
        m_hub.playback().setLiveViewHold(false);
        m_hub.playback().onTweenFrame = false;
    }
    tellOnionSkinsChanged();
    tellTimelineChanged();
    tellShowPlayhead();
}

// The check comes before any change, so on false the caller can try another kind of cell with the
// selection intact.
bool TimelineCellService::selectClipChangeKey(int layerIndex, int frame) {
    if (!m_hub.frames().isClipOnlyChangeKey(layerIndex, frame))
        return false;
    m_hub.selection().clearPick();
    m_hub.selection().timelineSelection.sceneRow = TimelineRowSelection::NoSceneRow;
    selectCell(m_hub.selection().timelineSelection, TimelineRowSelection::ClipChangeKey, layerIndex,
               frame);
    m_hub.playback().setSelectionMode(0);
    goToTimelineFrame(frame);
    finish(m_hub);
    return true;
}

void TimelineCellService::selectPropKeyCell(int rowType, int frame) {
    // A selected emitter stays selected only while the effects row is in use.
    if (rowType != TimelineRowSelection::FxRow)
        clearSelectedEmitter();
    m_hub.selection().clearPick();
    m_hub.selection().timelineSelection.sceneRow = rowType;
    selectCell(m_hub.selection().timelineSelection, TimelineRowSelection::ScenePropertyKey, rowType,
               frame);
    goToTimelineFrame(frame);
    m_hub.playback().syncCurrentKeyFromPlayhead();
    if (rowType == TimelineRowSelection::BackgroundRow)
        showPanelPage(&PropertiesView::showBackgroundOptions);
    finish(m_hub);
}

// Finds the key that starts the span around the frame on the row's track. spanKey is written only
// when a span is found.
bool TimelineCellService::findSceneRowSpan(int rowType, int frame, int& spanKey) const {
    const PropKeyframes& tracks = m_hub.propKeyframes;
    switch (rowType) {
    case TimelineRowSelection::CameraRow:
        return spanAround(tracks.cameraKeys, frame, spanKey);
    case TimelineRowSelection::BackgroundRow:
        return spanAround(tracks.backgroundKeys, frame, spanKey);
    // With effect keys 5 and 15 and wind keys 8 and 12, frame 10 yields 5. On frame 5 itself the
    // effect track has no span, so the wind track is asked.
    case TimelineRowSelection::FxRow:
        // An effect span wins over a wind span.
        return spanAround(tracks.sceneFxKeys, frame, spanKey) ||
               spanAround(tracks.windKeys, frame, spanKey);
    default:
        // Other rows have no track here and so never report a span.
        return false;
    }
}

// The record points at the key that starts the span, while the playhead goes to the frame asked
// for. False leaves the selection, the emitter and the playhead as they were.
bool TimelineCellService::selectPropSpanCell(int rowType, int frame) {
    int spanKey = -1;
    if (!findSceneRowSpan(rowType, frame, spanKey))
        return false;
    if (rowType != TimelineRowSelection::FxRow)
        clearSelectedEmitter();
    m_hub.selection().clearPick();
    m_hub.selection().timelineSelection.sceneRow = rowType;
    selectCell(m_hub.selection().timelineSelection, TimelineRowSelection::ScenePropertyKey, rowType,
               spanKey);
    goToTimelineFrame(frame);
    if (rowType == TimelineRowSelection::BackgroundRow)
        showPanelPage(&PropertiesView::showBackgroundOptions);
    else if (rowType == TimelineRowSelection::FxRow)
        showFxPageIfKeyed(spanKey);
    finish(m_hub);
    return true;
}

void TimelineCellService::showFxPageIfKeyed(int frame) {
    if (m_hub.propKeyframes.hasWindKey(frame) || m_hub.propKeyframes.hasFxKey(frame))
        showPanelPage(&PropertiesView::showFxFrameOnly);
}

// Ids come in stack order, which matters because selectFxRowKey falls back to the first. A frame
// without a stack key gives an empty list.
std::vector<int> TimelineCellService::emittersOwnedByFxKeyframe(int frame) const {
    std::vector<int> ids;
    const auto key = m_hub.propKeyframes.sceneFxKeys.find(frame);
    if (key == m_hub.propKeyframes.sceneFxKeys.end())
        return ids;
    for (const SceneFx& fx : key->second) {
        if (isEmitterFx(fx))
            ids.push_back(fx.particleEmitterId);
    }
    return ids;
}

void TimelineCellService::setSelectedEmitter(int emitterId) {
    // Setting the same emitter again ends here, so listeners that call back with the id they
    // received cause no repeated signals.
    if (m_hub.selection().selectedEmitterId == emitterId)
        return;
    m_hub.selection().selectedEmitterId = emitterId;
    // The emitter's card is on the effects page.
    PropertiesView* panel = PropertiesView::current();
    // A negative id clears the selection; the signal still goes out, but no page is opened.
    if (emitterId >= 0 && panel)
        panel->showFxFrameOnly();
    emit m_hub.asDirector().selectedEmitterChanged(emitterId);
    m_hub.redrawCanvasAndTimeline();
}

// Writes the emitter id directly instead of calling setSelectedEmitter, which would open the
// effects page and redraw before the playhead has moved.
void TimelineCellService::selectFxRowKey(int frame) {
    m_hub.selection().clearPick();
    selectCell(m_hub.selection().timelineSelection, TimelineRowSelection::ScenePropertyKey,
               TimelineRowSelection::FxRow, frame);
    m_hub.selection().timelineSelection.sceneRow = TimelineRowSelection::FxRow;
    // The selected emitter follows the key.
    const std::vector<int> owned = emittersOwnedByFxKeyframe(frame);
    // If the key owns emitters 3 and 7, a selected 7 is kept, a selected 5 becomes 3, and a key
    // without emitters gives -1.
    if (owned.empty())
        m_hub.selection().selectedEmitterId = -1;
    else if (std::find(owned.begin(), owned.end(), m_hub.selection().selectedEmitterId) ==
             owned.end())
        m_hub.selection().selectedEmitterId = owned.front();
    // The signal is sent even when the id did not change.
    emit m_hub.asDirector().selectedEmitterChanged(m_hub.selection().selectedEmitterId);
    goToTimelineFrame(frame);
    m_hub.playback().syncCurrentKeyFromPlayhead();
    showFxPageIfKeyed(frame);
    finish(m_hub);
}

// A frame without a wind key returns before anything is cleared. Otherwise the emitter and figure
// picks go first, since the cell stands for wind alone.
void TimelineCellService::selectWindKey(int frame) {
    if (!m_hub.propKeyframes.hasWindKey(frame))
        return;
    clearSelectedEmitter();
    m_hub.selection().clearPick();
    m_hub.selection().timelineSelection.reset();
    m_hub.selection().timelineSelection.sceneRow = TimelineRowSelection::FxRow;
    selectCell(m_hub.selection().timelineSelection, TimelineRowSelection::WindKey,
               TimelineRowSelection::FxRow, frame);
    m_hub.playback().setSelectionMode(0);
    goToTimelineFrame(frame);
    m_hub.playback().syncCurrentKeyFromPlayhead();
    showPanelPage(&PropertiesView::showWindFrameOnly);
    finish(m_hub);
}

// A negative direction steps back, while zero or a positive one steps forward. With wind keys 10
// and 20 and the playhead at 10, forward goes to 20; past 20 it finds nothing and leaves
// everything in place.
void TimelineCellService::stepWindKey(int direction) {
    const int from = std::max(m_hub.playback().playhead, 0);
    // Backwards a key at the playhead counts, so the button stays on it.
    const int wind = direction < 0 ? m_hub.frames().windKeyAtOrBefore(from)
                                   : m_hub.sceneKeys().nextWindKeyAfter(from);
    if (wind < 0)
        return;
    m_hub.setPlayheadFrame(wind, true, false);
    selectWindKey(wind);
}

void TimelineCellService::selectLayerFxKey(int layerIndex, int frame) {
    // The layer test has to come first, as the second half indexes layers with the same number.
    if (!m_hub.isValidLayer(layerIndex) ||
        !m_hub.layers[std::size_t(layerIndex)].fxKeys.contains(frame))
        return;
    clearSelectedEmitter();
    m_hub.selection().clearPick();
    m_hub.selection().timelineSelection.sceneRow = TimelineRowSelection::NoSceneRow;
    selectCell(m_hub.selection().timelineSelection, TimelineRowSelection::LayerFxKey, layerIndex,
               frame);
    m_hub.playback().setSelectionMode(0);
    goToTimelineFrame(frame);
    m_hub.playback().syncCurrentKeyFromPlayhead();
    showPanelPage(&PropertiesView::showFxFrameOnly);
    finish(m_hub);
}

// Both outputs are valid only on true. An exact key frame is not inside a span, so it gives false.
bool TimelineCellService::findLayerFxSpan(int layerIndex, int frame, int& spanKey,
                                          int& tweenType) const {
    if (!m_hub.isValidLayer(layerIndex))
        return false;
    const auto& keys = m_hub.layers[std::size_t(layerIndex)].fxKeys;
    if (!spanAround(keys, frame, spanKey))
        return false;
    // at() cannot throw here, because spanAround has just read this key from the same map.
    tweenType = keys.at(spanKey).stackTweenType;
    return true;
}

// Only the span's key is used; the tween type is fetched because findLayerFxSpan returns both.
bool TimelineCellService::selectLayerFxSpan(int layerIndex, int frame) {
    int spanKey = -1;
    int tweenType = 0;
    if (!findLayerFxSpan(layerIndex, frame, spanKey, tweenType))
        return false;
    m_hub.selection().clearPick();
    m_hub.selection().timelineSelection.sceneRow = TimelineRowSelection::NoSceneRow;
    selectCell(m_hub.selection().timelineSelection, TimelineRowSelection::LayerFxKey, layerIndex,
               spanKey);
    m_hub.playback().setSelectionMode(0);
    goToTimelineFrame(frame);
    showPanelPage(&PropertiesView::showFxFrameOnly);
    finish(m_hub);
    return true;
}

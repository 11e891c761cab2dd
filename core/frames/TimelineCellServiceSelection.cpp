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

void clearCanvasSelection(Hub& director) {
    director.selection().selectedFigureIds.clear();
    director.selection().selectedSegmentPairs.clear();
    director.selection().selectedSegment = -1;
    director.selection().selectedPolyfill = -1;
}

void finish(Hub& director) {
    director.updateProperties();
    director.updateViewer(false);
}

// The panel page that shows the selected cell, when there is a panel.
void showPanelPage(void (PropertiesView::*page)()) {
    if (PropertiesView* panel = PropertiesView::current())
        (panel->*page)();
}

void selectCell(TimelineRowSelection& cell, int kind, int row, int frame) {
    cell.kind = kind;
    cell.row = row;
    cell.key = -1;
    cell.frame = frame;
}

} // namespace

void TimelineCellService::goToTimelineFrame(int frame) {
    if (m_director.playback().playing)
        return;
    frame = std::max(frame, 0);
    m_director.playback().playhead = frame;
    m_director.playback().displayedFrame = frame;
    KeyPosition owner;
    if (m_director.frames().getTotalFrames() > 0 && frame < m_director.frames().getTotalFrames())
        owner = m_director.frames().findKeyForFrame(frame, m_director.currentLayer, true);
    if (owner.key >= 0) {
        m_director.playback().currentKey = owner.key;
        m_director.selection().selectedFrames = {owner.key};
        m_director.playback().setLiveViewHold(false);
        m_director.playback().onTweenFrame = owner.offset > 0;
        tellShowKey(m_director.frames().keyIndexOf(m_director.currentLayer, owner.key));
    } else {
        m_director.playback().setLiveViewHold(false);
        m_director.playback().onTweenFrame = false;
    }
    tellOnionSkinsChanged();
    tellTimelineChanged();
    tellShowPlayhead();
}

bool TimelineCellService::selectClipChangeKey(int layerIndex, int frame) {
    if (!m_director.frames().isClipOnlyChangeKey(layerIndex, frame))
        return false;
    clearCanvasSelection(m_director);
    m_director.selection().timelineSelection.sceneRow = TimelineRowSelection::NoSceneRow;
    selectCell(m_director.selection().timelineSelection, TimelineRowSelection::ClipChangeKey,
               layerIndex, frame);
    m_director.playback().setSelectionMode(0);
    goToTimelineFrame(frame);
    finish(m_director);
    return true;
}

void TimelineCellService::selectPropKeyCell(int rowType, int frame) {
    if (rowType != TimelineRowSelection::FxRow)
        clearSelectedEmitter();
    clearCanvasSelection(m_director);
    m_director.selection().timelineSelection.sceneRow = rowType;
    selectCell(m_director.selection().timelineSelection, TimelineRowSelection::ScenePropertyKey,
               rowType, frame);
    goToTimelineFrame(frame);
    m_director.playback().syncCurrentKeyFromPlayhead();
    if (rowType == TimelineRowSelection::BackgroundRow)
        showPanelPage(&PropertiesView::showBackgroundOptions);
    finish(m_director);
}

bool TimelineCellService::findSceneRowSpan(int rowType, int frame, int& spanKey) const {
    const PropKeyframes& tracks = m_director.propKeyframes;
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

bool TimelineCellService::selectPropSpanCell(int rowType, int frame) {
    int spanKey = -1;
    if (!findSceneRowSpan(rowType, frame, spanKey))
        return false;
    if (rowType != TimelineRowSelection::FxRow)
        clearSelectedEmitter();
    clearCanvasSelection(m_director);
    m_director.selection().timelineSelection.sceneRow = rowType;
    selectCell(m_director.selection().timelineSelection, TimelineRowSelection::ScenePropertyKey,
               rowType, spanKey);
    goToTimelineFrame(frame);
    if (rowType == TimelineRowSelection::BackgroundRow)
        showPanelPage(&PropertiesView::showBackgroundOptions);
    else if (rowType == TimelineRowSelection::FxRow)
        showFxPageIfKeyed(spanKey);
    finish(m_director);
    return true;
}

void TimelineCellService::showFxPageIfKeyed(int frame) {
    if (m_director.propKeyframes.hasWindKey(frame) || m_director.propKeyframes.hasFxKey(frame))
        showPanelPage(&PropertiesView::showFxFrameOnly);
}

std::vector<int> TimelineCellService::emittersOwnedByFxKeyframe(int frame) const {
    std::vector<int> ids;
    const auto key = m_director.propKeyframes.sceneFxKeys.find(frame);
    if (key == m_director.propKeyframes.sceneFxKeys.end())
        return ids;
    for (const SceneFx& fx : key->second) {
        if (fx.kind == SceneFx::Particles || fx.kind == SceneFx::Light)
            ids.push_back(fx.particleEmitterId);
    }
    return ids;
}

void TimelineCellService::setSelectedEmitter(int emitterId) {
    if (m_director.selection().selectedEmitterId == emitterId)
        return;
    m_director.selection().selectedEmitterId = emitterId;
    // The emitter's card is on the effects page.
    PropertiesView* panel = PropertiesView::current();
    if (emitterId >= 0 && panel)
        panel->showFxFrameOnly();
    emit m_director.asDirector().selectedEmitterChanged(emitterId);
    m_director.updateViewer(false);
}

void TimelineCellService::selectFxRowKey(int frame) {
    clearCanvasSelection(m_director);
    selectCell(m_director.selection().timelineSelection, TimelineRowSelection::ScenePropertyKey,
               TimelineRowSelection::FxRow, frame);
    m_director.selection().timelineSelection.sceneRow = TimelineRowSelection::FxRow;
    // The selected emitter follows the key.
    const std::vector<int> owned = emittersOwnedByFxKeyframe(frame);
    if (owned.empty())
        m_director.selection().selectedEmitterId = -1;
    else if (std::find(owned.begin(), owned.end(), m_director.selection().selectedEmitterId) ==
             owned.end())
        m_director.selection().selectedEmitterId = owned.front();
    emit m_director.asDirector().selectedEmitterChanged(m_director.selection().selectedEmitterId);
    goToTimelineFrame(frame);
    m_director.playback().syncCurrentKeyFromPlayhead();
    showFxPageIfKeyed(frame);
    finish(m_director);
}

void TimelineCellService::selectWindKey(int frame) {
    if (!m_director.propKeyframes.hasWindKey(frame))
        return;
    clearSelectedEmitter();
    clearCanvasSelection(m_director);
    m_director.selection().timelineSelection.reset();
    m_director.selection().timelineSelection.sceneRow = TimelineRowSelection::FxRow;
    selectCell(m_director.selection().timelineSelection, TimelineRowSelection::WindKey,
               TimelineRowSelection::FxRow, frame);
    m_director.playback().setSelectionMode(0);
    goToTimelineFrame(frame);
    m_director.playback().syncCurrentKeyFromPlayhead();
    showPanelPage(&PropertiesView::showWindFrameOnly);
    finish(m_director);
}

void TimelineCellService::stepWindKey(int direction) {
    const int from = std::max(m_director.playback().playhead, 0);
    // Backwards a key at the playhead counts, so the button stays on it.
    const int wind = direction < 0 ? m_director.frames().windKeyAtOrBefore(from)
                                   : m_director.sceneKeys().nextWindKeyAfter(from);
    if (wind < 0)
        return;
    m_director.setPlayheadFrame(wind, true, false);
    selectWindKey(wind);
}

void TimelineCellService::selectLayerFxKey(int layerIndex, int frame) {
    if (!m_director.isValidLayer(layerIndex) ||
        !m_director.layers[std::size_t(layerIndex)].fxKeys.contains(frame))
        return;
    clearSelectedEmitter();
    clearCanvasSelection(m_director);
    m_director.selection().timelineSelection.sceneRow = TimelineRowSelection::NoSceneRow;
    selectCell(m_director.selection().timelineSelection, TimelineRowSelection::LayerFxKey,
               layerIndex, frame);
    m_director.playback().setSelectionMode(0);
    goToTimelineFrame(frame);
    m_director.playback().syncCurrentKeyFromPlayhead();
    showPanelPage(&PropertiesView::showFxFrameOnly);
    finish(m_director);
}

bool TimelineCellService::findLayerFxSpan(int layerIndex, int frame, int& spanKey,
                                          int& tweenType) const {
    if (!m_director.isValidLayer(layerIndex))
        return false;
    const auto& keys = m_director.layers[std::size_t(layerIndex)].fxKeys;
    if (!spanAround(keys, frame, spanKey))
        return false;
    tweenType = keys.at(spanKey).stackTweenType;
    return true;
}

bool TimelineCellService::selectLayerFxSpan(int layerIndex, int frame) {
    int spanKey = -1;
    int tweenType = 0;
    if (!findLayerFxSpan(layerIndex, frame, spanKey, tweenType))
        return false;
    clearCanvasSelection(m_director);
    m_director.selection().timelineSelection.sceneRow = TimelineRowSelection::NoSceneRow;
    selectCell(m_director.selection().timelineSelection, TimelineRowSelection::LayerFxKey,
               layerIndex, spanKey);
    m_director.playback().setSelectionMode(0);
    goToTimelineFrame(frame);
    showPanelPage(&PropertiesView::showFxFrameOnly);
    finish(m_director);
    return true;
}

/*
 * Turns a left press on the cell grid into a selection and prepares the drag that may follow it.
 * mousePressEvent maps the point to a frame and a display row, makes the row's layer current, then
 * calls a handler for that kind of row. The handlers look for a key, a clip or a span under the
 * pointer, and several fall back to a range select over empty cells. What they find is left in
 * dragMode and in the fields of that drag, which the move, release and Escape code reads later.
 * The widget's fixed size is also worked out here, from the layer length, the playhead and the row
 * count.
 */
#include "timeline/ATTrackContent.h"

#include "core/Hub.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/FxClipResolve.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/TimelineCellService.h"
#include "fx/FxService.h"
#include "sound/SoundClipSelection.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/TimelineRows.h"
#include "timeline/TrackRowKeys.h"

#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>
#include <optional>

namespace {

// A press grabs a key at the frame under the pointer or one frame either
// side, in that order.
template <typename HasKey> std::optional<int> nearKey(int frame, HasKey hasKey) {
    // The exact frame wins, then the earlier neighbour: with keys at 4 and 6, a press at 5 takes
    // 4. At frame 0 the candidate -1 is skipped, so a caller never looks up a negative frame.
    for (int candidate : {frame, frame - 1, frame + 1}) {
        if (candidate >= 0 && hasKey(candidate))
            return candidate;
    }
    return std::nullopt;
}

bool contains(const std::vector<int>& frames, int frame) {
    return std::find(frames.begin(), frames.end(), frame) != frames.end();
}

} // namespace

ATTrackContent::ATTrackContent(AdvancedTimeline* timeline)
    : QWidget(timeline)
    , m_timeline(timeline)
    , m_hub(Hub::instance()) {
    // Without tracking, Qt sends move events only while a button is down, and hover would never
    // set its cursors and tooltips.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    updateTrackExtent();
}

// Sizes the grid in whole columns. A layer of 40 frames with the playhead at 10 gets 40 + 32 = 72
// columns; with the playhead at 100 the extra is 100 - 40 + 16 = 76, giving 116 columns, so the
// playhead column stays inside the grid.
void ATTrackContent::updateTrackExtent() {
    const Hub& hub = *m_hub;
    const int length = std::max(hub.frames().getTotalFramesInLayer(hub.currentLayer), 1);
    const int extra = std::max(32, hub.playback().playhead - length + 16);
    // While the timeline itself is the parent, as in the constructor, there is no view width to
    // fill and 0 leaves the column count to decide.
    const int viewWidth =
        parentWidget() && parentWidget() != m_timeline ? parentWidget()->width() : 0;
    const int w = std::max(timelineCellWidth * (length + extra), viewWidth);
    const int h = timelineRowHeight * timelineRowCount(m_timeline);
    // setFixedSize can bring on a resizeEvent that calls this method again. The second pass
    // computes the same size and stops here, so the two don't call each other endlessly.
    if (w != width() || h != height())
        setFixedSize(w, h);
}

void ATTrackContent::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        updateTrackExtent();
}

// Anchor and end start on the same frame. If they are still equal at release, the press counts as
// a click rather than a range.
void ATTrackContent::beginRangeSelect(int frame) {
    rangeAnchor = rangeEnd = clickedFrame = frame;
    dragMode = TrackDragMode::RangeSelect;
    m_hub->setPlayheadFrame(frame, true, false);
    update();
}

int ATTrackContent::layerOpacityKeyNear(int layer, int frame) const {
    if (!m_hub->isValidLayer(layer))
        return -1;
    // Frame 0 can hold a key, so callers must test the result with >= 0 and not for a nonzero
    // value.
    const auto& keys = m_hub->layers[std::size_t(layer)].fxKeys;
    return nearKey(frame, [&](int f) { return keys.contains(f); }).value_or(-1);
}

void ATTrackContent::selectKeysInRange() {
    // Each key of the current layer once: a copy or a delete of the
    // selection must not act on one key twice.
    Hub& hub = *m_hub;
    std::vector<int> keys;
    // A drag to the left leaves rangeEnd below the anchor, so the ends are sorted first. Both ends
    // count, and a key is taken by its own frame: with keys at 0 and 10, a range from 3 to 8
    // selects neither.
    const int lo = std::min(rangeAnchor, rangeEnd);
    const int hi = std::max(rangeAnchor, rangeEnd);
    if (hub.isValidLayer(hub.currentLayer)) {
        for (const auto& entry : hub.layers[std::size_t(hub.currentLayer)].frames) {
            if (entry.first >= lo && entry.first <= hi)
                keys.push_back(entry.first);
        }
    }
    hub.playback().setFrameSelection(keys, false);
}

void ATTrackContent::beginOpacityKeyDrag(int layer, int key) {
    m_hub->timelineCells().selectLayerFxKey(layer, key);
    clickedFrame = key;
    // The reset clears the identity of every kind of row, so it has to come before
    // dragOpacityLayer is set. The other handlers that start a key move keep the same order.
    resetCellKeyMove();
    dragOpacityLayer = layer;
    beginCellKeyMove(key);
}

void ATTrackContent::mousePressEvent(QMouseEvent* event) {
    // Escape reaches keyPressEvent only while this widget has the focus. Any button takes it,
    // before the others are turned away.
    setFocus(Qt::OtherFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    // Only a plain press on a layer key arms the move again, at the end of pressLayerRow.
    keyDragArmed = false;
    Hub& hub = *m_hub;
    const QPoint point = event->position().toPoint();
    const int frame = std::max(point.x() / timelineCellWidth, 0);
    const int index = point.y() / timelineRowHeight;
    const int rowTop = index * timelineRowHeight;
    const TimelineRow row = timelineRowAt(index, m_timeline);

    // A press on a layer's row or on one of its child rows makes the layer
    // current first (a hidden layer refuses, and the current one stays).
    int layer = -1;
    if (row.kind == TimelineRowKind::Layer || isLayerChildRow(index, m_timeline))
        layer = rowLayerIndex(index, m_timeline);
    if (row.kind == TimelineRowKind::Layer || layer >= 0) {
        // The switch has to happen before the row handlers run, because pressLayerRow and the
        // later range selection read hub.currentLayer.
        hub.layerCommands().switchToLayer(layer);
        update();
        emit activeLayerChanged();
    }

    switch (row.kind) {
    case TimelineRowKind::SceneTrack:
        pressSceneRow(row, index, point, rowTop, frame);
        break;
    case TimelineRowKind::SoundClip:
        pressSoundClipRow(row, point, rowTop, frame);
        break;
    case TimelineRowKind::LayerOpacity:
        pressOpacityRow(row.layer, frame);
        break;
    case TimelineRowKind::Wind:
        pressWindRow(frame);
        break;
    case TimelineRowKind::Fx:
    case TimelineRowKind::FxProperty:
        pressFxRow(row, point, rowTop, frame);
        break;
    case TimelineRowKind::Layer:
        pressLayerRow(row, point, rowTop, frame, event->modifiers());
        break;
    case TimelineRowKind::None:
        // A press outside the known rows still selects a range of keys on the current layer.
        beginRangeSelect(frame);
        break;
    }
}

void ATTrackContent::pressSceneRow(const TimelineRow& row, int index, QPoint point, int rowTop,
                                   int frame) {
    Hub& hub = *m_hub;
    const PropKeyframes& tracks = hub.propKeyframes;
    const int type = scenePropRowType(index, m_timeline);
    if (row.sceneTrack == SceneTrack::Sound) {
        SoundClipBox box;
        SoundHitPart part = SoundHitPart::Body;
        // The -1 searches every clip in the lanes, where a clip's own row passes its id.
        if (soundClipAt(point, rowTop, timelineCellWidth, &box, &part, -1)) {
            clickedFrame = frame;
            hub.timelineCells().selectSoundClip(box.id);
            beginSoundClipEdit(box, part, frame, true);
            return;
        }
        // The empty part of the sound row selects a single cell and starts no range; the Pressed
        // mode makes later moves do nothing.
        hub.timelineCells().selectPropKeyCell(type, frame);
        clickedFrame = frame;
        dragMode = TrackDragMode::Pressed;
        update();
        return;
    }
    std::optional<int> key;
    if (row.sceneTrack == SceneTrack::Fx) {
        // Wind keys can be grabbed on this row while the scene FX rows are collapsed. The tooltip
        // in hover uses the same condition, so the two should change together.
        const bool windHere = !m_timeline->sceneFxExpanded() || tracks.windKeys.empty();
        key = nearKey(
            frame, [&](int f) { return tracks.hasFxKey(f) || (windHere && tracks.hasWindKey(f)); });
        if (key)
            hub.timelineCells().selectFxRowKey(*key);
    } else {
        const bool camera = row.sceneTrack == SceneTrack::Camera;
        key = nearKey(frame, [&](int f) {
            return camera ? tracks.hasCameraKey(f) : tracks.hasBackgroundKey(f);
        });
        if (key)
            hub.timelineCells().selectPropKeyCell(type, *key);
    }
    // The selection was made above, per kind of track; what remains is the identity of the drag.
    // finishCellKeyMove passes dragSceneRow on as the row whose key moves.
    if (key) {
        resetCellKeyMove();
        dragSceneRow = type;
        beginCellKeyMove(*key);
    } else if (hub.timelineCells().selectPropSpanCell(type, frame)) {
        clickedFrame = frame;
        dragMode = TrackDragMode::Pressed;
        update();
    } else {
        beginRangeSelect(frame);
    }
}

void ATTrackContent::pressSoundClipRow(const TimelineRow& row, QPoint point, int rowTop,
                                       int frame) {
    Hub& hub = *m_hub;
    SoundClipBox box;
    SoundHitPart part = SoundHitPart::Body;
    clickedFrame = frame;
    if (soundClipAt(point, rowTop, timelineCellWidth, &box, &part, row.soundClipId)) {
        hub.timelineCells().selectSoundClip(box.id);
        // The last argument is false for a press on the body, so the two stored original fades
        // start at 0 there; an edge or a fade handle stores the clip's own values.
        beginSoundClipEdit(box, part, frame, part != SoundHitPart::Body);
        return;
    }
    // A press beside the clip's box still selects the clip this row belongs to and moves the
    // playhead, but no drag follows.
    hub.timelineCells().selectSoundClip(row.soundClipId);
    hub.setPlayheadFrame(frame, true, false);
    dragMode = TrackDragMode::Pressed;
    update();
}

// Tries a key first, then the span between keys, and starts a range only when neither takes the
// press.
void ATTrackContent::pressOpacityRow(int layer, int frame) {
    Hub& hub = *m_hub;
    const int key = layerOpacityKeyNear(layer, frame);
    if (key >= 0) {
        beginOpacityKeyDrag(layer, key);
    } else if (hub.timelineCells().selectLayerFxSpan(layer, frame)) {
        clickedFrame = frame;
        dragMode = TrackDragMode::Pressed;
        update();
    } else {
        beginRangeSelect(frame);
    }
}

void ATTrackContent::pressWindRow(int frame) {
    // The list is fetched once and searched for up to three candidate frames.
    const std::vector<int> winds = windKeyFrames();
    const std::optional<int> key = nearKey(frame, [&](int f) { return contains(winds, f); });
    if (!key) {
        beginRangeSelect(frame);
        return;
    }
    clickedFrame = *key;
    m_hub->timelineCells().selectWindKey(*key);
    resetCellKeyMove();
    dragInWindRow = true;
    beginCellKeyMove(*key);
}

void ATTrackContent::pressFxRow(const TimelineRow& row, QPoint point, int rowTop, int frame) {
    Hub& hub = *m_hub;
    const FxRow& fx = row.fxRow;
    const bool propertyRow = row.kind == TimelineRowKind::FxProperty;
    const QString property = propertyRow ? row.propertyName : QString();
    // A property row offers the keys of that one property, and the effect's own row offers the
    // keys of the whole row.
    const std::vector<int> keys =
        propertyRow ? fxPropertyKeyFrames(fx, property) : fxRowKeyFrames(fx);
    if (const std::optional<int> key = nearKey(frame, [&](int f) { return contains(keys, f); })) {
        clickedFrame = *key;
        // A figure's stack entry without a clip has no keys of its own to select.
        if (!propertyRow && fx.owner == FxRowOwner::Figure && fx.clipId < 0) {
            dragMode = TrackDragMode::Pressed;
            update();
            return;
        }
        hub.timelineCells().selectFxClipCell(fx.clipId, fx.layer, fx.emitterId, property, *key,
                                             fx.fxKind, fx.ordinal);
        resetCellKeyMove();
        // These fields must name the same effect as the selection above, since the release uses
        // them both to retime the key and to select it again at its new frame.
        dragFxClipId = fx.clipId;
        dragFxLayer = fx.isScene ? -1 : fx.layer;
        dragFxEmitterId = fx.emitterId;
        dragFxKind = fx.fxKind;
        dragFxOrdinal = fx.ordinal;
        dragFxProperty = property;
        beginCellKeyMove(*key);
        return;
    }
    if (hub.timelineCells().selectFxClipSpan(fx.clipId, fx.layer, fx.emitterId, property, frame,
                                             fx.fxKind, fx.ordinal)) {
        clickedFrame = frame;
        dragMode = TrackDragMode::Pressed;
        update();
        return;
    }
    const int length = hub.frames().getTotalFramesInLayer(hub.currentLayer);
    // A bar's end is tried after keys and spans, so a key on the last frame is grabbed instead of
    // the bar being trimmed. Property rows have no bar to trim.
    const int edge = propertyRow ? 0 : fxClipEdgeAt(point, rowTop, timelineCellWidth, fx, length);
    if (edge != 0 && beginFxTrim(fx, edge))
        return;
    beginRangeSelect(frame);
}

void ATTrackContent::pressLayerRow(const TimelineRow& row, QPoint point, int rowTop, int frame,
                                   Qt::KeyboardModifiers modifiers) {
    Hub& hub = *m_hub;
    const int layer = row.layer;
    // The bottom strip of a collapsed layer holds its opacity keys.
    if ((!hub.isValidLayer(layer) || !isExpandedLayer(m_timeline, layer)) &&
        point.y() - rowTop > 23) {
        const int key = layerOpacityKeyNear(layer, frame);
        if (key >= 0) {
            beginOpacityKeyDrag(layer, key);
            return;
        }
        if (hub.timelineCells().selectLayerFxSpan(layer, frame)) {
            clickedFrame = frame;
            dragMode = TrackDragMode::Pressed;
        }
        update();
        return;
    }
    const int current = hub.currentLayer;
    // Tested before the full keys below. The drag it starts is held between the neighbouring full
    // keys by mouseMoveEvent.
    if (hub.frames().isClipOnlyChangeKey(current, frame) &&
        hub.timelineCells().selectClipChangeKey(current, frame)) {
        clickedFrame = frame;
        resetCellKeyMove();
        dragClipChangeLayer = current;
        beginCellKeyMove(frame);
        return;
    }
    // Measured on the layer that is current now, so a key of the layer just
    // made current is selected even past the end of the one before.
    const int length = hub.frames().getTotalFramesInLayer(current);
    // Past the layer's end, or with no keys, the owner is set to -1 and the press becomes a range
    // select.
    const KeyPosition owner = hub.frames().getMaxKeyCount() > 0 && frame < length
                                  ? hub.frames().findKeyForFrame(frame, current, true)
                                  : KeyPosition{-1, 0};
    // Only the first frame of a key grabs it. For a key at 5 held through 9, a press at 5 has
    // offset 0, while a press at 7 has offset 2 and starts a range.
    const bool onKey = owner.key >= 0 && owner.offset == 0 && hub.isValidLayer(current) &&
                       hub.layers[std::size_t(current)].hasFrame(owner.key);
    if (!onKey) {
        beginRangeSelect(frame);
        return;
    }
    const int index = hub.frames().keyIndexOf(current, owner.key);
    clickedFrame = frame;
    // Exactly Shift and no other modifier. This path leaves keyDragArmed false, so a Shift press
    // can't turn into a key move.
    if (modifiers == Qt::ShiftModifier) {
        hub.playback().selectFrameAtIndex(index, !hub.selection().selectedFrames.empty());
        emit frameSelected(frame);
        dragMode = TrackDragMode::Pressed;
        update();
        return;
    }
    if (!contains(hub.selection().selectedFrames, owner.key)) {
        hub.playback().selectFrameAtIndex(index, false);
    } else if (frame != hub.playback().playhead) {
        // A click inside a multi-selection moves the playhead and keeps it.
        const std::vector<int> before = hub.selection().selectedFrames;
        hub.setPlayheadFrame(frame, true, false);
        if (before.size() >= 2)
            hub.playback().setFrameSelection(before, true);
    }
    emit frameSelected(frame);
    // The press stays a click until mouseMoveEvent sees 3 px of horizontal travel from pressX, and
    // only then becomes a KeyMove.
    dragMode = TrackDragMode::Pressed;
    pressX = point.x();
    dropIndex = index;
    dropFrame = frame;
    keyDragArmed = true;
    update();
}

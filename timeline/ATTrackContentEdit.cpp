// The drags of the track area: layer keys, one key of a row, sound clips and
// effect clip trims, their hit tests and Escape.
#include "timeline/ATTrackContent.h"

#include "core/Hub.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/EffectEdits.h"
#include "core/frames/FrameService.h"
#include "core/frames/FxClipResolve.h"
#include "core/frames/KeyDragService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/TimelineCellService.h"
#include "fx/FxService.h"
#include "sound/SoundClipSelection.h"
#include "sound/SoundService.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/TrackRowKeys.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

// A key move starts this far from the press.
constexpr int keyDragThreshold = 3;

// At 24 fps, 5 frames are 208.33 ms and give 208. A frame rate of 0 or less counts as 1, which
// avoids a division by zero.
int roundedMs(int frames, int fps) {
    return int(std::lround(frames * 1000.0 / std::max(fps, 1)));
}

} // namespace

// Searches in three passes: handles and edges of the selected clip, then the right edge of the
// other clips, then clip bodies. The order decides what a press does where these areas overlap. On
// a miss, out and part are left untouched.
bool ATTrackContent::soundClipAt(QPoint point, int rowTop, int cellWidth, SoundClipBox* out,
                                 SoundHitPart* part, int onlyClipId) const {
    const Hub& hub = *m_hub;
    int selectedStart = selectedSoundClipStart(hub);
    const TimelineRowSelection& cell = hub.selection().timelineSelection;
    // With no clip selected, a selected cell in the sound row stands in for one, so a clip
    // starting on that frame gets its handles. Otherwise -1 stands for no selection.
    if (selectedSoundClipId(hub) < 0)
        selectedStart = cell.kind == TimelineRowSelection::ScenePropertyKey &&
                                cell.row == TimelineRowSelection::SoundRow
                            ? cell.frame
                            : -1;
    const std::vector<SoundClipBox> boxes = layoutSoundClips(rowTop, cellWidth, onlyClipId);
    const auto found = [&](const SoundClipBox& box, SoundHitPart hit) {
        *out = box;
        if (part)
            *part = hit;
        return true;
    };
    // A fifth of the width, held between 4 and 6 px: a box 20 px wide gives 4, one of 25 gives 5
    // and one of 100 gives 6.
    const auto edgeWidth = [](const QRect& r) {
        return r.width() / 5 < 5 ? 4 : std::min(r.width() / 5, 6);
    };
    // The zone is 4 px larger than the handle on each side. A clip that can't be found is treated
    // as having no fade.
    const auto fadeZone = [&](const SoundClipBox& box, bool fadeIn) {
        const SoundClip* clip = hub.sound().soundClipById(box.id);
        const int fade = clip ? (fadeIn ? clip->fadeIn : clip->fadeOut) : 0;
        return fadeHandleRect(box, fade, fadeIn).adjusted(-4, -4, 4, 4);
    };
    // Fade handles and the left edge are grabbed only on the selected clip.
    for (const SoundClipBox& box : boxes) {
        // A box of 7 px or less offers no handles, so that it can still be grabbed by its body in
        // the last pass.
        if (box.start != selectedStart || box.rect.width() <= 7)
            continue;
        // Fade handles are tested before the box itself, because their zones can reach outside it
        // and would be lost after the contains test.
        if (fadeZone(box, true).contains(point))
            return found(box, SoundHitPart::FadeInHandle);
        if (fadeZone(box, false).contains(point))
            return found(box, SoundHitPart::FadeOutHandle);
        if (!box.rect.contains(point))
            continue;
        const int ew = edgeWidth(box.rect);
        if (point.x() <= box.rect.left() + ew)
            return found(box, SoundHitPart::LeftEdge);
        if (point.x() >= box.rect.right() - ew)
            return found(box, SoundHitPart::RightEdge);
    }
    for (const SoundClipBox& box : boxes) {
        // The right edge of an unselected clip can be pulled at once. Points in its fade zones are
        // left out here and fall through to the body test.
        if (box.rect.width() <= 7 || !box.rect.contains(point) ||
            fadeZone(box, true).contains(point) || fadeZone(box, false).contains(point))
            continue;
        if (point.x() >= box.rect.right() - edgeWidth(box.rect))
            return found(box, SoundHitPart::RightEdge);
    }
    const SoundClipBox* hit = nullptr;
    for (const SoundClipBox& box : boxes) {
        if (!box.rect.contains(point))
            continue;
        // The selected clip ends the search at once, whatever its lane. Among the others the
        // lowest lane wins, and the first one found keeps a tie.
        if (box.start == selectedStart) {
            hit = &box;
            break;
        }
        if (!hit || box.lane < hit->lane)
            hit = &box;
    }
    return hit && found(*hit, SoundHitPart::Body);
}

int ATTrackContent::fxClipEdgeAt(QPoint point, int rowTop, int cellWidth, const FxRow& row,
                                 int layerLength) const {
    const int w = cellWidth;
    const int f0 = std::max(row.firstFrame, 0);
    // A last frame before the first one marks an open end, which runs to the layer's end. In a
    // layer of 24 frames, a bar from 4 to 9 covers [4, 10), and one from 4 to 30 is cut to [4,
    // 24). The bar keeps at least one column.
    const int f1 = row.lastFrame < row.firstFrame
                       ? std::max(f0 + 1, layerLength)
                       : std::max(f0 + 1, std::min(row.lastFrame + 1, layerLength));
    const int width = std::max(w * (f1 - f0), w);
    // The bar can be grabbed up to 4 px outside either end.
    if (!QRect(w * f0 - 4, rowTop, width + 8, timelineRowHeight).contains(point))
        return 0;
    // The middle of a bar is not a handle.
    const int zone = std::max(std::min(std::max(width / 2, 8), std::max(w + 4, 12)), w);
    if (point.x() <= w * f0 + zone)
        return 1;
    if (point.x() >= w * f0 + width - zone)
        return 2;
    return 0;
}

// Clears every kind of row at once. finishCellKeyMove tests these fields in a fixed order, so an
// identity left over from an earlier drag could send the move to the wrong row.
void ATTrackContent::resetCellKeyMove() {
    dragSceneRow = dragOpacityLayer = dragClipChangeLayer = -1;
    dragInWindRow = false;
    dragFxClipId = dragFxLayer = dragFxEmitterId = dragFxKind = dragFxOrdinal = -1;
    dragFxProperty.clear();
    dragFromFrame = dragToFrame = -1;
}

void ATTrackContent::beginCellKeyMove(int frame) {
    // Equal frames mean that nothing has moved yet; a release in this state changes no key.
    dragFromFrame = dragToFrame = frame;
    dragMode = TrackDragMode::CellKeyMove;
    update();
}

// Forgets the edit without undoing it and leaves dragMode to the caller. Anything still needed
// from the snapshot must be copied out first.
void ATTrackContent::resetSoundDrag() {
    soundEditClipId = soundOrigStart = soundStart = soundOrigEnd = -1;
    soundHitPart = SoundHitPart::Body;
    soundOrigKey = SoundKey();
    soundClipsBefore = SoundClips();
    soundOrigFadeIn = soundOrigFadeOut = 0;
    soundPressFrame = -1;
    unsetCursor();
}

// Records the clip as it was at the press, since the edit changes the real clips while the pointer
// moves. The selection is the caller's job and is made before this call.
void ATTrackContent::beginSoundClipEdit(const SoundClipBox& box, SoundHitPart part, int frame,
                                        bool keepFades) {
    const Hub& hub = *m_hub;
    soundHitPart = part;
    soundEditClipId = box.id;
    soundOrigStart = soundStart = box.start;
    soundOrigEnd = box.end;
    const SoundClip* clip = hub.sound().soundClipById(box.id);
    soundOrigKey = clip ? static_cast<const SoundKey&>(*clip) : SoundKey();
    // Every clip is copied, not just the pressed one: the release compares this set with the
    // current one for undo, and Escape puts it back whole.
    soundClipsBefore = hub.soundClips;
    soundOrigFadeIn = keepFades ? soundOrigKey.fadeIn : 0;
    soundOrigFadeOut = keepFades ? soundOrigKey.fadeOut : 0;
    soundPressFrame = frame;
    dragMode = TrackDragMode::SoundClipEdit;
    setCursor(Qt::SizeHorCursor);
    update();
}

void ATTrackContent::moveSoundClipEdit(int frame) {
    Hub& hub = *m_hub;
    SoundService& sound = hub.sound();
    const int id = soundEditClipId;
    if (id < 0)
        return;
    // Each move starts again from the clip as pressed, so rounding between frames and milliseconds
    // doesn't add up over a long drag.
    SoundKey key = soundOrigKey;
    const int speed = key.speed;
    switch (soundHitPart) {
    case SoundHitPart::Body: {
        // The clip keeps its distance to the pointer: one that starts at 10 and was pressed at 14
        // goes to 16 when the pointer is at 20. The start is never negative.
        const int pressed = soundPressFrame < 0 ? soundOrigStart : soundPressFrame;
        const int start = std::max(frame + soundOrigStart - pressed, 0);
        // soundStart follows only when the placement is accepted, so it keeps the last start that
        // took effect.
        if (sound.setSoundClipPlacement(id, start, key)) {
            soundStart = start;
            hub.timelineCells().selectSoundClip(id);
        }
        break;
    }
    case SoundHitPart::FadeInHandle:
    case SoundHitPart::FadeOutHandle: {
        // The fades are limited by the clip's length on the timeline: 48 frames at 24 fps allow at
        // most 2000 ms.
        const int frames = std::max(soundOrigEnd - soundOrigStart, 1);
        const int fps = std::max(hub.fps, 1);
        const int clipMs = std::max(roundedMs(frames, fps), 1);
        // The ramp never exceeds its fade.
        if (soundHitPart == SoundHitPart::FadeInHandle) {
            // For a clip that starts at 10, a pointer at 22 is 12 frames in, which is 500 ms at 24
            // fps. Left of the start, the fade becomes 0.
            const int offset = std::clamp(frame - soundOrigStart, 0, frames);
            key.fadeIn = std::min(roundedMs(offset, fps), clipMs);
            key.fadeInRamp = std::min(key.fadeInRamp, key.fadeIn);
        } else {
            // The end is exclusive, hence the extra 1: for a clip ending at 58, the pointer on
            // frame 57 gives no fade, and on frame 45 it gives 12 frames.
            const int offset = std::clamp(soundOrigEnd - frame - 1, 0, frames);
            key.fadeOut = std::min(roundedMs(offset, fps), clipMs);
            key.fadeOutRamp = std::min(key.fadeOutRamp, key.fadeOut);
        }
        sound.setSoundClipPlacement(id, soundStart, key);
        break;
    }
    case SoundHitPart::LeftEdge:
    case SoundHitPart::RightEdge: {
        const int source = sound.soundClipSourceDurationMs(id);
        const int trimStart = std::clamp(key.trimStart, 0, std::max(source, 0));
        // A stored trim end of 0 means the end of the source, so it is turned into a real position
        // before any arithmetic.
        const int trimEnd = key.trimEnd > 0 ? std::min(source, key.trimEnd) : source;
        // With no source length, or nothing left between the trims, the clip stays as it is.
        if (trimStart >= trimEnd || source <= 0)
            break;
        if (soundHitPart == SoundHitPart::RightEdge) {
            // Never longer than what is left of the source.
            const int longest = soundStart + sound.framesForSourceMs(source - trimStart, speed);
            // The frame under the pointer becomes the clip's last one, hence frame + 1. The outer
            // maximum comes last so that one frame remains even if the source has less than that
            // left.
            const int end =
                std::max(std::min(std::max(soundStart + 1, frame + 1), longest), soundStart + 1);
            const int ms = sound.sourceMsForFrames(end - soundStart, speed);
            key.trimStart = trimStart;
            key.trimEnd = std::min(trimStart + ms, source);
            // A trim that reaches the source's end is stored as 0 again, the form that means
            // untrimmed.
            if (key.trimEnd >= source)
                key.trimEnd = 0;
            sound.setSoundClipPlacement(id, soundStart, key);
        } else {
            // The clip's end stays where it was.
            const int start = std::min(std::max(frame, 0), soundOrigEnd - 1);
            // The trim start is counted back from the trim end. If the new length uses 2000 ms of
            // source and the trim end is at 3000, the trim start becomes 1000. The clamp below
            // keeps it from going under 0 or reaching the trim end.
            const int ms = sound.sourceMsForFrames(soundOrigEnd - start, speed);
            key.trimEnd = trimEnd >= source ? 0 : trimEnd;
            key.trimStart = std::clamp(trimEnd - ms, 0, trimEnd - 1);
            // As for a moved body, soundStart changes only after the placement is accepted.
            if (sound.setSoundClipPlacement(id, start, key)) {
                soundStart = start;
                hub.timelineCells().selectSoundClip(id);
            }
        }
        break;
    }
    }
    update();
}

// Prepares one of two trims, and trimEmitterId tells them apart afterwards: 0 or more for a scene
// emitter, -1 for an effect clip. On false, dragMode hasn't been touched and pressFxRow goes on to
// a range select.
bool ATTrackContent::beginFxTrim(const FxRow& fx, int edge) {
    Hub& hub = *m_hub;
    trimClipsBefore.clear();
    trimNextClipIdBefore = 1;
    trimScene = fx.owner == FxRowOwner::Scene;
    trimLayer = fx.layer;
    trimEmitterId = trimOwnerKey = -1;
    trimSnapshot = PropKeyframeFrameSnapshot();
    if (trimScene && (fx.fxKind == 6 || fx.fxKind == 7)) {
        if (fx.emitterId < 0)
            return false;
        trimEmitterId = fx.emitterId;
        trimClipId = -1;
        trimIn = fx.firstFrame;
        trimOut = fx.lastFrame;
        // The key that owns the emitter at the playhead is preferred, and the one at the bar's
        // first frame is the fallback. If neither exists, trimOwnerKey stays -1 and the snapshot
        // stays empty.
        trimOwnerKey = findFxKeyframeOwningParticle(hub, trimEmitterId, hub.playback().playhead);
        if (trimOwnerKey < 0)
            trimOwnerKey = findFxKeyframeOwningParticle(hub, trimEmitterId, std::max(trimIn, 0));
        if (trimOwnerKey >= 0)
            trimSnapshot = hub.propKeyframes.keysAt(trimOwnerKey);
    } else {
        if (!trimScene && !hub.isValidLayer(fx.layer))
            return false;
        FxService& effects = hub.effects();
        std::vector<FxClip>& clips =
            trimScene ? hub.propKeyframes.sceneFxClips : hub.layers[std::size_t(fx.layer)].fxClips;
        // The copy and the next id are taken before the ensure calls below, which can add a clip
        // to this list. Undo and Escape then go back to the state without that clip.
        trimClipsBefore = clips;
        trimNextClipIdBefore = trimScene ? hub.propKeyframes.nextSceneFxClipId
                                         : hub.layers[std::size_t(fx.layer)].nextFxClipId;
        // The row's clip id counts only if the owner's list still has that clip; otherwise a clip
        // is asked for to carry the trim.
        int clipId = fx.clipId >= 0 && findFxClip(clips, fx.clipId) ? fx.clipId : -1;
        if (clipId < 0) {
            if (trimScene)
                clipId = effects.ensureSceneFxClipForTrim(fx.fxKind, fx.ordinal);
            else if (fx.owner == FxRowOwner::Figure)
                clipId =
                    effects.ensureFigureFxClipForTrim(fx.layer, fx.figureId, fx.fxKind, fx.ordinal);
            else
                clipId = effects.ensureLayerFxClipForTrim(fx.layer, fx.fxKind, fx.ordinal);
        }
        if (clipId < 0)
            return false;
        trimClipId = clipId;
        // The clip is looked up only now, because adding to the vector can move its elements and
        // leave an earlier pointer dangling.
        const FxClip* clip = findFxClip(clips, clipId);
        trimIn = clip ? clip->in : fx.firstFrame;
        trimOut = clip ? clip->out : fx.lastFrame;
    }
    // Set last, when nothing can fail any more, so a refused trim doesn't leave the widget in a
    // trim mode.
    trimEdge = edge;
    dragMode = TrackDragMode::FxClipTrim;
    setCursor(Qt::SizeHorCursor);
    update();
    return true;
}

// Works from the range at the press, as trimIn and trimOut stay unchanged during the drag. Only
// the dragged end differs from it in the values passed on.
void ATTrackContent::moveFxTrim(int frame) {
    Hub& hub = *m_hub;
    const int length = std::max(hub.frames().getTotalFramesInLayer(hub.currentLayer), 1);
    // An exclusive end, taken from the layer's length when the clip is open. A clip from 4 to 9
    // has end 10, so its start can go no further than 9.
    const int end = trimOut < trimIn ? length : trimOut + 1;
    int in = trimIn;
    int out = trimOut;
    if (trimEdge == 1) {
        // The start never passes the clip's last frame.
        in = std::min(frame, end - 1);
    } else {
        // Reaching the layer's last frame opens the end again.
        const int last = std::max(trimIn, frame);
        // In a layer of 24 frames, the pointer on 22 stores 22, while on 23 the test 24 < 24 fails
        // and -1 is stored for an open end.
        out = last + 1 < length ? last : -1;
    }
    FxService& effects = hub.effects();
    // The emitter test must come first, since trimScene is also true for an emitter. Release
    // follows the same order.
    if (trimEmitterId >= 0)
        effects.setSceneEmitterTrim(trimEmitterId, trimOwnerKey, in, out, true);
    else if (trimScene)
        effects.setSceneFxClipTrim(trimClipId, in, out, true);
    else
        effects.setLayerFxClipTrim(trimLayer, trimClipId, in, out, true);
    update();
}

// Works out where the selected keys would land and stores it for the release. No key is changed
// here, so it can run on every move.
void ATTrackContent::moveKeyDrop(int frame, Qt::KeyboardModifiers modifiers) {
    Hub& hub = *m_hub;
    const std::vector<int>& selected = hub.selection().selectedFrames;
    const int layer = hub.currentLayer;
    // Alt takes precedence over Control, and a ripple needs exactly one selected key. With several
    // keys selected, Control is ignored and the drag is a plain move.
    dropCopies = modifiers & Qt::AltModifier;
    dropRipples = (modifiers & Qt::ControlModifier) && !dropCopies && selected.size() == 1;
    const int length = hub.frames().getTotalFramesInLayer(layer);
    const int keys = hub.frames().getMaxKeyCount();
    // The key count stands for a place after the last key and remains when the pointer is past the
    // layer's end.
    int index = keys;
    if (dropRipples) {
        // A ripple never takes the key before the frame after its previous key.
        frame = std::max(frame, hub.keyDrags().rippleRetimeMinimum(selected.front()));
        index = hub.frames().keyIndexOf(layer, selected.front());
    } else if (frame < length && keys > 0) {
        const KeyPosition owner = hub.frames().findKeyForFrame(frame, layer, true);
        // With keys at 0, 5 and 10, a drop on frame 5 gives index 1, the place of that key. Frame
        // 7 lies inside it, so the index is 2, the place after it.
        index = hub.frames().keyIndexOf(layer, owner.key) + (owner.offset > 0 ? 1 : 0);
        index = std::min(index, keys);
    }
    dropIndex = index;
    dropFrame = frame;
    update();
}

void ATTrackContent::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    // Moves without a pressed button arrive because mouse tracking is on, and they only update the
    // cursor and tooltip.
    if (!(event->buttons() & (Qt::LeftButton | Qt::RightButton))) {
        hover(point);
        return;
    }
    Hub& hub = *m_hub;
    const int frame = std::max(point.x() / timelineCellWidth, 0);
    switch (dragMode) {
    case TrackDragMode::FxClipTrim:
        moveFxTrim(frame);
        return;
    case TrackDragMode::SoundClipEdit:
        moveSoundClipEdit(frame);
        return;
    case TrackDragMode::CellKeyMove: {
        int target = frame;
        if (dragClipChangeLayer >= 0) {
            // A clip-change key stays between its neighbouring full keys.
            const int previous = hub.frames().previousFullKeyAt(dragClipChangeLayer, dragFromFrame);
            const int next = hub.frames().nextFullKeyAfter(dragClipChangeLayer, dragFromFrame);
            if (previous != dragFromFrame)
                target = std::max(target, previous + 1);
            if (next != dragFromFrame)
                target = std::min(target, next - 1);
        }
        // Only the target frame changes during the drag; the key itself moves at release.
        if (target != dragToFrame) {
            dragToFrame = target;
            update();
        }
        return;
    }
    case TrackDragMode::Pressed:
        // Only horizontal travel counts. Presses that are fully handled on press leave
        // keyDragArmed false and stop here.
        if (!keyDragArmed || std::abs(point.x() - pressX) < keyDragThreshold)
            return;
        // From here on the drag stays a KeyMove, even if the pointer comes back within 3 px of the
        // press.
        dragMode = TrackDragMode::KeyMove;
        keyDragArmed = false;
        moveKeyDrop(frame, event->modifiers());
        return;
    case TrackDragMode::KeyMove:
        moveKeyDrop(frame, event->modifiers());
        return;
    case TrackDragMode::RangeSelect:
        if (frame != rangeEnd) {
            rangeEnd = frame;
            // The selection follows the pointer live, and the release computes it once more.
            selectKeysInRange();
            update();
        }
        return;
    case TrackDragMode::None:
        return;
    }
}

// Uses the same hit tests as the press handlers, so the resize cursor marks the ends and handles
// those tests find. A change to a test there changes both.
void ATTrackContent::hover(QPoint point) {
    const Hub& hub = *m_hub;
    const int index = point.y() / timelineRowHeight;
    const int rowTop = index * timelineRowHeight;
    const TimelineRow row = timelineRowAt(index, m_timeline);
    const int frame = std::max(point.x() / timelineCellWidth, 0);
    SoundClipBox box;
    SoundHitPart part = SoundHitPart::Body;
    const bool soundRow =
        (row.kind == TimelineRowKind::SceneTrack && row.sceneTrack == SceneTrack::Sound) ||
        row.kind == TimelineRowKind::SoundClip;
    // A hit on a clip's body keeps the normal cursor, since only edges and fade handles resize.
    if (soundRow &&
        soundClipAt(point, rowTop, timelineCellWidth, &box, &part,
                    row.kind == TimelineRowKind::SoundClip ? row.soundClipId : -1) &&
        part != SoundHitPart::Body) {
        setCursor(Qt::SizeHorCursor);
        return;
    }
    if (row.kind == TimelineRowKind::Fx &&
        fxClipEdgeAt(point, rowTop, timelineCellWidth, row.fxRow,
                     hub.frames().getTotalFramesInLayer(hub.currentLayer)) != 0) {
        setCursor(Qt::SizeHorCursor);
        return;
    }
    unsetCursor();
    const PropKeyframes& tracks = hub.propKeyframes;
    QString tip;
    // Tooltips need the exact frame of a key, unlike a press, which also accepts the frames beside
    // it.
    if (row.kind == TimelineRowKind::Wind && tracks.hasWindKey(frame)) {
        tip = tr("Wind");
    } else if (row.kind == TimelineRowKind::SceneTrack && row.sceneTrack == SceneTrack::Fx) {
        const bool windHere = !m_timeline->sceneFxExpanded() || tracks.windKeys.empty();
        if (windHere && tracks.hasWindKey(frame))
            tip = tracks.hasFxKey(frame) ? tr("Wind + FX") : tr("Wind");
        else if (tracks.hasFxKey(frame))
            tip = tr("Scene FX");
    }
    // Without a key under the pointer the tip is empty, which removes the one set before.
    setToolTip(tip);
}

void ATTrackContent::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    Hub& hub = *m_hub;
    switch (dragMode) {
    case TrackDragMode::RangeSelect:
        selectKeysInRange();
        // No drag took place, so the press counts as a click: the playhead goes to the clicked
        // frame and listeners are told.
        if (rangeEnd == rangeAnchor) {
            hub.setPlayheadFrame(clickedFrame, true, false);
            emit frameSelected(clickedFrame);
        } else {
            // The list is copied first, so the call isn't given a reference to the very selection
            // it is setting.
            hub.playback().setFrameSelection(std::vector<int>(hub.selection().selectedFrames),
                                             true);
        }
        // Ends the drag while leaving the widget in the state of a finished click; with
        // keyDragArmed false, further moves do nothing.
        dragMode = TrackDragMode::Pressed;
        break;
    case TrackDragMode::KeyMove:
        if (dropFrame >= 0) {
            // The modifiers at release decide, whatever the drag showed.
            const Qt::KeyboardModifiers modifiers = event->modifiers();
            // Same precedence as in moveKeyDrop: Alt copies, Control with one key ripples, and
            // anything else moves the keys.
            if (modifiers & Qt::AltModifier)
                hub.keyDrags().duplicateSelectedKeys(dropFrame);
            else if ((modifiers & Qt::ControlModifier) &&
                     hub.selection().selectedFrames.size() == 1)
                hub.keyDrags().rippleRetimeKey(dropFrame);
            else if (dropIndex >= 0)
                hub.keyDrags().moveSelectedKeys(dropFrame);
        }
        dragMode = TrackDragMode::None;
        // The drop fields go back to their idle values only after the edit has used them.
        dropIndex = dropFrame = -1;
        dropCopies = dropRipples = false;
        break;
    case TrackDragMode::CellKeyMove:
        finishCellKeyMove();
        break;
    case TrackDragMode::SoundClipEdit:
        finishSoundClipEdit();
        break;
    case TrackDragMode::FxClipTrim:
        finishFxClipTrim();
        break;
    case TrackDragMode::None:
    case TrackDragMode::Pressed:
        break;
    }
    keyDragArmed = false;
    update();
}

// Applies the move to the one kind of row whose identity field the press set. The tests run in a
// fixed order and rely on resetCellKeyMove having cleared the other fields.
void ATTrackContent::finishCellKeyMove() {
    Hub& hub = *m_hub;
    const int from = dragFromFrame;
    const int to = dragToFrame;
    // A click without a drag leaves both frames equal, so no edit is made.
    if (to != from) {
        // A clip id or an emitter id is enough to identify an effect key. After the move, the key
        // is selected at its new frame with the same identity.
        if (dragFxClipId >= 0 || dragFxEmitterId >= 0) {
            hub.effects().retimeFxTimelineKeys(dragFxClipId, dragFxLayer, dragFxEmitterId,
                                               dragFxProperty, from, to);
            clickedFrame = to;
            hub.timelineCells().selectFxClipCell(dragFxClipId, dragFxLayer, dragFxEmitterId,
                                                 dragFxProperty, to, dragFxKind, dragFxOrdinal);
        } else if (dragOpacityLayer >= 0) {
            hub.keyDrags().moveLayerFxKey(dragOpacityLayer, from, to);
            hub.timelineCells().selectLayerFxKey(dragOpacityLayer, to);
            clickedFrame = to;
        } else if (dragClipChangeLayer >= 0) {
            // This move can be refused, and then the selection and clickedFrame stay on the old
            // frame.
            if (hub.keyDrags().moveClipChangeKey(dragClipChangeLayer, from, to)) {
                hub.timelineCells().selectClipChangeKey(dragClipChangeLayer, to);
                clickedFrame = to;
            }
        } else if (dragInWindRow) {
            hub.keyDrags().moveWindKey(from, to);
            hub.timelineCells().selectWindKey(to);
            clickedFrame = to;
        } else if (dragSceneRow >= 1) {
            hub.keyDrags().moveSceneRowKey(dragSceneRow, from, to);
        }
    }
    dragMode = TrackDragMode::None;
    // Cleared last, because the branches above still read these fields.
    resetCellKeyMove();
}

void ATTrackContent::finishSoundClipEdit() {
    Hub& hub = *m_hub;
    if (soundEditClipId >= 0) {
        // Both sets are copied before resetSoundDrag, which empties soundClipsBefore.
        const SoundClips before = soundClipsBefore;
        const SoundClips after = hub.soundClips;
        resetSoundDrag();
        // The whole drag is one undo step.
        if (!(before == after)) {
            Undo::instance()->addSoundClips(before, after);
            hub.markModified();
            hub.updateProperties();
            if (m_timeline)
                m_timeline->refresh();
        }
    }
    dragMode = TrackDragMode::None;
}

// The trim was applied live by moveFxTrim, so this only hands the state from before the press over
// for undo. The reset must follow, as it clears the ids used here.
void ATTrackContent::finishFxClipTrim() {
    FxService& effects = m_hub->effects();
    if (trimEmitterId >= 0)
        effects.commitSceneEmitterTrimUndo(trimOwnerKey, trimSnapshot);
    else if (trimScene)
        effects.commitSceneFxClipTrimUndo(std::move(trimClipsBefore), trimNextClipIdBefore);
    else
        effects.commitLayerFxClipTrimUndo(trimLayer, std::move(trimClipsBefore),
                                          trimNextClipIdBefore);
    resetFxTrim();
    dragMode = TrackDragMode::None;
}

// Clears the identity and the cursor but leaves dragMode alone; the release and Escape code set
// that themselves.
void ATTrackContent::resetFxTrim() {
    trimClipsBefore.clear();
    trimEdge = 0;
    trimClipId = trimLayer = trimEmitterId = trimOwnerKey = -1;
    unsetCursor();
}

void ATTrackContent::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    Hub& hub = *m_hub;
    if (dragMode == TrackDragMode::SoundClipEdit) {
        if (soundEditClipId >= 0) {
            // The whole set goes back in one assignment, so the change has to be announced by the
            // call that follows. resetSoundDrag comes later because it empties the snapshot.
            hub.soundClips = soundClipsBefore;
            tellSoundClipsChanged();
            hub.updateProperties();
            resetSoundDrag();
            if (m_timeline)
                m_timeline->refresh();
        } else {
            resetSoundDrag();
        }
    } else if (dragMode == TrackDragMode::FxClipTrim) {
        // The clips (or the emitter's key) go back to how they were at the
        // press, as for sound clips; nothing is recorded.
        if (trimEmitterId >= 0)
            hub.effects().cancelSceneEmitterTrim(trimOwnerKey, trimSnapshot);
        else
            hub.effects().cancelFxClipTrim(trimScene, trimLayer, std::move(trimClipsBefore),
                                           trimNextClipIdBefore);
        resetFxTrim();
    }
    // Key moves edit the scene only at release, so clearing their fields is enough to cancel them.
    dragMode = TrackDragMode::None;
    resetCellKeyMove();
    dropIndex = dropFrame = -1;
    keyDragArmed = false;
    // Escape also goes back to the current key as the selection, even when no drag was running.
    hub.playback().selectFrameAtIndex(
        hub.frames().keyIndexOf(hub.currentLayer, hub.playback().currentKey), false);
    update();
    // Accepting the event keeps Escape from being passed on to the parent widget.
    event->accept();
}

// Camera, background, scene-effect and wind keys: reading them at a frame,
// setting them, and their tween types.
#include "core/Hub.h"

#include "core/ImageIds.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/Interpolation.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/SceneKeyService.h"
#include "core/frames/TimelineCellService.h"
#include "core/frames/TrackKeys.h"

#include <algorithm>

// Camera and background keys, and the tween presets of the scene-level and
// effect keys the timeline selection addresses.

namespace {

// The camera at a total frame: the key at or before it, tweened toward the
// next key; the identity camera before the first key.
CameraKey cameraAt(const PropKeyframes& tracks, int frame) {
    // A negative result from keyAtOrBefore means no key at or before the frame, and it must be
    // caught before at(), which needs a key that exists.
    const auto& keys = tracks.cameraKeys;
    const int first = keyAtOrBefore(keys, frame);
    if (first < 0)
        return CameraKey();
    const CameraKey& from = keys.at(first);
    // The camera holds still in two cases: the key's tween type is 0, or no later key exists to
    // move toward. After the last key its values therefore stay in force, whatever its tween type.
    const int next = keyAfter(keys, frame);
    if (from.tweenType == 0 || next < 0)
        return from;
    const CameraKey& to = keys.at(next);
    // The distance between the keys is the span, so the tween reaches the
    // next key's value only at that key.
    const double p = FrameService::getTweenProgress(next - first, frame - first, from.tweenType, 1);
    // Starting from a copy of the earlier key keeps its tween type, and the blended values then
    // replace its own. With keys at 10 and 20 and the frame at 15, the span passed above is 10 and
    // the elapsed part 5; at a progress of 0.5, offsets 0 and 40 give 20.
    CameraKey result = from;
    const QPointF offset =
        lerpPoint(QPointF(from.offsetX, from.offsetY), QPointF(to.offsetX, to.offsetY), p);
    result.offsetX = offset.x();
    result.offsetY = offset.y();
    // Rotation is blended as a plain number and not along the shorter arc: halfway from 170 to
    // -170 the camera stands at 0.
    result.rotation = lerp(from.rotation, to.rotation, p);
    result.scale = lerp(from.scale, to.scale, p);
    return result;
}

// The tween type is not part of this test, so a key with neutral values counts as identity even
// when it tweens. QPointF compares approximately, while rotation and scale must match exactly.
bool isIdentityCamera(const CameraKey& key) {
    return QPointF(key.offsetX, key.offsetY) == QPointF(0.0, 0.0) && key.rotation == 0.0 &&
           key.scale == 1.0;
}

} // namespace

// ---- Camera -----------------------------------------------------------------------------------

QPointF SceneKeyService::getCameraOffsetAt(int frame, bool isAbsolute) const {
    // When isAbsolute is false the number is translated through the current layer's keys, so the
    // same number can mean another total frame once the current layer changes. The camera track
    // itself is addressed by total frames.
    const CameraKey camera = cameraAt(
        m_hub.propKeyframes,
        isAbsolute ? frame : m_hub.frames().getKeyForFrameOrIndex(frame, m_hub.currentLayer));
    return QPointF(camera.offsetX, camera.offsetY);
}

double SceneKeyService::getCameraRotationAt(int frame, bool isAbsolute) const {
    return cameraAt(m_hub.propKeyframes,
                    isAbsolute ? frame
                               : m_hub.frames().getKeyForFrameOrIndex(frame, m_hub.currentLayer))
        .rotation;
}

double SceneKeyService::getCameraScaleAt(int frame, bool isAbsolute) const {
    return cameraAt(m_hub.propKeyframes,
                    isAbsolute ? frame
                               : m_hub.frames().getKeyForFrameOrIndex(frame, m_hub.currentLayer))
        .scale;
}

// There is no absolute switch here: the argument goes through the current layer's translation each
// time. The edits below, which already hold a total frame, ask propKeyframes directly instead.
bool SceneKeyService::hasCameraKeyAt(int frameOrIndex) const {
    return m_hub.propKeyframes.hasCameraKey(
        m_hub.frames().getKeyForFrameOrIndex(frameOrIndex, m_hub.currentLayer));
}

CameraKey& SceneKeyService::ensureCameraKey(int frame) {
    if (!m_hub.propKeyframes.hasCameraKey(frame)) {
        // The value is read before the key is stored, because afterwards cameraAt would find the
        // new key itself at this frame. With linear keys at 10 and 20, a new key at 15 takes the
        // blended camera and the linear type, so the motion still runs on to 20.
        CameraKey key = cameraAt(m_hub.propKeyframes, frame);
        const int before = m_hub.frames().cameraKeyAtOrBefore(frame);
        // Before the first key there is no tween to take over, so the type is set to 0, which
        // cameraAt treats as a hold.
        key.tweenType = before < 0 ? 0 : m_hub.propKeyframes.cameraKeys.at(before).tweenType;
        m_hub.propKeyframes.cameraKeys[frame] = key;
    }
    // The caller gets the stored key itself and not a copy, so writing through the reference
    // changes the track at once. It must not be used after that key is removed.
    return m_hub.propKeyframes.cameraKeys[frame];
}

bool SceneKeyService::recordPropKeysAt(std::vector<int> frames,
                                       const std::function<void()>& change) {
    // Takes one snapshot per frame in the order of the list, so the entries before and after line
    // up with the frames by position. It reads frames by reference, which is why both calls must
    // come before frames is moved into recordPropKeyEdit.
    const auto snapshots = [&] {
        std::vector<PropKeyframeFrameSnapshot> taken;
        for (const int frame : frames)
            taken.push_back(m_hub.propKeyframes.keysAt(frame));
        return taken;
    };
    std::vector<PropKeyframeFrameSnapshot> before = snapshots();
    change();
    std::vector<PropKeyframeFrameSnapshot> after = snapshots();
    return recordPropKeyEdit(std::move(frames), std::move(before), std::move(after));
}

bool SceneKeyService::recordPropKeyEdit(std::vector<int> frames,
                                        std::vector<PropKeyframeFrameSnapshot> before,
                                        std::vector<PropKeyframeFrameSnapshot> after) {
    // A key cleared or moved off the scene's start, or written before it,
    // brings back the start key an open would write, in this same step.
    // Frame 0 is untouched unless named, so its keys now are its keys before.
    const PropKeyframeFrameSnapshot startBefore = m_hub.propKeyframes.keysAt(0);
    // This may write to the track after the caller took its after snapshots, so the state of frame
    // 0 has to be read again below. Otherwise undo and redo would miss the restored start key.
    m_hub.frames().ensureInitialBackgroundKey();
    const PropKeyframeFrameSnapshot start = m_hub.propKeyframes.keysAt(0);
    // The three lists run in parallel, so the position of 0 in frames is also its position in
    // after. If the change cleared the key at 0, the after entry still shows it gone and is
    // replaced by the state with the start key back.
    if (const auto zero = std::find(frames.begin(), frames.end(), 0); zero != frames.end()) {
        after[std::size_t(zero - frames.begin())] = start;
    } else if (start != startBefore) {
        // Frame 0 joins the step only if the start key really changed it. An edit at frame 12 that
        // brings the start key back is recorded as frames 12 and 0, so one undo reverts both.
        frames.push_back(0);
        before.push_back(startBefore);
        after.push_back(start);
    }
    // The comparison comes after the start key is restored: clearing a start key that comes back
    // identical counts as no change and leaves no undo step.
    if (after == before)
        return false;
    // noUndo suppresses just the undo step. The result is still true, so callers go on to refresh
    // and mark the project modified.
    if (!m_hub.noUndo)
        Undo::instance()->addPropKeyframes(std::move(frames), std::move(before), std::move(after));
    return true;
}

void SceneKeyService::editCameraAt(int frame, bool selectKeyFrame,
                                   const std::function<bool()>& change) {
    // Two results are kept apart: applied says whether the change went ahead, changed whether the
    // keys differ afterwards. A refused change stops at once, while one that went ahead without
    // altering a value may still move the selection below.
    bool applied = false;
    const bool changed = recordPropKeysAt({frame}, [&] { applied = change(); });
    if (!applied)
        return;
    // A selected camera cell follows the edit to the key just written. If the cell is at 10 and
    // the playhead at 15, the selection moves to 15; otherwise timelineSelectionFrame would still
    // give 10 and the next tween change would go to the old key.
    TimelineRowSelection& cell = m_hub.selection().timelineSelection;
    if (selectKeyFrame && cell.kind == TimelineRowSelection::ScenePropertyKey &&
        cell.row == TimelineRowSelection::CameraRow && cell.frame != frame &&
        m_hub.propKeyframes.hasCameraKey(frame))
        cell.frame = frame;
    // Writing the values a key already has ends here, without a redraw or a modified mark.
    if (!changed)
        return;
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
    tellStripPictureChanged();
    m_hub.markModified(keyContentChange(-1, frame));
}

void SceneKeyService::setCameraOffset(QPointF offset) {
    editCameraAt(m_hub.playback().playhead, true, [&] {
        // The key is created inside the change, after the before snapshot, so a new key and its
        // offset are undone together.
        CameraKey& key = ensureCameraKey(m_hub.playback().playhead);
        key.offsetX = offset.x();
        key.offsetY = offset.y();
        return true;
    });
}

void SceneKeyService::setCameraRotation(double rotation) {
    editCameraAt(m_hub.playback().playhead, true, [&] {
        // Out-of-range angles are clamped and not wrapped: 200 becomes 180, not -160.
        ensureCameraKey(m_hub.playback().playhead).rotation = std::clamp(rotation, -180.0, 180.0);
        return true;
    });
}

void SceneKeyService::setCameraScale(double scale) {
    editCameraAt(m_hub.playback().playhead, true, [&] {
        // A scale of 0.5 is stored as 1 and one of 400 as 360.
        ensureCameraKey(m_hub.playback().playhead).scale = std::clamp(scale, 1.0, 360.0);
        return true;
    });
}

void SceneKeyService::setCameraFrame(bool) {
    editCameraAt(m_hub.playback().playhead, true, [&] {
        // Returning false leaves an existing key as it is and makes editCameraAt skip both the
        // selection move and the refresh.
        if (m_hub.propKeyframes.hasCameraKey(m_hub.playback().playhead))
            return false;
        // The new key takes the camera already in force at this frame, so the view there does not
        // jump.
        ensureCameraKey(m_hub.playback().playhead);
        return true;
    });
}

void SceneKeyService::clearCameraFrame(bool) {
    editCameraAt(m_hub.playback().playhead, false, [&] {
        if (!m_hub.propKeyframes.hasCameraKey(m_hub.playback().playhead))
            return false;
        // Without this key the frame falls back to the earlier key and its tween, or to the
        // identity camera when there is no earlier key.
        m_hub.propKeyframes.removeCameraKey(m_hub.playback().playhead);
        return true;
    });
}

void SceneKeyService::resetCameraKey() {
    editCameraAt(m_hub.playback().playhead, false, [&] {
        if (!m_hub.propKeyframes.hasCameraKey(m_hub.playback().playhead))
            return false;
        CameraKey& key = m_hub.propKeyframes.cameraKeys.at(m_hub.playback().playhead);
        if (isIdentityCamera(key))
            return false;
        // The tween type is left alone, so the reset key still moves toward the next key in the
        // same way as before.
        key.offsetX = 0.0;
        key.offsetY = 0.0;
        key.rotation = 0.0;
        key.scale = 1.0;
        return true;
    });
}

void SceneKeyService::setCameraTweenType(int preset) {
    // The selected cell's frame may differ from the playhead. It is read once, so the snapshot,
    // the change and the refresh all concern the same frame.
    const int frame = timelineSelectionFrame();
    editCameraAt(frame, false, [&] {
        m_hub.propKeyframes.cameraKeyAt(frame).tweenType = preset;
        return true;
    });
}

namespace {

// Works on the current key of the current layer and not on the timeline selection, and does
// nothing unless a camera key sits exactly at that frame. It records its own step instead of going
// through editCameraAt, since changing the type of an existing key neither adds nor removes a key.
void setCameraTweenOfCurrentKey(Hub& hub, int preset) {
    const int frame =
        hub.frames().getKeyForFrameOrIndex(hub.playback().currentKey, hub.currentLayer);
    if (!hub.propKeyframes.hasCameraKey(frame))
        return;
    CameraKey& key = hub.propKeyframes.cameraKeys.at(frame);
    if (key.tweenType == preset)
        return;
    // Undoable like every other camera edit.
    const PropKeyframeFrameSnapshot before = hub.propKeyframes.keysAt(frame);
    // The before snapshot must be complete by this point, while the after snapshot is read from
    // the track once the type is set.
    key.tweenType = preset;
    if (!hub.noUndo)
        Undo::instance()->addPropKeyframes({frame}, {before}, {hub.propKeyframes.keysAt(frame)});
    tellOnionSkinsChanged();
    hub.redrawCanvasAndTimeline();
    hub.markModified(keyContentChange(-1, frame));
}

} // namespace

void SceneKeyService::setCameraTweenNone(bool) {
    setCameraTweenOfCurrentKey(m_hub, Hold);
}
void SceneKeyService::setCameraTweenLinear(bool) {
    setCameraTweenOfCurrentKey(m_hub, Linear);
}
void SceneKeyService::setCameraTweenEaseIn(bool) {
    setCameraTweenOfCurrentKey(m_hub, EaseIn);
}
void SceneKeyService::setCameraTweenEaseOut(bool) {
    setCameraTweenOfCurrentKey(m_hub, EaseOut);
}
void SceneKeyService::setCameraTweenEaseInOut(bool) {
    setCameraTweenOfCurrentKey(m_hub, EaseInOut);
}

// ---- Background -------------------------------------------------------------------------------

BackgroundKey& SceneKeyService::ensureBackgroundKey(int frame) {
    if (!m_hub.propKeyframes.hasBackgroundKey(frame)) {
        // Freezes the look in force there; the paint is the resolved one, so
        // the new key is unlinked, and it holds until its preset changes.
        const ResolvedSceneState state = getResolvedSceneState(frame);
        BackgroundKey key;
        key.paint = state.background;
        key.backgroundId = state.backgroundId;
        key.flag = state.backgroundFlag;
        key.tweenType = 0;
        m_hub.propKeyframes.backgroundKeys[frame] = key;
    }
    return m_hub.propKeyframes.backgroundKeys[frame];
}

std::vector<int> SceneKeyService::backgroundTargetFrames() const {
    // A selected background cell directs the edit to the playhead, not to the frame stored in the
    // cell.
    if (m_hub.selection().timelineSelection.kind == TimelineRowSelection::ScenePropertyKey &&
        m_hub.selection().timelineSelection.row == TimelineRowSelection::BackgroundRow)
        return {m_hub.playback().playhead};
    // The list can hold duplicates: on a tween frame, three selected keys add the playhead three
    // times. It is empty when nothing is selected, and the caller chooses the fallback.
    std::vector<int> frames;
    for (const int key : m_hub.selection().selectedFrames)
        frames.push_back(m_hub.playback().onTweenFrame
                             ? m_hub.playback().playhead
                             : m_hub.frames().getKeyForFrameOrIndex(key, m_hub.currentLayer));
    return frames;
}

void SceneKeyService::clearBackground() {
    // Clearing takes the same path as setting an image, with -1 as the id. It is therefore
    // undoable too, and gives a target frame without a background key one of its own.
    setBackgroundImageId(-1);
}

bool SceneKeyService::addBackgroundImage(const QString& path) {
    Image image;
    // Loading comes first, so an unreadable file returns before the images or keys are touched.
    if (!image.loadFromFile(path))
        return false;
    setBackgroundImageId(sharedImageId(m_hub.images, std::move(image)));
    return true;
}

void SceneKeyService::setBackgroundImageId(int imageId) {
    // For the fallback below, keys at 0 and 30 with the playhead at 45 make 30 the target. When no
    // key lies at or before the playhead, the negative result is raised to 0.
    std::vector<int> frames = backgroundTargetFrames();
    // With nothing selected the background in force at the playhead changes.
    if (frames.empty())
        frames.push_back(std::max(
            0, keyAtOrBefore(m_hub.propKeyframes.backgroundKeys, m_hub.playback().playhead)));
    // Each distinct frame is recorded once: targets 5, 5, 9 give touched 5, 9 and two snapshots.
    // All of them are taken before the first edit, so none shows a key that is already changed.
    std::vector<int> touched;
    std::vector<PropKeyframeFrameSnapshot> before;
    for (const int frame : frames) {
        if (std::find(touched.begin(), touched.end(), frame) != touched.end())
            continue;
        touched.push_back(frame);
        before.push_back(m_hub.propKeyframes.keysAt(frame));
    }
    for (const int frame : frames) {
        // Just the image id is replaced; the paint, flag and tween type stay as they are in the
        // key or as ensureBackgroundKey froze them. A duplicate target writes the same id again,
        // which changes nothing.
        ensureBackgroundKey(frame).backgroundId = imageId;
        updateBackgroundThumbnails(frame);
    }
    std::vector<PropKeyframeFrameSnapshot> after;
    for (const int frame : touched)
        after.push_back(m_hub.propKeyframes.keysAt(frame));
    // Undoable and marked modified like every other background edit.
    if (recordPropKeyEdit(touched, std::move(before), std::move(after))) {
        // The step was given a copy of touched, because the list is still needed here to report
        // the changed keys.
        tellOnionSkinsChanged();
        tellKeysContentChanged(-1, touched);
        m_hub.markModified();
    }
    m_hub.updateProperties();
    m_hub.redrawCanvasAndTimeline();
}

void SceneKeyService::updateBackgroundThumbnails(int frame) {
    const bool anyKey = std::any_of(m_hub.layers.begin(), m_hub.layers.end(),
                                    [](const Layer& layer) { return !layer.frames.empty(); });
    if (!anyKey)
        return;
    // A background key rules from its own frame up to, but not including, the next background key.
    // Without a next key, the current layer's length is the end.
    const int next = keyAfter(m_hub.propKeyframes.backgroundKeys, frame);
    const int end = next >= 0 ? next : m_hub.frames().getCurrentLayerLength();
    const int count = m_hub.frames().getMaxKeyCount();
    for (int i = 0; i < count; ++i) {
        // The loop counts key indices, and each is translated to a frame of the current layer.
        // With background keys at 10 and 30 and layer keys at 0, 12, 25 and 30, thumbnails 12 and
        // 25 are updated. Stopping at the first key past the end relies on the frames rising with
        // the index.
        const int key = m_hub.frames().getKeyForFrameOrIndex(i, m_hub.currentLayer);
        if (key < frame)
            continue;
        if (key >= end)
            break;
        m_hub.updateThumbnail(key);
    }
}

void SceneKeyService::setBackgroundTweenType(int preset) {
    const int frame = timelineSelectionFrame();
    recordPropKeysAt({frame},
                     [&] { m_hub.propKeyframes.backgroundKeyAt(frame).tweenType = preset; });
    tellOnionSkinsChanged();
    updateBackgroundThumbnails(frame);
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
    m_hub.markModified(keyContentChange(-1, frame));
}

// ---- Scene effects, wind and layer effects ------------------------------------------------------

void SceneKeyService::setSceneFxTweenType(int preset) {
    const int frame = timelineSelectionFrame();
    recordPropKeysAt({frame}, [&] {
        // One preset goes to the whole stack at the frame, except for effects that do not tween,
        // which keep their stored type. All of it falls into one undo step.
        for (SceneFx& fx : m_hub.propKeyframes.fxStackAt(frame)) {
            if (!isUntweenedSceneFx(fx))
                fx.tweenType = preset;
        }
    });
    tellSceneFramesChanged();
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
    m_hub.markModified();
}

void SceneKeyService::setWindTweenType(int preset) {
    const int frame = timelineSelectionFrame();
    // No wind key is created here. The check also protects the at() below, which needs the key to
    // exist.
    if (!m_hub.propKeyframes.hasWindKey(frame))
        return;
    recordPropKeysAt({frame}, [&] { m_hub.propKeyframes.windKeys.at(frame).tweenType = preset; });
    tellSceneFramesChanged();
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
    m_hub.markModified();
}

void SceneKeyService::setLayerFxKeyTweenType(int preset) {
    if (m_hub.selection().timelineSelection.kind != TimelineRowSelection::LayerFxKey)
        return;
    // For a layer-effect cell the row is the layer's index. A negative frame means the cell names
    // none, so the playhead is used, as in timelineSelectionFrame.
    const int layerIndex = m_hub.selection().timelineSelection.row;
    const int frame = m_hub.selection().timelineSelection.frame >= 0
                          ? m_hub.selection().timelineSelection.frame
                          : m_hub.playback().playhead;
    if (!m_hub.isValidLayer(layerIndex))
        return;
    Layer& layer = m_hub.layers[std::size_t(layerIndex)];
    const auto key = layer.fxKeys.find(frame);
    if (key == layer.fxKeys.end())
        return;
    // Undo takes the layer's complete set of effect keys before and after, so the copy must be
    // made before the type is changed.
    const LayerFxKeys before = layer.fxKeys;
    key->second.stackTweenType = preset;
    if (!m_hub.noUndo)
        Undo::instance()->addLayerFxKeys(layerIndex, before, layer.fxKeys);
    tellLayerFramesChanged(layerIndex);
    m_hub.markModified();
    m_hub.updateThumbnail(frame);
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
}

// ---- The tween control of the scene-level and effect cells
// ---------------------------------------

int SceneKeyService::timelineSelectionFrame() const {
    const int kind = m_hub.selection().timelineSelection.kind;
    // A cell of one of these kinds at frame 24 gives 24; with a negative frame, or for another
    // kind of cell, the playhead is the answer.
    const bool framed = kind == TimelineRowSelection::ScenePropertyKey ||
                        kind == TimelineRowSelection::LayerFxKey ||
                        kind == TimelineRowSelection::FxClipKey ||
                        kind == TimelineRowSelection::WindKey;
    return framed && m_hub.selection().timelineSelection.frame >= 0
               ? m_hub.selection().timelineSelection.frame
               : m_hub.playback().playhead;
}

void SceneKeyService::setPropTweenType(int type) {
    // The cell kinds with their own tween storage are handled first, and sceneRow decides only
    // when none of them matches.
    const TimelineRowSelection& cell = m_hub.selection().timelineSelection;
    if (cell.kind == TimelineRowSelection::FxClipKey) {
        m_hub.timelineCells().setFxPropertyTweenType(type);
        return;
    }
    if (cell.kind == TimelineRowSelection::LayerFxKey) {
        setLayerFxKeyTweenType(type);
        return;
    }
    if (cell.kind == TimelineRowSelection::WindKey) {
        setWindTweenType(type);
        return;
    }
    switch (cell.sceneRow) {
    case TimelineRowSelection::CameraRow:
        setCameraTweenType(type);
        return;
    case TimelineRowSelection::BackgroundRow:
        setBackgroundTweenType(type);
        return;
    case TimelineRowSelection::FxRow: {
        const int frame = timelineSelectionFrame();
        // Effect and wind keys share this row. The preset goes to the wind key only when the frame
        // has one and no effect key; with both or neither it goes to the scene effects.
        if (m_hub.propKeyframes.hasFxKey(frame) || !m_hub.propKeyframes.hasWindKey(frame))
            setSceneFxTweenType(type);
        else
            setWindTweenType(type);
        return;
    }
    default:
        // With no scene row addressed, the preset goes to the ordinary keys.
        m_hub.keys().setTweenType(type);
    }
}

void SceneKeyService::emitPropTweenState() {
    // Follows the same order of cases as setPropTweenType, so the type shown belongs to the key
    // that a new preset would reach.
    const TimelineRowSelection& cell = m_hub.selection().timelineSelection;
    const PropKeyframes& tracks = m_hub.propKeyframes;
    if (cell.kind == TimelineRowSelection::FxClipKey) {
        m_hub.timelineCells().emitFxPropertyTweenState();
        return;
    }
    if (cell.kind == TimelineRowSelection::LayerFxKey) {
        const int frame = cell.frame >= 0 ? cell.frame : m_hub.playback().playhead;
        const LayerFxKey* key = nullptr;
        if (m_hub.isValidLayer(cell.row)) {
            const auto& keys = m_hub.layers[std::size_t(cell.row)].fxKeys;
            if (const auto found = keys.find(frame); found != keys.end())
                key = &found->second;
        }
        // An invalid layer and a frame without a key end alike here: the pointer stays null, and
        // false with type 0 is reported.
        m_hub.showPropTweenState(key != nullptr, key ? key->stackTweenType : 0);
        return;
    }
    if (cell.kind == TimelineRowSelection::WindKey) {
        const int frame = cell.frame >= 0 ? cell.frame : m_hub.playback().playhead;
        const bool keyed = tracks.hasWindKey(frame);
        m_hub.showPropTweenState(keyed, keyed ? tracks.windKeys.at(frame).tweenType : 0);
        return;
    }
    // For other rows nothing is reported at all, so the caller must not count on a call to
    // showPropTweenState.
    const int row = cell.sceneRow;
    if (row != TimelineRowSelection::CameraRow && row != TimelineRowSelection::BackgroundRow &&
        row != TimelineRowSelection::FxRow)
        return;
    const bool cellFrame = cell.kind == TimelineRowSelection::ScenePropertyKey && cell.frame >= 0;
    const int frame = cellFrame ? cell.frame : m_hub.playback().playhead;
    // Camera and background rows report true even without a key at the frame; the type is then 0.
    // Checking for the key first keeps at() from being asked for a missing one.
    if (row == TimelineRowSelection::CameraRow) {
        m_hub.showPropTweenState(
            true, tracks.hasCameraKey(frame) ? tracks.cameraKeys.at(frame).tweenType : 0);
        return;
    }
    if (row == TimelineRowSelection::BackgroundRow) {
        m_hub.showPropTweenState(
            true, tracks.hasBackgroundKey(frame) ? tracks.backgroundKeys.at(frame).tweenType : 0);
        return;
    }
    if (frame == m_hub.playback().playhead && !tracks.hasWindKey(frame)) {
        m_hub.showPropTweenState(false, 0);
        return;
    }
    // The effect key comes before the wind key, the same precedence as in setPropTweenType.
    if (tracks.hasFxKey(frame))
        m_hub.showPropTweenState(true, sceneFxStackTweenType(tracks.sceneFxKeys.at(frame)));
    else if (tracks.hasWindKey(frame))
        m_hub.showPropTweenState(true, tracks.windKeys.at(frame).tweenType);
    else
        m_hub.showPropTweenState(true, 0);
}

int SceneKeyService::figureCountAt(int frame, int layerIndex) const {
    // Without a key for that layer and frame the pointer is null and the count is 0.
    const Frame* key = keyAt(m_hub.layers, layerIndex, frame);
    return key ? int(key->figures.size()) : 0;
}

int SceneKeyService::nextWindKeyAfter(int frame) const {
    // The search is strict, so a key at the frame itself is skipped: with wind keys at 10 and 20,
    // asking from 10 gives 20 and asking from 20 gives -1.
    const auto next = m_hub.propKeyframes.windKeys.upper_bound(frame);
    return next == m_hub.propKeyframes.windKeys.end() ? -1 : next->first;
}

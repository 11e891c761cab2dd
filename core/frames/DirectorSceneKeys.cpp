/*
 * Samples and edits the scene-level keys (camera, background, effects, wind) and the tween preset
 * of a layer's effect key. Camera reads go through one interpolating lookup; camera and background
 * writes usually make sure a key exists on the frame and then change it. Edits are bracketed by
 * snapshots of the keys they touch, which become the undo step, and are followed by cache
 * invalidation, a redraw and the modified mark. The tween control is routed by the kind of
 * timeline cell selected, both when a preset is set and when the current one is reported.
 */
#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/Undo.h"
#include "core/frames/Interpolation.h"
#include "core/frames/TrackKeys.h"
#include "timeline/FrameViewer.h"

#include <algorithm>

// Camera and background keys, and the tween presets of the scene-level and
// effect keys the timeline selection addresses.

namespace {

// The camera at a total frame: the key at or before it, tweened toward the
// next key; the identity camera before the first key.
CameraKey cameraAt(const PropKeyframes& tracks, int frame) {
    const auto& keys = tracks.cameraKeys;
    // A negative result means no key lies at or before the frame, so there is nothing to hold or
    // tween from.
    const int first = keyAtOrBefore(keys, frame);
    if (first < 0)
        return CameraKey();
    const CameraKey& from = keys.at(first);
    const int next = keyAfter(keys, frame);
    // Preset 0 holds the key, and the last key has nothing to tween toward. With keys at 10 and 20
    // and preset 0 on the first, frame 15 shows exactly the camera of key 10.
    if (from.tweenType == 0 || next < 0)
        return from;
    // With keys at 10 and 20, frame 15 asks for the progress of step 5 in a span of 10. At frame
    // 20 the lookup above already picks key 20 as the start, so progress is never asked for at the
    // end of a span.
    const CameraKey& to = keys.at(next);
    // The distance between the keys is the span, so the tween reaches the
    // next key's value only at that key.
    const double p = Director::getTweenProgress(next - first, frame - first, from.tweenType, 1);
    // Starting from a copy keeps the fields that are not interpolated, such as the tween type, as
    // the earlier key has them.
    CameraKey result = from;
    const QPointF offset = lerpPoint(QPointF(from.offsetX, from.offsetY),
                                     QPointF(to.offsetX, to.offsetY), p);
    result.offsetX = offset.x();
    result.offsetY = offset.y();
    result.rotation = lerp(from.rotation, to.rotation, p);
    result.scale = lerp(from.scale, to.scale, p);
    return result;
}

// The tween type plays no part. QPointF compares the offset with a small tolerance, while rotation
// and scale must match exactly.
bool isIdentityCamera(const CameraKey& key) {
    return QPointF(key.offsetX, key.offsetY) == QPointF(0.0, 0.0) && key.rotation == 0.0 &&
           key.scale == 1.0;
}

} // namespace

// ---- Camera -----------------------------------------------------------------------------------

QPointF Director::getCameraOffsetAt(int frame, bool isAbsolute) const {
    // An absolute frame is used as it is. Anything else is first mapped through the current layer,
    // so the same number can give a different camera after a layer switch.
    const CameraKey camera = cameraAt(
        propKeyframes, isAbsolute ? frame : getKeyForFrameOrIndex(frame, currentLayer));
    return QPointF(camera.offsetX, camera.offsetY);
}

double Director::getCameraRotationAt(int frame, bool isAbsolute) const {
    return cameraAt(propKeyframes, isAbsolute ? frame : getKeyForFrameOrIndex(frame, currentLayer))
        .rotation;
}

double Director::getCameraScaleAt(int frame, bool isAbsolute) const {
    return cameraAt(propKeyframes, isAbsolute ? frame : getKeyForFrameOrIndex(frame, currentLayer))
        .scale;
}

// Takes no absolute flag: the argument is always mapped through the current layer, while
// propKeyframes itself is asked by total frame.
bool Director::hasCameraKeyAt(int frameOrIndex) const {
    return propKeyframes.hasCameraKey(getKeyForFrameOrIndex(frameOrIndex, currentLayer));
}

// Creates a missing key from the camera already seen on that frame, so adding a key inside a tween
// does not make the view jump there. The reference points into cameraKeys and must not be used
// once the key is removed.
CameraKey& Director::ensureCameraKey(int frame) {
    if (!propKeyframes.hasCameraKey(frame)) {
        // Sampled before the insert; afterwards the lookup would find the new key itself instead
        // of the tween around it.
        CameraKey key = cameraAt(propKeyframes, frame);
        const int before = cameraKeyAtOrBefore(frame);
        // The preset comes from the key before, so the rest of a split span still tweens. Ahead of
        // the first key there is nothing to inherit, and the new key holds.
        key.tweenType = before < 0 ? 0 : propKeyframes.cameraKeys.at(before).tweenType;
        propKeyframes.cameraKeys[frame] = key;
    }
    return propKeyframes.cameraKeys[frame];
}

// Runs the change between two snapshots of one frame and reports whether they differ, also when
// noUndo suppresses the undo step. Only keys on this frame are compared, so a change that also
// touches another frame would leave that part out of the undo step.
bool Director::recordPropKeysAt(int frame, const std::function<void()>& change) {
    const PropKeyframeFrameSnapshot before = propKeyframes.keysAt(frame);
    change();
    PropKeyframeFrameSnapshot after = propKeyframes.keysAt(frame);
    if (after == before)
        return false;
    if (!noUndo)
        Undo::instance()->addPropKeyframes({frame}, {before}, {std::move(after)});
    return true;
}

// Separates two outcomes: the callback's result says whether the edit took place, the snapshots
// say whether it altered anything. Setting a rotation the key already has counts as applied but
// not changed, so it adds no undo step, no redraw and no modified mark.
void Director::editCameraAt(int frame, bool selectKeyFrame, const std::function<bool()>& change) {
    bool applied = false;
    const bool changed = recordPropKeysAt(frame, [&] { applied = change(); });
    if (!applied)
        return;
    TimelineRowSelection& cell = timelineSelection;
    if (selectKeyFrame && cell.kind == TimelineRowSelection::ScenePropertyKey &&
        cell.row == TimelineRowSelection::CameraRow && cell.frame != frame &&
        propKeyframes.hasCameraKey(frame))
        cell.frame = frame;
    if (!changed)
        return;
    invalidateCaches();
    if (viewer)
        viewer->invalidateOnionSkins();
    updateViewer(false);
    updateProperties();
    if (frameViewer)
        frameViewer->update();
    markModified();
}

void Director::setCameraOffset(QPointF offset) {
    editCameraAt(playhead, true, [&] {
        // The key is ensured inside the callback, after the first snapshot, so a key created here
        // belongs to the same undo step as its new offset.
        CameraKey& key = ensureCameraKey(playhead);
        key.offsetX = offset.x();
        key.offsetY = offset.y();
        return true;
    });
}

void Director::setCameraRotation(double rotation) {
    editCameraAt(playhead, true, [&] {
        // Out-of-range angles stop at the limit instead of wrapping: 200 is stored as 180, not as
        // -160.
        ensureCameraKey(playhead).rotation = std::clamp(rotation, -180.0, 180.0);
        return true;
    });
}

void Director::setCameraScale(double scale) {
    editCameraAt(playhead, true, [&] {
        ensureCameraKey(playhead).scale = std::clamp(scale, 1.0, 360.0);
        return true;
    });
}

// Keys the camera as it is seen at the playhead. Returning false for an existing key ends the edit
// before any selection change or refresh.
void Director::setCameraFrame(bool) {
    editCameraAt(playhead, true, [&] {
        if (propKeyframes.hasCameraKey(playhead))
            return false;
        ensureCameraKey(playhead);
        return true;
    });
}

// Once the key is gone the frame takes its camera from the remaining keys, so the view can jump.
// The selection is not moved, since no key is left here to select.
void Director::clearCameraFrame(bool) {
    editCameraAt(playhead, false, [&] {
        if (!propKeyframes.hasCameraKey(playhead))
            return false;
        propKeyframes.removeCameraKey(playhead);
        return true;
    });
}

// Unlike clearing, this keeps the key and its tween preset and only puts the camera values back to
// identity. A key already at identity is left alone.
void Director::resetCameraKey() {
    editCameraAt(playhead, false, [&] {
        if (!propKeyframes.hasCameraKey(playhead))
            return false;
        CameraKey& key = propKeyframes.cameraKeys.at(playhead);
        if (isIdentityCamera(key))
            return false;
        key.offsetX = 0.0;
        key.offsetY = 0.0;
        key.rotation = 0.0;
        key.scale = 1.0;
        return true;
    });
}

// Works on the frame of the selected timeline cell, which need not be the playhead. The same frame
// goes to the snapshots, so the undo step covers the key that is changed.
void Director::setCameraTweenType(int preset) {
    const int frame = timelineSelectionFrame();
    editCameraAt(frame, false, [&] {
        propKeyframes.cameraKeyAt(frame).tweenType = preset;
        return true;
    });
}

namespace {

// Goes by the current key's frame, not the timeline selection, and never creates a key. Choosing
// the preset the key already has returns early, so repeated commands do not pile up empty undo
// steps.
void setCameraTweenOfCurrentKey(Director& director, int preset) {
    const int frame = director.getKeyForFrameOrIndex(director.currentKey, director.currentLayer);
    if (!director.propKeyframes.hasCameraKey(frame))
        return;
    CameraKey& key = director.propKeyframes.cameraKeys.at(frame);
    if (key.tweenType == preset)
        return;
    // Undoable like every other camera edit.
    const PropKeyframeFrameSnapshot before = director.propKeyframes.keysAt(frame);
    key.tweenType = preset;
    if (!director.noUndo)
        Undo::instance()->addPropKeyframes({frame}, {before}, {director.propKeyframes.keysAt(frame)});
    director.invalidateCaches();
    director.updateViewer(false);
    director.markModified();
}

} // namespace

void Director::setCameraTweenNone(bool) { setCameraTweenOfCurrentKey(*this, Hold); }
void Director::setCameraTweenLinear(bool) { setCameraTweenOfCurrentKey(*this, Linear); }
void Director::setCameraTweenEaseIn(bool) { setCameraTweenOfCurrentKey(*this, EaseIn); }
void Director::setCameraTweenEaseOut(bool) { setCameraTweenOfCurrentKey(*this, EaseOut); }
void Director::setCameraTweenEaseInOut(bool) { setCameraTweenOfCurrentKey(*this, EaseInOut); }

// ---- Background -------------------------------------------------------------------------------

BackgroundKey& Director::ensureBackgroundKey(int frame) {
    // An existing key is returned untouched, with its own paint and preset; only a missing one is
    // built from the resolved state.
    if (!propKeyframes.hasBackgroundKey(frame)) {
        // Freezes the look in force there; the paint is the resolved one, so
        // the new key is unlinked, and it holds until its preset changes.
        const ResolvedSceneState state = getResolvedSceneState(frame);
        BackgroundKey key;
        key.paint = state.background;
        key.backgroundId = state.backgroundId;
        key.flag = state.backgroundFlag;
        key.tweenType = 0;
        propKeyframes.backgroundKeys[frame] = key;
    }
    return propKeyframes.backgroundKeys[frame];
}

std::vector<int> Director::backgroundTargetFrames() const {
    if (timelineSelection.kind == TimelineRowSelection::ScenePropertyKey &&
        timelineSelection.row == TimelineRowSelection::BackgroundRow)
        return {playhead};
    std::vector<int> frames;
    // On a tween frame every selected key maps to the playhead, so three selected keys give the
    // same frame three times. Callers have to cope with duplicates.
    for (const int key : selectedFrames)
        frames.push_back(onTweenFrame ? playhead : getKeyForFrameOrIndex(key, currentLayer));
    return frames;
}

void Director::clearBackground() {
    const std::vector<int> frames = backgroundTargetFrames();
    std::vector<int> touched;
    std::vector<PropKeyframeFrameSnapshot> before;
    // Collects each frame once and snapshots all of them before the first edit. Targets 12, 12
    // give one entry in touched and one in before, and the two lists stay matched by index.
    for (const int frame : frames) {
        if (std::find(touched.begin(), touched.end(), frame) != touched.end())
            continue;
        touched.push_back(frame);
        before.push_back(propKeyframes.keysAt(frame));
    }
    for (const int frame : frames) {
        // A key is created where none exists, so the change starts at this frame and the earlier
        // background key stays as it is. A repeated target only writes the same id again.
        ensureBackgroundKey(frame).backgroundId = -1;
        updateBackgroundThumbnails(frame);
    }
    // Gathered in the order of touched, so that entry i of before and entry i of after describe
    // the same frame.
    std::vector<PropKeyframeFrameSnapshot> after;
    for (const int frame : touched)
        after.push_back(propKeyframes.keysAt(frame));
    // Undoable and marked modified like every other background edit.
    if (after != before) {
        if (!noUndo)
            Undo::instance()->addPropKeyframes(touched, std::move(before), std::move(after));
        invalidateCaches();
        markModified();
    }
    updateProperties();
    updateViewer(false);
}

// Redraws the thumbnails of the current layer's keys that show the background set at this frame:
// those from the frame up to, but not including, the next background key.
void Director::updateBackgroundThumbnails(int frame) {
    const bool anyKey = std::any_of(layers.begin(), layers.end(),
                                    [](const Layer& layer) { return !layer.frames.empty(); });
    if (!anyKey)
        return;
    const int next = keyAfter(propKeyframes.backgroundKeys, frame);
    // With no later background key the range runs to the end of the current layer.
    const int end = next >= 0 ? next : getCurrentLayerLength();
    const int count = getMaxKeyCount();
    // Relies on key frames rising with the index. For background keys at 10 and 30 and layer keys
    // at 5, 10, 20 and 30, key 5 is skipped, 10 and 20 are redrawn, and 30 ends the loop.
    for (int i = 0; i < count; ++i) {
        const int key = getKeyForFrameOrIndex(i, currentLayer);
        if (key < frame)
            continue;
        if (key >= end)
            break;
        updateThumbnail(key);
    }
}

void Director::setBackgroundTweenType(int preset) {
    const int frame = timelineSelectionFrame();
    // Only the undo step depends on a real difference; the refresh below runs either way.
    recordPropKeysAt(frame, [&] { propKeyframes.backgroundKeyAt(frame).tweenType = preset; });
    invalidateCaches();
    updateBackgroundThumbnails(frame);
    updateViewer(false);
    updateProperties();
    markModified();
}

// ---- Scene effects, wind and layer effects ------------------------------------------------------

void Director::setSceneFxTweenType(int preset) {
    const int frame = timelineSelectionFrame();
    // The whole stack on the frame changes in one undo step. Effects that isUntweenedSceneFx picks
    // out keep their preset, so a stack of three with one such effect gets two writes.
    recordPropKeysAt(frame, [&] {
        for (SceneFx& fx : propKeyframes.fxStackAt(frame)) {
            if (!isUntweenedSceneFx(fx))
                fx.tweenType = preset;
        }
    });
    invalidateCaches();
    updateViewer(false);
    updateProperties();
    markModified();
}

void Director::setWindTweenType(int preset) {
    const int frame = timelineSelectionFrame();
    // Wind presets are only changed on an existing key; the at() call below depends on this check.
    if (!propKeyframes.hasWindKey(frame))
        return;
    recordPropKeysAt(frame, [&] { propKeyframes.windKeys.at(frame).tweenType = preset; });
    invalidateCaches();
    updateViewer(false);
    updateProperties();
    markModified();
}

// Layer effect keys live in the layer and not in propKeyframes, so this takes its own copy and its
// own kind of undo step instead of using recordPropKeysAt. For this kind of cell, row is the layer
// index.
void Director::setLayerFxKeyTweenType(int preset) {
    if (timelineSelection.kind != TimelineRowSelection::LayerFxKey)
        return;
    const int layerIndex = timelineSelection.row;
    const int frame = timelineSelection.frame >= 0 ? timelineSelection.frame : playhead;
    if (!isValidLayer(layerIndex))
        return;
    Layer& layer = layers[std::size_t(layerIndex)];
    const auto key = layer.fxKeys.find(frame);
    if (key == layer.fxKeys.end())
        return;
    // A full copy, taken before the write because the iterator points into the live keys.
    const LayerFxKeys before = layer.fxKeys;
    key->second.stackTweenType = preset;
    if (!noUndo)
        Undo::instance()->addLayerFxKeys(layerIndex, before, layer.fxKeys);
    invalidateCaches();
    markModified();
    updateThumbnail(frame);
    if (viewer)
        viewer->invalidateOnionSkins();
    updateViewer(false);
    updateProperties();
}

// ---- The tween control of the scene-level and effect cells ---------------------------------------

int Director::timelineSelectionFrame() const {
    const int kind = timelineSelection.kind;
    // Only these kinds use the stored frame. With a wind cell at 24 and the playhead at 30 the
    // result is 24; a negative stored frame or any other kind gives 30.
    const bool framed = kind == TimelineRowSelection::ScenePropertyKey ||
                        kind == TimelineRowSelection::LayerFxKey ||
                        kind == TimelineRowSelection::FxClipKey ||
                        kind == TimelineRowSelection::WindKey;
    return framed && timelineSelection.frame >= 0 ? timelineSelection.frame : playhead;
}

// Effect clip, layer effect and wind cells are settled by their kind first; sceneRow is consulted
// only for what remains.
void Director::setPropTweenType(int type) {
    const TimelineRowSelection& cell = timelineSelection;
    if (cell.kind == TimelineRowSelection::FxClipKey) {
        setFxPropertyTweenType(type);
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
        // Effects and wind share this row. Wind takes the preset only when the frame has a wind
        // key and no effect key; with both, or with neither, the effects path runs.
        if (propKeyframes.hasFxKey(frame) || !propKeyframes.hasWindKey(frame))
            setSceneFxTweenType(type);
        else
            setWindTweenType(type);
        return;
    }
    default:
        // Ends in the layer keys: setTweenType sends a scene cell back here only for the three
        // rows handled above, so the two do not call each other endlessly.
        setTweenType(type);
    }
}

void Director::emitPropTweenState() {
    const TimelineRowSelection& cell = timelineSelection;
    const PropKeyframes& tracks = propKeyframes;
    if (cell.kind == TimelineRowSelection::FxClipKey) {
        emitFxPropertyTweenState();
        return;
    }
    if (cell.kind == TimelineRowSelection::LayerFxKey) {
        const int frame = cell.frame >= 0 ? cell.frame : playhead;
        // Stays null for an invalid layer index as well as for a frame with no key; both are
        // reported as false with preset 0.
        const LayerFxKey* key = nullptr;
        if (isValidLayer(cell.row)) {
            const auto& keys = layers[std::size_t(cell.row)].fxKeys;
            if (const auto found = keys.find(frame); found != keys.end())
                key = &found->second;
        }
        emit propTweenStateUpdated(key != nullptr, key ? key->stackTweenType : 0);
        return;
    }
    if (cell.kind == TimelineRowSelection::WindKey) {
        const int frame = cell.frame >= 0 ? cell.frame : playhead;
        const bool keyed = tracks.hasWindKey(frame);
        emit propTweenStateUpdated(keyed, keyed ? tracks.windKeys.at(frame).tweenType : 0);
        return;
    }
    // Any other row sends no signal at all, so receivers keep the state they last got.
    const int row = cell.sceneRow;
    if (row != TimelineRowSelection::CameraRow && row != TimelineRowSelection::BackgroundRow &&
        row != TimelineRowSelection::FxRow)
        return;
    // A scene row can be set without a scene key cell being selected; the playhead then supplies
    // the frame.
    const bool cellFrame = cell.kind == TimelineRowSelection::ScenePropertyKey && cell.frame >= 0;
    const int frame = cellFrame ? cell.frame : playhead;
    // The camera and background rows report true even without a key, with preset 0 in its place,
    // whereas layer effect and wind cells report true only for an existing key.
    if (row == TimelineRowSelection::CameraRow) {
        emit propTweenStateUpdated(
            true, tracks.hasCameraKey(frame) ? tracks.cameraKeys.at(frame).tweenType : 0);
        return;
    }
    if (row == TimelineRowSelection::BackgroundRow) {
        emit propTweenStateUpdated(
            true, tracks.hasBackgroundKey(frame) ? tracks.backgroundKeys.at(frame).tweenType : 0);
        return;
    }
    if (frame == playhead && !tracks.hasWindKey(frame)) {
        emit propTweenStateUpdated(false, 0);
        return;
    }
    // When both keys share the frame the effect stack's preset is reported, the same precedence
    // setPropTweenType uses.
    if (tracks.hasFxKey(frame))
        emit propTweenStateUpdated(true, sceneFxStackTweenType(tracks.sceneFxKeys.at(frame)));
    else if (tracks.hasWindKey(frame))
        emit propTweenStateUpdated(true, tracks.windKeys.at(frame).tweenType);
    else
        emit propTweenStateUpdated(true, 0);
}

// Gives 0 when keyAt finds no key, so tweened frames between keys are not resolved here.
int Director::figureCountAt(int frame, int layerIndex) const {
    const Frame* key = keyAt(layers, layerIndex, frame);
    return key ? int(key->figures.size()) : 0;
}

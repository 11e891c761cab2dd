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
    const auto& keys = tracks.cameraKeys;
    const int first = keyAtOrBefore(keys, frame);
    if (first < 0)
        return CameraKey();
    const CameraKey& from = keys.at(first);
    const int next = keyAfter(keys, frame);
    if (from.tweenType == 0 || next < 0)
        return from;
    const CameraKey& to = keys.at(next);
    // The distance between the keys is the span, so the tween reaches the
    // next key's value only at that key.
    const double p = FrameService::getTweenProgress(next - first, frame - first, from.tweenType, 1);
    CameraKey result = from;
    const QPointF offset =
        lerpPoint(QPointF(from.offsetX, from.offsetY), QPointF(to.offsetX, to.offsetY), p);
    result.offsetX = offset.x();
    result.offsetY = offset.y();
    result.rotation = lerp(from.rotation, to.rotation, p);
    result.scale = lerp(from.scale, to.scale, p);
    return result;
}

bool isIdentityCamera(const CameraKey& key) {
    return QPointF(key.offsetX, key.offsetY) == QPointF(0.0, 0.0) && key.rotation == 0.0 &&
           key.scale == 1.0;
}

} // namespace

// ---- Camera -----------------------------------------------------------------------------------

QPointF SceneKeyService::getCameraOffsetAt(int frame, bool isAbsolute) const {
    const CameraKey camera = cameraAt(
        m_director.propKeyframes,
        isAbsolute ? frame
                   : m_director.frames().getKeyForFrameOrIndex(frame, m_director.currentLayer));
    return QPointF(camera.offsetX, camera.offsetY);
}

double SceneKeyService::getCameraRotationAt(int frame, bool isAbsolute) const {
    return cameraAt(m_director.propKeyframes,
                    isAbsolute
                        ? frame
                        : m_director.frames().getKeyForFrameOrIndex(frame, m_director.currentLayer))
        .rotation;
}

double SceneKeyService::getCameraScaleAt(int frame, bool isAbsolute) const {
    return cameraAt(m_director.propKeyframes,
                    isAbsolute
                        ? frame
                        : m_director.frames().getKeyForFrameOrIndex(frame, m_director.currentLayer))
        .scale;
}

bool SceneKeyService::hasCameraKeyAt(int frameOrIndex) const {
    return m_director.propKeyframes.hasCameraKey(
        m_director.frames().getKeyForFrameOrIndex(frameOrIndex, m_director.currentLayer));
}

CameraKey& SceneKeyService::ensureCameraKey(int frame) {
    if (!m_director.propKeyframes.hasCameraKey(frame)) {
        CameraKey key = cameraAt(m_director.propKeyframes, frame);
        const int before = m_director.frames().cameraKeyAtOrBefore(frame);
        key.tweenType = before < 0 ? 0 : m_director.propKeyframes.cameraKeys.at(before).tweenType;
        m_director.propKeyframes.cameraKeys[frame] = key;
    }
    return m_director.propKeyframes.cameraKeys[frame];
}

bool SceneKeyService::recordPropKeysAt(int frame, const std::function<void()>& change) {
    const PropKeyframeFrameSnapshot before = m_director.propKeyframes.keysAt(frame);
    change();
    PropKeyframeFrameSnapshot after = m_director.propKeyframes.keysAt(frame);
    if (after == before)
        return false;
    if (!m_director.noUndo)
        Undo::instance()->addPropKeyframes({frame}, {before}, {std::move(after)});
    return true;
}

void SceneKeyService::editCameraAt(int frame, bool selectKeyFrame,
                                   const std::function<bool()>& change) {
    bool applied = false;
    const bool changed = recordPropKeysAt(frame, [&] { applied = change(); });
    if (!applied)
        return;
    TimelineRowSelection& cell = m_director.selection().timelineSelection;
    if (selectKeyFrame && cell.kind == TimelineRowSelection::ScenePropertyKey &&
        cell.row == TimelineRowSelection::CameraRow && cell.frame != frame &&
        m_director.propKeyframes.hasCameraKey(frame))
        cell.frame = frame;
    if (!changed)
        return;
    m_director.frames().invalidateCaches();
    tellOnionSkinsChanged();
    m_director.updateViewer(false);
    m_director.updateProperties();
    tellStripPictureChanged();
    m_director.markModified();
}

void SceneKeyService::setCameraOffset(QPointF offset) {
    editCameraAt(m_director.playback().playhead, true, [&] {
        CameraKey& key = ensureCameraKey(m_director.playback().playhead);
        key.offsetX = offset.x();
        key.offsetY = offset.y();
        return true;
    });
}

void SceneKeyService::setCameraRotation(double rotation) {
    editCameraAt(m_director.playback().playhead, true, [&] {
        ensureCameraKey(m_director.playback().playhead).rotation =
            std::clamp(rotation, -180.0, 180.0);
        return true;
    });
}

void SceneKeyService::setCameraScale(double scale) {
    editCameraAt(m_director.playback().playhead, true, [&] {
        ensureCameraKey(m_director.playback().playhead).scale = std::clamp(scale, 1.0, 360.0);
        return true;
    });
}

void SceneKeyService::setCameraFrame(bool) {
    editCameraAt(m_director.playback().playhead, true, [&] {
        if (m_director.propKeyframes.hasCameraKey(m_director.playback().playhead))
            return false;
        ensureCameraKey(m_director.playback().playhead);
        return true;
    });
}

void SceneKeyService::clearCameraFrame(bool) {
    editCameraAt(m_director.playback().playhead, false, [&] {
        if (!m_director.propKeyframes.hasCameraKey(m_director.playback().playhead))
            return false;
        m_director.propKeyframes.removeCameraKey(m_director.playback().playhead);
        return true;
    });
}

void SceneKeyService::resetCameraKey() {
    editCameraAt(m_director.playback().playhead, false, [&] {
        if (!m_director.propKeyframes.hasCameraKey(m_director.playback().playhead))
            return false;
        CameraKey& key = m_director.propKeyframes.cameraKeys.at(m_director.playback().playhead);
        if (isIdentityCamera(key))
            return false;
        key.offsetX = 0.0;
        key.offsetY = 0.0;
        key.rotation = 0.0;
        key.scale = 1.0;
        return true;
    });
}

void SceneKeyService::setCameraTweenType(int preset) {
    const int frame = timelineSelectionFrame();
    editCameraAt(frame, false, [&] {
        m_director.propKeyframes.cameraKeyAt(frame).tweenType = preset;
        return true;
    });
}

namespace {

void setCameraTweenOfCurrentKey(Hub& director, int preset) {
    const int frame = director.frames().getKeyForFrameOrIndex(director.playback().currentKey,
                                                              director.currentLayer);
    if (!director.propKeyframes.hasCameraKey(frame))
        return;
    CameraKey& key = director.propKeyframes.cameraKeys.at(frame);
    if (key.tweenType == preset)
        return;
    // Undoable like every other camera edit.
    const PropKeyframeFrameSnapshot before = director.propKeyframes.keysAt(frame);
    key.tweenType = preset;
    if (!director.noUndo)
        Undo::instance()->addPropKeyframes({frame}, {before},
                                           {director.propKeyframes.keysAt(frame)});
    director.frames().invalidateCaches();
    director.updateViewer(false);
    director.markModified();
}

} // namespace

void SceneKeyService::setCameraTweenNone(bool) {
    setCameraTweenOfCurrentKey(m_director, Hold);
}
void SceneKeyService::setCameraTweenLinear(bool) {
    setCameraTweenOfCurrentKey(m_director, Linear);
}
void SceneKeyService::setCameraTweenEaseIn(bool) {
    setCameraTweenOfCurrentKey(m_director, EaseIn);
}
void SceneKeyService::setCameraTweenEaseOut(bool) {
    setCameraTweenOfCurrentKey(m_director, EaseOut);
}
void SceneKeyService::setCameraTweenEaseInOut(bool) {
    setCameraTweenOfCurrentKey(m_director, EaseInOut);
}

// ---- Background -------------------------------------------------------------------------------

BackgroundKey& SceneKeyService::ensureBackgroundKey(int frame) {
    if (!m_director.propKeyframes.hasBackgroundKey(frame)) {
        // Freezes the look in force there; the paint is the resolved one, so
        // the new key is unlinked, and it holds until its preset changes.
        const ResolvedSceneState state = getResolvedSceneState(frame);
        BackgroundKey key;
        key.paint = state.background;
        key.backgroundId = state.backgroundId;
        key.flag = state.backgroundFlag;
        key.tweenType = 0;
        m_director.propKeyframes.backgroundKeys[frame] = key;
    }
    return m_director.propKeyframes.backgroundKeys[frame];
}

std::vector<int> SceneKeyService::backgroundTargetFrames() const {
    if (m_director.selection().timelineSelection.kind == TimelineRowSelection::ScenePropertyKey &&
        m_director.selection().timelineSelection.row == TimelineRowSelection::BackgroundRow)
        return {m_director.playback().playhead};
    std::vector<int> frames;
    for (const int key : m_director.selection().selectedFrames)
        frames.push_back(
            m_director.playback().onTweenFrame
                ? m_director.playback().playhead
                : m_director.frames().getKeyForFrameOrIndex(key, m_director.currentLayer));
    return frames;
}

void SceneKeyService::clearBackground() {
    setBackgroundImageId(-1);
}

bool SceneKeyService::addBackgroundImage(const QString& path) {
    Image image;
    if (!image.loadFromFile(path))
        return false;
    setBackgroundImageId(sharedImageId(m_director.images, std::move(image)));
    return true;
}

void SceneKeyService::setBackgroundImageId(int imageId) {
    std::vector<int> frames = backgroundTargetFrames();
    // With nothing selected the background in force at the playhead changes.
    if (frames.empty())
        frames.push_back(std::max(0, keyAtOrBefore(m_director.propKeyframes.backgroundKeys,
                                                   m_director.playback().playhead)));
    std::vector<int> touched;
    std::vector<PropKeyframeFrameSnapshot> before;
    for (const int frame : frames) {
        if (std::find(touched.begin(), touched.end(), frame) != touched.end())
            continue;
        touched.push_back(frame);
        before.push_back(m_director.propKeyframes.keysAt(frame));
    }
    for (const int frame : frames) {
        ensureBackgroundKey(frame).backgroundId = imageId;
        updateBackgroundThumbnails(frame);
    }
    std::vector<PropKeyframeFrameSnapshot> after;
    for (const int frame : touched)
        after.push_back(m_director.propKeyframes.keysAt(frame));
    // Undoable and marked modified like every other background edit.
    if (after != before) {
        if (!m_director.noUndo)
            Undo::instance()->addPropKeyframes(touched, std::move(before), std::move(after));
        m_director.frames().invalidateCaches();
        m_director.markModified();
    }
    m_director.updateProperties();
    m_director.updateViewer(false);
}

void SceneKeyService::updateBackgroundThumbnails(int frame) {
    const bool anyKey = std::any_of(m_director.layers.begin(), m_director.layers.end(),
                                    [](const Layer& layer) { return !layer.frames.empty(); });
    if (!anyKey)
        return;
    const int next = keyAfter(m_director.propKeyframes.backgroundKeys, frame);
    const int end = next >= 0 ? next : m_director.frames().getCurrentLayerLength();
    const int count = m_director.frames().getMaxKeyCount();
    for (int i = 0; i < count; ++i) {
        const int key = m_director.frames().getKeyForFrameOrIndex(i, m_director.currentLayer);
        if (key < frame)
            continue;
        if (key >= end)
            break;
        m_director.updateThumbnail(key);
    }
}

void SceneKeyService::setBackgroundTweenType(int preset) {
    const int frame = timelineSelectionFrame();
    recordPropKeysAt(frame,
                     [&] { m_director.propKeyframes.backgroundKeyAt(frame).tweenType = preset; });
    m_director.frames().invalidateCaches();
    updateBackgroundThumbnails(frame);
    m_director.updateViewer(false);
    m_director.updateProperties();
    m_director.markModified();
}

// ---- Scene effects, wind and layer effects ------------------------------------------------------

void SceneKeyService::setSceneFxTweenType(int preset) {
    const int frame = timelineSelectionFrame();
    recordPropKeysAt(frame, [&] {
        for (SceneFx& fx : m_director.propKeyframes.fxStackAt(frame)) {
            if (!isUntweenedSceneFx(fx))
                fx.tweenType = preset;
        }
    });
    m_director.frames().invalidateCaches();
    m_director.updateViewer(false);
    m_director.updateProperties();
    m_director.markModified();
}

void SceneKeyService::setWindTweenType(int preset) {
    const int frame = timelineSelectionFrame();
    if (!m_director.propKeyframes.hasWindKey(frame))
        return;
    recordPropKeysAt(frame,
                     [&] { m_director.propKeyframes.windKeys.at(frame).tweenType = preset; });
    m_director.frames().invalidateCaches();
    m_director.updateViewer(false);
    m_director.updateProperties();
    m_director.markModified();
}

void SceneKeyService::setLayerFxKeyTweenType(int preset) {
    if (m_director.selection().timelineSelection.kind != TimelineRowSelection::LayerFxKey)
        return;
    const int layerIndex = m_director.selection().timelineSelection.row;
    const int frame = m_director.selection().timelineSelection.frame >= 0
                          ? m_director.selection().timelineSelection.frame
                          : m_director.playback().playhead;
    if (!m_director.isValidLayer(layerIndex))
        return;
    Layer& layer = m_director.layers[std::size_t(layerIndex)];
    const auto key = layer.fxKeys.find(frame);
    if (key == layer.fxKeys.end())
        return;
    const LayerFxKeys before = layer.fxKeys;
    key->second.stackTweenType = preset;
    if (!m_director.noUndo)
        Undo::instance()->addLayerFxKeys(layerIndex, before, layer.fxKeys);
    m_director.frames().invalidateCaches();
    m_director.markModified();
    m_director.updateThumbnail(frame);
    tellOnionSkinsChanged();
    m_director.updateViewer(false);
    m_director.updateProperties();
}

// ---- The tween control of the scene-level and effect cells
// ---------------------------------------

int SceneKeyService::timelineSelectionFrame() const {
    const int kind = m_director.selection().timelineSelection.kind;
    const bool framed = kind == TimelineRowSelection::ScenePropertyKey ||
                        kind == TimelineRowSelection::LayerFxKey ||
                        kind == TimelineRowSelection::FxClipKey ||
                        kind == TimelineRowSelection::WindKey;
    return framed && m_director.selection().timelineSelection.frame >= 0
               ? m_director.selection().timelineSelection.frame
               : m_director.playback().playhead;
}

void SceneKeyService::setPropTweenType(int type) {
    const TimelineRowSelection& cell = m_director.selection().timelineSelection;
    if (cell.kind == TimelineRowSelection::FxClipKey) {
        m_director.timelineCells().setFxPropertyTweenType(type);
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
        if (m_director.propKeyframes.hasFxKey(frame) || !m_director.propKeyframes.hasWindKey(frame))
            setSceneFxTweenType(type);
        else
            setWindTweenType(type);
        return;
    }
    default:
        m_director.keys().setTweenType(type);
    }
}

void SceneKeyService::emitPropTweenState() {
    const TimelineRowSelection& cell = m_director.selection().timelineSelection;
    const PropKeyframes& tracks = m_director.propKeyframes;
    if (cell.kind == TimelineRowSelection::FxClipKey) {
        m_director.timelineCells().emitFxPropertyTweenState();
        return;
    }
    if (cell.kind == TimelineRowSelection::LayerFxKey) {
        const int frame = cell.frame >= 0 ? cell.frame : m_director.playback().playhead;
        const LayerFxKey* key = nullptr;
        if (m_director.isValidLayer(cell.row)) {
            const auto& keys = m_director.layers[std::size_t(cell.row)].fxKeys;
            if (const auto found = keys.find(frame); found != keys.end())
                key = &found->second;
        }
        m_director.showPropTweenState(key != nullptr, key ? key->stackTweenType : 0);
        return;
    }
    if (cell.kind == TimelineRowSelection::WindKey) {
        const int frame = cell.frame >= 0 ? cell.frame : m_director.playback().playhead;
        const bool keyed = tracks.hasWindKey(frame);
        m_director.showPropTweenState(keyed, keyed ? tracks.windKeys.at(frame).tweenType : 0);
        return;
    }
    const int row = cell.sceneRow;
    if (row != TimelineRowSelection::CameraRow && row != TimelineRowSelection::BackgroundRow &&
        row != TimelineRowSelection::FxRow)
        return;
    const bool cellFrame = cell.kind == TimelineRowSelection::ScenePropertyKey && cell.frame >= 0;
    const int frame = cellFrame ? cell.frame : m_director.playback().playhead;
    if (row == TimelineRowSelection::CameraRow) {
        m_director.showPropTweenState(
            true, tracks.hasCameraKey(frame) ? tracks.cameraKeys.at(frame).tweenType : 0);
        return;
    }
    if (row == TimelineRowSelection::BackgroundRow) {
        m_director.showPropTweenState(
            true, tracks.hasBackgroundKey(frame) ? tracks.backgroundKeys.at(frame).tweenType : 0);
        return;
    }
    if (frame == m_director.playback().playhead && !tracks.hasWindKey(frame)) {
        m_director.showPropTweenState(false, 0);
        return;
    }
    if (tracks.hasFxKey(frame))
        m_director.showPropTweenState(true, sceneFxStackTweenType(tracks.sceneFxKeys.at(frame)));
    else if (tracks.hasWindKey(frame))
        m_director.showPropTweenState(true, tracks.windKeys.at(frame).tweenType);
    else
        m_director.showPropTweenState(true, 0);
}

int SceneKeyService::figureCountAt(int frame, int layerIndex) const {
    const Frame* key = keyAt(m_director.layers, layerIndex, frame);
    return key ? int(key->figures.size()) : 0;
}

int SceneKeyService::nextWindKeyAfter(int frame) const {
    const auto next = m_director.propKeyframes.windKeys.upper_bound(frame);
    return next == m_director.propKeyframes.windKeys.end() ? -1 : next->first;
}

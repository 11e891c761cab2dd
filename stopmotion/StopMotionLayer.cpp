// The stop-motion layer: made on demand, and the frame steps that treat the
// live camera frame as one more frame after the last capture.
#include "core/Hub.h"

#include "core/ImageSequenceImport.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "stopmotion/StopMotionService.h"
#include "stopmotion/StopMotionSession.h"

#include "stopmotion/StopMotionHost.h"

namespace {

// The steps count only while the camera shows live view in the workspace,
// on the stop-motion layer.
bool liveCameraStep(const Hub& hub) {
    const StopMotionSession* session = StopMotionSession::instance();
    return session->isWorkspaceActive() && session->isLiveViewActive() &&
           hub.isValidLayer(hub.currentLayer) &&
           hub.layers[std::size_t(hub.currentLayer)].role == Layer::StopMotion;
}

} // namespace

int StopMotionService::stopMotionLayerIndex() const {
    return stopMotionLayerIndex(m_hub.layers);
}

int StopMotionService::stopMotionLayerIndex(const std::vector<Layer>& layers) {
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (layers[i].role == Layer::StopMotion)
            return int(i);
    }
    return -1;
}

void StopMotionService::initStopMotionLayer(Layer& layer) {
    layer.role = Layer::StopMotion;
    layer.name = tr("Stop Motion");
    layer.color = QColor(220, 140, 60);
    if (layer.frames.empty()) {
        Frame start;
        start.tweenType = m_hub.defaultInterpolation();
        layer.frames[0] = start;
    }
}

int StopMotionService::ensureStopMotionLayer() {
    const int existing = stopMotionLayerIndex();
    if (existing >= 0)
        return existing;
    Undo* undo = Undo::instance();
    // A new scene's lone empty layer becomes the stop-motion layer. The
    // undo step puts the empty layer back: the stop-motion layer comes in
    // after it and the empty one goes, so the scene never has no layer.
    if (m_hub.layers.size() == 1 && isBlankLayer(m_hub.layers.front())) {
        const Layer blank = m_hub.layers.front();
        initStopMotionLayer(m_hub.layers.front());
        if (!m_hub.noUndo) {
            undo->addLayerInsert(m_hub.layers.front(), 1);
            undo->setTopEntryMode(LinkFirst);
            undo->addLayerDelete(blank, 0, 0);
            undo->setTopEntryMode(LinkLast);
        }
        if (m_hub.layers.front().hasFrame(0))
            m_hub.updateThumbnail(0);
        m_hub.frames().updateLayerButtons();
        m_hub.markModified(layerFramesChange(0));
        return 0;
    }
    Layer layer;
    initStopMotionLayer(layer);
    m_hub.layers.push_back(std::move(layer));
    if (!m_hub.noUndo)
        undo->addLayerInsert(m_hub.layers.back(), int(m_hub.layers.size()) - 1);
    m_hub.frames().updateLayerButtons();
    m_hub.markModified(sceneFramesChange());
    return int(m_hub.layers.size()) - 1;
}

bool StopMotionService::isStopMotionLayerCurrent() const {
    return m_hub.isValidLayer(m_hub.currentLayer) &&
           m_hub.layers[std::size_t(m_hub.currentLayer)].role == Layer::StopMotion;
}

bool StopMotionService::stopMotionStepForward() {
    StopMotionSession* session = StopMotionSession::instance();
    if (!liveCameraStep(m_hub) || session->isCameraAtPlayhead())
        return false;
    const Layer& layer = m_hub.layers[std::size_t(m_hub.currentLayer)];
    const int camera = session->cameraAt();
    if (layer.hasFrame(camera))
        return false;
    const int playhead = m_hub.playback().playhead;
    if (m_hub.playback().advancedTimelineActive()) {
        const auto after = layer.frames.upper_bound(playhead);
        if (after != layer.frames.end() && after->first < camera)
            return false;
        if (playhead + 1 < camera)
            return false;
    } else {
        if (layer.frames.empty())
            return false;
        const int current = m_hub.playback().currentKey;
        if (m_hub.frames().keyIndexOf(m_hub.currentLayer, current) < int(layer.frames.size()) - 1)
            return false;
    }
    m_hub.playback().setFrameSelection({}, false);
    m_hub.setPlayheadFrame(camera, true, true);
    StopMotionHost::instance()->frameNumber = camera;
    return true;
}

bool StopMotionService::stopMotionStepBack() {
    StopMotionSession* session = StopMotionSession::instance();
    if (!liveCameraStep(m_hub) || !session->isCameraAtPlayhead())
        return false;
    const Layer& layer = m_hub.layers[std::size_t(m_hub.currentLayer)];
    const auto at = layer.frames.lower_bound(session->cameraAt());
    // On the camera frame with nothing before it the step is still taken.
    if (at == layer.frames.begin())
        return true;
    const int key = std::prev(at)->first;
    m_hub.playback().setFrameSelection({key}, false);
    m_hub.setPlayheadFrame(key, true, true);
    StopMotionHost::instance()->frameNumber = key;
    return true;
}

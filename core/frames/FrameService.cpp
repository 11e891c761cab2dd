// The frame service is made here, listening to the scene notices that drop
// its caches, with the idle work that prebuilds in-betweens after an edit.
#include "core/frames/FrameService.h"

#include "core/Hub.h"
#include "core/MotionServices.h"
#include "core/PhysicsServices.h"
#include "core/SceneNotices.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/frames/PlaybackService.h"

#include <QTimer>

#include <algorithm>
#include <utility>

FrameService::FrameService(Hub& hub)
    : HubService(hub) {
    // Made before any view, so the frames are dropped before a view that
    // hears the same notice reads them.
    connect(&SceneNotices::instance(), &SceneNotices::changed, this,
            [this](const SceneChange& change) {
                if (change.parts & SceneChange::LayerFrames) {
                    if (change.layer < 0)
                        invalidateCaches();
                    else
                        invalidateLayerCaches(change.layer);
                }
                if (change.parts & SceneChange::KeyContent)
                    invalidateFrameCaches(change.layer, change.firstFrame);
            });
}

FrameService::~FrameService() = default;

void FrameService::clearSceneState() {
    drawingHashIndex.clear();
}

bool FrameService::prebuildAllowed() const {
    const PlaybackService& playback = m_hub.playback();
    const CanvasInputService& input = m_hub.canvasInput();
    return !playback.playing && !motionServices().isMotionRecording() && !playback.liveViewHeld &&
           !input.canvasDragActive && !input.canvasGestureActive && !m_hub.layers.empty() &&
           !physicsServices().isLiveDynamicsOn();
}

void FrameService::schedulePrebuild() {
    if (!prebuildAllowed())
        return;
    m_prebuildPending = true;
    queueIdleWork();
}

void FrameService::queueIdleWork() {
    if (m_idleWorkQueued)
        return;
    m_idleWorkQueued = true;
    QTimer::singleShot(0, this, [this] { runIdleWork(); });
}

void FrameService::runIdleWork() {
    m_idleWorkQueued = false;
    m_retiredFrames.clear();
    // What the edit asked for may no longer hold: a drag or playback began.
    if (!std::exchange(m_prebuildPending, false) || !prebuildAllowed())
        return;
    const int total = getTotalFrames();
    if (total > 0) {
        const int start = std::clamp(m_hub.playback().playhead, 0, total - 1);
        const int step = std::max(m_hub.fps / 2, 1);
        prebuildInbetweens(start, std::min(start + step, total) - 1);
    }
}

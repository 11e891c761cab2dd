// The physics menu commands: the start and end markers, and turning live
// dynamics and live physics on, off or into keys.
#include "core/Hub.h"

#include "core/SceneNotices.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/SceneKeyService.h"
#include "physics/PhysicsService.h"

#include <algorithm>
#include <set>

namespace {

// Adds the marker at the playhead, or takes it away, as one undo step.
void togglePhysicsMarker(Hub& hub, std::set<int>& markers) {
    const int frame = std::max(hub.playback().playhead, 0);
    if (!markers.erase(frame))
        markers.insert(frame);
    hub.physics().invalidateLivePhysicsCache();
    tellPictureChanged();
    hub.markModified(sceneFramesChange());
}

} // namespace

void PhysicsService::setPhysicsStartMarker(bool) {
    m_hub.sceneKeys().recordPropKeysAt({std::max(m_hub.playback().playhead, 0)}, [this] {
        togglePhysicsMarker(m_hub, m_hub.propKeyframes.physicsStartMarkers);
    });
}

void PhysicsService::setPhysicsEndMarker(bool) {
    m_hub.sceneKeys().recordPropKeysAt({std::max(m_hub.playback().playhead, 0)}, [this] {
        togglePhysicsMarker(m_hub, m_hub.propKeyframes.physicsEndMarkers);
    });
}

void PhysicsService::toggleLiveDynamics(bool) {
    setLiveDynamics(!liveDynamicsOn);
}

void PhysicsService::toggleLivePhysics(bool) {
    setLivePhysics(!livePhysicsOn);
}

void PhysicsService::bakeLivePhysics(bool) {
    if (!livePhysicsOn || !bakeLivePhysicsWindow())
        return;
    livePhysicsSession.invalidate();
    tellSceneFramesChanged();
    m_hub.markModified();
    turnLivePhysicsOff();
}

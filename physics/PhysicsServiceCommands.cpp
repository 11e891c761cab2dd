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
void togglePhysicsMarker(Hub& director, std::set<int>& markers) {
    const int frame = std::max(director.playback().playhead, 0);
    if (!markers.erase(frame))
        markers.insert(frame);
    director.physics().invalidateLivePhysicsCache();
    tellPictureChanged();
    director.markModified();
}

} // namespace

void PhysicsService::setPhysicsStartMarker(bool) {
    m_director.sceneKeys().recordPropKeysAt(std::max(m_director.playback().playhead, 0), [this] {
        togglePhysicsMarker(m_director, m_director.propKeyframes.physicsStartMarkers);
    });
}

void PhysicsService::setPhysicsEndMarker(bool) {
    m_director.sceneKeys().recordPropKeysAt(std::max(m_director.playback().playhead, 0), [this] {
        togglePhysicsMarker(m_director, m_director.propKeyframes.physicsEndMarkers);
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
    m_director.frames().invalidateCaches();
    m_director.markModified();
    turnLivePhysicsOff();
}

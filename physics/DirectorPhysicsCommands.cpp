/*
 * Carries out the director's physics commands. The two marker commands pass one shared toggle to
 * recordPropKeysAt, each with its own set of frames; live dynamics flips its current state, and
 * the other three only report that they are unavailable. The bool arguments are ignored.
 */
#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/UnavailableCommand.h"

#include <algorithm>
#include <set>

namespace {

// Adds the marker at the playhead, or takes it away, as one undo step.
void togglePhysicsMarker(Director& director, std::set<int>& markers) {
    const int frame = std::max(director.playhead, 0);
    // Erase returns how many entries it removed, so 0 means the frame had no marker and gets one;
    // a second call on frame 12 undoes the first.
    if (!markers.erase(frame))
        markers.insert(frame);
    director.invalidateLivePhysicsCache();
    if (director.viewer)
        director.viewer->update();
    director.markModified();
}

} // namespace

void Director::setPhysicsStartMarker(bool) {
    recordPropKeysAt(std::max(playhead, 0),
                     [this] { togglePhysicsMarker(*this, propKeyframes.physicsStartMarkers); });
}

void Director::setPhysicsEndMarker(bool) {
    recordPropKeysAt(std::max(playhead, 0),
                     [this] { togglePhysicsMarker(*this, propKeyframes.physicsEndMarkers); });
}

void Director::toggleLiveDynamics(bool) {
    setLiveDynamics(!liveDynamicsOn);
}

void Director::generatePhysicsFrames(bool) {
    reportUnavailableCommand(*this, tr("Generate Physics Frames"));
}

void Director::toggleLivePhysics(bool) {
    reportUnavailableCommand(*this, tr("Live physics"));
}

void Director::bakeLivePhysics(bool) {
    reportUnavailableCommand(*this, tr("Bake Live Physics"));
}

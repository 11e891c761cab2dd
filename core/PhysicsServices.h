#pragma once

#include "core/FeatureInterface.h"
#include "model/WindState.h"

class Frame;

// What the scene services ask of physics: the frame lookup takes simulated
// frames, the live-physics pose and the segment dynamics from it and drops
// their caches, the scene state reads the wind, edits and clip edits restart
// the simulation, playback, tools and a new scene stop or reset the live
// dynamics and its timers. The physics service implements it; the program's
// composition hands it over.
class PhysicsServices {
public:
    virtual bool isLivePhysicsOn() const = 0;
    virtual bool isLiveDynamicsOn() const = 0;
    // Set while the simulation reads the keyed animation.
    virtual bool isLivePhysicsBuilding() const = 0;
    // Inside the live-physics window of the current layer.
    virtual bool isLivePhysicsActiveAtFrame(int frame) = 0;
    virtual bool livePhysicsFrameAt(int frame, int layerIndex, Frame& out) = 0;
    // Moves the frame's dynamic figures where the live simulation has them.
    virtual void applyLivePhysicsState(Frame& frame, int totalFrame, int layerIndex) = 0;
    // True when it changed the frame.
    virtual bool applySegmentDynamics(Frame& frame, int frameNumber, int layerIndex, int rate) = 0;
    virtual bool applyLiveSegmentDynamics(int layerIndex, Frame& shown) = 0;
    virtual void clearSegmentDynamicsCache() = 0;
    virtual void invalidateSegmentDynamicsFrom(int frame) = 0;
    // Whether a key edit may change any picture: the simulations step every
    // frame from the ones before it.
    virtual bool simulationCarriesEdits() const = 0;
    virtual WindState resolveWindAt(int frame) const = 0;
    virtual bool resolveSimWindow(int& start, int& end) const = 0;
    virtual void invalidateLivePhysicsCache() = 0;
    // The cache and the session go: the scene shown is another.
    virtual void resetLivePhysicsSession() = 0;
    virtual void tickLiveDynamics(bool redraw) = 0;
    virtual void resetLiveDynamics() = 0;
    virtual void stopLiveDynamics() = 0;
    // Runs the live-dynamics timer while the mode is on and nothing plays.
    virtual void syncLiveDynamicsTimer() = 0;
    // The running timers follow a new frame rate.
    virtual void setLiveTimersRate(int fps) = 0;

protected:
    ~PhysicsServices() = default;
};

inline PhysicsServices& physicsServices() {
    return FeatureInterface<PhysicsServices>::get("physics");
}
inline void setPhysicsServices(PhysicsServices* services) {
    FeatureInterface<PhysicsServices>::set(services);
}

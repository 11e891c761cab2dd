#pragma once

#include "core/DirectorService.h"

// Physics, live physics and live dynamics.
class PhysicsService : public DirectorService {
    Q_OBJECT

public:
    explicit PhysicsService(Director& director);
    ~PhysicsService() override;

    // ---- Scene-level state at a frame
    // ------------------------------------------------------------
    WindState windAt(int frame) const;

    void invalidateLivePhysicsCache();
    bool livePhysicsFrameChanged(int frame);
    void stopLiveDynamics();
    void resetLiveDynamics();
    // Live physics over its window of frames.
    bool isInLivePhysicsWindow(int frame) const;
    bool livePhysicsFrame(int frame, int layerIndex, Frame& out);
    LivePhysicsBodyState livePhysicsBodyState(int frame, int layerIndex, const Figure& figure);
    // Advances the segment dynamics of the layer to the frame and writes their
    // angles into it; true when it changed the frame.
    bool applySegmentDynamics(Frame& frame, int frameNumber, int layerIndex, int rate);

    // ---- Rig, physics, import, export, lip sync and motion commands --------------------------
    void generatePhysicsFrames(bool ignore = false);
    void toggleLivePhysics(bool ignore = false);
    void toggleLiveDynamics(bool ignore = false);
    void bakeLivePhysics(bool ignore = false);
    // Toggle the physics marker at the playhead; one prop-keyframes undo step.
    void setPhysicsStartMarker(bool ignore = false);
    void setPhysicsEndMarker(bool ignore = false);

    QTimer* liveDynamicsRedrawTimer = nullptr;
    QTimer* liveDynamicsTimer = nullptr;
    QElapsedTimer liveDynamicsClock;
    double liveDynamicsAccumulator = 0.0;

    SegmentDynamicsState segmentDynamics;
    LivePhysicsPreview livePhysicsPreview;

    // Live physics and live dynamics.
    bool livePhysicsEnabled = false;
    LivePhysicsSession livePhysicsSession;
    bool livePhysicsPendingInvalidate = false;
    bool livePhysicsPendingReset = false;
    bool liveDynamicsOn = false;
    bool liveDynamicsTickRunning = false;
    double gravityAngle = 90.0;
    double gravityStrength = 1.0;
    // Set while the physics simulation reads the keyed animation.
    bool livePhysicsBuilding = false;

public slots:
    void liveDynamicsTick();

public:
    bool resolveSimWindow(int& start, int& end) const;

    bool setLiveDynamics(bool on);
};

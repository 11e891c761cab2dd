#pragma once

#include "core/HubService.h"
#include "core/PhysicsServices.h"
#include "physics/LivePhysicsPreview.h"
#include "physics/LivePhysicsSession.h"
#include "physics/PhysicsSceneSettings.h"
#include "physics/SegmentDynamics.h"

#include <functional>
#include <memory>
#include <vector>

class PhysicsPreviewDialog;
struct PhysicsPreviewSnapshot;

// Physics, live physics and live dynamics.
class PhysicsService : public HubService, public PhysicsServices {
    Q_OBJECT

public:
    explicit PhysicsService(Hub& hub);
    void stopLiveWork() override;
    void clearSceneState() override;
    void takeLoadedProject(ProjectSections& sections) override;
    void giveSavedProject(ProjectSections& sections) const override;
    ~PhysicsService() override;

    // ---- Scene-level state at a frame
    // ------------------------------------------------------------
    // The wind in force at a frame: the scene wind without keys, else the
    // keys tweened.
    WindState resolveWindAt(int frame) const override;

    // ---- Scene physics settings (not in the undo history) -----------------
    void setPhysicsGravityAngle(double value);
    void setPhysicsGravityStrength(double value);
    void setPhysicsCanvasBounds(bool on);
    void setPhysicsExplosions(const std::vector<PhysicsExplosion>& explosions);
    int takeNextPhysicsExplosionId();
    // The live-physics window, 1-based frames.
    void setPhysicsStartFrame(int frame);
    void setPhysicsEndFrame(int frame);
    void setSimulateEntireScene(bool on);

    // ---- Wind (keys are undoable) ---------------------------------------------
    double windAngleDeg() const;
    double windStrength() const;
    double windTurbulence() const;
    // Applies the change to the wind key at the playhead, keying the wind as
    // it was at frame 0 first when the track is empty; one undo step.
    void modifyWindKey(const std::function<void(WindKeyframe&)>& change);
    void setWindAngleDeg(double value);
    void setWindStrength(double value);
    void setWindTurbulence(double value);
    // Between the scene wind and keyed wind.
    void toggleWindAnimated();
    void toggleWindKey();

    // ---- Physics body commands on the selected figures --------------------------
    // The selected figures, else the figures of the selected segments.
    std::vector<int> physicsTargetFigureIds() const;

    // ---- The physics bake and its preview dialog -------------------------------------------
    // Simulates n frames from the current key and writes them as keys after
    // its in-betweens, opening room in every layer; false, with a message,
    // when nothing can be simulated.
    bool bakePhysicsFrames(int frameCount, bool markModified);
    void previewPhysicsFramesFromPanel(int frameCount);
    // Shows the preview dialog; tests answer it instead.
    using PhysicsPreviewRunner = std::function<void(PhysicsPreviewDialog&)>;
    void setPhysicsPreviewRunner(PhysicsPreviewRunner runner) {
        m_previewRunner = std::move(runner);
    }
    // Shows an information box titled "Physics"; tests answer it instead.
    using PhysicsMessageRunner = std::function<void(const QString& text)>;
    void setPhysicsMessageRunner(PhysicsMessageRunner runner) {
        m_messageRunner = std::move(runner);
    }
    void showPhysicsMessage(const QString& text);
    int previewFrameCount = 150;
    bool autoPreview = false;
    bool previewActive = false;
    std::unique_ptr<PhysicsPreviewSnapshot> previewBackup;

    // ---- Live physics -------------------------------------------------------------------------
    // Switches the mode; false when there is nothing to simulate. The mode
    // writes no keys, so switching it off keeps every edit made meanwhile.
    bool setLivePhysics(bool on);
    // Writes the simulated window as keys, one undo step; false with a message.
    bool bakeLivePhysicsWindow();
    // Simulates the window start..end into the live cache; false when nothing can take part.
    bool buildLivePhysicsCache(int start, int end);
    // Drops the session's progress and the cache now, or after a canvas drag.
    void invalidateLivePhysics();
    void refreshLivePhysics();
    bool livePhysicsDebugOverlay = false;

    void invalidateLivePhysicsCache() override;
    void resetLivePhysicsSession() override;
    bool livePhysicsFrameChanged(int frame);
    void stopLiveDynamics() override;
    void resetLiveDynamics() override;
    void syncLiveDynamicsTimer() override;
    void setLiveTimersRate(int fps) override;
    // Live physics over its window of frames.
    // Inside the window of the current layer; also tells the fallback session
    // the window.
    bool isLivePhysicsActiveAtFrame(int frame) override;
    bool livePhysicsFrameAt(int frame, int layerIndex, Frame& out) override;
    // Where the fallback session puts a figure the preview did not supply.
    LivePhysicsResult evaluateLivePhysics(int frame, int layerIndex, const Figure& figure);
    void applyLivePhysicsState(Frame& frame, int totalFrame, int layerIndex) override;
    // Advances the segment dynamics of the layer to the frame and writes their
    // angles into it; true when it changed the frame.
    bool applySegmentDynamics(Frame& frame, int frameNumber, int layerIndex, int rate) override;
    bool applyLiveSegmentDynamics(int layerIndex, Frame& shown) override {
        return segmentDynamics.applyLive(layerIndex, shown);
    }
    void clearSegmentDynamicsCache() override { segmentDynamics.clearCache(); }
    void invalidateSegmentDynamicsFrom(int frame) override {
        segmentDynamics.invalidateFrom(frame);
    }
    bool simulationCarriesEdits() const override;
    // The wind's push at a frame (or a tick of the live preview) of a clock at fps.
    QPointF windForceAt(int frame, int fps) const;

    // ---- Rig, physics, import, export, lip sync and motion commands --------------------------
    void generatePhysicsFrames(bool ignore = false);
    void toggleLivePhysics(bool ignore = false);
    void toggleLiveDynamics(bool ignore = false);
    void bakeLivePhysics(bool ignore = false);
    // Toggle the physics marker at the playhead; one prop-keyframes undo step.
    void setPhysicsStartMarker(bool ignore = false);
    void setPhysicsEndMarker(bool ignore = false);

    // Redraws the canvas while live physics is on.
    QTimer* liveDynamicsRedrawTimer = nullptr;
    QTimer* liveDynamicsTimer = nullptr;
    QElapsedTimer liveDynamicsClock;
    double liveDynamicsAccumulator = 0.0;

    SegmentDynamics segmentDynamics;
    LivePhysicsPreview livePhysicsPreview;

    // Live physics and live dynamics.
    bool livePhysicsOn = false;
    LivePhysicsSession livePhysicsSession;
    bool livePhysicsPendingInvalidate = false;
    bool liveDynamicsOn = false;
    bool liveDynamicsTickRunning = false;
    // Steps since the preview was last reset: the wind's time.
    int liveDynamicsTickCount = 0;
    double gravityAngle = 90.0;
    double gravityStrength = 1.0;
    // Walls just outside the scene rectangle hold the bodies in.
    bool canvasBounds = true;
    // Gravity in px/s^2: 980 x strength along the angle (90 degrees is down).
    QPointF physicsGravity() const;
    // Set while the physics simulation reads the keyed animation.
    bool livePhysicsBuilding = false;

    bool isLivePhysicsOn() const override { return livePhysicsOn; }
    bool isLiveDynamicsOn() const override { return liveDynamicsOn; }
    bool isLivePhysicsBuilding() const override { return livePhysicsBuilding; }

public slots:
    // Steps the preview by the real time since the last tick, at most 8
    // steps, and repaints when asked.
    void tickLiveDynamics(bool redraw = true) override;

    // The physics tab's switches (one undo step each) and values (one undo
    // step per drag).
    void physicsEnabledChanged(bool enabled);
    void physicsBodyTypeChanged(int bodyType);
    void physicsLockRotationChanged(bool locked);
    void physicsPinnedChanged(bool pinned);
    void physicsAllowSleepChanged(bool allowSleep);
    void physicsRagdollAmountChanged(double value, bool dragging);
    void physicsDensityChanged(double value, bool dragging);
    void physicsColliderPaddingChanged(double value, bool dragging);
    void physicsFrictionChanged(double value, bool dragging);
    void physicsRestitutionChanged(double value, bool dragging);
    void physicsLinearDampingChanged(double value, bool dragging);
    void physicsAngularDampingChanged(double value, bool dragging);
    void physicsGravityScaleChanged(double value, bool dragging);
    void physicsMotorSpeedChanged(double speed, bool dragging);
    void physicsMotorTorqueChanged(double torque, bool dragging);
    void physicsLinearVelocityXChanged(double value, bool dragging);
    void physicsLinearVelocityYChanged(double value, bool dragging);
    void physicsAngularVelocityChanged(double value, bool dragging);

    void physicsGravityAngleChanged(double value, bool dragging);
    void physicsGravityStrengthChanged(double value, bool dragging);
    void physicsExplosionsChanged(const std::vector<PhysicsExplosion>& explosions);
    void windAngleChanged(double value, bool dragging);
    void windStrengthChanged(double value, bool dragging);
    void windTurbulenceChanged(double value, bool dragging);

public:
    bool resolveSimWindow(int& start, int& end) const override;

    bool setLiveDynamics(bool on);

private:
    void takeSceneSettings(const PhysicsSceneSettings& settings);
    // The redraw timer's step: the canvas redraws when the simulation has
    // moved on at the frame it shows.
    void livePhysicsRedrawStep();
    void setFigureSwitch(const std::function<void(Figure&)>& write);
    void setFigureValue(bool dragging, const std::function<void(Figure&)>& write);
    // After a scene physics setting changed: the live cache goes, the frames
    // are redrawn and the project is modified.
    void commitSceneSetting();
    void refreshSimulationWindow();
    bool turnLivePhysicsOff();

    PhysicsPreviewRunner m_previewRunner;
    PhysicsMessageRunner m_messageRunner;
};

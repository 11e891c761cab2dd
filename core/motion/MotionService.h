#pragma once

#include "core/DirectorService.h"

class Figure;

// Motion performance: recording, the live drive and motion bindings.
class MotionService : public DirectorService {
    Q_OBJECT

public:
    explicit MotionService(Hub& director);
    ~MotionService() override;

    void stopLiveMotionDrive();
    // Live motion performance.
    bool isRecordingPastLayerEnd(int layerIndex, int frame) const;
    void applyLivePerformance(Frame& frame, int frameNumber, int layerIndex);
    bool isLivePerformanceActive() const;
    bool isLiveDrivenFigure(int figureId) const;
    // The image index or clip frame that the live drive gives a face part of
    // the figure at the frame; false when the segment is not driven live.
    bool liveImageIndexFor(int layerIndex, int frame, int figureId, int segmentId, int& out) const;
    bool isMotionRecording() const { return motionRecording; }

    // ---- Figure, segment and style commands --------------------------------------------------
    // Mouth and eye clips on the selected segment.
    void createMouth(bool ignore = false);
    void createEyes(bool ignore = false);
    // Off stops the camera drive: recording, countdown and live performance.
    void setMotionCameraOn(bool on);
    // Maps the figure's unmapped body parts by the names of the clips its
    // segments show, storing the binding when a part was found.
    void autoBindMotionFromClipNames(const Figure& figure);

    // ---- Rig, physics, import, export, lip sync and motion commands --------------------------
    void saveTimelineAction();

    // Motion performance: the live drive and each figure's binding to motion.
    bool motionRecording = false;
    // The overlays of a recording: the countdown before it and the gesture holds.
    bool motionCountdownActive = false;
    int motionCountdownValue = 3;
    double recordHoldProgress = 0.0;
    bool homeGestureEnabled = false;
    double homeHoldProgress = 0.0;
    QElapsedTimer homeSetClock;
    bool liveMotionDriveActive = false;
    // The looks and morph weights the drive holds, by (figure id, segment id).
    std::map<std::pair<int, int>, QPointF> liveDriveLooks;
    std::map<std::pair<int, int>, QMap<QString, double>> liveDriveMorphs;
    std::map<int, MotionBinding> motionBindings;

public:
    // True for 1500 ms after the home position of a motion binding was set.
    bool homeSetRecently() const;
};

#pragma once

#include "core/DirectorService.h"
#include "core/motion/MotionFaceBinding.h"
#include "motion/LiveMotionState.h"
#include "motion/MotionPose.h"

#include <QImage>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Figure;
class MotionMappingHost;
class QTimer;
struct MouthSetup;

// Motion performance: recording, the live drive and motion bindings.
class MotionService : public DirectorService {
    Q_OBJECT

public:
    explicit MotionService(Hub& director);
    ~MotionService() override;

    void stopLiveMotionDrive();
    // Live motion performance.
    bool isRecordingPastLayerEnd(int layerIndex, int frame) const;
    // Shows the live pose on the driven figure at the playhead of the
    // current layer; nothing is written to the keys.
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
    // Maps the figure's unmapped body parts by the names of the clips its
    // segments show, storing the binding when a part was found.
    void autoBindMotionFromClipNames(const Figure& figure);

    // ---- The live drive ------------------------------------------------------------------------
    // On: the tracker takes the chosen webcam's frames and a 16 ms tick maps
    // the newest sample onto the driven figure. Off stops the camera drive:
    // follow, recording, countdown and the live pose.
    bool isMotionCameraOn() const { return m_cameraOn; }
    void setMotionCameraOn(bool on);
    QStringList motionCameraNames() const;
    int motionCameraIndex() const { return m_cameraIndex; }
    void setMotionCameraIndex(int index);
    QString motionCameraStatusText() const;
    QImage lastCameraFrame() const { return m_lastCameraFrame; }
    QImage trackerPreviewImage() const;
    // Follow shows the live pose on the stage; with the camera off it runs a
    // controller or key drive alone.
    bool isMotionFollowOn() const { return m_follow; }
    void setMotionFollow(bool on);
    bool isMotionMirrored() const { return m_mirror; }
    void setMotionMirror(bool on);
    // "Move the figure": the figure slides with the performer once home is set.
    bool motionFollowPosition() const { return m_followPosition; }
    void setMotionFollowPosition(bool on);
    int motionStrength() const { return m_strength; }
    void setMotionStrength(int percent);
    int motionSmoothing() const { return m_smooth; }
    void setMotionSmoothing(int percent);
    bool isMotionKeyHeld(int key) const;
    // One drive step: the newest sample, the controller and the keys as the
    // live pose of the driven figure.
    void applyLiveMotion();
    const MotionPose& liveMotionPose() const { return m_livePose; }
    float homeGestureProgress() const { return m_liveState.homeGestureProgress; }
    float recordGestureProgress() const { return m_liveState.recordGestureProgress; }
    // The first selected figure (the recording one while recording), -1 none.
    int motionTargetFigureId() const;
    // A copy of the driven figure at the playhead; an empty one without.
    Figure motionDrivenFigure() const;
    MouthSetup mouthSetupForSegment(const Figure& figure, int segmentId) const;
    int segmentDrawingCount(const Figure& figure, int segmentId) const;

    // ---- Bindings of the selected figure ------------------------------------------------------
    // None when the first selected figure has no binding.
    std::optional<LiveMotionBinding> selectedMotionBinding() const;
    void setMotionPartPad(int part, int input);
    // Face parts: 1 left eye, 2 right eye, 3 blink, 4 turn, 5 nod (6 mouth).
    void setMotionFacePad(int facePart, int input);
    void setMotionBlinkChannel(const QString& channel);
    void setMotionTurnChannel(const QString& channel);
    void setMotionNodChannel(const QString& channel);
    int motionPickPart() const { return m_pickPart; }
    int motionPickFacePart() const { return m_pickFacePart; }
    // The armed part again disarms it and removes its mapping.
    void toggleMotionPartPick(int part);
    void toggleFacePickMode(int facePart);
    // Binds the segment to whatever is armed, then disarms.
    void assignPickedSegment(int segmentId);
    void clearMotionPartBinding(int part);
    void clearFaceBinding(int facePart);
    // The driven figure's segments with their labels, in segment order.
    std::vector<std::pair<int, QString>> motionSegmentChoices() const;
    // Empty when unmapped; "Missing" when the segment is gone.
    QString motionPartLabel(int part) const;
    // The morph channels of the clip the segment shows, in first-seen order.
    QStringList motionChannelNames(int segmentId) const;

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
    // The face, mouth and expression drives of the bound figures.
    std::map<int, MotionFaceBinding> motionFaceBindings;

    // True for 1500 ms after the home position of a motion binding was set.
    bool homeSetRecently() const;

signals:
    // Camera, follow, picking or a binding changed: the motion panel reads
    // them again.
    void motionStateChanged();
    // A drive step ran: the status line and the camera view follow it.
    void liveMotionTicked();

private:
    void ensureDriveTimer();
    void driveTick();
    bool openMotionCamera();
    void releaseMotionCamera();
    void stopDriveTimerUnlessNeeded();
    // The binding of the first selected figure, made when missing; null
    // without a selected figure.
    MotionBinding* editedBinding();
    MotionFaceBinding* editedFaceBinding();
    void changed(bool modified);
    QString segmentLabel(const Figure& figure, int segmentId) const;

    std::unique_ptr<MotionMappingHost> m_host;
    QTimer* m_driveTimer = nullptr;
    bool m_cameraOn = false;
    bool m_cameraOwned = false;
    int m_cameraIndex = 0;
    QString m_cameraMessage;
    QImage m_lastCameraFrame;
    bool m_follow = false;
    bool m_mirror = true;
    bool m_followPosition = false;
    int m_strength = 100;
    int m_smooth = 0;
    int m_pickPart = -1;
    int m_pickFacePart = 0;
    LiveMotionState m_liveState;
    MotionPose m_livePose;

    // ---- The mouth of the selected figure's binding ------------------------------------------
public:
    // 1..3 frames a mouth holds; 1 without a binding.
    int mouthTiming() const;
    void setMouthTiming(int timing);
    // These two act only on an existing binding.
    void setMouthStyle(int style);
    void setMouthLips(bool on);
    // The look stored for one style, clamped into the style list.
    void setMouthLook(int style, const MouthLook& look);
    void setMouthOpenClosed(bool on);
    void setMouthOpenButton(int input);
    // One pad per stop, one key per stop or drawing: a code given to one
    // is taken from the others; 0 clears.
    void setMorphStopButton(double pos, int pad);
    void setMorphStopKey(double pos, int key);
    void setFrameKey(int frame, int key);

private:
    void reapplyLiveMouth();
};

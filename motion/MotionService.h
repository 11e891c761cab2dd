#pragma once

#include "audio/AudioInput.h"
#include "core/HubService.h"
#include "core/MotionServices.h"
#include "model/SoundClips.h"
#include "motion/FaceClips.h"
#include "motion/LibraryMotion.h"
#include "motion/LiveMotionState.h"
#include "motion/MotionBinding.h"
#include "motion/MotionBindingEditor.h"
#include "motion/MotionPose.h"
#include "motion/RecordClock.h"
#include "motion/TimelineActions.h"

#include <QImage>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AudioWriterWAV;
class Figure;
class MotionMappingHost;
class QTemporaryFile;
class QTimer;
struct MouthSetup;

// Motion performance: the live drive, recording takes and voice, and the
// figures' bindings to motion.
class MotionService : public HubService, public MotionServices {
    Q_OBJECT

public:
    explicit MotionService(Hub& hub);
    // Everything live stops, without an undo step; the options stay.
    void stopLiveWork() override;
    void clearSceneState() override { motionBindings.clear(); }
    void takeLoadedProject(ProjectSections& sections) override;
    void giveSavedProject(ProjectSections& sections) const override;
    ~MotionService() override;

    // The jobs beside the performance, each with the state it owns.
    MotionBindingEditor& bindingEditor() { return m_bindingEditor; }
    LibraryMotion& libraryMotion() { return m_libraryMotion; }
    TimelineActions& timelineActions() { return m_timelineActions; }
    FaceClips& faceClips() { return m_faceClips; }

    // ---- What the scene services ask (MotionServices) ------------------------------------------
    bool isRecordingPastLayerEnd(int layerIndex, int frame) const override;
    void applyLivePerformance(Frame& frame, int frameNumber, int layerIndex) override;
    bool isLivePerformanceActive() const override;
    bool isLiveMotionDriveActive() const override { return liveMotionDriveActive; }
    bool isMotionDrivenFigure(int figureId) const override;
    bool liveImageIndexFor(int layerIndex, int frame, int figureId, int segmentId,
                           int& out) const override;
    const QPointF* liveDriveLook(int figureId, int segmentId) const override;
    const QMap<QString, double>* liveDriveMorphWeights(int figureId, int segmentId) const override;
    bool isMotionRecording() const override { return motionRecording; }
    int takeLayerIndex() const override { return motionRecording ? recordLayerIndex() : -1; }
    void stopLiveMotionDrive();
    // ---- Figure, segment and style commands --------------------------------------------------
    void autoBindMotionFromClipNames(const Figure& figure) override;
    // Maps the first selected figure's limbs by names and shape, as it
    // stands at the playhead.
    void autoMapSelectedFigure();
    // The first selected figure's binding maps at least one limb.
    bool hasMappedLimbs() const;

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
    QImage trackerPreviewImage() const;
    // The camera as the performer sees it: the last frame, mirrored when the
    // take is mirrored, or the tracker's own picture before any frame came.
    QImage shownCameraImage() const;
    // Follow shows the live pose on the stage; with the camera off it runs a
    // controller or key drive alone.
    bool isMotionFollowOn() const { return m_follow; }
    void setMotionFollow(bool on);
    bool isMotionMirrored() const { return motionOptions.mirror; }
    void setMotionMirror(bool on);
    // "Move the figure": the figure slides with the performer once home is set.
    bool motionFollowPosition() const { return motionOptions.followPosition; }
    void setMotionFollowPosition(bool on);
    int motionStrength() const { return motionOptions.strength; }
    void setMotionStrength(int percent);
    int motionSmoothing() const { return motionOptions.smooth; }
    void setMotionSmoothing(int percent);
    bool isMotionKeyHeld(int key) const;
    // The key belongs to the driven figure's binding: the recorded figure
    // while recording, else the first selected one while Follow is on.
    bool isMotionKey(int key) const;
    // Holds or lets go of a key; a running drive answers at once.
    void setMotionKeyHeld(int key, bool down);
    // One drive step: the newest sample, the controller and the keys as the
    // live pose of the driven figure.
    void applyLiveMotion();
    const MotionPose& liveMotionPose() const { return m_livePose; }
    float homeGestureProgress() const { return m_liveState.homeHoldProgress; }
    float recordGestureProgress() const { return m_liveState.recordHoldProgress; }
    // The first selected figure (the recording one while recording), -1 none.
    int motionTargetFigureId() const;
    // A copy of the driven figure at the playhead; an empty one without.
    Figure motionDrivenFigure() const;
    MouthSetup mouthSetupForSegment(const Figure& figure, int segmentId) const;
    // The set-up of the image group or clip with the id; an empty one without.
    MouthSetup mouthSetupOf(bool isImageGroup, int id) const;
    // Turns the mouth drawings and morph that older bindings kept into the
    // set-up of the mouth's image group or clip, once a project is read.
    void migrateBindingMouthSetups();
    int motionSegmentImageCount(const Figure& figure, int segmentId) const;

    // ---- Bindings of the selected figure ------------------------------------------------------
    // None when the first selected figure has no binding.
    std::optional<MotionBinding> selectedMotionBinding() const;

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
    MotionBindingMap motionBindings;
    MotionOptions motionOptions;
    // The bindings of the library item opened last; saving a library item
    // takes its bindings from here while `libraryBindingsLoaded` is set.
    MotionBindingMap libraryBindings;
    bool libraryBindingsLoaded = false;

    // True for 1500 ms after the home position of a motion binding was set.
    bool homeSetRecently() const;
    // "Move the figure" is on and no home is set yet.
    bool isWaitingForHome() const { return motionOptions.followPosition && !m_liveState.homeSet; }

    // ---- Recording the live drive onto the timeline --------------------------------------------
    // On starts a take at the playhead (after a three-second countdown when
    // that option is on); off cancels the countdown or finishes the take.
    void setMotionRecording(bool on) override;
    bool isMotionCountdownRunning() const { return motionCountdownActive; }
    int motionCountdownSeconds() const { return motionCountdownValue; }
    QString motionRecordMessage() const { return m_recordMessage; }
    // The take runs in time with the scene's soundtrack, which plays as its clock.
    bool isRecordingWithSceneAudio() const { return m_recordClock.withSceneAudio; }
    // The action capture window has the performer's gestures while it is open.
    void setMotionCaptureWindowOpen(bool open) { m_captureWindowOpen = open; }
    // The options of takes; ignored while a take or its countdown runs.
    bool motionCountdown() const { return motionOptions.countdown; }
    void setMotionCountdown(bool on);
    bool motionRecordVoice() const { return motionOptions.recordVoice; }
    void setMotionRecordVoice(bool on);
    // The last frame a take writes, 1-based as the panel shows it; 0 none.
    int motionStopFrame() const { return motionOptions.stopFrame + 1; }
    void setMotionStopFrame(int frame);
    // A trigger or button that starts and stops takes; anything else is none.
    int motionRecordButton() const { return motionOptions.recordButton; }
    void setMotionRecordButton(int input);
    // Ends the take as one undo step.
    void finishMotionRecording();
    // The key a recorded frame is written into, made from the tween or the
    // key before when missing; null when no key holds the figure.
    Frame* motionRecordKey(int layerIndex, int frame, int figureId);
    // The frame at the number when it holds the figure, else the last key
    // before it that does; an empty frame without.
    Frame resolveFrameWithFigure(int layerIndex, int frame, int figureId) const;
    // One step of the drive: camera frame, countdown, recording clock and
    // the live pose. The 16 ms timer calls it.
    void motionDriveTick();
    // The clock of countdowns and takes, in milliseconds; tests step their own.
    void setMotionClock(std::function<qint64()> milliseconds);

    // ---- Voice takes -------------------------------------------------------------------------
    // Where takes come from; the system's inputs unless a test gives its own.
    void setVoiceInputFactory(std::function<std::unique_ptr<AudioInput>()> factory);
    // Starts recording the microphone into a private temporary WAV; false,
    // with the record message saying why, when there is no input.
    bool startVoiceRecording();
    // Ends the take; its file, or empty when nothing usable was recorded.
    QString stopVoiceRecording();
    // Makes the take a "Voice" sound clip at the recording's start, moved
    // by the voice offset; the file is removed whatever the outcome.
    bool importVoiceTake(const QString& path);
    bool isVoiceTakeRunning() const { return m_voiceInput != nullptr; }
    // Seconds the voice is shifted against the keys, -2..2, kept per user.
    double motionVoiceOffset() const;
    void setMotionVoiceOffset(double seconds);
    // The microphone takes record from, by the system's id; empty the default.
    QByteArray motionVoiceDevice() const;
    void setMotionVoiceDevice(const QByteArray& id);
    QList<AudioInputDevice> motionVoiceDevices() const;

signals:
    // Camera, follow, picking or a binding changed: the motion panel reads
    // them again.
    void motionStateChanged();
    // A drive step ran: the status line and the camera view follow it.
    void liveMotionTicked();

private:
    void ensureDriveTimer();
    bool openMotionCamera();
    void releaseMotionCamera();
    void stopDriveTimerUnlessNeeded();
    std::unique_ptr<MotionMappingHost> m_host;
    FaceClips m_faceClips;
    QTimer* m_driveTimer = nullptr;
    bool m_cameraOn = false;
    bool m_cameraOwned = false;
    int m_cameraIndex = 0;
    QString m_cameraMessage;
    QImage m_lastCameraFrame;
    bool m_follow = false;
    LiveMotionState m_liveState;
    MotionPose m_livePose;
    MotionBindingEditor m_bindingEditor;
    LibraryMotion m_libraryMotion;
    TimelineActions m_timelineActions;

    // Recording.
    void startMotionRecording();
    void recordMotionFrame();
    void stepCountdown();
    void stepRecording();
    void pollMotionRecordToggle();
    qint64 recordClockMs() const;
    qint64 recordElapsedUs();
    void startSceneAudio();
    void stopSceneAudio();
    RecordClock m_recordClock;
    bool m_captureWindowOpen = false;
    QString m_recordMessage;
    int m_recordFigureId = -1;
    int recordLayerIndex() const; // -1 once the take's layer is gone
    quint64 m_recordLayerUid = 0; // by who it is, not its place: undo moves layers
    int m_recordStartFrame = 0;
    std::optional<QPointF> m_recordStartPosition;
    std::vector<int> m_recordKeysBefore;
    std::vector<Frame> m_recordFramesBefore;
    int m_lastMouthSampleFrame = -1;
    CartoonMouth m_heldMouthValues;
    bool m_recordButtonWasDown = false;
    SoundClips m_recordSoundClipsBefore;
    std::function<std::unique_ptr<AudioInput>()> m_voiceInputFactory;
    std::unique_ptr<AudioInput> m_voiceInput;
    std::unique_ptr<AudioWriterWAV> m_voiceWriter;
    std::unique_ptr<QTemporaryFile> m_voiceFile;
};

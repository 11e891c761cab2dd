#pragma once

#include "devices/DslrSession.h"

#include "core/MessageRunner.h"

#include <QImage>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

struct WebcamDevice;

class CaptureFileWriter;
class StopMotionLight;
class Webcam;

// The capture engine: the cameras and their live view, the shot and its
// files in the capture folder, the review of a shot and time-lapse capture.
// It knows nothing of projects: the session gives it the folder and turns
// each announced shot into timeline frames. GUI thread only.
class StopMotion : public QObject, public DslrSession {
    Q_OBJECT

public:
    static StopMotion* instance();
    // Thumbnails of shots and test shots are this high.
    static constexpr int thumbnailHeight = 72;
    // How long the screen lights settle before a webcam shot.
    static constexpr int webcamLightPauseMs = 500;
    ~StopMotion() override;

    int dslrLiveViewState() const override { return liveViewState; }
    void setDslrLiveViewState(int state) override { liveViewState = state; }
    void toggleDslrLiveView() override { toggleLiveView(); }
    void dslrCamerasChanged() override { refreshCameraList(); }
    void takeDslrLiveImage(const QImage& image) override;
    void takeDslrShot(const QImage& image) override { capturedImage = image; }
    QString dslrJpegPath() const override { return tempJpgPath; }
    QString dslrRawBase() const override { return tempRawBase; }

    Webcam& webcam() { return *m_webcam; }
    StopMotionLight& light() { return *m_light; }
    // Writes each shot's thumbnail and live-view copy behind the press.
    CaptureFileWriter& captureWriter() { return *m_writer; }
    // Before anything reads the capture folders: the copies still being
    // written are on disk, and any that failed has been warned about.
    void waitForPendingWrites();

    // Re-reads the webcams and asks for the DSLRs, lets go of a chosen camera
    // that is gone and announces the list with the name to select; the
    // DSLRs' answer announces it again.
    void refreshCameraList();
    // The webcams, then every attached DSLR; names may repeat.
    QStringList cameraNames() const { return m_cameraNames; }
    // Chooses the camera at that place of the list (1 the first; 0 or a
    // place past the list chooses none). Stops the live view of the camera
    // chosen before.
    void selectCameraAt(int position);
    // The first camera of the list with that name; empty chooses none.
    void selectCamera(const QString& name);
    // The first listed camera of that kind with the id (webcam) or port
    // (DSLR) when one is given, else with the name (when given); 0 when none
    // is listed.
    int cameraPosition(const QString& key, const QString& name, bool webcam) const;
    // The webcam id or DSLR port of the camera at that place; empty past
    // the list.
    QString cameraKey(int position) const {
        return position >= 1 && position <= m_cameras.size() ? m_cameras[position - 1].key
                                                             : QString();
    }
    QString selectedCamera() const { return m_cameraName; }
    int selectedPosition() const { return m_selectedPosition; }
    bool usingDslr() const { return m_usingDslr; }
    // The chosen DSLR's product name, else the first listed DSLR's; empty
    // when none is attached.
    QString dslrName() const;
    // "<width> x <height>": the webcam reopens at that size.
    void setWebcamResolution(const QString& text);
    // A webcam to open once it is listed (a project's camera that was not
    // attached when the project opened); valid when id or name is given.
    void setPendingCamera(const QString& id, const QString& name, int width, int height);
    // Opens the pending webcam, when the list just read has it, at its size;
    // forgets it either way.
    void openPendingCamera();
    struct PendingCamera {
        bool valid = false;
        QString id;
        QString name;
        int width = 0;
        int height = 0;
    };
    PendingCamera pendingCamera;
    // Starts or stops the live view of the chosen camera; true when it
    // started, false when it stopped or there is no camera.
    bool toggleLiveView();
    bool isLiveViewOn() const { return liveViewState > 0; }
    void closeCamera();
    // Pauses nest: the first stops the live-view tick, the last release
    // restarts it. A release without a pause does nothing.
    void pauseLiveView(bool pause);

    // The capture press: a shot, or the start or stop of time-lapse capture.
    void capture();
    void startInterval();
    void stopInterval();
    // A picture of the set in the capture folder's "Tests", with the
    // camera's settings in the tests index; no frame, no capture number.
    void takeTestShot();
    void setReviewTime(int seconds);
    void setIntervalMode(bool on);
    void setIntervalAmount(int seconds);
    // Keeps a trailing "/" on a non-empty folder.
    void setCaptureRoot(const QString& folder);
    // A capture file's name: the prefix, "_", the number with at least four
    // digits and ".jpg".
    QString captureFileName(int number) const;

    // Warnings go through here; tests put a recorder in place of the box.
    MessageRunner warningRunner;

    int nextCaptureNumber = 1;
    QString filePrefix = QStringLiteral("stopmo");
    QString captureRoot;
    int reviewTime = 0;
    bool webcamMode = false;
    int liveViewPauseCount = 0;
    bool intervalMode = false;
    // Where the DSLR's shot is written: the root plus "temp.jpg", and the
    // root plus "temp." for its RAW file.
    QString tempJpgPath;
    QString tempRawBase;
    int dslrTickInterval = 80;
    int intervalAmount = 10;
    int dslrLiveViewTimeout = 240000;
    bool intervalRunning = false;
    // The next shot the camera delivers is a test shot.
    bool testShotPending = false;
    // 0 off, 1 started without a frame, 2 live, 3 held on a shot or hidden.
    int liveViewState = 0;
    bool hasLiveImage = false;
    bool lastCaptureValid = false;
    bool liveOverlayReady = false;
    QImage liveImage;
    // The full image of the last shot.
    QImage capturedImage;
    // The live frame at the moment of the last shot: the line-up image.
    QImage lastCaptureImage;

    QTimer liveViewTimer;
    QTimer reviewTimer;
    QTimer dslrLiveViewTimer;
    QTimer intervalCaptureTimer;
    QTimer intervalCountdownTimer;
    QTimer webcamCaptureTimer;

signals:
    void updateCameraList(const QStringList& names, const QString& selected);
    void newCameraSelected(int index, bool useWebcam);
    void newLiveViewImageReady();
    void liveViewStopped();
    void liveViewChanged(bool on);
    void reviewTimeChangedSignal(int seconds);
    void intervalToggled(bool on);
    void intervalStarted();
    void intervalStopped();
    void intervalAmountChanged(int seconds);
    void webcamResolutionsChanged();
    void newWebcamResolutionSelected(int index);
    void updateTestShots();

private:
    StopMotion();
    void onTimeout();
    // A live-view frame is in (counted) or did not come.
    void liveFrameArrived(bool counted);
    // The list from these webcams and the DSLRs found last.
    void listCameras(const QList<WebcamDevice>& webcams);
    void onIntervalCaptureTimerTimeout();
    void onReviewTimeout();
    void captureDslr();
    // Also runs at once when no screen light waits for the shot.
    void captureWebcamOnTimeout();
    // The DSLR's live view ends a while after it started or after the last shot.
    void onLiveViewTimerTimeout();
    // The camera went away: live view stops and the list follows.
    void onCanonCameraChanged();
    // Writes the shot's files and announces it.
    void importImage();
    void saveTestShot();
    // The camera's settings as the tests index records them.
    QList<QPair<QString, QString>> testShotSettings() const;
    void directDslrImage();
    void startLiveViewTick();
    void warn(const QString& text);
    void releaseCameras();

    std::unique_ptr<Webcam> m_webcam;
    std::unique_ptr<StopMotionLight> m_light;
    std::unique_ptr<CaptureFileWriter> m_writer;
    // A list entry: where the camera sits in its own kind's list, and its
    // webcam id or DSLR port.
    struct CameraEntry {
        bool webcam = false;
        int index = 0;
        QString key;
    };
    QList<CameraEntry> m_cameras;
    QStringList m_cameraNames;
    QString m_cameraName;
    int m_selectedPosition = 0;
    bool m_usingDslr = false;
};

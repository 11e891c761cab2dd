#pragma once

#include <QImage>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

class Webcam;

// The capture engine's cameras: the one webcam and the tethered DSLR, the
// camera list and choice, and the live view of the chosen camera.
class StopMotion : public QObject {
    Q_OBJECT

public:
    static StopMotion* instance();
    ~StopMotion() override;

    Webcam& webcam() { return *m_webcam; }

    // Re-reads the webcams and the DSLR, lets go of a chosen camera that is
    // gone and announces the list with the name to select.
    void refreshCameraList();
    QStringList cameraNames() const { return m_cameraNames; }
    // Chooses a camera of the list by name; an empty or unknown name chooses
    // none. Stops the live view of the camera chosen before.
    void selectCamera(const QString& name);
    QString selectedCamera() const { return m_cameraName; }
    bool usingDslr() const { return m_usingDslr; }
    // Starts or stops the live view of the chosen camera; nothing without
    // one.
    void toggleLiveView();
    bool isLiveViewOn() const { return m_liveViewOn; }

    // The DSLR's live-view state: 0 off, 1 started, 2 and 3 running.
    int liveViewStatus = 0;
    QImage liveViewImage;
    bool newLiveViewImage = false;
    // The last DSLR shot, scaled.
    QImage dslrImage;
    // Where the DSLR's shot is written: a folder plus "temp.jpg", and the
    // same folder plus "temp." for the RAW file.
    QString tempJpegPath;
    QString tempRawPath;

signals:
    void updateCameraList(const QStringList& names, const QString& selected);
    void liveViewChanged(bool on);
    void liveViewStopped();
    void liveViewImageChanged();
    // A DSLR shot is in dslrImage and its files are written.
    void dslrShotReady();

private:
    StopMotion();
    void liveViewTick();
    void onNewCanonImage();
    void releaseCameras();

    std::unique_ptr<Webcam> m_webcam;
    QStringList m_cameraNames;
    QString m_cameraName;
    QString m_dslrName;
    bool m_usingDslr = false;
    bool m_liveViewOn = false;
    QTimer m_liveViewTimer;
    QTimer m_autoStopTimer;
};

#pragma once

#include "devices/DslrCallQueue.h"
#include "devices/DslrCamera.h"
#include "devices/DslrTables.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class DslrSdk;
struct DslrItem;
class DslrSession;

// The tethered stills camera, driven through DslrSdk (libgphoto2 and, for RAW
// pictures, LibRaw; a fake in tests): connection, exposure and image settings
// as display texts, live view, focus check, shots and their download. Every
// driver call runs on the camera's thread (DslrCallQueue) and comes back as a
// signal: the window never waits for the camera. The settings read last are
// kept here, and the getters answer from them. Codes are the driver's (0
// success) or the object's own: 8 text not in the table, 128 no camera, 130
// no live view for the focus check, 8195 no connection for an option list.
// GUI thread only.
class Canon : public QObject, public DslrCamera {
    Q_OBJECT

public:
    static Canon& instance();
    ~Canon() override;
    // Puts a driver in place of the current one, closing what was open.
    void setSdk(std::unique_ptr<DslrSdk> sdk);
    // The capture session the camera serves; without one live view is off
    // and shots go nowhere.
    void setSession(DslrSession* session) { m_session = session; }

    // A call the user waits for is under way; its text says which.
    bool busy() const { return m_calls.busy(); }
    QString currentCall() const { return m_calls.current(); }
    // Runs every call posted so far and delivers its answer, for a caller
    // that steps through the camera's answers (tests and benchmarks).
    void waitForCalls();

    void initializeSdk();
    // Looks for attached cameras; camerasListed tells of the answer.
    void searchCameras();
    // The cameras the last search found, in the driver's order.
    struct ListedCamera {
        QByteArray model; // empty when the camera would not say
        QByteArray port;
    };
    const QList<ListedCamera>& listCameras() const { return m_listed; }
    std::uint32_t getCameraCount() const { return cameraCount; }
    // Opens a session on the listed camera at that place, closing the one
    // open before, and reads its settings; cameraConnected tells of it.
    void connectCamera(int index);
    void closeCamera(bool stopLiveView);
    void shutdownSdk();
    // Has the driver look for a camera plugged in since its last look; one
    // it finds refreshes the engine's camera list.
    void watchForCameras();
    // Reads every setting the panel shows again; settingsRead tells of it.
    void readSettings();

    QString getAperture() const;
    QString getShutterSpeed();
    QString getIso() const;
    QString getExposureCompensation() const;
    QString getWhiteBalance() const;
    QString getColorTemperature() const;
    QString getPictureStyle() const;
    QString getImageQuality();
    QString getMode() const;
    QString getBatteryLevel() const;
    int getLiveViewOffset() const { return liveViewOffset; }
    // Each write answers 8 at once for a text not in the table, else 0 and
    // its changed signal once the camera answered (lastResult).
    std::uint32_t setAperture(const QString& text);
    std::uint32_t setShutterSpeed(const QString& text, bool applyOffset);
    std::uint32_t setIso(const QString& text);
    std::uint32_t setExposureCompensation(const QString& text);
    std::uint32_t setWhiteBalance(const QString& text);
    std::uint32_t setPictureStyle(const QString& text);
    std::uint32_t setImageQuality(const QString& text);
    std::uint32_t setColorTemperature(const QString& text);
    void setLiveViewOffset(int offset);
    // Drives the lens in live view, steps as the driver's command takes them.
    void driveLens(std::uint32_t step);

    // The option lists from the settings read last.
    std::uint32_t loadApertureOptions();
    std::uint32_t loadShutterSpeedOptions();
    std::uint32_t loadIsoOptions();
    std::uint32_t loadExposureOptions();
    std::uint32_t loadWhiteBalanceOptions();
    std::uint32_t loadPictureStyleOptions();
    std::uint32_t loadImageQualityOptions();

    // The driver's events, as the camera reports them.
    void handleCameraAdded();
    void handleObjectEvent(const DslrItem& item);
    void handlePropertyEvent(std::uint32_t event, std::uint32_t property);
    void handleStateEvent(std::uint32_t event);

    // Live view, focus check and shots.
    std::uint32_t startLiveView();
    void endLiveView();
    // Asks for one frame, downloaded and decoded on the camera's thread;
    // liveViewGrabbed tells of it. False when a grab is under way already
    // or nothing is open.
    bool grabLiveViewImage();
    std::uint32_t toggleFocusCheck();
    void togglePickFocusCheck();
    void setFocusCheckLocation(QPointF location);
    void moveFocusCheckLocation(int dx, int dy) override;
    void applyFocusCheckLocation();
    void sendZoomPosition();
    void takePicture();
    // Downloads an offered file; the shot is announced once all its files
    // are written, and imageDownloaded tells of each file.
    void downloadImage(const DslrItem& item);
    bool isRawPlusJpegQuality() const;

    bool isSessionOpen() const override { return connectionOpen; }
    bool isPickingFocusPoint() const override { return pickFocusCheck; }
    bool isZoomedForFocusCheck() const override { return focusCheckOn; }

    QStringList isoOptions, shutterSpeedOptions, apertureOptions, exposureOptions,
        whiteBalanceOptions, colorTemperatureOptions, imageQualityOptions, pictureStyleOptions;
    std::uint32_t lastResult = 0;
    std::uint32_t cameraCount = 0;
    int zoom = 1;
    bool sdkInitialised = false;
    bool connectionOpen = false;
    bool focusCheckOn = false;
    QByteArray productName;
    QPointF focusCheckLocation;
    QSize zoomRectSize{0, 0};
    QPoint zoomPosition;
    QRect zoomRect{0, 0, 0, 0};
    QSize scaledImageSize{0, 0};
    bool liveViewImageOk = false;
    bool pickFocusCheck = false;
    QSize liveViewCoordinateSize{0, 0};
    int liveViewOffset = 0;
    QString shutterSpeed;
    QString realShutterSpeed;
    QString imageQualityText;
    QString rawSuffix = QStringLiteral(".cr2");

    // The settings as read last: a missing value did not read.
    struct Reading {
        std::map<std::uint32_t, std::uint32_t> values;
        std::map<std::uint32_t, QList<std::uint32_t>> options;
        std::uint32_t optionsResult = 0;
    };

signals:
    void busyChanged(const QString& currentCall);
    void camerasListed();
    void cameraConnected(bool open);
    void settingsRead();
    void liveViewGrabbed(bool counted);
    // A file of a shot came down: failed when it gave no picture or could
    // not be written.
    void imageDownloaded(bool failed);
    void apertureOptionsChanged();
    void isoOptionsChanged();
    void shutterSpeedOptionsChanged();
    void exposureOptionsChanged();
    void whiteBalanceOptionsChanged();
    void imageQualityOptionsChanged();
    void pictureStyleOptionsChanged();
    void apertureChangedSignal(const QString& text);
    void isoChangedSignal(const QString& text);
    void shutterSpeedChangedSignal(const QString& text);
    void exposureChangedSignal(const QString& text);
    void whiteBalanceChangedSignal(const QString& text);
    void colorTemperatureChangedSignal(const QString& text);
    void imageQualityChangedSignal(const QString& text);
    void pictureStyleChangedSignal(const QString& text);
    void liveViewOffsetChangedSignal(int offset);
    void modeChanged();
    void canonCameraChanged(const QString& name);
    void focusCheckToggled(bool on);
    void pickFocusCheckToggled(bool on);
    void newCanonImageReady();

private:
    // A text's code in a table, and the next code to try when the camera
    // refuses it.
    struct CodeChoice {
        std::uint32_t code = 0;
        std::optional<std::uint32_t> next;
    };
    static std::optional<CodeChoice> codeFor(const DslrTable& table, const QString& text,
                                             bool retryNext);
    // The camera's thread.
    static std::uint32_t writeChoice(DslrSdk& sdk, std::uint32_t property,
                                     const CodeChoice& choice);

    Canon();
    // The session's live-view state: off without a session.
    int sessionLiveView() const;
    void setSessionLiveView(int state);
    QString textOf(std::uint32_t property, const DslrTable& table) const;
    // Posts the write of a text's code; the signal goes out once it is done.
    std::uint32_t writeText(std::uint32_t property, const DslrTable& table, const QString& text,
                            bool retryNext, void (Canon::*changed)(const QString&),
                            const QString& shown);
    std::uint32_t loadOptions(std::uint32_t property, const DslrTable& table, QStringList& list);
    void pollEvents();
    // Reads one setting again after the camera said it changed.
    void rereadProperty(std::uint32_t property, bool options, std::function<void()> then);

    std::unique_ptr<DslrSdk> m_sdk;
    DslrSession* m_session = nullptr;
    Reading m_reading;
    QList<ListedCamera> m_listed;
    bool m_cameraSelected = false;
    bool m_initialising = false;
    bool m_grabbing = false;
    bool m_polling = false;
    // What the files of the shot under way wrote; the camera's thread only.
    bool m_jpegSaved = false, m_rawSaved = false;
    QTimer m_eventTimer;
    // Declared last: its thread ends before the driver goes.
    DslrCallQueue m_calls;
};

#pragma once

#include "devices/DslrCamera.h"
#include "devices/DslrTables.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <memory>

class DslrSdk;
struct DslrItem;

// The tethered stills camera: connection, exposure and image settings as
// display texts, live view, focus check, shots and their download. Results
// are the driver's codes (0 success) or the object's own: 8 text not in the
// table, 128 no camera, 129 already initialising, 130 no live view for the
// focus check, 8195 no connection for an option list. GUI thread only.
class Canon : public QObject, public DslrCamera {
    Q_OBJECT

public:
    static Canon& instance();
    ~Canon() override;
    // Puts a driver in place of the current one, closing what was open.
    void setSdk(std::unique_ptr<DslrSdk> sdk);
    DslrSdk* sdk() const { return m_sdk.get(); }

    std::uint32_t initializeSdk();
    std::uint32_t getCameraCount();
    // The attached cameras in the driver's order, read without opening any:
    // a session in use stays as it is.
    struct ListedCamera {
        QByteArray model; // empty when the camera would not say
        QByteArray port;
    };
    QList<ListedCamera> listCameras();
    // The camera at that place of the list becomes the one the session is
    // opened on; the camera chosen before is let go.
    std::uint32_t selectCamera(int index);
    void openSession();
    std::uint32_t closeSession();
    void closeCamera(bool stopLiveView);
    void shutdownSdk();
    // Has the driver look for a camera plugged in since its last look; one
    // it finds refreshes the engine's camera list.
    void watchForCameras();
    QByteArray getProductName();

    QString getAperture();
    QString getShutterSpeed();
    QString getIso();
    QString getExposureCompensation();
    QString getWhiteBalance();
    QString getColorTemperature();
    QString getPictureStyle();
    QString getImageQuality();
    QString getMode();
    QString getBatteryLevel();
    int getLiveViewOffset() const { return liveViewOffset; }
    std::uint32_t setAperture(const QString& text);
    std::uint32_t setShutterSpeed(const QString& text, bool applyOffset);
    std::uint32_t setIso(const QString& text);
    std::uint32_t setExposureCompensation(const QString& text);
    std::uint32_t setWhiteBalance(const QString& text);
    std::uint32_t setPictureStyle(const QString& text);
    std::uint32_t setImageQuality(const QString& text);
    std::uint32_t setColorTemperature(const QString& text);
    void setLiveViewOffset(int offset);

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
    std::uint32_t endLiveView();
    // One frame decoded off the GUI thread into the capture engine's live
    // view; false when the frame's properties could not be read. A tick
    // that comes while a grab runs is skipped (false).
    bool grabLiveViewImage();
    std::uint32_t toggleFocusCheck();
    void togglePickFocusCheck();
    void setFocusCheckLocation(QPointF location);
    void moveFocusCheckLocation(int dx, int dy) override;
    void applyFocusCheckLocation();
    std::uint32_t sendZoomPosition();
    std::uint32_t takePicture();
    // False on success; the shot is announced once all its files are written.
    bool downloadImage(const DslrItem& item);
    bool isRawPlusJpegQuality() const;

    bool isSessionOpen() const override { return connectionOpen; }
    bool isPickingFocusPoint() const override { return pickFocusCheck; }
    bool isZoomedForFocusCheck() const override { return focusCheckOn; }

    QStringList isoOptions, shutterSpeedOptions, apertureOptions, exposureOptions,
        whiteBalanceOptions, colorTemperatureOptions, imageQualityOptions, pictureStyleOptions;
    std::uint32_t lastResult = 0;
    std::uint32_t cameraCount = 0;
    bool cameraListed = false;
    int zoom = 1;
    bool sdkInitialised = false;
    bool connectionOpen = false;
    bool initialising = false;
    bool focusCheckOn = false;
    QByteArray productName;
    bool zoomPositionIdle = true;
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
    bool jpegSaved = false, rawSaved = false;

signals:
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
    Canon();
    QString readText(std::uint32_t property, const DslrTable& table);
    std::uint32_t writeText(std::uint32_t property, const DslrTable& table, const QString& text,
                            bool retryNext);
    std::uint32_t loadOptions(std::uint32_t property, const DslrTable& table, QStringList& list);
    void pollEvents();
    void restoreChosenShutterSpeed();

    std::unique_ptr<DslrSdk> m_sdk;
    QTimer m_eventTimer;
    bool m_grabbing = false;
};

// Decodes one live-view JPEG on its own thread.
class JpgConverter : public QThread {
    Q_OBJECT

public:
    explicit JpgConverter(QByteArray jpeg)
        : m_jpeg(std::move(jpeg)) {}
    // The decoded frame; null when it does not decode.
    QImage image;

protected:
    void run() override;

private:
    QByteArray m_jpeg;
};

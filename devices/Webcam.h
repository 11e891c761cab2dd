#pragma once

#include "devices/WebcamTypes.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>

#include <memory>

class MfWebcamCapture;

struct WebcamControlsVisibility {
    bool focus = false, autoFocus = false, exposure = false, autoExposure = false,
         brightness = false, contrast = false, gain = false, saturation = false,
         whiteBalance = false, autoWhiteBalance = false, sharpness = false, backlight = false;
};

// The program's webcam: the camera list, the selected camera and size, the
// picture mode and the brightness, contrast and saturation applied in
// software where the camera cannot. Opens the camera on demand. GUI thread.
class Webcam : public QObject {
    Q_OBJECT

public:
    Webcam();
    ~Webcam() override;

    QList<WebcamDevice> getWebcams();
    bool openWebcam(int index);
    bool isOpen() const;
    void releaseWebcam();
    void clearWebcam();
    // The newest picture with mode and adjustments applied; null when none.
    QImage getWebcamImage();
    void refreshResolutions();
    int indexOfResolution() const;
    void setUseMjpg(bool on);
    WebcamControlRange getControlRange(int kind);
    WebcamControlsVisibility controlsVisibility();

    bool getAutoFocus();
    int getFocus();
    int getExposure();
    int getGain();
    int getSharpness();
    int getWhiteBalance();
    bool getAutoWhiteBalance();
    bool getBacklightCompensation();
    int getBrightness();
    int getContrast();
    int getSaturation();
    bool setAutoFocus(bool on);
    bool setFocus(int value);
    bool setExposure(int value);
    bool setGain(int value);
    bool setSharpness(int value);
    bool setWhiteBalance(int value);
    bool setBacklightCompensation(bool on);
    void setAutoWhiteBalance(bool on);
    void setBrightness(int value);
    void setContrast(int value);
    void setSaturation(int value);

    // Brightness, contrast and saturation (128 neutral) and the picture mode
    // (0 colour, 1 grey, 2 black and white at the threshold) on a BGR image
    // (QImage's BGR888), giving a BGRA picture.
    static QImage processPicture(const QImage& bgr, int colorMode, int threshold, int brightness,
                                 int contrast, int saturation, bool cameraBrightness,
                                 bool cameraContrast, bool cameraSaturation);

    QList<WebcamDevice> cameras;
    QList<QSize> resolutions;
    QString name;
    QString id;
    int selectedIndex = -1;
    int width = 1280, height = 720;
    int frameWidth = 0, frameHeight = 0;
    bool useMjpg = true;
    int colorMode = 0;
    int threshold = 128;
    int focus = 0;
    bool autoFocus = true;
    int brightness = 128, contrast = 128, saturation = 128;
    bool cameraBrightness = false, cameraContrast = false, cameraSaturation = false;

private:
    bool ensureOpen();

    std::unique_ptr<MfWebcamCapture> m_capture;
    // A failed open is not retried on every tick.
    QElapsedTimer m_sinceFailedOpen;
};

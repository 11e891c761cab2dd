#pragma once

#include "devices/WebcamBackend.h"

#include <QImage>

#include <memory>

// One webcam, opened through the webcam backend (Qt Multimedia's QCamera
// and QVideoSink, with V4L2 for the controls; a fake in tests): picks the
// native type that best fits a requested size, converts each delivered
// frame to BGRA on the delivery thread and keeps only the newest one, which
// the GUI thread copies out. Diagnostics are
// warnings beginning "MfWebcamCapture: ".
class MfWebcamCapture {
public:
    MfWebcamCapture();
    ~MfWebcamCapture();
    MfWebcamCapture(const MfWebcamCapture&) = delete;
    MfWebcamCapture& operator=(const MfWebcamCapture&) = delete;

    static QList<WebcamDevice> enumerateDevices();
    static QList<QSize> supportedResolutions(int index);
    static QList<QSize> supportedResolutions(const QString& idOrName);

    // Opens the device at that enumeration position and waits up to 500 ms
    // for its first frame; true once delivery started, frame or not.
    bool open(int index, int width, int height, bool preferMjpg);
    bool openById(const QString& idOrName, int width, int height, bool preferMjpg);
    bool selectFormat(int width, int height, bool preferMjpg);
    // Stops delivery (waiting for a running one) and forgets the frame.
    void close();
    bool isOpened() const;

    // A copy of the newest frame, BGRA (ARGB32) or BGR (RGB888 byte order
    // B, G, R); false until the first frame.
    bool retrieveBgra(QImage& out);
    bool retrieveBgr(QImage& out);

    WebcamControlRange controlRange(int kind);
    WebcamCapabilities capabilities();
    bool getAutoFocus(bool& on);
    bool getFocus(int& value);
    bool getExposure(int& value);
    bool getBrightness(int& value);
    bool getContrast(int& value);
    bool getGain(int& value);
    bool getSaturation(int& value);
    bool getSharpness(int& value);
    bool getWhiteBalance(int& value);
    bool getAutoWhiteBalance(bool& on);
    bool getBacklight(bool& on);
    bool setFocus(int value);
    bool setExposure(int value);
    bool setBrightness(int value);
    bool setContrast(int value);
    bool setGain(int value);
    bool setSaturation(int value);
    bool setSharpness(int value);
    bool setWhiteBalance(int value);
    bool setAutoFocus(bool on);
    bool setAutoWhiteBalance(bool on);
    bool setBacklight(bool on);

    QString id() const { return m_id; }
    QString name() const { return m_name; }
    int width() const { return int(m_width); }
    int height() const { return int(m_height); }

private:
    struct Shared;
    bool getValue(WebcamProp kind, int& value);
    bool setManual(WebcamProp kind, int value);
    bool setAutomatic(WebcamProp kind, bool on);

    std::shared_ptr<WebcamBackend> m_backend;
    std::unique_ptr<Shared> m_shared;
    WebcamDevice m_device;
    bool m_open = false;
    std::uint32_t m_width = 0, m_height = 0;
    QString m_id, m_name;
};

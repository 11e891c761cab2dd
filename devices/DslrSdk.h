#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>

// A file the camera offers after a shot.
struct DslrItem {
    QString folder;
    QString name;
    std::uint64_t size = 0;
};

// What the camera reported since the last look.
struct DslrEvent {
    enum Kind {
        CameraAdded,
        ObjectAdded,            // item is the offered file
        PropertyChanged,        // a value changed
        PropertyOptionsChanged, // the allowed values changed
        Shutdown,               // the camera went away
        WillShutdown,           // the camera will soon sleep
    };
    Kind kind = CameraAdded;
    std::uint32_t property = 0;
    DslrItem item;
};

// One live-view frame and where the camera's zoom stands.
struct DslrLiveViewFrame {
    QByteArray jpeg;
    int zoom = 1;
    QPoint zoomPosition;
    QRect zoomRect;
    QSize coordinateSize;
};

// The tethered camera's driver: libgphoto2 by default, a fake in tests.
// Every call returns 0 for success or the driver's code; the calls come
// one at a time from the camera's thread (DslrCallQueue), never the GUI's,
// and the driver bounds how long each may take.
class DslrSdk {
public:
    virtual ~DslrSdk() = default;
    virtual std::uint32_t initialize() = 0;
    virtual void terminate() = 0;
    // Looks for connected cameras.
    virtual std::uint32_t cameraCount(std::uint32_t& count) = 0;
    // A listed camera's model and the port it is attached to, read without
    // opening it: cameras of one model differ by their port.
    virtual std::uint32_t describeCamera(int index, QByteArray& model, QByteArray& port) = 0;
    // Makes the listed camera the one the session calls reach; the camera
    // chosen before is let go.
    virtual std::uint32_t selectCamera(int index) = 0;
    virtual bool hasCamera() const = 0;
    virtual std::uint32_t releaseCamera() = 0;
    virtual std::uint32_t openSession() = 0;
    virtual std::uint32_t closeSession() = 0;

    virtual std::uint32_t getProperty(std::uint32_t property, std::uint32_t& value) = 0;
    virtual std::uint32_t setProperty(std::uint32_t property, std::uint32_t value) = 0;
    virtual std::uint32_t getProductName(QByteArray& name) = 0;
    // The codes the camera allows now, in its order.
    virtual std::uint32_t getPropertyOptions(std::uint32_t property,
                                             QList<std::uint32_t>& codes) = 0;
    virtual std::uint32_t setZoomPosition(QPoint position) = 0;
    // Commands: 0 take a picture, 1 extend the shut-down timer, 4 the
    // shutter button (0x10003 pressed fully, 0 released), 0x103 drive the
    // lens in live view.
    virtual std::uint32_t sendCommand(std::uint32_t command, std::uint32_t parameter) = 0;
    virtual std::uint32_t downloadLiveView(DslrLiveViewFrame& frame) = 0;
    virtual std::uint32_t downloadItem(const DslrItem& item, QByteArray& bytes) = 0;
    // A RAW file developed to 8-bit RGB (QImage's RGB888).
    virtual std::uint32_t developRaw(const QByteArray& raw, QImage& rgb) = 0;
    virtual QList<DslrEvent> takeEvents() = 0;
    // Looks at the attached ports without waiting: a camera plugged in since
    // the last look comes as CameraAdded from takeEvents.
    virtual void watchForCameras() = 0;
};

// The libgphoto2 driver with LibRaw for RAW files.
std::unique_ptr<DslrSdk> createGphotoSdk();

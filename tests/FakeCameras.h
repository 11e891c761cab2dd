#pragma once

// Cameras for tests: a webcam backend that delivers scripted buffers and a
// DSLR driver with settable properties, refusals, events and files.

#include "devices/DslrSdk.h"
#include "devices/WebcamBackend.h"

#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct FakeFrame {
    QByteArray bytes;
    SampleFormat format;
};

// A BGRX buffer of the image (32-bit), rows stride bytes apart (at least
// four bytes a pixel).
inline FakeFrame bgrxFrame(const QImage& image, int stride = 0) {
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    const int rowBytes = pixels.width() * 4;
    stride = std::max(stride, rowBytes);
    FakeFrame frame;
    frame.bytes = QByteArray(qsizetype(stride) * pixels.height(), char(0x5a));
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(frame.bytes.data() + qsizetype(y) * stride, pixels.constScanLine(y),
                    std::size_t(rowBytes));
    frame.format = {WebcamPixelFormat::Bgrx, std::uint32_t(pixels.width()),
                    std::uint32_t(pixels.height()), stride};
    return frame;
}

class FakeWebcamBackend final : public WebcamBackend {
public:
    struct Control {
        WebcamControlRange range;
        int value = 0;
        bool automatic = false;
    };

    QList<WebcamDevice> devices;
    std::map<QString, QList<VideoTypeEntry>> types; // by device id
    bool refuseStart = false;
    // Delivered from another thread this long after each start; none when
    // the frame is empty.
    FakeFrame frameOnStart;
    int startDelayMs = 0;
    std::map<WebcamProp, Control> controls;

    // What the capture asked for.
    int starts = 0;
    VideoTypeEntry startedType;
    WebcamDevice startedDevice;

    ~FakeWebcamBackend() override { stop(); }

    int enumerations = 0;

    QList<WebcamDevice> enumerateDevices() override {
        ++enumerations;
        return devices;
    }
    QList<VideoTypeEntry> videoTypes(const WebcamDevice& device) override {
        const auto found = types.find(device.id);
        return found == types.end() ? QList<VideoTypeEntry>() : found->second;
    }
    bool start(const WebcamDevice& device, const VideoTypeEntry& type,
               WebcamSampleSink* sink) override {
        stop();
        if (refuseStart)
            return false;
        ++starts;
        startedDevice = device;
        startedType = type;
        {
            const std::lock_guard lock(m_mutex);
            m_sink = sink;
        }
        if (!frameOnStart.bytes.isEmpty()) {
            const FakeFrame frame = frameOnStart;
            const int delay = startDelayMs;
            m_thread = std::thread([this, frame, delay] {
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                deliver(frame);
            });
        }
        return true;
    }
    void stop() override {
        {
            const std::lock_guard lock(m_mutex);
            m_sink = nullptr;
        }
        if (m_thread.joinable())
            m_thread.join();
    }
    bool isStarted() {
        const std::lock_guard lock(m_mutex);
        return m_sink != nullptr;
    }

    // As the platform does, from whichever thread calls.
    void deliver(const FakeFrame& frame) {
        const std::lock_guard lock(m_mutex);
        if (m_sink)
            m_sink->sampleArrived(reinterpret_cast<const unsigned char*>(frame.bytes.constData()),
                                  frame.bytes.size(), frame.format);
    }
    void fail(std::uint32_t code) {
        const std::lock_guard lock(m_mutex);
        if (m_sink)
            m_sink->sampleFailed(code);
    }

    bool controlRange(WebcamProp kind, WebcamControlRange& range) override {
        const auto found = controls.find(kind);
        if (found == controls.end())
            return false;
        range = found->second.range;
        return true;
    }
    bool getControl(WebcamProp kind, int& value, bool& automatic) override {
        const auto found = controls.find(kind);
        if (found == controls.end())
            return false;
        value = found->second.value;
        automatic = found->second.automatic;
        return true;
    }
    bool setControl(WebcamProp kind, int value, bool automatic) override {
        const auto found = controls.find(kind);
        if (found == controls.end())
            return false;
        found->second.value = value;
        found->second.automatic = automatic;
        return true;
    }

private:
    std::mutex m_mutex;
    WebcamSampleSink* m_sink = nullptr;
    std::thread m_thread;
};

// Cameras of one model on the bus, as many as cameras says; the session
// calls reach the selected one. Settings are shared; live view and files may
// differ per camera.
class FakeDslrSdk final : public DslrSdk {
public:
    // The camera's answer to a refused write.
    static constexpr std::uint32_t kRefused = 0xA102;

    std::uint32_t cameras = 1;
    std::uint32_t initResult = 0;
    QByteArray product = "Canon EOS 5D Mark IV";
    std::map<std::uint32_t, std::uint32_t> properties;
    std::set<std::pair<std::uint32_t, std::uint32_t>> refusals; // (property, code)
    std::map<std::uint32_t, QList<std::uint32_t>> options;
    // What a camera without its own entry below shows and offers.
    DslrLiveViewFrame liveView;
    std::map<QString, QByteArray> files;
    // A camera's own live view and files, by its list index.
    std::map<int, DslrLiveViewFrame> liveViewOf;
    std::map<int, std::map<QString, QByteArray>> filesOf;
    std::uint32_t liveViewResult = 0;
    QImage developed; // RGB888
    // Calls that take this long, by name ("openSession", "setProperty",
    // "sendCommand", "downloadItem", ...), as a slow camera does.
    std::map<std::string, int> delayMs;
    // Every call after this fails as a lost USB connection would.
    bool unplugged = false;

    int initCalls = 0;
    // The selected camera and the one whose session is open; -1 none.
    int selectedIndex = -1;
    int openIndex = -1;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> writes;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> commands;
    // The open camera each shutter press reached.
    std::vector<int> shotsOn;
    std::vector<QPoint> zoomPositions;

    // What the camera reports at its next look, from any thread.
    void queueEvents(const QList<DslrEvent>& more) {
        const std::lock_guard lock(m_eventsMutex);
        m_events.append(more);
    }

    std::uint32_t initialize() override {
        ++initCalls;
        return initResult;
    }
    void terminate() override {}
    std::uint32_t cameraCount(std::uint32_t& count) override {
        pause("cameraCount");
        count = unplugged ? 0 : cameras;
        return 0;
    }
    std::uint32_t describeCamera(int index, QByteArray& model, QByteArray& port) override {
        if (unplugged || index < 0 || std::uint32_t(index) >= cameras)
            return 2;
        model = product;
        port = "usb:001," + QByteArray::number(index + 4);
        return 0;
    }
    std::uint32_t selectCamera(int index) override {
        pause("selectCamera");
        openIndex = -1;
        selectedIndex = index >= 0 && std::uint32_t(index) < cameras && !unplugged ? index : -1;
        return selectedIndex >= 0 ? 0 : 2;
    }
    bool hasCamera() const override { return selectedIndex >= 0; }
    std::uint32_t releaseCamera() override {
        selectedIndex = openIndex = -1;
        return 0;
    }
    std::uint32_t openSession() override {
        pause("openSession");
        openIndex = unplugged ? -1 : selectedIndex;
        return openIndex >= 0 ? 0 : 0xC0;
    }
    std::uint32_t closeSession() override {
        openIndex = -1;
        return 0;
    }
    std::uint32_t getProperty(std::uint32_t property, std::uint32_t& value) override {
        pause("getProperty");
        const auto found = properties.find(property);
        if (unplugged || found == properties.end())
            return 0x50;
        value = found->second;
        return 0;
    }
    std::uint32_t setProperty(std::uint32_t property, std::uint32_t value) override {
        pause("setProperty");
        writes.emplace_back(property, value);
        if (unplugged || refusals.count({property, value}))
            return kRefused;
        properties[property] = value;
        return 0;
    }
    std::uint32_t getProductName(QByteArray& name) override {
        if (unplugged || selectedIndex < 0)
            return 0x50;
        name = product;
        return 0;
    }
    std::uint32_t getPropertyOptions(std::uint32_t property, QList<std::uint32_t>& codes) override {
        pause("getPropertyOptions");
        codes = options[property];
        return unplugged ? 0x50 : 0;
    }
    std::uint32_t setZoomPosition(QPoint position) override {
        zoomPositions.push_back(position);
        return unplugged ? 0x50 : 0;
    }
    std::uint32_t sendCommand(std::uint32_t command, std::uint32_t parameter) override {
        pause("sendCommand");
        commands.emplace_back(command, parameter);
        if (command == 0 || (command == 4 && parameter != 0))
            shotsOn.push_back(openIndex);
        return unplugged ? 0x50 : 0;
    }
    std::uint32_t downloadLiveView(DslrLiveViewFrame& frame) override {
        pause("downloadLiveView");
        if (unplugged || liveViewResult != 0)
            return unplugged ? 0x50 : liveViewResult;
        const auto own = liveViewOf.find(openIndex);
        frame = own == liveViewOf.end() ? liveView : own->second;
        return 0;
    }
    std::uint32_t downloadItem(const DslrItem& item, QByteArray& bytes) override {
        pause("downloadItem");
        const auto own = filesOf.find(openIndex);
        const std::map<QString, QByteArray>& offered = own == filesOf.end() ? files : own->second;
        const auto found = offered.find(item.name);
        if (unplugged || found == offered.end())
            return 0x50;
        bytes = found->second;
        return 0;
    }
    std::uint32_t developRaw(const QByteArray&, QImage& rgb) override {
        rgb = developed;
        return developed.isNull() ? 0x61 : 0;
    }
    QList<DslrEvent> takeEvents() override {
        QList<DslrEvent> taken;
        const std::lock_guard lock(m_eventsMutex);
        taken.swap(m_events);
        return taken;
    }
    // As the driver does: more cameras on the bus than at the last look
    // announce themselves; the first look only counts them.
    void watchForCameras() override {
        ++watchCalls;
        const int now = unplugged ? 0 : int(cameras);
        if (watchedCameras >= 0 && now > watchedCameras) {
            DslrEvent added;
            added.kind = DslrEvent::CameraAdded;
            queueEvents({added});
        }
        watchedCameras = now;
    }
    int watchCalls = 0;
    int watchedCameras = -1;

private:
    void pause(const char* call) const {
        const auto found = delayMs.find(call);
        if (found != delayMs.end())
            std::this_thread::sleep_for(std::chrono::milliseconds(found->second));
    }

    std::mutex m_eventsMutex;
    QList<DslrEvent> m_events;
};

// A set the camera sees: a blue-grey backdrop with an orange block.
inline QImage setPieces(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(70, 90, 120));
    for (int y = h / 3; y < h * 2 / 3; ++y)
        for (int x = w / 3; x < w / 2; ++x)
            image.setPixel(x, y, qRgb(230, 170, 40));
    return image;
}

// One webcam, "Desk Cam" at /dev/video4, whose only size is the picture's and
// which delivers the picture each time it starts.
inline std::shared_ptr<FakeWebcamBackend> deskCam(const QImage& picture) {
    auto webcam = std::make_shared<FakeWebcamBackend>();
    webcam->devices = {{"Desk Cam", "/dev/video4", 0}};
    VideoTypeEntry type;
    type.width = std::uint32_t(picture.width());
    type.height = std::uint32_t(picture.height());
    type.subtype = WebcamPixelFormat::Bgrx;
    type.fpsNumerator = 30;
    webcam->types["/dev/video4"] = {type};
    webcam->frameOnStart = bgrxFrame(picture);
    return webcam;
}

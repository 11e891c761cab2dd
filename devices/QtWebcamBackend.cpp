/*
 * Lists cameras through Qt Multimedia, streams one of them into a sink, and adjusts it through
 * V4L2 ioctls on the device node. A start builds a camera, a video sink and a capture session;
 * frames then reach deliver on the thread that emits them, where they are mapped and passed on as
 * raw bytes. The sink pointer is shared between that thread and the caller's, so a mutex guards it
 * and stays held during calls into the sink. Control calls work between start and stop, because
 * the control descriptor is opened and closed along with the stream.
 */
#include "devices/WebcamBackend.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Both videoTypes and deliver name formats through this, so a listed type and a delivered frame
// agree. BGRA and BGRX place their colour bytes alike and differ only in the meaning of the fourth
// byte, so they share one value.
WebcamPixelFormat pixelFormatOf(QVideoFrameFormat::PixelFormat format) {
    switch (format) {
    case QVideoFrameFormat::Format_NV12:
        return WebcamPixelFormat::Nv12;
    case QVideoFrameFormat::Format_YUYV:
        return WebcamPixelFormat::Yuyv;
    case QVideoFrameFormat::Format_Jpeg:
        return WebcamPixelFormat::Mjpg;
    case QVideoFrameFormat::Format_BGRA8888:
    case QVideoFrameFormat::Format_BGRX8888:
        return WebcamPixelFormat::Bgrx;
    default:
        return WebcamPixelFormat::Other;
    }
}

// The camera controls through the device node's V4L2 controls: Qt
// Multimedia offers almost none of them.
class V4l2Controls {
public:
    void open(const QString& id) {
        // Closing first means a reopen cannot leak the earlier descriptor. An id that is not a
        // video node leaves m_fd at -1, as a failed open does, and range, get and set then simply
        // return false.
        close();
        if (id.startsWith(QLatin1String("/dev/video")))
            m_fd = ::open(id.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    }
    void close() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    ~V4l2Controls() { close(); }

    bool range(WebcamProp kind, WebcamControlRange& out) {
        v4l2_queryctrl query{};
        // A kind the device lacks returns here, before anything is written to out.
        if (!queryControl(valueControl(kind), query))
            return false;
        v4l2_queryctrl automatic{};
        // For a kind with no automatic control the id is 0, which queryControl refuses, so this
        // becomes false without a device call.
        out.autoSupported = queryControl(autoControl(kind), automatic);
        out.minimum = query.minimum;
        out.maximum = query.maximum;
        out.step = query.step;
        out.defaultValue = query.default_value;
        return true;
    }

    bool get(WebcamProp kind, int& value, bool& automatic) {
        if (!getControl(valueControl(kind), value))
            return false;
        int mode = 0;
        // Exposure needs its own test: its V4L2 menu has 0 for full automatic and 1 for manual,
        // the reverse of the on/off controls. If the mode cannot be read, automatic keeps the
        // caller's value and the call still succeeds.
        if (getControl(autoControl(kind), mode))
            automatic = kind == WebcamProp::Exposure ? mode != V4L2_EXPOSURE_MANUAL : mode != 0;
        return true;
    }

    // The mode is written before the value, since a driver may refuse or ignore a manual value
    // while its automatic mode is on. Asking for automatic ends after the mode, and value is then
    // unused. A kind without an automatic control skips straight to the value, whatever automatic
    // says.
    bool set(WebcamProp kind, int value, bool automatic) {
        const std::uint32_t autoId = autoControl(kind);
        v4l2_queryctrl query{};
        if (autoId && queryControl(autoId, query)) {
            const int mode =
                kind == WebcamProp::Exposure
                    ? (automatic ? V4L2_EXPOSURE_APERTURE_PRIORITY : V4L2_EXPOSURE_MANUAL)
                    : int(automatic);
            if (!setControl(autoId, mode))
                return false;
            if (automatic)
                return true;
        }
        return setControl(valueControl(kind), value);
    }

private:
    static std::uint32_t valueControl(WebcamProp kind) {
        // Indexed by the numeric value of WebcamProp, so the entries must keep the enum's order,
        // and a kind added there needs an entry here or the lookup runs past the end.
        static const std::uint32_t ids[] = {V4L2_CID_FOCUS_ABSOLUTE,
                                            V4L2_CID_EXPOSURE_ABSOLUTE,
                                            V4L2_CID_BRIGHTNESS,
                                            V4L2_CID_CONTRAST,
                                            V4L2_CID_GAIN,
                                            V4L2_CID_SATURATION,
                                            V4L2_CID_WHITE_BALANCE_TEMPERATURE,
                                            V4L2_CID_SHARPNESS,
                                            V4L2_CID_BACKLIGHT_COMPENSATION};
        return ids[int(kind)];
    }
    static std::uint32_t autoControl(WebcamProp kind) {
        switch (kind) {
        case WebcamProp::Focus:
            return V4L2_CID_FOCUS_AUTO;
        case WebcamProp::Exposure:
            return V4L2_CID_EXPOSURE_AUTO;
        case WebcamProp::WhiteBalance:
            return V4L2_CID_AUTO_WHITE_BALANCE;
        default:
            // 0 stands for "no such control"; the three ioctl helpers below test for it before
            // touching the device.
            return 0;
        }
    }
    bool queryControl(std::uint32_t id, v4l2_queryctrl& query) const {
        query.id = id;
        // The checks run left to right, so the ioctl is reached only with an open descriptor and a
        // real id. A control the driver lists but marks disabled counts as absent.
        return m_fd >= 0 && id && ::ioctl(m_fd, VIDIOC_QUERYCTRL, &query) == 0 &&
               !(query.flags & V4L2_CTRL_FLAG_DISABLED);
    }
    bool getControl(std::uint32_t id, int& value) const {
        v4l2_control control{};
        control.id = id;
        if (m_fd < 0 || !id || ::ioctl(m_fd, VIDIOC_G_CTRL, &control) != 0)
            return false;
        value = control.value;
        return true;
    }
    bool setControl(std::uint32_t id, int value) const {
        v4l2_control control{};
        control.id = id;
        control.value = value;
        return m_fd >= 0 && id && ::ioctl(m_fd, VIDIOC_S_CTRL, &control) == 0;
    }

    int m_fd = -1;
};

class QtWebcamBackend final : public WebcamBackend {
public:
    ~QtWebcamBackend() override { stop(); }

    QList<WebcamDevice> enumerateDevices() override {
        QList<WebcamDevice> devices;
        const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
        for (int i = 0; i < inputs.size(); ++i) {
            const QString name = inputs[i].description();
            if (name.isEmpty())
                continue;
            const QString id = QString::fromUtf8(inputs[i].id());
            // The index is the position in Qt's full list, not in the filtered one, because
            // cameraOf looks it up there. With three inputs and the second unnamed, the results
            // carry 0 and 2. An input without an id goes by its name, which opens no control node.
            devices.append({name, id.isEmpty() ? name : id, i});
        }
        return devices;
    }

    QList<VideoTypeEntry> videoTypes(const WebcamDevice& device) override {
        QList<VideoTypeEntry> types;
        const QList<QCameraFormat> formats = cameraOf(device).videoFormats();
        for (int i = 0; i < formats.size(); ++i) {
            const QSize size = formats[i].resolution();
            if (size.width() <= 0 || size.height() <= 0)
                continue;
            VideoTypeEntry type;
            // Skipped formats leave gaps in the numbering on purpose: start uses this index
            // directly on the device's unfiltered format list.
            type.index = std::uint32_t(i);
            type.width = std::uint32_t(size.width());
            type.height = std::uint32_t(size.height());
            type.subtype = pixelFormatOf(formats[i].pixelFormat());
            // The rate becomes a fraction over 1000, so 29.97 is kept as 29970/1000 instead of
            // being rounded to 30.
            type.fpsNumerator = std::uint32_t(std::lround(formats[i].maxFrameRate() * 1000.0));
            type.fpsDenominator = 1000;
            types.append(type);
        }
        return types;
    }

    bool start(const WebcamDevice& device, const VideoTypeEntry& type,
               WebcamSampleSink* sink) override {
        // Ends any earlier delivery first, so a refused start leaves the backend stopped rather
        // than on the old camera.
        stop();
        const QCameraDevice camera = cameraOf(device);
        const QList<QCameraFormat> formats = camera.videoFormats();
        // The formats are read afresh here, so an index from an earlier listing is checked against
        // what the device offers now.
        if (camera.isNull() || int(type.index) >= formats.size())
            return false;
        m_camera = std::make_unique<QCamera>(camera);
        m_camera->setCameraFormat(formats[int(type.index)]);
        m_videoSink = std::make_unique<QVideoSink>();
        m_session = std::make_unique<QMediaCaptureSession>();
        m_session->setCamera(m_camera.get());
        m_session->setVideoSink(m_videoSink.get());
        {
            // Set before the signals are connected and the camera starts, so the first frame or an
            // error raised during the start already finds its receiver.
            const std::lock_guard lock(m_deliveryMutex);
            m_sink = sink;
        }
        // Frames are converted on the thread that delivers them.
        QObject::connect(
            m_videoSink.get(), &QVideoSink::videoFrameChanged, m_videoSink.get(),
            [this](const QVideoFrame& frame) { deliver(frame); }, Qt::DirectConnection);
        // The camera is the context object, so the connection ends when stop destroys it. The sink
        // is called under the same mutex as in deliver, which keeps failures and frames from
        // overlapping.
        QObject::connect(m_camera.get(), &QCamera::errorOccurred, m_camera.get(),
                         [this](QCamera::Error error, const QString& text) {
                             qWarning("MfWebcamCapture: camera error %s", qPrintable(text));
                             const std::lock_guard lock(m_deliveryMutex);
                             if (m_sink)
                                 m_sink->sampleFailed(std::uint32_t(error));
                         });
        m_camera->start();
        // Uses the id from the listing, which is the node path when Qt supplied one. This is a
        // second descriptor on the node, separate from the one that streams.
        m_controls.open(device.id);
        return m_camera->error() == QCamera::NoError;
    }

    void stop() override {
        {
            // Taking the mutex waits out a deliver call in progress, and later ones see null and
            // return, so the sink may be destroyed after stop. The mutex is not recursive: a sink
            // that called stop or start from its own callback would lock up.
            const std::lock_guard lock(m_deliveryMutex);
            m_sink = nullptr;
        }
        if (m_camera)
            m_camera->stop();
        // The session goes first because it points at the other two objects.
        m_session.reset();
        m_videoSink.reset();
        m_camera.reset();
        m_controls.close();
    }

    bool controlRange(WebcamProp kind, WebcamControlRange& range) override {
        return m_controls.range(kind, range);
    }
    bool getControl(WebcamProp kind, int& value, bool& automatic) override {
        return m_controls.get(kind, value, automatic);
    }
    bool setControl(WebcamProp kind, int value, bool automatic) override {
        return m_controls.set(kind, value, automatic);
    }

private:
    // The id is tried first, since positions shift when cameras are plugged in or removed. The
    // position serves entries whose id is really a name, and an index out of range gives a null
    // device, which start rejects.
    static QCameraDevice cameraOf(const WebcamDevice& device) {
        const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
        for (const QCameraDevice& input : inputs) {
            if (QString::fromUtf8(input.id()) == device.id)
                return input;
        }
        return device.index >= 0 && device.index < inputs.size() ? inputs[device.index]
                                                                 : QCameraDevice();
    }

    void deliver(QVideoFrame frame) {
        // Held until the sink returns, which is what lets stop wait for a frame in progress. A
        // slow sink therefore delays stop too.
        const std::lock_guard lock(m_deliveryMutex);
        if (!m_sink)
            return;
        if (!frame.map(QVideoFrame::ReadOnly)) {
            m_sink->sampleFailed(0x80004005u);
            return;
        }
        SampleFormat format;
        format.subtype = pixelFormatOf(frame.pixelFormat());
        format.width = std::uint32_t(frame.width());
        format.height = std::uint32_t(frame.height());
        // Rows may be padded, so the stride can exceed the width times the bytes per pixel;
        // readers must step by it.
        format.stride = frame.bytesPerLine(0);
        const unsigned char* data = frame.bits(0);
        qsizetype length = frame.mappedBytes(0);
        // Two planes apart in memory are joined, as the conversion reads
        // the chroma rows after the luma rows.
        if (frame.planeCount() == 2 && frame.bits(1) != data + length) {
            // For 640x480 NV12 without padding this is 307200 luma bytes plus 153600 chroma bytes,
            // 460800 in all. The vector keeps its capacity, so later frames of the same size need
            // no new allocation.
            m_joined.resize(std::size_t(length + frame.mappedBytes(1)));
            std::memcpy(m_joined.data(), data, std::size_t(length));
            std::memcpy(m_joined.data() + length, frame.bits(1), std::size_t(frame.mappedBytes(1)));
            data = m_joined.data();
            length = qsizetype(m_joined.size());
        } else if (frame.planeCount() == 2) {
            // The planes already touch, so extending the length covers both without a copy.
            length += frame.mappedBytes(1);
        }
        m_sink->sampleArrived(data, length, format);
        // Comes after the sink has returned, because data may point straight into the mapped
        // frame.
        frame.unmap();
    }

    std::mutex m_deliveryMutex;
    WebcamSampleSink* m_sink = nullptr;
    // Written only in deliver, under the mutex.
    std::vector<unsigned char> m_joined;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QVideoSink> m_videoSink;
    std::unique_ptr<QMediaCaptureSession> m_session;
    V4l2Controls m_controls;
};

} // namespace

std::shared_ptr<WebcamBackend> createQtWebcamBackend() {
    return std::make_shared<QtWebcamBackend>();
}

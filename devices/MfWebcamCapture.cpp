/*
 * Opens one camera through the installed backend and hands its newest converted picture to
 * callers, along with reads and writes of the camera's controls. Opening looks the device up by
 * position, then selects a video type and starts delivery into a shared sink. The backend pushes
 * samples into that sink on its own thread, and the retrieve methods pick up the latest one under
 * a lock. Changing type and closing follow one order: refuse new samples, stop the backend, then
 * drop the stored frame. Control calls go straight to the backend and depend on the capture being
 * open.
 */
#include "devices/MfWebcamCapture.h"

#include "devices/WebcamFrames.h"

#include <QtGlobal>

#include <algorithm>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Delivery stops after this many failures in a row.
constexpr int kMaxFailures = 30;
constexpr auto kFirstFrameWait = std::chrono::milliseconds(500);

// The function-local static is built on first use, and the returned reference lets both functions
// below read or replace the same pointer.
std::shared_ptr<WebcamBackend>& currentBackend() {
    static std::shared_ptr<WebcamBackend> backend;
    return backend;
}

} // namespace

// The default backend is created on first demand, and again on the next call after a null one was
// set.
std::shared_ptr<WebcamBackend> webcamBackend() {
    std::shared_ptr<WebcamBackend>& backend = currentBackend();
    if (!backend)
        backend = createQtWebcamBackend();
    return backend;
}

// An open capture keeps the backend it was opened with, so a change here reaches the static
// queries at once but a capture only at its next open.
void setWebcamBackend(std::shared_ptr<WebcamBackend> backend) {
    currentBackend() = std::move(backend);
}

// What the capture shares with the delivery thread. The two mutexes are
// never held together.
struct MfWebcamCapture::Shared final : WebcamSampleSink {
    std::mutex stateMutex;
    // Starts true, so samples are refused until selectFormat is about to start delivery.
    bool stopping = true;
    int consecutiveFailures = 0;
    // Limits the conversion warning to one per delivery start, because a format that fails once
    // would otherwise log on each sample.
    bool convertWarned = false;

    std::mutex frameMutex;
    std::condition_variable frameReady;
    QImage latest;
    bool hasFrame = false;

    void sampleArrived(const unsigned char* data, qsizetype length,
                       const SampleFormat& format) override {
        {
            const std::lock_guard lock(stateMutex);
            if (stopping)
                return;
            // Arrival alone ends a run of failures, even if the conversion below fails. With a
            // limit of 30, 29 failures, one sample and 29 more failures keep delivery going.
            consecutiveFailures = 0;
        }
        // Conversion runs with neither mutex held, so a slow one doesn't block a caller fetching
        // the previous frame.
        QImage image = convertSample(data, length, format);
        if (image.isNull()) {
            const std::lock_guard lock(stateMutex);
            if (!convertWarned) {
                convertWarned = true;
                qWarning("MfWebcamCapture: could not convert a sample");
            }
            return;
        }
        {
            const std::lock_guard lock(frameMutex);
            // Only the newest picture is kept. Replacing it leaves the pixels of an earlier one
            // intact for a caller that still holds it, since QImage counts its references.
            latest = std::move(image);
            hasFrame = true;
        }
        frameReady.notify_all();
    }

    void sampleFailed(std::uint32_t code) override {
        const std::lock_guard lock(stateMutex);
        if (stopping)
            return;
        // Only the first failure of a run is logged. The 30th raises the count to the limit and
        // sets stopping, after which samples and failures are ignored until delivery is started
        // again.
        if (consecutiveFailures++ == 0)
            qWarning("MfWebcamCapture: OnReadSample failed 0x%08x", code);
        // The delivery loop ends; the last good frame stays.
        if (consecutiveFailures >= kMaxFailures)
            stopping = true;
    }

    // Makes the retrieve methods report no frame until the next sample, so a picture from an
    // earlier type or device can't be taken for a new one. A woken waiter rechecks hasFrame and
    // keeps waiting.
    void dropFrame() {
        {
            const std::lock_guard lock(frameMutex);
            latest = QImage();
            hasFrame = false;
        }
        frameReady.notify_all();
    }

    // Both directions clear the failure count, so a new start gets the full allowance. The warning
    // flag is rearmed only when delivery is about to begin.
    void setStopping(bool on) {
        const std::lock_guard lock(stateMutex);
        stopping = on;
        consecutiveFailures = 0;
        if (!on)
            convertWarned = false;
    }
};

MfWebcamCapture::MfWebcamCapture()
    : m_shared(std::make_unique<Shared>()) {}

// Members are destroyed in reverse order, so m_shared would go before m_backend. Closing first
// stops the backend while the sink it was given still exists.
MfWebcamCapture::~MfWebcamCapture() {
    close();
}

QList<WebcamDevice> MfWebcamCapture::enumerateDevices() {
    return webcamBackend()->enumerateDevices();
}

QList<QSize> MfWebcamCapture::supportedResolutions(int index) {
    const std::shared_ptr<WebcamBackend> backend = webcamBackend();
    for (const WebcamDevice& device : backend->enumerateDevices()) {
        if (index >= 0 && device.index == index)
            return resolutionsOf(backend->videoTypes(device));
    }
    return {};
}

// All ids are tried before any name, so a device whose id matches wins over an earlier one that
// merely has that text as its name.
QList<QSize> MfWebcamCapture::supportedResolutions(const QString& idOrName) {
    if (idOrName.isEmpty())
        return {};
    const std::shared_ptr<WebcamBackend> backend = webcamBackend();
    const QList<WebcamDevice> devices = backend->enumerateDevices();
    for (const WebcamDevice& device : devices) {
        if (device.id == idOrName)
            return resolutionsOf(backend->videoTypes(device));
    }
    for (const WebcamDevice& device : devices) {
        if (device.name == idOrName)
            return resolutionsOf(backend->videoTypes(device));
    }
    return {};
}

bool MfWebcamCapture::open(int index, int width, int height, bool preferMjpg) {
    close();
    if (index < 0)
        return false;
    // The backend in force now; the one opened before is stopped.
    m_backend = webcamBackend();
    const QList<WebcamDevice> devices = m_backend->enumerateDevices();
    const auto found = std::find_if(devices.begin(), devices.end(),
                                    [index](const WebcamDevice& d) { return d.index == index; });
    if (found == devices.end())
        return false;
    m_device = *found;
    m_name = found->name;
    m_id = found->id;
    // Must be set before selectFormat, which refuses to run on a closed capture, and it also makes
    // close stop the backend if the selection fails.
    m_open = true;
    if (!selectFormat(width, height, preferMjpg)) {
        close();
        return false;
    }
    // The first sample may already have come in during selectFormat. The wait tests hasFrame under
    // the mutex before sleeping, so that early notification isn't lost.
    std::unique_lock lock(m_shared->frameMutex);
    if (!m_shared->frameReady.wait_for(lock, kFirstFrameWait,
                                       [this] { return m_shared->hasFrame; }))
        qWarning("MfWebcamCapture: timed out waiting for the first frame");
    return true;
}

// The first device in enumeration order that matches by id or by name is opened.
bool MfWebcamCapture::openById(const QString& idOrName, int width, int height, bool preferMjpg) {
    for (const WebcamDevice& device : webcamBackend()->enumerateDevices()) {
        if (device.id == idOrName || device.name == idOrName)
            return open(device.index, width, height, preferMjpg);
    }
    return false;
}

// Also switches type on a capture that is already running. On failure the device stays open
// without delivery or a frame, so another size can be tried; open closes it instead.
bool MfWebcamCapture::selectFormat(int width, int height, bool preferMjpg) {
    if (!m_open)
        return false;
    // The order matters: the flag turns new samples away, stop waits for one in progress, and only
    // then is the frame dropped. Dropping it earlier would let that last sample store an old
    // picture again.
    m_shared->setStopping(true);
    m_backend->stop();
    m_shared->dropFrame();
    const QList<VideoTypeEntry> types = m_backend->videoTypes(m_device);
    // The choice is a type's own index, not its position in the list, hence the search. No match,
    // as with an empty list, ends the selection.
    const int chosen = chooseVideoType(types, width, height, preferMjpg);
    const auto type = std::find_if(types.begin(), types.end(), [chosen](const VideoTypeEntry& t) {
        return int(t.index) == chosen;
    });
    if (type == types.end())
        return false;
    // Cleared before start because samples may arrive before start returns, and they would be
    // refused otherwise.
    m_shared->setStopping(false);
    if (!m_backend->start(m_device, *type, m_shared.get())) {
        m_shared->setStopping(true);
        qWarning("MfWebcamCapture: SetCurrentMediaType(native) failed 0x%08x", 0x80004005u);
        return false;
    }
    // The size of the chosen type, which may differ from the one requested. retrieveBgra later
    // replaces it with the size of the actual picture.
    m_width = type->width;
    m_height = type->height;
    return true;
}

// Can be called repeatedly or before any open: the backend is touched only while open, since
// m_backend may still be null. The id and name of the last device found are kept.
void MfWebcamCapture::close() {
    if (m_open) {
        m_shared->setStopping(true);
        // Joins a running delivery before anything it touches goes away.
        m_backend->stop();
    }
    m_open = false;
    m_shared->dropFrame();
    m_width = m_height = 0;
}

bool MfWebcamCapture::isOpened() const {
    return m_open;
}

bool MfWebcamCapture::retrieveBgra(QImage& out) {
    QImage shared;
    {
        const std::lock_guard lock(m_shared->frameMutex);
        // Only the image handle is copied under the lock, so the delivery thread is held up very
        // briefly.
        shared = m_shared->latest;
    }
    if (shared.isNull())
        return false;
    // Each sample arrives as a picture of its own and is never written to
    // after: sharing it costs no copy of its pixels.
    out = shared;
    m_width = std::uint32_t(out.width());
    m_height = std::uint32_t(out.height());
    return !out.isNull();
}

// Unlike the BGRA call, this one converts the pixels on the calling thread each time.
bool MfWebcamCapture::retrieveBgr(QImage& out) {
    QImage bgra;
    if (!retrieveBgra(bgra))
        return false;
    out = bgra.convertToFormat(QImage::Format_BGR888);
    return !out.isNull();
}

// Kinds run from 0 to BacklightCompensation, and the checks come before the backend call, so a
// closed capture never reaches it. A refused query returns a fresh range, not one the backend may
// have partly filled. A step of 0 or less becomes 1.
WebcamControlRange MfWebcamCapture::controlRange(int kind) {
    WebcamControlRange range;
    if (!m_open || kind < 0 || kind > int(WebcamProp::BacklightCompensation) ||
        !m_backend->controlRange(WebcamProp(kind), range))
        return {};
    range.supported = true;
    if (range.step <= 0)
        range.step = 1;
    return range;
}

// The automatic modes have no query of their own: autofocus and automatic white balance are
// reported whenever the matching control has a range.
WebcamCapabilities MfWebcamCapture::capabilities() {
    const auto has = [this](WebcamProp kind) { return controlRange(int(kind)).supported; };
    WebcamCapabilities c;
    c.focus = c.autoFocus = has(WebcamProp::Focus);
    c.exposure = has(WebcamProp::Exposure);
    c.brightness = has(WebcamProp::Brightness);
    c.contrast = has(WebcamProp::Contrast);
    c.gain = has(WebcamProp::Gain);
    c.saturation = has(WebcamProp::Saturation);
    c.whiteBalance = c.autoWhiteBalance = has(WebcamProp::WhiteBalance);
    c.sharpness = has(WebcamProp::Sharpness);
    c.backlight = has(WebcamProp::BacklightCompensation);
    return c;
}

bool MfWebcamCapture::getValue(WebcamProp kind, int& value) {
    bool automatic = false;
    return m_open && m_backend->getControl(kind, value, automatic);
}

// The false flag puts the control in manual mode, so setting a focus or white balance value also
// ends its automatic mode.
bool MfWebcamCapture::setManual(WebcamProp kind, int value) {
    return m_open && m_backend->setControl(kind, value, false);
}

bool MfWebcamCapture::setAutomatic(WebcamProp kind, bool on) {
    if (!m_open)
        return false;
    int value = 0;
    bool automatic = false;
    // The backend takes value and mode together, so the current value is read first and sent back
    // with the new mode.
    m_backend->getControl(kind, value, automatic);
    return m_backend->setControl(kind, value, on);
}

bool MfWebcamCapture::getAutoFocus(bool& on) {
    int value = 0;
    bool automatic = false;
    if (!m_open || !m_backend->getControl(WebcamProp::Focus, value, automatic))
        return false;
    on = automatic;
    return true;
}

bool MfWebcamCapture::getAutoWhiteBalance(bool& on) {
    int value = 0;
    bool automatic = false;
    if (!m_open || !m_backend->getControl(WebcamProp::WhiteBalance, value, automatic))
        return false;
    on = automatic;
    return true;
}

// Any nonzero level counts as on, so 3 reads as on and 0 as off.
bool MfWebcamCapture::getBacklight(bool& on) {
    int value = 0;
    if (!getValue(WebcamProp::BacklightCompensation, value))
        return false;
    on = value != 0;
    return true;
}

bool MfWebcamCapture::getFocus(int& value) {
    return getValue(WebcamProp::Focus, value);
}
bool MfWebcamCapture::getExposure(int& value) {
    return getValue(WebcamProp::Exposure, value);
}
bool MfWebcamCapture::getBrightness(int& value) {
    return getValue(WebcamProp::Brightness, value);
}
bool MfWebcamCapture::getContrast(int& value) {
    return getValue(WebcamProp::Contrast, value);
}
bool MfWebcamCapture::getGain(int& value) {
    return getValue(WebcamProp::Gain, value);
}
bool MfWebcamCapture::getSaturation(int& value) {
    return getValue(WebcamProp::Saturation, value);
}
bool MfWebcamCapture::getSharpness(int& value) {
    return getValue(WebcamProp::Sharpness, value);
}
bool MfWebcamCapture::getWhiteBalance(int& value) {
    return getValue(WebcamProp::WhiteBalance, value);
}

bool MfWebcamCapture::setFocus(int value) {
    return setManual(WebcamProp::Focus, value);
}
bool MfWebcamCapture::setExposure(int value) {
    return setManual(WebcamProp::Exposure, value);
}
bool MfWebcamCapture::setBrightness(int value) {
    return setManual(WebcamProp::Brightness, value);
}
bool MfWebcamCapture::setContrast(int value) {
    return setManual(WebcamProp::Contrast, value);
}
bool MfWebcamCapture::setGain(int value) {
    return setManual(WebcamProp::Gain, value);
}
bool MfWebcamCapture::setSaturation(int value) {
    return setManual(WebcamProp::Saturation, value);
}
bool MfWebcamCapture::setSharpness(int value) {
    return setManual(WebcamProp::Sharpness, value);
}
bool MfWebcamCapture::setWhiteBalance(int value) {
    return setManual(WebcamProp::WhiteBalance, value);
}
bool MfWebcamCapture::setAutoFocus(bool on) {
    return setAutomatic(WebcamProp::Focus, on);
}
bool MfWebcamCapture::setAutoWhiteBalance(bool on) {
    return setAutomatic(WebcamProp::WhiteBalance, on);
}

// Treats a control that may have several levels as a switch: with a range of 0 to 3, on writes 3
// and off writes 0. Without a usable range, on writes 1.
bool MfWebcamCapture::setBacklight(bool on) {
    WebcamControlRange range;
    const bool ranged = m_open && m_backend->controlRange(WebcamProp::BacklightCompensation, range);
    int value = 0;
    if (on)
        value = ranged && range.minimum != range.maximum ? range.maximum : 1;
    else
        value = ranged ? range.minimum : 0;
    return setManual(WebcamProp::BacklightCompensation, value);
}

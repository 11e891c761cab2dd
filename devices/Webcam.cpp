/*
 * Keeps the selected camera's identity and settings, opens the capture when a call needs it, and
 * turns its frames into finished pictures. Most calls go through ensureOpen, so even reading a
 * control may open the camera. Brightness, contrast and saturation each have a flag saying whether
 * the camera or the software applies them; controlsVisibility sets those flags from the open
 * camera, and the getters, setters and getWebcamImage follow them.
 */
#include "devices/Webcam.h"

#include "devices/MfWebcamCapture.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace {

// How long a camera that failed to open is left alone.
constexpr qint64 kOpenBackOffMs = 2000;

// Matches the neutral 128 in processPicture, so the default leaves the picture unchanged.
const WebcamControlRange kSoftwareRange{true, false, 0, 255, 1, 128};

bool isSoftwareKind(int kind) {
    return kind == int(WebcamProp::Brightness) || kind == int(WebcamProp::Contrast) ||
           kind == int(WebcamProp::Saturation);
}

} // namespace

Webcam::Webcam()
    : m_capture(std::make_unique<MfWebcamCapture>()) {}

Webcam::~Webcam() {
    if (m_capture)
        m_capture->close();
}

QList<WebcamDevice> Webcam::getWebcams() {
    cameras = MfWebcamCapture::enumerateDevices();
    return cameras;
}

// The remembered id wins over index. If it does not open, the fresh list is searched by id, or by
// name when no id is known, and index is used only when nothing matches.
bool Webcam::openWebcam(int index) {
    getWebcams();
    if (!m_capture)
        m_capture = std::make_unique<MfWebcamCapture>();
    int p = index;
    bool opened = !id.isEmpty() && m_capture->openById(id, width, height, useMjpg);
    if (!opened) {
        const auto match = std::find_if(cameras.begin(), cameras.end(), [this](const auto& c) {
            return id.isEmpty() ? !name.isEmpty() && c.name == name : c.id == id;
        });
        if (match != cameras.end())
            p = int(match - cameras.begin());
        if (p < 0 || p >= cameras.size())
            return false;
        // The chosen camera replaces the remembered one before the open is tried, so a failure
        // still leaves name and id pointing at it.
        name = cameras[p].name;
        id = cameras[p].id;
        if (!m_capture->open(cameras[p].index, width, height, useMjpg)) {
            qWarning("Webcam: %s open failed (id=%s index=%d)", "Qt", id.toLocal8Bit().constData(),
                     p);
            return false;
        }
    }
    // The capture's own answer is taken, as openById may have succeeded without p being looked up;
    // the loop below then finds the list position that belongs to it.
    id = m_capture->id();
    name = m_capture->name();
    selectedIndex = p;
    for (int i = 0; i < cameras.size(); ++i) {
        // Two cameras of one model differ only by their id.
        if (cameras[i].id == id || (id.isEmpty() && cameras[i].name == name)) {
            selectedIndex = i;
            break;
        }
    }
    frameWidth = m_capture->width();
    frameHeight = m_capture->height();
    return true;
}

bool Webcam::isOpen() const {
    return m_capture && m_capture->isOpened();
}

// An invalid timer means no recent failure. After a failed open, a call 500 ms later returns false
// at once and one after 2000 ms tries again. Direct calls to openWebcam bypass this pause.
bool Webcam::ensureOpen() {
    if (isOpen())
        return true;
    if (m_sinceFailedOpen.isValid() && m_sinceFailedOpen.elapsed() < kOpenBackOffMs)
        return false;
    if (openWebcam(selectedIndex)) {
        m_sinceFailedOpen.invalidate();
        return true;
    }
    m_sinceFailedOpen.start();
    return false;
}

// The name and id stay, so the next call that needs the camera reopens the same one.
void Webcam::releaseWebcam() {
    if (m_capture)
        m_capture->close();
}

void Webcam::clearWebcam() {
    releaseWebcam();
    name.clear();
    id.clear();
    selectedIndex = -1;
    // Lets a newly picked camera be tried at once, even if the previous one has just failed.
    m_sinceFailedOpen.invalidate();
}

QImage Webcam::getWebcamImage() {
    // An adjustment counts only when it is off neutral and the camera does not do it itself. With
    // none left and colour mode 0, the frame is fetched as BGRA directly and skips the OpenCV
    // steps.
    const bool processing = colorMode != 0 || (brightness != 128 && !cameraBrightness) ||
                            (contrast != 128 && !cameraContrast) ||
                            (saturation != 128 && !cameraSaturation);
    if (!ensureOpen())
        return {};
    QImage picture;
    if (!processing) {
        if (!m_capture->retrieveBgra(picture) || picture.isNull())
            return {};
    } else {
        QImage bgr;
        if (!m_capture->retrieveBgr(bgr) || bgr.isNull())
            return {};
        picture = processPicture(bgr, colorMode, threshold, brightness, contrast, saturation,
                                 cameraBrightness, cameraContrast, cameraSaturation);
    }
    // The real picture size replaces the one noted at opening, since frames may differ from it.
    frameWidth = picture.width();
    frameHeight = picture.height();
    return picture;
}

QImage Webcam::processPicture(const QImage& source, int colorMode, int threshold, int brightness,
                              int contrast, int saturation, bool cameraBrightness,
                              bool cameraContrast, bool cameraSaturation) {
    QImage bgr = source.convertToFormat(QImage::Format_BGR888);
    // Wraps the image's memory without copying. The non-const bits() detaches bgr from source, so
    // the caller's image is not altered even when it already was BGR888. The source must not be
    // empty, as OpenCV rejects empty input.
    cv::Mat pixels(bgr.height(), bgr.width(), CV_8UC3, bgr.bits(), bgr.bytesPerLine());
    if (!(cameraBrightness && cameraContrast)) {
        // Contrast scales from black and brightness is added afterwards. Contrast 192 and
        // brightness 148 give gain 1.5 and offset 20, so a channel at 100 becomes 170, and one at
        // 200 would be 320 and is clamped to 255.
        const double gain = cameraContrast ? 1.0 : std::max(contrast / 128.0, 0.0);
        const double offset = cameraBrightness ? 0.0 : brightness - 128.0;
        if (gain != 1.0 || offset != 0.0)
            pixels.convertTo(pixels, -1, gain, offset);
    }
    if (!cameraSaturation && saturation != 128) {
        cv::Mat hsv;
        cv::cvtColor(pixels, hsv, cv::COLOR_BGR2HSV);
        std::vector<cv::Mat> channels;
        cv::split(hsv, channels);
        if (channels.size() >= 2) {
            // Only the saturation channel is scaled: a setting of 64 halves it, 0 gives grey, and
            // results above 255 are clamped.
            channels[1].convertTo(channels[1], -1, std::max(saturation / 128.0, 0.0), 0.0);
            cv::merge(channels, hsv);
            cv::cvtColor(hsv, pixels, cv::COLOR_HSV2BGR);
        }
    }
    QImage out(bgr.width(), bgr.height(), QImage::Format_ARGB32);
    // ARGB32 lies in memory as B, G, R, A on little-endian machines, which is OpenCV's BGRA order.
    // Size and type already match, so the conversions below write into out instead of allocating.
    cv::Mat bgra(out.height(), out.width(), CV_8UC4, out.bits(), out.bytesPerLine());
    if (colorMode == 0) {
        cv::cvtColor(pixels, bgra, cv::COLOR_BGR2BGRA);
        return out;
    }
    cv::Mat grey;
    cv::cvtColor(pixels, grey, cv::COLOR_BGR2GRAY);
    // Strictly greater passes: at threshold 128 a grey of 128 turns black and 129 turns white.
    if (colorMode == 2)
        cv::threshold(grey, grey, threshold, 255, cv::THRESH_BINARY);
    cv::cvtColor(grey, bgra, cv::COLOR_GRAY2BGRA);
    return out;
}

// Asks by id where there is one, as a list position can come to mean another camera. The three
// common sizes keep the list from being empty when the camera reports nothing.
void Webcam::refreshResolutions() {
    resolutions.clear();
    if (!id.isEmpty())
        resolutions = MfWebcamCapture::supportedResolutions(id);
    else if (selectedIndex >= 0)
        resolutions = MfWebcamCapture::supportedResolutions(selectedIndex);
    if (resolutions.isEmpty())
        resolutions = {QSize(640, 480), QSize(1280, 720), QSize(1920, 1080)};
}

int Webcam::indexOfResolution() const {
    // Gives -1 when the chosen size is not in the list.
    return int(resolutions.indexOf(QSize(width, height)));
}

void Webcam::setUseMjpg(bool on) {
    if (on == useMjpg)
        return;
    // With the camera closed only the flag changes, and the next open passes it on.
    useMjpg = on;
    if (isOpen())
        m_capture->selectFormat(width, height, useMjpg);
}

WebcamControlRange Webcam::getControlRange(int kind) {
    if (ensureOpen()) {
        // A control applied in software gets the software range even if the camera has one of its
        // own, so the range fits the values processPicture expects.
        if ((kind == int(WebcamProp::Brightness) && !cameraBrightness) ||
            (kind == int(WebcamProp::Contrast) && !cameraContrast) ||
            (kind == int(WebcamProp::Saturation) && !cameraSaturation))
            return kSoftwareRange;
        const WebcamControlRange range = m_capture->controlRange(kind);
        if (range.supported)
            return range;
    }
    return isSoftwareKind(kind) ? kSoftwareRange : WebcamControlRange();
}

WebcamControlsVisibility Webcam::controlsVisibility() {
    WebcamControlsVisibility shown;
    shown.brightness = shown.contrast = shown.saturation = true;
    if (!ensureOpen()) {
        // Without a camera the three adjustments fall to the software, which is why they are shown
        // even then.
        cameraBrightness = cameraContrast = cameraSaturation = false;
        return shown;
    }
    const WebcamCapabilities c = m_capture->capabilities();
    shown.focus = c.focus;
    shown.autoFocus = c.autoFocus;
    shown.exposure = c.exposure;
    shown.gain = c.gain;
    shown.whiteBalance = c.whiteBalance;
    shown.autoWhiteBalance = c.autoWhiteBalance;
    shown.sharpness = c.sharpness;
    shown.backlight = c.backlight;
    cameraBrightness = c.brightness;
    cameraContrast = c.contrast;
    cameraSaturation = c.saturation;
    return shown;
}

bool Webcam::getAutoFocus() {
    bool on = false;
    // The stored setting is refreshed only by a successful read; otherwise the last known one is
    // returned.
    if (ensureOpen() && m_capture->getAutoFocus(on))
        autoFocus = on;
    return autoFocus;
}

int Webcam::getFocus() {
    int value = 0;
    if (ensureOpen() && m_capture->getFocus(value))
        focus = value;
    return focus;
}

namespace {
template <typename Getter> int readOrZero(bool open, MfWebcamCapture& capture, Getter getter) {
    int value = 0;
    // Zero can mean a closed camera, a failed read or a real value of zero; callers cannot tell
    // them apart.
    return open && (capture.*getter)(value) ? value : 0;
}
} // namespace

int Webcam::getExposure() {
    return readOrZero(ensureOpen(), *m_capture, &MfWebcamCapture::getExposure);
}
int Webcam::getGain() {
    return readOrZero(ensureOpen(), *m_capture, &MfWebcamCapture::getGain);
}
int Webcam::getSharpness() {
    return readOrZero(ensureOpen(), *m_capture, &MfWebcamCapture::getSharpness);
}
int Webcam::getWhiteBalance() {
    return readOrZero(ensureOpen(), *m_capture, &MfWebcamCapture::getWhiteBalance);
}

bool Webcam::getAutoWhiteBalance() {
    bool on = true;
    // Reported as on when it cannot be read.
    return ensureOpen() && m_capture->getAutoWhiteBalance(on) ? on : true;
}

bool Webcam::getBacklightCompensation() {
    bool on = false;
    return ensureOpen() && m_capture->getBacklight(on) && on;
}

int Webcam::getBrightness() {
    int value = 0;
    // With the flag off the stored value is the software setting, so the camera is neither asked
    // nor opened. Contrast and saturation work the same way.
    if (cameraBrightness && ensureOpen() && m_capture->getBrightness(value))
        brightness = value;
    return brightness;
}

int Webcam::getContrast() {
    int value = 0;
    if (cameraContrast && ensureOpen() && m_capture->getContrast(value))
        contrast = value;
    return contrast;
}

int Webcam::getSaturation() {
    int value = 0;
    if (cameraSaturation && ensureOpen() && m_capture->getSaturation(value))
        saturation = value;
    return saturation;
}

bool Webcam::setAutoFocus(bool on) {
    // Stored before the camera is tried, so the wish is kept even when the call returns false.
    autoFocus = on;
    return ensureOpen() && m_capture->setAutoFocus(on);
}

bool Webcam::setFocus(int value) {
    focus = value;
    return ensureOpen() && m_capture->setFocus(value);
}

bool Webcam::setExposure(int value) {
    return ensureOpen() && m_capture->setExposure(value);
}
bool Webcam::setGain(int value) {
    return ensureOpen() && m_capture->setGain(value);
}
bool Webcam::setSharpness(int value) {
    return ensureOpen() && m_capture->setSharpness(value);
}
bool Webcam::setWhiteBalance(int value) {
    return ensureOpen() && m_capture->setWhiteBalance(value);
}
bool Webcam::setBacklightCompensation(bool on) {
    return ensureOpen() && m_capture->setBacklight(on);
}

void Webcam::setAutoWhiteBalance(bool on) {
    if (ensureOpen())
        m_capture->setAutoWhiteBalance(on);
}

void Webcam::setBrightness(int value) {
    // In software mode storing the value is all that is needed, as the next getWebcamImage reads
    // it.
    brightness = value;
    if (cameraBrightness && ensureOpen())
        m_capture->setBrightness(value);
}

void Webcam::setContrast(int value) {
    contrast = value;
    if (cameraContrast && ensureOpen())
        m_capture->setContrast(value);
}

void Webcam::setSaturation(int value) {
    saturation = value;
    if (cameraSaturation && ensureOpen())
        m_capture->setSaturation(value);
}

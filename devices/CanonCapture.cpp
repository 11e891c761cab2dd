/*
 * Runs live view, the zoomed focus check, shots and their download. Methods copy what they need
 * from the object and the session, then post a lambda for the camera's thread; where an answer
 * matters, a second lambda stores the result and emits signals. A grabbed frame supplies the
 * coordinate size and zoom rectangle that the focus check needs, so no location can be placed
 * before one has decoded. takePicture clears the saved-file flags, and downloadImage sets them
 * file by file until the shot is complete.
 */
#include "devices/Canon.h"

#include "devices/DslrSdk.h"
#include "devices/DslrSession.h"
#include "devices/JpegTurbo.h"

#include <QFile>
#include <QMessageBox>
#include <QSaveFile>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

namespace {

// The focus check's reference space is this many units wide.
constexpr double kReferenceWidth = 1920.0;
constexpr std::uint32_t kNotInTable = 8;
constexpr std::uint32_t kNoCamera = 128;
constexpr std::uint32_t kNoLiveView = 130;

// False for an empty path, a failed open, a short write or a failed commit. QSaveFile replaces the
// target only on commit, so a failure leaves a file already at the path as it was.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return !path.isEmpty() && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

// 0 means the request was posted, not that live view runs: the driver's answer arrives later in
// lastResult, and the session's state changes only then.
std::uint32_t Canon::startLiveView() {
    if (!connectionOpen)
        return kNoCamera;
    DslrSdk* sdk = m_sdk.get();
    m_calls.call(
        tr("Starting live view…"),
        [sdk] {
            std::uint32_t output = 0;
            std::uint32_t result = sdk->getProperty(DslrProperty::LiveViewOutput, output);
            // Only this one bit is set, so other outputs already switched on stay on; endLiveView
            // clears the same bit.
            if (result == 0)
                result = sdk->setProperty(DslrProperty::LiveViewOutput, output | 2u);
            return result;
        },
        [this](std::uint32_t result) {
            lastResult = result;
            // Only an off state moves to 1; a session that is already in another live-view state
            // keeps it.
            if (result == 0 && sessionLiveView() == 0)
                setSessionLiveView(1);
        });
    return 0;
}

void Canon::endLiveView() {
    // The session is switched off at once, without waiting for the camera, and the driver's result
    // is not reported.
    setSessionLiveView(0);
    DslrSdk* sdk = m_sdk.get();
    m_calls.post(tr("Stopping live view…"), [sdk] {
        std::uint32_t output = 0;
        if (sdk->getProperty(DslrProperty::LiveViewOutput, output) == 0)
            sdk->setProperty(DslrProperty::LiveViewOutput, output & ~2u);
    });
}

bool Canon::grabLiveViewImage() {
    // One frame is on its way at a time: a tick meanwhile is skipped.
    if (m_grabbing || !connectionOpen)
        return false;
    // Set before posting and cleared first thing in the answer, on failure too; left set, it would
    // block every later grab.
    m_grabbing = true;
    DslrSdk* sdk = m_sdk.get();
    struct Grab {
        std::uint32_t result = 0;
        DslrLiveViewFrame frame;
        QImage image;
    };
    m_calls.call(
        {},
        [sdk] {
            Grab grab;
            grab.result = sdk->downloadLiveView(grab.frame);
            if (grab.result == 0)
                grab.image = decodeJpegTurbo(grab.frame.jpeg);
            return grab;
        },
        [this](const Grab& grab) {
            m_grabbing = false;
            // False stands for a failed download only. A frame that came down but did not decode
            // still ends in liveViewGrabbed(true), with liveViewImageOk false and a null image
            // handed to the session.
            if (grab.result != 0) {
                emit liveViewGrabbed(false);
                return;
            }
            liveViewImageOk = !grab.image.isNull();
            if (m_session)
                m_session->takeDslrLiveImage(grab.image);
            if (liveViewImageOk) {
                const DslrLiveViewFrame& frame = grab.frame;
                liveViewCoordinateSize = frame.coordinateSize;
                // A rectangle of 5000 or more either way is ignored, and the size read before
                // stays in use.
                if (frame.zoomRect.width() < 5000 && frame.zoomRect.height() < 5000) {
                    zoomRectSize = frame.zoomRect.size();
                    // An all-zero rectangle means none was taken over yet. The first usable frame
                    // supplies it, and applyFocusCheckLocation then centres it or moves it to the
                    // location already chosen.
                    if (zoomRect == QRect(0, 0, 0, 0)) {
                        zoomRect = QRect(frame.zoomPosition, frame.zoomRect.size());
                        zoomPosition = frame.zoomPosition;
                        applyFocusCheckLocation();
                    }
                }
                if (frame.zoom == 5 && zoomRectSize == QSize(0, 0))
                    sendZoomPosition();
            }
            emit liveViewGrabbed(true);
        });
    return true;
}

// Turns the location, the centre of the zoom rectangle in reference units, into the rectangle's
// top-left corner in camera coordinates, and sends it. With a 5760x3840 frame and a 1152x768
// rectangle the reference space is 1920x1280, and one unit is 3 camera pixels.
void Canon::applyFocusCheckLocation() {
    const int w = liveViewCoordinateSize.width(), h = liveViewCoordinateSize.height();
    // Before the first frame there is no coordinate system to place it in.
    if (w <= 0 || h <= 0)
        return;
    const int zw = zoomRectSize.width(), zh = zoomRectSize.height();
    const double referenceHeight = kReferenceWidth * h / w;
    int x = 0, y = 0;
    // (0, 0) stands for no location chosen and gives the middle of the frame: (2304, 1536) in the
    // example, written back below as (960, 640).
    if (focusCheckLocation == QPointF(0, 0)) {
        x = w / 2 - zw / 2;
        y = h / 2 - zh / 2;
    } else {
        x = int(std::trunc(focusCheckLocation.x() / kReferenceWidth * w - zw / 2));
        y = int(std::trunc(focusCheckLocation.y() / referenceHeight * h - zh / 2));
        // Keeps the rectangle inside the frame. In the example, location (1900, 100) gives (5124,
        // -84), which becomes (4608, 0).
        x = std::min(std::max(x, 0), w - zw);
        y = std::min(std::max(y, 0), h - zh);
    }
    zoomPosition = QPoint(x, y);
    zoomRect = QRect(x, y, zw, zh);
    sendZoomPosition();
    // The location is written back from the clamped corner, (1728, 128) in that case, so further
    // moves start from where the rectangle really is and not from a point beyond the edge.
    focusCheckLocation =
        QPointF(double(zw / 2 + x) / w * kReferenceWidth, double(zh / 2 + y) / h * referenceHeight);
}

void Canon::sendZoomPosition() {
    DslrSdk* sdk = m_sdk.get();
    // A copy, because zoomPosition may change on the GUI thread before the call runs.
    const QPoint position = zoomPosition;
    m_calls.call(
        {}, [sdk, position] { return sdk->setZoomPosition(position); },
        [this](std::uint32_t result) { lastResult = result; });
}

void Canon::setFocusCheckLocation(QPointF location) {
    focusCheckLocation = location;
    applyFocusCheckLocation();
}

// The steps are in reference units, not camera pixels, and count only in live view while picking
// or zoomed.
void Canon::moveFocusCheckLocation(int dx, int dy) {
    if (!connectionOpen || sessionLiveView() <= 0 || !(pickFocusCheck || focusCheckOn))
        return;
    // Puts an unset location in the centre first; otherwise the step would be counted from the
    // top-left corner.
    if (focusCheckLocation == QPointF(0, 0))
        applyFocusCheckLocation();
    focusCheckLocation += QPointF(dx, dy);
    applyFocusCheckLocation();
}

void Canon::togglePickFocusCheck() {
    if (connectionOpen && sessionLiveView() > 0 && !focusCheckOn) {
        pickFocusCheck = !pickFocusCheck;
        if (pickFocusCheck && focusCheckLocation == QPointF(0, 0))
            applyFocusCheckLocation();
    }
    // Sent even when the toggle was refused, and then carries the unchanged state.
    emit pickFocusCheckToggled(pickFocusCheck);
}

std::uint32_t Canon::toggleFocusCheck() {
    if (!connectionOpen || sessionLiveView() == 0)
        return kNoLiveView;
    // Picking must end before focusCheckOn is set, since togglePickFocusCheck refuses to change
    // anything once it is.
    if (pickFocusCheck)
        togglePickFocusCheck();
    if (zoom == 1) {
        zoom = 5;
        focusCheckOn = true;
        sendZoomPosition();
    } else {
        zoom = 1;
        focusCheckOn = false;
    }
    DslrSdk* sdk = m_sdk.get();
    const std::uint32_t level = std::uint32_t(zoom);
    m_calls.call(
        {}, [sdk, level] { return sdk->setProperty(DslrProperty::Zoom, level); },
        [this](std::uint32_t result) { lastResult = result; });
    // Queued behind the zoom change, so the position is sent again once the camera was told to
    // zoom in.
    if (zoom == 5)
        sendZoomPosition();
    emit focusCheckToggled(zoom > 1);
    return 0;
}

void Canon::takePicture() {
    const QString jpegPath = m_session ? m_session->dslrJpegPath() : QString();
    const QString rawBase = m_session ? m_session->dslrRawBase() : QString();
    // The last shot's files go first, so they cannot be taken for this shot's.
    if (!jpegPath.isEmpty())
        QFile::remove(jpegPath);
    if (!rawBase.isEmpty() && !rawSuffix.isEmpty())
        QFile::remove(rawBase + rawSuffix);
    // The live view runs at its own speed: the chosen one is put back first.
    const bool restore = liveViewOffset != 0;
    // The code is looked up here, on the GUI thread; a speed missing from the table stays empty
    // and stops the shot below with code 8.
    const std::optional<CodeChoice> speed =
        restore ? codeFor(shutterSpeedTable(), realShutterSpeed, true) : std::nullopt;
    const bool singleCommand = productName.contains("450D") || productName.contains("1000D") ||
                               productName.contains("40D");
    DslrSdk* sdk = m_sdk.get();
    m_calls.call(
        tr("Taking the picture…"),
        [this, sdk, restore, speed, singleCommand] {
            // A new shot: none of its files is written yet.
            m_jpegSaved = m_rawSaved = false;
            if (restore) {
                const std::uint32_t restored =
                    speed ? writeChoice(*sdk, DslrProperty::ShutterSpeed, *speed) : kNotInTable;
                // The second value says that the speed could not be put back: no shot is taken and
                // the user gets a warning. A refused shutter command shows in lastResult alone.
                if (restored != 0)
                    return std::pair(restored, true);
                // Holds up the camera's thread, not the window; calls queued behind it wait too.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            if (singleCommand)
                return std::pair(sdk->sendCommand(0, 0), false);
            sdk->sendCommand(4, 0x10003);
            return std::pair(sdk->sendCommand(4, 0), false);
        },
        [this](const std::pair<std::uint32_t, bool>& taken) {
            lastResult = taken.first;
            if (taken.second)
                QMessageBox::warning(nullptr, tr("Warning"),
                                     tr("An error occurred.  Please try again."), QMessageBox::Ok);
        });
}

bool Canon::isRawPlusJpegQuality() const {
    const QString quality = imageQualityText.toLower();
    return (quality.contains(QLatin1String("jpeg")) || quality.contains(QLatin1String("jpg"))) &&
           quality.contains(QLatin1String("raw"));
}

void Canon::downloadImage(const DslrItem& item) {
    const QString suffix = item.name.mid(item.name.lastIndexOf(QLatin1Char('.')) + 1);
    // Told by the last character: CR2 and CR3 count as raw, and any other name goes to the JPEG
    // decoder.
    const bool raw = suffix.endsWith(QLatin1Char('2')) || suffix.endsWith(QLatin1Char('3'));
    if (raw)
        rawSuffix = suffix.toLower();
    const QString jpegPath = m_session ? m_session->dslrJpegPath() : QString();
    const QString rawPath = (m_session ? m_session->dslrRawBase() : QString()) + rawSuffix;
    // The first shot is scaled to a width of 1920, later ones to the width of the shot before.
    const int targetWidth = scaledImageSize == QSize(0, 0) ? 1920 : scaledImageSize.width();
    const bool pair = isRawPlusJpegQuality();
    DslrSdk* sdk = m_sdk.get();
    // Starts out failed, so the early return for a file without a picture reports a failure and
    // leaves the shot incomplete.
    struct Shot {
        QImage image;
        bool failed = true;
        bool complete = false;
    };
    // Download, develop, scale and write all happen on the camera's thread.
    m_calls.call(
        tr("Downloading the picture…"),
        [this, sdk, item, raw, jpegPath, rawPath, targetWidth, pair] {
            Shot done;
            QByteArray bytes;
            std::uint32_t result = sdk->downloadItem(item, bytes);
            QImage shot;
            if (raw) {
                QImage rgb;
                if (result == 0 && !bytes.isEmpty())
                    result = sdk->developRaw(bytes, rgb);
                // LibRaw's rows come top-down: no flip, unlike the vendor's
                // developer.
                shot = rgb.convertToFormat(QImage::Format_ARGB32);
            } else if (!bytes.isEmpty()) {
                shot = decodeJpegTurbo(bytes).convertToFormat(QImage::Format_ARGB32);
            }
            if (shot.isNull() || bytes.isEmpty()) {
                qWarning("Canon: no image data for %s (raw=%d, %llu bytes)", qPrintable(item.name),
                         raw ? 1 : 0, static_cast<unsigned long long>(bytes.size()));
                return done;
            }
            // Keeps the proportions: 6000x4000 at width 1920 gives 1920 / 1.5 = 1280 rows.
            const int targetHeight =
                int(std::trunc(targetWidth / (double(shot.width()) / shot.height())));
            done.image = shot.scaled(targetWidth, targetHeight, Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32);
            bool written = false;
            if (!raw) {
                written = m_jpegSaved = writeFile(jpegPath, bytes);
            } else {
                written = writeFile(rawPath, bytes);
                // A raw file also has to leave a JPEG, made from the developed picture, unless the
                // camera's own JPEG of the pair is already written. If the raw file comes first,
                // the camera's JPEG later replaces the made one.
                if (written && (!pair || !m_jpegSaved))
                    written = writeJpegFile(done.image, jpegPath);
                m_rawSaved = written;
            }
            if (!written)
                qWarning("Canon: could not write the files of %s", qPrintable(item.name));
            // A pair is complete only with the second file, in whichever order they come; a single
            // file completes the shot by itself. A driver error keeps it incomplete even if the
            // bytes gave a picture and were written.
            done.complete = result == 0 && (pair ? m_jpegSaved && m_rawSaved : written);
            // The next file starts the next shot.
            if (done.complete)
                m_jpegSaved = m_rawSaved = false;
            done.failed = result != 0 || !written;
            return done;
        },
        [this](const Shot& shot) {
            // The session gets the picture before the signals go out, so listeners to
            // newCanonImageReady find it already handed over. In a pair each decoded file is
            // passed on, the later one last.
            if (!shot.image.isNull()) {
                if (m_session)
                    m_session->takeDslrShot(shot.image);
                scaledImageSize = shot.image.size();
            }
            emit imageDownloaded(shot.failed);
            if (shot.complete)
                emit newCanonImageReady();
        });
}

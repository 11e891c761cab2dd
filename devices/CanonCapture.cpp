#include "devices/Canon.h"

#include "devices/DslrSdk.h"
#include "devices/JpegTurbo.h"
#include "stopmotion/StopMotion.h"

#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QSaveFile>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

// The focus check's reference space is this many units wide.
constexpr double kReferenceWidth = 1920.0;
constexpr std::uint32_t kNoLiveView = 130;

bool writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return !path.isEmpty() && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

void JpgConverter::run() {
    image = decodeJpegTurbo(m_jpeg);
}

std::uint32_t Canon::startLiveView() {
    if (!m_sdk->hasCamera() || !connectionOpen)
        return 128;
    std::uint32_t output = 0;
    std::uint32_t result = m_sdk->getProperty(DslrProperty::LiveViewOutput, output);
    if (result != 0)
        return result;
    result = m_sdk->setProperty(DslrProperty::LiveViewOutput, output | 2u);
    if (result == 0)
        StopMotion::instance()->liveViewState = 1;
    return result;
}

std::uint32_t Canon::endLiveView() {
    std::uint32_t output = 0;
    std::uint32_t result = m_sdk->getProperty(DslrProperty::LiveViewOutput, output);
    if (result == 0)
        result = m_sdk->setProperty(DslrProperty::LiveViewOutput, output & ~2u);
    StopMotion::instance()->liveViewState = 0;
    return result;
}

bool Canon::grabLiveViewImage() {
    // The wait below runs the event loop, whose next tick must not start a
    // second grab.
    if (m_grabbing)
        return false;
    m_grabbing = true;
    const auto done = qScopeGuard([this] { m_grabbing = false; });
    DslrLiveViewFrame frame;
    if (m_sdk->downloadLiveView(frame) != 0)
        return false;

    JpgConverter converter(frame.jpeg);
    QEventLoop wait;
    // Each converter ends its own wait.
    connect(&converter, &QThread::finished, &wait, &QEventLoop::quit, Qt::QueuedConnection);
    converter.start();
    wait.exec();
    converter.wait();
    liveViewImageOk = !converter.image.isNull();
    StopMotion* engine = StopMotion::instance();
    engine->liveImage = converter.image;
    engine->hasLiveImage = true;
    if (!liveViewImageOk)
        return true;

    liveViewCoordinateSize = frame.coordinateSize;
    if (frame.zoomRect.width() < 5000 && frame.zoomRect.height() < 5000) {
        zoomRectSize = frame.zoomRect.size();
        if (zoomRect == QRect(0, 0, 0, 0)) {
            zoomRect = QRect(frame.zoomPosition, frame.zoomRect.size());
            zoomPosition = frame.zoomPosition;
            applyFocusCheckLocation();
        }
    }
    if (frame.zoom == 5 && zoomRectSize == QSize(0, 0))
        sendZoomPosition();
    return true;
}

void Canon::applyFocusCheckLocation() {
    const int w = liveViewCoordinateSize.width(), h = liveViewCoordinateSize.height();
    // Before the first frame there is no coordinate system to place it in.
    if (w <= 0 || h <= 0)
        return;
    const int zw = zoomRectSize.width(), zh = zoomRectSize.height();
    const double referenceHeight = kReferenceWidth * h / w;
    int x = 0, y = 0;
    if (focusCheckLocation == QPointF(0, 0)) {
        x = w / 2 - zw / 2;
        y = h / 2 - zh / 2;
    } else {
        x = int(std::trunc(focusCheckLocation.x() / kReferenceWidth * w - zw / 2));
        y = int(std::trunc(focusCheckLocation.y() / referenceHeight * h - zh / 2));
        x = std::min(std::max(x, 0), w - zw);
        y = std::min(std::max(y, 0), h - zh);
    }
    zoomPosition = QPoint(x, y);
    zoomRect = QRect(x, y, zw, zh);
    sendZoomPosition();
    focusCheckLocation =
        QPointF(double(zw / 2 + x) / w * kReferenceWidth, double(zh / 2 + y) / h * referenceHeight);
}

std::uint32_t Canon::sendZoomPosition() {
    zoomPositionIdle = false;
    lastResult = m_sdk->setZoomPosition(zoomPosition);
    zoomPositionIdle = true;
    return lastResult;
}

void Canon::setFocusCheckLocation(QPointF location) {
    focusCheckLocation = location;
    applyFocusCheckLocation();
}

void Canon::moveFocusCheckLocation(int dx, int dy) {
    if (!connectionOpen || StopMotion::instance()->liveViewState <= 0 ||
        !(pickFocusCheck || focusCheckOn) || !zoomPositionIdle)
        return;
    if (focusCheckLocation == QPointF(0, 0))
        applyFocusCheckLocation();
    focusCheckLocation += QPointF(dx, dy);
    applyFocusCheckLocation();
}

void Canon::togglePickFocusCheck() {
    if (connectionOpen && StopMotion::instance()->liveViewState > 0 && !focusCheckOn) {
        pickFocusCheck = !pickFocusCheck;
        if (pickFocusCheck && focusCheckLocation == QPointF(0, 0))
            applyFocusCheckLocation();
    }
    emit pickFocusCheckToggled(pickFocusCheck);
}

std::uint32_t Canon::toggleFocusCheck() {
    if (!connectionOpen || StopMotion::instance()->liveViewState == 0)
        return kNoLiveView;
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
    const std::uint32_t result = m_sdk->setProperty(DslrProperty::Zoom, std::uint32_t(zoom));
    if (zoom == 5)
        sendZoomPosition();
    emit focusCheckToggled(zoom > 1);
    return result;
}

std::uint32_t Canon::takePicture() {
    jpegSaved = rawSaved = false;
    const StopMotion* engine = StopMotion::instance();
    if (!engine->tempJpgPath.isEmpty())
        QFile::remove(engine->tempJpgPath);
    if (!engine->tempRawBase.isEmpty() && !rawSuffix.isEmpty())
        QFile::remove(engine->tempRawBase + rawSuffix);
    if (liveViewOffset != 0) {
        const std::uint32_t restored = setShutterSpeed(realShutterSpeed, false);
        if (restored != 0) {
            QMessageBox::warning(nullptr, tr("Warning"),
                                 tr("An error occurred.  Please try again."), QMessageBox::Ok);
            return restored;
        }
        QThread::msleep(100);
    }
    if (productName.contains("450D") || productName.contains("1000D") ||
        productName.contains("40D"))
        return m_sdk->sendCommand(0, 0);
    m_sdk->sendCommand(4, 0x10003);
    return m_sdk->sendCommand(4, 0);
}

bool Canon::isRawPlusJpegQuality() const {
    const QString quality = imageQualityText.toLower();
    return (quality.contains(QLatin1String("jpeg")) || quality.contains(QLatin1String("jpg"))) &&
           quality.contains(QLatin1String("raw"));
}

bool Canon::downloadImage(const DslrItem& item) {
    const QString suffix = item.name.mid(item.name.lastIndexOf(QLatin1Char('.')) + 1);
    const bool raw = suffix.endsWith(QLatin1Char('2')) || suffix.endsWith(QLatin1Char('3'));
    QByteArray bytes;
    std::uint32_t result = m_sdk->downloadItem(item, bytes);
    QImage shot;
    if (raw) {
        rawSuffix = suffix.toLower();
        QImage rgb;
        if (result == 0 && !bytes.isEmpty())
            result = m_sdk->developRaw(bytes, rgb);
        // LibRaw's rows come top-down: no flip, unlike the vendor's developer.
        shot = rgb.convertToFormat(QImage::Format_ARGB32);
    } else if (!bytes.isEmpty()) {
        shot = decodeJpegTurbo(bytes).convertToFormat(QImage::Format_ARGB32);
    }
    if (shot.isNull() || bytes.isEmpty()) {
        qWarning("Canon::downloadImage: no image data for %s (raw=%d, %llu bytes)",
                 qPrintable(item.name), raw ? 1 : 0, static_cast<unsigned long long>(bytes.size()));
        return true;
    }
    if (scaledImageSize == QSize(0, 0))
        scaledImageSize = QSize(1920, 1080);
    const int targetWidth = scaledImageSize.width();
    const int targetHeight = int(std::trunc(targetWidth / (double(shot.width()) / shot.height())));
    StopMotion* engine = StopMotion::instance();
    engine->capturedImage =
        shot.scaled(targetWidth, targetHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32);
    scaledImageSize = engine->capturedImage.size();

    const bool pair = isRawPlusJpegQuality();
    bool written = false;
    if (!raw) {
        written = jpegSaved = writeFile(engine->tempJpgPath, bytes);
    } else {
        written = writeFile(engine->tempRawBase + rawSuffix, bytes);
        if (written && (!pair || !jpegSaved))
            written = saveJpegTurbo(engine->capturedImage, engine->tempJpgPath);
        rawSaved = written;
    }
    if (!written)
        qWarning("Canon::downloadImage: could not write the files of %s", qPrintable(item.name));
    const bool complete = pair ? jpegSaved && rawSaved : written;
    if (result == 0 && complete) {
        // The next file starts the next shot.
        jpegSaved = rawSaved = false;
        emit newCanonImageReady();
    }
    return result != 0 || !written;
}

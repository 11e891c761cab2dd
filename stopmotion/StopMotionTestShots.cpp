// The engine's test shots and the webcam size.
#include "stopmotion/StopMotion.h"

#include "devices/Canon.h"
#include "devices/JpegTurbo.h"
#include "devices/Webcam.h"
#include "stopmotion/CaptureFiles.h"
#include "stopmotion/StopMotionLight.h"
#include "stopmotion/StopMotionSession.h"
#include "stopmotion/TestShots.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

// Takes text such as "1280 x 720": the first and third words are the numbers, and the word between
// them is not checked. With fewer words `value()` yields an empty string, `toInt` fails and
// nothing changes. Sizes of zero or less are refused the same way.
void StopMotion::setWebcamResolution(const QString& text) {
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool wide = false, high = false;
    const int width = words.value(0).toInt(&wide);
    const int height = words.value(2).toInt(&high);
    if (!wide || !high || width <= 0 || height <= 0)
        return;
    // No tick may fetch a frame while the camera lets go of the old size.
    const int state = liveViewState;
    const bool ticking = liveViewTimer.isActive();
    liveViewState = 0;
    liveViewTimer.stop();
    if (m_webcam->isOpen())
        m_webcam->releaseWebcam();
    // Lets queued events run for up to a second after the release. Slots that run here find
    // `liveViewState` at 0 and the timer stopped, which is why both were changed first and are put
    // back only once the new size is set.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
    // The live view opens the camera again at the new size on its next tick.
    m_webcam->width = width;
    m_webcam->height = height;
    liveViewState = state;
    if (ticking)
        startLiveViewTick();
    emit newWebcamResolutionSelected(m_webcam->indexOfResolution());
}

// Keeps the wish for `openPendingCamera`. An id or a name is enough to make it valid; with both
// empty, any earlier wish is cancelled.
void StopMotion::setPendingCamera(const QString& id, const QString& name, int width, int height) {
    pendingCamera = {!id.isEmpty() || !name.isEmpty(), id, name, width, height};
}

void StopMotion::openPendingCamera() {
    if (!pendingCamera.valid)
        return;
    // Still missing, it waits for the next list: the DSLRs' answer lists the
    // cameras again before anyone plugs anything in.
    const int position = cameraPosition(pendingCamera.id, pendingCamera.name, true);
    if (position == 0)
        return;
    // The wish is copied and cleared before the camera is selected, because `setWebcamResolution`
    // below runs the event loop. A call that comes back in here meanwhile finds nothing pending
    // and does not select the camera a second time.
    const PendingCamera pending = pendingCamera;
    pendingCamera = PendingCamera();
    selectCameraAt(position);
    // A missing size leaves the camera's own. Otherwise the numbers go through the text form that
    // `setWebcamResolution` splits: 640 and 480 become "640 x 480".
    if (pending.width > 0 && pending.height > 0)
        setWebcamResolution(QStringLiteral("%1 x %2").arg(pending.width).arg(pending.height));
}

// Starts a test shot that `saveTestShot` finishes. A webcam with no light on saves at once; with
// lights, the timer first gives them `webcamLightPauseMs` to take effect. A DSLR only gets the
// order to shoot here, so its picture is filed later.
void StopMotion::takeTestShot() {
    Canon& canon = Canon::instance();
    const bool dslr = m_usingDslr && canon.connectionOpen;
    if (!webcamMode && !dslr) {
        warn(tr("Please start live view before capturing an image."));
        return;
    }
    testShotPending = true;
    if (webcamMode) {
        if (!m_light->anyLightOn()) {
            saveTestShot();
            return;
        }
        m_light->showLights(intervalMode);
        webcamCaptureTimer.start(webcamLightPauseMs);
        return;
    }
    StopMotionSession::instance()->ensureCaptureFolder();
    // Built after `ensureCaptureFolder`, which may change `captureRoot`. The names are appended
    // directly, so the root has to end in a separator, and `saveTestShot` looks for the same
    // "temp." names.
    tempJpgPath = captureRoot + QStringLiteral("temp.jpg");
    tempRawBase = captureRoot + QStringLiteral("temp.");
    QDir().mkpath(captureRoot);
    m_light->showLights(intervalMode);
    canon.takePicture();
}

QList<QPair<QString, QString>> StopMotion::testShotSettings() const {
    if (webcamMode) {
        QList<QPair<QString, QString>> settings{{QStringLiteral("Webcam"), QStringLiteral("yes")},
                                                {QStringLiteral("CameraName"), m_webcam->name}};
        if (!m_webcam->id.isEmpty())
            settings.append({QStringLiteral("CameraId"), m_webcam->id});
        // The size is that of the picture taken, not the one asked of the camera, so
        // `capturedImage` must already hold the shot when this runs.
        settings.append(
            {QStringLiteral("CameraResolutionX"), QString::number(capturedImage.width())});
        settings.append(
            {QStringLiteral("CameraResolutionY"), QString::number(capturedImage.height())});
        return settings;
    }
    Canon& canon = Canon::instance();
    return {{QStringLiteral("Webcam"), QStringLiteral("no")},
            {QStringLiteral("CameraName"), QString::fromUtf8(canon.productName)},
            {QStringLiteral("Aperture"), canon.getAperture()},
            {QStringLiteral("ShutterSpeed"), canon.getShutterSpeed()},
            {QStringLiteral("ISO"), canon.getIso()},
            {QStringLiteral("PictureStyle"), canon.getPictureStyle()},
            {QStringLiteral("ImageQuality"), canon.getImageQuality()},
            {QStringLiteral("WhiteBalance"), canon.getWhiteBalance()},
            {QStringLiteral("ColorTemperature"), canon.getColorTemperature()},
            {QStringLiteral("ExposureCompensation"), canon.getExposureCompensation()}};
}

// Files the shot under the next free number. Picture, raw file, thumbnail and index entry share
// one base name, which is what ties them together. The index entry comes last, once the picture is
// known to exist.
void StopMotion::saveTestShot() {
    testShotPending = false;
    // The tests index is rewritten beside the capture folders.
    waitForPendingWrites();
    // The webcam has no file to collect, so its shot is the live image, taken before the lights
    // are hidden.
    if (webcamMode)
        capturedImage = liveImage;
    m_light->hideLights();
    StopMotionSession::instance()->ensureCaptureFolder();
    const QString root = captureRoot;
    const QString tests = root + QStringLiteral("Tests/");
    QDir().mkpath(tests);
    QDir().mkpath(root + QStringLiteral("TestsThumbs/"));
    const int number = nextTestShotNumber(tests, filePrefix);
    const QString base = testShotBaseName(filePrefix, number);
    const QString picture = base + QStringLiteral(".jpg");
    if (webcamMode) {
        if (!capturedImage.isNull())
            writeJpegFile(capturedImage, tests + picture);
    } else {
        moveFileKeepingSource(root + QStringLiteral("temp.jpg"), tests + picture);
        QString raw = Canon::instance().rawSuffix;
        // The suffix may come with or without its dot. ".cr2" becomes "cr2", so that "temp." plus
        // the suffix does not get two dots; an empty suffix means there is no raw file to move.
        if (raw.startsWith(QLatin1Char('.')))
            raw.remove(0, 1);
        if (!raw.isEmpty())
            moveFileKeepingSource(root + QStringLiteral("temp.") + raw,
                                  tests + base + QLatin1Char('.') + raw);
        // With no JPEG in place after the move, as when only a raw file arrived, the picture in
        // memory is written instead.
        if (!QFileInfo::exists(tests + picture) && !capturedImage.isNull())
            writeJpegFile(capturedImage, tests + picture);
    }
    // A test that left no picture is not listed: its settings would point at
    // nothing.
    if (!QFileInfo::exists(tests + picture)) {
        warn(tr("The test shot could not be written to the folder %1.")
                 .arg(QDir::toNativeSeparators(tests)));
    } else {
        QImage source = capturedImage;
        if (source.isNull())
            source.load(tests + picture);
        if (!source.isNull())
            writeJpegFile(source.scaledToHeight(thumbnailHeight, Qt::FastTransformation),
                          root + QStringLiteral("TestsThumbs/") + picture);
        // A failed index entry is only logged: the picture is already on disk, and listeners are
        // still told to refresh.
        if (!appendTestShotEntry(tests + filePrefix + QStringLiteral("_tests.xml"), base,
                                 testShotSettings()))
            qDebug("The test shot index could not be updated");
        emit updateTestShots();
    }
    // Reached after a failed save too, so live view resumes either way. The timer stays stopped
    // unless the camera is connected and `liveViewState` is 2.
    dslrLiveViewTimer.stop();
    if (Canon::instance().connectionOpen && liveViewState == 2)
        dslrLiveViewTimer.start(dslrLiveViewTimeout);
}

// The tracker's camera: stop motion's borrowed while its live view runs, else
// the chosen one opened, and what the motion panel shows of it.
#include "core/Hub.h"

#include "core/StopMotionServices.h"
#include "devices/Webcam.h"
#include "motion/MotionMappingHost.h"
#include "motion/MotionService.h"
#include "motion/MotionTracker.h"

// Leaves the outcome in m_cameraMessage and m_cameraOwned, which releaseMotionCamera reads to
// decide whether it may close the shared webcam. A webcam already open on the chosen id is kept as
// it is, ownership flag included.
bool MotionService::openMotionCamera() {
    Webcam& webcam = stopMotionServices().captureWebcam();
    const QList<WebcamDevice> cameras = webcam.getWebcams();
    if (cameras.isEmpty()) {
        m_cameraMessage = tr("No camera found.");
        return false;
    }
    // The list is read anew on each call, so a remembered index may no longer fit: with two
    // cameras left, index 2 falls back to 0.
    if (m_cameraIndex < 0 || m_cameraIndex >= cameras.size())
        m_cameraIndex = 0;
    // Stop motion's live view keeps its camera; the drive borrows it.
    if (webcam.isOpen() && stopMotionServices().captureLiveViewOn()) {
        m_cameraOwned = false;
        m_cameraMessage = tr("Using the stop-motion camera.");
        return true;
    }
    const WebcamDevice& chosen = cameras[m_cameraIndex];
    if (!webcam.isOpen() || webcam.id != chosen.id) {
        // There is one shared webcam object, so the device it holds is closed before another is
        // opened on it.
        if (webcam.isOpen())
            webcam.releaseWebcam();
        webcam.selectedIndex = chosen.index;
        webcam.id = chosen.id;
        webcam.name = chosen.name;
        if (!webcam.openWebcam(chosen.index)) {
            m_cameraOwned = false;
            m_cameraMessage =
                tr("The camera did not open. Check that no other program is using it.");
            return false;
        }
        m_cameraOwned = true;
    }
    m_cameraMessage.clear();
    return true;
}

void MotionService::releaseMotionCamera() {
    // Live view may have started on this webcam since the drive opened it; closing it then would
    // take the picture from that view.
    if (m_cameraOwned && !stopMotionServices().captureLiveViewOn())
        stopMotionServices().captureWebcam().releaseWebcam();
    m_cameraOwned = false;
    m_lastCameraFrame = QImage();
    m_cameraMessage.clear();
}

QStringList MotionService::motionCameraNames() const {
    QStringList names;
    const QList<WebcamDevice> cameras = stopMotionServices().captureWebcam().getWebcams();
    // An entry's place in the list is the index setMotionCameraIndex takes, so unnamed cameras are
    // kept and numbered from 1: index 0 reads "Camera 1".
    for (int i = 0; i < cameras.size(); ++i)
        names.append(cameras[i].name.isEmpty() ? tr("Camera %1").arg(i + 1) : cameras[i].name);
    return names;
}

void MotionService::setMotionCameraIndex(int index) {
    if (index == m_cameraIndex)
        return;
    // Stored unchecked: openMotionCamera brings it into range at the next open.
    m_cameraIndex = index;
    if (m_cameraOn)
        openMotionCamera();
    emit motionStateChanged();
}

QString MotionService::motionCameraStatusText() const {
    if (!m_cameraOn)
        return tr("Camera is off.");
    const MotionTracker& tracker = MotionTracker::instance();
    // Without a camera no frame ever reaches the tracker: what it lacks is
    // said beside what the camera lacks.
    if (!m_cameraMessage.isEmpty())
        return tracker.runtimeMissing() ? m_cameraMessage + QLatin1Char(' ') + tracker.statusText()
                                        : m_cameraMessage;
    if (!tracker.isReady() || m_livePose.hasPose)
        return tracker.statusText();
    return m_host->gamepad().connected
               ? tr("Step into frame. The controller still drives what you assigned to it.")
               : tr("Step into frame.");
}

QImage MotionService::trackerPreviewImage() const {
    return MotionTracker::instance().previewImage();
}

QImage MotionService::shownCameraImage() const {
    if (m_lastCameraFrame.isNull())
        return trackerPreviewImage();
    // The kept frame is as the camera gave it, so mirroring happens here; the tracker's preview
    // has had its mirroring done by the worker.
    return motionOptions.mirror ? m_lastCameraFrame.mirrored(true, false) : m_lastCameraFrame;
}

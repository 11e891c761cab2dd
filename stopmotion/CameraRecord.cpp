// The session's camera record and capture options: what a project keeps of
// the camera that shot it, and how the camera is found again.
#include "stopmotion/StopMotionSession.h"

#include "devices/Canon.h"
#include "devices/Webcam.h"
#include "stopmotion/StopMotion.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionLight.h"

#include <algorithm>

// Records the camera in use, with the webcam taking precedence over a DSLR. When neither is open
// the earlier record stays, so a project opened without its camera still remembers it.
void StopMotionSession::captureCameraInfo() {
    StopMotion* engine = stopMotion();
    Webcam& webcam = engine->webcam();
    Canon& canon = Canon::instance();
    if (engine->webcamMode && !webcam.name.isEmpty()) {
        // A fresh record is filled and assigned whole, so no DSLR settings linger in the record of
        // a webcam, or the other way round.
        StopMotionCameraInfo info;
        info.valid = true;
        info.webcam = true;
        info.cameraName = webcam.name;
        info.cameraId = webcam.id;
        info.resolutionX = webcam.width;
        info.resolutionY = webcam.height;
        m_cameraInfo = info;
    } else if (engine->usingDslr() && canon.connectionOpen) {
        StopMotionCameraInfo info;
        info.valid = true;
        info.cameraName = QString::fromUtf8(canon.productName);
        info.aperture = canon.getAperture();
        // The speed the shots are taken at, not the live view's offset one.
        info.shutterSpeed = canon.getShutterSpeed();
        info.iso = canon.getIso();
        info.pictureStyle = canon.getPictureStyle();
        info.imageQuality = canon.getImageQuality();
        info.whiteBalance = canon.getWhiteBalance();
        info.colorTemperature = canon.getColorTemperature();
        info.exposureCompensation = canon.getExposureCompensation();
        info.liveViewOffset = canon.liveViewOffset;
        info.focusCheckLocationX = int(canon.focusCheckLocation.x());
        info.focusCheckLocationY = int(canon.focusCheckLocation.y());
        m_cameraInfo = info;
    }
}

// Puts the recorded settings back on the camera that is open now; it opens none itself. For a
// webcam that is only the resolution, and only if both sides are known.
void StopMotionSession::applyCameraSettings(StopMotion* engine) {
    if (!engine || !m_cameraInfo.valid)
        return;
    const StopMotionCameraInfo& info = m_cameraInfo;
    if (info.webcam) {
        if (info.resolutionX > 0 && info.resolutionY > 0)
            engine->setWebcamResolution(
                QStringLiteral("%1 x %2").arg(info.resolutionX).arg(info.resolutionY));
        return;
    }
    Canon& canon = Canon::instance();
    // A DSLR record is not applied while a webcam is in use or before the camera's session is
    // open. restoreCamera therefore calls this again once the connection is made.
    if (engine->webcamMode || !canon.connectionOpen)
        return;
    canon.setLiveViewOffset(info.liveViewOffset);
    // An empty value means that nothing was recorded for the setting, so the camera keeps its own.
    // The same holds for the settings below.
    if (!info.aperture.isEmpty())
        canon.setAperture(info.aperture);
    if (!info.shutterSpeed.isEmpty())
        canon.setShutterSpeed(info.shutterSpeed, true);
    if (!info.iso.isEmpty())
        canon.setIso(info.iso);
    if (!info.pictureStyle.isEmpty())
        canon.setPictureStyle(info.pictureStyle);
    if (!info.imageQuality.isEmpty())
        canon.setImageQuality(info.imageQuality);
    if (!info.whiteBalance.isEmpty())
        canon.setWhiteBalance(info.whiteBalance);
    if (!info.colorTemperature.isEmpty())
        canon.setColorTemperature(info.colorTemperature);
    if (!info.exposureCompensation.isEmpty())
        canon.setExposureCompensation(info.exposureCompensation);
    canon.focusCheckLocation = QPointF(info.focusCheckLocationX, info.focusCheckLocationY);
}

// Finds the recorded camera, selects it unless it is already in use, and applies its settings. It
// acts only while the workspace is active and the layer has captures, so a project without shots
// does not open a camera.
void StopMotionSession::restoreCamera() {
    // A copy, so the search keeps its target even if the record changes while a camera is being
    // opened.
    const StopMotionCameraInfo info = m_cameraInfo;
    if (m_restoringCamera || !info.valid || info.cameraName.isEmpty() || !m_workspaceActive ||
        !stopMotionLayerHasCaptures())
        return;
    // Selecting a camera or refreshing the list may lead back here; such a nested call returns at
    // once.
    m_restoringCamera = true;
    StopMotion* engine = stopMotion();
    engine->refreshCameraList();
    if (info.webcam) {
        Webcam& webcam = engine->webcam();
        const QList<WebcamDevice>& cameras = webcam.cameras;
        // The id is tried first because two webcams can share a name. The name is the fallback for
        // a record without an id or an id that is no longer listed.
        auto found = cameras.end();
        if (!info.cameraId.isEmpty())
            found = std::find_if(cameras.begin(), cameras.end(),
                                 [&](const WebcamDevice& d) { return d.id == info.cameraId; });
        if (found == cameras.end())
            found = std::find_if(cameras.begin(), cameras.end(),
                                 [&](const WebcamDevice& d) { return d.name == info.cameraName; });
        // Attached later, the camera opens when a refresh lists it.
        if (cameras.isEmpty())
            engine->setPendingCamera(info.cameraId, info.cameraName, info.resolutionX,
                                     info.resolutionY);
        if (found != cameras.end()) {
            // A webcam already in use is not selected again, only given its settings. An id match
            // is enough, and so is a name match.
            const bool open = engine->webcamMode && !webcam.name.isEmpty() &&
                              ((!info.cameraId.isEmpty() && webcam.id == info.cameraId) ||
                               webcam.name == info.cameraName);
            if (!open)
                engine->selectCameraAt(engine->cameraPosition(found->id, found->name, true));
            applyCameraSettings(engine);
        }
    } else if (const int position = engine->cameraPosition({}, info.cameraName, false)) {
        // A DSLR of the recorded model already in use stays: of two alike,
        // the one the user chose.
        const bool open = engine->usingDslr() && Canon::instance().connectionOpen &&
                          engine->selectedCamera() == info.cameraName;
        if (open) {
            applyCameraSettings(engine);
        } else {
            // Position 0 counts as not found in the condition above, so a real entry is selected
            // here.
            engine->selectCameraAt(position);
            // The session opens on the camera's thread; the settings follow.
            connect(
                &Canon::instance(), &Canon::cameraConnected, this,
                [this](bool opened) {
                    // The connection serves one answer, whether the camera opened or not; after a
                    // failure the settings are not applied.
                    if (opened)
                        applyCameraSettings(stopMotion());
                },
                Qt::SingleShotConnection);
        }
    } else if (!m_awaitingDslrs) {
        // The DSLRs answer the search later: one more look once they have.
        m_awaitingDslrs = true;
        connect(
            &Canon::instance(), &Canon::camerasListed, this,
            [this] {
                // The flag is cleared only after the retry. Cleared earlier, a retry that again
                // finds no camera would connect once more and repeat the search with every new
                // list.
                restoreCamera();
                m_awaitingDslrs = false;
            },
            Qt::SingleShotConnection);
    }
    m_restoringCamera = false;
}

// Collects the options from where they live: the engine, its light, the host and the session's own
// chroma key members. applyOptions is the counterpart, so an option added to one belongs in the
// other too.
StopMotionOptions StopMotionSession::currentOptions() const {
    StopMotion* engine = stopMotion();
    const StopMotionLight& light = engine->light();
    StopMotionOptions options;
    options.reviewTime = engine->reviewTime;
    options.exposeAs = StopMotionHost::instance()->captureNumberOfFrames;
    options.blackScreen = light.blackCapture();
    // The light keeps an overlay switch and a colour for each of three screens.
    for (int screen = 0; screen < 3; ++screen) {
        options.useScreen[screen] = light.screenOverlay(screen);
        options.screenColor[screen] = light.screenColor(screen);
    }
    options.chromaKeyEnabled = m_chromaKeyEnabled;
    options.chromaKeyColor = m_chromaKeyColor;
    options.chromaKeyTolerance = m_chromaKeyTolerance;
    options.chromaKeySoftness = m_chromaKeySoftness;
    return options;
}

// Hands each option to its owner through a setter, not by writing members directly.
void StopMotionSession::applyOptions(const StopMotionOptions& options) {
    StopMotion* engine = stopMotion();
    engine->setReviewTime(options.reviewTime);
    StopMotionHost::instance()->setCaptureNumberOfFrames(options.exposeAs);
    StopMotionLight& light = engine->light();
    light.setBlackCapture(options.blackScreen);
    for (int screen = 0; screen < 3; ++screen) {
        light.setScreenOverlay(screen, options.useScreen[screen]);
        // An invalid colour means that none was stored, so the screen keeps its present one. The
        // chroma key colour is treated alike.
        if (options.screenColor[screen].isValid())
            light.setScreenColor(screen, options.screenColor[screen]);
    }
    setChromaKeyEnabled(options.chromaKeyEnabled);
    if (options.chromaKeyColor.isValid())
        setChromaKeyColor(options.chromaKeyColor);
    setChromaKeyTolerance(options.chromaKeyTolerance);
    setChromaKeySoftness(options.chromaKeySoftness);
}

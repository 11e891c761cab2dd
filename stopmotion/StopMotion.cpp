#include "stopmotion/StopMotion.h"

#include "devices/Canon.h"
#include "devices/Webcam.h"
#include "stopmotion/StopMotionSession.h"

#include <QCoreApplication>

namespace {

constexpr int kDslrTickMs = 80;
constexpr int kWebcamTickMs = 40;
// A DSLR's live view heats its sensor: it stops by itself after four minutes.
constexpr int kDslrAutoStopMs = 240000;

} // namespace

StopMotion* StopMotion::instance() {
    static StopMotion* engine = [] {
        auto* made = new StopMotion;
        // The cameras let go before the application's objects go away.
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, made,
                             &StopMotion::releaseCameras);
        return made;
    }();
    return engine;
}

StopMotion::StopMotion()
    : m_webcam(std::make_unique<Webcam>()) {
    Canon& canon = Canon::instance();
    connect(&canon, &Canon::newCanonImageReady, this, &StopMotion::onNewCanonImage);
    connect(&canon, &Canon::canonCameraChanged, this, [this] {
        if (m_usingDslr && m_liveViewOn)
            toggleLiveView();
        refreshCameraList();
    });
    m_liveViewTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_liveViewTimer, &QTimer::timeout, this, &StopMotion::liveViewTick);
    m_autoStopTimer.setSingleShot(true);
    connect(&m_autoStopTimer, &QTimer::timeout, this, [this] {
        if (m_liveViewOn)
            toggleLiveView();
    });
    StopMotionSession* session = StopMotionSession::instance();
    connect(this, &StopMotion::liveViewChanged, session, &StopMotionSession::setLiveViewOn);
}

StopMotion::~StopMotion() {
    releaseCameras();
}

void StopMotion::releaseCameras() {
    if (m_liveViewOn)
        toggleLiveView();
    m_webcam->releaseWebcam();
    Canon::instance().shutdownSdk();
}

void StopMotion::refreshCameraList() {
    m_cameraNames.clear();
    for (const WebcamDevice& device : m_webcam->getWebcams())
        m_cameraNames.append(device.name);
    Canon& canon = Canon::instance();
    m_dslrName.clear();
    if (canon.getCameraCount() > 0 && canon.selectCamera(0) == 0) {
        const bool wasOpen = canon.connectionOpen;
        if (!wasOpen)
            canon.openSession();
        m_dslrName = QString::fromUtf8(canon.getProductName());
        if (m_dslrName.isEmpty())
            m_dslrName = tr("DSLR camera");
        if (!wasOpen)
            canon.closeSession();
        m_cameraNames.append(m_dslrName);
    }
    if (!m_cameraName.isEmpty() && !m_cameraNames.contains(m_cameraName))
        selectCamera(QString());
    emit updateCameraList(m_cameraNames, m_cameraName);
}

void StopMotion::selectCamera(const QString& name) {
    if (m_liveViewOn)
        toggleLiveView();
    Canon& canon = Canon::instance();
    if (m_usingDslr)
        canon.closeCamera(false);
    m_webcam->clearWebcam();
    m_usingDslr = false;
    m_cameraName.clear();
    if (name.isEmpty() || !m_cameraNames.contains(name))
        return;
    m_cameraName = name;
    if (!m_dslrName.isEmpty() && name == m_dslrName) {
        m_usingDslr = true;
        if (canon.selectCamera(0) == 0)
            canon.openSession();
        return;
    }
    for (int i = 0; i < m_webcam->cameras.size(); ++i) {
        if (m_webcam->cameras[i].name == name) {
            m_webcam->selectedIndex = i;
            m_webcam->name = name;
            m_webcam->id = m_webcam->cameras[i].id;
            m_webcam->refreshResolutions();
            break;
        }
    }
}

void StopMotion::toggleLiveView() {
    Canon& canon = Canon::instance();
    const bool dslr = m_usingDslr && canon.connectionOpen;
    const bool webcam = !m_usingDslr && m_webcam->selectedIndex >= 0;
    if (!m_liveViewOn && !dslr && !webcam)
        return;
    if (!m_liveViewOn) {
        if (dslr) {
            canon.startLiveView();
            m_autoStopTimer.start(kDslrAutoStopMs);
            m_liveViewTimer.start(kDslrTickMs);
        } else {
            m_liveViewTimer.start(kWebcamTickMs);
        }
        m_liveViewOn = true;
        emit liveViewChanged(true);
        return;
    }
    if (m_usingDslr && canon.connectionOpen)
        canon.endLiveView();
    m_liveViewTimer.stop();
    m_autoStopTimer.stop();
    m_webcam->releaseWebcam();
    m_liveViewOn = false;
    emit liveViewStopped();
    emit liveViewChanged(false);
    liveViewStatus = 0;
}

void StopMotion::liveViewTick() {
    if (StopMotionSession::instance()->liveViewPauseDepth() > 0)
        return;
    if (m_usingDslr) {
        if (Canon::instance().grabLiveViewImage())
            emit liveViewImageChanged();
        else
            newLiveViewImage = false;
        return;
    }
    const QImage picture = m_webcam->getWebcamImage();
    if (picture.isNull())
        return;
    liveViewImage = picture;
    newLiveViewImage = true;
    emit liveViewImageChanged();
}

void StopMotion::onNewCanonImage() {
    Canon& canon = Canon::instance();
    // The live view runs at its own shutter speed again.
    if (canon.liveViewOffset != 0)
        canon.setShutterSpeed(canon.realShutterSpeed, true);
    emit dslrShotReady();
}

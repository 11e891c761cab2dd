/*
 * Drives a webcam or a Canon camera through one live view and one capture path. A timer asks for
 * live frames; a webcam answers at once, a DSLR later by signal, and both end in liveFrameArrived.
 * capture checks the state and branches by camera, and the picture then reaches importImage, which
 * queues the files, announces the new frame and sets up review and time lapse. liveViewState ties
 * this together: 0 is off, 1 started without a picture yet, 2 showing frames, and 3 held, for a
 * review or while the live view is hidden. Camera positions count from 1, with 0 for none.
 */
#include "stopmotion/StopMotion.h"

#include "devices/Canon.h"
#include "devices/Webcam.h"
#include "stopmotion/CaptureFileWriter.h"
#include "stopmotion/CaptureFiles.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionLight.h"
#include "stopmotion/StopMotionSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace {

constexpr int kWebcamTickMs = 40;
constexpr int kLiveViewCopyWidth = 1280;

} // namespace

StopMotion* StopMotion::instance() {
    // The static is a plain pointer, so the engine isn't destroyed during static teardown; the
    // cameras are let go through aboutToQuit instead. That link is made only if the application
    // object exists at the first call.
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
    : warningRunner([](const QString& text, const QString& title) {
        QMessageBox::warning(nullptr, title, text, QMessageBox::Ok);
    })
    , m_webcam(std::make_unique<Webcam>())
    , m_light(std::make_unique<StopMotionLight>())
    , m_writer(std::make_unique<CaptureFileWriter>()) {
    // Failed stills and failed copies are treated differently. A still in "Images" is reported to
    // the host; for a copy, such as "Thumbs/A_0003.jpg", the user is warned only if
    // "Images/A_0003.jpg" exists, so one failed capture doesn't bring several messages.
    connect(m_writer.get(), &CaptureFileWriter::writeFailed, this, [this](const QString& path) {
        const QFileInfo file(path);
        const QDir folder = file.dir();
        if (folder.dirName() == QLatin1String("Images")) {
            emit StopMotionHost::instance()->captureWriteFailed(file.fileName(),
                                                                folder.absolutePath());
            return;
        }
        // The still was queued first: when it is missing, its failure was said.
        const QString root = QFileInfo(folder.absolutePath()).absolutePath();
        if (!QFileInfo::exists(root + QStringLiteral("/Images/") + file.fileName()))
            return;
        warn(tr("The capture could not be written to the folder %1.")
                 .arg(QDir::toNativeSeparators(file.absolutePath())));
    });
    setCaptureRoot(tempCaptureFolder());
    liveViewTimer.setTimerType(Qt::PreciseTimer);
    dslrLiveViewTimer.setSingleShot(true);
    reviewTimer.setSingleShot(true);
    // Single shot, so the next wait begins only when importImage starts it again. A slow capture
    // thus delays the following one instead of overlapping with it.
    intervalCaptureTimer.setSingleShot(true);
    webcamCaptureTimer.setSingleShot(true);
    connect(&reviewTimer, &QTimer::timeout, this, &StopMotion::onReviewTimeout);
    connect(&liveViewTimer, &QTimer::timeout, this, &StopMotion::onTimeout);
    connect(&intervalCaptureTimer, &QTimer::timeout, this,
            &StopMotion::onIntervalCaptureTimerTimeout);
    connect(&webcamCaptureTimer, &QTimer::timeout, this, &StopMotion::captureWebcamOnTimeout);
    connect(&dslrLiveViewTimer, &QTimer::timeout, this, &StopMotion::onLiveViewTimerTimeout);
    Canon& canon = Canon::instance();
    canon.setSession(this);
    connect(&canon, &Canon::newCanonImageReady, this, &StopMotion::directDslrImage);
    connect(&canon, &Canon::canonCameraChanged, this, &StopMotion::onCanonCameraChanged);
    // Lists again with the webcams already held, not through refreshCameraList, which would start
    // another DSLR search and so another answer.
    connect(&canon, &Canon::camerasListed, this, [this] { listCameras(m_webcam->cameras); });
    connect(&canon, &Canon::liveViewGrabbed, this, &StopMotion::liveFrameArrived);
    connect(&canon, &Canon::cameraConnected, this, [this] {
        if (m_usingDslr)
            emit newCameraSelected(m_selectedPosition, false);
    });
}

StopMotion::~StopMotion() {
    // Canon is a shared instance that was given this object in the constructor, so it must not
    // keep the pointer.
    Canon::instance().setSession(nullptr);
    releaseCameras();
}

// Only stores the picture; liveFrameArrived is what moves the state on and tells the views.
void StopMotion::takeDslrLiveImage(const QImage& image) {
    liveImage = image;
    hasLiveImage = true;
}

void StopMotion::waitForPendingWrites() {
    m_writer->waitForPendingWrites();
}

// Pending captures are waited for before the cameras go. It may run twice, on quitting and from
// the destructor; the state test keeps the second run from starting the live view again.
void StopMotion::releaseCameras() {
    waitForPendingWrites();
    if (liveViewState > 0)
        toggleLiveView();
    m_webcam->releaseWebcam();
    Canon::instance().shutdownSdk();
}

void StopMotion::warn(const QString& text) {
    if (warningRunner)
        warningRunner(text, tr("Warning"));
}

void StopMotion::refreshCameraList() {
    // The DSLR search answers later; its answer lists the cameras again.
    Canon::instance().searchCameras();
    listCameras(m_webcam->getWebcams());
}

// Rebuilds the two parallel lists, where the same index means the same camera, webcams first and
// DSLRs after them. The selection is then looked up anew, because positions shift: with one webcam
// more, a DSLR at position 2 moves to 3.
void StopMotion::listCameras(const QList<WebcamDevice>& webcams) {
    QList<CameraEntry> cameras;
    QStringList names;
    for (int i = 0; i < webcams.size(); ++i) {
        cameras.append({true, i, webcams[i].id});
        names.append(webcams[i].name);
    }
    const QList<Canon::ListedCamera> dslrs = Canon::instance().listCameras();
    for (int i = 0; i < dslrs.size(); ++i) {
        cameras.append({false, i, QString::fromUtf8(dslrs[i].port)});
        const QString model = QString::fromUtf8(dslrs[i].model);
        names.append(model.isEmpty() ? tr("DSLR camera") : model);
    }
    // The camera in use keeps its place by its id or port, wherever the list
    // now has it; another of its model is not it.
    const bool wasChosen = m_selectedPosition > 0;
    const CameraEntry used = wasChosen ? m_cameras[m_selectedPosition - 1] : CameraEntry();
    m_cameras = cameras;
    m_cameraNames = names;
    m_selectedPosition =
        wasChosen
            ? cameraPosition(used.key, used.key.isEmpty() ? m_cameraName : QString(), used.webcam)
            : 0;
    if (m_selectedPosition > 0)
        m_cameraName = m_cameraNames[m_selectedPosition - 1];
    else if (wasChosen)
        selectCameraAt(0);
    // A project's webcam that was missing when it opened, now plugged in.
    if (pendingCamera.valid && m_cameraName.isEmpty())
        openPendingCamera();
    emit updateCameraList(m_cameraNames, m_cameraName);
}

// Searches the whole list by key before it tries names, so a match by key wins even behind an
// equal name. Empty search terms are skipped, or they would match cameras whose own key is empty.
// The result counts from 1; 0 means not found.
int StopMotion::cameraPosition(const QString& key, const QString& name, bool webcam) const {
    for (const bool byKey : {true, false}) {
        if ((byKey ? key : name).isEmpty())
            continue;
        for (int i = 0; i < m_cameras.size(); ++i) {
            if (m_cameras[i].webcam == webcam &&
                (byKey ? m_cameras[i].key == key : m_cameraNames[i] == name))
                return i + 1;
        }
    }
    return 0;
}

// The name of the DSLR in use, else of the first one listed, else empty.
QString StopMotion::dslrName() const {
    if (m_usingDslr)
        return m_cameraName;
    for (int i = 0; i < m_cameras.size(); ++i)
        if (!m_cameras[i].webcam)
            return m_cameraNames[i];
    return {};
}

void StopMotion::selectCamera(const QString& name) {
    // An unknown name gives index -1 and so position 0, which deselects like an empty name. Of
    // equal names the first is taken.
    selectCameraAt(name.isEmpty() ? 0 : int(m_cameraNames.indexOf(name)) + 1);
}

// Lets go of the current camera, then takes the one at the position; a position out of range just
// deselects. The live view must end first, since toggleLiveView reads webcamMode and m_usingDslr,
// both reset below, to know which camera to stop.
void StopMotion::selectCameraAt(int position) {
    if (liveViewState > 0)
        toggleLiveView();
    Canon& canon = Canon::instance();
    if (m_usingDslr)
        canon.closeCamera(false);
    m_webcam->clearWebcam();
    m_usingDslr = false;
    webcamMode = false;
    hasLiveImage = false;
    lastCaptureValid = false;
    if (intervalMode && intervalRunning)
        stopInterval();
    m_cameraName.clear();
    m_selectedPosition = 0;
    if (position < 1 || position > m_cameras.size()) {
        emit newCameraSelected(0, false);
        return;
    }
    const CameraEntry entry = m_cameras[position - 1];
    m_cameraName = m_cameraNames[position - 1];
    m_selectedPosition = position;
    if (!entry.webcam) {
        m_usingDslr = true;
        // Said again once the session is open and its settings read.
        canon.connectCamera(entry.index);
        emit newCameraSelected(position, false);
        return;
    }
    webcamMode = true;
    m_webcam->selectedIndex = entry.index;
    m_webcam->name = m_cameraName;
    m_webcam->id = entry.key;
    m_webcam->refreshResolutions();
    // Full HD when the camera offers it, else its largest listed size.
    const QList<QSize>& sizes = m_webcam->resolutions;
    if (!sizes.isEmpty()) {
        const QSize size = sizes.contains(QSize(1920, 1080)) ? QSize(1920, 1080) : sizes.last();
        m_webcam->width = size.width();
        m_webcam->height = size.height();
    }
    emit newCameraSelected(position, true);
    emit webcamResolutionsChanged();
    emit newWebcamResolutionSelected(m_webcam->indexOfResolution());
}

void StopMotion::closeCamera() {
    Canon& canon = Canon::instance();
    // Has to come before liveViewState is reset, as Canon is told whether a live view was running.
    canon.closeCamera(liveViewState > 0);
    if (webcamMode)
        m_webcam->releaseWebcam();
    webcamMode = false;
    m_usingDslr = false;
    m_cameraName.clear();
    m_selectedPosition = 0;
    m_webcam->clearWebcam();
    // Without this, the next camera listing could open the project's awaited webcam although the
    // user has closed the camera.
    pendingCamera = PendingCamera();
    liveViewState = 0;
    intervalMode = false;
    intervalRunning = false;
    intervalCaptureTimer.stop();
    intervalCountdownTimer.stop();
    emit intervalToggled(false);
    emit liveViewChanged(false);
    emit liveViewStopped();
    emit newCameraSelected(0, false);
}

void StopMotion::startLiveViewTick() {
    liveViewTimer.start(m_usingDslr ? dslrTickInterval : kWebcamTickMs);
}

// Starts or stops, and returns whether the live view was started; with no usable camera it changes
// nothing and returns false. For a DSLR the state isn't raised to 1 here, only for a webcam.
bool StopMotion::toggleLiveView() {
    Canon& canon = Canon::instance();
    const bool dslr = m_usingDslr && canon.connectionOpen;
    if (!webcamMode && !dslr)
        return false;
    if (liveViewState == 0) {
        if (dslr) {
            canon.startLiveView();
            dslrLiveViewTimer.start(dslrLiveViewTimeout);
        } else {
            liveViewState = 1;
        }
        // While a pause is held, the start is noted but the timer waits; pauseLiveView starts it
        // when the last pause ends.
        if (liveViewPauseCount == 0)
            startLiveViewTick();
        emit liveViewChanged(true);
        return true;
    }
    if (dslr)
        canon.endLiveView();
    else
        m_webcam->releaseWebcam();
    dslrLiveViewTimer.stop();
    liveViewTimer.stop();
    reviewTimer.stop();
    emit liveViewStopped();
    emit liveViewChanged(false);
    // Set after the signals, so slots connected directly still see the state of the running live
    // view.
    liveViewState = 0;
    hasLiveImage = false;
    return false;
}

// Pauses are counted, so callers can nest them: after two pauses, one resume leaves the count at 1
// and the timer stopped. A resume without a pause is ignored, which keeps the count from going
// below zero.
void StopMotion::pauseLiveView(bool pause) {
    if (pause) {
        if (liveViewPauseCount++ == 0)
            liveViewTimer.stop();
        return;
    }
    if (liveViewPauseCount <= 0)
        return;
    if (--liveViewPauseCount == 0 && liveViewState >= 1 && liveViewState <= 3)
        startLiveViewTick();
}

void StopMotion::onTimeout() {
    if (liveViewPauseCount > 0 || liveViewState < 1 || liveViewState > 3)
        return;
    if (!StopMotionHost::instance()->showLiveView) {
        // With the live view hidden no frames are fetched, and state 3 makes capture refuse. The
        // first frame after it is shown again sets the state back to 2.
        if (liveViewState == 2)
            liveViewState = 3;
        return;
    }
    if (!webcamMode) {
        // The frame comes back from the camera's thread.
        Canon::instance().grabLiveViewImage();
        return;
    }
    liveImage = m_webcam->getWebcamImage();
    // An image without height means that the webcam delivered nothing.
    liveFrameArrived(liveImage.height() > 0);
}

void StopMotion::liveFrameArrived(bool counted) {
    // A frame that comes after the live view stopped is not shown.
    if (liveViewState < 1)
        return;
    if (counted) {
        hasLiveImage = true;
        if (liveViewState > 0)
            liveViewState = 2;
        emit newLiveViewImageReady();
    } else {
        hasLiveImage = false;
    }
    liveOverlayReady = !Canon::instance().pickFocusCheck;
}

void StopMotion::onReviewTimeout() {
    if (liveViewState <= 0)
        return;
    liveViewState = 2;
    startLiveViewTick();
}

// In interval mode the same call serves the user and the timer. The first press starts the run,
// and a press during the wait stops it. When the timer itself calls, it has just expired and is no
// longer active, so both tests fall through and the picture is taken.
void StopMotion::capture() {
    if (intervalMode) {
        if (!intervalRunning) {
            startInterval();
            return;
        }
        if (intervalCaptureTimer.isActive()) {
            stopInterval();
            return;
        }
    }
    if (!hasLiveImage || liveViewState != 2) {
        warn(tr("Cannot capture image unless live view is active.") + QStringLiteral("\n\n") +
             tr("Pick a camera in the capture panel and start its live view (the 3 key); once "
                "its picture shows, capture again."));
        return;
    }
    const bool dslr = m_usingDslr && Canon::instance().connectionOpen;
    if (!webcamMode && !dslr) {
        warn(tr("Please start live view before capturing an image."));
        return;
    }
    if (dslr) {
        captureDslr();
        return;
    }
    // The lights go on first and the webcam picture follows after webcamLightPauseMs, so the light
    // can show in it. importImage turns them off.
    if (m_light->anyLightOn()) {
        m_light->showLights(intervalMode);
        webcamCaptureTimer.start(webcamLightPauseMs);
        return;
    }
    captureWebcamOnTimeout();
}

void StopMotion::captureDslr() {
    Canon& canon = Canon::instance();
    m_light->showLights(intervalMode);
    if (canon.focusCheckOn) {
        warn(tr("Can't capture an image with focus check on.\nPlease click the Check button in "
                "the Settings tab."));
        return;
    }
    // Holds the picture on screen until the review ends; importImage starts the review timer once
    // the capture is in.
    if (reviewTime > 0 && !intervalMode)
        liveViewTimer.stop();
    // The DSLR's still arrives later, so the live picture of this moment is kept now; importImage
    // stores it as the "LiveView" copy.
    if (hasLiveImage) {
        lastCaptureImage = liveImage;
        lastCaptureValid = true;
        emit newLiveViewImageReady();
    }
    StopMotionSession::instance()->ensureCaptureFolder();
    // importImage looks for these same names under captureRoot, so both places must change
    // together. The raw base ends in a dot and takes the camera's suffix.
    tempJpgPath = captureRoot + QStringLiteral("temp.jpg");
    tempRawBase = captureRoot + QStringLiteral("temp.");
    QDir().mkpath(captureRoot);
    canon.takePicture();
}

void StopMotion::directDslrImage() {
    Canon& canon = Canon::instance();
    // The live view runs at its own shutter speed again.
    if (canon.liveViewOffset != 0)
        canon.setShutterSpeed(canon.realShutterSpeed, true);
    if (testShotPending)
        saveTestShot();
    else
        importImage();
}

void StopMotion::onLiveViewTimerTimeout() {
    if (Canon::instance().connectionOpen && liveViewState > 0)
        toggleLiveView();
}

// The live view is ended before the list is renewed, while the selection still says which camera
// it belongs to.
void StopMotion::onCanonCameraChanged() {
    if (m_usingDslr && liveViewState > 0)
        toggleLiveView();
    refreshCameraList();
}

void StopMotion::captureWebcamOnTimeout() {
    // A test shot leaves here, before the last capture is replaced or a capture number used.
    if (testShotPending) {
        saveTestShot();
        return;
    }
    if (reviewTime > 0 && !intervalMode)
        liveViewTimer.stop();
    lastCaptureImage = liveImage;
    lastCaptureValid = true;
    emit newLiveViewImageReady();
    importImage();
}

QString StopMotion::captureFileName(int number) const {
    // Numbers are padded to four digits: prefix "A" and 7 give "A_0007.jpg", while 12345 stays
    // whole as "A_12345.jpg".
    return QStringLiteral("%1_%2.jpg").arg(filePrefix).arg(number, 4, 10, QLatin1Char('0'));
}

// Common end of webcam and DSLR captures. A webcam's picture is the current live image; a DSLR's
// must already be in capturedImage.
void StopMotion::importImage() {
    if (webcamMode)
        capturedImage = liveImage;
    m_light->hideLights();
    StopMotionSession::instance()->ensureCaptureFolder();
    const QString root = captureRoot;
    for (const char* sub : {"Images", "FullRes", "LiveView", "Thumbs"})
        QDir().mkpath(root + QLatin1String(sub));
    const QString name = captureFileName(nextCaptureNumber);

    if (capturedImage.isNull()) {
        // The capture may have stopped the timer for a review that now won't happen, so the live
        // view is started again unless it is paused. The capture number stays unused.
        if (liveViewState > 0 && !liveViewTimer.isActive() && liveViewPauseCount == 0)
            startLiveViewTick();
        warn(tr("The capture could not be written to the folder %1.")
                 .arg(QDir::toNativeSeparators(root + "Images")));
        return;
    }
    // The still and its copies are encoded on the writer's thread; the frame
    // shows them from memory meanwhile, and a still that cannot be written
    // takes its frame back.
    m_writer->write(capturedImage, root + "Images/" + name, CaptureFileWriter::Turbo);
    const QImage thumbnail = capturedImage.scaledToHeight(thumbnailHeight, Qt::FastTransformation);
    m_writer->write(thumbnail, root + "Thumbs/" + name, CaptureFileWriter::Turbo);
    if (lastCaptureValid)
        m_writer->write(webcamMode ? capturedImage : lastCaptureImage, root + "LiveView/" + name,
                        CaptureFileWriter::Best, kLiveViewCopyWidth);
    emit StopMotionHost::instance()->captureAdded(CaptureFrame{thumbnail, name, false});
    if (!webcamMode) {
        QString raw = Canon::instance().rawSuffix;
        // Suffixes with and without a leading dot are accepted: ".cr2" and "cr2" both lead to
        // "temp.cr2", which becomes "FullRes/A_0007.cr2" beside the JPEG of the same number.
        if (raw.startsWith(QLatin1Char('.')))
            raw.remove(0, 1);
        moveFileKeepingSource(root + "temp.jpg", root + "FullRes/" + name);
        if (!raw.isEmpty())
            moveFileKeepingSource(root + "temp." + raw, root + "FullRes/" +
                                                            QFileInfo(name).completeBaseName() +
                                                            "." + raw);
    }
    if (reviewTime > 0 && !intervalMode) {
        liveViewState = 3;
        reviewTimer.start(reviewTime * 1000);
    }
    ++nextCaptureNumber;
    dslrLiveViewTimer.stop();
    // A capture counts as use, so the DSLR's live view gets its full time again before
    // onLiveViewTimerTimeout ends it.
    if (Canon::instance().connectionOpen && liveViewState == 2)
        dslrLiveViewTimer.start(dslrLiveViewTimeout);
    if (intervalMode && intervalRunning) {
        // The next wait is measured from here, not from the previous shot. An amount of 0 fires as
        // soon as the event loop runs again, and then there is no countdown to show.
        intervalCaptureTimer.start(intervalAmount * 1000);
        if (intervalAmount != 0)
            intervalCountdownTimer.start(100);
    }
}

// Needs a live view that has already delivered a picture, so state 1 is refused too. The first
// shot comes after a full interval: an amount of 5 waits 5000 ms.
void StopMotion::startInterval() {
    if (liveViewState <= 1) {
        warn(tr("Please start live view before using time lapse."));
        intervalRunning = false;
        emit intervalStopped();
        return;
    }
    intervalCaptureTimer.start(intervalAmount * 1000);
    if (intervalAmount != 0)
        intervalCountdownTimer.start(100);
    intervalRunning = true;
    emit intervalStarted();
}

void StopMotion::stopInterval() {
    const bool wasActive = intervalCaptureTimer.isActive();
    intervalCaptureTimer.stop();
    intervalCountdownTimer.stop();
    intervalRunning = false;
    // Signalled only when a wait was cut short.
    if (wasActive)
        emit intervalStopped();
}

// Goes on through capture, or ends the run if the live view was switched off during the wait.
void StopMotion::onIntervalCaptureTimerTimeout() {
    if (liveViewState > 0) {
        capture();
        return;
    }
    intervalRunning = false;
    emit intervalStopped();
}

void StopMotion::setReviewTime(int seconds) {
    reviewTime = seconds;
    emit reviewTimeChangedSignal(seconds);
}

void StopMotion::setIntervalMode(bool on) {
    intervalMode = on;
    emit intervalToggled(on);
}

void StopMotion::setIntervalAmount(int seconds) {
    // A wait already running keeps its length; the new amount applies from the next timer start.
    intervalAmount = seconds;
    emit intervalAmountChanged(seconds);
}

// Adds the closing slash that the other methods rely on when they append names directly, so
// "/shots" becomes "/shots/". An empty folder stays empty, as a lone slash would mean the root of
// the file system.
void StopMotion::setCaptureRoot(const QString& folder) {
    captureRoot = folder;
    if (!captureRoot.isEmpty() && !captureRoot.endsWith(QLatin1Char('/')))
        captureRoot += QLatin1Char('/');
}

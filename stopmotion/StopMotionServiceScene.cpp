// What the scene asks of stop motion: the opened file's capture sections,
// the capture session, the camera and the workspace.
#include "stopmotion/StopMotionService.h"

#include "core/ProjectSections.h"
#include "core/SceneNotices.h"
#include "stopmotion/CaptureFiles.h"
#include "stopmotion/StopMotion.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionSections.h"
#include "stopmotion/StopMotionSession.h"

// The scene services reach the capture session, the workspace's view state
// and the camera engine through the service, so core/ needs none of them.

void StopMotionService::clearSceneState() {
    // Only the ids are forgotten; the pixmaps belong to the images in the hub. Left in place, an
    // id of the old scene would make ensureLinkedImagesForFrame take a new image with the same id
    // for loaded.
    loadedLinkedImageIds.clear();
}

void StopMotionService::takeLoadedProject(ProjectSections& sections) {
    // Without a stop motion section the session is left as it was.
    if (const StopMotionSections* stopMotion = sections.find<StopMotionSections>())
        StopMotionSession::instance()->setProjectSections(*stopMotion);
}

void StopMotionService::giveSavedProject(ProjectSections& sections) const {
    // Filled in place. The images being written go along, so the session judges from them whether
    // the file shows captures; without such a list it asks this service for its capture names.
    if (StopMotionSections* stopMotion = sections.find<StopMotionSections>())
        *stopMotion = StopMotionSession::instance()->projectSections(sections.find<std::vector<Image>>());
}

void StopMotionService::waitForCaptureWrites() {
    // Only waits: notices of failed writes are queued and stay posted, unlike in the session's
    // flushCaptureWrites, which delivers them too.
    StopMotionSession::instance()->stopMotion()->waitForPendingWrites();
}

bool StopMotionService::capturesFromWebcam() const {
    return StopMotionSession::instance()->capturesFromWebcam();
}

QStringList StopMotionService::captureSourceFiles(const QString& captureFolder,
                                                  const QString& fileName, bool fromWebcam) const {
    return gatherCaptureSourceFiles(captureFolder, fileName, fromWebcam);
}

QString StopMotionService::importCapture(const QString& fromRoot, const QString& name) {
    return StopMotionSession::instance()->importCapture(fromRoot, name);
}

bool StopMotionService::stopMotionWorkspaceActive() const {
    return StopMotionSession::instance()->isWorkspaceActive();
}

bool StopMotionService::isLiveViewActive() const {
    return StopMotionSession::instance()->isLiveViewActive();
}

void StopMotionService::pauseLiveView(bool pause) {
    StopMotionSession::instance()->pauseLiveView(pause);
}

int StopMotionService::cameraAt() const {
    return StopMotionSession::instance()->cameraAt();
}

void StopMotionService::setCameraAt(int frame) {
    StopMotionSession::instance()->setCameraAt(frame);
}

int StopMotionService::endCameraFrame() const {
    return StopMotionSession::instance()->endCameraFrame();
}

void StopMotionService::restoreCameraAt(int frame) {
    StopMotionSession::instance()->setCameraAt(frame);
    StopMotionHost::instance()->cameraAtFrame = frame;
}

void StopMotionService::showStopMotionFrame(int frame) {
    StopMotionHost::instance()->frameNumber = frame;
}

void StopMotionService::setStopMotionFrameRate(double framesPerSecond) {
    StopMotionHost::instance()->framesPerSecond = framesPerSecond;
}

bool StopMotionService::preferLiveView() const {
    return StopMotionSession::instance()->preferLiveView();
}

void StopMotionService::setPreferLiveView(bool prefer) {
    // The call comes back here: the session switches its cache, then has this service reload the
    // capture images.
    StopMotionSession::instance()->setPreferLiveView(prefer);
}

void StopMotionService::resetForNewScene() {
    StopMotionSession::instance()->resetForNewScene();
}

Webcam& StopMotionService::captureWebcam() {
    return StopMotion::instance()->webcam();
}

bool StopMotionService::captureLiveViewOn() const {
    return StopMotion::instance()->isLiveViewOn();
}

void StopMotionService::leavePathTools() {
    StopMotionHost* host = StopMotionHost::instance();
    // With the overlay hidden the chosen tool is kept.
    if (host->pathsOverlayVisible && host->activePathTool > StopMotionHost::Bypass)
        host->setActivePathTool(StopMotionHost::Bypass);
}

void StopMotionService::forgetPathDeleteTarget() {
    // The selected path stays selected; only deleteMotionPathSelection has nothing to act on until
    // a target is set again.
    StopMotionHost::instance()->deleteTarget = StopMotionHost::DeleteNothing;
}

// Tells whether something was deleted. The target decides between point and path, so a selected
// path alone is not enough: with DeleteNothing set, the result is false even while selectedPath is
// 0 or more.
bool StopMotionService::deleteMotionPathSelection() {
    StopMotionHost* host = StopMotionHost::instance();
    if (!host->pathsOverlayVisible)
        return false;
    // For a point the host's own answer is passed on and no notice is sent from here; deleting a
    // whole path sends one.
    if (host->deleteTarget == StopMotionHost::DeleteGraphPoint)
        return host->deleteSelectedPathPoint();
    if (host->deleteTarget == StopMotionHost::DeleteSelectedPath && host->selectedPath >= 0) {
        host->deleteSelectedPath();
        tellPictureChanged();
        return true;
    }
    return false;
}

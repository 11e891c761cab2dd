// The stop-motion service is made here; captures, linked images and the
// scene's calls to the session live in its other sources.
#include "stopmotion/StopMotionService.h"

#include "core/Hub.h"
#include "model/ImageWorker.h"

StopMotionService::StopMotionService(Hub& hub, StopMotionProjectFiles& projectFiles)
    : HubService(hub)
    , m_projectFiles(projectFiles) {}

StopMotionService::~StopMotionService() {
    // A loader still reading a file must not outlive what it reports to.
    cancelCaptureImageLoaders();
    for (ImageWorker* worker : m_runningLoaders) {
        worker->wait();
        delete worker;
    }
}

#include "core/Director.h"

#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionSession.h"

#include <algorithm>

void Director::updateCaptureImageCache() {
    // The frame-to-capture table is rebuilt only when marked stale.
    captureImagesStale = false;
}

void Director::invalidateCaptureImages() {
    captureImagesStale = true;
}

bool Director::stopMotionStepForward() {
    if (!StopMotionSession::instance()->isWorkspaceActive())
        return false;
    setPlayheadFrame(playhead + 1, true, true);
    StopMotionHost::instance()->playheadFrame = playhead;
    return true;
}

bool Director::stopMotionStepBack() {
    if (!StopMotionSession::instance()->isWorkspaceActive())
        return false;
    setPlayheadFrame(std::max(playhead - 1, 0), true, true);
    StopMotionHost::instance()->playheadFrame = playhead;
    return true;
}

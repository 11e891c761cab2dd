#include "core/Hub.h"

#include "core/frames/PlaybackService.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionService.h"
#include "stopmotion/StopMotionSession.h"

#include <algorithm>

void StopMotionService::updateCaptureImageCache() {
    // The frame-to-capture table is rebuilt only when marked stale.
    captureImagesStale = false;
}

void StopMotionService::invalidateCaptureImages() {
    captureImagesStale = true;
}

bool StopMotionService::stopMotionStepForward() {
    if (!StopMotionSession::instance()->isWorkspaceActive())
        return false;
    m_director.setPlayheadFrame(m_director.playback().playhead + 1, true, true);
    StopMotionHost::instance()->playheadFrame = m_director.playback().playhead;
    return true;
}

bool StopMotionService::stopMotionStepBack() {
    if (!StopMotionSession::instance()->isWorkspaceActive())
        return false;
    m_director.setPlayheadFrame(std::max(m_director.playback().playhead - 1, 0), true, true);
    StopMotionHost::instance()->playheadFrame = m_director.playback().playhead;
    return true;
}

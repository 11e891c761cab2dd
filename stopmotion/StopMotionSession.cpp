#include "stopmotion/StopMotionSession.h"

#include "stopmotion/StopMotionHost.h"

StopMotionSession* StopMotionSession::instance() {
    static StopMotionSession session;
    return &session;
}

void StopMotionSession::pauseLiveView(bool pause) {
    if (pause)
        ++m_pauseDepth;
    else if (m_pauseDepth > 0)
        --m_pauseDepth;
}

void StopMotionSession::setCameraAt(int frame) {
    m_cameraAt = qMax(frame, 0);
    StopMotionHost::instance()->cameraAt = m_cameraAt;
    emit cameraAtChanged(m_cameraAt);
}

void StopMotionSession::resetForNewScene() {
    setCameraAt(0);
    m_projectSections = StopMotionSections();
}

void StopMotionSession::setProjectSections(const StopMotionSections& sections) {
    m_projectSections = sections;
}

void StopMotionSession::setWorkspaceActive(bool active) {
    if (m_workspaceActive == active)
        return;
    m_workspaceActive = active;
    emit workspaceActiveChanged(active);
}

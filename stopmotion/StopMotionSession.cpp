#include "stopmotion/StopMotionSession.h"

#include "devices/DslrCamera.h"
#include "stopmotion/StopMotionHost.h"

#include <algorithm>
#include <cmath>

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

void StopMotionSession::nudgeLineUpOpacity(double delta) {
    const double next = std::clamp(m_lineUpOpacity + delta, 0.0, 1.0);
    if (std::abs(next - m_lineUpOpacity) < 0.0005)
        return;
    m_lineUpOpacity = next;
    emit lineUpOpacityChanged(next);
}

DslrCamera* StopMotionSession::dslrCamera() const {
    static UnsupportedDslrCamera unsupported;
    return m_dslrCamera ? m_dslrCamera : &unsupported;
}

#include "stopmotion/StopMotionSession.h"

#include "core/Commands.h"
#include "core/Hub.h"
#include "core/frames/PlaybackService.h"
#include "devices/Canon.h"
#include "project/ProjectFileService.h"
#include "project/ProjectPrompt.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionLayer.h"

#include <QMenu>

namespace {
bool isUnsaved(const QString& path) {
    return path.isEmpty() || path == QLatin1String("Untitled");
}
} // namespace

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

void StopMotionSession::setLiveViewOn(bool on) {
    if (m_liveViewOn == on)
        return;
    m_liveViewOn = on;
    emit liveViewChanged(on);
}

bool StopMotionSession::isCameraAtPlayhead() const {
    return m_cameraAt == Hub::instance()->playback().playhead;
}

void StopMotionSession::addCameraActions(QMenu* menu) const {
    if (!m_workspaceActive || !menu)
        return;
    menu->addSeparator();
    for (const char* id :
         {"stopmotion_place_capture_camera", "stopmotion_move_capture_camera_end"}) {
        if (QAction* action = Commands::instance()->find(QString::fromLatin1(id)))
            menu->addAction(action);
    }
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

bool StopMotionSession::requireSavedProject(QWidget*) {
    Hub* director = Hub::instance();
    if (isUnsaved(director->projectFiles().getProjectPath()))
        director->projectFiles().saveAs();
    if (isUnsaved(director->projectFiles().getProjectPath())) {
        ProjectPrompt prompt;
        prompt.kind = ProjectPrompt::Information;
        prompt.title = tr("Stop Motion Needs a Saved Project");
        prompt.text = tr("Stop Motion stores capture photos next to your project file (in a "
                         "<project>_StopMotion folder).\n\nBecause this scene was not saved, you "
                         "will stay in Animation.\nSave the project, then switch to Stop Motion "
                         "again.");
        director->projectFiles().runProjectPrompt(prompt);
        return false;
    }
    bindCaptureFolder();
    return true;
}

void StopMotionSession::bindCaptureFolder() {
    const QString path = Hub::instance()->projectFiles().getProjectPath();
    if (isUnsaved(path)) {
        m_captureFolder.clear();
        return;
    }
    m_captureFolder = stopMotionFolderFor(path);
}

void StopMotionSession::syncCameraAtToLayerEnd() {
    setCameraAt(stopMotionLayerEnd(Hub::instance()));
}

void StopMotionSession::nudgeLineUpOpacity(double delta) {
    const double next = std::clamp(m_lineUpOpacity + delta, 0.0, 1.0);
    if (std::abs(next - m_lineUpOpacity) < 0.0005)
        return;
    m_lineUpOpacity = next;
    emit lineUpOpacityChanged(next);
}

DslrCamera* StopMotionSession::dslrCamera() const {
    return m_dslrCamera ? m_dslrCamera : &Canon::instance();
}

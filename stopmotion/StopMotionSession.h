#pragma once

#include "stopmotion/StopMotionSections.h"

class DslrCamera;

#include <QObject>

class Hub;
class QMenu;
class QWidget;

// The stop-motion capture session: where the next capture goes, the live view
// and its pauses, and whether the Stop Motion workspace is open.
class StopMotionSession : public QObject {
    Q_OBJECT

public:
    static StopMotionSession* instance();

    // Pauses nest: the first pause stops the live view, the last release
    // restarts it. A release without a pause does nothing.
    void pauseLiveView(bool pause);
    int liveViewPauseDepth() const { return m_pauseDepth; }
    bool isLiveViewActive() const { return m_liveViewOn && m_pauseDepth == 0; }
    // The camera's live view switched on or off by the user.
    void setLiveViewOn(bool on);

    int cameraAt() const { return m_cameraAt; }
    // The capture frame is the Director's current frame.
    bool isCameraAtPlayhead() const;
    // In the Stop Motion workspace, a separator and the capture-camera
    // commands; nothing elsewhere.
    void addCameraActions(QMenu* menu) const;
    // Clamped at 0 and mirrored into the host.
    void setCameraAt(int frame);
    void resetForNewScene();

    bool isWorkspaceActive() const { return m_workspaceActive; }
    void setWorkspaceActive(bool active);

    // Captures live next to the project file, so Stop Motion needs a saved
    // project: an untitled one is offered Save As first. False, after saying
    // why, when it stays unsaved.
    bool requireSavedProject(QWidget* parent);
    // The folder the captures of the open project go to; empty while untitled.
    QString captureFolder() const { return m_captureFolder; }
    void bindCaptureFolder();
    // The next capture goes after the stop-motion layer's last frame.
    void syncCameraAtToLayerEnd();

    // The stop-motion state of the open project as its file keeps it; saves
    // copy it, an open replaces it.
    const StopMotionSections& projectSections() const { return m_projectSections; }
    void setProjectSections(const StopMotionSections& sections);

    // How strongly the line-up image shows over the live view, 0..1.
    double lineUpOpacity() const { return m_lineUpOpacity; }
    // Adds the delta within 0..1; a move of less than 0.0005 is none.
    void nudgeLineUpOpacity(double delta);

    // The tethered stills camera; tests put a fake in its place.
    DslrCamera* dslrCamera() const;
    void setDslrCamera(DslrCamera* camera) { m_dslrCamera = camera; }

signals:
    void cameraAtChanged(int frame);
    void lineUpOpacityChanged(double opacity);
    void workspaceActiveChanged(bool active);
    void liveViewChanged(bool on);

private:
    StopMotionSession() = default;

    int m_cameraAt = 0;
    int m_pauseDepth = 0;
    bool m_liveViewOn = false;
    bool m_workspaceActive = false;
    QString m_captureFolder;
    double m_lineUpOpacity = 0.5;
    DslrCamera* m_dslrCamera = nullptr;
    StopMotionSections m_projectSections;
};

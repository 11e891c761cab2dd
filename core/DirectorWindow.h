#pragma once

#include <QMainWindow>

class SettingsStore;

// The top-level window as the Director sees it: the settings store they
// share, the sound switch and the workspace. The application's window
// implements it, so the Director never depends on the application.
class DirectorWindow : public QMainWindow {
    Q_OBJECT

public:
    using QMainWindow::QMainWindow;

    virtual SettingsStore& settings() = 0;
    virtual const SettingsStore& settings() const = 0;

    // Playback plays the soundtrack unless the "mute" action is on.
    virtual bool isSoundOn() const = 0;
    // 0 animation, 1 stop motion, 2 character.
    virtual int workspaceMode() const = 0;
    // After a new or opened scene: back to the animation workspace when no
    // layer is a stop-motion layer.
    virtual void leaveStopMotionWorkspaceIfUnused() = 0;
    // Ends a pan held by a key without switching back to the tool before it.
    virtual void cancelTemporaryPan() = 0;
    // The timeline set new height limits.
    virtual void timelineLimitsChanged() = 0;
    // Called with true before a clip edit begins and with false after it ended.
    virtual void setClipEditMode(bool editing) = 0;
};

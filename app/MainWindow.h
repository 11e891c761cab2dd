#pragma once

#include <QElapsedTimer>
#include <QMainWindow>

#include <memory>

class QSettings;
class Viewer;

// The one top-level window. Owns the per-user settings object and offers the
// typed accessors every subsystem reads and writes settings through.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    bool getSettingBool(QString key) const;
    int getSettingInt(QString key) const;
    double getSettingDouble(QString key) const;
    QString getSettingString(QString key) const;
    bool hasSetting(QString key) const;

    // Each typed setter writes the file at once.
    void updateSettingBool(QString key, bool value);
    void updateSettingInt(QString key, int value);
    void updateSettingDouble(QString key, double value);
    void updateSettingString(QString key, QString value);
    void setSettingValue(QString key, const QVariant& value);
    void syncSettings();

    Viewer* viewer() const { return m_viewer; }

    // Playback plays the soundtrack unless the "mute" action is on.
    bool isSoundOn() const { return m_soundOn; }
    void setSoundOn(bool on) { m_soundOn = on; }
    // 0 animation, 1 stop motion, 2 character.
    int workspaceMode() const { return m_workspaceMode; }
    void setWorkspaceMode(int mode);
    // After a new or opened scene: back to the animation workspace when no
    // layer is a stop-motion layer.
    void leaveStopMotionWorkspaceIfUnused();
    // Forgets a tool held for a moment (a key held down over another tool).
    void clearTemporaryToolState();

    // Runs once on the first turn of the event loop: update check, OpenGL
    // check and, unless the application is already quitting, the start-up flow.
    void runDeferredStartup();
    // Warns when the canvas lacks OpenGL 3.2.
    void checkOpenGLRequirement();
    // The start-up dialog flow; shows nothing yet.
    void runStartupPopup();
    bool startupFlowRan() const { return m_startupFlowRan; }

public slots:
    // "Add Frame": in the advanced timeline at the playhead or the clicked
    // cell past the layer's end, else after the last key.
    void addFrame();

private:
    // One action per command id, registered with the command registry.
    void createActions();
    // Checkable actions and the Director's slots behind the actions.
    void bindDirectorActions();
    void writeDefaultSettings();
    int migratedEraserMode() const;

    std::unique_ptr<QSettings> m_settings;
    Viewer* m_viewer = nullptr;
    bool m_startupFlowRan = false;
    bool m_soundOn = true;
    int m_workspaceMode = 0;
    int m_temporaryTool = -1;
    int m_toolBeforeTemporary = -1;
    QElapsedTimer m_temporaryToolTimer;
};

#pragma once

#include "core/DirectorWindow.h"
#include "settings/SettingsStore.h"

#include <QElapsedTimer>

class Viewer;

// The one top-level window. Owns the per-user settings store, shares it with
// the Director and keeps the store's typed accessors as its own.
class MainWindow : public DirectorWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    SettingsStore& settings() override { return m_settings; }
    const SettingsStore& settings() const override { return m_settings; }

    bool getSettingBool(QString key) const { return m_settings.getSettingBool(key); }
    int getSettingInt(QString key) const { return m_settings.getSettingInt(key); }
    double getSettingDouble(QString key) const { return m_settings.getSettingDouble(key); }
    QString getSettingString(QString key) const { return m_settings.getSettingString(key); }
    bool hasSetting(QString key) const { return m_settings.hasSetting(key); }

    // Each typed setter writes the file at once.
    void updateSettingBool(QString key, bool value) { m_settings.updateSettingBool(key, value); }
    void updateSettingInt(QString key, int value) { m_settings.updateSettingInt(key, value); }
    void updateSettingDouble(QString key, double value) {
        m_settings.updateSettingDouble(key, value);
    }
    void updateSettingString(QString key, QString value) {
        m_settings.updateSettingString(key, value);
    }
    void setSettingValue(QString key, const QVariant& value) {
        m_settings.setSettingValue(key, value);
    }
    void syncSettings() { m_settings.syncSettings(); }

    Viewer* viewer() const { return m_viewer; }

    bool isSoundOn() const override { return m_soundOn; }
    void setSoundOn(bool on) { m_soundOn = on; }
    int workspaceMode() const override { return m_workspaceMode; }
    void setWorkspaceMode(int mode);
    void leaveStopMotionWorkspaceIfUnused() override;
    void clearTemporaryToolState() override;

    // Runs once on the first turn of the event loop: update check, OpenGL
    // check and, unless the application is already quitting, the start-up flow.
    void runDeferredStartup();
    // Warns when the canvas lacks OpenGL 3.2.
    void checkOpenGLRequirement();
    // The start-up dialog flow; shows nothing yet.
    void runStartupPopup();
    bool startupFlowRan() const { return m_startupFlowRan; }

private:
    // One action per command id, registered with the command registry.
    void createActions();
    // Checkable actions and the Director's slots behind the actions.
    void bindDirectorActions();

    SettingsStore m_settings;
    Viewer* m_viewer = nullptr;
    bool m_startupFlowRan = false;
    bool m_soundOn = true;
    int m_workspaceMode = 0;
    int m_temporaryTool = -1;
    int m_toolBeforeTemporary = -1;
    QElapsedTimer m_temporaryToolTimer;
};

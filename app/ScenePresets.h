#pragma once

#include <QDialog>
#include <QSize>

class QComboBox;

// The scene-size presets offered when a project is created, and the one
// last used, remembered as a size in the group "startup" of the settings.
void fillScenePresets(QComboBox* combo);
// Makes current the preset of the remembered size; the first one when none matches.
void selectRememberedPreset(QComboBox* combo);
// Remembers the current preset's size; nothing for an item without a size.
void storeRememberedPreset(QComboBox* combo);
// The current preset's size; 1920 by 1080 for anything smaller than 100 by 100.
QSize presetSceneSize(const QComboBox* combo);

// The "New Scene" dialog: a preset choice with OK and Cancel.
class NewScenePresetDialog : public QDialog {
    Q_OBJECT

public:
    explicit NewScenePresetDialog(QWidget* parent = nullptr);

    QComboBox* presetCombo() const { return m_combo; }
    // Valid after the dialog was accepted.
    int sceneWidth = 1920;
    int sceneHeight = 1080;

private:
    void acceptPreset();

    QComboBox* m_combo = nullptr;
};

#pragma once

#include "model/SceneFx.h"

#include <QComboBox>

#include <functional>

// The dialogs the preset list asks through; tests put answers in their place.
struct ParticlePresetDialogs {
    // The name to save under; empty when cancelled.
    std::function<QString(QWidget* parent)> askPresetName;
    std::function<QString(QWidget* parent)> askImportPath;
    std::function<QString(QWidget* parent, const QString& suggested)> askExportPath;
    // One of the names; empty when cancelled.
    std::function<QString(QWidget* parent, const QStringList& names)> askPresetToDelete;
    std::function<void(QWidget* parent, const QString& title, const QString& text)> warn;
    std::function<void(QWidget* parent, const QString& title, const QString& text)> inform;
};

// The presets of the particle or light card: built-in ones under their
// category headings, the user's own, and the save, import, export and delete
// actions. Choosing a preset reports its effect; any hand edit of the card
// turns the list back to "(Custom)".
class ParticlePresetCombo : public QComboBox {
    Q_OBJECT

public:
    // `current` gives the effect the card would hand back now.
    ParticlePresetCombo(int kind, std::function<SceneFx()> current, QWidget* parent = nullptr);

    QString currentPresetId() const { return m_currentPresetId; }
    void markCustom();
    void setDialogs(ParticlePresetDialogs dialogs) { m_dialogs = std::move(dialogs); }

signals:
    void presetChosen(SceneFx preset);

private:
    void rebuild();
    void activate(int index);
    void selectCurrent();
    void savePreset();
    void importPreset();
    void exportPreset();
    void deletePreset();

    int m_kind;
    std::function<SceneFx()> m_current;
    QString m_currentPresetId;
    ParticlePresetDialogs m_dialogs;
};

// The dialogs of the running program.
ParticlePresetDialogs modalParticlePresetDialogs();

#pragma once

#include "io/ExportSettings.h"

#include <QDialog>

class NumericLineEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Sets up an animation export: format, output size, transparency, frame
// range, destination and the first sequence number, with a summary of the
// output and a warning when the destination drive looks too small. The
// choices are remembered between runs (settings group "export").
class ExportDialog : public QDialog {
    Q_OBJECT

public:
    explicit ExportDialog(QWidget* parent = nullptr);

    void setSceneSize(int width, int height);
    void setTotalFrames(int count);
    void setProjectName(const QString& name);
    void setExportFolder(const QString& folder);
    void setFps(int fps);
    void setInitialFormat(int format);

    // What Export accepted; meaningful once the dialog was accepted.
    ExportSettings settings() const { return m_settings; }
    // A free name for the format in the browse folder, else the export folder,
    // else the first existing of the desktop, videos and pictures folders, else home.
    QString defaultDestination(int format) const;

    QComboBox* formatBox = nullptr;
    QComboBox* presetBox = nullptr;
    NumericLineEdit* scaleField = nullptr;
    QLabel* scaleUnit = nullptr;
    QLabel* summary = nullptr;
    QLineEdit* destinationField = nullptr;
    QPushButton* browseButton = nullptr;
    QCheckBox* transparentBox = nullptr;
    QCheckBox* allFramesBox = nullptr;
    QLabel* fromLabel = nullptr;
    NumericLineEdit* fromField = nullptr;
    QLabel* toLabel = nullptr;
    NumericLineEdit* toField = nullptr;
    QLabel* numberingLabel = nullptr;
    NumericLineEdit* numberingField = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* exportButton = nullptr;

private:
    void buildWidgets();
    void loadSettings();
    void storeSettings() const;
    void syncWidgetsFromSettings();
    ExportSettings settingsFromWidgets() const;
    void updateForFormat();
    void updateForPreset();
    void updateDestination();
    void updateFileNumbering();
    void updateSummary();
    void updateRangeEnabled();
    void browse();
    void onExportPressed();
    void warn(const QString& text);

    ExportSettings m_settings;
    int m_sceneWidth = 1920;
    int m_sceneHeight = 1080;
    int m_totalFrames = 1;
    int m_fps = 12;
    QString m_projectName = QStringLiteral("Untitled");
    QString m_exportFolder;
    QString m_browseFolder;
};

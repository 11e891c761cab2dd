#pragma once

#include <QDialog>

class NumericLineEdit;
class QLabel;
class QPushButton;

// Asks for the scale of a single-frame export, showing the size it gives.
// Every popup starts at 100 %.
class ExportScalePopup : public QDialog {
    Q_OBJECT

public:
    explicit ExportScalePopup(QWidget* parent = nullptr);

    void setSceneSize(int width, int height);
    // The accepted percentage, 10..400.
    int scalePercent() const { return m_scalePercent; }

    NumericLineEdit* scaleField = nullptr;
    QLabel* outputLabel = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

private:
    void updateOutput();
    void onOkPressed();

    int m_scalePercent = 100;
    int m_sceneWidth = 1920;
    int m_sceneHeight = 1080;
};

#pragma once

#include <QDialog>

class NumericLineEdit;
class QCheckBox;
class QLabel;

// The small modal prompt of the frame range commands: two number fields, an
// optional third one and check box, and a note.
class FrameRangePopup : public QDialog {
    Q_OBJECT

public:
    explicit FrameRangePopup(QWidget* parent = nullptr);

    // Shows the note only when it is not empty.
    void setExtraText(const QString& text);
    void setSecondRowShown(bool shown);
    void setExtraRowShown(bool shown);
    void setCheckBoxShown(bool shown);

    QLabel* firstLabel = nullptr;
    QLabel* secondLabel = nullptr;
    QLabel* extraLabel = nullptr;
    NumericLineEdit* firstField = nullptr;
    NumericLineEdit* secondField = nullptr;
    NumericLineEdit* extraField = nullptr;
    QCheckBox* checkBox = nullptr;
    QLabel* note = nullptr;

    // Set by OK.
    int from = 0;
    int to = 0;
    int extra = 0;
};

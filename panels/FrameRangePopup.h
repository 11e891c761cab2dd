#pragma once

#include <QDialog>

class NumericLineEdit;
class QCheckBox;
class QLabel;

// The small modal prompt of the frame range commands: a from and a to
// field, an optional third field and check box, and a note. The opener sets
// titles, ranges and visibility on the members directly.
class FrameRangePopup : public QDialog {
    Q_OBJECT

public:
    explicit FrameRangePopup(QWidget* parent = nullptr);

    // Shows the note only when it is not empty.
    void setExtraText(const QString& text);

    // Set by OK from the fields.
    int to = 0;
    int from = 0;
    int extra = 0;

    NumericLineEdit* fromField = nullptr;
    NumericLineEdit* toField = nullptr;
    NumericLineEdit* extraField = nullptr;
    QLabel* fromLabel = nullptr;
    QLabel* toLabel = nullptr;
    QLabel* extraLabel = nullptr;
    QCheckBox* option = nullptr;
    QLabel* note = nullptr;
};

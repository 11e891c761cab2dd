#pragma once

#include <QDialog>

class NumericLineEdit;
class QComboBox;
class QLabel;

// Asks where an imported scene goes: the frame it starts at and the layers
// that receive it. The opener sets the frame field's range and value and
// checks the answer.
class ImportScenePopup : public QDialog {
    Q_OBJECT

public:
    explicit ImportScenePopup(QWidget* parent = nullptr);

    // Set by OK: the start frame as typed (counted from 1) and the index of
    // the "Import to" choice, 0 for the original layers.
    int frame = 0;
    int importTo = 0;

    NumericLineEdit* frameField = nullptr;
    QLabel* frameLabel = nullptr;
    QLabel* layersLabel = nullptr;
    QComboBox* layersBox = nullptr;
};

#pragma once

#include <QPushButton>

// "Choose Effect": opens a fresh effect picker below itself and reports the
// kind chosen there; a click outside the picker chooses nothing.
class FxPickerButton : public QPushButton {
    Q_OBJECT

public:
    FxPickerButton(int pickerKind, QWidget* parent = nullptr);

    int pickerKind() const { return m_pickerKind; }

signals:
    void effectChosen(int typeId);

private:
    void openPicker();

    int m_pickerKind;
};

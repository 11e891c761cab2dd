#pragma once

#include <QPointer>

class ColorPickerPopup;
class QWidget;

// Keeps the colour picker among the widget's ancestors (or the widget
// itself) open while a menu of it is up, and brings it back once a dialog or
// question of it, which it steps aside for, has its answer.
class PopupCloseHold {
public:
    explicit PopupCloseHold(QWidget* widget);
    ~PopupCloseHold();
    PopupCloseHold(const PopupCloseHold&) = delete;
    PopupCloseHold& operator=(const PopupCloseHold&) = delete;

    // The picker among the widget's ancestors, or null.
    static ColorPickerPopup* enclosingPicker(QWidget* widget);

private:
    QPointer<ColorPickerPopup> m_popup;
};

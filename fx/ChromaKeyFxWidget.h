#pragma once

#include "fx/FieldFxWidget.h"

class ColorPickerPopup;
class QPushButton;

// Keys out one colour of the figure. Its key colour is its own, never a
// project swatch, and can be picked anywhere on screen.
class ChromaKeyFxWidget : public FieldFxWidget {
    Q_OBJECT

public:
    explicit ChromaKeyFxWidget(QWidget* parent = nullptr);

    ColorPickerPopup* popup() const { return m_popup; }

private:
    void setKeyColor(QColor color);
    void loadPopup();

    QPushButton* m_colorButton = nullptr;
    QColor m_keyColor = QColor(0, 180, 0);
    ColorPickerPopup* m_popup = nullptr;
};

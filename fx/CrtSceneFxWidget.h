#pragma once

#include "fx/FieldSceneFxWidget.h"

class ColorPickerPopup;
class QPushButton;

// Scanlines, bowing and colour fringes of an old television. The phase of its
// lines has no control and passes through unchanged.
class CrtSceneFxWidget : public FieldSceneFxWidget {
    Q_OBJECT

public:
    explicit CrtSceneFxWidget(QWidget* parent = nullptr);

    ColorPickerPopup* lineColorPopup() const { return m_lineColorPopup; }

private:
    void setLineColor(QColor color);

    QPushButton* m_lineColorButton = nullptr;
    QColor m_lineColor = QColor(0, 0, 0);
    double m_phase = 0.0;
    ColorPickerPopup* m_lineColorPopup = nullptr;
};

#pragma once

#include "model/StrokeBrushSettings.h"

#include <QColor>
#include <QPushButton>

class ColorPickerPopup;

// A colour row's button of the mouth and eye look editors: shows its colour
// as a swatch and opens a plain colour picker under itself. A line button's
// picker also carries the stroke-brush page. Setting the colour from code
// says nothing; a colour or brush picked by the user is told.
class LookColorButton : public QPushButton {
    Q_OBJECT

public:
    explicit LookColorButton(bool withBrush = false, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    StrokeBrushSettings brush() const { return m_brush; }
    void setBrush(const StrokeBrushSettings& brush);
    // Null until the button was first clicked.
    ColorPickerPopup* picker() const { return m_picker; }

signals:
    void colorPicked(const QColor& color);
    void brushPicked(const StrokeBrushSettings& brush);

private:
    void openColorPicker();
    void refreshSwatch();

    QColor m_color;
    StrokeBrushSettings m_brush;
    ColorPickerPopup* m_picker = nullptr;
    bool m_withBrush = false;
    bool m_loading = false;
};

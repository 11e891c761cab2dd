/*
 * Keeps one colour, and for a line button one brush, in step between a swatch icon and a picker.
 * setColor and setBrush store a value and redraw the swatch without a signal; a pick in the popup
 * goes through the same setters and is emitted afterwards. Loading the picker runs under
 * m_loading, so its change signals are not taken for picks.
 */
#include "lipsync/LookColorButton.h"

#include "color/ColorPickerPopup.h"
#include "lipsync/MouthPreviews.h"

LookColorButton::LookColorButton(bool withBrush, QWidget* parent)
    : QPushButton(parent)
    , m_withBrush(withBrush) {
    setFixedSize(44, 24);
    connect(this, &QPushButton::clicked, this, &LookColorButton::openColorPicker);
    refreshSwatch();
}

void LookColorButton::setColor(const QColor& color) {
    m_color = color;
    refreshSwatch();
}

void LookColorButton::setBrush(const StrokeBrushSettings& brush) {
    m_brush = brush;
    refreshSwatch();
}

void LookColorButton::refreshSwatch() {
    setSwatchIcon(this, m_color, m_withBrush ? &m_brush : nullptr);
}

void LookColorButton::openColorPicker() {
    // Made on the first click, not in the constructor: a button built without a parent would be
    // its own window() there.
    if (!m_picker) {
        // The picker lives with the dialog the button sits in.
        m_picker = new ColorPickerPopup(window());
        ColorPickerPopup::ModeOptions options;
        options.showModeBar = false;
        options.allowGradient = false;
        options.allowTexture = false;
        options.showAngleControl = false;
        options.extraPage = m_withBrush ? 2 : 0;
        m_picker->setModeOptions(options);
        connect(m_picker, &ColorPickerPopup::primaryColorChanged, this, [this](QColor value) {
            if (m_loading)
                return;
            setColor(value);
            emit colorPicked(value);
        });
        if (m_withBrush)
            connect(m_picker, &ColorPickerPopup::strokeBrushChanged, this,
                    [this](const StrokeBrushSettings& brush) {
                        if (m_loading)
                            return;
                        setBrush(brush);
                        emit brushPicked(brush);
                    });
    }
    // Loading the picker is not a choice of the user's.
    m_loading = true;
    // Done on each click, as setColor or setBrush may have run since the picker was last shown.
    m_picker->setGradient(GradientData::fromColor(m_color));
    if (m_withBrush)
        m_picker->setStrokeBrushSettings(m_brush);
    m_loading = false;
    m_picker->showAt(mapToGlobal(QPoint(0, height() + 4)));
}

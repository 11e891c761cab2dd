/*
 * Begins a close hold on the nearest enclosing picker and ends it on destruction, skipping the end
 * if the picker died in between.
 */
#include "color/PopupCloseHold.h"

#include "color/ColorPickerPopup.h"

PopupCloseHold::PopupCloseHold(QWidget* widget)
    : m_popup(enclosingPicker(widget)) {
    if (m_popup)
        m_popup->beginCloseHold();
}

PopupCloseHold::~PopupCloseHold() {
    if (m_popup)
        m_popup->endCloseHold();
}

ColorPickerPopup* PopupCloseHold::enclosingPicker(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* picker = qobject_cast<ColorPickerPopup*>(w))
            return picker;
    return nullptr;
}

/*
 * Opens a new picker on each click and passes its choice on.
 */
#include "fx/FxPickerButton.h"

#include "fx/FxPickerPopup.h"

FxPickerButton::FxPickerButton(int pickerKind, QWidget* parent)
    : QPushButton(tr("Choose Effect  ▾"), parent)
    , m_pickerKind(pickerKind) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("FxPickerButton {  text-align: left;  padding: 4px 8px;}"));
    connect(this, &QPushButton::clicked, this, &FxPickerButton::openPicker);
}

void FxPickerButton::openPicker() {
    auto* popup = new FxPickerPopup(m_pickerKind, window());
    connect(popup, &FxPickerPopup::effectChosen, this, [this, popup](int typeId) {
        // Hidden first, so the popup is off the screen while receivers of effectChosen run; close
        // then lets it delete itself.
        popup->hide();
        emit effectChosen(typeId);
        popup->close();
    });
    popup->showBelow(this);
}

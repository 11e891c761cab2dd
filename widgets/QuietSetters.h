#pragma once

#include <QSignalBlocker>

// Setters that show a value without sending it back: a refresh of a panel
// never comes back as an edit.

template <typename Control> void setCheckedQuietly(Control* control, bool on) {
    const QSignalBlocker blocker(control);
    control->setChecked(on);
}

template <typename Control> void setValueQuietly(Control* control, double value) {
    const QSignalBlocker blocker(control);
    control->setValue(value);
}

template <typename Control> void setIndexQuietly(Control* control, int index) {
    const QSignalBlocker blocker(control);
    control->setCurrentIndex(index);
}

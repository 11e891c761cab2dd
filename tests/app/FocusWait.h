#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

// A closed popup or dialog, or another window of the test, may leave the
// activation elsewhere, and a widget of an inactive window has no focus.
// These wait for what they need, activating the window again while they wait.

inline bool activateAndWait(QWidget* window) {
    return QTest::qWaitFor(
        [window] {
            if (!window->isActiveWindow()) {
                window->activateWindow();
                QApplication::setActiveWindow(window);
            }
            return window->isActiveWindow();
        },
        5000);
}

inline bool focusAndWait(QWidget* widget) {
    return QTest::qWaitFor(
        [widget] {
            if (!activateAndWait(widget->window()))
                return false;
            if (!widget->hasFocus())
                widget->setFocus(Qt::OtherFocusReason);
            return widget->hasFocus();
        },
        5000);
}

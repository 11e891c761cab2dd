#pragma once

#include "fx/FxPickerButton.h"
#include "fx/FxPickerPopup.h"
#include "fx/FxPickerRow.h"

#include <QPointer>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

// Clicks the row of a kind in the effect picker the button opens.
//
// When another window takes the activation, Qt closes the application's
// popups, as it does for a user switching programs. A popup closed that way
// is opened again; a closed popup deletes itself, so it is held weakly.
inline void chooseInPicker(QWidget* window, FxPickerButton* button, int kind) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        QTest::mouseClick(button, Qt::LeftButton);
        // An earlier pick's popup may still wait for its deferred delete,
        // hidden: take the one just shown.
        QPointer<FxPickerPopup> popup;
        for (FxPickerPopup* candidate : window->findChildren<FxPickerPopup*>())
            if (candidate->isVisible())
                popup = candidate;
        ASSERT_FALSE(popup.isNull());
        const bool exposed = QTest::qWaitFor(
            [&popup] {
                return popup.isNull() || !popup->isVisible() ||
                       (popup->windowHandle() && popup->windowHandle()->isExposed());
            },
            15000);
        if (popup.isNull() || !popup->isVisible())
            continue;
        ASSERT_TRUE(exposed);
        FxPickerRow* row = nullptr;
        for (FxPickerRow* candidate : popup->findChildren<FxPickerRow*>())
            if (candidate->typeId() == kind)
                row = candidate;
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, 18));
        return;
    }
    FAIL() << "the effect picker closed each time it opened";
}

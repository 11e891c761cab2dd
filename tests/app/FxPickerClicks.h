#pragma once

#include "fx/FxPickerButton.h"
#include "fx/FxPickerPopup.h"
#include "fx/FxPickerRow.h"

#include <QTest>

#include <gtest/gtest.h>

// Clicks the row of a kind in the effect picker the button opens.
inline void chooseInPicker(QWidget* window, FxPickerButton* button, int kind) {
    QTest::mouseClick(button, Qt::LeftButton);
    auto* popup = window->findChild<FxPickerPopup*>();
    ASSERT_NE(popup, nullptr);
    // One X server serves the whole parallel suite: allow it a slow moment.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup, 15000));
    FxPickerRow* row = nullptr;
    for (FxPickerRow* candidate : popup->findChildren<FxPickerRow*>())
        if (candidate->typeId() == kind)
            row = candidate;
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, 18));
}

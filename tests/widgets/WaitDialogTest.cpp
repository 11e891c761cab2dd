/*
 * Checks when a wait dialog appears over a window and how that dialog is set up.
 */
#include "widgets/WaitDialog.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(WaitDialogTest, ShowsItsTextOverAShownWindowOnly) {
    QWidget window;
    // The window exists but is not shown yet, and the result is the same null as for no window.
    EXPECT_EQ(showWaitDialog(&window, QStringLiteral("Importing Scene. Please wait.")), nullptr)
        << "nothing to be modal to";
    EXPECT_EQ(showWaitDialog(nullptr, QStringLiteral("Importing Scene. Please wait.")), nullptr);

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Owned by the test and declared after the window, so it is destroyed before it.
    const std::unique_ptr<QDialog> dialog =
        showWaitDialog(&window, QStringLiteral("Importing Scene. Please wait."));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    const QLabel* label = dialog->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Importing Scene. Please wait."));
}

} // namespace

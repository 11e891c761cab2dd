/*
 * Checks that transient messages in the status bar do not move the fields at its right. The test
 * records the fields' rectangles in window coordinates before any message, then compares them
 * under a short and a long message, and once more for the caption and the FPS field after
 * clearing. Pending events are processed before each measurement, so that posted layout work has
 * run.
 */
#include "MainWindowFixture.h"

#include "panels/StatusBar.h"
#include "widgets/NumericLineEdit.h"

#include <QLabel>

namespace {

// Where a status-bar field sits in the window.
QRect placeOf(const QWidget* field, const QWidget* window) {
    // Mapped to the window rather than read from the field's own geometry, so a move of a parent
    // widget in between shows up too.
    return QRect(field->mapTo(window, QPoint(0, 0)), field->size());
}

// A transient message covers the tool hint only: the frame text, "FPS:" and
// its field keep their places beside each other while it shows and after.
TEST_F(MainWindowTest, TransientMessagesLeaveTheRightHandFieldsInPlace) {
    StatusBar* bar = window->statusBarWidget();
    QLabel* caption = nullptr;
    QLabel* frame = nullptr;
    // The labels are recognised by the text they show at this moment, so the search has to come
    // before the first message.
    for (QLabel* label : bar->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("FPS:"))
            caption = label;
        else if (label->text() == bar->frameText())
            frame = label;
    }
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(frame, nullptr);
    const QWidget* fps = bar->fpsField();
    QCoreApplication::processEvents();
    const QRect frameAt = placeOf(frame, window.get());
    const QRect captionAt = placeOf(caption, window.get());
    const QRect fpsAt = placeOf(fps, window.get());
    // Pins the starting order, caption to the left of its field; equal rectangles later then mean
    // that this order still holds.
    ASSERT_LE(captionAt.right(), fpsAt.left());

    for (const QString& message :
         {QStringLiteral("Saved scene.vxproj"),
          QStringLiteral("A message long enough to reach well across the status bar, past where "
                         "the tool hint ends and toward the fields at the right")}) {
        Director::instance()->showTransientStatus(message, 60000);
        QCoreApplication::processEvents();
        // Without this, the place checks would also pass if the message had never reached the bar.
        ASSERT_EQ(bar->currentMessage(), message);
        EXPECT_EQ(placeOf(frame, window.get()), frameAt) << message.toStdString();
        EXPECT_EQ(placeOf(caption, window.get()), captionAt) << message.toStdString();
        EXPECT_EQ(placeOf(fps, window.get()), fpsAt) << message.toStdString();
    }
    bar->clearMessage();
    QCoreApplication::processEvents();
    EXPECT_EQ(placeOf(caption, window.get()), captionAt);
    EXPECT_EQ(placeOf(fps, window.get()), fpsAt);
}

} // namespace

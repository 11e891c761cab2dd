/*
 * Tests the dialog that places a start and an end handle on a picture, both given as fractions of
 * its size from 0 to 1. One test covers the opening size, the preset buttons and the painted
 * handles; the other drives the editor widget alone with mouse events.
 */
#include "panels/ImageHandlesDialog.h"
#include "TestEnvironment.h"

#include <QDir>
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

namespace {

// Finds the button by its exact text; null when none matches, which the callers here do not
// expect.
QPushButton* button(QWidget& dialog, const QString& text) {
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Turns a fraction of the picture into a widget position, starting from where the picture is
// drawn, as it need not begin at the widget's corner.
QPoint at(const ImageHandleEditorWidget& editor, QPointF fraction) {
    const QRectF r = editor.imageRect();
    return QPointF(r.left() + r.width() * fraction.x(), r.top() + r.height() * fraction.y())
        .toPoint();
}

TEST(ImageHandlesDialog, OpensSizedToThePictureWithItsPresets) {
    EXPECT_EQ(ImageHandlesDialog::openingSize(QSize(4000, 1000)), QSize(720, 310));
    // A small picture does not shrink the dialog to its own size: 100 by 100 still opens at 520 by
    // 570.
    EXPECT_EQ(ImageHandlesDialog::openingSize(QSize(100, 100)), QSize(520, 570));
    QPixmap picture(400, 200);
    picture.fill(Qt::white);
    ImageHandlesDialog dialog(picture, QPointF(0.5, 0.0), QPointF(0.5, 1.0));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Adjust Handles"));
    EXPECT_FALSE(dialog.accessibleName().isEmpty());
    button(dialog, QStringLiteral("Horizontal"))->click();
    EXPECT_EQ(dialog.startPoint(), QPointF(0.0, 0.5));
    EXPECT_EQ(dialog.endPoint(), QPointF(1.0, 0.5));
    button(dialog, QStringLiteral("Vertical"))->click();
    EXPECT_EQ(dialog.startPoint(), QPointF(0.5, 0.0));
    EXPECT_EQ(dialog.endPoint(), QPointF(0.5, 1.0));

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The orange start handle at the top middle of the picture, the red end
    // handle at the bottom middle.
    const QImage shot = dialog.editor()->grab().toImage();
    const QRectF r = dialog.editor()->imageRect();
    // Samples the handles' centres on the picture's edges. The bottom edge of a QRectF is top plus
    // height, so one pixel less stays inside.
    EXPECT_EQ(shot.pixelColor(QPointF(r.center().x(), r.top()).toPoint()), QColor(255, 127, 0));
    EXPECT_EQ(shot.pixelColor(QPointF(r.center().x(), r.bottom() - 1).toPoint()),
              QColor(210, 0, 0));
    dialog.grab().save(QDir(pictureFolder()).filePath(QStringLiteral("g55-adjust-handles.png")));
}

TEST(ImageHandlesDialog, DragsTheNearestHandleAndStopsAtThePictureEdge) {
    QPixmap picture(400, 200);
    picture.fill(Qt::white);
    ImageHandleEditorWidget editor(picture, QPointF(0.5, 0.5), QPointF(0.5, 0.5));
    editor.resize(420, 220);
    // On one spot the start handle wins; it goes as far as the edge.
    QTest::mousePress(&editor, Qt::LeftButton, {}, at(editor, {0.5, 0.5}) + QPoint(10, 0));
    // Far to the right and above the widget, so x stops at 1 and y at 0.
    QTest::mouseMove(&editor, QPoint(2000, -50));
    QTest::mouseRelease(&editor, Qt::LeftButton, {}, QPoint(2000, -50));
    EXPECT_EQ(editor.startPoint(), QPointF(1.0, 0.0));
    EXPECT_EQ(editor.endPoint(), QPointF(0.5, 0.5));
    // Beyond 16 pixels nothing is taken.
    QTest::mousePress(&editor, Qt::LeftButton, {}, at(editor, {0.5, 0.5}) + QPoint(0, 17));
    // The press was 17 pixels off, so this move must leave the end handle alone.
    QTest::mouseMove(&editor, QPoint(15, 15));
    EXPECT_EQ(editor.endPoint(), QPointF(0.5, 0.5));
    // The button held down would outlive the test: later edits would read as drags.
    QTest::mouseRelease(&editor, Qt::LeftButton, {}, QPoint(15, 15));
}

} // namespace

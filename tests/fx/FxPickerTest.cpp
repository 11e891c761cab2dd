/*
 * Checks the effect picker from its parts up to the button that opens it: how many rows and
 * headers each popup holds, the names, colours and icons the registry hands out, where the popup
 * lands on screen, and how a choice travels. The rows come from the picker id given to the popup.
 * A choice starts as a row's `chosen` signal and must leave the button as a single `effectChosen`,
 * with the popup hidden afterwards. The tests create real widgets, so they need a running Qt GUI
 * application, and the placement test needs a primary screen too.
 */
#include "fx/FxPickerButton.h"
#include "fx/FxPickerPopup.h"
#include "fx/FxPickerRow.h"
#include "fx/FxTypeRegistry.h"
#include "model/FigureFx.h"
#include "model/SceneFx.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Keeps the order in which `findChildren` meets the rows, so a comparison with this list checks
// the order of the rows as well as which kinds are present.
QList<int> rowKinds(const FxPickerPopup& popup) {
    QList<int> kinds;
    for (FxPickerRow* row : popup.findChildren<FxPickerRow*>())
        kinds.append(row->typeId());
    return kinds;
}

} // namespace

TEST(FxPicker, EachPickerListsItsKindsAndWantsItsHeight) {
    struct Case {
        int picker;
        int rows;
        int headers;
        int height;
    };
    // The heights hang together: Figure has two rows more than Layer and is 72 taller, so a row
    // takes 36. Scene's ten rows take 360 and leave 14 over; Figure's 13 take 468, and the same 14
    // leaves 88 for four headers, 22 each. Adding a kind changes both the row count and the height
    // here.
    for (const Case& c :
         {Case{FxPickerPopup::Figure, 13, 4, 570}, Case{FxPickerPopup::Layer, 11, 4, 498},
          Case{FxPickerPopup::Scene, 10, 0, 374}}) {
        SCOPED_TRACE(c.picker);
        FxPickerPopup popup(c.picker);
        EXPECT_EQ(popup.findChildren<FxPickerRow*>().size(), c.rows);
        // Row labels are the rows' children; headers are the list's.
        int headers = 0;
        for (QLabel* label : popup.findChildren<QLabel*>())
            headers += qobject_cast<FxPickerRow*>(label->parentWidget()) ? 0 : 1;
        EXPECT_EQ(headers, c.headers);
        EXPECT_EQ(popup.contentHeight(), c.height);
    }
    EXPECT_EQ(rowKinds(FxPickerPopup(FxPickerPopup::Scene)), FxTypeRegistry::sceneFxTypeOrder());
    const QList<int> layer = rowKinds(FxPickerPopup(FxPickerPopup::Layer));
    EXPECT_FALSE(layer.contains(FigureFx::Energy));
    EXPECT_FALSE(layer.contains(FigureFx::Wave));
}

TEST(FxPicker, RegistryFallsBackForUnknownKinds) {
    EXPECT_EQ(FxTypeRegistry::sceneFxTypeName(SceneFx::Crt), QStringLiteral("Old TV"));
    EXPECT_EQ(FxTypeRegistry::figureFxTypeName(FigureFx::DropShadow), QStringLiteral("Shadow"));
    // No figure kind has the number 99, so name and colour must both come from the fallback entry
    // instead of failing.
    EXPECT_EQ(FxTypeRegistry::figureFxTypeName(99), QStringLiteral("Blur"));
    EXPECT_EQ(FxTypeRegistry::figureFxTypeColor(99), QColor(0, 200, 240));
    EXPECT_EQ(FxTypeRegistry::sceneFxTypeName(-2), QStringLiteral("Invert"));
    EXPECT_EQ(FxTypeRegistry::sceneFxTypeColor(-2), QColor(0, 200, 240));
    // The size asked for is logical. At a pixel ratio of 2, 16x16 becomes 32x32 real pixels.
    const QPixmap icon = FxTypeRegistry::figureFxTypeIcon(FigureFx::Glow, QSize(16, 16));
    EXPECT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(icon.devicePixelRatio(), 2.0);
    // An icon that can't be loaded still gives a pixmap of full size, so layouts keep their shape.
    // The pixel tested is the centre of 112x56 and must be transparent.
    const QPixmap missing =
        FxTypeRegistry::renderFxTypeIcon(QStringLiteral(":/no/such.svg"), QSize(56, 28));
    EXPECT_EQ(missing.size(), QSize(112, 56));
    EXPECT_EQ(missing.toImage().pixelColor(56, 28).alpha(), 0);
}

TEST(FxPicker, OpensBelowOrAboveItsAnchorAndStaysOnScreen) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    QWidget window;
    // The window covers the available area, so anchor coordinates inside it stand for places on
    // the screen.
    window.setGeometry(area);
    QWidget anchor(&window);
    window.show();

    anchor.setGeometry(10, 10, 100, 24);
    FxPickerPopup* below = new FxPickerPopup(FxPickerPopup::Scene, &window);
    below->showBelow(&anchor);
    EXPECT_EQ(below->width(), 220) << "never narrower than 220";
    // The full 374 is used unless 70 % of the screen is less: an area 500 high caps the popup at
    // 350.
    EXPECT_EQ(below->height(), std::min(374, int(0.7 * area.height())));
    EXPECT_EQ(below->pos(), anchor.mapToGlobal(QPoint(0, anchor.height() + 2)));
    below->close();

    // Only 16 pixels remain below this anchor, which forces the popup above it. The anchor also
    // reaches 180 past the right edge, so a popup aligned with its left side has to shift.
    anchor.setGeometry(area.width() - 120, area.height() - 40, 300, 24);
    FxPickerPopup* above = new FxPickerPopup(FxPickerPopup::Scene, &window);
    above->showBelow(&anchor);
    EXPECT_EQ(above->width(), 300);
    // `bottom()` is the last row inside the rectangle, so -3 leaves rows -2 and -1 free: the same
    // gap of 2 as below an anchor.
    EXPECT_EQ(above->geometry().bottom(), anchor.mapToGlobal(QPoint(0, -3)).y());
    EXPECT_EQ(above->geometry().right(), area.right()) << "pushed back on screen";
    above->close();
}

TEST(FxPicker, AReleaseInsideARowChoosesItOnceThroughTheButton) {
    FxPickerRow row(FxPickerPopup::Figure, FigureFx::Glow);
    row.resize(200, 36);
    QSignalSpy chosen(&row, &FxPickerRow::chosen);
    // The row is 200 wide, so x = 300 is a release after dragging out of it. Neither that nor the
    // right button may choose.
    QTest::mouseRelease(&row, Qt::LeftButton, {}, QPoint(300, 10));
    QTest::mouseRelease(&row, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(chosen.count(), 0);
    QTest::mouseRelease(&row, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), FigureFx::Glow);

    QWidget window;
    FxPickerButton button(FxPickerPopup::Scene, &window);
    window.show();
    QSignalSpy effect(&button, &FxPickerButton::effectChosen);
    button.click();
    auto* popup = window.findChild<FxPickerPopup*>();
    ASSERT_NE(popup, nullptr);
    FxPickerRow* particles = nullptr;
    for (FxPickerRow* r : popup->findChildren<FxPickerRow*>())
        if (r->typeId() == SceneFx::Particles)
            particles = r;
    ASSERT_NE(particles, nullptr);
    // Emitting the row's signal directly leaves out the mouse and tests only the way from row
    // through popup to button.
    emit particles->chosen(SceneFx::Particles);
    ASSERT_EQ(effect.count(), 1);
    EXPECT_EQ(effect[0][0].toInt(), SceneFx::Particles);
    // The popup is read after the choice, so choosing may hide it but must not delete it on the
    // spot.
    EXPECT_TRUE(popup->isHidden());
}

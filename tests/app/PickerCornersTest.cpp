#include "MainWindowFixture.h"

#include "color/ColorPickerPopup.h"
#include "panels/TopBar.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

namespace {

// The stroke picker as the screen shows it, over the window under it.
class PickerCornersTest : public MainWindowTest {
protected:
    QImage onScreen(const QRect& area) const {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .toImage();
    }
};

// The picker's corners are round: what lies under them shows through, on a
// screen that blends windows and on a plain X server alike (where a
// see-through corner would come out black), and its outline is drawn.
TEST_F(PickerCornersTest, TheCornersShowTheWindowUnderThePicker) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a screen whose pixels can be read";
    window->drawToolPressed();
    QAbstractButton* swatch = window->topBar()->button(24);
    ASSERT_TRUE(swatch);
    QTest::mouseClick(swatch, Qt::LeftButton);
    ColorPickerPopup* popup = window->topBar()->strokePopup();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    const QRect area = popup->frameGeometry();
    const QColor outline(17, 17, 17);
    const QPoint topEdge(area.width() / 2, 0);
    QImage over;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        over = onScreen(area);
        return over.pixelColor(topEdge) == outline;
    })) << "the picker's outline reaches the screen";
    popup->closePopup();
    QImage under;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        under = onScreen(area);
        return under.pixelColor(topEdge) != outline;
    })) << "the window under the picker is drawn again";
    const QPoint corners[] = {{0, 0},
                              {area.width() - 1, 0},
                              {0, area.height() - 1},
                              {area.width() - 1, area.height() - 1}};
    for (const QPoint& corner : corners)
        EXPECT_EQ(over.pixelColor(corner).name(), under.pixelColor(corner).name())
            << corner.x() << "," << corner.y();
}

} // namespace

/*
 * Plays mouse and wheel events into an angle dial and a strip of items, then checks the stored
 * value, the shown text and the signals sent. Signal spies separate changes made by the user,
 * which are announced, from those made through setters, which stay silent on the strip. The last
 * test checks the geometry shared by captions and strip.
 */
#include "widgets/AngleWheelWidget.h"
#include "widgets/CameraSettingCaption.h"
#include "widgets/ValueWheelWidget.h"

#include "WidgetEvents.h"

#include <QSignalSpy>
#include <QWheelEvent>

namespace {

TEST(AngleWheel, KeepsAnglesWithinOneTurn) {
    // Whole turns are taken off or added: 725 - 2 * 360 = 5 and -90 + 360 = 270. The text is
    // rounded apart from the value, so 359.6 reads 360° yet stays 359.6. Adding 360 to -1e-15
    // rounds to exactly 360 in a double, which must still end as 0.
    const std::tuple<double, double, const char*> cases[] = {
        {-90, 270, "270°"}, {725, 5, "5°"},    {359.6, 359.6, "360°"},
        {360, 0, "0°"},     {-1e-15, 0, "0°"},
    };
    for (const auto& [set, stored, shown] : cases) {
        AngleWheelWidget dial;
        dial.setAngle(set);
        EXPECT_NEAR(dial.angle(), stored, 1e-9) << set;
        EXPECT_EQ(dial.angleText(), QString::fromUtf8(shown)) << set;
    }
}

TEST(AngleWheel, PointsTheNeedleAtThePointer) {
    AngleWheelWidget dial;
    dial.setDefaultAngle(-45);
    QSignalSpy changed(&dial, &AngleWheelWidget::angleChanged);
    const QPoint centre = dial.rect().center();
    press(&dial, centre);
    EXPECT_EQ(changed.count(), 0) << "the centre has no direction";
    // Widget y grows downwards, so 90 is below the centre and angles run clockwise.
    dragTo(&dial, centre + QPoint(0, 20));
    EXPECT_NEAR(dial.angle(), 90, 1e-9) << "straight below";
    release(&dial, centre + QPoint(0, -20));
    EXPECT_NEAR(dial.angle(), 270, 1e-9) << "straight above";
    ASSERT_EQ(changed.count(), 2);
    // The second signal argument is true while the drag goes on and false once the value is final,
    // as on release or double click.
    EXPECT_TRUE(changed.at(0).at(1).toBool());
    EXPECT_FALSE(changed.at(1).at(1).toBool());
    // The pointer is to the right, which would be angle 0; getting 315 shows that the default wins
    // over the direction.
    doubleClick(&dial, centre + QPoint(20, 0));
    EXPECT_NEAR(dial.angle(), 315, 1e-9) << "the default, reduced";
    EXPECT_FALSE(changed.last().at(1).toBool());
}

// A three-item strip; item width and centre are read after the resize so that they describe the
// final layout.
struct Wheel {
    Wheel() {
        wheel.setItems({QStringLiteral("1/60"), QStringLiteral("1/125"), QStringLiteral("1/250")});
        wheel.resize(300, 44);
        width = wheel.itemWidth();
        centre = wheel.wheelRect().center();
    }
    ValueWheelWidget wheel;
    int width = 0;
    QPoint centre;
};

TEST(ValueWheel, DraggingTheStripSnapsToTheNearestItem) {
    Wheel w;
    QSignalSpy value(&w.wheel, &ValueWheelWidget::valueChanged);
    QSignalSpy index(&w.wheel, &ValueWheelWidget::currentIndexChanged);
    press(&w.wheel, w.centre);
    // With items 80 wide this is 48, past the half at 40, so item 1 is already current during the
    // drag while the offset still follows the pointer. Dragging left raises the offset.
    const int dx = int(0.6 * w.width);
    dragTo(&w.wheel, w.centre - QPoint(dx, 0));
    EXPECT_EQ(w.wheel.currentIndex(), 1);
    EXPECT_EQ(w.wheel.offset(), dx);
    EXPECT_EQ(value.count(), 1);
    EXPECT_EQ(index.count(), 1);
    release(&w.wheel, w.centre - QPoint(dx, 0));
    EXPECT_EQ(w.wheel.offset(), w.width) << "snapped to item 1";
    // Snapping moves the offset from dx to a full item width, but the index was announced during
    // the drag, so no second signal comes.
    EXPECT_EQ(value.count(), 1);

    // Pulled far to the right it stops a little past the first item.
    press(&w.wheel, w.centre);
    dragTo(&w.wheel, w.centre + QPoint(10 * w.width, 0));
    // The overshoot is limited to 0.35 of an item however far the pointer goes, and release brings
    // it back to 0.
    EXPECT_DOUBLE_EQ(w.wheel.offset(), -0.35 * w.width);
    EXPECT_EQ(w.wheel.currentIndex(), 0);
    release(&w.wheel, w.centre + QPoint(10 * w.width, 0));
    EXPECT_EQ(w.wheel.offset(), 0.0);
}

TEST(ValueWheel, AShortPressClicksTheItemUnderIt) {
    Wheel w;
    QSignalSpy index(&w.wheel, &ValueWheelWidget::currentIndexChanged);
    const QPoint right = w.centre + QPoint(w.width, 0);
    press(&w.wheel, right);
    dragTo(&w.wheel, right + QPoint(2, 0));
    EXPECT_EQ(w.wheel.offset(), 0.0) << "two pixels are no drag";
    // The press never became a drag, so release picks the item one width right of the centre,
    // which is item 1.
    release(&w.wheel, right + QPoint(2, 0));
    EXPECT_EQ(w.wheel.currentIndex(), 1);
    EXPECT_EQ(w.wheel.offset(), w.width);
    EXPECT_EQ(index.count(), 1);
}

TEST(ValueWheel, SettersAndWheelChangeNothingTheOwnerHears) {
    Wheel w;
    QSignalSpy index(&w.wheel, &ValueWheelWidget::currentIndexChanged);
    w.wheel.setCurrentIndex(2);
    // Index 2 does not exist in a list of two, so it drops to 1, silently.
    w.wheel.setItems({QStringLiteral("100"), QStringLiteral("200")});
    EXPECT_EQ(w.wheel.currentIndex(), 1) << "kept within the shorter list";
    QWheelEvent event(QPointF(w.centre), QPointF(w.wheel.mapToGlobal(w.centre)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w.wheel, &event);
    // An unaccepted wheel event can go on to a parent, so scrolling over the strip does not alter
    // it.
    EXPECT_FALSE(event.isAccepted());
    EXPECT_EQ(w.wheel.currentIndex(), 1);
    EXPECT_EQ(index.count(), 0);

    w.wheel.setItems({});
    // An empty list gives index 0, not -1.
    EXPECT_EQ(w.wheel.currentIndex(), 0);
    press(&w.wheel, w.centre);
    dragTo(&w.wheel, w.centre - QPoint(40, 0));
    release(&w.wheel, w.centre - QPoint(40, 0));
    EXPECT_EQ(w.wheel.offset(), 0.0) << "an empty wheel ignores presses";
    EXPECT_EQ(index.count(), 0);
}

TEST(ValueWheel, CaptionColumnLinesUpCameraSettings) {
    ValueWheelWidget wheel;
    const int column = cameraSettingLabelWidth(wheel.font());
    const QFontMetrics bold(boldFont(wheel.font(), 9));
    for (const char* name : {"[SHUTTER SPEED]", "[WHITE BALANCE]", "[EXPOSURE]", "[ISO]"})
        EXPECT_GE(column, bold.horizontalAdvance(QLatin1String(name)) + 10) << name;
    // The hint includes the caption column even while no label is set; the strip itself gives up
    // that space only once there is one, as the last checks show.
    EXPECT_EQ(wheel.sizeHint(), QSize(column + 260, 44));
    wheel.resize(400, 44);
    EXPECT_EQ(wheel.wheelRect().left(), 0);
    wheel.setLabel(QStringLiteral("ISO"));
    EXPECT_EQ(wheel.wheelRect().left(), column);
}

} // namespace

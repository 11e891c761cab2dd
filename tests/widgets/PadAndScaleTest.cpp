/*
 * Checks two controls that turn pointer positions into values: a scale of discrete steps and a
 * two-axis pad with a text field per axis. Values set by code are clamped to the range and, on the
 * pad, send no signal, while presses, drags, double clicks and typed text do. The pad's signal
 * carries x, y and a flag that is true during a drag, which the tests read as arguments 0, 1 and
 * 2. Pointer positions are computed from the widgets' own geometry, not fixed in pixels.
 */
#include "widgets/NumericLineEdit.h"
#include "widgets/OffsetScaleWidget.h"
#include "widgets/XYPadWidget.h"

#include "WidgetEvents.h"

#include <QSignalSpy>

namespace {

TEST(OffsetScale, IntegerRangesKeepTheirValue) {
    OffsetScaleWidget scale;
    scale.setIntegerRange(-15, 12);
    EXPECT_EQ(scale.items().size(), 28);
    EXPECT_EQ(scale.items().first(), QStringLiteral("-15"));
    EXPECT_EQ(scale.items().last(), QStringLiteral("+12"));
    // Item 0 stands for -15, so the value 0 sits at index 15 of the 28 items.
    EXPECT_EQ(scale.currentIndex(), 15);
    EXPECT_EQ(scale.value(), 0);
    EXPECT_EQ(scale.tickMode(), 1);
    EXPECT_EQ(scale.tickStep(), 3);
    scale.setValue(5);
    EXPECT_EQ(scale.currentText(), QStringLiteral("+5"));
    EXPECT_EQ(scale.value(), 5);
    // The ends may come in either order: this is the range -3 to 12.
    scale.setIntegerRange(12, -3);
    EXPECT_EQ(scale.value(), 5) << "kept: it lies in the new range";

    // A new scale starts at 0 when the range holds it, otherwise at the lower end: 3..9 starts at
    // 3 and -8..-2 at -8.
    const std::tuple<int, int, int> fresh[] = {{3, 9, 3}, {-8, -2, -8}, {-2, 2, 0}};
    for (const auto& [a, b, value] : fresh) {
        OffsetScaleWidget other;
        other.setIntegerRange(a, b);
        EXPECT_EQ(other.value(), value) << a << ".." << b;
    }

    OffsetScaleWidget items;
    items.setItems({QStringLiteral("a"), QStringLiteral("b")});
    items.setValue(1);
    EXPECT_EQ(items.currentIndex(), 0) << "setValue needs an integer range";
    EXPECT_EQ(items.value(), 0);
}

TEST(OffsetScale, WholeNumbersAreMajorSteps) {
    OffsetScaleWidget scale;
    scale.setItems({QStringLiteral("-1 2/3"), QStringLiteral("-1"), QStringLiteral("0"),
                    QStringLiteral("+1/3")});
    // By default the text decides: "-1" and "0" are whole and so major, while "-1 2/3" and "+1/3"
    // have a fraction and are minor. A tick mode with a step replaces this, so "-1" at index 1 is
    // no longer major under the last setting.
    const bool major[] = {false, true, true, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(scale.isMajorTick(i), major[i]) << i;
    scale.setTickMode(1, 2);
    EXPECT_TRUE(scale.isMajorTick(2));
    EXPECT_FALSE(scale.isMajorTick(3));
    scale.setTickMode(2, 3);
    EXPECT_FALSE(scale.isMajorTick(1));
}

TEST(OffsetScale, PressesPickTheNearestStep) {
    OffsetScaleWidget scale;
    scale.resize(300, 36);
    scale.setItems({QStringLiteral("only")});
    const QRectF band = scale.scaleRect();
    EXPECT_DOUBLE_EQ(scale.xForIndex(0), band.center().x()) << "one step sits in the middle";
    EXPECT_EQ(scale.indexAtX(band.left()), 0);

    scale.setIntegerRange(0, 4);
    QSignalSpy value(&scale, &OffsetScaleWidget::valueChanged);
    QSignalSpy index(&scale, &OffsetScaleWidget::currentIndexChanged);
    // This point lies 0.4 of the way from step 2 to step 3, so the nearest is 2.
    const double between = (scale.xForIndex(2) * 0.6 + scale.xForIndex(3) * 0.4);
    press(&scale, QPoint(int(between), 12));
    EXPECT_EQ(scale.currentIndex(), 2);
    EXPECT_EQ(value.count(), 1);
    dragTo(&scale, QPoint(int(scale.xForIndex(2)), 12));
    EXPECT_EQ(index.count(), 1) << "no signal while the step stays";
    // 50 px beyond the last step still picks the last step. With the press that makes two index
    // changes, and the release on the same step adds none.
    dragTo(&scale, QPoint(int(scale.xForIndex(4)) + 50, 12));
    EXPECT_EQ(scale.value(), 4);
    release(&scale, QPoint(int(scale.xForIndex(4)), 12));
    EXPECT_EQ(index.count(), 2);
}

TEST(XYPad, ClampsValuesAndReportsOnlyTheUsersChanges) {
    XYPadWidget pad;
    QSignalSpy changed(&pad, &XYPadWidget::valueChanged);
    pad.setValue(5, 0);
    EXPECT_EQ(pad.x(), 1.0);
    EXPECT_EQ(pad.xField()->text(), QStringLiteral("1.00"));
    // Reversed ends describe the same span, so the value stays and nothing is sent.
    pad.setXRange(1, -1);
    EXPECT_EQ(changed.count(), 0);
    pad.setXRange(0, 0.5);
    EXPECT_EQ(pad.x(), 0.5) << "the value follows a narrower range";
    EXPECT_EQ(pad.xField()->text(), QStringLiteral("0.50"));
    EXPECT_EQ(changed.count(), 0);
}

TEST(XYPad, ThePadMapsPointsWithYUp) {
    XYPadWidget pad;
    pad.setCircular(true);
    pad.setXRange(-120, 120);
    pad.setYRange(-120, 120);
    QSignalSpy changed(&pad, &XYPadWidget::valueChanged);
    QWidget* area = pad.pad();
    // Just outside the top-right corner of the pad's face.
    const QPoint corner(area->width() - 2, 2);
    press(area, corner);
    // On the circle of radius 120 the diagonal point has both coordinates at 120 / √2 = 84.85. Y
    // is positive although the press is near the top, where widget coordinates are smallest.
    EXPECT_NEAR(pad.x(), 84.85, 0.01) << "the corner is pulled onto the circle";
    EXPECT_NEAR(pad.y(), 84.85, 0.01);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(changed.at(0).at(2).toBool());
    dragTo(area, corner);
    EXPECT_EQ(changed.count(), 1) << "a move that changes nothing reports nothing";
    release(area, corner);
    ASSERT_EQ(changed.count(), 2) << "the release always reports";
    EXPECT_FALSE(changed.at(1).at(2).toBool());

    pad.setDefaultValue(-500, 10);
    doubleClick(area, {5, 5});
    EXPECT_EQ(pad.x(), -120.0) << "the default, clamped";
    EXPECT_EQ(pad.y(), 10.0);
    EXPECT_FALSE(changed.last().at(2).toBool());
}

TEST(XYPad, ATypedFieldValueReportsOnce) {
    QWidget window;
    auto* pad = new XYPadWidget(&window);
    // Y gets a value of its own, so the report for x can be seen to carry the untouched axis
    // along.
    pad->setValue(0, 0.25);
    showActive(window);
    NumericLineEdit* field = pad->xField();
    focus(field);
    QSignalSpy changed(pad, &XYPadWidget::valueChanged);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("0.5"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_DOUBLE_EQ(changed.at(0).at(0).toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(changed.at(0).at(1).toDouble(), 0.25);
    EXPECT_FALSE(changed.at(0).at(2).toBool());
}

} // namespace

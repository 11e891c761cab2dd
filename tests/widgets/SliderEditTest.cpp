/*
 * Checks a slider coupled to a numeric field, where a change through either part must show in the
 * other. The slider works in whole positions, by default hundredths of the value, and the tests
 * compare both directions of that mapping, including a scale with two rates. setValue updates both
 * parts silently; setValueAndNotify, typing, dragging and double clicks report through
 * valueChanged, with a flag that is true while a drag goes on. A Reports object is attached after
 * the set-up to collect those signals in order.
 */
#include "widgets/SliderEdit.h"

#include "widgets/NumericLineEdit.h"
#include "widgets/WheelUnlessFocusedSlider.h"

#include "WidgetEvents.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <QWheelEvent>

namespace {

// Keeps one value and one flag per signal under the same index. The lambda refers to this object
// by address, so it must stay in place while the edit can still send signals.
struct Reports {
    explicit Reports(SliderEdit* edit) {
        QObject::connect(edit, &SliderEdit::valueChanged, [this](double value, bool dragging) {
            values.push_back(value);
            draggings.push_back(dragging);
        });
    }
    std::vector<double> values;
    std::vector<bool> draggings;
};

TEST(SliderEdit, MapsValuesToSliderPositions) {
    struct Case {
        const char* name;
        double min, max, step;
        int decimals;
        bool integer;
        int singleStep, pageStep;
        std::vector<std::pair<int, double>> positionToValue;
    };
    // Positions are the value times 100, so a step of 0.05 is 5 positions, and a page is ten
    // steps. Position 33 means 0.33 and rounds to the nearest step, 0.35; with integers, 12345
    // means 123.45 and gives 123.
    const Case cases[] = {
        {"hundredths", 0, 1, 0.05, 2, false, 5, 50, {{33, 0.35}, {100, 1.0}}},
        {"integers", 1, 1000, 1, 0, true, 100, 1000, {{12345, 123}, {100, 1}}},
    };
    for (const Case& c : cases) {
        SliderEdit edit;
        edit.setRange(c.min, c.max);
        edit.setStep(c.step);
        if (c.integer)
            edit.useIntegerInput();
        else
            edit.setDecimals(c.decimals);
        QSlider* slider = edit.slider();
        EXPECT_EQ(slider->minimum(), int(c.min * 100)) << c.name;
        EXPECT_EQ(slider->maximum(), int(c.max * 100)) << c.name;
        EXPECT_EQ(slider->singleStep(), c.singleStep) << c.name;
        EXPECT_EQ(slider->pageStep(), c.pageStep) << c.name;
        for (const auto& [position, value] : c.positionToValue)
            EXPECT_NEAR(edit.sliderToValue(position), value, 1e-9) << c.name << " " << position;
    }
}

TEST(SliderEdit, TheTwoRateScaleGivesEachHalfOfTheSliderOneSide) {
    SliderEdit edit;
    edit.setRange(0, 50);
    edit.setSplitScale(5, 0.1, 1);
    EXPECT_EQ(edit.slider()->maximum(), 10000);
    // Values 0 to 5 fill positions 0 to 5000, and 5 to 50 fill the rest. So 27.5, halfway along
    // the upper part, lands at 5000 + 22.5 / 45 × 5000 = 7500.
    const std::pair<double, int> valueToPosition[] = {
        {2.5, 2500}, {5, 5000}, {27.5, 7500}, {50, 10000}};
    for (const auto& [value, position] : valueToPosition)
        EXPECT_EQ(edit.valueToSlider(value), position) << value;
    // Each side rounds to its own step: 2501 means 2.501 and gives 2.5 in steps of 0.1, while 7777
    // means about 29.99 and gives 30 in steps of 1.
    const std::pair<int, double> positionToValue[] = {{2501, 2.5}, {7777, 30}, {0, 0}, {10000, 50}};
    for (const auto& [position, value] : positionToValue)
        EXPECT_NEAR(edit.sliderToValue(position), value, 1e-9) << position;

    // A split at either end gives the whole travel to the other side.
    edit.setSplitScale(0, 0.1, 1);
    EXPECT_EQ(edit.valueToSlider(50), 10000);
    EXPECT_EQ(edit.valueToSlider(5), 5500);
    edit.setSplitScale(50, 0.1, 1);
    EXPECT_EQ(edit.valueToSlider(25), 2500);

    edit.useIntegerInput();
    // Back on the linear scale, the maximum is the range's end times 100, so 50 gives 5000.
    EXPECT_EQ(edit.slider()->maximum(), 5000) << "integer input turns the two-rate scale off";
}

TEST(SliderEdit, SetValueRoundsToTheStepAndReportsNothing) {
    SliderEdit edit;
    edit.setRange(0, 100);
    edit.setStep(1);
    Reports reports(&edit);
    // Rounded to the step of 1 this is 37, and both parts show the rounded value: the field as
    // 37.0, the slider as 3700.
    edit.setValue(37.4);
    EXPECT_EQ(edit.field()->text(), QStringLiteral("37.0"));
    EXPECT_EQ(edit.slider()->value(), 3700);
    edit.setValue(250);
    EXPECT_EQ(edit.editValue(), 100.0) << "clamped";
    EXPECT_TRUE(reports.values.empty());
    edit.setValueAndNotify(12);
    ASSERT_EQ(reports.values.size(), 1u);
    EXPECT_EQ(reports.values[0], 12.0);
    EXPECT_FALSE(reports.draggings[0]);
}

TEST(SliderEdit, DoubleClickRestoresTheDefault) {
    // Runs the same check on the slider and on the field. The plus turns each lambda into a plain
    // function pointer; without it the two would have different types and could not share one
    // list.
    for (QWidget* (*part)(SliderEdit&) : {+[](SliderEdit& e) -> QWidget* { return e.slider(); },
                                          +[](SliderEdit& e) -> QWidget* { return e.field(); }}) {
        SliderEdit edit;
        edit.setRange(1, 1000);
        edit.setStep(5);
        // 22 is not a multiple of the step 5, so it would come back as another number if the
        // default were rounded.
        edit.setDefaultValue(22);
        edit.setValue(500);
        Reports reports(&edit);
        doubleClick(part(edit), {5, 5});
        EXPECT_EQ(edit.editValue(), 22.0) << "not rounded to the step";
        EXPECT_EQ(edit.slider()->value(), 2200);
        ASSERT_EQ(reports.values.size(), 1u);
        EXPECT_FALSE(reports.draggings[0]);
    }
}

TEST(SliderEdit, ShiftDragMovesFiveStepsPerPixelAndReportsTheEndOnce) {
    struct Case {
        bool integer;
        double start, expected;
    };
    // The 50 px drag moves the value ten steps, one for every 5 px: 2.0 + 10 × 0.1 = 3.0. Integer
    // input moves by whole numbers, so 20 + 10 × 1 = 30.
    for (const Case& c : {Case{false, 2.0, 3.0}, Case{true, 20, 30}}) {
        SliderEdit edit;
        edit.setRange(0, 100);
        edit.setStep(0.1);
        if (c.integer)
            edit.useIntegerInput();
        edit.setValue(c.start);
        edit.resize(300, 30);
        Reports reports(&edit);
        QWidget* slider = edit.slider();
        press(slider, {10, 5}, Qt::ShiftModifier);
        dragTo(slider, {35, 5}, Qt::ShiftModifier);
        dragTo(slider, {60, 5}, Qt::ShiftModifier);
        EXPECT_NEAR(edit.editValue(), c.expected, 1e-9) << "50 px with Shift";
        release(slider, {60, 5}, Qt::ShiftModifier);
        // The two moves each report as dragging, and the release adds one final report. The size
        // is asserted because the lines below index up to 2.
        ASSERT_EQ(reports.values.size(), 3u);
        EXPECT_TRUE(reports.draggings[0]);
        EXPECT_TRUE(reports.draggings[1]);
        EXPECT_FALSE(reports.draggings[2]) << "the final value, once";
        EXPECT_NEAR(reports.values[2], c.expected, 1e-9);
    }
}

TEST(SliderEdit, ATypedValueIsReportedOnceAsTheFieldShowsIt) {
    SliderEdit edit;
    edit.setRange(0, 10);
    edit.setValue(1);
    Reports reports(&edit);
    // Setting the text counts as user input here, unlike setValue on the edit. The field then
    // rewrites "2" as "2.0", and the single report shows that this second text change is not sent
    // on.
    edit.field()->setText(QStringLiteral("2"));
    EXPECT_EQ(edit.field()->text(), QStringLiteral("2.0"));
    EXPECT_EQ(edit.slider()->value(), 200);
    ASSERT_EQ(reports.values.size(), 1u);
    EXPECT_EQ(reports.values[0], 2.0);
    EXPECT_FALSE(reports.draggings[0]);
}

TEST(SliderEdit, ScrubbingTheFieldReportsItsStepsThenItsEnd) {
    QWidget window;
    auto* edit = new SliderEdit(&window);
    edit->setRange(0, 100);
    edit->setStep(1);
    edit->setValue(10);
    showActive(window);
    NumericLineEdit* field = edit->field();
    focus(field);
    Reports reports(edit);
    press(field, {10, 5});
    // 10 px in the field are 5 steps of 1, at two pixels a step, so 10 becomes 15. The move and
    // the release both report 15, and the flag tells them apart.
    dragTo(field, {20, 5});
    release(field, {20, 5});
    ASSERT_EQ(reports.values.size(), 2u);
    EXPECT_EQ(reports.values[0], 15.0);
    EXPECT_TRUE(reports.draggings[0]);
    EXPECT_EQ(reports.values[1], 15.0);
    EXPECT_FALSE(reports.draggings[1]);
    EXPECT_EQ(edit->slider()->value(), 1500);
}

TEST(SliderEdit, TheWheelPassesToThePanelUnlessTheSliderHasFocus) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit(&window);
    auto* edit = new SliderEdit(&window);
    layout->addWidget(other);
    layout->addWidget(edit);
    edit->setRange(0, 100);
    edit->setValue(50);
    showActive(window);
    focus(other);
    QWidget* slider = edit->slider();
    // The event is sent directly and handled before sendEvent returns, so its accepted flag can be
    // read at once. An angle of -120 is one notch of a common wheel.
    const auto wheel = [slider] {
        const QPointF at(10, 5);
        QWheelEvent event(at, slider->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &event);
        return event.isAccepted();
    };
    EXPECT_FALSE(wheel()) << "left for the enclosing panel to scroll";
    EXPECT_EQ(edit->editValue(), 50.0);
    focus(slider);
    wheel();
    // How far one notch moves the value depends on the application's scroll settings, so the test
    // asks just for a change.
    EXPECT_NE(edit->editValue(), 50.0);
}

TEST(SliderEdit, WidthsAndInputModes) {
    SliderEdit edit;
    edit.setTotalWidth(100);
    // At least 45 wide, and as wide as the range's ends need ("-360.0").
    const int field = edit.field()->minimumWidth();
    EXPECT_GE(field, 45);
    EXPECT_EQ(edit.field()->maximumWidth(), field);
    EXPECT_GE(field, edit.field()->fontMetrics().horizontalAdvance(QStringLiteral("-360.0")));
    EXPECT_EQ(edit.minimumWidth(), 100);
    EXPECT_EQ(edit.maximumWidth(), 100);
    // QWIDGETSIZE_MAX is Qt's value for no maximum, so the layout may give the slider whatever the
    // field leaves.
    EXPECT_EQ(edit.slider()->maximumWidth(), QWIDGETSIZE_MAX) << "the slider stays free";

    edit.setRange(0, 50);
    edit.setSplitScale(5, 0.1, 1);
    // The value is set on the two-rate scale before the switch, so the checks show that integer
    // input both redraws the existing value, 2.25 as 2, and resets the slider's range.
    edit.setValue(2.25);
    edit.useIntegerInput();
    EXPECT_EQ(edit.field()->text(), QStringLiteral("2"))
        << "the value is shown again as an integer";
    EXPECT_EQ(edit.slider()->maximum(), 5000) << "the linear scale again";
}

} // namespace

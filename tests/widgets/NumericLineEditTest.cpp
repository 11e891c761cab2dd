/*
 * Drives a numeric text field the way its owner and its user would, and checks the text shown and
 * the signals sent. Setters stand for the owner and must report nothing, while simulated presses,
 * drags and keys stand for the user and must report through valueChanged. Its second argument
 * tells a drag in progress from a final value. Tests that depend on focus build a FieldWindow,
 * whose second field takes the focus to end an edit. Recorders are attached after the set-up, so
 * what they hold comes from the action under test.
 */
#include "widgets/NumericLineEdit.h"

#include "WidgetEvents.h"

#include <QLocale>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <memory>

namespace {

// The two vectors grow together, so one index in both describes one signal. The connected lambda
// holds this object's address, so a Reports has to stay where it was built and must not be copied
// or moved.
struct Reports {
    explicit Reports(NumericLineEdit* field) {
        QObject::connect(field, &NumericLineEdit::valueChanged,
                         [this](double value, bool dragging) {
                             values.push_back(value);
                             draggings.push_back(dragging);
                         });
    }
    std::vector<double> values;
    std::vector<bool> draggings;
};

// A field in an active window, with a second widget to take the focus.
struct FieldWindow {
    // The window becomes the parent of both fields and deletes them with itself, so the raw
    // pointers are valid as long as the FieldWindow lives.
    FieldWindow() {
        auto* layout = new QVBoxLayout(&window);
        field = new NumericLineEdit(&window);
        other = new NumericLineEdit(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        showActive(window);
    }
    QWidget window;
    NumericLineEdit* field = nullptr;
    NumericLineEdit* other = nullptr;
};

TEST(NumericLineEdit, ShowsValuesInItsModeAndRange) {
    NumericLineEdit fresh;
    EXPECT_EQ(fresh.text(), QStringLiteral("0.00"));
    double bottom = 0;
    double top = 0;
    fresh.range(bottom, top);
    EXPECT_EQ(bottom, -360.0);
    EXPECT_EQ(top, 360.0);

    struct Case {
        bool integer;
        int decimals;
        double bottom, top, value;
        const char* shown;
    };
    const Case cases[] = {
        {false, 1, 0, 10000, 2.34, "2.3"},
        {false, 1, 0, 10000, 1234.56, "1234.6"}, // no group separator
        {true, 0, -10, 10, 2.5, "3"},
        {true, 0, -10, 10, -2.5, "-3"},    // halves away from zero
        {false, 2, 0, 100, 500, "100.00"}, // the nearer bound
        {true, 0, 0, 100, -7, "0"},
    };
    for (const Case& c : cases) {
        NumericLineEdit field;
        if (c.integer)
            field.useIntegerValidator();
        field.setDecimals(c.decimals);
        field.setRange(c.bottom, c.top);
        field.setValue(c.value);
        EXPECT_EQ(field.text(), QString::fromLatin1(c.shown)) << c.value;
    }

    NumericLineEdit field;
    field.setValue(42);
    // The spies are attached after the first setValue(42), so the change from 0.00 to 42.00 is not
    // counted.
    QSignalSpy textChanged(&field, &QLineEdit::textChanged);
    QSignalSpy valueChanged(&field, &NumericLineEdit::valueChanged);
    field.setValue(42);
    EXPECT_EQ(textChanged.count(), 0) << "the same value changes no text";
    field.setValue(43);
    EXPECT_EQ(textChanged.count(), 1);
    EXPECT_EQ(valueChanged.count(), 0) << "an owner's value is not reported";
}

TEST(NumericLineEdit, ReadsTheUsersLocaleAndFallsBackToPlainNumbers) {
    const QLocale saved;
    // The default locale belongs to the whole process, so the saved one has to be restored for
    // later tests. The checks in between are EXPECTs, which go on after a failure; an ASSERT would
    // return before the restore.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        NumericLineEdit field;
        field.setDecimals(1);
        field.setValue(1.5);
        EXPECT_EQ(field.text(), QStringLiteral("1,5"));
        EXPECT_DOUBLE_EQ(field.value(), 1.5);
        // German writes the decimal sign as a comma and uses the point to group thousands, so this
        // text has to be read the second way. The "x" below fails both ways and counts as 0.
        field.setText(QStringLiteral("2.25"));
        EXPECT_DOUBLE_EQ(field.value(), 2.25) << "read in the C locale when the user's fails";
        field.setText(QStringLiteral("x"));
        EXPECT_EQ(field.value(), 0.0);
    }
    QLocale::setDefault(saved);
}

TEST(NumericLineEdit, ScrubbingStepsTwoPixelsAtATime) {
    struct Case {
        double start;
        int dx;
        double step;
        bool wrap;
        double expected;
    };
    // Two pixels make one step. From 0, 10 px give 5 steps of 0.5, so 2.5, while 1 px is less than
    // a step and leaves 0. From 355, 20 px give 365, which wraps to 5 or, without wrapping, stops
    // at the bound 360. From -360, -20 px give -370, which wraps to -10.
    const Case cases[] = {
        {0, 10, 0.5, false, 2.5}, {0, 1, 0.5, false, 0.0},   {0, -10, 0.5, false, -2.5},
        {355, 20, 1, true, 5},    {-360, -20, 1, true, -10}, {355, 20, 1, false, 360},
    };
    for (const Case& c : cases) {
        FieldWindow w;
        NumericLineEdit* field = w.field;
        field->setValue(c.start);
        field->setDragStep(c.step);
        field->wrapAngle = c.wrap;
        focus(field);
        Reports reports(field);
        press(field, {20, 5});
        dragTo(field, {20 + c.dx, 5});
        ASSERT_EQ(reports.values.size(), 1u);
        EXPECT_DOUBLE_EQ(reports.values[0], c.expected) << c.start << " + " << c.dx << " px";
        EXPECT_TRUE(reports.draggings[0]);
        release(field, {20 + c.dx, 5});
        // The 1 px case ends where it started: its move is still reported, with the value 0, but
        // its release adds nothing, so the count stays at 1.
        const bool changed = c.expected != c.start;
        EXPECT_EQ(reports.values.size(), changed ? 2u : 1u) << "the release reports once";
        if (changed) {
            EXPECT_DOUBLE_EQ(reports.values[1], c.expected);
            EXPECT_FALSE(reports.draggings[1]);
        }
        EXPECT_FALSE(field->hasFocus()) << "the release leaves the field";
    }
}

TEST(NumericLineEdit, ATypedValueOutsideTheRangeIsClampedWhenCommitted) {
    FieldWindow w;
    NumericLineEdit* field = w.field;
    field->useIntegerValidator();
    field->setRange(0, 100);
    field->setValue(20);
    focus(field);
    // Both signals write to one list, so their order can be checked as well as their number.
    QStringList log;
    QObject::connect(field, &QLineEdit::editingFinished, [&log] { log << "editingFinished"; });
    QObject::connect(field, &NumericLineEdit::valueChanged, [&log](double value, bool dragging) {
        log << QStringLiteral("value %1 %2").arg(value).arg(int(dragging));
    });
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("500"));
    // The field accepts 500 while typing although the range ends at 100; the clamp waits for
    // Return.
    EXPECT_EQ(field->text(), QStringLiteral("500"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), QStringLiteral("100"));
    // editingFinished may be logged more than once, so only a lower bound is set here, while the
    // value itself must appear exactly once.
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log[0], QStringLiteral("editingFinished"));
    EXPECT_EQ(log[1], QStringLiteral("value 100 0"));
    EXPECT_EQ(log.count(QStringLiteral("value 100 0")), 1);
}

TEST(NumericLineEdit, CommitsCompareWithTheValueTheFieldWasEnteredWith) {
    FieldWindow w;
    NumericLineEdit* field = w.field;
    field->useIntegerValidator();
    field->setRange(0, 100);
    field->setValue(0);
    // A click leaves the field at 0; then its owner shows 5.
    press(field, {5, 5});
    release(field, {5, 5});
    focus(w.other);
    field->setValue(5);
    Reports reports(field);

    // A visit by keyboard that changes nothing reports nothing.
    focus(field);
    focus(w.other);
    EXPECT_TRUE(reports.values.empty());

    // Typing the value of the last press still commits.
    focus(field);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("0"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(reports.values.size(), 1u);
    EXPECT_EQ(reports.values[0], 0.0);
    EXPECT_FALSE(reports.draggings[0]);
}

// The typed 99 lies within the default range of -360 to 360, so leaving the field normally would
// commit it. The missing report therefore shows that cancelEdit puts the old value back before the
// focus goes.
TEST(NumericLineEdit, CancelEditRestoresTheValueWithoutReporting) {
    FieldWindow w;
    NumericLineEdit* field = w.field;
    field->setValue(12.5);
    focus(field);
    Reports reports(field);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("99"));
    field->cancelEdit();
    EXPECT_EQ(field->text(), QStringLiteral("12.50"));
    EXPECT_FALSE(field->hasFocus());
    EXPECT_TRUE(reports.values.empty());
}

TEST(NumericLineEdit, AClickEditsAndASecondClickPlacesTheCursor) {
    FieldWindow w;
    NumericLineEdit* field = w.field;
    field->setValue(3);
    // The focus is given by code, which does not start an edit: the first press still selects
    // everything, and from its release on, a click just moves the cursor.
    focus(field);
    press(field, {5, 5});
    EXPECT_EQ(field->selectedText(), field->text()) << "a press selects all";
    release(field, {5, 5});
    press(field, {5, 5});
    release(field, {5, 5});
    EXPECT_TRUE(field->selectedText().isEmpty()) << "while editing a click only places the cursor";
    EXPECT_TRUE(field->hasFocus());
}

} // namespace

/*
 * Plays user edits into the colour picker popup and checks the paint it holds, the signals it
 * sends and when it closes. Several tests skip the mouse and call the child widgets' callbacks
 * directly, or emit a field's signal by hand. A recorder connected to the popup keeps signal names
 * in order and counts gradient reports made during and after a drag. A fake project palette stands
 * behind the linked swatch tests and logs the calls made on it. Loading a paint must stay silent
 * while an edit reports, so tests load first and then look for what an edit adds.
 */
#include "FakeProjectPalette.h"
#include "SwatchGridInput.h"
#include "color/ColorEditWidgets.h"
#include "color/ColorPickerPopup.h"
#include "color/PalettePanelWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Records the popup's signals in the order they arrive. The connections capture this object, so it
// must be alive whenever the popup sends one.
struct Reports {
    explicit Reports(ColorPickerPopup& picker) {
        QObject::connect(&picker, &ColorPickerPopup::gradientChanged,
                         [this](const GradientData&, bool d) { add("gradient", d); });
        QObject::connect(&picker, &ColorPickerPopup::fillPaintChanged,
                         [this](const FillPaintData&, bool d) { add("fill", d); });
        QObject::connect(&picker, &ColorPickerPopup::primaryColorChanged,
                         [this](QColor) { names << QStringLiteral("primary"); });
        QObject::connect(&picker, &ColorPickerPopup::secondaryColorChanged,
                         [this](QColor) { names << QStringLiteral("secondary"); });
        QObject::connect(&picker, &ColorPickerPopup::gradientEnabledChanged,
                         [this](bool) { names << QStringLiteral("enabled"); });
        QObject::connect(&picker, &ColorPickerPopup::gradientDirectionChanged,
                         [this](int) { names << QStringLiteral("direction"); });
    }
    // Every call adds a name, but only gradient signals are counted by drag state. A fill signal
    // comes along with the gradient one, and counting both would double the numbers.
    void add(const char* name, bool dragging) {
        names << QString::fromLatin1(name);
        if (QLatin1String(name) == QLatin1String("gradient"))
            (dragging ? draggingReports : finalReports)++;
    }
    QStringList names;
    int draggingReports = 0;
    int finalReports = 0;
};

class ColorPicker : public ::testing::Test {
protected:
    ColorPicker()
        : picker(nullptr, {true, false, true}) {}
    // Declared before the picker, so it is built first and destroyed last, and the picker has a
    // palette for its whole life.
    FakePalette palette;
    ColorPickerPopup picker;
};

TEST_F(ColorPicker, LoadingReportsNothingAndEditsReportInOrder) {
    Reports reports(picker);
    // The setters in this block load state from outside. If they reported, an owner that loads the
    // picker in answer to a report would be called again.
    picker.setGradient(GradientData::fromColors(Qt::red, Qt::blue, 0));
    picker.setFillPaint(FillPaintData());
    picker.setSelectedStopIndex(3);
    picker.setModeOptions({});
    picker.setLinkedColorTarget(5);
    EXPECT_TRUE(reports.names.isEmpty());

    picker.setGradient(GradientData::fromColors(Qt::red, Qt::blue, 0));
    picker.hexField()->setText(QStringLiteral("12ab34"));
    // Setting the text from code does not finish an edit in Qt, so the signal that normally
    // follows Enter or loss of focus is sent by hand.
    emit picker.hexField()->editingFinished();
    // One edit sends six signals in this fixed order, with the paint itself ahead of the older
    // per-value ones.
    EXPECT_EQ(reports.names,
              (QStringList{"gradient", "fill", "primary", "secondary", "enabled", "direction"}));
    EXPECT_EQ(picker.gradient().stops[0].color, QColor(0x12, 0xAB, 0x34, 255));

    // With live updates off, the same kind of edit sends nothing.
    picker.liveUpdates = false;
    reports.names.clear();
    picker.hexField()->setText(QStringLiteral("#000000"));
    emit picker.hexField()->editingFinished();
    EXPECT_TRUE(reports.names.isEmpty());
}

// Six digits give an opaque colour even if the old one was translucent, and eight digits carry
// alpha last. Five or seven digits are refused, and the field returns to the stop's colour.
TEST_F(ColorPicker, HexTextSetsTheStopOrIsPutBack) {
    const struct {
        const char* text;
        QColor expected;
    } cases[] = {
        {"12ab34", QColor(0x12, 0xAB, 0x34, 255)},
        {"#12AB34CC", QColor(0x12, 0xAB, 0x34, 0xCC)},
        {"12AB3", QColor(10, 20, 30, 40)},
        {"#12AB34C", QColor(10, 20, 30, 40)},
    };
    for (const auto& c : cases) {
        // Reloaded for each case, so a refused text must show this colour and not the result of
        // the case before.
        picker.setGradient(GradientData::fromColor(QColor(10, 20, 30, 40)));
        picker.hexField()->setText(QString::fromLatin1(c.text));
        emit picker.hexField()->editingFinished();
        EXPECT_EQ(picker.gradient().firstColor(), c.expected) << c.text;
        // The field is rewritten after each edit to its full form, which is "#" plus eight digits,
        // even if six were typed.
        EXPECT_EQ(picker.hexField()->text().size(), 9) << c.text;
    }
    // The last case was refused, so the field shows the loaded colour: 10, 20, 30, 40 is 0A, 14,
    // 1E, 28 in hex.
    EXPECT_EQ(picker.hexField()->text(), QStringLiteral("#0A141E28"));
}

TEST_F(ColorPicker, SolidAndGradientModesAndStopsThatNeverPass) {
    Reports reports(picker);
    picker.setGradient(GradientData::fromColor(Qt::white));
    // Going from solid to gradient needs a second stop, which is added at 1.0 in the colour of the
    // first, so the look does not change yet.
    picker.modeButton(1)->click();
    ASSERT_EQ(picker.gradient().stops.size(), 2u);
    EXPECT_EQ(picker.gradient().stops[1].position, 1.0);
    EXPECT_EQ(picker.gradient().stops[1].color, QColor(Qt::white));
    EXPECT_EQ(reports.names.first(), QStringLiteral("enabled")) << "announced before the paint";
    EXPECT_TRUE(picker.stopRamp()->isVisibleTo(&picker));

    picker.stopRamp()->onStopAdded(0.5);
    ASSERT_EQ(picker.gradient().stops.size(), 3u);
    // A stop added at 0.5 lands between those at 0 and 1, so its index is 1, and it becomes the
    // selected one.
    EXPECT_EQ(picker.selectedStopIndex(), 1);
    // A stop is held 0.001 short of its neighbour. The next stop is at 1.0, so a move to 5.0 ends
    // at 0.999 and the indexes keep their order.
    picker.stopRamp()->onStopMoved(1, 5.0);
    EXPECT_NEAR(picker.gradient().stops[1].position, 0.999, 1e-9);
    picker.stopRamp()->onStopMoved(0, -1.0);
    EXPECT_EQ(picker.gradient().stops[0].position, 0.0);
    // The neighbour now sits at 0.999, so the limit for the first stop is 0.999 - 0.001 = 0.998.
    picker.stopRamp()->onStopMoved(0, 0.9995);
    EXPECT_NEAR(picker.gradient().stops[0].position, 0.998, 1e-9);

    // Removing down to one stop makes the paint solid again.
    picker.stopRamp()->onStopRemoved(2);
    // The higher index went first, so index 1 still names the stop that was there before.
    picker.stopRamp()->onStopRemoved(1);
    EXPECT_EQ(picker.gradient().stops.size(), 1u);
    EXPECT_EQ(picker.fillPaint().paintMode, FillPaintData::FirstColor);
    EXPECT_FALSE(picker.stopRamp()->isVisibleTo(&picker));
    picker.modeButton(1)->click();
    // Returning to solid drops the second stop that the gradient button added and puts the
    // selection back on the first.
    picker.modeButton(0)->click();
    EXPECT_EQ(picker.gradient().stops.size(), 1u);
    EXPECT_EQ(picker.selectedStopIndex(), 0);
}

TEST_F(ColorPicker, ADragReportsAtMostEvery32MsThenOnceMore) {
    Reports reports(picker);
    picker.setGradient(GradientData::fromColor(Qt::red));
    SaturationValuePicker* square = picker.saturationValuePicker();
    square->onDragStarted();
    QElapsedTimer clock;
    clock.start();
    int value = 0;
    while (clock.elapsed() < 1000) {
        // Stands in for the mouse: the square's own value is set before its callback runs, and it
        // wraps after 255.
        square->value = ++value % 256;
        square->onChanged(square->saturation, square->value);
        // Runs the event loop, so a report that waits on a timer can go out during the drag.
        QTest::qWait(2);
    }
    // One report per 32 ms gives 1000 / 32 = 31.25, so at most 31 in the second. The lower bound
    // only shows that reports do flow during the drag.
    EXPECT_LE(reports.draggingReports, 31);
    EXPECT_GE(reports.draggingReports, 5);
    EXPECT_EQ(reports.finalReports, 0);
    const int during = reports.draggingReports;
    square->onDragFinished();
    EXPECT_LE(reports.draggingReports, during + 1) << "the last change, if still pending";
    EXPECT_EQ(reports.finalReports, 1);
    // Holding reports back must not lose the last value, which is read from the paint itself.
    EXPECT_EQ(picker.gradient().firstColor().value(), value % 256);

    // A drag without a change sends only the final report.
    reports.draggingReports = reports.finalReports = 0;
    square->onDragStarted();
    square->onDragFinished();
    EXPECT_EQ(reports.draggingReports, 0);
    EXPECT_EQ(reports.finalReports, 1);
}

TEST_F(ColorPicker, TheTitleShowsTheLinkAndUnlinks) {
    palette.palette.swatches.append(
        {QStringLiteral("sky"), QStringLiteral("Sky"), GradientData::fromColor(Qt::cyan), 1});
    // The link names a swatch that the palette holds, so the title can show the swatch's name.
    palette.link.link(QStringLiteral("sky"));
    picker.setLinkedColorTarget(0);
    EXPECT_EQ(picker.titleLabel()->text(), QStringLiteral("Linked · Sky"));
    EXPECT_TRUE(picker.unlinkButton()->isVisibleTo(&picker));
    picker.unlinkButton()->click();
    EXPECT_EQ(picker.titleLabel()->text(), QStringLiteral("Color"));
    EXPECT_FALSE(picker.unlinkButton()->isVisibleTo(&picker));
    // No swatch has this id, so the title still says the target is linked but has no name to add.
    palette.link.link(QStringLiteral("gone"));
    picker.setLinkedColorTarget(0);
    EXPECT_EQ(picker.titleLabel()->text(), QStringLiteral("Linked"));
    // Without live updates the picker does not present the target as linked, although the link
    // itself is still there.
    picker.liveUpdates = false;
    picker.setLinkedColorTarget(0);
    EXPECT_EQ(picker.titleLabel()->text(), QStringLiteral("Color"));
}

TEST_F(ColorPicker, LinkedSwatchesAreAppliedOnlyWhereTheyReachSomething) {
    palette.palette.swatches.append(
        {QStringLiteral("s"), QStringLiteral("S"), GradientData::fromColor(Qt::green), 1});
    Reports reports(picker);
    PalettePanelWidget* panel = picker.palettePanel();
    // The swatch was appended straight to the fake's list, so the change has to be announced for
    // the panel to show it.
    emit projectPaletteNotifier().changed();
    for (const int target : {11, 2}) {
        picker.setLinkedColorTarget(target);
        // Puts red back for each target, so the green checked below can only come from the click.
        picker.setGradient(GradientData::fromColor(Qt::red));
        SwatchGrid* linked = panel->swatchGrid(QStringLiteral("project"));
        ASSERT_EQ(linked->count(), 1);
        clickSwatch(linked, 0);
        EXPECT_EQ(picker.gradient().firstColor(), QColor(Qt::green)) << target;
    }
    // Both clicks changed the colour shown, yet only target 11 led to a call on the palette;
    // target 2 got the paint alone.
    EXPECT_EQ(palette.calls, QStringList{QStringLiteral("apply s 11")});
    EXPECT_TRUE(reports.names.isEmpty()) << "the link, not the picker, changes the owner";

    // Adding a linked colour takes the paint shown and links the target.
    picker.setLinkedColorTarget(7);
    picker.setGradient(GradientData::fromColor(Qt::magenta));
    panel->addLinkedColorButton()->click();
    ASSERT_EQ(palette.palette.swatches.size(), 2);
    EXPECT_EQ(palette.palette.swatches.last().paint.firstColor(), QColor(Qt::magenta));
    // The new swatch is stored first and then applied to target 7 by its new id.
    EXPECT_EQ(palette.calls.last(), QStringLiteral("apply new1 7"));
}

TEST_F(ColorPicker, InlineEditingKeepsTheOpenerOutOfIt) {
    palette.palette.swatches.append(
        {QStringLiteral("a"), QStringLiteral("A"), GradientData::fromColor(Qt::yellow), 1});
    palette.palette.swatches.append(
        {QStringLiteral("b"), QStringLiteral("B"), GradientData::fromColor(Qt::blue), 1});
    picker.setGradient(GradientData::fromColor(Qt::red));
    Reports reports(picker);
    // The editor takes over the colour controls, so the opener's red has to be kept aside until
    // the edit ends.
    picker.beginInlineSwatchEdit(QStringLiteral("project"), QStringLiteral("a"));
    EXPECT_TRUE(picker.inlineEditBar()->isVisibleTo(&picker));
    EXPECT_EQ(picker.gradient().firstColor(), QColor(Qt::yellow));
    // Another edit first restores (and reports) what the opener had.
    picker.beginInlineSwatchEdit(QStringLiteral("project"), QStringLiteral("b"));
    EXPECT_EQ(reports.finalReports, 1);
    EXPECT_EQ(picker.gradient().firstColor(), QColor(Qt::blue));
    // This is the same colour as Qt::green, which the stored swatch is compared with below.
    picker.hexField()->setText(QStringLiteral("00ff00"));
    emit picker.hexField()->editingFinished();
    picker.commitInlineSwatchEdit();
    EXPECT_EQ(reports.finalReports, 1) << "Done reports nothing";
    EXPECT_EQ(palette.calls.last(), QStringLiteral("update b"));
    // Index 1 is swatch "b", the second one appended. The first edit ended without a commit.
    EXPECT_EQ(palette.palette.swatches[1].paint.firstColor(), QColor(Qt::green));
    EXPECT_FALSE(picker.inlineEditBar()->isVisibleTo(&picker));

    picker.setGradient(GradientData::fromColor(Qt::red));
    picker.beginInlineSwatchEdit(QStringLiteral("project"), QStringLiteral("a"));
    picker.cancelInlineSwatchEdit();
    EXPECT_EQ(picker.gradient().firstColor(), QColor(Qt::red));
    // A cancel gives the opener its red back and reports it, which raises the count from 1 to 2.
    EXPECT_EQ(reports.finalReports, 2);
    // Unknown swatches and a bare swatch editor refuse.
    picker.beginInlineSwatchEdit(QStringLiteral("project"), QStringLiteral("zz"));
    EXPECT_FALSE(picker.isInlineEditActive());
    // With the second option set the popup is itself a swatch editor, so it starts no inline edit
    // and shows no pin.
    ColorPickerPopup bare(nullptr, {false, true, true});
    EXPECT_EQ(bare.objectName(), QStringLiteral("SwatchColorEditor"));
    bare.beginInlineSwatchEdit(QStringLiteral("project"), QStringLiteral("a"));
    EXPECT_FALSE(bare.isInlineEditActive());
    bare.setPinVisible(true);
    EXPECT_FALSE(bare.isPinVisible());
}

TEST(ColorPickerEyedropper, SamplesAreMadeOpaqueOrRefused) {
    // A nearly transparent sample is refused like an invalid one: at alpha 8 too little colour is
    // left to scale up.
    EXPECT_FALSE(ColorPickerPopup::normalizedSample(QColor(200, 0, 0, 8)).isValid());
    EXPECT_FALSE(ColorPickerPopup::normalizedSample(QColor()).isValid());
    // The channels are divided by the alpha: 64 * 255 / 128 = 127.5 and 32 * 255 / 128 = 63.75,
    // hence the tolerance of one.
    const QColor half = ColorPickerPopup::normalizedSample(QColor(64, 32, 0, 128));
    EXPECT_NEAR(half.red(), 128, 1);
    EXPECT_NEAR(half.green(), 64, 1);
    EXPECT_EQ(half.blue(), 0);
    EXPECT_EQ(half.alpha(), 255);
    EXPECT_EQ(ColorPickerPopup::normalizedSample(QColor(1, 2, 3)), QColor(1, 2, 3));
}

// A window of one colour to pick from.
class Swatch : public QWidget {
public:
    // Shows itself on construction, so a test must wait for the exposed window before it samples
    // or clicks.
    explicit Swatch(QColor color) {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, color);
        setPalette(p);
        resize(60, 60);
        show();
    }
    // In screen coordinates, which the pen function takes; the mouse events in the test use local
    // ones.
    QPoint centre() const { return mapToGlobal(rect().center()); }
};

TEST(ColorPickerEyedropper, APickKeepsTheStopsAlphaAndACancelRestoresEverything) {
    FakePalette palette;
    Swatch source(QColor(200, 40, 40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&source));
    ColorPickerPopup picker(nullptr, {false, false, true});
    FillPaintData textured;
    // Half alpha and a texture make two things visible: a pick keeps the stop's alpha, and a
    // cancel brings the texture back.
    textured.paint = GradientData::fromColor(QColor(0, 0, 255, 128));
    textured.texture.textureId = 3;
    picker.setFillPaint(textured);
    Reports reports(picker);

    picker.startDetachedEyeDropper();
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    QTest::mousePress(&source, Qt::LeftButton, {}, source.rect().center());
    // The source is opaque, so the 128 comes from the stop and only the colour comes from the
    // pick.
    EXPECT_EQ(picker.gradient().firstColor(), QColor(200, 40, 40, 128));
    EXPECT_EQ(reports.finalReports, 1) << "reported at the press";
    QTest::mouseRelease(&source, Qt::LeftButton, {}, source.rect().center());
    EXPECT_FALSE(picker.isEyedropperActive());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    picker.startDetachedEyeDropper();
    // The right button cancels. What returns is the state before this second pick, so the colour
    // of the first pick stays.
    QTest::mousePress(&source, Qt::RightButton, {}, source.rect().center());
    QTest::mouseRelease(&source, Qt::RightButton, {}, source.rect().center());
    EXPECT_EQ(picker.fillPaint().texture.textureId, 3);
    EXPECT_EQ(picker.gradient().firstColor(), QColor(200, 40, 40, 128));

    // A pen: the tip picks and ends at once, the barrel cancels, no pick
    // running leaves the press to others.
    picker.setFillPaint(textured);
    // False means the press was not used and may go on to other handlers. True, as in the calls
    // below, means the pick took it.
    EXPECT_FALSE(ColorPickerPopup::eyedropperPenPress(source.centre(), 1));
    picker.startDetachedEyeDropper();
    EXPECT_TRUE(ColorPickerPopup::eyedropperPenPress(source.centre(), 4));
    EXPECT_TRUE(picker.isEyedropperActive()) << "the eraser is swallowed";
    // The pen's tip ends the pick at the press, whereas the mouse test above also sends a release
    // first.
    EXPECT_TRUE(ColorPickerPopup::eyedropperPenPress(source.centre(), 1));
    EXPECT_FALSE(picker.isEyedropperActive());
    EXPECT_EQ(picker.gradient().firstColor(), QColor(200, 40, 40, 128));
    picker.setFillPaint(textured);
    picker.startDetachedEyeDropper();
    EXPECT_TRUE(ColorPickerPopup::eyedropperPenPress(source.centre(), 2));
    EXPECT_EQ(picker.fillPaint(), textured);
}

TEST(ColorPickerClosing, PenPressesOutsideClosePickersThatAreNotHeld) {
    FakePalette palette;
    ColorPickerPopup picker;
    picker.showAt(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    // Lies 50 pixels beyond the popup's lower right corner, clear of its frame.
    const QPoint outside = picker.frameGeometry().bottomRight() + QPoint(50, 50);
    picker.beginCloseHold();
    closePopupsOutside(outside);
    EXPECT_TRUE(picker.isVisible()) << "held open";
    picker.endCloseHold();
    // One end too many. If the count could fall to -1, the next hold would only bring it to 0 and
    // would not keep the popup open.
    picker.endCloseHold();
    EXPECT_EQ(picker.closeHoldCount(), 0);
    // The inside press comes before the outside one, because the latter closes the popup for good.
    closePopupsOutside(picker.frameGeometry().center());
    EXPECT_TRUE(picker.isVisible()) << "a press inside";
    closePopupsOutside(outside);
    EXPECT_FALSE(picker.isVisible());
}

} // namespace

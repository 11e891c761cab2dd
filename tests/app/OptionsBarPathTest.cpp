#include "CommandLookup.h"
#include "ShellTest.h"
#include "TestEnvironment.h"

#include "color/ColorPickerPopup.h"
#include "core/Commands.h"
#include "core/DisplayService.h"
#include "core/ToolColorSlot.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "panels/Controls.h"
#include "panels/OnionSkinFlyout.h"
#include "panels/StatusBar.h"
#include "panels/Toolbar.h"
#include "panels/TopBar.h"
#include "widgets/NumericLineEdit.h"
#include "widgets/SliderEdit.h"
#include "widgets/WheelUnlessFocusedSlider.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QToolButton>

namespace {

QSettings userSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vexlora"),
                     QStringLiteral("Vexlora"));
}

// What a visible row says: a label's text, else its accessible name, else
// a button's text.
QString rowName(QWidget* row) {
    if (auto* label = qobject_cast<QLabel*>(row))
        return label->text();
    if (!row->accessibleName().isEmpty())
        return row->accessibleName();
    auto* button = qobject_cast<QAbstractButton*>(row);
    return button ? button->text() : QString();
}

class OptionsBarPath : public ShellTest {
protected:
    // The thickness drag stores the draw tool's width, which every later
    // window and drawing would start with.
    void TearDown() override {
        Director::instance()->toolSettings().toolColorSlot(DrawSlot).thickness =
            ToolColorSlot().thickness;
        userSettings().remove(QStringLiteral("tools/draw/thickness"));
        ShellTest::TearDown();
    }
    // The named rows the bar shows, left to right, each inside the bar's picture.
    QStringList shownNames(const char* shot) {
        QApplication::processEvents();
        TopBar* bar = window->topBar();
        const QPixmap picture = bar->grab();
        picture.save(
            QDir(pictureFolder())
                .filePath(QStringLiteral("t56-optionsbar-%1.png").arg(QLatin1String(shot))));
        QStringList names;
        int lastX = -1;
        for (int number = 1; number < 86; ++number) {
            QWidget* row = bar->row(number);
            if (!row->isVisible() || rowName(row).isEmpty())
                continue;
            const QRect area(row->mapTo(bar, QPoint(0, 0)), row->size());
            EXPECT_TRUE(picture.rect().contains(area.center())) << rowName(row).toStdString();
            EXPECT_GT(area.left(), lastX) << rowName(row).toStdString();
            lastX = area.left();
            names.append(rowName(row));
        }
        return names;
    }
};

} // namespace

TEST_F(OptionsBarPath, ToolsShowTheirRowsAndTheThicknessDragReachesTheSettings) {
    command("draw_tool")->trigger();
    EXPECT_EQ(
        shownNames("draw"),
        (QStringList{"Draw Connected", "Width: ", "Thickness", "Precision: ", "Precision",
                     "Stabilize: ", "Stabilization", "Color: ", "Stroke color", "Pen pressure",
                     "Draw behind", "Snap", "Filled", "Color: ", "Fill color"}));
    command("eraser_tool")->trigger();
    EXPECT_EQ(shownNames("eraser"),
              (QStringList{"Width: ", "Thickness", "Precision: ", "Precision", "Eraser mode",
                           "Stabilize: ", "Eraser stabilization", "Pen pressure"}));
    // Without an image or clip to rig the bone tool says so and the eraser stays.
    QStringList warnings;
    Director::instance()->setWarningRunner(
        [&warnings](QWidget*, const QString& title, const QString&) {
            warnings << title;
            return false;
        });
    command("bind_tool")->trigger();
    Director::instance()->setWarningRunner(nullptr);
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Bone Tool")});
    EXPECT_EQ(Director::instance()->tools().activeTool, ToolId::Eraser);
    command("shape_star")->trigger();
    EXPECT_EQ(Director::instance()->tools().activeTool, ToolId::Shape);
    EXPECT_EQ(shownNames("shape-star"),
              (QStringList{"Width: ", "Thickness", "Color: ", "Stroke color", "Relative width",
                           "Corner rounding: ", "Corner rounding", "Star points: ", "Star points",
                           "Star indent: ", "Star indent", "Filled", "Color: ", "Fill color"}));

    // A drag of the thickness reaches the draw slot on every step and the
    // settings once, when let go.
    command("draw_tool")->trigger();
    SliderEdit* thickness = window->topBar()->slider(9);
    QSlider* knob = thickness->slider();
    const QString key = QStringLiteral("tools/draw/thickness");
    {
        QSettings file = userSettings();
        file.setValue(key, 3.0);
        file.sync();
    }
    const ToolColorSlot& draw = Director::instance()->toolSettings().toolColorSlot(DrawSlot);
    knob->setSliderDown(true);
    for (const int value : {20, 30}) {
        knob->setValue(thickness->valueToSlider(value));
        EXPECT_EQ(draw.thickness, value);
        EXPECT_EQ(userSettings().value(key).toDouble(), 3.0) << "nothing while dragging";
    }
    knob->setSliderDown(false);
    EXPECT_EQ(userSettings().value(key).toDouble(), 30.0);

    // The whole window, for a look at the bars together.
    window->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("t56-window.png")));
}

// The bucket greys out the stroke colour it does not use: the tool picked
// after it offers its own again, and the swatch opens the picker.
TEST_F(OptionsBarPath, TheToolAfterTheBucketOffersItsStrokeColour) {
    TopBar* bar = window->topBar();
    for (const char* tool : {"draw_tool", "line_tool", "shape_star"}) {
        SCOPED_TRACE(tool);
        command("bucket_tool")->trigger();
        EXPECT_FALSE(bar->button(24)->isEnabled());
        command(tool)->trigger();
        QAbstractButton* stroke = bar->button(24);
        ASSERT_TRUE(stroke->isVisible());
        ASSERT_TRUE(stroke->isEnabled());
        stroke->click();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(bar->strokePopup()));
        bar->strokePopup()->closePopup();
    }
}

TEST_F(OptionsBarPath, StripFlyoutAndFpsFieldWorkFromTheWindow) {
    Toolbar* strip = window->toolsBar();
    EXPECT_EQ(strip->tabChain().size(), 24);
    EXPECT_FALSE(command("handles_tool")->isVisible()) << "handles only in Character";
    QToolButton* shape = strip->shapeButton();
    ASSERT_NE(shape->menu(), nullptr);
    EXPECT_EQ(shape->popupMode(), QToolButton::DelayedPopup);
    EXPECT_EQ(shape->menu()->actions().size(), 5);
    QTest::mouseClick(shape, Qt::LeftButton);
    EXPECT_EQ(Director::instance()->tools().activeTool, ToolId::Shape)
        << "a click takes the shape tool";

    // The flyout opens from the playback bar and writes the count it is given.
    Controls* controls = window->playbackControls();
    DisplayService& display = Director::instance()->display();
    display.setOnionCountsLinked(false);
    QTest::mouseClick(controls->onionSettingsButton(), Qt::LeftButton);
    OnionSkinFlyout* flyout = controls->onionFlyout();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(flyout));
    flyout->previousCountEditor()->setValueAndNotify(3);
    EXPECT_EQ(display.prevOnionCount, 3);
    flyout->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("t56-flyout.png")));
    flyout->close();

    // The frame rate typed in the status bar reaches the scene, clamped.
    NumericLineEdit* fps = window->statusBarWidget()->fpsField();
    fps->setFocus();
    fps->selectAll();
    QTest::keyClicks(fps, QStringLiteral("24"));
    QTest::keyClick(fps, Qt::Key_Return);
    EXPECT_EQ(Director::instance()->fps, 24);
    fps->setFocus();
    fps->selectAll();
    QTest::keyClicks(fps, QStringLiteral("45"));
    QTest::keyClick(fps, Qt::Key_Return);
    EXPECT_EQ(Director::instance()->fps, 30);
    EXPECT_EQ(fps->value(), 30);
}

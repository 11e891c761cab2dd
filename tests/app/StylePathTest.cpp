/*
 * Styles figures through a real window, with key presses, popups and mouse events, and checks the
 * result in the scene's first key. One scenario runs from start to end, and its steps lean on each
 * other: the stick figure made first is recoloured and faded, then a text figure takes over the
 * selection, then the draw tool's size is dragged. The size check also reads the stored user
 * settings, to tell a write during the drag from one at its end.
 */
#include "FocusWait.h"
#include "ShellTest.h"
#include "TestEnvironment.h"

#include "canvas/Viewer.h"
#include "color/ColorPickerPopup.h"
#include "core/Commands.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/figures/SelectionService.h"
#include "core/figures/StyleService.h"
#include "core/frames/PlaybackService.h"
#include "panels/Properties.h"
#include "panels/TopBar.h"
#include "tools/TextTool.h"
#include "widgets/SliderEdit.h"
#include "widgets/WheelUnlessFocusedSlider.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSettings>
#include <QSlider>

namespace {

// Opens the settings anew at each call. QSettings objects on the same file within one process see
// each other's changes at once, so a read here shows what the window has just written.
QSettings userSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vexlora"),
                     QStringLiteral("Vexlora"));
}

class StylePathTest : public ShellTest {
protected:
    // The text runner is set through a static function and would outlast this window. Clearing it
    // here also covers a test that an ASSERT ended early.
    void TearDown() override {
        TextTool::setTextRunner(nullptr);
        ShellTest::TearDown();
    }

    const Frame& key() const { return Director::instance()->layers.front().frames.at(0); }
    // Looks only at the first selected id, and only in the key at frame 0. Gives null when nothing
    // is selected.
    const Figure* selectedFigure() const {
        const auto& ids = Director::instance()->selection().selectedFigureIds;
        return ids.empty() ? nullptr : key().findFigure(ids.front());
    }
    // A closed popup or another test's window may have taken the activation,
    // and an inactive window takes no shortcut.
    void press(int key, Qt::KeyboardModifiers modifiers) {
        EXPECT_TRUE(focusAndWait(window->viewer()));
        QTest::keyClick(window->viewer(), Qt::Key(key), modifiers);
    }
};

TEST_F(StylePathTest, ColoursTextAndToolOptionsFromTheUsersSide) {
    Director* hub = Director::instance();
    Commands::instance()->find(QStringLiteral("new_zelk"))->trigger();
    ASSERT_NE(selectedFigure(), nullptr) << "New Stick Figure selects the figure";
    // Kept as an id so that each check below looks the figure up again in the key and reads its
    // present state.
    const int stick = selectedFigure()->id;

    // Alt+C opens the Properties panel's colour popup for what is selected:
    // the figure's, or with a segment picked the segment's.
    Properties* panel = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(activateAndWait(window.get()));
    ASSERT_TRUE(focusAndWait(window->viewer()));
    press(Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel->figureColorPopup));
    EXPECT_FALSE(panel->segmentColorPopup->isVisible());
    QLineEdit* hex = panel->figureColorPopup->hexField();
    hex->setFocus();
    // Selecting everything first makes the typed text replace the colour already shown. The digits
    // c8, 1e, 1e are 200, 30, 30, the colour expected below.
    hex->selectAll();
    QTest::keyClicks(hex, QStringLiteral("#c81e1e"));
    QTest::keyClick(hex, Qt::Key_Return);
    panel->figureColorPopup->closePopup();
    EXPECT_EQ(key().findFigure(stick)->effectiveColor(), QColor(200, 30, 30));

    // The selection field is written directly, so updateProperties is called by hand, here and
    // again after the segment is dropped.
    hub->selection().selectedSegment = key().findFigure(stick)->segments.front().id;
    hub->updateProperties();
    ASSERT_TRUE(focusAndWait(window->viewer()));
    press(Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel->segmentColorPopup));
    panel->segmentColorPopup->closePopup();
    hub->selection().selectedSegment = -1;
    hub->updateProperties();

    // Alt+[ and Alt+] step the fill's alpha.
    const int alpha = key().findFigure(stick)->effectiveFillColor().alpha();
    press(Qt::Key_BracketLeft, Qt::AltModifier);
    press(Qt::Key_BracketLeft, Qt::AltModifier);
    // One press is worth 10 of the 255 alpha levels: from 255, two presses down give 235 and the
    // press up after them gives 245.
    EXPECT_EQ(key().findFigure(stick)->effectiveFillColor().alpha(), std::max(alpha - 20, 0));
    press(Qt::Key_BracketRight, Qt::AltModifier);
    EXPECT_EQ(key().findFigure(stick)->effectiveFillColor().alpha(), std::max(alpha - 10, 0));

    // A text-tool click whose popup is left empty places the placeholder text.
    TextTool::setTextRunner([](QWidget*) { return std::optional(QString()); });
    window->textToolPressed();
    Viewer& viewer = *window->viewer();
    const QPointF at = viewer.screenToScenePoint(QPointF(300, 200));
    // Qt reports in buttons what is still held after the event, so the release carries none
    // although its button is the left one. sendEvent delivers at once, and the result can be
    // checked straight after the loop.
    for (const auto& [type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::LeftButton},
                                        std::pair{QEvent::MouseButtonRelease, Qt::NoButton}}) {
        QMouseEvent event(type, at, viewer.mapToGlobal(at), Qt::LeftButton, buttons, {});
        QApplication::sendEvent(&viewer, &event);
    }
    ASSERT_NE(selectedFigure(), nullptr);
    EXPECT_EQ(selectedFigure()->text(), QStringLiteral("Insert Text Here"));
    EXPECT_TRUE(selectedFigure()->segments.empty());

    // A drag of the tool bar's size writes the setting once, when let go.
    window->drawToolPressed();
    SliderEdit* size = window->topBar()->slider(9);
    ASSERT_TRUE(size->isVisibleTo(window->topBar()));
    QSlider* knob = size->slider();
    // The name depends on the active tool, so it is built after the draw tool has been chosen.
    const QString keyName =
        toolSettingsPrefix(ToolSettingsService::toolColorSlotIndex(hub->tools().activeTool)) +
        QStringLiteral("thickness");
    {
        // Plants a known value that the drag never passes through: a write at 20, 30 or 40 would
        // replace the 5 and show.
        QSettings file = userSettings();
        file.setValue(keyName, 5.0);
        file.sync();
    }
    // Marks the knob as held, as a mouse drag would; setting it back to false below is the release
    // that stores the last value, 40.
    knob->setSliderDown(true);
    for (const int value : {20, 30, 40}) {
        // The knob has positions of its own, so the size is converted before it is set.
        knob->setValue(size->valueToSlider(value));
        EXPECT_EQ(userSettings().value(keyName).toDouble(), 5.0) << "nothing while dragging";
    }
    knob->setSliderDown(false);
    EXPECT_EQ(userSettings().value(keyName).toDouble(), 40.0);
    EXPECT_EQ(hub->toolSettings().getToolThickness(), 40.0);

    window->moveToolPressed();
    window->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("g55-style-path.png")));
}

} // namespace

/*
 * Drives the properties panel through a real main window with synthetic mouse and key events, then
 * compares the panel's widgets with the model and the undo history. Each test finds the panel by
 * its object name, and the two that edit first make a figure with S and select something on the
 * canvas. Figures are looked up again through the current layer and key after an edit, so that the
 * checks read the model as it is then. Pictures are saved along the way, but no check depends on
 * them.
 */
#include "MainWindowFixture.h"
#include "TestEnvironment.h"

#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "panels/Properties.h"
#include "widgets/NumericLineEdit.h"
#include "widgets/SliderEdit.h"
#include "widgets/WheelUnlessFocusedSlider.h"

#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>

namespace {

class PropertiesPath : public MainWindowTest {
protected:
    // The position is in the target's own coordinates. buttons is what is held after the event:
    // the left button for a press or a move, none for a release. sendEvent returns only once the
    // target has handled the event, so its effects can be checked on the next line.
    void send(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    }

    // Searches again at each call, so a value read after a drag or an undo is the current one. The
    // key, a figure and a segment with id 9 must exist, since nothing is checked here.
    const Segment& hand() {
        Director* hub = Director::instance();
        const Frame& key = *keyAt(hub->layers, hub->currentLayer, hub->playback().currentKey);
        const Figure& figure = key.figures.back();
        return figure.segments[std::size_t(figure.segmentIndex(9))];
    }

    // Asks the style where the handle is drawn. The option is filled by hand because QSlider's own
    // initStyleOption is protected; range and position both matter, as the handle's place follows
    // from them.
    static QRect handleRect(QSlider* slider) {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        option.subControls = QStyle::SC_SliderHandle;
        return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle,
                                               slider);
    }
};

// S makes a stick figure, a click on the hand's end selects it, the panel
// shows the segment section, a drag of its thickness slider is one undo
// step and Ctrl+Z brings the thickness back.
TEST_F(PropertiesPath, ThicknessDragOfASegmentIsOneUndoStep) {
    window->takeFocus();
    keyClick(Qt::Key_S);
    Director* hub = Director::instance();
    const Frame& key = *keyAt(hub->layers, hub->currentLayer, hub->playback().currentKey);
    ASSERT_FALSE(key.figures.empty());
    const Figure& figure = key.figures.back();
    const int handIndex = figure.segmentIndex(9);
    // A missing segment has a negative index, which the cast to size_t below would turn into a
    // huge one.
    ASSERT_GE(handIndex, 0);
    Viewer* viewer = window->viewer();
    // The result serves as a position inside the viewer widget, so the conversion runs from scene
    // to widget here, whatever its name suggests.
    const QPointF end = viewer->screenToScenePoint(
        Utilities::instance().segmentPosition(figure, figure.segments[std::size_t(handIndex)]));
    send(viewer, QEvent::MouseButtonPress, end, Qt::LeftButton);
    send(viewer, QEvent::MouseButtonRelease, end, Qt::NoButton);
    ASSERT_EQ(hub->selection().selectedSegment, 9);

    Properties* panel = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->lengthEdit->isVisible());
    EXPECT_TRUE(panel->poseGroup->isVisible());
    EXPECT_TRUE(panel->segmentColorGroup->isVisible());
    // The position fields are for a figure as a whole, so they stay hidden while one of its
    // segments is selected.
    EXPECT_FALSE(panel->xEdit->isVisible());
    ASSERT_TRUE(panel->thicknessRow->isVisible());

    const double before = hand().thickness;
    // Counted after the figure was made and selected, so that the difference is the drag's alone.
    const std::size_t steps = Undo::instance()->undoEntries().size();
    QSlider* slider = panel->thicknessSlider->slider();
    // The press has to hit the handle: on the groove, the slider would page or jump instead of
    // starting a drag.
    QPointF at = handleRect(slider).center();
    send(slider, QEvent::MouseButtonPress, at, Qt::LeftButton);
    // Eight moves of 6 pixels take the handle 48 pixels to the right; all the changes on the way
    // must end up as a single undo step.
    for (int i = 0; i < 8; ++i) {
        at += QPointF(6, 0);
        send(slider, QEvent::MouseMove, at, Qt::LeftButton);
    }
    send(slider, QEvent::MouseButtonRelease, at, Qt::NoButton);
    EXPECT_GT(hand().thickness, before);
    EXPECT_EQ(Undo::instance()->undoEntries().size(), steps + 1) << "one step for the drag";
    QTest::qWait(100);
    panel->grab().save(
        QDir(pictureFolder()).filePath(QStringLiteral("vexlora-properties-panel.png")));
    window->grab().save(
        QDir(pictureFolder()).filePath(QStringLiteral("vexlora-properties-window.png")));

    window->takeFocus();
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(hand().thickness, before);
}

// The position fields follow the figure as a drag of its root dot moves it,
// and as Ctrl+Z takes the move back.
TEST_F(PropertiesPath, PositionFieldsFollowAMovedFigure) {
    window->takeFocus();
    keyClick(Qt::Key_S);
    Director* hub = Director::instance();
    const auto figure = [hub]() -> const Figure& {
        return keyAt(hub->layers, hub->currentLayer, hub->playback().currentKey)->figures.back();
    };
    Properties* panel = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    ASSERT_NE(panel, nullptr);
    Viewer* viewer = window->viewer();
    const QPointF root = figure().location;
    const auto at = [viewer](QPointF scene) { return viewer->screenToScenePoint(scene); };
    send(viewer, QEvent::MouseButtonPress, at(root), Qt::LeftButton);
    send(viewer, QEvent::MouseButtonRelease, at(root), Qt::NoButton);
    // A negative id means that no segment is selected: a click on the root dot takes the whole
    // figure.
    ASSERT_LT(hub->selection().selectedSegment, 0);
    ASSERT_TRUE(panel->xEdit->isVisible());
    const auto shown = [panel] { return QPointF(panel->xEdit->value(), panel->yEdit->value()); };
    EXPECT_EQ(shown(), QPointF(root.x(), -root.y()));

    // The fields show y with its sign turned, so this move adds 150 to the x field and 80 to the y
    // field.
    const QPointF moved = root + QPointF(150, -80);
    send(viewer, QEvent::MouseButtonPress, at(root), Qt::LeftButton);
    // Step 1 is at (18.75, -10) from the root and step 8 at the full (150, -80), where the button
    // is then released.
    for (int step = 1; step <= 8; ++step)
        send(viewer, QEvent::MouseMove, at(root + (moved - root) * step / 8.0), Qt::LeftButton);
    send(viewer, QEvent::MouseButtonRelease, at(moved), Qt::NoButton);
    // The figure may land up to one scene unit off the aim, so the fields are compared with its
    // actual location and not with the aim.
    ASSERT_NEAR(QLineF(figure().location, moved).length(), 0, 1);
    EXPECT_EQ(shown(), QPointF(figure().location.x(), -figure().location.y()));
    EXPECT_NE(shown(), QPointF(root.x(), -root.y()));
    panel->positionPanel->grab().save(
        QDir(pictureFolder()).filePath(QStringLiteral("properties-moved-position.png")));

    keyClick(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(figure().location, root);
    EXPECT_EQ(shown(), QPointF(root.x(), -root.y()));
}

// The Morphs group's title button and its "more" button open the Morphs
// panel; pressed again they leave it open.
TEST_F(PropertiesPath, TheMorphsButtonsOpenTheMorphsPanelAndNeverCloseIt) {
    auto* properties = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    ASSERT_NE(properties, nullptr);
    QAction* toggle = Commands::instance()->find(QStringLiteral("morphs_panel_toggle"));
    ASSERT_NE(toggle, nullptr);
    // The panel must start closed for the first click to prove anything. Triggering flips the
    // state, so it is done only when the panel is open.
    if (toggle->isChecked())
        toggle->trigger();
    ASSERT_FALSE(toggle->isChecked());
    properties->morphsHeaderButton->click();
    EXPECT_TRUE(toggle->isChecked());
    properties->morphsHeaderButton->click();
    properties->morphsMoreButton->click();
    EXPECT_TRUE(toggle->isChecked());
}

} // namespace

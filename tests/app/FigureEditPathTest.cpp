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
#include "panels/TopBar.h"
#include "widgets/NumericLineEdit.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace {

class FigureEditPath : public MainWindowTest {
protected:
    void click(QPointF scenePoint) {
        Viewer* viewer = window->viewer();
        const QPointF at = viewer->screenToScenePoint(scenePoint);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, viewer->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(viewer, &event);
        }
    }

    Frame& currentKey() {
        Director* hub = Director::instance();
        return *keyAt(hub->layers, hub->currentLayer, hub->playback().currentKey);
    }

    // A new stick figure with its hand (segment 9) selected by a click on
    // the hand's end dot.
    const Figure& newStickFigureWithHandSelected() {
        Commands::instance()->find(QStringLiteral("new_zelk"))->trigger();
        const Figure& figure = currentKey().figures.back();
        const int hand = figure.segmentIndex(9);
        EXPECT_GE(hand, 0);
        click(Utilities::instance().segmentPosition(figure, figure.segments[std::size_t(hand)]));
        EXPECT_EQ(Director::instance()->selection().selectedSegment, 9);
        return currentKey().figures.back();
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        keyClick(Qt::Key(key), modifiers);
    }
};

bool sameFigures(const Frame& a, const Frame& b) {
    if (a.figures.size() != b.figures.size())
        return false;
    for (std::size_t i = 0; i < a.figures.size(); ++i) {
        const Figure& x = a.figures[i];
        const Figure& y = b.figures[i];
        if (x.id != y.id || x.location != y.location || x.scale != y.scale ||
            x.segments != y.segments || x.attachedFigure != y.attachedFigure)
            return false;
    }
    return true;
}

// The user's path: a stick figure's hand nudged with the arrow keys, copied,
// the figure mirrored, the copy restacked and the figure deleted; as many
// Ctrl+Z give the frame back exactly.
TEST_F(FigureEditPath, KeysEditTheFigureAndUndoRestoresTheFrame) {
    window->takeFocus(); // the canvas, not a text field, has the keyboard
    newStickFigureWithHandSelected();
    const Frame before = currentKey();
    const std::size_t steps = Undo::instance()->undoEntries().size();

    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Right);
    EXPECT_EQ(Undo::instance()->undoEntries().size(), steps + 1) << "one step for the run";
    press(Qt::Key_D, Qt::ControlModifier);
    const Figure& copied = currentKey().figures.back();
    ASSERT_EQ(copied.segments.size(), before.figures.back().segments.size() + 1);
    const double handDx = copied.segments[std::size_t(copied.segmentIndex(9))].dx;
    press(Qt::Key_H, Qt::ShiftModifier);
    const Figure& flipped = currentKey().figures.back();
    EXPECT_NEAR(flipped.segments[std::size_t(flipped.segmentIndex(9))].dx, -handDx, 1e-9);
    QTest::qWait(200); // the canvas paints the mirrored figure
    window->grab().save(
        QDir(pictureFolder()).filePath(QStringLiteral("vexlora-figure-edit-path.png")));
    press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    press(Qt::Key_Delete);
    EXPECT_TRUE(currentKey().figures.empty()) << "the move tool deletes the figure";
    // One step each for the nudges, the copy, the flip, the restack (the
    // copy lands beside its original, so Bring to Front moves it) and the
    // deletion.
    const std::size_t made = Undo::instance()->undoEntries().size() - steps;
    EXPECT_EQ(made, 5u);
    for (std::size_t i = 0; i < made; ++i)
        press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(sameFigures(currentKey(), before));
}

// The tool bar's "Split Figure" tears the hand off as a figure of its own.
TEST_F(FigureEditPath, SplitFigureButtonTearsTheSelectedSegmentOff) {
    newStickFigureWithHandSelected();
    Director::instance()->updateTopBar();
    QPushButton* split = nullptr;
    for (QPushButton* button : window->topBar()->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Split Figure"))
            split = button;
    }
    ASSERT_NE(split, nullptr);
    ASSERT_TRUE(split->isVisible());
    QTest::mouseClick(split, Qt::LeftButton);
    EXPECT_EQ(currentKey().figures.size(), 2u);
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(currentKey().figures.size(), 1u);
}

// The Properties Y field shows up as positive: typing 50 stores -50.
TEST_F(FigureEditPath, TypingIntoTheYFieldStoresTheNegatedY) {
    Director* hub = Director::instance();
    Commands::instance()->find(QStringLiteral("new_zelk"))->trigger();
    hub->selection().selectedFigureIds = {currentKey().figures.back().id};
    hub->selection().selectedSegment = -1;
    hub->updateTopBar();
    Properties* panel = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    ASSERT_NE(panel, nullptr);
    NumericLineEdit* y = panel->yEdit;
    ASSERT_TRUE(y->isVisibleTo(panel));
    ASSERT_TRUE(focusAndWait(y));
    y->selectAll();
    QTest::keyClicks(y, QStringLiteral("50"));
    QTest::keyClick(y, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(currentKey().figures.back().location.y(), -50.0);
}

} // namespace

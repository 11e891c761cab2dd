/*
 * Sends real mouse events to the timeline widgets for two drags: a cell of the classic strip and a
 * row of the advanced page's layer panel. Each test presses, moves in steps, checks the drop
 * target while the button is still down, saves a picture of that moment and then releases. Results
 * are read from the Director's layers, not from the widgets, so they show what the drag did to the
 * document.
 */
#include "ShellTest.h"

#include "FocusWait.h"
#include "TestEnvironment.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "timeline/ATLayerPanel.h"
#include "timeline/FrameViewer.h"
#include "timeline/Timeline.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>

namespace {

// Keys come out in the container's iteration order; the strip test pairs before[1] with cell 1, so
// that order has to match the cells from left to right.
std::vector<int> layerKeys(int layer) {
    std::vector<int> keys;
    for (const auto& entry : Director::instance()->layers[std::size_t(layer)].frames)
        keys.push_back(entry.first);
    return keys;
}

// A move changes no button, so button() is NoButton while buttons() reports the left one as held.
// sendEvent returns only after the widget has handled the event, so the drop target can be checked
// right away.
void moveWithButton(QWidget* widget, QPoint point) {
    QMouseEvent move(QEvent::MouseMove, point, widget->mapToGlobal(point), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

} // namespace

// In the classic strip a selected cell dragged two cells right moves its key;
// Ctrl+Z puts it back.
TEST_F(ShellTest, StripCellDraggedTwoCellsRightThenUndone) {
    ASSERT_TRUE(window->setAdvancedTimeline(false, true));
    Director* hub = Director::instance();
    // Three appended frames and the one already present make the four keys asserted below.
    hub->keys().appendFrame(false);
    hub->keys().appendFrame(false);
    hub->keys().appendFrame(false);
    FrameViewer* strip = window->timeline()->frameViewer();
    strip->updateStripWidth();
    QCoreApplication::processEvents();
    const std::vector<int> before = layerKeys(0);
    ASSERT_EQ(before.size(), 4u);
    // The figure's id marks the key's content, because the key number itself changes with the
    // move.
    hub->layers[0].frames[before[1]].figures.push_back(Figure());
    hub->layers[0].frames[before[1]].figures.back().id = 4242;

    const int pitch = strip->pitch();
    // x is 30 + index * pitch: with a pitch of 50, cell 1 is hit at 80 and cell 3 at 180.
    const auto cell = [pitch](int index) { return QPoint(10 + index * pitch + 20, 60); };
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, cell(1));
    ASSERT_EQ(hub->selection().selectedFrames, std::vector<int>{before[1]});
    QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, cell(1));
    moveWithButton(strip, cell(2));
    moveWithButton(strip, cell(3));
    EXPECT_EQ(strip->dropIndex(), 3);
    const QImage shot = window->timeline()->grab().toImage();
    EXPECT_TRUE(shot.save(QDir(pictureFolder()).filePath(QStringLiteral("strip-drag.png"))));
    QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, cell(3));

    const auto& frames = hub->layers[0].frames;
    const auto moved = std::find_if(frames.begin(), frames.end(), [](const auto& entry) {
        return !entry.second.figures.empty() && entry.second.figures[0].id == 4242;
    });
    ASSERT_NE(moved, frames.end());
    EXPECT_GT(moved->first, before[2]) << "past the key of the cell it was dropped on";

    ASSERT_TRUE(focusAndWait(strip));
    QTest::keyClick(strip, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    // Equal key lists alone would not show whose content sits where, so the marked figure is
    // checked as well.
    EXPECT_EQ(layerKeys(0), before);
    ASSERT_EQ(hub->layers[0].frames.at(before[1]).figures.size(), 1u);
    EXPECT_EQ(hub->layers[0].frames.at(before[1]).figures[0].id, 4242);
}

// In the advanced page the lower layer dragged above the top one becomes the
// top layer (the last of the Director's layers).
TEST_F(ShellTest, AdvancedPageLayerDraggedAboveTheOther) {
    ASSERT_TRUE(window->setAdvancedTimeline(true, true));
    Director* hub = Director::instance();
    hub->layers[0].name = QStringLiteral("Layer 1");
    hub->layerCommands().addContentLayer();
    ASSERT_EQ(hub->layers.size(), 2u);
    hub->layers[1].name = QStringLiteral("Layer 2");
    AdvancedTimeline* timeline = window->timeline()->advancedTimeline();
    QCoreApplication::processEvents();
    ATLayerPanel* panel = timeline->layerPanel();
    ASSERT_TRUE(panel->isVisible());

    // Rows from the top: 0 "Layer 2", 1 "Layer 1".
    const QPoint layerOne(60, 28 + 14);
    QTest::mousePress(panel, Qt::LeftButton, Qt::NoModifier, layerOne);
    // The first step exceeds the start distance by 2 pixels, enough to count as a drag: with a
    // distance of 10 it goes from y 42 to 30.
    moveWithButton(panel, layerOne - QPoint(0, QApplication::startDragDistance() + 2));
    moveWithButton(panel, QPoint(60, 1));
    // Drop positions count from the top row, but the layers vector starts at the bottom, so
    // position 0 means the last index.
    EXPECT_EQ(panel->dropPosition(), 0);
    const QImage shot = timeline->grab().toImage();
    EXPECT_TRUE(shot.save(QDir(pictureFolder()).filePath(QStringLiteral("layer-drag.png"))));
    QTest::mouseRelease(panel, Qt::LeftButton, Qt::NoModifier, QPoint(60, 1));

    EXPECT_EQ(hub->layers[0].name, QStringLiteral("Layer 2"));
    EXPECT_EQ(hub->layers[1].name, QStringLiteral("Layer 1"));
    QCoreApplication::processEvents();
    const QImage after = timeline->grab().toImage();
    EXPECT_TRUE(after.save(QDir(pictureFolder()).filePath(QStringLiteral("layer-drag-after.png"))));
}

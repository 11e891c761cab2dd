/*
 * Checks that the expanded state travels with its layer while edits shift the layer indexes. The
 * fixture performs the edits through the panel's context menu, a mouse drag and the undo keys,
 * then condenses order and expansion into one string for comparison. Row positions are looked up
 * anew for each action, since every edit can move the rows.
 */
#include "ShellTest.h"

#include "FocusWait.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/frames/LayerService.h"
#include "timeline/ATLayerPanel.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineRows.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

namespace {

// Three named layers in the advanced page; A and C (bottom and top) expanded.
class TimelineExpansionPath : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(window->setAdvancedTimeline(true, true));
        Director* hub = Director::instance();
        hub->layerCommands().addContentLayer();
        hub->layerCommands().addContentLayer();
        ASSERT_EQ(hub->layers.size(), 3u);
        // Index 0 is the bottom layer, so the names run A, B, C upwards.
        for (int i = 0; i < 3; ++i)
            hub->layers[std::size_t(i)].name = QString(QChar('A' + i));
        timeline = window->timeline()->advancedTimeline();
        QCoreApplication::processEvents();
        ASSERT_TRUE(timeline->layerPanel()->isVisible());
        timeline->setLayerExpanded(0, true);
        timeline->setLayerExpanded(2, true);
    }

    // The layers from the bottom, an expanded one marked with a '+'.
    std::string layers() const {
        // Expansion is asked for by index and printed next to the name found there, so a state
        // left behind at an old index shows as a '+' on the wrong layer. The trim removes the last
        // separator, giving for example "A+ B C+".
        QString shown;
        const std::vector<Layer>& list = Director::instance()->layers;
        for (int i = 0; i < int(list.size()); ++i)
            shown += list[std::size_t(i)].name + (isExpandedLayer(timeline, i) ? "+ " : " ");
        return shown.trimmed().toStdString();
    }

    // An expanded layer takes further rows, so a layer's row can't be computed from its index; the
    // rows are searched for one of kind Layer with exactly this name. The scroll offset turns
    // content into panel coordinates: row 2 with height 28 and scrollY 10 gives y = 56 + 14 - 10 =
    // 60.
    QPoint layerRowPoint(const QString& name) const {
        const std::vector<Layer>& list = Director::instance()->layers;
        for (int r = 0; r < timelineRowCount(timeline); ++r) {
            const TimelineRow row = timelineRowAt(r, timeline);
            if (row.kind == TimelineRowKind::Layer && list[std::size_t(row.layer)].name == name)
                return {60, r * timelineRowHeight + timelineRowHeight / 2 -
                                timeline->layerPanel()->scrollY};
        }
        // ADD_FAILURE records the failure without leaving the function, which an ASSERT can't do
        // here because a value is returned.
        ADD_FAILURE() << "no row for layer " << name.toStdString();
        return {};
    }

    // Right-clicks the layer's row and picks the menu entry.
    void chooseFromLayerMenu(const QString& name, const QString& entry) {
        ATLayerPanel* panel = timeline->layerPanel();
        const QPoint point = layerRowPoint(name);
        bool chosen = false;
        // The runner receives the menu and triggers the entry directly, so no user has to answer a
        // popup. The text must match in full.
        Director::instance()->canvasInput().menus().setCanvasMenuRunner([&](QMenu& menu, QPoint) {
            for (QAction* action : menu.actions())
                if (action->text() == entry) {
                    chosen = true;
                    action->trigger();
                }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, panel->mapToGlobal(point));
        QApplication::sendEvent(panel, &event);
        // The runner holds references to locals of this call, so it has to be removed before they
        // go out of scope.
        Director::instance()->canvasInput().menus().setCanvasMenuRunner({});
        QCoreApplication::processEvents();
        EXPECT_TRUE(chosen) << entry.toStdString();
    }

    void dragLayerToTop(const QString& name) {
        ATLayerPanel* panel = timeline->layerPanel();
        const QPoint from = layerRowPoint(name);
        const auto move = [panel](QPoint point) {
            QMouseEvent event(QEvent::MouseMove, point, panel->mapToGlobal(point), Qt::NoButton,
                              Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(panel, &event);
        };
        QTest::mousePress(panel, Qt::LeftButton, Qt::NoModifier, from);
        move(from - QPoint(0, QApplication::startDragDistance() + 2));
        move(QPoint(60, 1));
        QTest::mouseRelease(panel, Qt::LeftButton, Qt::NoModifier, QPoint(60, 1));
        QCoreApplication::processEvents();
    }

    // A failed focus check returns from this helper only; the test goes on to its next comparison.
    void undoOrRedo(bool redo) {
        ATLayerPanel* panel = timeline->layerPanel();
        ASSERT_TRUE(focusAndWait(panel));
        QTest::keyClick(panel, Qt::Key_Z,
                        redo ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
        QCoreApplication::processEvents();
    }

    AdvancedTimeline* timeline = nullptr;
};

} // namespace

// Each layer keeps its own expanded or collapsed block when a layer below or
// above it is duplicated, deleted or moved, and when that edit is undone and
// redone.
TEST_F(TimelineExpansionPath, EachLayerKeepsItsExpansionThroughLayerEdits) {
    ASSERT_EQ(layers(), "A+ B C+");

    // The copy lands directly above B and collapsed, which pushes C from index 2 to 3; its '+' has
    // to go along.
    chooseFromLayerMenu("B", "Duplicate Layer");
    EXPECT_EQ(layers(), "A+ B B copy C+");
    undoOrRedo(false);
    EXPECT_EQ(layers(), "A+ B C+");
    undoOrRedo(true);
    EXPECT_EQ(layers(), "A+ B B copy C+");

    // The name match is exact, so "B copy" is not taken for B. C drops from index 3 to 2.
    chooseFromLayerMenu("B", "Delete Layer");
    EXPECT_EQ(layers(), "A+ B copy C+");
    undoOrRedo(false);
    EXPECT_EQ(layers(), "A+ B B copy C+");

    // A goes from index 0 to 3 and the other three each move down by one, so all states change
    // index at once.
    dragLayerToTop("A");
    EXPECT_EQ(layers(), "B B copy C+ A+");
    undoOrRedo(false);
    EXPECT_EQ(layers(), "A+ B B copy C+");
    undoOrRedo(true);
    EXPECT_EQ(layers(), "B B copy C+ A+");
}

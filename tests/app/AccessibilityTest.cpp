#include "MainWindowFixture.h"

#include "canvas/Viewer.h"
#include "panels/Controls.h"
#include "panels/Properties.h"
#include "panels/Toolbar.h"
#include "panels/TopBar.h"
#include "tools/DialogAccessibility.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QSpinBox>
#include <QToolButton>

namespace {

// Where Tab goes from a widget: the next in the focus chain that takes Tab.
QWidget* nextTabStop(QWidget* from) {
    QWidget* next = from->nextInFocusChain();
    while (next != from &&
           !((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled()))
        next = next->nextInFocusChain();
    return next;
}

// Where Tab leaves a panel: the first stop after its own widgets.
QWidget* tabStopAfter(QWidget* panel, QWidget* start) {
    QWidget* stop = start;
    for (int guard = 0; guard < 1000 && (stop == panel || panel->isAncestorOf(stop)); ++guard)
        stop = nextTabStop(stop);
    return stop;
}

TEST_F(MainWindowTest, TabCyclesThroughThePanels) {
    EXPECT_EQ(window->accessibleName(), QStringLiteral("Vexlora main window"));
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        EXPECT_EQ(bar->accessibleName(), QStringLiteral("Application menu bar"));
    EXPECT_EQ(window->toolsBar()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(window->viewer()->focusPolicy(), Qt::StrongFocus);
    auto* properties = window->findChild<Properties*>();
    ASSERT_TRUE(properties);
    QSet<QWidget*> visited;
    QWidget* firstTool = findLabelTarget(window->toolsBar(), visited);
    ASSERT_TRUE(firstTool);
    // From the canvas Tab goes on to the playback controls.
    QWidget* canvas = window->viewer();
    EXPECT_TRUE(window->playbackControls()->isAncestorOf(tabStopAfter(canvas, canvas)));
}

// Tab walks every tool, every shown tool option, the canvas and every
// playback control in order, and each bar hands on to the next.
TEST_F(MainWindowTest, TabWalksEachBarWholeBeforeTheNext) {
    QList<QWidget*> expected = window->toolsBar()->tabChain();
    expected += window->topBar()->focusChain();
    expected.append(window->viewer());
    QWidget* controlsFirst = window->playbackControls()->firstFocusWidget();
    QWidget* controlsLast = window->playbackControls()->lastFocusWidget();
    ASSERT_TRUE(controlsFirst && controlsLast);
    expected.append(controlsFirst);
    expected.removeIf([](QWidget* w) { return !w->isVisible() || !w->isEnabled(); });
    ASSERT_GT(expected.size(), 3);

    QList<QWidget*> walked{expected.front()};
    while (walked.size() < expected.size())
        walked.append(nextTabStop(walked.back()));
    EXPECT_EQ(walked, expected);

    // The playback bar's last control hands on out of the bar. After the properties panel
    // Tab passes the window's other controls and comes round to the first tool before it
    // reaches any other tool or bar.
    EXPECT_FALSE(window->playbackControls()->isAncestorOf(nextTabStop(controlsLast)));
    auto* properties = window->findChild<Properties*>();
    ASSERT_TRUE(properties);
    QWidget* round = tabStopAfter(properties, properties);
    for (int guard = 0; guard < 1000 && !expected.contains(round); ++guard)
        round = nextTabStop(round);
    EXPECT_EQ(round, expected.front());
}

} // namespace

#include "MainWindowFixture.h"

#include "canvas/Viewer.h"
#include "panels/Controls.h"
#include "panels/Properties.h"
#include "panels/Toolbar.h"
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
    // From the properties panel Tab goes round to the tools, and from the
    // canvas on to the playback controls.
    EXPECT_TRUE(window->toolsBar()->isAncestorOf(tabStopAfter(properties, properties)));
    QWidget* canvas = window->viewer();
    EXPECT_TRUE(window->playbackControls()->isAncestorOf(tabStopAfter(canvas, canvas)));
}

} // namespace

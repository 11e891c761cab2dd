#include "app/MainWindow.h"

#include "canvas/Viewer.h"
#include "panels/Controls.h"
#include "panels/Properties.h"
#include "panels/Toolbar.h"
#include "panels/TopBar.h"
#include "timeline/Timeline.h"
#include "tools/DialogAccessibility.h"

#include <QLayout>
#include <QMenuBar>

namespace {

QWidget* firstFocusStop(QWidget* widget) {
    QSet<QWidget*> visited;
    QWidget* target = findLabelTarget(widget, visited);
    return target ? target : widget;
}

// The main window's own rule: the menu bar has no text of its own to be
// named after.
void nameMenuBars(QWidget* root) {
    for (QMenuBar* bar : root->findChildren<QMenuBar*>())
        applyAccessibleText(bar, QObject::tr("Application menu bar"), QString());
}

} // namespace

void MainWindow::setupAccessibility() {
    setAccessibleName(tr("Vexlora main window"));
    setAccessibleDescription(tr("Main application window for animation editing."));
    m_topBar->setAccessibleName(tr("Top toolbar"));
    m_toolsBar->setAccessibleName(tr("Tools toolbar"));
    m_controls->setAccessibleName(tr("Playback controls"));
    m_timeline->setAccessibleName(tr("Timeline panel"));
    m_properties->setAccessibleName(tr("Properties panel"));

    // The bars are reached through their own widgets; the properties panel
    // and the canvas take the focus themselves.
    for (QWidget* bar : {static_cast<QWidget*>(m_topBar), static_cast<QWidget*>(m_toolsBar),
                         static_cast<QWidget*>(m_controls), static_cast<QWidget*>(m_timeline)})
        bar->setFocusPolicy(Qt::NoFocus);
    m_properties->setFocusPolicy(Qt::StrongFocus);
    m_viewer->setFocusPolicy(Qt::StrongFocus);

    nameMenuBars(this);
    labelChildWidgets(this);
    if (centralWidget())
        labelLayoutBuddies(centralWidget()->layout());
    labelLayoutBuddies(m_topBar->layout());
    labelLayoutBuddies(m_controls->layout());
    labelLayoutBuddies(m_properties->layout());

    // The Tab cycle: tools, tool options, canvas, playback, timeline,
    // properties, and round again.
    QWidget* toolsFirst = firstFocusStop(m_toolsBar);
    QWidget* optionsFirst = firstFocusStop(m_topBar);
    QWidget* canvas = firstFocusStop(m_viewer);
    QWidget* controlsFirst = firstFocusStop(m_controls);
    QWidget* timeline = firstFocusStop(m_timeline);
    setTabOrder(toolsFirst, optionsFirst);
    setTabOrder(optionsFirst, canvas);
    setTabOrder(canvas, controlsFirst);
    setTabOrder(controlsFirst, timeline);
    setTabOrder(timeline, m_properties);
    setTabOrder(m_properties, toolsFirst);
}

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

    linkTabOrder();
    // A tool's options page changes the bar's chain.
    connect(m_topBar, &TopBar::focusChainChanged, this, &MainWindow::linkTabOrder);
}

void MainWindow::linkTabOrder() {
    // The Tab cycle: every tool, every shown tool option, the canvas, every
    // playback control, the timeline and the properties panel. A link moves
    // only its second widget, so each bar's chain is laid again right after
    // the link that leads into it.
    const QList<QWidget*> tools = m_toolsBar->tabChain();
    QWidget* previous = tools.isEmpty() ? nullptr : tools.back();
    const auto link = [&previous](QWidget* next) {
        if (!next)
            return;
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    };
    link(m_topBar->firstFocusWidget());
    m_topBar->rebuildTabOrder();
    if (QWidget* last = m_topBar->lastFocusWidget())
        previous = last;
    link(firstFocusStop(m_viewer));
    link(m_controls->firstFocusWidget());
    m_controls->applyTabOrder();
    if (QWidget* last = m_controls->lastFocusWidget())
        previous = last;
    link(firstFocusStop(m_timeline));
    link(m_properties);
}

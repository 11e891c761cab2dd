/*
 * Filters the events of a panel and its window until both have had their Show event, then moves
 * the panel once and schedules its own deletion. As a child of the panel it is destroyed with it,
 * and cancel() finds it there.
 */
#include "app/FirstShowPlacement.h"

#include <QEvent>
#include <QWidget>

FirstShowPlacement::FirstShowPlacement(QWidget* panel, QWidget* window, int fromRight, int down)
    : QObject(nullptr)
    , m_panel(panel)
    , m_window(window)
    , m_fromRight(fromRight)
    , m_down(down) {
    // Must come before setParent(): cancel() deletes every placement among the panel's children,
    // which would include this one.
    cancel(panel);
    setParent(panel);
    // A shown window has its size already: the place is known now.
    if (window->isVisible()) {
        place();
        return;
    }
    panel->installEventFilter(this);
    window->installEventFilter(this);
}

void FirstShowPlacement::cancel(QWidget* panel) {
    for (FirstShowPlacement* pending :
         panel->findChildren<FirstShowPlacement*>(QString(), Qt::FindDirectChildrenOnly))
        delete pending;
}

bool FirstShowPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        // A docked panel shows inside the window: its float place waits.
        if (watched == m_panel && m_panel->isWindow())
            m_panelShown = true;
        else if (watched == m_window)
            m_windowShown = true;
        placeWhenBothShown();
    }
    return QObject::eventFilter(watched, event);
}

void FirstShowPlacement::placeWhenBothShown() {
    if (m_panelShown && m_windowShown)
        place();
}

void FirstShowPlacement::place() {
    const int width = m_window->width();
    // With the window at x 100, 1200 wide, and a distance of 300, the panel goes to 1000. A window
    // only 250 wide puts it at the window's left edge, 100.
    const int left = width > m_fromRight ? m_window->x() + width - m_fromRight : m_window->x();
    m_panel->move(left, m_window->y() + m_down);
    // Deletion is deferred because this can run inside the object's own event filter; without the
    // filters, a Show arriving before then cannot move the panel again.
    m_panel->removeEventFilter(this);
    m_window->removeEventFilter(this);
    deleteLater();
}

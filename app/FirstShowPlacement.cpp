#include "app/FirstShowPlacement.h"

#include <QEvent>
#include <QWidget>

FirstShowPlacement::FirstShowPlacement(QWidget* panel, QWidget* window, int fromRight, int down)
    : QObject(panel)
    , m_panel(panel)
    , m_window(window)
    , m_fromRight(fromRight)
    , m_down(down) {
    // An earlier placement of the same panel gives way to this one.
    for (FirstShowPlacement* other :
         panel->findChildren<FirstShowPlacement*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (other != this)
            delete other;
    }
    // A shown window has its size already: the place is known now.
    if (window->isVisible()) {
        place();
        return;
    }
    panel->installEventFilter(this);
    window->installEventFilter(this);
}

bool FirstShowPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        if (watched == m_panel)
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
    const int left = width > m_fromRight ? m_window->x() + width - m_fromRight : m_window->x();
    m_panel->move(left, m_window->y() + m_down);
    m_panel->removeEventFilter(this);
    m_window->removeEventFilter(this);
    deleteLater();
}

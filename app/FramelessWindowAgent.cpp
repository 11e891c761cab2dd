/*
 * Stands in for the missing window frame by filtering the mouse events of the window and of its
 * title bar. Presses near an edge or on a free part of the bar are handed to the platform as a
 * system resize or move, so no geometry is computed here. setup() has to run first: until it has
 * stored the window, the filter passes everything on.
 */
#include "app/FramelessWindowAgent.h"

#include <QMainWindow>
#include <QMouseEvent>
#include <QWindow>

namespace {

// How far in from the window's edge a press resizes instead of clicking.
constexpr int resizeBorder = 4;

} // namespace

// Only sets the owner; nothing is watched before setup().
FramelessWindowAgent::FramelessWindowAgent(QMainWindow* window)
    : QObject(window) {}

bool FramelessWindowAgent::setup(QMainWindow* window) {
    if (!window)
        return false;
    m_window = window;
    // Changing the flags hides a shown window; it comes back frameless.
    const bool shown = window->isVisible();
    window->setWindowFlag(Qt::FramelessWindowHint, true);
    if (shown)
        window->show();
    // Without tracking, moves arrive only while a button is held, and the resize cursors depend on
    // moves without one.
    window->setMouseTracking(true);
    window->installEventFilter(this);
    return true;
}

void FramelessWindowAgent::setTitleBar(QWidget* titleBar) {
    // The previous bar must stop being watched; passing null leaves no title bar at all.
    if (m_titleBar)
        m_titleBar->removeEventFilter(this);
    m_titleBar = titleBar;
    if (titleBar)
        titleBar->installEventFilter(this);
}

void FramelessWindowAgent::setSystemButton(SystemButton button, QWidget* widget) {
    // The enum value is the array index. The values run from 1 to 5 and the array has six slots,
    // so a larger value needs a larger array.
    m_buttons[button] = widget;
}

QWidget* FramelessWindowAgent::systemButton(SystemButton button) const {
    return m_buttons[button];
}

void FramelessWindowAgent::setHitTestVisible(QWidget* widget, bool visible) {
    if (!widget)
        return;
    // Removing first keeps a widget from being listed twice, and it is all that happens when
    // visible is false. The second call drops entries whose widgets have been destroyed.
    m_hitTestVisible.removeAll(widget);
    m_hitTestVisible.removeAll(nullptr);
    if (visible)
        m_hitTestVisible.append(widget);
}

// In a window 800 wide, x 0 to 3 is the left edge and x 796 onwards the right edge. A corner
// returns two edges; a maximized or full-screen window has none.
Qt::Edges FramelessWindowAgent::edgesAt(const QPoint& pos) const {
    Qt::Edges edges;
    if (!m_window || m_window->isMaximized() || m_window->isFullScreen())
        return edges;
    const QRect rect = m_window->rect();
    if (pos.x() < resizeBorder)
        edges |= Qt::LeftEdge;
    if (pos.x() >= rect.width() - resizeBorder)
        edges |= Qt::RightEdge;
    if (pos.y() < resizeBorder)
        edges |= Qt::TopEdge;
    if (pos.y() >= rect.height() - resizeBorder)
        edges |= Qt::BottomEdge;
    return edges;
}

bool FramelessWindowAgent::isDragArea(const QPoint& pos) const {
    // The filter calls this only when the watched object is m_titleBar, so the pointer is set.
    // childAt() returns the innermost child, hence the climb through the parents below.
    QWidget* hit = m_titleBar->childAt(pos);
    if (!hit)
        return true;
    // The caption buttons and the declared widgets take their own clicks;
    // the logo and the title drag like the bare strip.
    for (QWidget* widget = hit; widget && widget != m_titleBar; widget = widget->parentWidget()) {
        for (const QPointer<QWidget>& visible : m_hitTestVisible) {
            if (visible == widget)
                return false;
        }
        // WindowIcon is left out, so a press on a widget registered as the icon still drags unless
        // it is declared hit-test visible.
        for (SystemButton button : {Minimize, Maximize, Close}) {
            if (m_buttons[button] == widget)
                return false;
        }
    }
    return true;
}

bool FramelessWindowAgent::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseMove)
        return QObject::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The native window handle exists only once the window has been created, and both system calls
    // below need it.
    if (!m_window || !m_window->windowHandle())
        return QObject::eventFilter(watched, event);

    if (watched == m_window) {
        const Qt::Edges edges = edgesAt(mouse->position().toPoint());
        // Only moves without a button change the cursor, so it stays as it is during a drag.
        if (type == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
            const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
            const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
            // Top left and bottom right share one diagonal cursor, the other two corners the
            // opposite one.
            if (horizontal && vertical)
                m_window->setCursor((edges == (Qt::LeftEdge | Qt::TopEdge) ||
                                     edges == (Qt::RightEdge | Qt::BottomEdge))
                                        ? Qt::SizeFDiagCursor
                                        : Qt::SizeBDiagCursor);
            else if (horizontal)
                m_window->setCursor(Qt::SizeHorCursor);
            else if (vertical)
                m_window->setCursor(Qt::SizeVerCursor);
            else
                m_window->unsetCursor();
        } else if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton &&
                   edges) {
            // The press is consumed, so the window does not also treat it as a click.
            m_window->windowHandle()->startSystemResize(edges);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

    if (watched == m_titleBar && mouse->button() == Qt::LeftButton &&
        isDragArea(mouse->position().toPoint())) {
        // The second press of a double-click arrives as this type instead of a press, so it does
        // not start another move.
        if (type == QEvent::MouseButtonDblClick) {
            if (m_window->isMaximized())
                m_window->showNormal();
            else
                m_window->showMaximized();
            return true;
        }
        if (type == QEvent::MouseButtonPress) {
            m_window->windowHandle()->startSystemMove();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

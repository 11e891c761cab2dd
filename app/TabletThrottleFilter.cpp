/*
 * Intercepts tablet moves and releases on their way to widgets. While a widget outside the canvas
 * holds the mouse grab, the tablet event is swallowed and a mouse event goes to that widget
 * instead. Otherwise releases and canvas moves pass untouched, and the remaining moves are
 * thinned. Converted and passed-on moves draw on one shared time slot.
 */
#include "app/TabletThrottleFilter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QWidget>
#include <QWindow>

namespace {

constexpr qint64 moveIntervalMs = 12;

} // namespace

TabletThrottleFilter::TabletThrottleFilter(QWidget* canvas, std::function<qint64()> clock,
                                           QObject* parent)
    : QObject(parent), m_canvas(canvas), m_clock(std::move(clock)) {}

bool TabletThrottleFilter::takeMoveSlot() {
    const qint64 now = m_clock();
    // -1 means that no move has passed yet, so the first one does. After a move at 100, one at 111
    // is refused and one at 112 passes; a refusal does not restart the interval.
    if (m_lastMoveMs >= 0 && now - m_lastMoveMs < moveIntervalMs)
        return false;
    m_lastMoveMs = now;
    return true;
}

// Walks up the parents, so widgets inside the canvas count as canvas. A null widget gives false.
bool TabletThrottleFilter::isCanvasWidget(const QWidget* widget) const {
    for (; widget; widget = widget->parentWidget()) {
        if (widget == m_canvas)
            return true;
    }
    return false;
}

bool TabletThrottleFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::TabletMove && type != QEvent::TabletRelease)
        return false;
    auto* tablet = static_cast<QTabletEvent*>(event);

    QWidget* grabber = QWidget::mouseGrabber();
    if (grabber && !isCanvasWidget(grabber)) {
        const QPointF local = grabber->mapFromGlobal(tablet->globalPosition().toPoint());
        if (type == QEvent::TabletRelease) {
            // A release that names no button is sent as a left one, so that the grabber can end
            // its drag.
            const Qt::MouseButton button =
                tablet->button() == Qt::NoButton ? Qt::LeftButton : tablet->button();
            QMouseEvent release(QEvent::MouseButtonRelease, local, tablet->globalPosition(),
                                button, tablet->buttons() & ~button, tablet->modifiers(),
                                tablet->pointingDevice());
            QApplication::sendEvent(grabber, &release);
        } else if (takeMoveSlot()) {
            QMouseEvent move(QEvent::MouseMove, local, tablet->globalPosition(), Qt::NoButton,
                             tablet->buttons(), tablet->modifiers(), tablet->pointingDevice());
            QApplication::sendEvent(grabber, &move);
        }
        // Also reached by a move that got no slot: it is dropped, so the grabber sees mouse events
        // alone.
        event->accept();
        return true;
    }
    if (type == QEvent::TabletRelease)
        return false;

    if (auto* widget = qobject_cast<QWidget*>(watched); widget && isCanvasWidget(widget))
        return false;
    // Qt hands tablet events to the window before the widget under the pen:
    // a move on its way to the canvas passes there too.
    if (qobject_cast<QWindow*>(watched) &&
        isCanvasWidget(QApplication::widgetAt(tablet->globalPosition().toPoint())))
        return false;
    // Asked last, so that canvas moves never use up the slot.
    if (takeMoveSlot())
        return false;
    event->accept();
    return true;
}

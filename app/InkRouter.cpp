/*
 * Turns pen samples into either canvas input or synthetic mouse events. The press decides which,
 * and the mode then holds until the pen lifts, cancels or leaves, so a stroke begun on the canvas
 * stays with it even outside, and a pressed widget keeps receiving the moves. Mouse moves are
 * gathered behind a timer and flushed before the release; canvas samples are passed on one by one.
 */
#include "app/InkRouter.h"

#include "color/ColorPickerPopup.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointingDevice>

#include <cmath>

namespace {

// Coalescing of the moves of a pen acting as a mouse, and of hover moves.
constexpr int moveIntervalMs = 16;
constexpr int hoverIntervalMs = 12;

// A widget counts as inside itself; null, as when no widget lies under the point, counts as
// outside.
bool inside(const QWidget* widget, const QWidget* ancestor) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == ancestor)
            return true;
    return false;
}

} // namespace

InkRouter::InkRouter(QWidget* canvas, CanvasInput input, QObject* parent)
    : QObject(parent)
    , m_canvas(canvas)
    , m_input(std::move(input))
    , m_widgetAt([](const QPoint& global) { return QApplication::widgetAt(global); }) {
    // Runs only after a move has been queued, so a resting pen causes no timer events.
    m_moveTimer.setSingleShot(true);
    m_moveTimer.setInterval(moveIntervalMs);
    connect(&m_moveTimer, &QTimer::timeout, this, &InkRouter::flushPendingMove);
}

InkRouter::~InkRouter() {
    if (m_backend)
        m_backend->stop();
}

void InkRouter::setBackend(PenInputBackend* backend) {
    m_backend.reset(backend);
}

// Looks at the widget shown at the point, so a popup covering the canvas does not count as canvas.
bool InkRouter::overCanvas(const QPointF& global) const {
    return m_canvas && m_canvas->isVisible() &&
           inside(m_widgetAt(global.toPoint()), m_canvas);
}

void InkRouter::toCanvas(const PenSample& sample) {
    if (m_input.sample)
        m_input.sample(sample, m_modifiers);
}

void InkRouter::sendMouse(QWidget* widget, QEvent::Type type, const QPointF& global,
                          Qt::MouseButton button, Qt::MouseButtons buttons) {
    if (!widget)
        return;
    const QPointF local = widget->mapFromGlobal(global);
    QMouseEvent event(type, local, local, global, button, buttons, m_modifiers,
                      QPointingDevice::primaryPointingDevice());
    // Delivered at once, so the receiver's handler has finished when this returns. It may have
    // deleted the widget, in which case m_target, a QPointer, reads null.
    QCoreApplication::sendEvent(widget, &event);
}

bool InkRouter::handlePenSample(const PenSample& sample) {
    // False tells the caller that the sample was not handled: another kind of pointer, or the
    // canvas is gone.
    if ((sample.kind != PenSample::Tip && sample.kind != PenSample::Eraser) || !m_canvas)
        return false;
    // Asks the system for the keys held now; keyboardModifiers() reflects only the events Qt has
    // already received.
    m_modifiers = QGuiApplication::queryKeyboardModifiers();
    m_lastPos = sample.globalPos;
    switch (sample.phase) {
    case PenSample::Down:
        press(sample);
        break;
    case PenSample::Move:
        if (m_mode == 1) {
            toCanvas(sample);
        } else if (m_mode == 2) {
            // With a drag distance of 10, a move by 6 and 8 measures exactly 10 and is still a
            // click, while 6 and 9, about 10.8, is a drag. The flag stays set even if the pen
            // comes back.
            if (!m_dragStarted && std::hypot(sample.globalPos.x() - m_pressPos.x(),
                                             sample.globalPos.y() - m_pressPos.y()) >
                                      QApplication::startDragDistance())
                m_dragStarted = true;
            m_pendingPos = sample.globalPos;
            m_pendingButtons = m_button;
            m_pendingMove = true;
            // An active timer is not restarted, or steady movement would keep postponing it.
            // Samples at 0, 5 and 10 ms give one move at about 16 ms, with the last position.
            if (!m_moveTimer.isActive())
                m_moveTimer.start();
        } else if (overCanvas(sample.globalPos)) {
            toCanvas(sample);
        } else {
            if (m_input.hoverEnded)
                m_input.hoverEnded();
            // The first hover sample always passes. With samples 5 ms apart, those at 0 and 15 ms
            // are sent and those at 5 and 10 ms dropped, not queued.
            if (!m_hoverThrottle.isValid() || m_hoverThrottle.elapsed() >= hoverIntervalMs) {
                m_hoverThrottle.restart();
                sendMouse(m_widgetAt(sample.globalPos.toPoint()), QEvent::MouseMove,
                          sample.globalPos, Qt::NoButton, Qt::NoButton);
            }
        }
        break;
    case PenSample::Up:
        if (m_mode == 1)
            toCanvas(sample);
        else if (m_mode == 2)
            release(true);
        m_mode = 0;
        m_target = nullptr;
        m_pendingMove = false;
        break;
    case PenSample::Cancel:
    case PenSample::Leave: {
        if (m_mode == 1) {
            PenSample ended = sample;
            // The phases are not passed on as they are: the canvas sees a Cancel as an Up and a
            // Leave as a Cancel, both without contact.
            ended.phase = sample.phase == PenSample::Cancel ? PenSample::Up : PenSample::Cancel;
            ended.inContact = false;
            toCanvas(ended);
        } else if (m_mode == 2) {
            // The widget still gets its button release, so it is not left pressed, but no context
            // menu follows.
            release(false);
        }
        if (sample.phase == PenSample::Leave && m_input.hoverEnded)
            m_input.hoverEnded();
        m_mode = 0;
        m_target = nullptr;
        break;
    }
    default:
        return false;
    }
    return true;
}

void InkRouter::press(const PenSample& sample) {
    // Comes first because closing a popup changes which widget lies under the pen, and the lookups
    // below depend on that.
    closePopupsOutside(sample.globalPos);
    // The middle button wins when the sample reports both buttons.
    m_button = sample.middleButton ? Qt::MiddleButton
               : sample.barrel     ? Qt::RightButton
                                   : Qt::LeftButton;
    const int code = m_button == Qt::LeftButton ? 1 : m_button == Qt::RightButton ? 2 : 4;
    // Clears what an earlier press left behind, so an old queued move cannot reach the new target.
    const auto startMouse = [this, &sample](QWidget* target) {
        m_mode = 2;
        m_target = target;
        m_dragStarted = false;
        m_pendingMove = false;
        m_pressPos = sample.globalPos;
        m_moveTimer.stop();
    };
    if (ColorPickerPopup::eyedropperPenPress(sample.globalPos.toPoint(),
                                             sample.eraser ? 4 : code)) {
        // The pick took the press; the rest of the stroke goes nowhere.
        startMouse(nullptr);
        return;
    }
    if (overCanvas(sample.globalPos)) {
        m_mode = 1;
        toCanvas(sample);
        return;
    }
    startMouse(m_widgetAt(sample.globalPos.toPoint()));
    sendMouse(m_target, QEvent::MouseButtonPress, sample.globalPos, m_button, m_button);
}

void InkRouter::flushPendingMove() {
    if (!m_pendingMove || m_mode != 2 || !m_target)
        return;
    m_pendingMove = false;
    // A move names no button of its own; the held ones go in the last argument.
    sendMouse(m_target, QEvent::MouseMove, m_pendingPos, Qt::NoButton, m_pendingButtons);
}

void InkRouter::release(bool contextMenu) {
    m_moveTimer.stop();
    // Flushed before the release, so the widget sees the final position while the button is still
    // down.
    flushPendingMove();
    const QPointF at = m_lastPos;
    sendMouse(m_target, QEvent::MouseButtonRelease, at, m_button, Qt::NoButton);
    // The release handler may have deleted the target, so it is checked again here. A right press
    // that became a drag opens no menu.
    if (contextMenu && m_button == Qt::RightButton && !m_dragStarted && m_target) {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        // Looked up after the popup is closed, so the menu goes to the widget that was beneath it.
        QWidget* widget = m_widgetAt(at.toPoint());
        for (QWidget* w = widget ? widget : m_target.data(); w; w = w->parentWidget()) {
            const QPoint global = at.toPoint();
            QContextMenuEvent menu(QContextMenuEvent::Mouse, w->mapFromGlobal(global), global,
                                   QGuiApplication::keyboardModifiers());
            // Starts out unaccepted, so the loop goes on to the parent until some widget accepts
            // the event.
            menu.setAccepted(false);
            QCoreApplication::sendEvent(w, &menu);
            if (menu.isAccepted())
                break;
        }
    }
    m_pendingMove = false;
}

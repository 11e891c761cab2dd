// Pen input: tablet events and the platform's pen router end in one handler
// that draws brush strokes with real pressure and time stamps, pans with the
// pan tool and turns everything else into mouse events.
#include "canvas/Viewer.h"

#include "canvas/PenSample.h"
#include "canvas/TemporaryToolHost.h"
#include "color/ColorPickerPopup.h"
#include "core/Hub.h"
#include "core/Tool.h"
#include "core/ToolIds.h"
#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabletEvent>

#include <climits>
#include <cmath>

namespace {

// Turns pen input from two sources into tool strokes, pans and mouse events. tabletEvent passes
// Qt's tablet events on, while handlePenSample first derives presses, moves and releases from the
// router's samples. Both call handlePenEvent, where the checks run in a fixed order and the first
// one that takes the event ends it: floating buttons, playback, colour picking, popups, side
// buttons, panning, then mouse or brush tools. penPanActive and penStrokeActive carry a gesture
// from its press to its release, and one throttle timer paces the repaints of them all.
constexpr int penRepaintMs = 12;

// Clamps before the cast, because converting a double outside int's range is undefined. Halves
// round away from zero: 2.5 gives 3, -2.5 gives -3, and 3e9 gives INT_MAX.
int roundToInt(double v) {
    const double r = std::round(v);
    return int(std::clamp(r, double(INT_MIN), double(INT_MAX)));
}

} // namespace

void Viewer::tabletEvent(QTabletEvent* event) {
    // No pen router runs here: the press closes pickers it lands outside of.
    if (event->type() == QEvent::TabletPress)
        closePopupsOutside(event->globalPosition());
    // Qt stamps events in milliseconds and the handler takes microseconds, as the router's samples
    // do: 250 becomes 250000. An ignored tablet event makes Qt send a mouse event in its place, so
    // the handler's result decides whether that happens.
    const bool handled =
        handlePenEvent(event->type(), event->position(), event->globalPosition(), event->pressure(),
                       event->button(), event->buttons(), event->modifiers(),
                       event->pointingDevice(), quint64(event->timestamp()) * 1000);
    if (handled)
        event->accept();
    else
        event->ignore();
}

void Viewer::handlePenSample(const PenSample& s, Qt::KeyboardModifiers modifiers) {
    // The router ends a press itself before it reports the pen leaving.
    if (s.phase == PenSample::Leave)
        return;
    nativePenActive = isBrushTool(hub->tools().activeTool);
    const QPointF local = mapFromGlobal(s.globalPos);
    // The old button states must be read before they are overwritten: a sample says only what is
    // down now, so presses and releases are found by comparing the two.
    const bool barrelBefore = penBarrelDown;
    const bool secondBefore = penSecondButtonDown;
    penBarrelDown = s.barrel;
    penSecondButtonDown = s.middleButton;
    // A negative stamp would wrap to a huge value in the unsigned cast, so it becomes 0.
    const quint64 timestamp = quint64(std::max<qint64>(0, s.timestampUs));
    const QPointingDevice* device = QPointingDevice::primaryPointingDevice();
    const auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons) {
        handlePenEvent(type, local, s.globalPos, s.pressure, button, buttons, modifiers, device,
                       timestamp);
    };
    // A side button can change while the pen hovers or drags, with no Down or Up. The change goes
    // out as its own press or release ahead of the move, at most one per sample.
    if (s.phase == PenSample::Move) {
        if (s.barrel && !barrelBefore)
            send(QEvent::TabletPress, Qt::RightButton, Qt::RightButton);
        else if (s.middleButton && !secondBefore)
            send(QEvent::TabletPress, Qt::MiddleButton, Qt::MiddleButton);
        else if (!s.barrel && barrelBefore)
            send(QEvent::TabletRelease, Qt::RightButton, Qt::NoButton);
        else if (!s.middleButton && secondBefore)
            send(QEvent::TabletRelease, Qt::MiddleButton, Qt::NoButton);
    }
    // A release goes by the buttons of the sample before, since the closing sample may already
    // show them up. With the barrel held at Down the press is Right; if Up arrives with barrel
    // false, barrelBefore still makes the release Right. The second button wins over the barrel.
    const bool release = s.phase == PenSample::Up || s.phase == PenSample::Cancel;
    const bool second = release ? secondBefore : s.middleButton;
    const bool barrel = release ? barrelBefore : s.barrel;
    const Qt::MouseButton g = second ? Qt::MiddleButton : barrel ? Qt::RightButton : Qt::LeftButton;
    if (s.phase == PenSample::Down)
        send(QEvent::TabletPress, g, g);
    else if (release)
        send(QEvent::TabletRelease, g, Qt::NoButton);
    else
        send(QEvent::TabletMove, Qt::NoButton,
             s.inContact || s.barrel || s.middleButton ? Qt::MouseButtons(g) : Qt::NoButton);
}

void Viewer::nativePenLeft() {
    if (!nativePenActive && !brushHoverValid)
        return;
    nativePenActive = false;
    brushHoverValid = false;
    updateBrushCursor();
}

// Calls the mouse handlers directly, not through the event queue, so their effects are complete
// when this returns. Any type other than press or release is handled as a move.
void Viewer::deliverPenMouse(QEvent::Type type, QPointF localPos, QPointF globalPos,
                             Qt::MouseButton button, Qt::MouseButtons buttons,
                             Qt::KeyboardModifiers modifiers, const QPointingDevice* device) {
    QMouseEvent mouse(type, localPos, localPos, globalPos, button, buttons, modifiers,
                      device ? device : QPointingDevice::primaryPointingDevice());
    if (type == QEvent::MouseButtonPress)
        mousePressEvent(&mouse);
    else if (type == QEvent::MouseButtonRelease)
        mouseReleaseEvent(&mouse);
    else
        mouseMoveEvent(&mouse);
}

bool Viewer::handlePenEvent(QEvent::Type type, QPointF localPos, QPointF globalPos, double pressure,
                            Qt::MouseButton button, Qt::MouseButtons buttons,
                            Qt::KeyboardModifiers modifiers, const QPointingDevice* device,
                            quint64 timestamp) {
    const int tool = hub->tools().activeTool;
    nativePenActive = isBrushTool(tool);
    const QPoint p(roundToInt(localPos.x()), roundToInt(localPos.y()));
    const bool press = type == QEvent::TabletPress;
    const bool release = type == QEvent::TabletRelease;
    const bool move = type == QEvent::TabletMove;
    // Tested before playback, so the buttons answer the pen while frames play. Only a press
    // clicks, but a hit takes the other events too, so hovering over a button does not reach the
    // tool beneath.
    for (QPushButton* floating : {finishButton, addStrokesButton, endLiveDynamicsButton}) {
        if (floating && floating->isVisibleTo(this) && floating->geometry().contains(p)) {
            if (press) {
                floating->click();
                swallowNextLeftPress = true;
            }
            return true;
        }
    }
    if (frameView.playingSnapshot)
        return false;
    // Must be set before the colour pick and before toolEvent, which reads Ctrl, Alt and Shift
    // from lastModifiers and not from the event.
    lastModifiers = modifiers | QApplication::keyboardModifiers();

    if (move && eyedropperActive)
        return true;
    if (move)
        updateEyedropperCursor();
    if (release && eyedropperActive) {
        // Cleared before the cursor update, so that the cursor is chosen with the eyedropper
        // already off.
        eyedropperActive = false;
        swallowNextLeftPress = false;
        updateEyedropperCursor();
        suppressNextRelease = true;
        return true;
    }
    // A pen press may name no button; that counts as the tip, like the left button.
    if (press && (button == Qt::NoButton || button == Qt::LeftButton) &&
        pickColorWithModifiers(p, lastModifiers)) {
        swallowNextLeftPress = true;
        return true;
    }
    if (QApplication::activePopupWidget())
        return true;

    // Mapped from the fractional position, not from the rounded p, so strokes keep their subpixel
    // precision.
    lastCanvasPos = mapToCanvas(localPos - viewOffset);
    pointerPressure = std::clamp(pressure, 0.0, 1.0);
    if (isBrushTool(tool))
        brushHoverValid = true;

    // The barrel acts as the right button, the second button as the middle one.
    for (Qt::MouseButton side : {Qt::RightButton, Qt::MiddleButton}) {
        // Both tests are needed. A barrel drag has button NoButton and buttons Right, while its
        // release has button Right and buttons NoButton.
        if (button != side && !(buttons & side))
            continue;
        if (press)
            deliverPenMouse(QEvent::MouseButtonPress, localPos, globalPos, side, buttons | side,
                            modifiers, device);
        else if (move)
            deliverPenMouse(QEvent::MouseMove, localPos, globalPos, Qt::NoButton, buttons,
                            modifiers, device);
        else if (release)
            deliverPenMouse(QEvent::MouseButtonRelease, localPos, globalPos, side, Qt::NoButton,
                            modifiers, device);
        else
            break;
        return true;
    }

    // The timer is invalid until its first restart, so the first event is not throttled. At 5 ms
    // since the last restart this is true, at 12 ms false. Pans and strokes then skip just the
    // repaint and the tool still gets the move; the mouse path drops the whole move.
    const bool throttled =
        penRepaintThrottle.isValid() && penRepaintThrottle.elapsed() < penRepaintMs;
    // The pan tool takes the pen here, where the repaints are throttled.
    ToolPointerEvent panEvent = toolEvent(lastCanvasPos, pointerPressure, timestamp, true);
    // The canvas position depends on viewOffset; the widget position does not, which gives a pan a
    // fixed reference.
    panEvent.widgetPosition = localPos;
    if (penPanActive) {
        // A tool picked mid-pan gets no pen moves it never saw pressed.
        if (move) {
            if (Tool* onView = viewTool())
                onView->move(panEvent);
            if (!throttled) {
                penRepaintThrottle.restart();
                update();
            }
            return true;
        }
        if (release) {
            if (Tool* onView = viewTool())
                onView->release(panEvent);
            // The pan ends even when viewTool() is null, and the flag is down before
            // finishTemporaryTool runs.
            penPanActive = false;
            suppressNextRelease = true;
            viewSettled = true;
            settleTimer.start();
            update();
            if (temporaryTools)
                temporaryTools->finishTemporaryTool();
            return true;
        }
    }
    // Only a press the tool accepts starts a pan; a refused one falls through to the branches
    // below.
    if (press && tool == ToolId::Pan && currentTool() && currentTool()->press(panEvent)) {
        penPanActive = true;
        swallowNextLeftPress = true;
        if (temporaryTools)
            temporaryTools->noteTemporaryToolUsed();
        return true;
    }

    if (!isBrushTool(tool)) {
        const Qt::MouseButton u = button == Qt::NoButton ? Qt::LeftButton : button;
        if (press) {
            penRepaintThrottle.restart();
            deliverPenMouse(QEvent::MouseButtonPress, localPos, globalPos, u, buttons | u,
                            modifiers, device);
        } else if (release) {
            deliverPenMouse(QEvent::MouseButtonRelease, localPos, globalPos, u, buttons & ~u,
                            modifiers, device);
            suppressNextRelease = true;
        } else if (move) {
            if (throttled)
                return true;
            penRepaintThrottle.restart();
            Qt::MouseButtons held = buttons;
            // A move that reports no buttons during a press would read as hovering, so the left
            // button is put back.
            if (pointerDown && held == Qt::NoButton && !QApplication::activePopupWidget())
                held = Qt::LeftButton;
            deliverPenMouse(QEvent::MouseMove, localPos, globalPos, Qt::NoButton, held, modifiers,
                            device);
        } else {
            return false;
        }
        return true;
    }

    if (move) {
        lastWidgetPos = p;
        if (penStrokeActive) {
            if (Tool* current = currentTool())
                current->move(toolEvent(lastCanvasPos, pointerPressure, timestamp, true));
            if (!throttled) {
                penRepaintThrottle.restart();
                update();
            }
        } else {
            updateBrushCursor();
        }
        return true;
    }
    if (release) {
        // Without a running stroke, as after a refused press, the release is reported as not
        // handled.
        if (!penStrokeActive)
            return false;
        if (Tool* current = currentTool())
            current->release(toolEvent(lastCanvasPos, pointerPressure, timestamp, true));
        pointerDown = penStrokeActive = false;
        suppressNextRelease = true;
    } else if (press) {
        // The stroke state is set before the tool's press, so code called from it already finds
        // the pointer down. A refusal takes both flags back below.
        penStrokeActive = true;
        pressCanvasPos = lastCanvasPos;
        lastWidgetPos = p;
        rightDragDistance = 0;
        rightDragged = false;
        pointerDown = true;
        penRepaintThrottle.restart();
        Tool* current = currentTool();
        if (!current ||
            !current->press(toolEvent(lastCanvasPos, pointerPressure, timestamp, true))) {
            // The tool refused the stroke: the pen's release must not reach the tools either.
            penStrokeActive = pointerDown = false;
            swallowNextLeftPress = true;
            return true;
        }
    } else {
        return false;
    }
    update();
    return true;
}

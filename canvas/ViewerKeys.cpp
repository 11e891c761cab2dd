// Keys, two-finger touch panning, pinch zoom and rotation, focus, enter and
// leave, and the context-menu event of the canvas.
#include "canvas/Viewer.h"

#include "canvas/handles/EffectHandles.h"
#include "core/ToolService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/TimelineCellService.h"

#include "core/Hub.h"
#include "core/Tool.h"
#include "core/ToolIds.h"
#include "tools/PenTool.h"

#include <QApplication>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QPinchGesture>
#include <QTouchEvent>

#include <cmath>

namespace {

// Shift or Alt going down or up changes the pen's rubber band.
void penModifiersChanged(PenTool& pen, Qt::KeyboardModifiers held) {
    // The pen takes the flags in the order Control, Alt, Shift, which differs from the order in
    // which the callers test the keys.
    pen.modifiersChanged(held.testFlag(Qt::ControlModifier), held.testFlag(Qt::AltModifier),
                         held.testFlag(Qt::ShiftModifier));
}

// Names the same four keys for which modifierFlagForKey has a flag; a key added to one belongs in
// the other.
bool isModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta ||
           key == Qt::Key_Alt;
}

// A pinch that ends this close to upright snaps back to no rotation.
constexpr double pinchRotationSnap = 3.0;

} // namespace

// Callers add this flag on a press and mask it out on a release, so the key in the event counts
// correctly whether or not the reported modifiers already include its change. Any other key gives
// NoModifier, which changes nothing either way.
Qt::KeyboardModifiers Viewer::modifierFlagForKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Meta:
        return Qt::MetaModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    default:
        return Qt::NoModifier;
    }
}

void Viewer::resetGestureState() {
    twoFingerTouch = false;
    touchPanStarted = false;
    suppressNextRelease = false;
}

// Touch events are accepted even when they do nothing here, because Qt turns touches left
// unaccepted into mouse events, and those would reach the tools as presses.
bool Viewer::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate: {
        auto* touch = static_cast<QTouchEvent*>(e);
        if (frameView.playingSnapshot) {
            twoFingerTouch = touchPanStarted = false;
        } else if (!penStrokeActive) {
            int count = 0;
            QPointF centroid;
            // A finger just lifted is still listed in the update that reports it, so it is
            // skipped; counted, it would pull the centre of the remaining ones.
            for (const QEventPoint& point : touch->points()) {
                if (point.state() == QEventPoint::Released)
                    continue;
                centroid += point.position();
                ++count;
            }
            // Exactly two fingers pan. A third one ends the pan, and going back to two starts it
            // afresh from the new centre.
            twoFingerTouch = count == 2;
            if (count != 2) {
                touchPanStarted = false;
            } else {
                // The first step only notes the centre, so the view does not jump. Fingers at x
                // 100 and 200 have their centre at 150; once they move to 110 and 210 it is 160,
                // and the view pans by 10.
                centroid /= 2;
                if (touchPanStarted)
                    panBy(centroid - lastTouchCentroid);
                else
                    touchPanStarted = true;
                lastTouchCentroid = centroid;
            }
        }
        e->accept();
        return true;
    }
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        twoFingerTouch = touchPanStarted = false;
        e->accept();
        return true;
    case QEvent::Gesture:
        return pinchGesture(static_cast<QGestureEvent*>(e));
    default:
        return QWidget::event(e);
    }
}

// Turns Qt's gesture into a PinchStep, whose scale and turn stay unset unless this event changed
// them. The turn is the difference from the last step: an angle going from 10 to 14 degrees gives
// 4. A cancelled pinch counts as finished, keeping what earlier steps applied.
bool Viewer::pinchGesture(QGestureEvent* e) {
    auto* pinch = static_cast<QPinchGesture*>(e->gesture(Qt::PinchGesture));
    if (!pinch)
        return true;
    PinchStep step;
    step.finished = pinch->state() == Qt::GestureFinished || pinch->state() == Qt::GestureCanceled;
    if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
        step.scaleFactor = pinch->scaleFactor();
    if (pinch->changeFlags() & QPinchGesture::RotationAngleChanged)
        step.turn = pinch->rotationAngle() - pinch->lastRotationAngle();
    step.globalCentre = pinch->centerPoint();
    e->accept();
    applyPinch(step);
    return true;
}

// Applies one step of a pinch. Pointer work is cancelled on each step, and twoFingerTouch stays
// set until the last one, so the mouse handlers drop moves that come without a button meanwhile.
void Viewer::applyPinch(const PinchStep& step) {
    twoFingerTouch = !step.finished;
    cancelPointerInteraction();

    const QPointF half(viewportWidth * 0.5, viewportHeight * 0.5);
    if (step.scaleFactor) {
        // The zoom stays within the canvas's navigable range.
        const double z0 = frameView.zoom;
        setZoom(frameView.zoom * *step.scaleFactor);
        const QPoint cursorPos = mapFromGlobal(QCursor::pos());
        const QPointF anchor = rect().contains(cursorPos) ? QPointF(cursorPos) : half;
        const QPointF a = anchor - half;
        // Keeps the canvas point under the cursor in place. The ratio uses the zoom really
        // reached, not the factor asked for, so at the zoom limit the offset stays put. With the
        // anchor 100 from the middle, an offset of 20 and the zoom going from 1 to 2, the offset
        // becomes 100 - 2 * 80 = -60, and the point at 80 stays under the cursor.
        viewOffset = a - (frameView.zoom / z0) * (a - viewOffset);
        updateViewCenter();
    }
    const QPoint centre = mapFromGlobal(step.globalCentre).toPoint();
    // The turn goes around the middle of the fingers, or around the view's centre when that middle
    // lies outside the canvas.
    const QPointF pivot = rect().contains(centre) ? QPointF(centre) : frameView.viewCenter;
    if (step.turn)
        setViewRotation(*step.turn + frameView.viewRotation, pivot, step.finished);
    if (step.finished) {
        // Only the last step snaps, so the view can turn freely through upright during the pinch:
        // ending at 2.5 degrees goes to 0, while 3 exactly stays.
        if (frameView.viewRotation != 0 && std::abs(frameView.viewRotation) < pinchRotationSnap)
            setViewRotation(0, pivot, true);
        invalidateOnionSkins();
        clearRenderCaches();
    } else {
        viewSettled = false;
    }
    update();
}

// The order of the tests decides who gets a key: focus moves first, then a stroke being built, the
// held brush, the pen's path, and last the main window or the effect handles. A test placed
// earlier takes the key away from all that follow.
void Viewer::keyPressEvent(QKeyEvent* e) {
    const int tool = hub->tools().activeTool;
    const int key = e->key();
    // Shift+Tab may arrive as Backtab or as Tab with Shift held, so both mean backwards.
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && (e->modifiers() & Qt::ShiftModifier))) {
        focusNextPrevChild(false);
        e->accept();
        return;
    }
    if (key == Qt::Key_Tab) {
        focusNextPrevChild(true);
        e->accept();
        return;
    }
    if (key == Qt::Key_Escape &&
        (tool == ToolId::Draw || tool == ToolId::Blob || tool == ToolId::Pencil) &&
        hub->tools().cancelStrokeBuild()) {
        update();
        e->accept();
        return;
    }
    // Shift and Control change what a held brush does (the eraser's straight line).
    if (pointerDown && (key == Qt::Key_Shift || key == Qt::Key_Control) &&
        !e->isAutoRepeat() && currentTool() &&
        currentTool()->heldKeyChanged(key, true,
                                      toolEvent(lastCanvasPos, pointerPressure, 0, penStrokeActive))) {
        // This return skips the general modifier record further down, so the flag is set here by
        // hand; keyReleaseEvent clears it in the same way.
        lastModifiers |= key == Qt::Key_Shift ? Qt::ShiftModifier : Qt::ControlModifier;
        updateBrushCursor();
        e->accept();
        return;
    }
    PenTool* pen = tool == ToolId::Pen ? penTool(hub->tools()) : nullptr;
    // With the pen active Escape ends here even when there was no path to cancel, so it never goes
    // on to deselect an emitter.
    if (pen && key == Qt::Key_Escape) {
        if (pen->cancelPenPath())
            update();
        e->accept();
        return;
    }
    // Holding Return down commits once: the repeats fail this test and go on to the base class.
    if (pen && (key == Qt::Key_Return || key == Qt::Key_Enter) && !e->isAutoRepeat()) {
        if (pen->commitPenPath())
            update();
        e->accept();
        return;
    }
    // With no node left to remove the key is not consumed, so Delete still reaches the main
    // window.
    if (pen && (key == Qt::Key_Backspace || key == Qt::Key_Delete) && !e->isAutoRepeat() &&
        pen->removeLastNode()) {
        update();
        e->accept();
        return;
    }
    if (pen && (key == Qt::Key_Shift || key == Qt::Key_Alt) && !e->isAutoRepeat())
        penModifiersChanged(*pen, e->modifiers() | modifierFlagForKey(key));
    // Keys the canvas does not use reach the main window's shortcuts.
    if (key != Qt::Key_Escape) {
        if (isModifierKey(key) && !e->isAutoRepeat()) {
            lastModifiers =
                e->modifiers() | QApplication::keyboardModifiers() | modifierFlagForKey(key);
            updateEyedropperCursor();
        }
        QWidget::keyPressEvent(e);
        return;
    }
    // Escape ends an armed segment pick, else deselects the emitter.
    EffectHandles& handles = EffectHandles::of(*this);
    // Escape cancels both kinds of pick if either is armed. Failing that, it goes to the base
    // class while an emitter is being dragged or when none is selected; only a selected emitter at
    // rest is deselected.
    if (handles.auraPickActive || handles.clipWindowPickActive) {
        handles.cancelAuraPick();
        handles.cancelClipWindowPick();
    } else if (handles.emitterDrag.active || hub->selection().selectedEmitterId < 0) {
        QWidget::keyPressEvent(e);
        return;
    } else {
        hub->timelineCells().clearSelectedEmitter();
        handles.restoreHandleCursor();
        handles.hoveredEmitterId = -1;
    }
    e->accept();
}

void Viewer::keyReleaseEvent(QKeyEvent* e) {
    const int key = e->key();
    if (pointerDown &&
        (key == Qt::Key_Shift || key == Qt::Key_Control) && !e->isAutoRepeat() && currentTool() &&
        currentTool()->heldKeyChanged(key, false,
                                      toolEvent(lastCanvasPos, pointerPressure, 0, penStrokeActive))) {
        lastModifiers &= key == Qt::Key_Shift ? ~Qt::ShiftModifier : ~Qt::ControlModifier;
        updateBrushCursor();
        e->accept();
        return;
    }
    if (isModifierKey(key) && !e->isAutoRepeat()) {
        // The mask comes after both sources are joined, since either may still report the key that
        // was just released.
        lastModifiers =
            (e->modifiers() | QApplication::keyboardModifiers()) & ~modifierFlagForKey(key);
        updateEyedropperCursor();
    }
    PenTool* pen = hub->tools().activeTool == ToolId::Pen ? penTool(hub->tools()) : nullptr;
    if (pen && (key == Qt::Key_Shift || key == Qt::Key_Alt) && !e->isAutoRepeat())
        penModifiersChanged(*pen, e->modifiers() & ~modifierFlagForKey(key));
    QWidget::keyReleaseEvent(e);
}

void Viewer::focusInEvent(QFocusEvent* e) {
    QOpenGLWidget::focusInEvent(e);
    update();
}

void Viewer::focusOutEvent(QFocusEvent* e) {
    QOpenGLWidget::focusOutEvent(e);
    update();
}

void Viewer::enterEvent(QEnterEvent* e) {
    // Keys pressed or released while another widget had the keyboard sent no event here, so the
    // state is read afresh on entry.
    lastModifiers = QApplication::keyboardModifiers();
    updateEyedropperCursor();
    if (isBrushTool(hub->tools().activeTool)) {
        brushHoverValid = true;
        updateBrushCursor();
    }
    QOpenGLWidget::enterEvent(e);
}

void Viewer::leaveEvent(QEvent* e) {
    EffectHandles& handles = EffectHandles::of(*this);
    if (!handles.emitterDrag.active && handles.hoveredEmitterId >= 0) {
        handles.hoveredEmitterId = -1;
        handles.restoreHandleCursor();
        update();
    }
    // An eyedropper still in use keeps its cursor outside the canvas; only the one shown for
    // hovering is taken off.
    if (!eyedropperActive && eyedropperCursorShown) {
        eyedropperCursorShown = false;
        unsetCursor();
    }
    // While the native pen is active its own position drives the brush outline, so the mouse
    // leaving must not hide it.
    if (!nativePenActive) {
        brushHoverValid = false;
        updateBrushCursor();
    }
    setResetCameraHovered(false);
    QOpenGLWidget::leaveEvent(e);
}

void Viewer::contextMenuEvent(QContextMenuEvent* e) {
    lastWidgetPos = e->pos();
    // After a right drag the last canvas position belongs to the drag and is kept; otherwise it
    // moves to where the menu was asked for.
    if (!rightDragged)
        lastCanvasPos = mapToCanvas(QPointF(e->pos()) - viewOffset);
    e->accept();
}

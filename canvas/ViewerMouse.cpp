// Mouse input: the canvas keeps the middle- and right-button view panning,
// the eyedropper, location picks and the right-button drag; the tools that
// work on the view and the brush tools take the left button themselves, and
// every other tool goes through the Director's canvas editing.
#include "canvas/Viewer.h"

#include "canvas/handles/EffectHandles.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/ClipChangeService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/TimelineCellService.h"
#include "motion/MotionService.h"

#include "core/Hub.h"
#include "core/Tool.h"
#include "core/ToolIds.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionViewportOverlay.h"
#include "stopmotion/paths/MotionPathViewport.h"
#include "tools/CameraTool.h"

#include <QApplication>
#include <QMouseEvent>

#include <cmath>

namespace {

// Ends the Director's gesture when the canvas keeps a left release to itself:
// left open, the gesture would refuse every later press.
void endOpenGesture(Hub* hub) {
    // Does nothing without an open gesture, so every path that drops a left release may call it.
    if (hub && hub->canvasInput().canvasGestureActive)
        hub->canvasInput().endPointerGesture();
}

// The exact-combination flags the Director's canvas operations take.
struct ModifierFlags {
    bool ctrlOnly = false, altOnly = false, shiftOnly = false;
    bool ctrlShift = false, ctrlAlt = false, altShift = false, ctrlAltShift = false;

    explicit ModifierFlags(Qt::KeyboardModifiers m) {
        // Other bits, such as the keypad's, are masked off and do not spoil a match. Meta stays in
        // on purpose: Ctrl with Meta matches none of the combinations. At most one of the flags is
        // true, so Ctrl+Shift sets ctrlShift and leaves ctrlOnly false.
        m &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        ctrlOnly = m == Qt::ControlModifier;
        altOnly = m == Qt::AltModifier;
        shiftOnly = m == Qt::ShiftModifier;
        ctrlShift = m == (Qt::ControlModifier | Qt::ShiftModifier);
        ctrlAlt = m == (Qt::ControlModifier | Qt::AltModifier);
        altShift = m == (Qt::AltModifier | Qt::ShiftModifier);
        ctrlAltShift = m == (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    }
};

// In screen pixels: the canvas distance is multiplied by zoomProduct before the comparison, so at
// a zoom of 0.5 the pointer has to travel more than 16 canvas units.
constexpr double rightDragThreshold = 8.0;
// How near, in widget pixels, a press must come to an in-between handle.
constexpr double tweenHandleReach = 12.0;

// The look offset a point of the eye-look pad stands for: the pad's rim is
// the largest offset, and points beyond it count as on it.
QPointF lookOffsetAt(const LookPad& pad, QPointF p) {
    // A pad without size gives no offset, which also keeps the divisions below away from zero.
    if (pad.radiusX <= 1e-6 || pad.radiusY <= 1e-6)
        return QPointF();
    double u = (p.x() - pad.centre.x()) / pad.radiusX;
    double v = (p.y() - pad.centre.y()) / pad.radiusY;
    // Positions are measured in radii, so the rim is at distance 1. With a radius of 40, a point
    // 60 to the right has u = 1.5 and is pulled back to 1, the full range. A point at (1, 1) lies
    // about 1.41 out and becomes roughly (0.71, 0.71), keeping its direction.
    const double d = std::hypot(u, v);
    if (d > 1) {
        u /= d;
        v /= d;
    }
    return QPointF(u * pad.rangeX, v * pad.rangeY);
}

// The handle nearest to the point within the reach; a later one wins a tie.
const TweenHandleMark* nearestTweenHandle(const std::vector<TweenHandleMark>& marks, QPointF p,
                                          double reach) {
    // Squared distances are compared, starting from the reach itself, so a handle exactly at the
    // reach still counts. The result points into the caller's list and holds only while that list
    // is unchanged; null means that none was near enough.
    const TweenHandleMark* nearest = nullptr;
    double best = reach * reach;
    for (const TweenHandleMark& mark : marks) {
        const QPointF d = mark.position - p;
        const double d2 = QPointF::dotProduct(d, d);
        if (d2 <= best) {
            best = d2;
            nearest = &mark;
        }
    }
    return nearest;
}

} // namespace

// Canvas units to screen pixels, before the device's pixel ratio. The camera's zoom joins in only
// while its framing is in force.
double Viewer::zoomProduct() const {
    return frameView.zoom * (frameView.cameraFramingInForce() ? frameView.cameraZoom : 1.0);
}

// Hides the base class's update, which is not virtual: a call through a QWidget pointer repaints
// without refreshing the brush cursor.
void Viewer::update() {
    QOpenGLWidget::update();
    updateBrushCursor();
}

// Puts down everything a pointer may have begun, whichever device or tool began it. A pinch calls
// it on every step, so it has to work with nothing under way as well; hence the null tests and
// plain resets.
void Viewer::cancelPointerInteraction() {
    pointerDown = false;
    frameRenderer.figurePass.figureHasHighlightedSegment = false;
    penStrokeActive = false;
    penPanActive = false;
    penBarrelDown = false;
    penSecondButtonDown = false;
    if (CameraTool* camera = cameraTool(hub->tools()))
        camera->endDrag();
    if (Tool* lasso = hub->tools().lassoFallback.get())
        lasso->cancel();
    drawing.clear();
    drawingActive = false;
    dropToolPreviews();
    endOpenGesture(hub);
    update();
}

void Viewer::beginLocationPick() {
    updateBrushCursor();
    locationPickActive = true;
    // The cursor is saved before the cross replaces it; both the pick in mousePressEvent and
    // cancelLocationPick put it back.
    locationPickSavedCursor = cursor();
    setCursor(Qt::CrossCursor);
    setFocus();
}

void Viewer::cancelLocationPick() {
    if (!locationPickActive)
        return;
    locationPickActive = false;
    setCursor(locationPickSavedCursor);
    updateBrushCursor();
}

// The current tool if it works on the view, else null. Such tools pass the editing guards and
// never set pointerDown, so callers test the result as a flag too.
Tool* Viewer::viewTool() const {
    Tool* tool = currentTool();
    return tool && tool->worksOnView() ? tool : nullptr;
}

// Tells whether a move or release may reach the editing tools: not on an in-between, without a key
// under the playhead, on a locked layer or in a locked part. View tools and middle-button panning
// pass. mousePressEvent makes the same tests itself because it can also act on them, so a new rule
// belongs in both.
bool Viewer::editingGuardStops(bool middle) const {
    if (viewTool() || middle)
        return false;
    if (hub->playback().onTweenFrame)
        return true;
    if (hub->frames().findKeyForFrame(hub->playback().playhead, hub->currentLayer, true).key < 0)
        return true;
    if (hub->isValidLayer(hub->currentLayer) && hub->layers[std::size_t(hub->currentLayer)].locked)
        return true;
    return hub->characterCommands().isActiveCharacterPartLocked();
}

void Viewer::panView(const QPointF& widgetDelta) {
    viewOffset += widgetDelta;
    updateViewCenter();
    // Unsettled until a button release settles the view again; until then keptPictureAllowed
    // refuses the kept picture.
    viewSettled = false;
}

// Each early return claims the press for one user, so the order is the priority: picks, then
// handles and overlays, the eyedropper, the editing guards, and last the tools. The pointer state
// is written only after the guards, so a refused press leaves the earlier record as it was.
void Viewer::mousePressEvent(QMouseEvent* event) {
    if (twoFingerTouch && event->type() == QEvent::MouseMove && event->buttons() == Qt::NoButton) {
        cancelPointerInteraction();
        event->accept();
        return;
    }
    // Good for a single press: the flag falls as soon as it has swallowed one.
    if (swallowNextLeftPress && event->button() == Qt::LeftButton) {
        swallowNextLeftPress = false;
        event->accept();
        return;
    }
    const QPointF p = mapToCanvas(event->position() - viewOffset);
    if (locationPickActive && event->button() == Qt::LeftButton) {
        // The pick is over and the cursor restored before the signal goes out, so a receiver may
        // begin another pick at once.
        locationPickActive = false;
        setCursor(locationPickSavedCursor);
        emit locationPicked(p);
        event->accept();
        return;
    }
    // A pen stroke or pan has the canvas to itself; mouse events that come alongside are ignored,
    // here and in the move and release handlers.
    if (penStrokeActive || penPanActive) {
        event->ignore();
        return;
    }
    // An armed motion binding takes the click as its segment.
    if (event->button() == Qt::LeftButton && hub->motion().bindingEditor().pickBindSegmentAt(p)) {
        event->accept();
        return;
    }
    // A second left press before the release (a pen and a mouse at once)
    // reaches nothing; the fill tool takes every press as a corner.
    if (pointerDown && event->button() == Qt::LeftButton &&
        hub->tools().activeTool != ToolId::Fill) {
        event->accept();
        return;
    }
    // A new press means that any release still to be skipped belonged to an earlier one; left set,
    // the flag would eat this press's own release.
    suppressNextRelease = false;
    if (frameView.playingSnapshot)
        return;
    EffectHandles& handles = EffectHandles::of(*this);
    if (handles.auraPress(event) || handles.emitterPress(event))
        return;
    if (event->button() == Qt::LeftButton) {
        // Inside the ellipse means at most 1 after dividing by the radii. With radii 40 and 20, a
        // press at (30, 10) from the centre gives about 0.90 and takes the pad, while (30, 15)
        // gives about 1.06 and misses.
        const LookPad& pad = frameRenderer.handleLists.lookPad;
        if (pad.shown && pad.radiusX > 0 && pad.radiusY > 0 &&
            std::hypot((p.x() - pad.centre.x()) / pad.radiusX,
                       (p.y() - pad.centre.y()) / pad.radiusY) <= 1) {
            lookTargetDragging = true;
            // Press and moves only preview the look; mouseReleaseEvent sets it.
            hub->clipChanges().previewLookOffset(hub->currentLayer, pad.figureId, pad.segmentId,
                                                 lookOffsetAt(pad, p));
            event->accept();
            return;
        }
        // The stop-motion overlays and the motion paths take a left press
        // before the tools.
        bool taken = false;
        // The close test works in widget pixels and the focus point in canvas units, hence the two
        // different positions. A press that closes the test shot picks no focus point.
        if (stopMotionOverlay &&
            (stopMotionOverlay->handleTestShotClose(event->position(), size()) ||
             stopMotionOverlay->pickFocusPoint(p, frameView.cameraRect()))) {
            update();
            taken = true;
        }
        if (taken || (motionPathViewport && motionPathViewport->mousePress(event))) {
            event->accept();
            return;
        }
        // A press the paths leave to the canvas tools takes Delete back too.
        StopMotionHost::instance()->deleteTarget = StopMotionHost::DeleteNothing;
    }
    if (event->button() == Qt::LeftButton &&
        pickColorWithModifiers(event->position().toPoint(), event->modifiers())) {
        event->accept();
        return;
    }

    const int tool = hub->tools().activeTool;
    const bool middle = event->button() == Qt::MiddleButton;
    Tool* onView = viewTool();
    // View tools and the middle button change no drawing, so they skip every check on frame, layer
    // and lock.
    if (!onView && !middle) {
        // The playhead stands on an in-between, which has no key of its own to edit. The press may
        // pick a handle, make a key and carry on as an ordinary press, or just select the cell.
        if (hub->playback().onTweenFrame) {
            if (event->button() != Qt::LeftButton)
                return;
            const Tool* current = currentTool();
            if (!hub->playback().liveViewHeld && !hub->keys().tweenBridgeMode && current &&
                current->picksTweenHandles()) {
                // The reach is divided by the zoom to stay the same on screen: 12 pixels are 4
                // canvas units at a zoom of 3. The lower bound keeps a zoom of zero from dividing.
                const double reach = tweenHandleReach / std::max(zoomProduct(), 1e-6);
                if (const TweenHandleMark* mark =
                        nearestTweenHandle(frameRenderer.handleLists.tweenHandleMarks, p, reach)) {
                    hub->keys().selectFigureSegment(mark->figureId, mark->id);
                    update();
                    return;
                }
            }
            // Read before a key is made, because insertKeyFromTween and the playhead that follows
            // must use the frame that was on show at the press.
            const int shown = hub->playback().displayedFrame;
            bool proceed = false;
            // The tween tool needs a figure under the press to insert a key; other tools need that
            // and the bridge mode, and get theirs from newFrame. In both cases the press goes on
            // below and can start a gesture on the new key.
            if (tool == ToolId::Tween && hub->keys().isFigureAtPoint(p)) {
                hub->keys().insertKeyFromTween(shown);
                // At rest on the new key: no scrub follows to end a hold.
                hub->setPlayheadFrame(shown, true, false);
                proceed = true;
            } else if (tool != ToolId::Tween && hub->keys().tweenBridgeMode &&
                       hub->keys().isFigureAtPoint(p)) {
                hub->keys().newFrame(false, false);
                proceed = true;
            }
            if (!proceed) {
                // A click beside the figures selects the in-between's cell.
                hub->timelineCells().selectPropKeyCell(3, shown);
                update();
                return;
            }
        }
        // Runs after the in-between's branch, so a key made there is already found here.
        if (hub->frames().findKeyForFrame(hub->playback().playhead, hub->currentLayer, true).key <
            0)
            return;
        if (hub->isValidLayer(hub->currentLayer) &&
            hub->layers[std::size_t(hub->currentLayer)].locked)
            return;
        // A locked part still offers a left press to the current tool through pressOnLockedPart;
        // only when that refuses, or for another button, does the message appear. The press ends
        // here either way.
        if (hub->characterCommands().isActiveCharacterPartLocked()) {
            Tool* current = currentTool();
            if (event->button() == Qt::LeftButton && current &&
                current->pressOnLockedPart(toolEvent(p, 1.0, 0, false))) {
                update();
                updateBrushCursor();
            } else {
                hub->showTransientStatus(tr("This clip is locked."), 4000);
            }
            return;
        }
    }

    // The keys held when the event happened: the application's own record of
    // them misses a release that reached another window, and a Ctrl left
    // stale there would make every later press a Ctrl-press.
    lastModifiers = event->modifiers();
    const ModifierFlags flags(lastModifiers);
    lastWidgetPos = event->position().toPoint();
    // pressCanvasPos stays put until the next press: right drags measure their distance from it,
    // and the context menu opens there.
    pressCanvasPos = lastCanvasPos = p;
    pressGlobalPos = event->globalPosition();
    rightDragDistance = 0;
    rightDragged = false;

    // The full set of held buttons is compared, not the one just pressed. A left press while the
    // right button is down therefore matches none of the cases and starts nothing.
    const Qt::MouseButtons held = event->buttons();
    if (held == Qt::LeftButton) {
        // The view tools keep no pointer down: the drawing's gestures stay as they are.
        if (onView) {
            ToolPointerEvent toolPress = toolEvent(pressCanvasPos, pointerPressure, 0, false);
            toolPress.widgetPosition = lastWidgetPos;
            onView->press(toolPress);
            return;
        }
        if (isBrushTool(tool)) {
            // The brush tools take the pointer themselves; a refused press leaves nothing down.
            Tool* current = currentTool();
            // Set before the tool is asked, so whatever runs inside press already sees the pointer
            // as down.
            pointerDown = true;
            if (!current || !current->press(toolEvent(pressCanvasPos, pointerPressure, 0, false)))
                pointerDown = false;
            return;
        }
    } else if (held == Qt::MiddleButton) {
        // Nothing to start for a middle press: mouseMoveEvent pans by itself while that button
        // alone is held and pointerDown is false.
        return;
    }

    if (held == Qt::LeftButton) {
        const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
        const bool taken = hub->canvasInput().canvasMousePress(
            p, flags.ctrlOnly, flags.altOnly, flags.shiftOnly, flags.ctrlShift, flags.ctrlAlt,
            flags.altShift, flags.ctrlAltShift, false, doubleClick);
        // Qt sends one more release after a double click. The gesture is already over by then, so
        // that release is marked to be skipped.
        if (hub->canvasInput().endsOnDoubleClick(taken, doubleClick)) {
            pointerDown = false;
            suppressNextRelease = true;
            update();
            return;
        }
        // The fallback lasso gets only a press that the canvas editing did not take, so the two
        // never work from the same press.
        if (Tool* lasso = hub->tools().lassoFallback.get(); !taken && lasso)
            lasso->press(toolEvent(pressCanvasPos, 1.0, 0, false));
    } else if (held == Qt::RightButton) {
        hub->canvasInput().canvasRightPress(p);
    } else {
        return;
    }
    pointerDown = true;
    update();
}

// Where areas overlap the first hit wins, so the tests run from the topmost control down. The
// knobs and the panel are tested at the exact position, the icons and the button at the rounded
// pixel.
CameraControl Viewer::cameraControlAt(QPointF p) const {
    // A knob lies over its slider, the icons and the button over the panel.
    if (cameraZoomKnobRect.contains(p))
        return CameraControl::ScaleKnob;
    if (cameraRotationKnobRect.contains(p))
        return CameraControl::RotationKnob;
    const QPoint pixel = p.toPoint();
    if (resetCameraButtonRect.contains(pixel))
        return CameraControl::Reset;
    if (cameraZoomIconRect.contains(pixel))
        return CameraControl::ScaleIcon;
    if (cameraRotationIconRect.contains(pixel))
        return CameraControl::RotationIcon;
    return cameraPanelRect.contains(p) ? CameraControl::Panel : CameraControl::Outside;
}

CameraFraming Viewer::shownCameraFraming() const {
    return {frameView.cameraOffset, frameView.cameraRotation, cameraScaleValue};
}

void Viewer::setResetCameraHovered(bool hovered) {
    // Called on every move with the camera tool, so an unchanged answer must not ask for a
    // repaint.
    if (hovered == resetCameraHovered)
        return;
    resetCameraHovered = hovered;
    update();
}

// Works through claims in much the same order as the press. What is left goes to a view tool, a
// right drag, the lasso, a brush or the canvas editing while a button is held, and to hover
// handling when none is.
void Viewer::mouseMoveEvent(QMouseEvent* event) {
    if (twoFingerTouch && event->buttons() == Qt::NoButton) {
        cancelPointerInteraction();
        event->accept();
        return;
    }
    // An open popup, such as a menu, has the pointer, so the canvas does not follow it.
    if (QApplication::activePopupWidget())
        return;
    if (penStrokeActive || penPanActive) {
        event->ignore();
        return;
    }
    if (frameView.playingSnapshot)
        return;
    if (lookTargetDragging && (event->buttons() & Qt::LeftButton)) {
        // The pad is placed again by every paint; it stays while its segment is selected.
        const LookPad& pad = frameRenderer.handleLists.lookPad;
        if (pad.shown)
            hub->clipChanges().previewLookOffset(
                hub->currentLayer, pad.figureId, pad.segmentId,
                lookOffsetAt(pad, mapToCanvas(event->position() - viewOffset)));
        event->accept();
        return;
    }
    if (eyedropperActive && (event->buttons() & Qt::LeftButton)) {
        event->accept();
        return;
    }
    EffectHandles& handles = EffectHandles::of(*this);
    if (handles.emitterMove(event) || handles.auraMove(event))
        return;
    lastModifiers = event->modifiers();
    const ModifierFlags flags(lastModifiers);
    updateEyedropperCursor();
    if (motionPathViewport && motionPathViewport->mouseMove(event)) {
        event->accept();
        return;
    }
    const int tool = hub->tools().activeTool;
    const Qt::MouseButtons held = event->buttons();
    if (editingGuardStops(held == Qt::MiddleButton))
        return;

    const QPoint widgetPos = event->position().toPoint();
    if (tool == ToolId::Camera)
        setResetCameraHovered(resetCameraButtonRect.contains(widgetPos));
    const QPointF delta = widgetPos - lastWidgetPos;
    const bool moved = widgetPos != lastWidgetPos;
    bool positionUpdated = false;
    // While the native pen is active, its own position and pressure stay in force; the mouse's
    // copy of the move would replace them with a rounder position and a pressure of 1.
    if (!nativePenActive) {
        lastCanvasPos = mapToCanvas(event->position() - viewOffset);
        pointerPressure = 1.0;
        brushHoverValid = isBrushTool(tool);
        positionUpdated = true;
    }

    Tool* onView = viewTool();
    if (onView && held == Qt::LeftButton) {
        ToolPointerEvent toolMove = toolEvent(lastCanvasPos, pointerPressure, 0, false);
        toolMove.widgetPosition = event->position();
        onView->move(toolMove);
        update();
    } else if (pointerDown || held != Qt::MiddleButton) {
        if (held == Qt::RightButton) {
            rightDragDistance = std::hypot(lastCanvasPos.x() - pressCanvasPos.x(),
                                           lastCanvasPos.y() - pressCanvasPos.y());
            // Once past the threshold a right drag stays one, even if the pointer comes back to
            // where it began. That also decides on release between finishing the drag and opening
            // the menu.
            if (rightDragged || rightDragDistance * zoomProduct() > rightDragThreshold) {
                rightDragged = true;
                if (moved) {
                    // With figures selected the right drag belongs to them; with an empty
                    // selection it pans the view.
                    if (!hub->selection().selectedFigureIds.empty())
                        hub->canvasInput().canvasRightDrag(lastCanvasPos, flags.shiftOnly);
                    else
                        panView(delta);
                }
                update();
            }
        } else if (held == Qt::LeftButton) {
            // First the lasso if it accepts the move, then a brush with the pointer down, then the
            // canvas editing. The last is asked only when the pointer reached another whole pixel;
            // the other two see every move.
            Tool* lasso = hub->tools().lassoFallback.get();
            if (pointerDown && lasso &&
                lasso->move(toolEvent(lastCanvasPos, pointerPressure, 0, false))) {
                update();
            } else if (isBrushTool(tool) && pointerDown) {
                if (Tool* current = currentTool())
                    current->move(toolEvent(lastCanvasPos, pointerPressure, 0, false));
                update();
            } else if (moved) {
                hub->canvasInput().canvasMouseMove(lastCanvasPos, flags.shiftOnly, flags.ctrlOnly,
                                                   flags.altShift, flags.ctrlAltShift, false);
                update();
            }
        } else if (hub->tools().activeToolObject && hub->tools().activeToolObject->followsHover()) {
            // No button that matters here is held; only tools that follow the hover get the move,
            // so the others cost no repaint.
            hub->canvasInput().canvasMouseMove(lastCanvasPos, flags.shiftOnly, flags.ctrlOnly,
                                               flags.altShift, flags.ctrlAltShift, false);
            update();
        } else if (isBrushTool(tool) && positionUpdated) {
            updateBrushCursor();
        }
    } else {
        panView(delta);
        update();
    }
    // Written last, because delta and moved above compare against the position of the move before.
    lastWidgetPos = widgetPos;
}

void Viewer::mouseReleaseEvent(QMouseEvent* event) {
    if (twoFingerTouch && event->buttons() == Qt::NoButton && event->type() == QEvent::MouseMove) {
        cancelPointerInteraction();
        event->accept();
        return;
    }
    if (penStrokeActive || penPanActive) {
        event->ignore();
        return;
    }
    if (suppressNextRelease) {
        suppressNextRelease = false;
        event->ignore();
        return;
    }
    if (eyedropperActive && event->button() == Qt::LeftButton) {
        // The drag that picked the colour ends here, and with its release seen there is no press
        // left to swallow.
        eyedropperActive = false;
        swallowNextLeftPress = false;
        updateEyedropperCursor();
        event->accept();
        return;
    }
    EffectHandles& handles = EffectHandles::of(*this);
    if (handles.auraRelease(event) || handles.emitterRelease(event))
        return;
    // Playback or the editing guard began mid-gesture (the playhead moved
    // off the keys): the release still ends the gesture.
    const int tool = hub->tools().activeTool;
    if (frameView.playingSnapshot) {
        if (event->button() == Qt::LeftButton)
            endOpenGesture(hub);
        return;
    }
    if (lookTargetDragging && event->button() == Qt::LeftButton) {
        lookTargetDragging = false;
        // The pad may have gone since the press, for instance with its segment's selection. The
        // drag then ends without setting an offset.
        const LookPad& pad = frameRenderer.handleLists.lookPad;
        if (pad.shown)
            hub->clipChanges().setLookOffset(
                hub->currentLayer, pad.figureId, pad.segmentId,
                lookOffsetAt(pad, mapToCanvas(event->position() - viewOffset)));
        event->accept();
        return;
    }
    if (motionPathViewport && motionPathViewport->mouseRelease(event)) {
        event->accept();
        return;
    }
    if (editingGuardStops(event->button() == Qt::MiddleButton)) {
        if (event->button() == Qt::LeftButton)
            endOpenGesture(hub);
        return;
    }
    lastModifiers = event->modifiers();
    const ModifierFlags flags(lastModifiers);
    // Unlike the exact flags, these two allow further keys: Ctrl+Alt+Shift makes both of them
    // true, while flags.ctrlAlt and flags.ctrlShift are false.
    const bool ctrlAlt = (lastModifiers & Qt::ControlModifier) && (lastModifiers & Qt::AltModifier);
    const bool ctrlShift =
        (lastModifiers & Qt::ControlModifier) && (lastModifiers & Qt::ShiftModifier);
    const QPointF releasePos = mapToCanvas(event->position() - viewOffset);

    Tool* onView = viewTool();
    if (onView && event->button() == Qt::LeftButton) {
        lastCanvasPos = releasePos;
        ToolPointerEvent toolRelease = toolEvent(releasePos, pointerPressure, 0, false);
        toolRelease.widgetPosition = event->position();
        onView->release(toolRelease);
    } else if (pointerDown || event->buttons() != Qt::MiddleButton) {
        // On a release event buttons() no longer holds the button that went up, so button() says
        // which one it was.
        if (event->button() == Qt::RightButton) {
            lastCanvasPos = releasePos;
            rightDragDistance = std::hypot(lastCanvasPos.x() - pressCanvasPos.x(),
                                           lastCanvasPos.y() - pressCanvasPos.y());
            if (rightDragged) {
                hub->canvasInput().canvasRightRelease(lastCanvasPos);
            } else {
                // The press did not become a drag, so it was a click. The pointer is put up before
                // the menu is asked for, at the place of the press and not of the release, which
                // may lie a few pixels away.
                pointerDown = false;
                rightDragged = false;
                hub->canvasInput().rightDragActive = false;
                hub->canvasInput().menus().canvasContextMenu(pressCanvasPos, pressGlobalPos);
            }
            twoFingerTouch = touchPanStarted = suppressNextRelease = false;
        }
    }
    // Read before pointerDown is cleared below. A brush whose press was refused has no pointer
    // down, so its release does not reach the tool's release.
    const bool leftDown = pointerDown && event->button() == Qt::LeftButton;
    Tool* lasso = hub->tools().lassoFallback.get();
    if (leftDown && lasso && lasso->release(toolEvent(releasePos, pointerPressure, 0, false))) {
        lastCanvasPos = releasePos;
    } else if (isBrushTool(tool) && leftDown) {
        lastCanvasPos = releasePos;
        if (Tool* current = currentTool())
            current->release(toolEvent(lastCanvasPos, pointerPressure, 0, false));
    } else if (event->button() == Qt::LeftButton && !onView) {
        lastCanvasPos = releasePos;
        hub->canvasInput().canvasMouseRelease(lastCanvasPos, flags.ctrlOnly, ctrlAlt, ctrlShift,
                                              false);
    }
    // Worked out before viewSettled is set again. A left release repaints, and so does any release
    // after a pan; a plain right click asks for no repaint here.
    const bool gestureShown = event->button() == Qt::LeftButton || !viewSettled;
    pointerDown = false;
    frameRenderer.figurePass.figureHasHighlightedSegment = false;
    drawing.clear();
    drawingActive = false;
    dropToolPreviews();
    // Any release ends a lasso the left one did not close.
    if (lasso)
        lasso->cancel();
    if (!viewSettled) {
        // The view has come to rest: keptPictureAllowed may accept the picture again, and the
        // onion skins made for the moving view are invalidated.
        viewSettled = true;
        invalidateOnionSkins();
    }
    // Asked for only now: the repaint (and the brush outline with it) may run
    // at once, and must not show the gesture that just ended.
    if (gestureShown)
        update();
    event->accept();
}

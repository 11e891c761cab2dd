// The brush outline shown in place of the system cursor while a brush tool is
// current, and the Ctrl+Alt eyedropper of the colour tools.
#include "canvas/Viewer.h"

#include "brushes/DrawBrushOverlay.h"
#include "core/Hub.h"
#include "core/ToolIds.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "tools/DrawTool.h"
#include "tools/EraserTool.h"
#include "tools/StrokeInput.h"

#include <QApplication>

namespace {

// In milliseconds, which allows about 60 outline updates a second while the width tool is current.
// The other tools update on each call.
constexpr int widthCursorThrottleMs = 16;

} // namespace

// The flag is cleared before the update, so that a call still inside the throttle interval can
// start a new timer instead of being dropped.
void Viewer::deferredBrushCursorUpdate() {
    cursorUpdateDeferred = false;
    updateBrushCursor();
}

// Brings the widget cursor, the application override cursor and the overlay in line with the
// current state, so it may be called after any change to that state. It does nothing during a view
// paint, because it ends in an immediate repaint.
void Viewer::updateBrushCursor() {
    if (!brushOverlay || frameView.viewPainting)
        return;
    const int tool = hub->tools().activeTool;
    if (tool == ToolId::Width) {
        // Calls inside the interval collapse into one timer. With an update at 0 ms, a call at 5
        // ms starts the timer and calls at 9 and 14 ms just return; the timer then reads the
        // newest pointer position, so the last move is not lost.
        if (cursorThrottle.isValid() && cursorThrottle.elapsed() < widthCursorThrottleMs) {
            if (!cursorUpdateDeferred) {
                cursorUpdateDeferred = true;
                QTimer::singleShot(widthCursorThrottleMs, this, &Viewer::deferredBrushCursorUpdate);
            }
            return;
        }
        cursorThrottle.restart();
    }
    const bool show = !(frameView.playingSnapshot || locationPickActive || eyedropperActive ||
                        eyedropperCursorShown) &&
                      isBrushTool(tool) && (underMouse() || brushHoverValid);
    if (!isBrushTool(tool))
        nativePenActive = false;
    if (!show) {
        // During a location pick the saved cursor is not put back, which would replace the one now
        // set, but the flag is still cleared.
        if (blankCursorSet) {
            blankCursorSet = false;
            if (!locationPickActive)
                setCursor(cursorBeforeBrush);
        }
        // Qt keeps override cursors on a stack, so each set needs exactly one restore. The flag
        // keeps them paired.
        if (overrideCursorSet) {
            QApplication::restoreOverrideCursor();
            overrideCursorSet = false;
        }
        brushOverlay->hide();
        return;
    }
    // The cursor is saved only on the change to blank. Saving it on later calls would store the
    // blank cursor itself.
    if (!blankCursorSet) {
        cursorBeforeBrush = cursor();
        setCursor(Qt::BlankCursor);
        blankCursorSet = true;
    }
    if (nativePenActive) {
        if (!overrideCursorSet) {
            QApplication::setOverrideCursor(Qt::BlankCursor);
            overrideCursorSet = true;
        }
    } else if (overrideCursorSet) {
        QApplication::restoreOverrideCursor();
        overrideCursorSet = false;
    }
    if (brushOverlay->geometry() != rect())
        brushOverlay->setGeometry(rect());
    brushOverlay->raise();
    brushOverlay->show();

    // The radius in scene units.
    double size = hub->canvasInput().activeToolSize();
    if (size <= 0)
        size = 2;
    const double targetScale = hub->canvasInput().strokeTargetScale().first;
    const double d = targetScale * size;
    // With size 10 and target scale 2, d is 20 and r is 10. At pressure 0.25 the branch below
    // gives 2.5, and at pressure 0 the floor of 0.5 keeps the outline visible.
    double r = std::max(d * 0.5, 0.5);
    if (tool == ToolId::Width) {
        r = std::max(std::max(hub->toolSettings().widthThickness, 1.0) * targetScale * 0.5, 0.5);
    } else if ((hub->toolSettings().getToolPressureEnabled() && penStrokeActive) || pointerDown) {
        r = std::max(d * std::clamp(pointerPressure, 0.0, 1.0) * 0.5, 0.5);
    }
    Qt::KeyboardModifiers m = QApplication::keyboardModifiers() | lastModifiers;
    const auto* eraser = dynamic_cast<const EraserTool*>(hub->tools().toolObject(ToolId::Eraser));
    const bool eraserLine = eraser && eraser->lineMode;
    const bool lineMode = tool == ToolId::Eraser && pointerDown &&
                          (eraserLine || ((m & Qt::ShiftModifier) && !(m & Qt::AltModifier)));
    // The eraser's own line settings are turned into Shift and Ctrl, so the snapping below has one
    // set of modifiers to test. Alt still leaves the centre at the pointer.
    if (eraserLine) {
        m |= Qt::ShiftModifier;
        if (eraser->lineSnap)
            m |= Qt::ControlModifier;
    }
    QPointF centre = lastCanvasPos;
    if (lineMode && (m & Qt::ShiftModifier) && !(m & Qt::AltModifier))
        centre = snapLineAngle(pressCanvasPos, lastCanvasPos, m & Qt::ControlModifier);

    bool startMarker = false;
    QPointF startPoint;
    bool endMarker = false;
    const auto* draw = dynamic_cast<const DrawTool*>(hub->tools().toolObject(ToolId::Draw));
    const QPointF endPoint = draw ? draw->endSnapPoint : QPointF();
    if (tool == ToolId::Draw && draw && draw->snapActive(lastModifiers)) {
        // During a stroke the markers show the snaps the draw tool has already made. While
        // hovering there is no stroke yet, so the nearby drawing is searched, with the radius
        // passed squared.
        if (penStrokeActive || pointerDown) {
            startMarker = draw->startSnapped;
            startPoint = draw->snappedStrokePoint;
            endMarker = draw->endSnapped;
        } else {
            const double radius = strokeSnapRadius(*hub, zoomProduct());
            startMarker =
                hub->canvasInput().findDrawingStrokeAt(centre, radius * radius, &startPoint);
        }
    }
    const QColor colour = tool == ToolId::Blob
                              ? hub->toolSettings().toolColorSlot(BlobSlot).fill.paint.firstColor()
                              : hub->toolSettings().toolColorSlot(DrawSlot).color;
    // The stabilized eraser trails the pointer: its lag shows where it erases.
    const StringStabilizer& stabilizer = hub->canvasInput().eraserStabilizer;
    const bool showLag = tool == ToolId::Eraser && !lineMode &&
                         hub->toolSettings().eraserStabilization >= 1 && stabilizer.active &&
                         stabilizer.length > 0 && stabilizer.position != lastCanvasPos;
    // The width tool shows the stroke section it would change, centred on it.
    QList<QPointF> section;
    if (tool == ToolId::Width) {
        const double reach =
            std::max(std::max(hub->toolSettings().widthThickness, 1.0) * targetScale, 0.5);
        QPointF nearest;
        std::vector<QPointF> polyline;
        // On success the outline moves to the nearest point of the stroke. Otherwise it stays at
        // the pointer and the section remains empty.
        if (hub->canvasInput().sculptWidthPreview(centre, reach, polyline, nearest)) {
            centre = nearest;
            for (const QPointF& p : polyline)
                section.push_back(screenToScenePoint(p));
        }
    }
    brushOverlay->setState(
        true, screenToScenePoint(centre), r * zoomProduct(), tool == ToolId::Eraser, colour,
        showLag, screenToScenePoint(stabilizer.position), lineMode,
        screenToScenePoint(pressCanvasPos), tool == ToolId::Width, section, startMarker,
        screenToScenePoint(startPoint), endMarker, screenToScenePoint(endPoint));
    brushOverlay->repaint();
}

// Exactly Ctrl+Alt counts: adding Shift or Meta makes it fail, while other bits, such as the
// keypad one, are masked out first.
bool Viewer::eyedropperModifiersActive(Qt::KeyboardModifiers modifiers) const {
    const int tool = hub->tools().activeTool;
    if (tool != ToolId::Draw && tool != ToolId::Fill && tool != ToolId::Bucket &&
        tool != ToolId::Blob && tool != ToolId::Shape && tool != ToolId::Pen)
        return false;
    modifiers &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return modifiers == (Qt::ControlModifier | Qt::AltModifier);
}

void Viewer::updateEyedropperCursor() {
    // Once a pick is under way, releasing the keys does not end this state. Playback and location
    // picking override it in either case.
    const bool active =
        !(frameView.playingSnapshot || locationPickActive ||
          (!eyedropperActive &&
           (pointerDown || penStrokeActive ||
            !eyedropperModifiersActive(lastModifiers | QApplication::keyboardModifiers()))));
    if (active == eyedropperCursorShown)
        return;
    // Must be set before updateBrushCursor, which reads it to decide whether the outline is
    // hidden.
    eyedropperCursorShown = active;
    if (!active) {
        // The cross is removed first, so that updateBrushCursor does not save it as the cursor to
        // return to. When activating, the order is reversed: hiding the brush restores the old
        // cursor, which would otherwise replace the cross.
        unsetCursor();
        updateBrushCursor();
    } else {
        updateBrushCursor();
        setCursor(Qt::CrossCursor);
    }
}

// Returns true once the pick has started, even if no valid colour was found and the settings stay
// unchanged. eyedropperActive is still set on return.
bool Viewer::pickColorWithModifiers(QPoint widgetPos, Qt::KeyboardModifiers modifiers) {
    if (frameView.playingSnapshot || locationPickActive || pointerDown || penStrokeActive ||
        lassoShown || eyedropperActive || !eyedropperModifiersActive(modifiers))
        return false;
    lastModifiers = modifiers;
    eyedropperActive = true;
    const QColor colour = renderer.pickColorAt(widgetPos);
    if (colour.isValid())
        hub->toolSettings().applyPickedColor(colour);
    updateEyedropperCursor();
    return true;
}

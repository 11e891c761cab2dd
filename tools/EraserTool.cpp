/*
 * Erases along the pointer, or holds back in line mode and erases one straight line from the press
 * point when that mode ends. Line mode can end in move, when Shift is let go, or at the release;
 * each goes through commitLine, which clears the flags so that the line is erased once. The canvas
 * input holds the erase stroke that press starts and release finishes.
 */
#include "tools/EraserTool.h"

#include "core/Hub.h"
#include "core/canvasedit/CanvasInputService.h"
#include "model/ToolId.h"
#include "morphs/MorphService.h"
#include "tools/StrokeInput.h"
#include "tools/ToolCanvas.h"

#include <algorithm>

bool EraserTool::press(const ToolPointerEvent& event) {
    if (!hub || !ToolCanvas::current())
        return false;
    CanvasInputService& input = hub->canvasInput();
    // True only when Control is held with no other modifier.
    if (!input.canBeginStroke(ToolId::Eraser, exactModifiers(event) == Qt::ControlModifier))
        return false;
    const double pressure = pressPressure(*hub, event);
    pressPoint = event.position;
    maxPressure = pressure;
    lineMode = lineSnap = false;
    input.startEraserStroke();
    if (straightLineMode(event.modifiers)) {
        lineMode = true;
        lineSnap = event.modifiers & Qt::ControlModifier;
    } else {
        input.eraseToPoint(event.position, pressure);
    }
    ToolCanvas::current()->refresh();
    return true;
}

bool EraserTool::move(const ToolPointerEvent& event) {
    maxPressure = std::max(maxPressure, event.pressure);
    if (!straightLineMode(event.modifiers)) {
        // The line is erased first, up to the current point, and freehand erasing goes on from
        // there.
        if (lineMode)
            commitLine(event.position, event.pressure);
        hub->canvasInput().eraseToPoint(event.position, event.pressure);
    } else {
        lineMode = true;
        lineSnap = event.modifiers & Qt::ControlModifier;
        if (ToolCanvas* canvas = ToolCanvas::current())
            canvas->refreshBrushCursor();
    }
    return true;
}

bool EraserTool::release(const ToolPointerEvent& event) {
    // Must come before the flags are cleared below, since commitLine reads lineSnap.
    if (lineMode)
        commitLine(event.position, event.pressure);
    hub->canvasInput().finishEraseStroke(
        straightLineMode(event.modifiers)
            ? snapLineAngle(pressPoint, event.position, event.modifiers & Qt::ControlModifier)
            : event.position,
        event.pressure);
    lineMode = lineSnap = false;
    hub->morphs().recordMorphEdit();
    return true;
}

bool EraserTool::heldKeyChanged(int key, bool down, const ToolPointerEvent& event) {
    if (key == Qt::Key_Shift) {
        if (down)
            lineMode = true;
        else if (!(event.modifiers & Qt::AltModifier))
            commitLine(event.position, event.pressure);
    } else if (key == Qt::Key_Control) {
        lineSnap = down && lineMode;
    } else {
        return false;
    }
    return true;
}

void EraserTool::commitLine(QPointF point, double pressure) {
    // The strongest pressure of the drag counts, as it often drops when the pen lifts: 0.9 during
    // the drag and 0.1 at the end gives at least 0.9.
    hub->canvasInput().eraseStraightLine(pressPoint, snapLineAngle(pressPoint, point, lineSnap),
                                         std::max(pressure, maxPressure));
    lineMode = lineSnap = false;
}

/*
 * Turns a pointer drag into one sculpt stroke: the press opens it, the press and each move send a
 * sample through sculptAt, and the release closes it and then records the morph edit.
 */
#include "tools/SculptTool.h"

#include "core/Hub.h"
#include "core/canvasedit/CanvasInputService.h"
#include "model/ToolId.h"
#include "morphs/MorphService.h"
#include "tools/StrokeInput.h"
#include "tools/ToolCanvas.h"

SculptTool::SculptTool(Hub* hub, int toolId)
    : Tool(hub), toolId(toolId) {}

SculptTool::SculptTool(Hub* hub)
    : SculptTool(hub, ToolId::Sculpt) {}

bool SculptTool::press(const ToolPointerEvent& event) {
    if (!hub || !ToolCanvas::current())
        return false;
    CanvasInputService& input = hub->canvasInput();
    // Control counts only when held alone; Control with Shift passes false here.
    if (!input.canBeginStroke(toolId, exactModifiers(event) == Qt::ControlModifier))
        return false;
    input.startSculptStroke();
    // The press sends a sample too, so a click without a move still sculpts once.
    sculptAt(event.position, pressPressure(*hub, event), event);
    ToolCanvas::current()->refresh();
    return true;
}

bool SculptTool::move(const ToolPointerEvent& event) {
    sculptAt(event.position, event.pressure, event);
    return true;
}

bool SculptTool::release(const ToolPointerEvent&) {
    hub->canvasInput().finishSculptStroke();
    hub->morphs().recordMorphEdit();
    return true;
}

void SculptTool::sculptAt(QPointF point, double pressure, const ToolPointerEvent& event) {
    hub->canvasInput().sculptDrawingStrokes(point, pressure, event.modifiers);
}

/*
 * Runs the shared ink stroke as the pencil and leaves target picking to the canvas input.
 */
#include "tools/PencilTool.h"

#include "core/Hub.h"
#include "core/canvasedit/CanvasInputService.h"
#include "model/ToolId.h"

PencilTool::PencilTool(Hub* hub)
    : InkStrokeTool(hub, ToolId::Pencil) {}

void PencilTool::pickTarget(QPointF point) {
    hub->canvasInput().pickStrokeTarget(point);
}

#include "tools/MoveTool.h"

#include "core/Hub.h"
#include "core/canvasedit/CanvasInputService.h"

bool MoveTool::press(const ToolPointerEvent& event) {
    CanvasInputService& input = hub->canvasInput();
    if (input.pressTwoClickMode(event.position))
        return true;
    return input.pickPress(event);
}

/*
 * Routes presses to the canvas input and the character service, keeping no state of its own.
 */
#include "tools/MoveTool.h"

#include "core/Hub.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/CharacterService.h"

bool MoveTool::press(const ToolPointerEvent& event) {
    CanvasInputService& input = hub->canvasInput();
    // A click the two-click mode takes must not also pick.
    if (input.pressTwoClickMode(event.position))
        return true;
    return input.pickPress(event);
}

bool MoveTool::pressOnLockedPart(const ToolPointerEvent& event) {
    return hub->characterCommands().switchToPartAt(event.position);
}

#include "tools/BucketTool.h"

#include "core/Hub.h"
#include "core/canvasedit/CanvasInputService.h"

bool BucketTool::press(const ToolPointerEvent& event) {
    if (!director)
        return false;
    CanvasInputService& input = director->canvasInput();
    if (input.toolAltClickDrawTarget(event.position, event.alt, event.control, event.shift))
        return true;
    // Nothing filled: the click selects as any other.
    if (!input.bucketFill(event.position))
        return false;
    director->updateViewer(false);
    director->updateProperties();
    input.pressIgnored = true;
    return true;
}

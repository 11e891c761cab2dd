/*
 * A press goes first to the Alt-click draw target, then to the fill; only a successful fill
 * refreshes the views and sets pressIgnored on the input service.
 */
#include "tools/BucketTool.h"

#include "core/Hub.h"
#include "core/canvasedit/CanvasInputService.h"

bool BucketTool::press(const ToolPointerEvent& event) {
    if (!hub)
        return false;
    CanvasInputService& input = hub->canvasInput();
    if (input.toolAltClickDrawTarget(event.position, event.alt, event.control, event.shift))
        return true;
    // Nothing filled: the click selects as any other.
    if (!input.bucket().bucketFill(event.position))
        return false;
    hub->redrawCanvasAndTimeline();
    hub->updateProperties();
    input.pressIgnored = true;
    return true;
}

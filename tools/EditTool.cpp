/*
 * Offers a press to the bone curve handles, then the stroke box, then the stroke edit targets, and
 * leaves it to the pick when none takes it.
 */
#include "tools/EditTool.h"

#include "core/BoneServices.h"
#include "core/Hub.h"
#include "core/canvasedit/CanvasInputService.h"

bool EditTool::press(const ToolPointerEvent& event) {
    CanvasInputService& input = hub->canvasInput();
    if (boneServices().pressBoneCurveHandle(event.position, event.doubleClick))
        return true;
    if (input.pressStrokeBox(event.position) ||
        input.pressStrokeEditTarget(event.position, event.holds(false, true, false),
                                    event.doubleClick))
        return true;
    return input.pickPress(event);
}

/*
 * Follows a drag by writing its two ends into the canvas input's gesture points and asking the
 * viewer to update. A start point equal to unset means that no drag is under way: move and release
 * then return false, and release and deactivate both put that value back.
 */
#include "tools/DragOutTool.h"

#include "core/Director.h"
#include "core/canvasedit/CanvasInputService.h"

namespace {

const QPointF unset(-1.0, -1.0);

} // namespace

bool DragOutTool::press(const ToolPointerEvent& event) {
    director->canvasInput().gestureStartPoint = director->canvasInput().gestureEndPoint =
        event.position;
    director->updateViewer(true);
    return true;
}

bool DragOutTool::move(const ToolPointerEvent& event) {
    if (director->canvasInput().gestureStartPoint == unset)
        return false;
    director->canvasInput().gestureEndPoint = event.position;
    director->updateViewer(true);
    return true;
}

bool DragOutTool::release(const ToolPointerEvent& event) {
    if (director->canvasInput().gestureStartPoint == unset)
        return false;
    // A click that ends where it began gives no message.
    if (event.position != director->canvasInput().gestureStartPoint)
        emit director->transientStatusMessage(Director::tr("Shapes cannot be placed yet."), 4000);
    director->canvasInput().gestureStartPoint = director->canvasInput().gestureEndPoint = unset;
    director->updateViewer(false);
    return true;
}

void DragOutTool::deactivate() {
    director->canvasInput().gestureStartPoint = director->canvasInput().gestureEndPoint = unset;
}

#include "tools/DragOutTool.h"

#include "core/Director.h"

namespace {

const QPointF unset(-1.0, -1.0);

} // namespace

bool DragOutTool::press(const ToolPointerEvent& event) {
    director->gestureStartPoint = director->gestureEndPoint = event.position;
    director->updateViewer(true);
    return true;
}

bool DragOutTool::move(const ToolPointerEvent& event) {
    if (director->gestureStartPoint == unset)
        return false;
    director->gestureEndPoint = event.position;
    director->updateViewer(true);
    return true;
}

bool DragOutTool::release(const ToolPointerEvent& event) {
    if (director->gestureStartPoint == unset)
        return false;
    if (event.position != director->gestureStartPoint)
        emit director->transientStatusMessage(Director::tr("Shapes cannot be placed yet."), 4000);
    director->gestureStartPoint = director->gestureEndPoint = unset;
    director->updateViewer(false);
    return true;
}

void DragOutTool::deactivate() {
    director->gestureStartPoint = director->gestureEndPoint = unset;
}

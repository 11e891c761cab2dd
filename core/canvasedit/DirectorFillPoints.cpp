#include "core/Director.h"

#include "canvas/Viewer.h"

void Director::deleteLastFillPoint(bool fromUndo) {
    Q_UNUSED(fromUndo);
    if (activeTool != 5 || selectedPolyfill != -1 || pendingPolyfillPoints.empty())
        return;
    pendingPolyfillPoints.pop_back();
    if (viewer)
        viewer->update();
}

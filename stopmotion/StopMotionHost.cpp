#include "stopmotion/StopMotionHost.h"

StopMotionHost* StopMotionHost::instance() {
    static StopMotionHost host;
    return &host;
}

void StopMotionHost::setActivePathTool(int tool) {
    if (pathTool == tool)
        return;
    pathTool = tool;
    emit activePathToolChanged(tool);
}

void StopMotionHost::setPathsOverlayVisible(bool visible) {
    if (pathToolActive == visible)
        return;
    pathToolActive = visible;
    emit pathsOverlayVisibleChanged(visible);
}

bool StopMotionHost::deleteSelectedPath() {
    if (selectedPath < 0)
        return false;
    selectedPath = -1;
    selectedPathPoint = -1;
    emit pathsChanged();
    return true;
}

bool StopMotionHost::deleteSelectedPathPoint() {
    if (selectedPathPoint < 0)
        return false;
    selectedPathPoint = -1;
    emit pathsChanged();
    return true;
}

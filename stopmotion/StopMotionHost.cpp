#include "stopmotion/StopMotionHost.h"

#include <algorithm>

StopMotionHost* StopMotionHost::instance() {
    static StopMotionHost host;
    return &host;
}

StopMotionHost::StopMotionHost() {
    qRegisterMetaType<CaptureFrame>();
}

void StopMotionHost::setShowLiveView(bool on) {
    if (showLiveView == on)
        return;
    showLiveView = on;
    emit showLiveViewChanged(on);
}

void StopMotionHost::setActivePathTool(int tool) {
    if (activePathTool == tool)
        return;
    activePathTool = tool;
    emit activePathToolChanged(tool);
}

void StopMotionHost::setCaptureNumberOfFrames(int count) {
    count = std::max(count, 1);
    if (captureNumberOfFrames == count)
        return;
    captureNumberOfFrames = count;
    emit captureNumberOfFramesChanged(count);
}

void StopMotionHost::setFlipHoriz(bool on) {
    if (flipHoriz == on)
        return;
    flipHoriz = on;
    emit flipHorizChanged(on);
}

void StopMotionHost::setDifferenceMode(bool on) {
    if (differenceMode == on)
        return;
    differenceMode = on;
    emit differenceModeChanged(on);
}

void StopMotionHost::setPathsOverlayVisible(bool visible) {
    if (pathsOverlayVisible == visible)
        return;
    pathsOverlayVisible = visible;
    if (!visible && activePathTool != None) {
        activePathTool = None;
        emit activePathToolChanged(None);
    }
    emit pathsOverlayVisibleChanged(visible);
}

void StopMotionHost::setTestShot(const QImage& image, const QString& caption) {
    if (image.isNull())
        return;
    testShotImage = image;
    testShotCaption = caption;
    testShotShown = true;
    emit testShotChanged();
}

void StopMotionHost::clearTestShot() {
    if (!testShotShown && testShotImage.isNull())
        return;
    testShotShown = false;
    testShotImage = QImage();
    testShotCaption.clear();
    emit testShotChanged();
}

void StopMotionHost::selectPath(int index) {
    selectedPath = index;
    emit newPathSelected(index);
    deleteTarget = index >= 0 ? DeleteSelectedPath : DeleteNothing;
}

bool StopMotionHost::deleteSelectedPath() {
    if (selectedPath < 0)
        return false;
    selectedPath = -1;
    selectedPathPoint = -1;
    deleteTarget = DeleteNothing;
    pathPlaybackRunning = false;
    emit pathsChanged();
    emit newPathSelected(-1);
    return true;
}

bool StopMotionHost::deleteSelectedPathPoint() {
    if (selectedPathPoint < 0)
        return false;
    selectedPathPoint = -1;
    emit pathsChanged();
    return true;
}

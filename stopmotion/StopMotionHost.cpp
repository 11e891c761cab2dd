/*
 * Holds the viewer's stop-motion state and the list of motion paths, and announces changes by
 * signal. The simple setters return early when the value is unchanged, which keeps widgets bound
 * both ways from signalling in circles. Paths are addressed by index, with -1 for no selection,
 * and deleteTarget is kept in step with the selection. Edits to a path's shape or style mark the
 * project modified through the Hub, whereas replacing or clearing the whole list does not.
 */
#include "stopmotion/StopMotionHost.h"

#include "core/Hub.h"


#include <algorithm>

StopMotionHost* StopMotionHost::instance() {
    static StopMotionHost host;
    return &host;
}

StopMotionHost::StopMotionHost() {
    // Registration lets a CaptureFrame be carried as an argument of queued signals.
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
    // Raised to 1 before the comparison, so asking for 0 when the count is already 1 signals
    // nothing.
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
    // Hiding the overlay also puts the active tool down. The new visibility is stored first, so a
    // slot that hears of the tool change already sees the overlay as hidden.
    if (!visible && activePathTool != None) {
        activePathTool = None;
        emit activePathToolChanged(None);
    }
    emit pathsOverlayVisibleChanged(visible);
}

void StopMotionHost::setTestShot(const QImage& image, const QString& caption) {
    // A null image is ignored and the test shot already there stays.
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

// The index is not checked against the list here; the methods that use the selection check it
// themselves. The signal goes out even when the same path is selected again.
void StopMotionHost::selectPath(int index) {
    selectedPath = index;
    emit newPathSelected(index);
    deleteTarget = index >= 0 ? DeleteSelectedPath : DeleteNothing;
}

bool StopMotionHost::deleteSelectedPath() {
    if (selectedPath < 0 || selectedPath >= int(m_paths.size()))
        return false;
    m_paths.erase(m_paths.begin() + selectedPath);
    // Erasing moves later paths down by one: with three paths, deleting index 1 puts the old path
    // 2 there. The selection is therefore dropped, before any slot can read it.
    selectedPath = -1;
    selectedPathPoint = -1;
    deleteTarget = DeleteNothing;
    pathPlaybackRunning = false;
    emit pathsChanged();
    emit newPathSelected(-1);
    markModified();
    return true;
}

bool StopMotionHost::deleteSelectedPathPoint() {
    if (selectedPathPoint < 0 || !timingGraph)
        return false;
    // The point is not removed here: the signal asks for it, and true means only that the request
    // went out.
    emit removeGraphPointRequested(timingGraph);
    selectedPathPoint = -1;
    emit pathsChanged();
    return true;
}

void StopMotionHost::markModified() {
    Hub::instance()->markModified();
}

// The pointer leads into the vector, so it must not be kept across a call that adds, removes or
// replaces paths. It is null for no selection or an index past the end, which turns the
// setSelected methods into no-ops.
MotionPath* StopMotionHost::selected() {
    return selectedPath >= 0 && selectedPath < int(m_paths.size()) ? &m_paths[selectedPath]
                                                                   : nullptr;
}

void StopMotionHost::addPath(const MotionPath& path) {
    if (path.points.isEmpty())
        return;
    m_paths.push_back(path);
    emit pathsChanged();
    // The new path is last, so its index is the size less one: the third path gets 2. Slots of
    // pathsChanged still see the former selection and learn the new one from newPathSelected.
    selectedPath = int(m_paths.size()) - 1;
    emit newPathSelected(selectedPath);
    deleteTarget = DeleteSelectedPath;
    markModified();
}

void StopMotionHost::clearPaths() {
    if (m_paths.empty() && selectedPath < 0)
        return;
    m_paths.clear();
    selectedPath = -1;
    deleteTarget = DeleteNothing;
    pathPlaybackRunning = false;
    emit pathsChanged();
    emit newPathSelected(-1);
}

void StopMotionHost::translatePath(int index, const QPointF& delta) {
    if (index < 0 || index >= int(m_paths.size()))
        return;
    m_paths[index].translate(delta);
    markModified();
}

void StopMotionHost::resizePath(int index, bool top, bool bottom, bool left, bool right,
                                const QPointF& point, bool keepAspect, bool finish) {
    if (index < 0 || index >= int(m_paths.size()))
        return;
    MotionPath& path = m_paths[index];
    path.resizeByHandle(top, bottom, left, right, point, keepAspect);
    // Each step of a drag resizes the path and marks the project modified, but pathsChanged waits
    // for the finishing step.
    if (finish) {
        path.finishResize();
        emit pathsChanged();
    }
    markModified();
}

// The outline and the step marks are stored without a signal and without marking the project
// modified. An index outside the list is ignored.
void StopMotionHost::setPathOutline(int index, const QPainterPath& outline) {
    if (index >= 0 && index < int(m_paths.size()))
        m_paths[index].outline = outline;
}

void StopMotionHost::setPathStepMarks(int index, const std::vector<MotionPathStepMark>& marks) {
    if (index >= 0 && index < int(m_paths.size()))
        m_paths[index].stepMarks = marks;
}

void StopMotionHost::setSelectedPathColor(const QColor& color) {
    if (MotionPath* path = selected()) {
        path->color = color;
        markModified();
    }
}

void StopMotionHost::setSelectedPathWidth(int width) {
    if (MotionPath* path = selected()) {
        path->width = width;
        markModified();
    }
}

void StopMotionHost::setSelectedPathStepCount(int count) {
    if (MotionPath* path = selected()) {
        // Out-of-range counts are pulled to the nearest limit, so -3 is stored as 0.
        path->stepCount = std::clamp(count, 0, maxMotionPathSteps);
        markModified();
    }
}

void StopMotionHost::setSelectedPathInterpPoints(const QList<QPointF>& curve, bool quiet) {
    if (MotionPath* path = selected()) {
        path->setInterpPoints(curve);
        // A quiet call stores the curve without marking the project modified.
        if (!quiet)
            markModified();
    }
}

void StopMotionHost::setCurrentStep(int step) {
    if (MotionPath* path = selected())
        path->currentStep = step;
}

void StopMotionHost::setPaths(const std::vector<MotionPath>& paths) {
    // The selection is dropped before the list is replaced, so an index into the old list cannot
    // pick out a path of the new one.
    selectedPath = -1;
    deleteTarget = DeleteNothing;
    pathPlaybackRunning = false;
    m_paths = paths;
    emit pathsChanged();
    emit newPathSelected(-1);
}

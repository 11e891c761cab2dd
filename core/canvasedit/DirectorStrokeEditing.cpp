#include "core/Director.h"

void Director::clearDrawingStrokeEditAnchor() {
    drawingStrokeEditAnchor = DrawingStrokeEditAnchor();
}

void Director::updateDrawingStrokeEditAnchor(bool keepHandles) {
    DrawingStrokeEditAnchor& anchor = drawingStrokeEditAnchor;
    if (!anchor.active)
        return;
    // The anchor follows its stroke; one that no longer exists is dropped.
    const Frame* key = keyAt(layers, currentLayer, currentKey);
    const Figure* figure = key ? key->findFigure(anchor.figureId) : nullptr;
    const int segment = figure ? figure->segmentIndex(anchor.segmentId) : -1;
    if (segment < 0 || anchor.strokeIndex < 0 ||
        anchor.strokeIndex >= int(figure->segments[std::size_t(segment)].drawingStrokes.size())) {
        clearDrawingStrokeEditAnchor();
        return;
    }
    if (!keepHandles)
        anchor.handles.clear();
}

bool Director::endMultiStrokeBuildSession() {
    const bool wasActive = multiStrokeSession.isActive();
    multiStrokeSession = MultiStrokeBuildSession();
    clearDrawingStrokeEditAnchor();
    if (wasActive)
        emit multiStrokeBuildSessionChanged();
    return wasActive;
}

#include "core/Director.h"

void Director::clearDrawingStrokeEditAnchor() {
    drawingStrokeEditAnchor = DrawingStrokeEditAnchor();
}

void Director::updateDrawingStrokeEditAnchor(bool keepHandles) {
    DrawingStrokeEditAnchor& anchor = drawingStrokeEditAnchor;
    if (!anchor.active)
        return;
    // The anchor follows its stroke; one that no longer exists is dropped.
    const Figure* figure = nullptr;
    if (currentLayer >= 0 && currentLayer < int(layers.size())) {
        const auto& frames = layers[std::size_t(currentLayer)].frames;
        const auto key = frames.find(currentKey);
        if (key != frames.end())
            figure = key->second.findFigure(anchor.figureId);
    }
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

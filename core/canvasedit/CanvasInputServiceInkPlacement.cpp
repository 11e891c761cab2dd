// The drawings of drawn segments as a drag of them found them: the canvas
// draws and places their ink from these until the drag ends.
#include "core/canvasedit/CanvasInputService.h"

const std::vector<DrawingStroke>* CanvasInputService::capturedInkStrokes(int figureId,
                                                                         int segmentId) const {
    return InkPlacementCapture::find(inkPlacementCapture.strokes, figureId, segmentId);
}

const std::pair<QPointF, QPointF>* CanvasInputService::capturedInkAnchors(int figureId,
                                                                          int segmentId) const {
    return InkPlacementCapture::find(inkPlacementCapture.anchors, figureId, segmentId);
}

const QPointF* CanvasInputService::capturedInkSpineAnchor(int figureId, int segmentId) const {
    return InkPlacementCapture::find(inkPlacementCapture.spineAnchors, figureId, segmentId);
}

const double* CanvasInputService::capturedInkStartParameter(int figureId, int segmentId) const {
    return InkPlacementCapture::find(inkPlacementCapture.startParameters, figureId, segmentId);
}

void CanvasInputService::clearInkPlacementSources() {
    inkPlacementCapture = InkPlacementCapture();
}

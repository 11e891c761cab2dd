// What the renderer's passes ask of the canvas: its scene state, handle lists
// and targets, lent for the length of a pass.
#include "canvas/Viewer.h"

#include "canvas/FxResultKeys.h"

void Viewer::drawMaskPasses(const std::function<void()>& passes) {
    const QPen savedPen = figurePen;
    HandleListStash stash(frameRenderer.handleLists);
    passes();
    figurePen = savedPen;
}

std::optional<FigureFxResultKey> Viewer::keptLayerResultKey(QPainter& painter, int frame,
                                                            int layerIndex,
                                                            const LayerFxResolved& state,
                                                            QRect& reach) {
    return layerFxResultKey(*this, painter, frame, layerIndex, state, reach);
}

// What the renderer's passes ask of the canvas: its scene state, handle lists
// and targets, lent for the length of a pass.
#include "canvas/Viewer.h"

void Viewer::drawMaskPasses(const std::function<void()>& passes) {
    const QPen savedPen = figurePen;
    HandleListStash stash(frameRenderer.handleLists);
    passes();
    figurePen = savedPen;
}

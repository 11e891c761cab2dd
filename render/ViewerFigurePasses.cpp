// The renderer's per-figure and per-layer passes. Figures are drawn directly
// and layers without their effects until figure preparation and the layer
// effect chains take these over.
#include "canvas/Viewer.h"

#include "core/Director.h"
#include "model/Figure.h"

void Viewer::prepareDrawFigure(QPainter& painter, Figure& figure, bool onionPass, int layer, bool,
                               bool) {
    const bool editable = !onionPass && !playingSnapshot && layer == director->currentLayer;
    drawFigure(painter, figure, onionPass, editable, false, false, -1);
}

bool Viewer::compositeLayerFx(QPainter&, int, int, bool, const std::function<void(QPainter&)>&) {
    return false;
}

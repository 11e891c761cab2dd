#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/Undo.h"

void Director::deleteLastFillPoint(bool fromUndo) {
    Q_UNUSED(fromUndo);
    if (activeTool != 5 || selectedPolyfill != -1 || pendingPolyfillPoints.empty())
        return;
    pendingPolyfillPoints.pop_back();
    if (pendingPolyfillPoints.empty())
        drawingPolyfill = false;
    if (viewer)
        viewer->update();
}

void Director::addPolyfill() {
    const std::vector<int> corners = pendingPolyfillPoints;
    drawingPolyfill = false;
    pendingPolyfillPoints.clear();
    if (corners.empty() || selectedFigureIds.empty()) {
        if (viewer)
            viewer->update();
        return;
    }
    Frame* key = keyAt(layers, currentLayer, currentKey);
    Figure* figure = key ? key->findFigure(selectedFigureIds.front()) : nullptr;
    if (!figure) {
        if (viewer)
            viewer->update();
        return;
    }

    Undo::instance()->beginFrameEdit(*key, currentKey, currentLayer);
    Polyfill polyfill;
    polyfill.id = nextPolyfillId(figure->polyfills);
    polyfill.segmentIds = corners;
    polyfill.setGradient(toolColorSlots[PolyfillSlot].fill.paint);
    figure->polyfills.push_back(polyfill);
    figure->rebuildPolyfillPlaceholders();
    selectedPolyfill = int(figure->polyfills.size()) - 1;
    buildFigure(*key, currentLayer, figure->id);
    Undo::instance()->commitFrameEdit(*key);
    refreshAfterEdit(currentKey);
}

GradientData Director::selectedPolyfillColor() const {
    if (selectedPolyfill < 0 || selectedFigureIds.empty())
        return GradientData();
    const Frame* key = keyAt(layers, currentLayer, currentKey);
    const Figure* figure = key ? key->findFigure(selectedFigureIds.front()) : nullptr;
    if (!figure || selectedPolyfill >= int(figure->polyfills.size()))
        return GradientData();
    return figure->polyfills[std::size_t(selectedPolyfill)].effectiveGradient();
}

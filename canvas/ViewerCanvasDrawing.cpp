// What the renderer's passes and the renders away from the screen ask of the
// canvas: its scene state, handle lists and targets, lent for a pass, and the
// passes it still holds.
#include "canvas/Viewer.h"

#include "canvas/draw/GenerativeSceneFx.h"

void Viewer::drawMaskPasses(const std::function<void()>& passes) {
    const QPen savedPen = figurePen;
    HandleListStash stash(frameRenderer.handleLists);
    passes();
    figurePen = savedPen;
}

void Viewer::drawSceneFigure(QPainter& painter, Figure& figure, int layerIndex, bool notOnLayer,
                             bool previewFlag) {
    prepareDrawFigure(painter, figure, false, layerIndex, notOnLayer, previewFlag);
}

bool Viewer::compositeLayer(QPainter& painter, int frame, int layerIndex,
                            const std::function<void(QPainter&)>& content) {
    return compositeLayerFx(painter, frame, layerIndex, false, content);
}

void Viewer::collectGenerativeEffects(const ResolvedSceneState& state,
                                      std::vector<const SceneFx*>& effects) {
    collectGenerativeSceneFx(state, effects);
}

std::vector<int> Viewer::generativeEffectLayers(const std::vector<const SceneFx*>& effects,
                                                int layerCount) {
    return generativeSceneFxLayers(effects, layerCount);
}

void Viewer::splitAboveLayersEffects(const ResolvedSceneState& state,
                                     const std::vector<const SceneFx*>& effects,
                                     std::vector<const SceneFx*>& beforePostPass,
                                     std::vector<const SceneFx*>& afterPostPass) {
    splitAboveLayersSceneFx(state, effects, beforePostPass, afterPostPass);
}

void Viewer::drawGenerativeEffects(QPainter& painter, const ResolvedSceneState& state, int frame,
                                   int placement, int layer,
                                   const std::vector<const SceneFx*>* effects) {
    drawGenerativeSceneFxForExport(*this, painter, state, frame, placement, layer, effects);
}

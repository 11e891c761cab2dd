// What the renderer's passes and the renders away from the screen ask of the
// canvas: what it still draws and keeps of the scene's pieces.
#include "canvas/Viewer.h"

#include "canvas/FxResultKeys.h"
#include "canvas/draw/GenerativeSceneFx.h"
#include "core/Hub.h"
#include "model/Figure.h"
#include "model/HashCombine.h"

void Viewer::drawFigureAura(QPainter& painter, Figure& figure, bool onion) {
    ::drawFigureAura(*this, painter, figure, onion);
}

std::optional<FigureFxResultKey> Viewer::figureFxResultKey(QPainter& painter, Figure& figure) {
    using namespace FxResultKeyParts;
    if (!canvasKeepsResults(*this, painter))
        return std::nullopt;
    FigureFxResultKey key;
    key.stack = figure.fxStack;
    std::uint64_t h = HashCombine::kSeed;
    addView(h, fxResultView(*this, painter));
    if (const std::optional<EditState> edit = fxResultEditState(*this, frameView.drawnLayer))
        addEditState(h, *edit);
    if (addFigure(h, key.content,
                  frameRenderer.figurePass.figureCacheKey(figure, QRect(), false, false, 1.0),
                  figure))
        addTime(h, frameView.drawnFrame + frameView.drawnFrameOffset, hub->fps);
    key.render = h;
    return key;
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

// Particle and light scene effects placed in the frame: below the layers,
// under a chosen layer or above them; and the Energy particles of figures.
#include "render/GenerativeSceneFx.h"

#include "core/DisplayService.h"
#include "core/Hub.h"
#include "core/frames/SceneState.h"
#include "fx/AuraParticles.h"
#include "model/EmitterKeys.h"
#include "particles/ParticleBatch.h"
#include "particles/SceneFxEvaluate.h"
#include "render/CanvasRenderer.h"
#include "render/FrameView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Clamps a stored placement into 0..2, so -1 counts as 0 and 7 as 2. The comparisons below go
// through this function, which puts an effect in exactly one placement.
int effectivePlacement(const SceneFx& fx) {
    return std::clamp(fx.particleRenderPlacement, 0, 2);
}

// An index past the end falls back to the top of the range: with 3 layers, 5 gives 2.
int effectiveRenderLayer(const SceneFx& fx, int layerCount) {
    // Without layers the upper bound would be -1, below the lower one, and std::clamp is undefined
    // for that.
    if (layerCount <= 0)
        return 0;
    return std::clamp(fx.particleRenderLayer, 0, layerCount - 1);
}

} // namespace

// Appends without clearing the list. The pointers lead into state.fxStack, so the state must
// outlive the list and its stack must not be changed meanwhile.
void collectGenerativeSceneFx(const ResolvedSceneState& state,
                              std::vector<const SceneFx*>& effects) {
    // The gate counts effects of whatever kind and needs both flags, while the loop below asks
    // only for enabled. An enabled but inactive emitter is therefore collected as long as another
    // effect in the stack is shown.
    const bool anyShown = std::any_of(state.fxStack.begin(), state.fxStack.end(),
                                      [](const SceneFx& fx) { return fx.enabled && fx.active; });
    if (!anyShown)
        return;
    for (const SceneFx& fx : state.fxStack)
        if (fx.enabled && isEmitterFx(fx))
            effects.push_back(&fx);
}

// Takes the clamped layer, so effects set to 4, 1 and 9 with 5 layers give 4, 1, 4 and the result
// is 1, 4.
std::vector<int> generativeSceneFxLayers(const std::vector<const SceneFx*>& effects,
                                         int layerCount) {
    std::vector<int> layers;
    for (const SceneFx* fx : effects)
        if (effectivePlacement(*fx) == 1)
            layers.push_back(effectiveRenderLayer(*fx, layerCount));
    // std::unique removes only neighbouring duplicates, so the sort has to come first.
    std::sort(layers.begin(), layers.end());
    layers.erase(std::unique(layers.begin(), layers.end()), layers.end());
    return layers;
}

namespace {

// The effect is found by address, so it must be an element of this state's stack. A copy would
// match nothing, and effects after its place would count as preceding it.
bool sceneFxPrecedes(const ResolvedSceneState& state, const SceneFx& effect) {
    for (const SceneFx& fx : state.fxStack) {
        if (&fx == &effect)
            return false;
        // Entries with the same kind and the same emitter do not count as preceding; a difference
        // in one of the two is enough.
        const bool other =
            fx.kind != effect.kind || fx.particleEmitterId != effect.particleEmitterId;
        if (other && fx.hasVisibleEffect())
            return true;
    }
    return false;
}

} // namespace

// Appends to both lists and keeps the order of the input list within each. Effects of placements 0
// and 1 land in neither.
void splitAboveLayersSceneFx(const ResolvedSceneState& state,
                             const std::vector<const SceneFx*>& effects,
                             std::vector<const SceneFx*>& beforePostPass,
                             std::vector<const SceneFx*>& afterPostPass) {
    for (const SceneFx* fx : effects) {
        if (effectivePlacement(*fx) != 2)
            continue;
        (sceneFxPrecedes(state, *fx) ? afterPostPass : beforePostPass).push_back(fx);
    }
}

// The function object starts empty, which placementBatches reads as "use the normal evaluation".
// It is returned by reference so that an assignment replaces it for the whole process; assigning
// an empty one brings the normal evaluation back.
SceneFxEvaluator& sceneFxEvaluator() {
    static SceneFxEvaluator evaluator;
    return evaluator;
}

namespace {

// The batches of one placement's effects, in list order.
std::vector<ParticleBatch> placementBatches(const FrameView& view, Hub* hub,
                                            const std::vector<const SceneFx*>& effects, int frame,
                                            int placement, int layer) {
    // The frame rate passed on is at least 1, even if the hub holds 0 or less.
    const int fps = hub ? std::max(1, hub->fps) : 12;
    // Without a hub the count is 0, which makes effectiveRenderLayer answer 0 for each
    // between-layers effect.
    const int layerCount = hub ? int(hub->layers.size()) : 0;
    std::vector<ParticleBatch> batches;
    for (const SceneFx* fx : effects) {
        if (effectivePlacement(*fx) != placement)
            continue;
        // For placement 1 a negative layer matches nothing; for the other placements the layer is
        // ignored.
        if (placement == 1 && (layer < 0 || effectiveRenderLayer(*fx, layerCount) != layer))
            continue;
        if (const SceneFxEvaluator& evaluator = sceneFxEvaluator())
            evaluator(*fx, frame, fps, batches);
        else
            evaluate(*fx, frame, view.sceneWidth, view.sceneHeight, fps, batches);
    }
    return batches;
}

// Draws the batches of one placement, clipped to the camera and in camera
// space when framed; true when a batch was drawn.
bool drawPlacement(CanvasRenderer& renderer, QPainter& painter, const ResolvedSceneState& state,
                   int frame, int placement, int layer, const std::vector<const SceneFx*>* effects,
                   bool framed) {
    // Declared outside the branch because effects may point at it until the batches are made.
    std::vector<const SceneFx*> collected;
    if (!effects) {
        collectGenerativeSceneFx(state, collected);
        effects = &collected;
    }
    // The batches are made before the painter is touched, so a placement with nothing to draw
    // leaves its state as it was.
    const std::vector<ParticleBatch> batches = placementBatches(
        renderer.frameView(), renderer.sceneHub(), *effects, frame, placement, layer);
    if (batches.empty())
        return false;
    const FrameView& view = renderer.frameView();
    painter.save();
    renderer.endNativePaintingIfActive(painter);
    renderer.applyViewTransform(painter, false);
    if (framed) {
        const QRectF camera = view.cameraRect();
        if (view.cameraRotation != 0.0) {
            // Set under the turn, the clip keeps its rotated shape.
            painter.translate(camera.center());
            // Moving to the centre and back around the rotation turns the clip about the camera's
            // centre, not the scene's origin: a centre at (100, 50) stays at (100, 50).
            painter.rotate(view.cameraRotation);
            painter.translate(-camera.center());
            painter.setClipRect(camera);
            renderer.applyViewTransform(painter, false);
        } else {
            painter.setClipRect(camera);
        }
    }
    // Receives the same framed flag as the clip, so the particles and the rectangle that cuts them
    // agree on the camera.
    renderer.drawParticleBatches(painter, batches, view.cameraSpace(framed));
    painter.restore();
    return true;
}

} // namespace

GenerativeSceneFxPass::GenerativeSceneFxPass(CanvasRenderer& renderer)
    : renderer(renderer) {}

// On screen the camera frames the particles only during snapshot playback or while a camera or
// frame preview is shown; otherwise they are drawn unclipped.
bool GenerativeSceneFxPass::drawGenerativeSceneFx(QPainter& painter,
                                                  const ResolvedSceneState& state, int frame,
                                                  int placement, int layer,
                                                  const std::vector<const SceneFx*>* effects) {
    const FrameView& view = renderer.frameView();
    return drawPlacement(renderer, painter, state, frame, placement, layer, effects,
                         view.playingSnapshot || view.cameraPreviewShown || view.previewFrameShown);
}

bool GenerativeSceneFxPass::drawGenerativeSceneFxForExport(
    QPainter& painter, const ResolvedSceneState& state, int frame, int placement, int layer,
    const std::vector<const SceneFx*>* effects) {
    return drawPlacement(renderer, painter, state, frame, placement, layer, effects, true);
}

void GenerativeSceneFxPass::drawFigureAura(QPainter& painter, Figure& figure, bool onionPass) {
    if (onionPass)
        return;
    // Only the stack's first Energy effect decides whether the figure glows.
    const auto first = std::find_if(figure.fxStack.begin(), figure.fxStack.end(),
                                    [](const FigureFx& fx) { return fx.kind == FigureFx::Energy; });
    // The tests run left to right, so the end iterator is never dereferenced. A disabled first
    // Energy effect ends it here even if a second one is enabled.
    if (first == figure.fxStack.end() || !first->enabled || !first->active)
        return;
    const FrameView& view = renderer.frameView();
    if (view.drawingSceneFxLayerPass || renderer.clipMasks.covPass ||
        renderer.clipMasks.inClipChildContentPass)
        return;
    Hub* hub = renderer.sceneHub();
    // Without a hub the effects count as hidden, which stops the drawing on screen but not yet in
    // an export.
    const bool effectsVisible = hub && hub->display().showSceneFx;
    if (!view.exportRendering && !effectsVisible)
        return;
    // An export skips the visibility switch but needs high quality, and so a hub. On screen the
    // switch must be on and one of the two previews shown, whatever the quality.
    if (view.exportRendering ? !(hub && hub->display().highQuality)
                             : !(view.previewFrameShown || view.fxPreviewShown))
        return;
    std::vector<ParticleBatch> batches;
    // The whole effect stack is handed over, not just the Energy effect found above.
    generateAuraParticles(figure, view.drawnFrame + view.drawnFrameOffset, figure.fxStack, batches);
    if (batches.empty())
        return;
    painter.save();
    renderer.endNativePaintingIfActive(painter);
    renderer.applyViewTransform(painter, false);
    renderer.drawParticleBatches(painter, batches, view.cameraSpace(view.cameraFramed()));
    painter.restore();
}

// Particle and light scene effects placed in the frame: below the layers,
// under a chosen layer or above them; and the Energy particles of figures.
#include "canvas/draw/GenerativeSceneFx.h"

#include "canvas/Viewer.h"
#include "core/DisplayService.h"
#include "core/Hub.h"
#include "core/figures/SelectionService.h"
#include "core/frames/SceneState.h"
#include "fx/AuraParticles.h"
#include "model/EmitterKeys.h"
#include "particles/ParticleBatch.h"
#include "particles/SceneFxEvaluate.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

int effectivePlacement(const SceneFx& fx) {
    return std::clamp(fx.particleRenderPlacement, 0, 2);
}

int effectiveRenderLayer(const SceneFx& fx, int layerCount) {
    if (layerCount <= 0)
        return 0;
    return std::clamp(fx.particleRenderLayer, 0, layerCount - 1);
}

} // namespace

void collectGenerativeSceneFx(const ResolvedSceneState& state,
                              std::vector<const SceneFx*>& effects) {
    const bool anyShown = std::any_of(state.fxStack.begin(), state.fxStack.end(),
                                      [](const SceneFx& fx) { return fx.enabled && fx.active; });
    if (!anyShown)
        return;
    for (const SceneFx& fx : state.fxStack)
        if (fx.enabled && isEmitterFx(fx))
            effects.push_back(&fx);
}

std::vector<int> generativeSceneFxLayers(const std::vector<const SceneFx*>& effects,
                                         int layerCount) {
    std::vector<int> layers;
    for (const SceneFx* fx : effects)
        if (effectivePlacement(*fx) == 1)
            layers.push_back(effectiveRenderLayer(*fx, layerCount));
    std::sort(layers.begin(), layers.end());
    layers.erase(std::unique(layers.begin(), layers.end()), layers.end());
    return layers;
}

namespace {

bool sceneFxPrecedes(const ResolvedSceneState& state, const SceneFx& effect) {
    for (const SceneFx& fx : state.fxStack) {
        if (&fx == &effect)
            return false;
        const bool other =
            fx.kind != effect.kind || fx.particleEmitterId != effect.particleEmitterId;
        if (other && fx.hasVisibleEffect())
            return true;
    }
    return false;
}

} // namespace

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

SceneFxEvaluator& sceneFxEvaluator() {
    static SceneFxEvaluator evaluator;
    return evaluator;
}

namespace {

// The batches of one placement's effects, in list order.
std::vector<ParticleBatch> placementBatches(const Viewer& viewer, Hub* hub,
                                            const std::vector<const SceneFx*>& effects, int frame,
                                            int placement, int layer) {
    const int fps = hub ? std::max(1, hub->fps) : 12;
    const int layerCount = hub ? int(hub->layers.size()) : 0;
    std::vector<ParticleBatch> batches;
    for (const SceneFx* fx : effects) {
        if (effectivePlacement(*fx) != placement)
            continue;
        if (placement == 1 && (layer < 0 || effectiveRenderLayer(*fx, layerCount) != layer))
            continue;
        if (const SceneFxEvaluator& evaluator = sceneFxEvaluator())
            evaluator(*fx, frame, fps, batches);
        else
            evaluate(*fx, frame, viewer.frameView.sceneWidth, viewer.frameView.sceneHeight, fps,
                     batches);
    }
    return batches;
}

// Draws the batches of one placement, clipped to the camera and in camera
// space when framed; true when a batch was drawn.
bool drawPlacement(Viewer& viewer, QPainter& painter, const ResolvedSceneState& state, int frame,
                   int placement, int layer, const std::vector<const SceneFx*>* effects,
                   bool framed) {
    std::vector<const SceneFx*> collected;
    if (!effects) {
        collectGenerativeSceneFx(state, collected);
        effects = &collected;
    }
    const std::vector<ParticleBatch> batches =
        placementBatches(viewer, viewer.hub, *effects, frame, placement, layer);
    if (batches.empty())
        return false;
    painter.save();
    viewer.renderer.endNativePaintingIfActive(painter);
    viewer.renderer.applyViewTransform(painter, false);
    if (framed) {
        const QRectF camera = viewer.frameView.cameraRect();
        if (viewer.frameView.cameraRotation != 0.0) {
            // Set under the turn, the clip keeps its rotated shape.
            painter.translate(camera.center());
            painter.rotate(viewer.frameView.cameraRotation);
            painter.translate(-camera.center());
            painter.setClipRect(camera);
            viewer.renderer.applyViewTransform(painter, false);
        } else {
            painter.setClipRect(camera);
        }
    }
    viewer.renderer.drawParticleBatches(painter, batches, viewer.frameView.cameraSpace(framed));
    painter.restore();
    return true;
}

} // namespace

bool drawGenerativeSceneFx(Viewer& viewer, QPainter& painter, const ResolvedSceneState& state,
                           int frame, int placement, int layer,
                           const std::vector<const SceneFx*>* effects) {
    return drawPlacement(viewer, painter, state, frame, placement, layer, effects,
                         viewer.frameView.playingSnapshot || viewer.frameView.cameraPreviewShown ||
                             viewer.frameView.previewFrameShown);
}

bool drawGenerativeSceneFxForExport(Viewer& viewer, QPainter& painter,
                                    const ResolvedSceneState& state, int frame, int placement,
                                    int layer, const std::vector<const SceneFx*>* effects) {
    return drawPlacement(viewer, painter, state, frame, placement, layer, effects, true);
}

void drawFigureAura(Viewer& viewer, QPainter& painter, Figure& figure, bool onionPass) {
    if (onionPass)
        return;
    // Only the stack's first Energy effect decides whether the figure glows.
    const auto first = std::find_if(figure.fxStack.begin(), figure.fxStack.end(),
                                    [](const FigureFx& fx) { return fx.kind == FigureFx::Energy; });
    if (first == figure.fxStack.end() || !first->enabled || !first->active)
        return;
    if (viewer.drawingSceneFxLayerPass || viewer.renderer.clipMasks.covPass ||
        viewer.renderer.clipMasks.inClipChildContentPass)
        return;
    Hub* hub = viewer.hub;
    const bool effectsVisible = hub && hub->display().showSceneFx;
    if (!viewer.frameView.exportRendering && !effectsVisible)
        return;
    if (viewer.frameView.exportRendering
            ? !(hub && hub->display().highQuality)
            : !(viewer.frameView.previewFrameShown || viewer.frameView.fxPreviewShown))
        return;
    std::vector<ParticleBatch> batches;
    generateAuraParticles(figure, viewer.frameView.drawnFrame + viewer.frameView.drawnFrameOffset,
                          figure.fxStack, batches);
    if (batches.empty())
        return;
    painter.save();
    viewer.renderer.endNativePaintingIfActive(painter);
    viewer.renderer.applyViewTransform(painter, false);
    viewer.renderer.drawParticleBatches(
        painter, batches, viewer.frameView.cameraSpace(viewer.frameView.cameraFramed()));
    painter.restore();
}

void drawGenerativeSceneFxGuides(Viewer& viewer, QPainter& painter, const ResolvedSceneState& state,
                                 int frame, bool framed,
                                 const std::vector<const SceneFx*>* effects) {
    std::vector<const SceneFx*> collected;
    if (!effects) {
        collectGenerativeSceneFx(state, collected);
        effects = &collected;
    }
    if (effects->empty())
        return;
    painter.save();
    if (framed && viewer.frameView.cameraRotation == 0.0)
        painter.setClipRect(viewer.frameView.cameraRect());
    painter.setRenderHint(QPainter::Antialiasing);
    const int selected = viewer.hub ? viewer.hub->selection().selectedEmitterId : -1;
    const auto guidePen = [](const QColor& colour, double width, Qt::PenStyle style) {
        QPen pen(colour, width, style, Qt::SquareCap, Qt::BevelJoin);
        pen.setCosmetic(true);
        return pen;
    };
    const int sceneWidth = viewer.frameView.sceneWidth;
    const int sceneHeight = viewer.frameView.sceneHeight;
    const double halfW = sceneWidth * 0.5;
    const double halfH = sceneHeight * 0.5;
    for (const SceneFx* fx : *effects) {
        QColor colour(0, 220, 255,
                      fx->particleEmitterId == selected ? 240
                      : selected < 0                    ? 170
                                                        : 90);
        const EmitterLocation at = emitterLocationAt(*fx, frame);
        const QPointF location(at.x * halfW, at.y * halfH);
        painter.setBrush(Qt::NoBrush);
        if (fx->kind == SceneFx::Light) {
            painter.setPen(guidePen(colour, 2, Qt::SolidLine));
            painter.drawEllipse(location, 6, 6);
            if (lightHasEndPoint(*fx)) {
                const QPointF end(at.x2 * halfW, at.y2 * halfH);
                painter.setPen(guidePen(colour, 2, Qt::DashLine));
                painter.drawLine(location, end);
                painter.setPen(guidePen(colour, 2, Qt::SolidLine));
                painter.drawRect(QRectF(end - QPointF(5, 5), QSizeF(10, 10)));
            }
            continue;
        }
        const QPointF area = emitterAreaAt(*fx, frame);
        const QSizeF size(std::abs(area.x()) * sceneWidth, std::abs(area.y()) * sceneHeight);
        painter.setPen(guidePen(colour, 2, Qt::DashLine));
        painter.drawRect(QRectF(location - QPointF(size.width() / 2, size.height() / 2), size));
        painter.setPen(guidePen(colour, 2, Qt::SolidLine));
        painter.drawLine(location - QPointF(12, 0), location + QPointF(12, 0));
        painter.drawLine(location - QPointF(0, 12), location + QPointF(0, 12));
        painter.drawEllipse(location, 4, 4);
        if (fx->particleGroundEnabled) {
            const double ground = fx->particleGroundY * halfH;
            painter.setPen(guidePen(QColor(255, 170, 40, 220), 1.5, Qt::DashDotLine));
            painter.drawLine(QPointF(-0.75 * sceneWidth, ground),
                             QPointF(0.75 * sceneWidth, ground));
        }
    }
    painter.restore();
}

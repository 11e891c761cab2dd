// One frame of the scene into a painter: the figures of every visible layer
// in layer order, or of one layer.
#include "canvas/Viewer.h"

#include "canvas/draw/CameraInset.h"
#include "canvas/draw/ToolPreviews.h"
#include "core/Hub.h"
#include "core/LayerFxState.h"
#include "core/SceneNotices.h"
#include "core/ToolService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/LayerService.h"
#include "model/Frame.h"
#include "motion/MotionService.h"
#include "render/SkinDeformations.h"
#include "rig/RigService.h"
#include "stopmotion/StopMotionViewportOverlay.h"

#include <QPainter>

#include <algorithm>

namespace {

// Rigs made before pictures carried a record of their own get one before
// they are drawn; true when a key changed.
bool giveRigsPictures(RigService& rig, const std::vector<Figure>& figures) {
    bool changed = false;
    for (const Figure& figure : figures)
        changed = rig.initRigPictures(figure) || changed;
    return changed;
}

} // namespace

void Viewer::drawFrame(int frame, QPainter& painter, bool onionPass, int layer) {
    frameView.drawnFrame = frame;
    renderer.exporting = false;
    if (!frameView.playingSnapshot)
        frameRenderer.selectionSnapshot = hub->selection().selectedFigureIds;
    else
        frameRenderer.selectionSnapshot.clear();
    // No onion pass while playing.
    const bool onion = onionPass && !frameView.playingSnapshot;

    painter.setRenderHint(QPainter::Antialiasing);
    renderer.applyViewTransform(painter, false);

    const int layerCount = int(hub->layers.size());
    // An opaque live camera image on a stop-motion layer hides everything below.
    int startLayer = 0;
    for (int i = 0; i < layerCount; ++i) {
        if (hub->layerCommands().getLayerVisible(i) && showsLiveImageOnLayer(i, onion) &&
            hub->layerCommands()
                    .getResolvedLayerFxState(hub->layers[std::size_t(i)], i, frame)
                    .stackOpacity >= 1.0) {
            startLayer = i;
            break;
        }
    }

    // Each layer's figures, fetched once: the skin meshes of all of them are
    // solved together before the first figure is drawn.
    std::vector<std::vector<Figure>> layerFigures(std::size_t(std::max(layerCount, 0)));
    std::vector<SkinDeformLayer> skinLayers;
    for (int i = startLayer; i < layerCount; ++i) {
        if (!hub->layerCommands().getLayerVisible(i) || (layer != -1 && layer != i) ||
            showsLiveImageOnLayer(i, onion))
            continue;
        std::vector<Figure>& figures = layerFigures[std::size_t(i)];
        const auto fetch = [this, frame, i] {
            return drawnFramePlaying ? hub->frames().getFrameAt(frame, i, false).figures
                                     : hub->frames().getFiguresAt(frame, i);
        };
        figures = fetch();
        if (!onion && !frameView.playingSnapshot && i == hub->currentLayer &&
            giveRigsPictures(hub->rig(), figures)) {
            tellLayerFramesChanged(i);
            figures = fetch();
        }
        skinLayers.push_back({i, &figures});
    }
    if (!nestedFrameDraw)
        frameRenderer.figurePass.prepareSkinDeformations(skinLayers);

    for (int i = startLayer; i < layerCount; ++i) {
        if (!hub->layerCommands().getLayerVisible(i) || (layer != -1 && layer != i))
            continue;
        frameView.drawnLayer = i;
        const auto drawLayer = [this, frame, onion, i](QPainter& target) {
            nestedFrameDraw = true;
            drawFrame(frame, target, onion, i);
            nestedFrameDraw = false;
        };
        // The current layer of the canvas's own paint, which a kept picture may stand for.
        const bool keyed = !onion && !nestedFrameDraw && i == hub->currentLayer;
        if (!handlesOnlyPass &&
            frameRenderer.layerFx.compositeLayerFx(painter, frame, i, onion, drawLayer)) {
            keptPictureRefused = keptPictureRefused || keyed;
            continue;
        }
        if (showsLiveImageOnLayer(i, onion)) {
            if (handlesOnlyPass)
                continue;
            renderer.applyViewTransform(painter, false);
            stopMotionOverlay->drawLiveView(painter, frameView.cameraRect());
            continue;
        }
        std::size_t index = 0;
        for (Figure& figure : layerFigures[std::size_t(i)]) {
            const std::size_t at = index++;
            if (hiddenFigureId >= 0 && figure.id == hiddenFigureId)
                continue;
            if (keyed && keyCannotSee(figure))
                keptPictureRefused = true;
            const int tool = hub->tools().activeTool;
            const bool linePreview = !onion && !frameView.playingSnapshot &&
                                     !frameView.drawingSceneFxLayerPass && i == hub->currentLayer &&
                                     (tool == ToolId::Line || tool == ToolId::Circle) &&
                                     std::find(frameRenderer.selectionSnapshot.begin(),
                                               frameRenderer.selectionSnapshot.end(),
                                               figure.id) != frameRenderer.selectionSnapshot.end();
            if (keyed && (handlesOnlyPass || outsideEditRedraw(figure, at))) {
                drawFigureHandles(painter, figure, i);
                if (linePreview)
                    recordGestureHandles(*this, true);
                continue;
            }
            frameRenderer.figurePass.prepareDrawFigure(painter, figure, onion, i, false, false);
            painter.setOpacity(1.0);
            if (linePreview) {
                renderer.applyViewTransform(painter, false);
                drawLineCirclePreview(*this, painter, &figure);
            }
        }
    }
    renderer.endNativePaintingIfActive(painter);
    painter.setOpacity(1.0);
    if (layer == -1 && !onion && hub->motion().isMotionRecording())
        drawCameraInset(painter, hub->motion().shownCameraImage());
    if (!onion && !nestedFrameDraw && (layer == -1 || layer == hub->currentLayer)) {
        renderer.applyViewTransform(painter, false);
        drawToolPreviews(painter);
        // A live stroke may be drawn by the GPU ink renderer.
        renderer.endNativePaintingIfActive(painter);
    }
}
